/*
 * Builds a ZIP in a memory buffer with libzip and returns its bytes. ZipBundle adds, sets up and
 * stamps the entries, closes the archive, which does the actual writing, and lets ReadBack copy
 * the result out of the buffer source.
 */
#include "pack/bundle_zip.h"

#include <zip.h>

#include <optional>

namespace pack {

namespace {
// DOS date 1980-01-01 (year 0 from 1980, month 1, day 1), time 00:00:00.
constexpr zip_uint16_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr zip_uint16_t kDosTime = 0;

// A source that reports no size, or a read shorter than that size, gives nothing rather than a
// truncated archive.
std::optional<std::vector<uint8_t>> ReadBack(zip_source_t* out) {
    zip_stat_t st;
    if (zip_source_stat(out, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) || zip_source_open(out) != 0)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(st.size));
    const zip_int64_t got = bytes.empty() ? 0 : zip_source_read(out, bytes.data(), bytes.size());
    zip_source_close(out);
    if (got != static_cast<zip_int64_t>(bytes.size())) return std::nullopt;
    return bytes;
}
}  // namespace

util::Result<std::vector<uint8_t>> ZipBundle(const std::vector<BundleEntry>& entries, bool store) {
    // An empty vector's data() may be null; this static byte gives such an entry a valid address
    // with length 0.
    static const uint8_t kNothing = 0;
    zip_error_t zerror;
    zip_error_init(&zerror);
    zip_source_t* out = zip_source_buffer_create(nullptr, 0, 0, &zerror);
    zip_t* archive = out ? zip_open_from_source(out, ZIP_TRUNCATE, &zerror) : nullptr;
    if (!archive) {
        util::Failure failure{std::string("cannot create an archive: ") + zip_error_strerror(&zerror)};
        zip_error_fini(&zerror);
        if (out) zip_source_free(out);
        return failure;
    }
    zip_error_fini(&zerror);
    // The archive owns the first reference and drops it on close or discard. This second one is
    // ours, so each exit from here on must call zip_source_free(out) once.
    zip_source_keep(out);  // read after zip_close

    auto fail = [&](const std::string& what) -> util::Result<std::vector<uint8_t>> {
        // The message is built first, since zip_discard frees the archive that holds the error
        // text.
        util::Failure failure{what + ": " + zip_strerror(archive)};
        zip_discard(archive);
        zip_source_free(out);
        return failure;
    };
    for (const BundleEntry& e : entries) {
        // The archive reads the bytes at zip_close; `entries` outlives it.
        zip_source_t* data =
            zip_source_buffer(archive, e.bytes.empty() ? &kNothing : e.bytes.data(), e.bytes.size(), 0);
        if (!data) return fail("cannot add " + e.name);
        const zip_int64_t index = zip_file_add(archive, e.name.c_str(), data, ZIP_FL_ENC_UTF_8);
        // The archive takes over data when the add succeeds; after a failure it is still ours to
        // free.
        if (index < 0) {
            zip_source_free(data);
            return fail("cannot add " + e.name);
        }
        const auto i = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(archive, i, store ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 0) != 0)
            return fail("cannot compress " + e.name);
        if (zip_file_set_dostime(archive, i, kDosTime, kDosDate, 0) != 0) return fail("cannot stamp " + e.name);
    }
    // A failed zip_close leaves the archive open, so fail can still read its error and discard it.
    if (zip_close(archive) != 0) return fail("cannot write the archive");
    auto bytes = ReadBack(out);
    zip_source_free(out);
    if (!bytes) return util::Failure{"cannot read the archive back"};
    return std::move(*bytes);
}

}  // namespace pack
