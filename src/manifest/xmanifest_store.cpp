// The parts of the manifest that reach outside it: saving, the bundle-name digest
// and the check of a finished background category.
#include <filesystem>
#include <future>
#include <type_traits>
#include <utility>

#include "core/coroutine_helper.h"
#include "core/prefs_helper.h"
#include "manifest/for_each_part.h"
#include "manifest/xmanifest.h"
#include "util/atomic_file.h"
#include "util/ghelper.h"
#include "util/log.h"

namespace fs = std::filesystem;

namespace {

// Entry names come from the content server; one that would leave the bundle folder
// is never looked up on disk.
bool IsPlainRelativeName(const std::string& entryName) {
    if (entryName.empty()) return false;
    fs::path p(entryName);
    // On Windows a name such as "C:x" is not absolute and still selects a drive, which is why the
    // root name is tested as well.
    if (p.is_absolute() || p.has_root_name()) return false;
    // Compares whole path parts: "a..b" passes, while "a/../b" is refused even though it would
    // stay inside the folder.
    for (const fs::path& part : p)
        if (part == "..") return false;
    return true;
}

}  // namespace

namespace {

bool WriteManifest(const std::string& target, const std::string& text) {
    std::error_code ec;
    fs::path folder = fs::path(target).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    if (util::Status written = AtomicFile::Write(target, text); !written) {
        util::LogError("[XManifest.Save] {0}: {1}", target, written.error());
        return false;
    }
    return true;
}

}  // namespace

bool XManifest::Save(const std::string& path, bool pretty) const {
    if (_saving.valid()) _saving.wait();
    return WriteManifest(path.empty() ? LocalPath() : path, ToInfo().ToJson(pretty));
}

void XManifest::SaveInBackground(const std::string& path, bool pretty) {
    _pendingSaves[path.empty() ? LocalPath() : path] = pretty;
    if (_saveAtNextFrame.IsRunning()) return;
    _saveAtNextFrame = CoroutineHelper::Run([](XManifest& self) -> engine::Task<> {
        co_await engine::NextFrame{};
        self.StartSaves();
    }(*this));
}

void XManifest::FlushSaves() {
    StartSaves();
    if (_saving.valid()) _saving.wait();
}

void XManifest::StartSaves() {
    if (_pendingSaves.empty()) return;
    // The copy is taken here, on the main thread, as the frame goes on changing entries;
    // making the text and writing it are the slow part, and go to the worker.
    auto write = [targets = std::exchange(_pendingSaves, {}), info = Snapshot(), before = std::move(_saving)] {
        if (before.valid()) before.wait();
        std::string forms[2];
        for (const auto& [target, pretty] : targets) {
            std::string& text = forms[pretty ? 1 : 0];
            if (text.empty()) text = info.ToJson(pretty);
            WriteManifest(target, text);
        }
    };
    _saving = std::async(std::launch::async, std::move(write));
}

XManifest::XManifestInfo XManifest::Snapshot() const {
    XManifestInfo info = ToInfo();
    // A hundred thousand entries take a few allocations each: the copies are made in
    // parts on threads while the frame waits (nothing changes the entries meanwhile).
    constexpr unsigned kParts = 8;
    const bool parallel = info.packs.size() + info.files.size() >= 20000;
    auto copy = [](auto& list, unsigned part) {
        using T = typename std::decay_t<decltype(list)>::value_type::element_type;
        for (size_t i = list.size() * part / kParts; i < list.size() * (part + 1) / kParts; ++i)
            list[i] = std::make_shared<T>(*list[i]);
    };
    manifest_detail::ForEachPart(parallel, kParts, [&](unsigned part) {
        copy(info.packs, part);
        copy(info.files, part);
        copy(info.scenes, part);
        copy(info.spritePacks, part);
    });
    return info;
}

// Remembers each digest by path, so the rules and the MD5 run once per path that has a bundle. A
// path without one is not remembered and goes through the rules on each call.
std::optional<std::string> XManifest::GetABNameByPath(std::string_view path) {
    if (auto it = _pathABNameRelation.find(path); it != _pathABNameRelation.end()) return it->second;
    std::optional<std::string> bundleName = BundlePackRule::CalculateBundleNameByPath(path, _bundleRules);
    if (!bundleName) return std::nullopt;
    std::string digest = GHelper::Md5Sum(*bundleName);
    _pathABNameRelation.emplace(path, digest);
    return digest;
}

bool XManifest::CheckDownloadStrategy() {
    const int32_t strategy = PrefsHelper::GetInt("Strategy", 0);
    bool result = true;
    if (strategy != 0) {
        const fs::path bundleFolder = fs::path(engine::Application::PersistentDataPath()) / "bundle";
        bool changed = false;
        bool incomplete = false;
        for (const auto& pack : _packs) {
            if (int32_t(pack->packageType) != strategy) continue;
            std::error_code ec;
            const std::string file = (bundleFolder / pack->name).string();
            if (IsPlainRelativeName(pack->name) && fs::is_regular_file(file, ec) &&
                GHelper::TryComputeFileChecksum(file) == pack->checksum) {
                pack->packageType = PackageType::None;
                pack->location = Location::Data;
                changed = true;
            } else {
                incomplete = true;
            }
        }
        if (changed) Save("", false);
        if (incomplete) {
            PrefsHelper::SetInt("Strategy", 0);
            PrefsHelper::Save();
            result = false;
        }
    }
    util::LogInfo("[XManifest.CheckDownloadStrategy] {0}", result ? "True" : "False");
    return result;
}
