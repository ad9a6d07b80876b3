/*
 * Packs name and content pairs from memory into a ZIP archive through libzip. The loop merely
 * queues entries; the file is written by zip_close, so each entry's bytes must live on the heap
 * until then. Failures are reported to the running gtest test.
 */
#include "support/bundle_builder.h"

#include <cstdlib>
#include <cstring>

#include <gtest/gtest.h>
#include <zip.h>

namespace testing_support {

void WriteBundle(const std::filesystem::path& path, const BundleFiles& files) {
    std::filesystem::create_directories(path.parent_path());
    int error = 0;
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr) << "zip_open " << path << " error " << error;
    for (const auto& [name, content] : files) {
        // libzip copies the data at zip_close; keep it in a buffer it frees itself.
        void* data = content.empty() ? nullptr : malloc(content.size());
        if (data) memcpy(data, content.data(), content.size());
        // The last argument hands the buffer to libzip, but a null source means it was not taken,
        // hence the free.
        zip_source_t* src = zip_source_buffer(z, data, content.size(), 1);
        if (!src) {
            free(data);
            ADD_FAILURE() << "zip_source_buffer " << name;
            continue;
        }
        // On success the archive owns the source; on failure it must be freed here, and its buffer
        // goes with it. With a repeated name the later content wins.
        if (zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            ADD_FAILURE() << "zip_file_add " << name << ": " << zip_strerror(z);
        }
    }
    // A failed zip_close leaves the archive open, so it must be discarded.
    if (zip_close(z) != 0) {
        ADD_FAILURE() << "zip_close " << path << ": " << zip_strerror(z);
        zip_discard(z);
    }
}

}  // namespace testing_support
