/*
 * Loads the catalogue of packs, files, scenes and sprite packs and answers which pack or file
 * serves an asset path. Loading fills a separate object from the local copy, the StreamingAssets
 * copy or Resources, and Adopt swaps it in. Each kind has a table by name; beside them a fast
 * index, split into shards by key hash, points at the file and pack entries without owning them,
 * so removed ones are retired instead of freed. An update compares a newer manifest through
 * GenerateManifestDiff, and MergeWith takes over its dependencies and bundle rules.
 */
#include "manifest/xmanifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cstdio>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>
#include <unordered_set>

#include "engine/resources.h"
#include "engine/services.h"
#include "manifest/chunked_parse.h"
#include "manifest/for_each_part.h"
#include "util/log.h"

namespace fs = std::filesystem;

namespace {

// The fast-index key: the path without the extension of its last element.
std::string_view WithoutExtension(std::string_view path) {
    // The result is a view into `path`, so it lives no longer than the caller's string.
    size_t slash = path.rfind('/');
    size_t dot = path.rfind('.');
    // A dot before the last slash belongs to a folder: "a.b/c" stays whole, while "a/b.png" gives
    // "a/b".
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return path;
    return path.substr(0, dot);
}

// The whole file, or nothing when it cannot be read.
std::optional<std::string> ReadWholeFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return std::nullopt;
    std::string text;
    std::error_code ec;
    const auto expected = fs::file_size(path, ec);
    // The size is only a first guess: if it is unknown, text stays empty and the loop below reads
    // everything; if the file shrank, the resize to `got` cuts the rest.
    if (!ec) text.resize(expected);
    size_t got = std::fread(text.data(), 1, text.size(), f);
    text.resize(got);
    char buffer[1 << 16];  // the file may have grown meanwhile
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) return std::nullopt;
    return text;
}

// The whole file NUL-terminated in fresh memory, or nothing when it cannot be read.
// A big file is read in ranges at once: copying out of the page cache into pages
// touched for the first time is most of the time of a read.
struct FileText {
    // Holds size + 1 chars; `size` leaves out the closing NUL.
    std::unique_ptr<char[]> bytes;
    size_t size = 0;
};
std::optional<FileText> ReadFileText(const std::string& path) {
    constexpr size_t kRangeBytes = 4 << 20;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    // Small files, and those that fail to open or stat, take the plain path, which also decides
    // whether the read failed.
    if (fd < 0 || ::fstat(fd, &st) != 0 || st.st_size < off_t(kRangeBytes)) {
        if (fd >= 0) ::close(fd);
        std::optional<std::string> text = ReadWholeFile(path);
        if (!text) return std::nullopt;
        FileText out{std::make_unique_for_overwrite<char[]>(text->size() + 1), text->size()};
        // The extra byte copies the NUL that c_str() guarantees.
        std::memcpy(out.bytes.get(), text->c_str(), text->size() + 1);
        return out;
    }
    FileText out{std::make_unique_for_overwrite<char[]>(size_t(st.st_size) + 1), size_t(st.st_size)};
    // One range for each 4 MiB begun, at most eight: 10 MiB gives 10 / 4 + 1 = 3 ranges, and from
    // 28 MiB on there are 8.
    const size_t ranges = std::min<size_t>(8, out.size / kRangeBytes + 1);
    std::atomic<bool> whole{true};
    {
        // The jthreads join when this block ends, so the bytes and `whole` are complete before
        // they are looked at below.
        std::vector<std::jthread> readers;
        for (size_t r = 0; r < ranges; ++r) {
            readers.emplace_back([&, r] {
                // Multiplying before dividing makes neighbouring ranges meet without gap or
                // overlap: 10 bytes in 3 ranges split at 0, 3, 6 and 10.
                size_t at = out.size * r / ranges;
                const size_t to = out.size * (r + 1) / ranges;
                while (at < to) {
                    const ssize_t n = ::pread(fd, out.bytes.get() + at, to - at, off_t(at));
                    // An error or an early end of file leaves the range short, which clears
                    // `whole` and has the file read again from the start.
                    if (n <= 0) break;
                    at += size_t(n);
                }
                if (at != to) whole = false;
            });
        }
    }
    char probe;
    // At the old end pread returns 0 if nothing was added; a byte read, or an error (-1), both
    // count as a change.
    const bool grew = ::pread(fd, &probe, 1, off_t(out.size)) != 0;  // changed meanwhile: read it plainly
    ::close(fd);
    if (!whole || grew) {
        std::optional<std::string> text = ReadWholeFile(path);
        if (!text) return std::nullopt;
        out = {std::make_unique_for_overwrite<char[]>(text->size() + 1), text->size()};
        std::memcpy(out.bytes.get(), text->c_str(), text->size() + 1);
        return out;
    }
    out.bytes[out.size] = '\0';
    return out;
}

// An unset list contains nothing. The search is linear, so each call costs the length of the list.
bool Contains(const XManifest::NameList& list, const std::string& name) {
    return list && std::find(list->begin(), list->end(), name) != list->end();
}

}  // namespace

// The process root holds the manifest: a restarted boot initialises it again
// from the disk, and what the update installed stays in it until then.
XManifest& XManifest::Instance() { return engine::Services::Current().Get<XManifest>(); }

namespace {

struct DefaultCacheType {
    XManifest::CacheType type = XManifest::CacheType::AllTime;
};

}  // namespace

// Returns a reference, so assigning to it changes the default that SetupBundleCacheType gives to
// names in none of its lists.
XManifest::CacheType& XManifest::BundleDefaultCacheType() {
    return engine::Services::Current().Get<DefaultCacheType>().type;
}

std::string XManifest::LocalPath() {
    return (fs::path(engine::Application::PersistentDataPath()) / std::string(name)).string();
}

// The current catalogue stays untouched while Load runs; it changes only in the swaps of Adopt.
void XManifest::Initialize() { Adopt(Load()); }

// Never returns null: when no source can be read or parsed, the result is an empty manifest.
std::unique_ptr<XManifest> XManifest::Load() {
    std::unique_ptr<XManifest> loaded(new XManifest());
    std::error_code ec;
    std::string candidate = LocalPath();
    // Remembered because a failed parse deletes the file only when it is the local copy.
    const bool isLocal = fs::exists(candidate, ec);
    if (!isLocal) candidate = (fs::path(engine::Application::StreamingAssetsPath()) / std::string(name)).string();

    if (fs::exists(candidate, ec)) {
        std::optional<FileText> text = ReadFileText(candidate);
        // Each part read in parallel hashes its own entries.
        std::vector<EntryHashes> hashes(manifest_detail::kMaxAutoParts);
        bool inParts = false;
        const manifest_detail::PartHook hashPart = [&hashes](size_t part, const XManifestInfo& records) {
            hashes[part] = HashEntries(records, 0, 1);
        };
        util::LogInfo("...Load Manifest in ext path: {0}...", candidate);
        bool damaged = false;
        if (!text) {
            // An unreadable file is not taken for a damaged one: it stays on disk, and loading
            // goes on with Resources.
            util::LogError("[XManifest.Initialize] can't read {0}", candidate);
        } else if (text->size == 0) {
            damaged = true;
        } else if (std::optional<XManifestInfo> info =
                       manifest_detail::ParseInPlace({text->bytes.get(), text->size}, 0, &hashPart, &inParts)) {
            // Tens of megabytes go back to the system page by page: not on the way.
            loaded->_freeing.push_back(
                std::async(std::launch::async, [bytes = std::move(text->bytes)]() mutable { bytes.reset(); }));
            // LoadInfo hashes for itself only when it gets an empty vector. Blank slots left here
            // would look like finished hashes, and its fill step would then index past the end of
            // the joined lists.
            if (!inParts) hashes.clear();  // read in one pass: nothing was hashed
            loaded->LoadInfo(std::move(*info), std::move(hashes));
            return loaded;
        } else {
            util::LogError("...Parse Manifest info failed...");
            // A broken copy of our own is dropped so the shipped manifest serves again.
            damaged = isLocal;
        }
        if (damaged) {
            util::LogInfo("...ext Manifest damaged, delete now: {0}...", candidate);
            // This call goes on to Resources; with the local file gone, the next Load looks at the
            // StreamingAssets copy.
            fs::remove(candidate, ec);
        }
    }
    std::optional<std::string> text = engine::Resources::LoadText(std::string(name));
    if (!text) {
        util::LogInfo("...Manifest not exist...");
        return loaded;
    }
    util::LogInfo("...Load Manifest in Resources...");
    if (text->empty()) {
        util::LogInfo("...Manifest not exist...");
        return loaded;
    }
    std::optional<XManifestInfo> info = XManifestInfo::ParseInPlace(*text);
    if (!info) {
        util::LogError("...Parse Manifest info failed...");
        return loaded;
    }
    // No hashes are passed here, so LoadInfo computes them.
    loaded->LoadInfo(std::move(*info));
    return loaded;
}

// Looks in the same order as the file part of Load and gives the size of the first copy found, or
// 0 when neither has a size. The copy in Resources is not counted.
std::uintmax_t XManifest::StoredSize() {
    std::error_code ec;
    for (const std::string& path :
         {LocalPath(), (fs::path(engine::Application::StreamingAssetsPath()) / std::string(name)).string()}) {
        const std::uintmax_t size = fs::file_size(path, ec);
        if (!ec) return size;
    }
    return 0;
}

// Null stands for an empty manifest. After the swaps `loaded` holds the old catalogue, which is
// then destroyed on another thread.
void XManifest::Adopt(std::unique_ptr<XManifest> loaded) {
    if (!loaded) loaded.reset(new XManifest());
    std::swap(_packs, loaded->_packs);
    std::swap(_files, loaded->_files);
    std::swap(_scenes, loaded->_scenes);
    std::swap(_spritePacks, loaded->_spritePacks);
    std::swap(_spritepackRelation, loaded->_spritepackRelation);
    std::swap(_bundleRules, loaded->_bundleRules);
    // The index, the tables and _addedInfos must change hands together: records point at entries
    // and hold positions in _addedInfos. Swapping leaves the entries where they are in memory, so
    // the pointers stay good.
    std::swap(_fastIndexes, loaded->_fastIndexes);
    std::swap(_addedInfos, loaded->_addedInfos);
    std::swap(_retired, loaded->_retired);
    // A full catalogue is a few hundred thousand allocations: freeing it takes
    // milliseconds that the frame need not wait for.
    std::erase_if(_freeing, [](const std::future<void>& f) {
        // Only finished futures are dropped, since destroying a std::async future that is still
        // running would block here until it ends.
        return f.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    _freeing.push_back(std::async(std::launch::async, [old = std::move(loaded)]() mutable { old.reset(); }));
}

XManifest::~XManifest() {
    // Waiting on a future without a shared state is undefined, hence the valid() check for a
    // manifest with no save started.
    if (_saving.valid()) _saving.wait();
    for (auto& f : _freeing) f.wait();
}

namespace {

using manifest_detail::ForEachPart;

// Below this many index records one thread builds the catalogue sooner than several.
constexpr size_t kParallelRecords = 20000;

}  // namespace

// When given, `hashes` must follow the order of `info`, with one value per entry, null ones
// included, because the tables are filled by pairing entries[i] with hashes[i]. Their records
// point at the entries and view their strings, so the entries must be the very objects in `info`.
void XManifest::LoadInfo(XManifestInfo&& info, std::vector<EntryHashes> hashes) {
    constexpr unsigned kShards = kShardCount;
    size_t indexed = info.files.size();
    for (const auto& p : info.packs)
        if (p) indexed += p->files.size();
    // Counts index records, not entries: 15000 files and packs listing 6000 more make 21000, which
    // is enough for several threads.
    const bool parallel = indexed >= kParallelRecords;
    _files.reserve(info.files.size());
    _packs.reserve(info.packs.size());
    _scenes.reserve(info.scenes.size());
    _spritePacks.reserve(info.spritePacks.size());

    // First the hashes of the names and of the index keys, in runs of entries, unless
    // the reader made them: files, then packs, as Add indexes them.
    if (hashes.empty()) {
        // The shard count serves here merely as the number of runs; each run sorts its records
        // into every shard.
        hashes.resize(kShards);
        ForEachPart(parallel, kShards, [&](unsigned part) { hashes[part] = HashEntries(info, part, kShards); });
    }
    std::vector<uint32_t> fileHashes, packHashes, sceneHashes;
    fileHashes.reserve(info.files.size());
    packHashes.reserve(info.packs.size());
    sceneHashes.reserve(info.scenes.size());
    std::vector<const ShardLists*> byShard;
    for (const EntryHashes& h : hashes) {
        fileHashes.insert(fileHashes.end(), h.files.begin(), h.files.end());
        packHashes.insert(packHashes.end(), h.packs.begin(), h.packs.end());
        sceneHashes.insert(sceneHashes.end(), h.scenes.begin(), h.scenes.end());
        // These pointers go into `hashes`, which must not be resized from here on.
        byShard.push_back(&h.fileRecords);
    }
    // All file lists come before all pack lists. As a later record replaces an earlier one of the
    // same key, a pack wins over a file, whatever part either was read in.
    for (const EntryHashes& h : hashes) byShard.push_back(&h.packRecords);

    // Then the tables of files, packs and scenes, each in its own order, beside the
    // index shards. A name listed twice is logged afterwards in the order of a single
    // pass; its entry must not be indexed, which the rare manifest holding one redoes.
    std::unordered_set<const Entry*> duplicates;
    std::vector<std::string_view> duplicateFiles, duplicatePacks, duplicateScenes;
    // The raw pointer is taken before the insert because a successful insert moves the shared one
    // out. A refused entry stays in `entries`, which keeps the view of its name valid.
    auto fill = [](auto& table, auto& entries, const std::vector<uint32_t>& hashes, auto& named) {
        for (size_t i = 0; i < entries.size(); ++i) {
            if (!entries[i]) continue;
            const Entry* entry = entries[i].get();
            if (!table.insert(std::move(entries[i]), hashes[i])) named.push_back(entry->name);
        }
    };
    // Parts 0 to 2 fill one table each and part 3 + n fills shard n, so no two write the same
    // container. `duplicates` is still empty and only read.
    ForEachPart(parallel, 3 + kShards, [&](unsigned part) {
        if (part == 0) fill(_files, info.files, fileHashes, duplicateFiles);
        else if (part == 1)
            fill(_packs, info.packs, packHashes, duplicatePacks);
        else if (part == 2)
            fill(_scenes, info.scenes, sceneHashes, duplicateScenes);
        else
            IndexShardFrom(part - 3, byShard, duplicates);
    });
    for (std::string_view n : duplicateFiles) LogDuplicate("file", std::string(n));
    for (std::string_view n : duplicatePacks) LogDuplicate("pack", std::string(n));
    for (std::string_view n : duplicateScenes) LogDuplicate("scene", std::string(n));
    // The first pass let a duplicate's records replace those of the entry that was kept, so the
    // shards are emptied and built again without it. Scenes have no index records, so their
    // duplicates need no second pass.
    if (!duplicateFiles.empty() || !duplicatePacks.empty()) {
        // The duplicates stayed in the parsed lists (the tables refused them).
        for (const auto& f : info.files)
            if (f) duplicates.insert(f.get());
        for (const auto& p : info.packs)
            if (p) duplicates.insert(p.get());
        for (IndexShard& shard : _fastIndexes) {
            shard.keys.clear();
            shard.records.clear();
        }
        ForEachPart(parallel, kShards, [&](unsigned part) { IndexShardFrom(part, byShard, duplicates); });
    }

    // Added one by one after the parallel steps, since Add also fills the shared sprite relation.
    for (auto& s : info.spritePacks) Add(std::move(s));
    if (info.bundleRules)
        for (auto& r : *info.bundleRules) AddBundleRule(std::move(r));
}

// Handles slice `part` of `parts` of every list and touches no member, so slices can run at once.
// Joined in slice order, the results follow the lists.
XManifest::EntryHashes XManifest::HashEntries(const XManifestInfo& info, size_t part, size_t parts) {
    EntryHashes out;
    auto range = [part, parts](const auto& list) {
        // Ten entries in 4 parts split at 0, 2, 5, 7 and 10; a list shorter than `parts` leaves
        // some slices empty.
        return std::pair(list.size() * part / parts, list.size() * (part + 1) / parts);
    };
    auto add = [](ShardLists& lists, const IndexRecord& record, std::string_view key) {
        const uint32_t hash = FlatKeyIndex::Hash(key);
        // The shard is chosen here from the hash, just as Find does later, so each shard can be
        // filled without looking at the others' records.
        lists[ShardOf(hash)].push_back({record, key, hash});
    };
    const auto [filesFrom, filesTo] = range(info.files);
    out.files.reserve(filesTo - filesFrom);
    for (auto& list : out.fileRecords) list.reserve((filesTo - filesFrom) / kShardCount * 2);
    for (size_t i = filesFrom; i < filesTo; ++i) {
        const File* f = info.files[i].get();
        // A null entry still gets a 0, to keep hash i beside entry i.
        out.files.push_back(f ? FlatKeyIndex::Hash(f->name) : 0);
        if (f) add(out.fileRecords, {f, 0, f->location}, WithoutExtension(f->name));
    }
    const auto [packsFrom, packsTo] = range(info.packs);
    out.packs.reserve(packsTo - packsFrom);
    // Only a starting capacity; the lists grow when packs hold more files.
    for (auto& list : out.packRecords) list.reserve((packsTo - packsFrom) * 3 / kShardCount * 2);
    for (size_t i = packsFrom; i < packsTo; ++i) {
        const Pack* p = info.packs[i].get();
        out.packs.push_back(p ? FlatKeyIndex::Hash(p->name) : 0);
        if (!p) continue;
        const Location location = p->NoBundle() ? Location::Resource : Location::Bundle;
        // The record keeps the position k in the pack's file list instead of the string, so that
        // list must not be reordered while indexed.
        for (size_t k = 0; k < p->files.size(); ++k)
            add(out.packRecords, {p, static_cast<uint32_t>(k), location}, WithoutExtension(p->files[k]));
    }
    const auto [scenesFrom, scenesTo] = range(info.scenes);
    for (size_t i = scenesFrom; i < scenesTo; ++i)
        out.scenes.push_back(info.scenes[i] ? FlatKeyIndex::Hash(info.scenes[i]->name) : 0);
    return out;
}

// One shard's records, range by range (so in order), leaving out those of `skipped`.
void XManifest::IndexShardFrom(unsigned part, const std::vector<const ShardLists*>& ranges,
                               const std::unordered_set<const Entry*>& skipped) {
    // Writes this one shard alone, which is why different parts may run at the same time.
    IndexShard& shard = _fastIndexes[part];
    size_t mine = 0;
    for (const ShardLists* range : ranges) mine += (*range)[part].size();
    // Reserves for the upper limit; repeated keys and skipped owners leave some of it unused.
    shard.keys.reserve(shard.keys.size() + mine);
    shard.records.reserve(shard.records.size() + mine);
    for (const ShardLists* range : ranges)
        for (const PendingRecord& p : (*range)[part])
            if (skipped.empty() || !skipped.contains(p.record.owner)) IndexRecordAt(shard, p.record, p.key, p.hash);
}

void XManifest::Clear() {
    _packs.clear();
    _files.clear();
    _scenes.clear();
    _spritePacks.clear();
    _spritepackRelation.clear();
    _bundleRules.clear();
    for (IndexShard& shard : _fastIndexes) {
        shard.keys.clear();
        shard.records.clear();
    }
    _addedInfos.clear();
    // Index records may still point at retired entries, so these go after the shards are empty.
    _retired.clear();
}

// Clear leaves _pathABNameRelation alone; only Reset drops it too.
void XManifest::Reset() {
    Clear();
    _pathABNameRelation.clear();
}

void XManifest::LogDuplicate(std::string_view kind, const std::string& entryName) {
    util::LogError("[XManifest] {0} {1} listed twice, the first one is kept", kind, entryName);
}

void XManifest::Add(std::shared_ptr<File> file) {
    if (!file) return;
    File& f = *file;
    // `f` stays valid either way: the table owns the file after a successful insert, and a refused
    // one is still held by the parameter.
    if (!_files.insert(std::move(file))) return LogDuplicate("file", f.name);
    IndexRecordAt({&f, 0, f.location}, WithoutExtension(f.name));
}

void XManifest::Add(std::shared_ptr<Pack> pack) {
    if (!pack) return;
    Pack& p = *pack;
    // A refused pack returns before indexing, so the records of the first pack of that name stay
    // as they are.
    if (!_packs.insert(std::move(pack))) return LogDuplicate("pack", p.name);
    const Location location = p.NoBundle() ? Location::Resource : Location::Bundle;
    for (size_t i = 0; i < p.files.size(); ++i)
        IndexRecordAt({&p, static_cast<uint32_t>(i), location}, WithoutExtension(p.files[i]));
}

void XManifest::Add(std::shared_ptr<Scene> scene) {
    if (!scene) return;
    const std::string& sceneName = scene->name;
    if (!_scenes.insert(std::move(scene))) LogDuplicate("scene", sceneName);
}

void XManifest::Add(std::shared_ptr<SpritePack> spritePack) {
    if (!spritePack) return;
    // Inserts a copy of the pointer because spritePack is needed again below.
    if (!_spritePacks.insert(std::shared_ptr<SpritePack>(spritePack))) return LogDuplicate("sprite pack", spritePack->name);
    if (!spritePack->packable) return;
    for (const std::string& path : *spritePack->packable) {
        // The first pack to list a path keeps it; a later one is only logged.
        auto [it, added] = _spritepackRelation.try_emplace(path, spritePack);
        if (!added) util::LogError("{0} packed in muti file:{1} and {2}", path, it->second->name, spritePack->name);
    }
}

// Puts the entry in its table only: unlike the typed overloads it writes no index record and no
// sprite relation, so Find and FindPackBySprite learn nothing from it.
void XManifest::Add(std::shared_ptr<Entry> entry) {
    if (!entry) return;
    bool added = false;
    switch (entry->Type()) {
        // The static casts trust Type(); a value that does not match the real class would be
        // undefined behaviour.
        case EntryType::Pack: added = _packs.insert(std::static_pointer_cast<Pack>(entry)); break;
        case EntryType::File: added = _files.insert(std::static_pointer_cast<File>(entry)); break;
        case EntryType::Scene: added = _scenes.insert(std::static_pointer_cast<Scene>(entry)); break;
        case EntryType::SpritePack: added = _spritePacks.insert(std::static_pointer_cast<SpritePack>(entry)); break;
        case EntryType::None: util::LogError("[XManifest] entry {0} has no kind", entry->name); return;
    }
    if (!added) LogDuplicate("entry", entry->name);
}

// Keeps a removed entry alive for the index records that still point at it; otherwise KeyOf and
// Find would read freed memory. It is let go by Clear, or with the old catalogue after Adopt.
void XManifest::Retire(std::shared_ptr<Entry> entry) {
    if (entry) _retired.push_back(std::move(entry));
}

void XManifest::Remove(const Entry& entry) {
    switch (entry.Type()) {
        // The index is not touched here. Packs and files are retired because records point at
        // them; scenes and sprite packs have none.
        case EntryType::Pack: Retire(_packs.erase(entry.name)); break;
        case EntryType::File: Retire(_files.erase(entry.name)); break;
        case EntryType::Scene: _scenes.erase(entry.name); break;
        case EntryType::SpritePack: _spritePacks.erase(entry.name); break;
        case EntryType::None: break;
    }
}

void XManifest::AddBundleRule(BundlePackRule rule) { _bundleRules.push_back(std::move(rule)); }

void XManifest::AddFastIndex(std::string_view path, AssetInfo info) {
    std::string_view key = WithoutExtension(path);
    // Stored before indexing, since KeyOf reads the key back from _addedInfos. Such a record has
    // no owner, and its `path` is a position in that list.
    _addedInfos.push_back({std::string(key), std::move(info)});
    IndexRecordAt({nullptr, static_cast<uint32_t>(_addedInfos.size() - 1), Location::Resource}, key);
}

void XManifest::IndexRecordAt(const IndexRecord& record, std::string_view key) {
    const uint32_t hash = FlatKeyIndex::Hash(key);
    IndexRecordAt(_fastIndexes[ShardOf(hash)], record, key, hash);
}

// A later record of the same key replaces the earlier one in place.
void XManifest::IndexRecordAt(IndexShard& shard, const IndexRecord& record, std::string_view key, uint32_t hash) {
    // With 5 records a new key gets id 5 and the record stays. If the key already belongs to
    // record 2, insert returns 2: the new record overwrites that slot and the tail is popped, so
    // ids stay without gaps.
    const uint32_t id = static_cast<uint32_t>(shard.records.size());
    shard.records.push_back(record);
    // The callback turns a record id back into its key, which is why the record is pushed before
    // the insert.
    const uint32_t stored = shard.keys.insert(key, hash, id, [this, &shard](uint32_t r) { return KeyOf(shard, r); });
    if (stored != id) {
        shard.records[stored] = record;
        shard.records.pop_back();
    }
}

const std::string& XManifest::PathOf(const IndexRecord& record) const {
    // A static, because the function returns a reference.
    static const std::string none;
    if (!record.owner) return _addedInfos[record.path].info.fullName;
    // `path` has three meanings: a position in _addedInfos without an owner, unused for a file,
    // and a position in the pack's file list for a pack. A position past that list gives an empty
    // string.
    if (record.owner->Type() != EntryType::Pack) return record.owner->name;
    const auto& files = static_cast<const Pack*>(record.owner)->files;
    return record.path < files.size() ? files[record.path] : none;
}

// The key is worked out from the owner's strings at each call, so a name or file list must not
// change while it is indexed.
std::string_view XManifest::KeyOf(const IndexShard& shard, uint32_t id) const {
    const IndexRecord& record = shard.records[id];
    if (!record.owner) return _addedInfos[record.path].key;
    return WithoutExtension(PathOf(record));
}

// The caller passes the path without its extension, as nothing is stripped here: a file
// "ui/icon.png" is found as "ui/icon", and the result's fullName brings the extension back.
std::optional<XManifest::AssetInfo> XManifest::Find(std::string_view path) const {
    const uint32_t hash = FlatKeyIndex::Hash(path);
    const IndexShard& shard = _fastIndexes[ShardOf(hash)];
    const uint32_t id = shard.keys.find(path, hash, [this, &shard](uint32_t r) { return KeyOf(shard, r); });
    if (id == FlatKeyIndex::kNone) return std::nullopt;
    const IndexRecord& record = shard.records[id];
    // Added infos are returned as they were given; the location in their record is not used.
    if (!record.owner) return _addedInfos[record.path].info;
    AssetInfo info;
    info.location = record.location;
    if (record.owner->Type() == EntryType::Pack) info.bundle = record.owner->name;
    info.fullName = PathOf(record);
    return info;
}

// Tries the path itself, then each parent folder, so the nearest match wins: "a/b/c.png", then
// "a/b", then "a", then null.
std::shared_ptr<XManifest::SpritePack> XManifest::FindPackBySprite(std::string_view spritePath) const {
    std::string_view path = spritePath;
    while (true) {
        auto it = _spritepackRelation.find(path);
        if (it != _spritepackRelation.end()) return it->second;
        size_t slash = path.rfind('/');
        if (slash == std::string_view::npos || slash == 0) return nullptr;
        path = path.substr(0, slash);
    }
}

// Lists what is new or changed in `newer`, packs first, then files, scenes and sprite packs;
// `local` is null for a new name. Names that exist only here are not reported. The lists must hold
// no null entries, as each is dereferenced unchecked.
std::deque<XManifest::EntryDiff> XManifest::GenerateManifestDiff(const XManifestInfo& newer) const {
    std::deque<EntryDiff> queue;
    // A name listed twice counts once, the first time, as when a manifest is
    // loaded: two downloads of one name would land on one file.
    std::unordered_set<std::string_view> seen;
    auto first = [&seen](std::string_view kind, const Entry& remote) {
        if (seen.insert(remote.name).second) return true;
        LogDuplicate(kind, remote.name);
        return false;
    };
    seen.reserve(newer.packs.size());
    for (const auto& remote : newer.packs) {
        if (!first("pack", *remote)) continue;
        auto local = _packs.find(remote->name);
        // A pack with a package type is not queued for a changed checksum; MergeWith copies the
        // new checksum into it instead.
        if (!local || (local->checksum != remote->checksum && local->packageType == PackageType::None))
            queue.push_back({EntryType::Pack, local, remote});
    }
    // Names are compared within one kind, so a file may share its name with a pack.
    seen.clear();
    for (const auto& remote : newer.files) {
        if (!first("file", *remote)) continue;
        auto local = _files.find(remote->name);
        if (!local || local->checksum != remote->checksum) queue.push_back({EntryType::File, local, remote});
    }
    seen.clear();
    for (const auto& remote : newer.scenes) {
        if (!first("scene", *remote)) continue;
        auto local = _scenes.find(remote->name);
        if (!local || (local->bundle != remote->bundle && local->packageType == PackageType::None))
            queue.push_back({EntryType::Scene, local, remote});
    }
    seen.clear();
    for (const auto& remote : newer.spritePacks) {
        if (!first("sprite pack", *remote)) continue;
        auto local = _spritePacks.find(remote->name);
        if (!local || local->realName != remote->realName) queue.push_back({EntryType::SpritePack, local, remote});
    }
    return queue;
}

void XManifest::UpdateWith(const XManifestInfo& newer) {
    MergeWith(newer);
    Save("", false);
}

// Changes the packs in place and neither adds nor removes any. Packs unknown to `newer` lose their
// package type.
void XManifest::MergeWith(const XManifestInfo& newer) {
    std::unordered_map<std::string_view, const Pack*> remotePacks;
    remotePacks.reserve(newer.packs.size());
    // The first of two packs with one name counts, as in the diff.
    for (const auto& p : newer.packs) remotePacks.try_emplace(p->name, p.get());
    for (const auto& local : _packs) {
        auto it = remotePacks.find(local->name);
        if (it == remotePacks.end()) {
            local->packageType = PackageType::None;
            continue;
        }
        local->dependencies = it->second->dependencies;
        // A background pack not yet downloaded names the newest server copy.
        if (local->packageType != PackageType::None) {
            // The digest goes with the checksum: both name the newest server copy.
            local->checksum = it->second->checksum;
            // A pack of type None keeps its old checksum, so a later diff still sees that it is
            // out of date.
            local->sha256 = it->second->sha256;
        }
    }
    // A manifest without rules leaves the present ones in force.
    if (newer.bundleRules) _bundleRules = *newer.bundleRules;
}

// Infos from AddFastIndex and retired entries are not part of the result.
XManifest::XManifestInfo XManifest::ToInfo() const {
    XManifestInfo info;
    info.packs = _packs.ToVector();
    info.files = _files.ToVector();
    info.scenes = _scenes.ToVector();
    info.spritePacks = _spritePacks.ToVector();
    info.bundleRules = _bundleRules;
    return info;
}

// Removes the file only; the catalogue in memory stays. The next Load then starts from the
// StreamingAssets copy.
void XManifest::DeleteLocal() {
    std::string path = LocalPath();
    std::error_code ec;
    if (!fs::exists(path, ec)) return;
    fs::remove(path, ec);
    util::LogInfo("[XManifest.DeleteLocal] {0}", path);
}

std::string XManifest::GetLocalFileUrl(const std::string& path) {
    // A Windows path starts with a drive letter and needs the third slash; elsewhere an absolute
    // path brings its own.
    return (engine::Application::Platform() == engine::RuntimePlatform::WindowsPlayer ? "file:///" : "file://") + path;
}

std::optional<std::string> XManifest::GetPlatformFolder() { return GetPlatformFolder(engine::Application::Platform()); }

std::optional<std::string> XManifest::GetPlatformFolder(engine::RuntimePlatform platform) {
    switch (platform) {
        case engine::RuntimePlatform::IPhonePlayer: return "ios";
        case engine::RuntimePlatform::Android: return "android";
        case engine::RuntimePlatform::OSXPlayer: return "osx";
        case engine::RuntimePlatform::WindowsPlayer: return "windows";
        // Platforms outside these four have no folder, so callers must handle an empty result.
        default: return std::nullopt;
    }
}

void XManifest::SetupBundleCacheType(Entry& entry, const NameList& notCache, const NameList& cacheInScene,
                                     const NameList& cacheAllTime) {
    // The order settles a name found in several lists: InScene beats AllTime, which beats None.
    if (Contains(cacheInScene, entry.name)) entry.cacheType = CacheType::InScene;
    else if (Contains(cacheAllTime, entry.name)) entry.cacheType = CacheType::AllTime;
    else if (Contains(notCache, entry.name)) entry.cacheType = CacheType::None;
    else
        entry.cacheType = BundleDefaultCacheType();
}

void XManifest::SetupBundlePackageType(Entry& entry, const NameList& packageCategory1,
                                       const NameList& packageCategory2, const NameList& packageCategory3) {
    // The lowest category wins. An entry in no list keeps the package type it had, whereas the
    // cache type falls back to a default.
    if (Contains(packageCategory1, entry.name)) entry.packageType = PackageType::Package1;
    else if (Contains(packageCategory2, entry.name)) entry.packageType = PackageType::Package2;
    else if (Contains(packageCategory3, entry.name)) entry.packageType = PackageType::Package3;
}
