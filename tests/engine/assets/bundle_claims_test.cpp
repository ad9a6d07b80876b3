// A bundle's ZIP sizes are claims: a damaged bundle costs one error line and a
// null asset, never an allocation of what it claims.
#include <fstream>
#include <sstream>

#include "engine/asset_bundle.h"
#include "engine/text_asset.h"
#include "engine/assets/assets_fixture.h"
#include "support/zip_claims.h"

namespace assets_test {
namespace {

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(AssetsTest, EntryClaimingMoreThanTheBundleHoldsIsDamaged) {
    const std::string entry = "Assets/Linked/BundledRes/config/items.bytes";
    const std::string path = WriteBundle("claims", {{entry, "small"}, {"Assets/Linked/BundledRes/config/ok.bytes", "ok"}});
    std::string bytes = Slurp(path);
    testing_support::SetDeclaredSize(bytes, entry, 100u << 20);  // 100 MiB in a bundle of a few hundred bytes
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;

    auto bundle = engine::AssetBundle::LoadFromFile(path);
    ASSERT_TRUE(bundle);
    EXPECT_FALSE(bundle->LoadAsset<engine::TextAsset>(entry));
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_TRUE(log.Contains("more than the bundle can hold")) << log.All().front();
    EXPECT_TRUE(bundle->LoadAsset<engine::TextAsset>("Assets/Linked/BundledRes/config/ok.bytes"));
}

}  // namespace
}  // namespace assets_test
