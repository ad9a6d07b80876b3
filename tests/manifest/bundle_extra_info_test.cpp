/*
 * Checks how the bundle lists are found as text, parsed, written back and applied to packs. The
 * fixture points two process-wide path settings into its own folder, and the first test adds files
 * there step by step, so its blocks depend on their order. The other tests need no folder: they
 * build lists in memory or parse short JSON texts, and the last one passes the parsed lists
 * through ArrayToList to the manifest's classification calls. Log lines are compared as well as
 * results, since they tell which source a text came from.
 */
#include "manifest/bundle_extra_info.h"

#include <gtest/gtest.h>

#include "core/defines.h"
#include "manifest_fixture.h"

using namespace manifest_test;
using testing_support::LogCapture;

namespace {

// The list sits behind a shared pointer, so copies of the returned value refer to one vector. The
// tests on copying and sharing below depend on that.
BundleNameArray Names(std::vector<std::string> names) {
    return std::make_shared<std::vector<std::string>>(std::move(names));
}

class BundleExtraInfoTest : public ManifestTest {
protected:
    void SetUp() override {
        ManifestTest::SetUp();
        // The path functions hand out references to process-wide strings. The old values are kept
        // here and put back in TearDown, or later tests in the same process would go on using this
        // fixture's paths.
        savedCache_ = Defines::BundleExtraCacheInfoPath();
        savedPackage_ = Defines::BundleExtraPackageInfoPath();
        // Only the paths are set and no file is written, so the first test can begin with the file
        // absent.
        Defines::BundleExtraCacheInfoPath() = (dir_ / "editor/BundleExtraInfo.txt").string();
        Defines::BundleExtraPackageInfoPath() = (dir_ / "editor/BundleExtraPackageInfo.txt").string();
    }
    void TearDown() override {
        Defines::BundleExtraCacheInfoPath() = savedCache_;
        Defines::BundleExtraPackageInfoPath() = savedPackage_;
        ManifestTest::TearDown();
    }

private:
    std::string savedCache_, savedPackage_;
};

TEST_F(BundleExtraInfoTest, TextComesFromTheFileElseTheBuiltInResource) {
    {
        // Each block has its own capture, so the exact lists and counts below cover that block's
        // calls alone.
        LogCapture log;
        EXPECT_EQ("", BundleExtraInfoUtils::GetBundleExtraCacheInfoText());
        EXPECT_EQ((std::vector<std::string>{"I: ...BundleExtraInfo not exist..."}), log.All());
    }
    dir_.Write("builtin/BundleExtraInfo.txt", "built-in");
    {
        LogCapture log;
        // Both lists fall back to the same built-in resource.
        EXPECT_EQ("built-in", BundleExtraInfoUtils::GetBundleExtraCacheInfoText());
        EXPECT_EQ("built-in", BundleExtraInfoUtils::GetBundleExtraPackageInfoText());
        EXPECT_EQ(2, log.Count("...Load BundleExtraInfo in Resources..."));
    }
    dir_.Write("editor/BundleExtraPackageInfo.txt", "package lists");
    dir_.Write("editor/BundleExtraInfo.txt", "");
    {
        LogCapture log;
        EXPECT_EQ("package lists", BundleExtraInfoUtils::GetBundleExtraPackageInfoText());
        EXPECT_EQ("", BundleExtraInfoUtils::GetBundleExtraCacheInfoText());  // an empty file is not replaced
        // The cache call logs two lines: its path, because the file was found, and then the "not
        // exist" line, because the text it got is empty.
        EXPECT_EQ((std::vector<std::string>{
                      "I: ...Load BundleExtraInfo in path: " + Defines::BundleExtraPackageInfoPath() + "...",
                      "I: ...Load BundleExtraInfo in path: " + Defines::BundleExtraCacheInfoPath() + "...",
                      "I: ...BundleExtraInfo not exist..."}),
                  log.All());
    }
}

TEST(BundleExtraInfo, ArrayToListCopiesInOrderAndKeepsNull) {
    // Null and empty stay apart: a null array gives no list at all, an empty array gives a list of
    // no names.
    EXPECT_EQ(std::nullopt, BundleExtraInfoUtils::ArrayToList(BundleNameArray()));
    EXPECT_EQ(std::vector<std::string>{}, BundleExtraInfoUtils::ArrayToList(Names({})));
    BundleNameArray names = Names({"b", "a", "b"});
    std::optional<std::vector<std::string>> list = BundleExtraInfoUtils::ArrayToList(names);
    EXPECT_EQ((std::vector<std::string>{"b", "a", "b"}), list);
    // Growing the source to four names must leave the result at three, which shows that the names
    // were copied.
    names->push_back("c");
    EXPECT_EQ(3u, list->size());
}

TEST(BundleExtraInfo, CompressionDefaultsShareTheCacheLists) {
    BundleExtraCacheInfo info;
    info.NotCache = Names({"never"});
    info.CacheInScene = Names({"scene"});
    info.CacheAllTime = Names({"always"});
    info.ResetCompressToDefault();
    // These compare pointers, not names: each compression list must be the very list held by its
    // cache counterpart, not an equal copy.
    EXPECT_EQ(info.CacheAllTime, info.NotCompress);
    EXPECT_EQ(info.NotCache, info.CompressLZMA);
    EXPECT_EQ(info.CacheInScene, info.CompressLZ4);
}

TEST(BundleExtraInfo, TextFormCarriesTheFieldNamesAndReadsBack) {
    BundleExtraCacheInfo cache;
    cache.NotCache = Names({"n1", "n2"});
    // The three lists cover the three states that must survive the text form: filled, empty, and
    // never set.
    cache.CacheAllTime = Names({});
    const std::string text = cache.ToText();
    EXPECT_NE(std::string::npos, text.find("\"CacheInScene\": null"));
    std::optional<BundleExtraCacheInfo> back = BundleExtraCacheInfo::Parse(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*cache.NotCache, *back->NotCache);
    EXPECT_EQ(nullptr, back->CacheInScene);
    ASSERT_NE(nullptr, back->CacheAllTime);
    EXPECT_TRUE(back->CacheAllTime->empty());
    // Writing the parsed object again must give the same text, which also covers fields not
    // checked one by one.
    EXPECT_EQ(text, back->ToText());

    // The key in the text and the member are spelled differently, and the key is matched as
    // written here. An unknown key is skipped, and a missing one leaves its list null.
    std::optional<BundleExtraPackageInfo> package =
        BundleExtraPackageInfo::Parse(R"({"PackgesCategory2":["p"],"Other":1})");
    ASSERT_TRUE(package);
    EXPECT_EQ(nullptr, package->PackagesCategory1);
    EXPECT_EQ(std::vector<std::string>{"p"}, *package->PackagesCategory2);

    // Empty text, a root that is no object, a string for a list, a number among names and a
    // cut-off text each give no value and exactly one error.
    for (const char* bad : {"", "[]", R"({"NotCache":"a"})", R"({"NotCache":["a",1]})", "{"}) {
        SCOPED_TRACE(bad);
        LogCapture log;
        EXPECT_FALSE(BundleExtraCacheInfo::Parse(bad));
        EXPECT_EQ(1u, log.Errors().size());
    }
    LogCapture log;
    // Nesting that is too deep is refused under a known key and also under an unknown one, so
    // skipping a value does not lift the limit.
    EXPECT_FALSE(BundleExtraCacheInfo::Parse(testing_support::NestedJson(testing_support::kDeepNesting, R"({"NotCache":)", "}")));
    EXPECT_FALSE(BundleExtraPackageInfo::Parse(testing_support::NestedJson(testing_support::kDeepNesting, R"({"Other":)", "}")));
    EXPECT_EQ(2u, log.Errors().size());
}

TEST(BundleExtraInfo, ListsClassifyPacks) {
    std::optional<BundleExtraCacheInfo> cache =
        BundleExtraCacheInfo::Parse(R"({"NotCache":["a"],"CacheInScene":["b"],"CacheAllTime":null})");
    std::optional<BundleExtraPackageInfo> package =
        BundleExtraPackageInfo::Parse(R"({"PackgesCategory1":["b"],"PackgesCategory3":["a"]})");
    ASSERT_TRUE(cache && package);
    using U = BundleExtraInfoUtils;
    // "c" stands in no list and must still come out as AllTime, even though CacheAllTime is null
    // in the text.
    const std::vector<std::tuple<std::string, M::CacheType, M::PackageType>> cases = {
        {"a", M::CacheType::None, M::PackageType::Package3},
        {"b", M::CacheType::InScene, M::PackageType::Package1},
        {"c", M::CacheType::AllTime, M::PackageType::None},
    };
    for (const auto& [name, cacheType, packageType] : cases) {
        auto pack = MakePack(name);
        // The null CacheAllTime arrives here as an absent list, as does the unlisted second
        // package category below, so both calls are also tried with a list missing.
        M::SetupBundleCacheType(*pack, U::ArrayToList(cache->NotCache), U::ArrayToList(cache->CacheInScene),
                                U::ArrayToList(cache->CacheAllTime));
        M::SetupBundlePackageType(*pack, U::ArrayToList(package->PackagesCategory1),
                                  U::ArrayToList(package->PackagesCategory2), U::ArrayToList(package->PackagesCategory3));
        EXPECT_EQ(cacheType, pack->cacheType) << name;
        EXPECT_EQ(packageType, pack->packageType) << name;
    }
}

}  // namespace
