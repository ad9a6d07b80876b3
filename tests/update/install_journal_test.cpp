// The journal's optional keys (what a return to a kept version deletes and
// clears, and the release record it writes): read back as written, absent from
// an update's journal, and no path in them may leave the data folder.
#include <gtest/gtest.h>

#include "update/install_journal.h"

namespace {

TEST(InstallJournal, OptionalKeysRoundTripAndRefuseUnsafePaths) {
    InstallJournal journal;
    journal.version = 1001009;
    journal.manifest = "{}";
    journal.moves = {{"update_previous/files/a", "a", 7}};
    EXPECT_EQ(journal.ToJson().find("removes"), std::string::npos);
    EXPECT_EQ(journal.ToJson().find("release"), std::string::npos);
    journal.removes = {"lua/added.lua"};
    journal.clears = {"update_previous"};
    journal.release = R"({"version":1001009,"confirmed":true})";
    auto back = InstallJournal::FromJson(journal.ToJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->removes, journal.removes);
    EXPECT_EQ(back->clears, journal.clears);
    EXPECT_EQ(back->release, journal.release);
    EXPECT_EQ(back->ToJson(), journal.ToJson());

    const std::string base = R"({"version":1,"manifest":"{}","moves":[],)";
    for (const char* bad : {R"("removes":["../x"]})", R"("removes":["/etc/x"]})", R"("clears":["a/../../b"]})",
                            R"("removes":["a\u0000/../../b"]})", R"("removes":"a"})", R"("release":3})"})
        EXPECT_FALSE(InstallJournal::FromJson(base + bad)) << bad;
}

}  // namespace
