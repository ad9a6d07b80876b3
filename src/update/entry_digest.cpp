#include "update/entry_digest.h"

#include <chrono>
#include <future>
#include <optional>

#include "core/glog.h"
#include "engine/background_work.h"
#include "util/sha256.h"

engine::Task CheckEntryDigest(const XManifest::Entry& entry, std::string path, std::string logPrefix, bool& matches) {
    matches = entry.sha256.empty();
    if (matches) co_return;
    const engine::BackgroundWork working;
    std::future<std::optional<std::string>> digest =
        std::async(std::launch::async, [path] { return sha256::OfFile(path); });
    while (digest.wait_for(std::chrono::seconds(0)) != std::future_status::ready) co_await engine::NextFrame{};
    const std::string actual = digest.get().value_or("unreadable");
    matches = actual == entry.sha256;
    if (!matches) GLog::LogError("{0}: {1} sha256 error {2} : {3} .", logPrefix, entry.name, entry.sha256, actual);
}
