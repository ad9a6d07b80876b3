// The install journal left in the data folder by an interrupted update.
#include "fuzz_support.h"
#include "update/install_journal.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::QuietLog();
    if (auto journal = InstallJournal::FromJson(fuzz::Text(data, size))) {
        auto back = InstallJournal::FromJson(journal->ToJson());
        if (!back || back->ToJson() != journal->ToJson()) fuzz::Fail();
    }
    return 0;
}
