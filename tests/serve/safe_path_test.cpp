/*
 * Checks that ResolveInside turns a request path into the canonical path of a regular file below
 * the root, and gives nothing for the paths it refuses.
 */
#include "serve/safe_path.h"

#include <gtest/gtest.h>

#include "support/test_env.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

TEST(SafePathTest, ServesOnlyRegularFilesInsideTheRoot) {
    TempDir dir;
    dir.Write("release/android/manifest.1", "m");
    dir.Write("secret.txt", "s");
    fs::path root = dir / "release";
    // The link lies inside the root but its target does not, so the decision has to rest on the
    // resolved file and not on the link's own path.
    fs::create_symlink(dir / "secret.txt", root / "android/escape");
    fs::create_symlink(root / "android/manifest.1", root / "android/alias");

    auto found = serve::ResolveInside(root, "android/manifest.1");
    ASSERT_TRUE(found);
    EXPECT_EQ(*found, fs::canonical(root / "android/manifest.1"));
    EXPECT_TRUE(serve::ResolveInside(root, "android/alias"));  // a link that stays inside is fine

    // Both android/./manifest.1 and android//manifest.1 would lead to the existing file, yet they
    // are refused: ending up inside the root is not enough, the path must also be in plain form.
    for (const char* refused : {"", "/etc/passwd", "../secret.txt", "android/../../secret.txt", "android/./manifest.1",
                                "android//manifest.1", "android\\manifest.1", "android/escape", "android",
                                "android/missing", "android/manifest.1\n"})
        EXPECT_FALSE(serve::ResolveInside(root, refused)) << refused;
}

}  // namespace
