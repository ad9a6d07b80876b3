#include "loading/register.h"

#include <mutex>

namespace loading {

// Defined beside the types they register.
void RegisterBufferAsset();

void Register() {
    static std::once_flag once;
    std::call_once(once, [] { RegisterBufferAsset(); });
}

}  // namespace loading
