/*
 * Opens a ZIP file as a bundle and reads its entries into memory. Open copies the names of the
 * file entries into a list and a lower-case index, so later lookups need neither the lock nor
 * libzip. Read goes back to libzip with an entry's stored index and takes the process-wide mutex,
 * as opening and closing do. It hands out bytes only when the data is exactly as long as the entry
 * claims.
 */
#include "engine/assets/bundle_archive.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include <zip.h>

#include "util/zip_bounds.h"

namespace engine::assets {

namespace {
// libzip converts entry times with mktime/localtime, which touch the C library's
// time-zone state: every libzip call of every archive goes through this one lock.
std::mutex& ZipMutex() {
    static std::mutex mutex;
    return mutex;
}

constexpr std::string_view kSceneSuffix = ".scene.json";

std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}
// The test is case-sensitive, and the suffix alone is no scene because the name must be longer
// than it.
bool IsScene(const std::string& name) {
    return name.size() > kSceneSuffix.size() && name.compare(name.size() - kSceneSuffix.size(), kSceneSuffix.size(), kSceneSuffix) == 0;
}
// Expects a name that passed IsScene: "levels/Intro.scene.json" loses its folder, then the 11
// characters of the suffix, and leaves "Intro".
std::string SceneNameOf(const std::string& entryName) {
    auto file = entryName.substr(entryName.find_last_of('/') == std::string::npos ? 0 : entryName.find_last_of('/') + 1);
    return file.substr(0, file.size() - kSceneSuffix.size());
}
}  // namespace

std::shared_ptr<BundleArchive> BundleArchive::Open(const std::string& path, std::string& error) {
    std::lock_guard lock(ZipMutex());
    int code = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!z) {
        zip_error_t e;
        zip_error_init_with_code(&e, code);
        error = zip_error_strerror(&e);
        zip_error_fini(&e);
        return nullptr;
    }
    std::error_code ec;
    // Read later weighs entry claims against this size; it is 0 when it cannot be determined.
    const auto fileBytes = std::filesystem::file_size(path, ec);
    std::shared_ptr<BundleArchive> archive(new BundleArchive(z, path, ec ? 0 : fileBytes));
    zip_int64_t count = zip_get_num_entries(z, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* name = zip_get_name(z, static_cast<zip_uint64_t>(i), 0);
        if (!name || !*name || name[std::char_traits<char>::length(name) - 1] == '/') continue;  // folders
        // The position is taken before the push_back, so it is that of the entry added next. Of
        // two names that differ only in case, emplace keeps the first.
        archive->byLowerName_.emplace(Lower(name), archive->entries_.size());
        archive->entries_.push_back(Entry{static_cast<uint64_t>(i), name});
    }
    return archive;
}

BundleArchive::BundleArchive(zip* archive, std::string path, uint64_t fileBytes)
    : zip_(archive), path_(std::move(path)), fileBytes_(fileBytes) {}

BundleArchive::~BundleArchive() {
    std::lock_guard lock(ZipMutex());
    if (zip_) zip_discard(zip_);
}

// The pointer refers into entries_, so it is valid only while the archive lives.
const BundleArchive::Entry* BundleArchive::Find(const std::string& name) const {
    auto it = byLowerName_.find(Lower(name));
    return it == byLowerName_.end() ? nullptr : &entries_[it->second];
}

// Takes the bare scene name or the full stored name, both case-sensitive, and returns the first
// match in archive order.
const BundleArchive::Entry* BundleArchive::FindScene(const std::string& sceneName) const {
    for (const auto& e : entries_)
        if (IsScene(e.name) && (SceneNameOf(e.name) == sceneName || e.name == sceneName)) return &e;
    return nullptr;
}

std::vector<std::string> BundleArchive::ScenePaths() const {
    std::vector<std::string> paths;
    for (const auto& e : entries_)
        if (IsScene(e.name)) paths.push_back(e.name);
    return paths;
}

std::optional<std::vector<uint8_t>> BundleArchive::Read(const Entry& entry, std::string& error) {
    std::lock_guard lock(ZipMutex());
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(zip_, entry.index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) {
        error = zip_strerror(zip_);
        return std::nullopt;
    }
    // The sizes are the archive's claims: check them before allocating.
    const uint64_t compressed = (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0;
    const int32_t method = (st.valid & ZIP_STAT_COMP_METHOD) ? st.comp_method : 0;
    // Exactly 536870912 bytes (512 MiB) still passes; one more is refused.
    if (st.size > kMaxEntryBytes) {
        error = "entry claims " + std::to_string(st.size) + " bytes, more than " + std::to_string(kMaxEntryBytes);
        return std::nullopt;
    }
    if (!util::ZipClaimFits(st.size, compressed, method, fileBytes_)) {
        error = "entry claims " + std::to_string(st.size) + " bytes, more than the bundle can hold";
        return std::nullopt;
    }
    zip_file_t* f = zip_fopen_index(zip_, entry.index, 0);
    if (!f) {
        error = zip_strerror(zip_);
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(st.size));
    size_t done = 0;
    bool ok = true;
    while (done < bytes.size()) {
        // zip_fread may return fewer bytes than asked, so each round continues at done; 0 here
        // means the data ended early.
        zip_int64_t got = zip_fread(f, bytes.data() + done, bytes.size() - done);
        if (got <= 0) {
            ok = false;
            error = got < 0 ? zip_file_strerror(f) : "entry shorter than its size";
            break;
        }
        done += static_cast<size_t>(got);
    }
    // One further read must report the end: an extra byte, or an error at that point, refuses the
    // entry. An empty entry skips the loop and is still checked here.
    uint8_t more = 0;
    if (ok && zip_fread(f, &more, 1) != 0) {
        ok = false;
        error = "entry longer than its size";
    }
    zip_fclose(f);
    if (!ok) return std::nullopt;
    return bytes;
}

}  // namespace engine::assets
