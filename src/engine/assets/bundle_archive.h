#pragma once
// One open bundle file. The entry index is fixed at open and read freely from
// any thread; libzip calls are serialised (its handles are not thread-safe). The file closes when the last holder lets go, so a read in
// flight outlives AssetBundle::Unload.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

struct zip;

namespace engine::assets {

class BundleArchive {
public:
    // Null and the reason in `error` when the file cannot be opened as a ZIP archive.
    static std::shared_ptr<BundleArchive> Open(const std::string& path, std::string& error);
    ~BundleArchive();
    BundleArchive(const BundleArchive&) = delete;
    BundleArchive& operator=(const BundleArchive&) = delete;

    struct Entry {
        uint64_t index = 0;
        std::string name;  // as stored
    };
    // By stored name, compared without regard to case.
    const Entry* Find(const std::string& name) const;
    const std::vector<Entry>& entries() const { return entries_; }
    // The entry holding the scene of that name ("<folder>/<name>.scene.json").
    const Entry* FindScene(const std::string& sceneName) const;
    std::vector<std::string> ScenePaths() const;

    // No asset in a bundle is larger; a claim beyond it (or beyond what the
    // file can hold) marks the bundle damaged before anything is allocated.
    static constexpr uint64_t kMaxEntryBytes = uint64_t(512) << 20;
    std::optional<std::vector<uint8_t>> Read(const Entry& entry, std::string& error);
    const std::string& path() const { return path_; }

private:
    BundleArchive(zip* archive, std::string path, uint64_t fileBytes);

    zip* zip_;
    std::string path_;
    uint64_t fileBytes_;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> byLowerName_;
};

}  // namespace engine::assets
