#include "update/register.h"

#include <mutex>

namespace update {

// Defined beside the types they register.
void RegisterDownloadObb();

void Register() {
    static std::once_flag once;
    std::call_once(once, [] { RegisterDownloadObb(); });
}

}  // namespace update
