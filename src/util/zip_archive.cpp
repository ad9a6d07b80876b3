/*
 * Reads ZIP archives through libzip from memory, a file, a stream or an entry of another archive,
 * and packs single entries into new archives in memory. The openers each make a zip_source_t and
 * pass it to ZipArchive::Open, which takes it over even when it fails. The constructor then lists
 * the entries once, and lookups and reads work from that list. ReadSource and its callback serve
 * bytes from streams and stored entries. An archive opened over a stream, a stored entry or the
 * caller's memory keeps reading from there, so that must outlive it. Openers log a failure and
 * return null.
 */
#include "util/zip_archive.h"

#include <zip.h>

#include <istream>
#include <iterator>

#include "util/log.h"
#include "util/zip_bounds.h"

namespace {

constexpr std::size_t kCopyChunk = 64 * 1024;

// A libzip read source of known size that reads at an offset; the kinds below
// differ only in where the bytes come from and what closing them frees.
struct ReadSource {
    explicit ReadSource(std::uint64_t bytes) : size(bytes) { zip_error_init(&error); }
    // Virtual because SourceCallback deletes the derived objects through a ReadSource pointer.
    virtual ~ReadSource() { zip_error_fini(&error); }
    ReadSource(const ReadSource&) = delete;
    ReadSource& operator=(const ReadSource&) = delete;
    // Reads up to len bytes at `offset`; -1 with `error` set on failure.
    virtual zip_int64_t ReadAt(void* data, zip_uint64_t len) = 0;

    std::uint64_t size;
    // Counted from the start of the archive, not of the underlying stream; SourceCallback moves
    // it, and ReadAt only reads it.
    std::uint64_t offset = 0;
    zip_error_t error;
};

// libzip drives a source through this one function, with userdata being the ReadSource. Failures
// return -1 after storing the reason in the source's error, which libzip then fetches with
// ZIP_SOURCE_ERROR.
zip_int64_t SourceCallback(void* userdata, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* s = static_cast<ReadSource*>(userdata);
    switch (cmd) {
        case ZIP_SOURCE_OPEN:
            s->offset = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            const zip_int64_t got = s->ReadAt(data, len);
            // Advances by what was really read, so after a short read the next one continues at
            // the right byte.
            if (got > 0) s->offset += static_cast<std::uint64_t>(got);
            return got;
        }
        // The state has to survive a close, because libzip may open the source again; only
        // ZIP_SOURCE_FREE destroys it.
        case ZIP_SOURCE_CLOSE:
            return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->size = s->size;
            st->valid |= ZIP_STAT_SIZE;
            // A stat command answers with the size of the structure it filled in, not with zero.
            return sizeof(*st);
        }
        case ZIP_SOURCE_ERROR:
            return zip_error_to_data(&s->error, data, len);
        case ZIP_SOURCE_FREE:
            delete s;
            return 0;
        case ZIP_SOURCE_SEEK: {
            // Handles the three seek origins and refuses targets outside the data: with size 1000,
            // a seek of -22 from the end gives 978.
            const zip_int64_t to = zip_source_seek_compute_offset(s->offset, s->size, data, len, &s->error);
            if (to < 0) return -1;
            s->offset = static_cast<std::uint64_t>(to);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return static_cast<zip_int64_t>(s->offset);
        case ZIP_SOURCE_SUPPORTS:
            // libzip needs seek and tell to read an archive, since the directory of entries stands
            // at its end. The list ends with -1.
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                                  ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                                  ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_SUPPORTS, -1);
        default:
            zip_error_set(&s->error, ZIP_ER_OPNOTSUPP, 0);
            return -1;
    }
}

// A libzip source reading through `state`, which it owns once made; null
// (and `state` still the caller's) when libzip cannot make one.
zip_source_t* FunctionSource(ReadSource* state) {
    // The reason for a failure is dropped here: OpenStream logs a message of its own, and
    // OpenNested falls back to reading the entry into memory.
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_function_create(SourceCallback, state, &error);
    zip_error_fini(&error);
    return source;
}

// Over a seekable std::istream.
struct StreamSource final : ReadSource {
    StreamSource(std::istream& stream, std::streamoff start, std::uint64_t bytes)
        : ReadSource(bytes), in(&stream), base(start) {}
    zip_int64_t ReadAt(void* data, zip_uint64_t len) override {
        // An earlier read that met the end leaves the stream in a failed state, in which the next
        // read would deliver nothing.
        in->clear();
        // Positions the stream for each read, so it does not matter if someone else moved it in
        // between. With base 100 and offset 20, reading starts at 120.
        in->seekg(base + static_cast<std::streamoff>(offset));
        in->read(static_cast<char*>(data), static_cast<std::streamsize>(len));
        const auto got = in->gcount();
        // A short read is no error, though the stream flags it as one. Getting nothing is an error
        // only before the known end; at the end, zero tells libzip that the data is over.
        if (in->bad() || (got == 0 && len > 0 && offset < size)) {
            zip_error_set(&error, ZIP_ER_READ, 0);
            return -1;
        }
        return got;
    }

    std::istream* in;
    std::streamoff base;  // where the archive starts in the stream
};

// Returns a copy, because the text belongs to the error and goes away with zip_error_fini; call it
// before that.
std::string ErrorText(zip_error_t* error) { return zip_error_strerror(error); }

// Closes the entry on whichever return path Copy takes; not copyable, since two handles would
// close the same entry twice.
class ZipFileHandle {
public:
    explicit ZipFileHandle(zip_file_t* file) : file_(file) {}
    ~ZipFileHandle() { if (file_) zip_fclose(file_); }
    ZipFileHandle(const ZipFileHandle&) = delete;
    ZipFileHandle& operator=(const ZipFileHandle&) = delete;
    zip_file_t* get() const { return file_; }

private:
    zip_file_t* file_;
};

// Over a stored entry of another archive (zip_fseek works on stored data
// only); the entry is closed with the source.
struct NestedSource final : ReadSource {
    // Takes over the open entry, so deleting the source also closes it.
    NestedSource(zip_file_t* entry, std::uint64_t bytes) : ReadSource(bytes), file(entry) {}
    ~NestedSource() override { zip_fclose(file); }
    zip_int64_t ReadAt(void* data, zip_uint64_t len) override {
        // Reads in sequence find the entry already in position and skip the seek.
        if (zip_ftell(file) != static_cast<zip_int64_t>(offset) &&
            zip_fseek(file, static_cast<zip_int64_t>(offset), SEEK_SET) != 0) {
            zip_error_set(&error, ZIP_ER_SEEK, 0);
            return -1;
        }
        const zip_int64_t got = zip_fread(file, data, len);
        if (got < 0) {
            zip_error_set(&error, ZIP_ER_READ, 0);
            return -1;
        }
        return got;
    }

    zip_file_t* file;
};

// Owns the open entry and reads it piece by piece; a result of zero bytes for a non-empty buffer
// means the end. It reads through the archive, so use it only while the ZipArchive exists.
class LibzipEntryReader final : public ZipArchive::EntryReader {
public:
    LibzipEntryReader(zip_file_t* file, std::string name) : file_(file), name_(std::move(name)) {}
    ~LibzipEntryReader() override { zip_fclose(file_); }
    std::optional<std::size_t> Read(std::span<std::uint8_t> buffer) override {
        const zip_int64_t got = zip_fread(file_, buffer.data(), buffer.size());
        if (got < 0) {
            util::LogError("[ZipArchive] cannot read {0}: {1}", name_, zip_file_strerror(file_));
            return std::nullopt;
        }
        return static_cast<std::size_t>(got);
    }

private:
    zip_file_t* file_;
    std::string name_;
};

}  // namespace

ZipArchive::ZipArchive(zip* archive, std::string origin, std::vector<std::uint8_t> owned, std::uint64_t bytes)
    : archive_(archive), origin_(std::move(origin)), owned_(std::move(owned)), bytes_(bytes) {
    const zip_int64_t count = zip_get_num_entries(archive_, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        // Entries without a readable name are skipped, so a position in the list can differ from
        // libzip's index. If entry 1 of 0 to 2 is skipped, the list holds indexes 0 and 2, which
        // is why each Entry stores its own.
        if (zip_stat_index(archive_, static_cast<zip_uint64_t>(i), 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME)) continue;
        // Values that libzip does not report become 0, which for the method means stored.
        entries_.push_back({static_cast<std::uint64_t>(i), st.name, (st.valid & ZIP_STAT_SIZE) ? st.size : 0,
                            (st.valid & ZIP_STAT_COMP_SIZE) ? st.comp_size : 0,
                            (st.valid & ZIP_STAT_COMP_METHOD) ? static_cast<std::int32_t>(st.comp_method) : 0});
    }
}

// Runs before the members are destroyed, so a buffer held in owned_ is still there while libzip
// lets go of its source.
ZipArchive::~ZipArchive() { zip_discard(archive_); }

std::unique_ptr<ZipArchive> ZipArchive::Open(zip_source_t* source, std::string origin,
                                             std::vector<std::uint8_t> owned) {
    // libzip opens zero bytes as an empty archive; a real archive has at
    // least its end record, so nothing at all means a lost or truncated file.
    zip_stat_t st;
    zip_stat_init(&st);
    // When the size cannot be learned, the archive is still opened and its size recorded as 0.
    const bool sized = zip_source_stat(source, &st) == 0 && (st.valid & ZIP_STAT_SIZE);
    if (sized && st.size == 0) {
        util::LogError("[ZipArchive] cannot open {0}: it is empty", origin);
        zip_source_free(source);
        return nullptr;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        util::LogError("[ZipArchive] cannot open {0}: {1}", origin, ErrorText(&error));
        zip_error_fini(&error);
        // A failed open leaves the source with the caller, so it is released here; after a
        // successful one it belongs to the archive.
        zip_source_free(source);
        return nullptr;
    }
    zip_error_fini(&error);
    return std::unique_ptr<ZipArchive>(new ZipArchive(archive, std::move(origin), std::move(owned), sized ? st.size : 0));
}

std::unique_ptr<ZipArchive> ZipArchive::OpenMemory(std::span<const std::uint8_t> bytes) {
    static const std::uint8_t kNothing = 0;
    zip_error_t error;
    zip_error_init(&error);
    // The zero after the size tells libzip not to free the bytes; they are not copied either, so
    // the caller must keep them until the archive is gone.
    zip_source_t* source = zip_source_buffer_create(bytes.empty() ? &kNothing : bytes.data(), bytes.size(), 0, &error);
    if (!source) {
        util::LogError("[ZipArchive] cannot read memory: {0}", ErrorText(&error));
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    return Open(source, "archive in memory", {});
}

std::unique_ptr<ZipArchive> ZipArchive::OpenFile(const std::string& path) {
    zip_error_t error;
    zip_error_init(&error);
    // Start 0 and length -1 cover the whole file.
    zip_source_t* source = zip_source_file_create(path.c_str(), 0, -1, &error);
    if (!source) {
        util::LogError("[ZipArchive] cannot open {0}: {1}", path, ErrorText(&error));
        zip_error_fini(&error);
        return nullptr;
    }
    zip_error_fini(&error);
    return Open(source, path, {});
}

// A seekable stream is read on demand and must outlive the archive. For one that cannot seek, the
// remaining content is read into a vector that the archive keeps.
std::unique_ptr<ZipArchive> ZipArchive::OpenStream(std::istream& stream) {
    static const std::uint8_t kNothing = 0;
    // The archive starts where the stream stands now.
    const auto start = stream.tellg();
    if (start != std::istream::pos_type(-1) && stream.seekg(0, std::ios::end)) {
        const auto end = stream.tellg();
        // Goes back to the archive's start after measuring: positions 100 and 1100 give a size of
        // 1000.
        stream.seekg(start);
        if (end != std::istream::pos_type(-1) && stream) {
            auto* state = new StreamSource(stream, static_cast<std::streamoff>(start),
                                           static_cast<std::uint64_t>(end - start));
            zip_source_t* source = FunctionSource(state);
            if (!source) {
                delete state;
                util::LogError("[ZipArchive] cannot read the stream");
                return nullptr;
            }
            return Open(source, "archive stream", {});
        }
    }
    // Probing the position may have left error bits set, which the bad() test below must not
    // mistake for a read failure.
    stream.clear();
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source =
        stream.bad() ? nullptr : zip_source_buffer_create(bytes.empty() ? &kNothing : bytes.data(), bytes.size(), 0, &error);
    zip_error_fini(&error);
    if (!source) {
        util::LogError("[ZipArchive] cannot read the stream");
        return nullptr;
    }
    // The vector's buffer does not move when the vector itself is moved.
    return Open(source, "archive stream", std::move(bytes));
}

// Names must match exactly, and of duplicates the first one listed wins. The pointer leads into
// the archive's own list.
const ZipArchive::Entry* ZipArchive::Find(std::string_view name) const {
    for (const auto& e : entries_) if (e.name == name) return &e;
    return nullptr;
}

// Passes the content to the sink in chunks of at most 64 KiB; each is valid only during its call,
// as the buffer is reused. A sink that returns false stops the copy, without a log message. Since
// an error may show up late, a false result can follow chunks already delivered.
bool ZipArchive::Copy(const Entry& entry, const Sink& sink) const {
    ZipFileHandle file(zip_fopen_index(archive_, entry.index, 0));
    if (!file.get()) {
        util::LogError("[ZipArchive] cannot open {0} in {1}: {2}", entry.name, origin_, zip_strerror(archive_));
        return false;
    }
    std::vector<std::uint8_t> buffer(kCopyChunk);
    for (;;) {
        const zip_int64_t got = zip_fread(file.get(), buffer.data(), buffer.size());
        if (got < 0) {
            util::LogError("[ZipArchive] cannot read {0} in {1}: {2}", entry.name, origin_,
                           zip_file_strerror(file.get()));
            return false;
        }
        // Reached at once for an empty entry, which succeeds without calling the sink.
        if (got == 0) return true;
        if (!sink(std::span<const std::uint8_t>(buffer.data(), static_cast<std::size_t>(got)))) return false;
    }
}

std::unique_ptr<ZipArchive::EntryReader> ZipArchive::OpenEntry(const Entry& entry) const {
    zip_file_t* file = zip_fopen_index(archive_, entry.index, 0);
    if (!file) {
        util::LogError("[ZipArchive] cannot open {0} in {1}: {2}", entry.name, origin_, zip_strerror(archive_));
        return nullptr;
    }
    return std::make_unique<LibzipEntryReader>(file, entry.name + " in " + origin_);
}

std::unique_ptr<ZipArchive> ZipArchive::OpenNested(const Entry& entry) const {
    const std::string origin = entry.name + " in " + origin_;
    zip_file_t* file = zip_fopen_index(archive_, entry.index, 0);
    if (!file) {
        util::LogError("[ZipArchive] cannot open {0}: {1}", origin, zip_strerror(archive_));
        return nullptr;
    }
    // Tells the two cases apart: the seek works on a stored entry, which can then be read in
    // place, and fails on a compressed one.
    if (zip_fseek(file, 0, SEEK_SET) == 0) {
        // From here the state owns the open entry, so the paths below must not close it
        // themselves.
        auto* state = new NestedSource(file, entry.size);
        if (zip_source_t* source = FunctionSource(state)) return Open(source, origin, {});
        delete state;  // closes the entry
    } else {
        zip_fclose(file);
    }
    // Compressed: no random access into it, so it is held in memory.
    auto bytes = Read(entry, entry.size);
    if (!bytes) return nullptr;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes->data(), bytes->size(), 0, &error);
    zip_error_fini(&error);
    if (!source) {
        util::LogError("[ZipArchive] cannot read {0}", origin);
        return nullptr;
    }
    return Open(source, origin, std::move(*bytes));
}

// Checks the claimed size against the limit and the archive before reserving memory for it, then
// checks what is really unpacked. With a limit of 100 and a claim of 80, an output of 90 passes
// the limit but fails the final comparison.
std::optional<std::vector<std::uint8_t>> ZipArchive::Read(const Entry& entry, std::uint64_t maxSize) const {
    if (entry.size > maxSize) {
        util::LogError("[ZipArchive] {0} in {1} is {2} bytes, more than {3}", entry.name, origin_, entry.size, maxSize);
        return std::nullopt;
    }
    if (!util::ZipClaimFits(entry.size, entry.compressedSize, entry.method, bytes_)) {
        util::LogError("[ZipArchive] {0} in {1} claims {2} bytes, more than the archive can hold", entry.name, origin_,
                       entry.size);
        return std::nullopt;
    }
    std::vector<std::uint8_t> data;
    data.reserve(static_cast<std::size_t>(entry.size));
    bool tooLarge = false;
    const bool ok = Copy(entry, [&](std::span<const std::uint8_t> chunk) {
        // The stored size is only a claim; hold the bound on what really comes out.
        if (data.size() + chunk.size() > maxSize) { tooLarge = true; return false; }
        data.insert(data.end(), chunk.begin(), chunk.end());
        return true;
    });
    if (tooLarge) util::LogError("[ZipArchive] {0} in {1} is more than {2} bytes", entry.name, origin_, maxSize);
    if (!ok) return std::nullopt;
    if (data.size() != entry.size) {
        util::LogError("[ZipArchive] {0} in {1} is not the {2} bytes it claims", entry.name, origin_, entry.size);
        return std::nullopt;
    }
    return data;
}

std::optional<std::vector<std::uint8_t>> ZipArchive::Read(std::string_view name, std::uint64_t maxSize) const {
    const Entry* entry = Find(name);
    if (!entry) {
        util::LogError("[ZipArchive] no entry {0} in {1}", name, origin_);
        return std::nullopt;
    }
    return Read(*entry, maxSize);
}

std::optional<std::vector<std::uint8_t>> ZipSingleEntry(const std::string& entryName,
                                                        std::span<const std::uint8_t> bytes) {
    static const std::uint8_t kNothing = 0;
    zip_error_t error;
    zip_error_init(&error);
    // Starts as an empty buffer that libzip fills when the archive is closed.
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = out ? zip_open_from_source(out, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) {
        util::LogError("[ZipArchive] cannot create an archive: {0}", ErrorText(&error));
        zip_error_fini(&error);
        if (out) zip_source_free(out);
        return std::nullopt;
    }
    zip_error_fini(&error);
    zip_source_keep(out);  // still needed after zip_close, to read the result

    // Discarding drops the archive's hold on the output, and the free then drops the extra one
    // taken above. The message comes first because it reads the archive's error.
    auto fail = [&](const char* what) {
        util::LogError("[ZipArchive] cannot {0} {1}: {2}", what, entryName, zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(out);
        return std::nullopt;
    };
    // The input is not copied; libzip reads it during zip_close, before this function returns.
    zip_source_t* data = zip_source_buffer(archive, bytes.empty() ? &kNothing : bytes.data(), bytes.size(), 0);
    if (!data) return fail("add");
    const zip_int64_t index = zip_file_add(archive, entryName.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // The archive owns the data source only once the add has succeeded.
        zip_source_free(data);
        return fail("add");
    }
    const auto i = static_cast<zip_uint64_t>(index);
    // DOS date 1980-01-01: year 0 from 1980, month 1, day 1; time 00:00:00.
    constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
    if (zip_set_file_compression(archive, i, ZIP_CM_DEFLATE, 0) != 0) return fail("compress");
    // With a fixed stamp, the clock has no influence on the archive's bytes. The date works out as
    // 32 + 1 = 33.
    if (zip_file_set_dostime(archive, i, 0, kDosDate, 0) != 0) return fail("stamp");
    // Compression and writing happen here, so errors in either surface at this call.
    if (zip_close(archive) != 0) return fail("write");

    std::optional<std::vector<std::uint8_t>> result;
    zip_stat_t st;
    if (zip_source_stat(out, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(out) == 0) {
        std::vector<std::uint8_t> archiveBytes(static_cast<std::size_t>(st.size));
        const zip_int64_t got = zip_source_read(out, archiveBytes.data(), archiveBytes.size());
        // A short read leaves the result empty, so a partial archive is never returned.
        if (got == static_cast<zip_int64_t>(archiveBytes.size())) result = std::move(archiveBytes);
        zip_source_close(out);
    }
    if (!result) util::LogError("[ZipArchive] cannot read back the archive of {0}", entryName);
    zip_source_free(out);
    return result;
}
