#pragma once
// Read access to a ZIP archive held in memory, in a file or behind a stream:
// list the entries, read one with a size bound, or stream one out in chunks.
// Every failure logs one line; libzip stays out of this header.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct zip;

class ZipArchive final {
public:
    struct Entry {
        std::uint64_t index = 0;
        std::string name;       // as stored, folders separated by "/"
        std::uint64_t size = 0; // uncompressed, as the archive claims
        std::uint64_t compressedSize = 0;
        std::int32_t method = 0; // ZIP compression method
        bool IsFolder() const { return !name.empty() && name.back() == '/'; }
    };
    using Sink = std::function<bool(std::span<const std::uint8_t>)>;

    // The bytes are not copied: they must outlive the archive.
    static std::unique_ptr<ZipArchive> OpenMemory(std::span<const std::uint8_t> bytes);
    static std::unique_ptr<ZipArchive> OpenFile(const std::string& path);
    // A seekable stream is read in place and must outlive the archive; any
    // other stream is read into memory first.
    static std::unique_ptr<ZipArchive> OpenStream(std::istream& stream);

    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    const std::vector<Entry>& Entries() const { return entries_; }
    // The size of the archive itself.
    std::uint64_t Bytes() const { return bytes_; }
    const Entry* Find(std::string_view name) const;

    // The entry's data; nullopt when it is larger than maxSize, claims more than
    // the archive can hold, or cannot be read (a CRC mismatch included).
    std::optional<std::vector<std::uint8_t>> Read(const Entry& entry, std::uint64_t maxSize) const;
    std::optional<std::vector<std::uint8_t>> Read(std::string_view name, std::uint64_t maxSize) const;
    // Hands the entry's data to sink chunk by chunk; false when reading fails or sink returns false.
    bool Copy(const Entry& entry, const Sink& sink) const;

    // Reads one entry's data piece by piece at the caller's pace (a frame task
    // can spread a large entry over frames). The archive must outlive it.
    class EntryReader {
    public:
        virtual ~EntryReader() = default;
        // Fills up to buffer.size() bytes; 0 at the end, nullopt (and a log line) on a read error.
        virtual std::optional<std::size_t> Read(std::span<std::uint8_t> buffer) = 0;
    };
    std::unique_ptr<EntryReader> OpenEntry(const Entry& entry) const;

    // An archive stored as an entry of this one, which must outlive it. A stored
    // (uncompressed) entry is read in place with random access; a compressed one
    // is read into memory first.
    std::unique_ptr<ZipArchive> OpenNested(const Entry& entry) const;

private:
    ZipArchive(zip* archive, std::string origin, std::vector<std::uint8_t> owned, std::uint64_t bytes);
    static std::unique_ptr<ZipArchive> Open(struct zip_source* source, std::string origin,
                                            std::vector<std::uint8_t> owned);

    zip* archive_;
    std::string origin_;                 // for log lines
    std::vector<std::uint8_t> owned_;    // the bytes of a non-seekable stream
    std::uint64_t bytes_;
    std::vector<Entry> entries_;
};

// A ZIP archive with one entry, deflated at the default level, stamped
// 1980-01-01 00:00:00 so equal input gives byte-equal archives. nullopt on failure.
std::optional<std::vector<std::uint8_t>> ZipSingleEntry(const std::string& entryName,
                                                        std::span<const std::uint8_t> bytes);
