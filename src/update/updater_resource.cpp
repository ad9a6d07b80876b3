// The resource update's public operations: entry paths, the remote manifest's
// check, the size question and the speed average. The run itself is
// ResourceUpdate (resource_update.h).
#include <filesystem>
#include <fstream>

#include "update/install_journal.h"
#include "update/resource_paths.h"
#include "update/resource_update.h"
#include "update/updater.h"
#include "util/format.h"
#include "util/ghelper.h"
#include "util/log.h"

namespace fs = std::filesystem;
using resource_paths::DataFolder;

std::string Updater::GetResourceFullPath(const XManifest::Entry& entry) {
    if (entry.Type() == XManifest::EntryType::Scene) return entry.name;
    if (!IsSafeEntryName(entry.name)) {
        util::LogError("[Updater] unsafe entry name '{0}'", entry.name);
        return {};
    }
    const fs::path full = DataFolder() / resource_paths::Installed(entry);
    std::error_code ec;
    fs::create_directories(full.parent_path(), ec);
    return full.string();
}

uint32_t Updater::getNewVersionFatChecksum() {
    return _newVersion() ? _newVersion()->ManifestChecksumGroup.android : 0;
}

std::optional<std::string> Updater::decodeRemoteFat(const std::string& bytes) {
    const std::string path = (DataFolder() / "manifest.tmp").string();
    std::error_code ec;
    fs::create_directories(DataFolder(), ec);
    {
        // The inner block closes the stream before the checksum below reads the file, since
        // buffered bytes could otherwise be missing from it.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) return std::nullopt;
    }
    // The checksum is taken from the file read back, so it covers what reached the file and not
    // just the bytes in memory.
    if (GHelper::TryComputeFileChecksum(path) != getNewVersionFatChecksum()) return std::nullopt;
    return bytes;
}

// The list is a ring of the last maxCount speeds. With maxCount 4, count 5 overwrites slot 1.
// Slots not yet filled count as 0, so a first speed of 8 gives an average of 2. currentCount must
// not be negative.
float Updater::CalDownloadAverage(int32_t currentCount, int32_t maxCount, std::vector<float>& list,
                                  float currentSpeed) {
    if (maxCount <= 0) return 0;
    if (list.size() < static_cast<size_t>(maxCount)) list.resize(static_cast<size_t>(maxCount), 0.0f);
    list[static_cast<size_t>(currentCount % maxCount)] = currentSpeed;
    float sum = 0;
    for (int32_t i = 0; i < maxCount; ++i) sum += list[static_cast<size_t>(i)];
    return sum / static_cast<float>(maxCount);
}

// True means go ahead, and the callback is not called: 7.9 MB passes, 8.0 MB asks. False means the
// answer comes through the callback.
bool Updater::CheckStraightDownloadSize(float megabytes, std::function<void(bool, bool)> callback) {
    if (megabytes < kSizeConfirmMegabytes) return true;
    auto confirm = [callback] { if (callback) callback(true, false); };
    auto cancel = [callback] { if (callback) callback(false, true); };
    // With no dialog to show, the download counts as confirmed, so a waiting DealDownloadSize
    // can't hang. The callback then runs before this method returns.
    if (!Dialog() || !Dialog()->Show(Text("overweight"), Format(Text("overweightcontent"), megabytes), Text("confirm"),
                                   Text("cancel"), confirm, cancel))
        confirm();
    return false;
}

engine::Task<> Updater::DealDownloadSize(float megabytes, std::function<void(bool)> result) {
    auto answer = std::make_shared<std::pair<bool, bool>>(false, false);  // confirm, cancel
    if (CheckStraightDownloadSize(megabytes, [answer](bool confirm, bool cancel) { *answer = {confirm, cancel}; }))
        co_return;
    while (!answer->first && !answer->second) co_await engine::NextFrame{};
    if (result) result(!answer->second);
    if (Dialog()) Dialog()->Close();
}

engine::Task<> Updater::UpdateResource(ProgressCallback progressCallback) {
    ResourceUpdate run(std::move(progressCallback));
    co_await run.Run();
    state().resourceUpdate = run.result();
}
