#pragma once
// The catalogue of every resource the game can load: packs (bundles), loose files,
// scenes and sprite packs, with their checksums, places, cache policies, download
// categories and compression. One instance per process; main thread only.
// The lookup indexes read names and paths from the entries they were built from:
// change an added entry's name or files only by Remove and Add.
#include <array>
#include <cstdint>
#include <deque>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/application.h"
#include "engine/services.h"
#include "engine/task.h"
#include "manifest/bundle_pack_rule.h"
#include "manifest/entry_table.h"
#include "manifest/flat_key_index.h"

class XManifest final {
public:
    enum class Location : int32_t { Resource = 0, Data = 1, Streaming = 2, Bundle = 3 };
    enum class EntryType : int32_t { None = 0, Pack = 1, File = 2, Scene = 3, SpritePack = 4 };
    enum class CacheType : int32_t { None = 0, InScene = 1, AllTime = 2 };
    enum class PackageType : int32_t { None = 0, Package1 = 1, Package2 = 2, Package3 = 3 };
    enum class CompressionType : int32_t { None = 0, Zip = 1 };

    // The base record of every catalogue entry; the kind is fixed by the subtype.
    struct Entry {
        virtual ~Entry() = default;
        EntryType Type() const { return type; }

        uint32_t checksum = 0;  // CRC-32 of the final (unpacked) content
        std::string name;       // unique within its kind
        Location location = Location::Resource;
        CacheType cacheType = CacheType::None;
        PackageType packageType = PackageType::None;
        CompressionType compressionType = CompressionType::None;
        uint32_t size = 0;      // bytes to download
        // SHA-256 of the final content (64 lowercase hex digits) in a signed
        // release, key "sha256"; empty when the release carries none. A forged
        // file can match a CRC-32, not this.
        std::string sha256;

    protected:
        explicit Entry(EntryType kind) : type(kind) {}
        Entry(const Entry&) = default;
        Entry& operator=(const Entry&) = default;
        EntryType type;
    };

    struct File : Entry {
        File() : Entry(EntryType::File) {}
    };

    struct Pack : Entry {
        Pack() : Entry(EntryType::Pack) {}
        bool NoBundle() const { return location == Location::Resource; }

        std::vector<std::string> files;         // asset paths inside the bundle
        std::vector<std::string> dependencies;  // packs this bundle needs
    };

    struct Scene : Entry {
        Scene() : Entry(EntryType::Scene) {}
        std::string bundle;  // the pack holding the scene
    };

    struct SpritePack : Entry {
        SpritePack() : Entry(EntryType::SpritePack) {}
        std::string realName;                                // asset path of the atlas
        std::optional<std::vector<std::string>> packable;  // sprite and folder paths
    };

    // Where one asset path is found.
    struct AssetInfo {
        Location location = Location::Resource;
        std::optional<std::string> bundle;  // pack name, or none
        std::string fullName;               // the asset path with its extension
    };

    // One entry of a newer manifest that has to be installed.
    struct EntryDiff {
        EntryType type = EntryType::None;
        std::shared_ptr<Entry> local;   // null when the local manifest has no such entry
        std::shared_ptr<Entry> remote;
    };

    // The file form of a manifest. A list that is null in the text reads as empty,
    // except the rules, whose absence means "keep the local rules" to UpdateWith.
    struct XManifestInfo {
        std::vector<std::shared_ptr<Pack>> packs;
        std::vector<std::shared_ptr<File>> files;
        std::vector<std::shared_ptr<Scene>> scenes;
        std::vector<std::shared_ptr<SpritePack>> spritePacks;
        std::optional<std::vector<BundlePackRule>> bundleRules;

        // Five empty lists.
        static XManifestInfo Init();
        // Nothing (and one error line) when the text is not a manifest.
        static std::optional<XManifestInfo> Parse(const std::string& json);
        // The same, decoding strings inside `json` (which is left scrambled): no copies.
        static std::optional<XManifestInfo> ParseInPlace(std::string& json);
        // The same on up to `threads` threads at once (0: by the text's size and the
        // cores; 1: one pass), with the one pass's result whatever the text holds.
        static std::optional<XManifestInfo> ParseInPlace(std::string& json, unsigned threads);
        // Compact JSON, or indented when pretty; every key of every record is written.
        std::string ToJson(bool pretty = false) const;
    };

    static constexpr std::string_view name = "manifest";
    // The cache type of a pack no rule names; scripts may change it. Held by the root.
    static CacheType& BundleDefaultCacheType();

    static XManifest& Instance();

    // Load() then Adopt(): the whole boot read on the calling thread.
    void Initialize();
    // The catalogue read from disk as Initialize reads it, into an instance of its
    // own: any thread may run it, it touches nothing the main thread uses.
    static std::unique_ptr<XManifest> Load();
    // The size of the file Load reads first (writable, else packaged copy); 0 for none.
    static std::uintmax_t StoredSize();
    // Puts a loaded catalogue in place of this one (the GetABNameByPath memo stays);
    // the old one is freed on a worker.
    void Adopt(std::unique_ptr<XManifest> loaded);
    // Empties the catalogue and the rules; the GetABNameByPath memo lives for the process.
    void Clear();
    // Clear() and the memo too: a clean slate for tests.
    void Reset();

    void Add(std::shared_ptr<File> file);
    void Add(std::shared_ptr<Pack> pack);
    void Add(std::shared_ptr<Scene> scene);
    void Add(std::shared_ptr<SpritePack> spritePack);
    // Into the map of its kind only, without index records (an updated entry).
    void Add(std::shared_ptr<Entry> entry);
    void Remove(const Entry& entry);
    void AddBundleRule(BundlePackRule rule);
    void AddFastIndex(std::string_view name, AssetInfo info);

    // Lookups return null (nothing) when absent.
    std::optional<AssetInfo> Find(std::string_view name) const;
    std::shared_ptr<Pack> GetPack(std::string_view name) const { return _packs.find(name); }
    std::shared_ptr<File> GetFile(std::string_view name) const { return _files.find(name); }
    std::shared_ptr<Scene> GetScene(std::string_view name) const { return _scenes.find(name); }
    std::shared_ptr<SpritePack> GetSpritePack(std::string_view name) const { return _spritePacks.find(name); }
    const EntryTable<Pack>& GetPacks() const { return _packs; }
    const EntryTable<File>& GetFiles() const { return _files; }
    const EntryTable<Scene>& GetScenes() const { return _scenes; }
    const EntryTable<SpritePack>& GetSpritePacks() const { return _spritePacks; }
    const std::vector<BundlePackRule>& GetBundleRules() const { return _bundleRules; }

    std::shared_ptr<SpritePack> FindPackBySprite(std::string_view spritePath) const;
    // The pack name for an asset path by the bundle rules; none for DoNotPack.
    std::optional<std::string> GetABNameByPath(std::string_view path);

    std::deque<EntryDiff> GenerateManifestDiff(const XManifestInfo& newer) const;
    void UpdateWith(const XManifestInfo& newer);
    // UpdateWith without the save: the merged catalogue stays in memory.
    void MergeWith(const XManifestInfo& newer);

    // Writes the manifest whole or not at all; empty path = writable folder/"manifest".
    // It first waits for the background saves on their way, which are older.
    bool Save(const std::string& path = "", bool pretty = false) const;
    // Save on a worker: all saves asked for during a frame are written once, from one
    // copy of the catalogue taken at the start of the next frame, each file whole or
    // not at all (a kill leaves the old or the new manifest). Saves stay in order.
    void SaveInBackground(const std::string& path = "", bool pretty = false);
    // Takes the copy for the saves asked for now and waits until all are on disk.
    void FlushSaves();
    void DeleteLocal();
    bool CheckDownloadStrategy();

    // The current state in file form (map enumeration order).
    XManifestInfo ToInfo() const;

    static std::string GetLocalFileUrl(const std::string& path);
    static std::optional<std::string> GetPlatformFolder();
    static std::optional<std::string> GetPlatformFolder(engine::RuntimePlatform platform);

    // Build side: cache policy and download category from the extra bundle lists.
    using NameList = std::optional<std::vector<std::string>>;
    static void SetupBundleCacheType(Entry& entry, const NameList& notCache, const NameList& cacheInScene,
                                     const NameList& cacheAllTime);
    static void SetupBundlePackageType(Entry& entry, const NameList& packageCategory1,
                                       const NameList& packageCategory2, const NameList& packageCategory3);

    static std::string LocalPath();  // writable data folder/"manifest"

    ~XManifest();

private:
    friend engine::Services;
    XManifest() = default;
    // One fast-index record. Records of manifest entries name the entry and the
    // path's place in it rather than copying strings: the index of a full manifest
    // holds a few hundred thousand paths.
    struct IndexRecord {
        const Entry* owner;  // the pack or file of the path; null for an AddFastIndex record
        uint32_t path;       // index into the pack's files, or into _addedInfos
        Location location;
    };
    struct AddedInfo {
        std::string key;
        AssetInfo info;
    };

    // The fast index in shards by the top bits of the key's hash, so that a whole
    // manifest's shards build on threads of their own.
    static constexpr unsigned kShardBits = 3;
    static constexpr unsigned kShardCount = 1u << kShardBits;
    struct alignas(64) IndexShard {  // apart, as threads fill neighbours at once
        FlatKeyIndex keys;
        std::vector<IndexRecord> records;
    };
    static unsigned ShardOf(uint32_t hash) { return hash >> (32 - kShardBits); }

    void LoadInfo(XManifestInfo&& info) { LoadInfo(std::move(info), {}); }
    struct PendingRecord {
        IndexRecord record;
        std::string_view key;
        uint32_t hash;
    };
    using ShardLists = std::array<std::vector<PendingRecord>, 1u << kShardBits>;
    // The hashes of a run of entries (of their names; their index records sorted to
    // shards), made where the entries are fresh in the cache: by the thread that read them.
    struct EntryHashes {
        std::vector<uint32_t> files, packs, scenes;  // of the names, in entry order
        ShardLists fileRecords, packRecords;
    };
    // Part `part` of `parts` of each list of info.
    static EntryHashes HashEntries(const XManifestInfo& info, size_t part, size_t parts);
    void LoadInfo(XManifestInfo&& info, std::vector<EntryHashes> hashes);
    void IndexShardFrom(unsigned part, const std::vector<const ShardLists*>& ranges,
                        const std::unordered_set<const Entry*>& skipped);
    void IndexRecordAt(const IndexRecord& record, std::string_view key);
    void IndexRecordAt(IndexShard& shard, const IndexRecord& record, std::string_view key, uint32_t hash);
    std::string_view KeyOf(const IndexShard& shard, uint32_t record) const;
    const std::string& PathOf(const IndexRecord& record) const;
    void Retire(std::shared_ptr<Entry> entry);
    static void LogDuplicate(std::string_view kind, const std::string& entryName);
    // A copy of the catalogue sharing nothing with it, for a worker to write.
    XManifestInfo Snapshot() const;
    void StartSaves();

    EntryTable<Pack> _packs;
    EntryTable<File> _files;
    EntryTable<Scene> _scenes;
    EntryTable<SpritePack> _spritePacks;
    struct StringHash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, std::shared_ptr<SpritePack>, StringHash, std::equal_to<>> _spritepackRelation;
    std::vector<BundlePackRule> _bundleRules;
    std::array<IndexShard, 1u << kShardBits> _fastIndexes;
    std::deque<AddedInfo> _addedInfos;
    // Removed entries stay alive until Clear: index records made from them still name them.
    std::vector<std::shared_ptr<Entry>> _retired;
    std::unordered_map<std::string, std::string, StringHash, std::equal_to<>> _pathABNameRelation;
    std::vector<std::future<void>> _freeing;    // catalogues Adopt replaced, being freed
    std::map<std::string, bool> _pendingSaves;  // target -> pretty, asked for this frame
    engine::Coroutine _saveAtNextFrame;
    std::future<void> _saving;  // the latest saves on a worker (each waits for the one before)
};
