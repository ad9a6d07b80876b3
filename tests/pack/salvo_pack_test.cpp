// The sample project built into a package and a release: what the game reads
// from them, and that two builds are byte-identical.
#include <gtest/gtest.h>

#include <set>

#include "core/game_config.h"
#include "engine/application.h"
#include "engine/resources.h"
#include "pack/pack_names.h"
#include "pack_fixture.h"
#include "manifest/xmanifest.h"
#include "util/ghelper.h"
#include "util/zip_archive.h"

namespace pack_test {
namespace {

using M = XManifest;

// Builds the sample project and reads the result back through the game's own classes: the
// manifest, the resource loader, the zip reader and the version record. BuiltSample makes a new
// build for every test and afterwards clears the process-wide manifest and data paths, which would
// otherwise leak into later tests. Checksums worked out here from file contents are compared with
// those in the manifest, the release file names and the version record, so a disagreement between
// any of them shows up.
uint32_t Crc(const std::string& bytes) {
    return GHelper::CrcHash(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
}

// A bundle's file name is the MD5 of its category, here the folder below BundledRes, so the tests
// work out the name instead of storing it.
const std::string kConfigBundle = GHelper::Md5Sum(std::string("config"));
// The category that the package lists without shipping its bundle.
const std::string kExtraBundle = GHelper::Md5Sum(std::string("extra"));
// Holds the battle scene, which is not among the loose scenes.
const std::string kScenesBundle = GHelper::Md5Sum(std::string("scenes"));

TEST_F(PackTest, TwoBuildsAreByteIdentical) {
    // One options object serves both builds, so that just the project path and OUT differ between
    // them.
    auto options = Options();
    options.out = (dir / "first").string();
    ASSERT_TRUE(pack::SalvoPack::Build(options));
    // The same project elsewhere, built from a relative path.
    fs::create_directories(dir / "elsewhere");
    fs::copy(project(), dir / "elsewhere" / "project", fs::copy_options::recursive);
    // The working folder belongs to the whole process, so it is saved here and put back right
    // after the build.
    const fs::path cwd = fs::current_path();
    fs::current_path(dir / "elsewhere");
    options.project = "project";
    options.out = (dir / "second").string();
    // Kept as a plain bool and asserted later: a fatal check at this point would leave the test
    // with the working folder still changed.
    const bool built = pack::SalvoPack::Build(options).ok();
    fs::current_path(cwd);
    ASSERT_TRUE(built);

    const auto first = ReadTree(dir / "first");
    const auto second = ReadTree(dir / "second");
    // Two empty trees would also be equal, so at least 16 files are required first.
    EXPECT_GT(first.size(), 15u);
    EXPECT_EQ(first, second);  // the same files, each with the same bytes
    for (const auto& [name, content] : first) {
        // An absolute path in the output would make it depend on where it was built. Checking the
        // first tree is enough, as the second must equal it.
        EXPECT_EQ(content.find(dir.str()), std::string::npos) << name << " names the build folder";
    }
    // A staging folder left beside the two trees would be caught here.
    for (const auto& e : fs::directory_iterator(dir / "first"))
        EXPECT_TRUE(e.path().filename() == "package" || e.path().filename() == "release") << e.path();
}

// Fixture that starts each test with a finished build at a known version and resource root.
class BuiltSample : public PackTest {
protected:
    void SetUp() override {
        // Must come first: it copies the sample project that the build reads.
        PackTest::SetUp();
        auto options = Options();
        options.version = "1.0.1010";
        // Given without a final slash; the version record is expected to have one added.
        options.resRoot = "https://cdn.example/salvo";
        auto built = pack::SalvoPack::Build(options);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can rely on a
        // complete build and a filled summary.
        ASSERT_TRUE(built) << built.error();
        summary = *built;
    }
    // Also runs after a failed test, so the next one does not see this build's manifest or paths
    // in a folder that is about to go.
    void TearDown() override {
        XManifest::Instance().Reset();
        engine::Application::SetPackageRoot("");
        engine::Application::SetPersistentDataPath("");
    }
    fs::path package() const { return out() / "package"; }
    fs::path platform() const { return out() / "release" / "android"; }
    std::string Source(const std::string& relative) const { return testing_support::ReadFile(project() / relative); }

    // Empty until the build has succeeded.
    std::optional<pack::PackSummary> summary;
};

TEST_F(BuiltSample, PackageManifestFindsModuleBundledAssetAndLooseFile) {
    // An empty device folder: nothing has been downloaded, so what the manifest finds comes from
    // the package.
    fs::create_directories(dir / "device");
    engine::Application::SetPackageRoot(package().string());
    engine::Application::SetPersistentDataPath((dir / "device").string());
    auto& manifest = XManifest::Instance();
    // Takes no arguments, so both paths have to be set before this call.
    manifest.Initialize();

    const std::string mainModule = pack::LuaAssetName("main");
    auto lua = manifest.Find(mainModule);
    ASSERT_TRUE(lua);
    EXPECT_EQ(lua->location, M::Location::Resource);
    EXPECT_EQ(engine::Resources::LoadText(mainModule), Source("Assets/Code/Lua/main.lua"));
    // The module loader of the package reads the packaged data folder.
    EXPECT_EQ(testing_support::ReadFile(package() / "StreamingAssets" / mainModule),
              Source("Assets/Code/Lua/main.lua"));

    // Looked up by the key without its extension; the record's full name has it.
    auto asset = manifest.Find("config/demo");
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->location, M::Location::Bundle);
    EXPECT_EQ(asset->bundle, kConfigBundle);
    EXPECT_EQ(asset->fullName, "config/demo.asset");
    EXPECT_EQ(manifest.GetABNameByPath("config/demo.asset"), kConfigBundle);  // the game's rule agrees
    auto pack = manifest.GetPack(kConfigBundle);
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->location, M::Location::Streaming);
    EXPECT_EQ(pack->cacheType, M::CacheType::AllTime);
    auto bundle = ZipArchive::OpenFile((package() / "StreamingAssets" / "bundle" / kConfigBundle).string());
    ASSERT_TRUE(bundle);
    // The sample has one config asset, so a second entry would mean that a stray file was packed.
    ASSERT_EQ(bundle->Entries().size(), 1u);
    // Inside the bundle an entry goes by its path in the project, not by the shorter full name in
    // the manifest.
    auto stored = bundle->Read("Assets/Linked/BundledRes/config/demo.asset", 1 << 20);
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::string(stored->begin(), stored->end()), Source("Assets/Linked/BundledRes/config/demo.asset"));

    auto loose = manifest.Find("data/welcome");
    ASSERT_TRUE(loose);
    EXPECT_EQ(loose->location, M::Location::Resource);
    EXPECT_EQ(loose->fullName, "data/welcome.txt");
    EXPECT_EQ(engine::Resources::LoadText("data/welcome"), Source("Assets/Linked/Resources/data/welcome.txt"));

    // A background category is listed but not shipped.
    auto extra = manifest.GetPack(kExtraBundle);
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->packageType, M::PackageType::Package1);
    EXPECT_EQ(extra->cacheType, M::CacheType::InScene);
    // Data instead of Streaming sets it apart from the shipped bundles, in line with the missing
    // file checked below.
    EXPECT_EQ(extra->location, M::Location::Data);
    EXPECT_FALSE(fs::exists(package() / "StreamingAssets" / "bundle" / kExtraBundle));

    EXPECT_TRUE(fs::exists(package() / "Scenes" / "Loader.scene.json"));
    EXPECT_TRUE(fs::exists(package() / "Scenes" / "ReLoader.scene.json"));
    // The battle scene lives in a bundle of its own, listed by name with that bundle.
    auto battle = manifest.GetScene("Battle01");
    ASSERT_TRUE(battle);
    EXPECT_EQ(battle->bundle, kScenesBundle);
    auto scenes = manifest.GetPack(kScenesBundle);
    ASSERT_TRUE(scenes);
    EXPECT_EQ(scenes->files, std::vector<std::string>{"scenes/Battle01.scene.json"});
    EXPECT_EQ(scenes->location, M::Location::Streaming);
    EXPECT_EQ(scenes->cacheType, M::CacheType::InScene);
    // The scene's record must agree with its bundle's on the cache type.
    EXPECT_EQ(battle->cacheType, M::CacheType::InScene);
    EXPECT_TRUE(fs::exists(package() / "StreamingAssets" / "bundle" / kScenesBundle));
    // Packed into its bundle, it must not be shipped a second time as a loose scene.
    EXPECT_FALSE(fs::exists(package() / "Scenes" / "Battle01.scene.json"));
    EXPECT_EQ(testing_support::ReadFile(package() / "settings.json"), Source("settings.json"));
    // The package holds the manifest twice, and both copies must be identical.
    EXPECT_EQ(testing_support::ReadFile(package() / "Resources" / "manifest"),
              testing_support::ReadFile(package() / "StreamingAssets" / "manifest"));
}

TEST_F(BuiltSample, ReleaseManifestChecksumIsInTheVersionRecord) {
    const std::string manifestText = testing_support::ReadFile(package() / "StreamingAssets" / "manifest");
    const uint32_t crc = Crc(manifestText);
    // The checksum is part of the name in decimal: a value of 42 would give "manifest.42".
    const fs::path remote = platform() / ("manifest." + std::to_string(crc));
    ASSERT_TRUE(fs::exists(remote));
    // Hashes the file itself, so the name cannot match while the content differs.
    EXPECT_EQ(GHelper::ComputeFileChecksum(remote.string()), crc);
    EXPECT_EQ(summary->manifestChecksum, crc);

    auto version = GameConfig::VersionInfo::FromJson(testing_support::ReadFile(out() / "release" / "version.json"));
    ASSERT_TRUE(version);
    EXPECT_EQ(version->ManifestChecksumGroup.android, crc);
    EXPECT_EQ(version->GetVersion(), "1.0.1010");
    EXPECT_EQ(version->ResRoot, "https://cdn.example/salvo/");
}

// Every entry of the remote manifest is where the resource update fetches it,
// with the size it announces, and unpacks to the content its checksum names.
TEST_F(BuiltSample, EveryReleaseEntryMatchesItsManifestRecord) {
    auto info = M::XManifestInfo::Parse(testing_support::ReadFile(package() / "StreamingAssets" / "manifest"));
    ASSERT_TRUE(info);
    // Bundles and loose files share the Entry base, so one loop can check both. Each is paired
    // with its served path, still without the checksum.
    std::vector<std::pair<std::shared_ptr<M::Entry>, fs::path>> entries;
    for (const auto& p : info->packs) entries.emplace_back(p, platform() / "bundle" / p->name);
    for (const auto& f : info->files) entries.emplace_back(f, platform() / f->name);
    // Keeps the loop below from passing because the manifest came out nearly empty.
    ASSERT_GE(entries.size(), 5u);
    std::set<std::string> zipped;
    for (const auto& [entry, base] : entries) {
        const fs::path served = base.string() + "." + std::to_string(entry->checksum);
        ASSERT_TRUE(fs::exists(served)) << served;
        // The size is that of the file as served, so for a zipped entry it counts the archive's
        // bytes.
        EXPECT_EQ(fs::file_size(served), entry->size) << served;
        std::string content = testing_support::ReadFile(served);
        if (entry->compressionType == M::CompressionType::Zip) {
            zipped.insert(entry->name);
            auto archive = ZipArchive::OpenFile(served.string());
            ASSERT_TRUE(archive && archive->Entries().size() == 1) << served;
            auto unpacked = archive->Read(archive->Entries()[0], 1 << 20);
            ASSERT_TRUE(unpacked);
            // From here on content is the unpacked data: the checksum covers that, unlike the size
            // above.
            content.assign(unpacked->begin(), unpacked->end());
        }
        EXPECT_EQ(Crc(content), entry->checksum) << served;
    }
    // As project.json asks: the config bundle, the modules below demo/ and the files below data/.
    EXPECT_TRUE(zipped.count(kConfigBundle));
    EXPECT_TRUE(zipped.count(pack::LuaAssetName("demo.greeting")));
    EXPECT_TRUE(zipped.count("data/welcome.txt"));
    // These two have no compression rule and must stay plain, which shows that zipping follows the
    // project's settings and is not applied to everything.
    EXPECT_FALSE(zipped.count(pack::LuaAssetName("main")));
    EXPECT_FALSE(zipped.count(kExtraBundle));
}

TEST_F(BuiltSample, RebuildReplacesTheTreesWhole) {
    testing_support::TempDir unused;
    // Planted in the finished package with no source in the project, so a rebuild that merged into
    // the old tree would keep it.
    const fs::path stale = package() / "Resources" / "stale.txt";
    { std::ofstream(stale) << "from an older build"; }
    // The opposite case: a file that the first build packed and whose source is now gone.
    fs::remove(project() / "Assets/Linked/Resources/data/welcome.txt");
    // Uses the fixture's default options, without the version and resource root of the first
    // build, but the same OUT.
    ASSERT_TRUE(Build());
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_FALSE(fs::exists(package() / "Resources" / "data" / "welcome.txt"));
    EXPECT_EQ(OutEntries(), (std::vector<std::string>{"package", "release"}));
}

}  // namespace
}  // namespace pack_test
