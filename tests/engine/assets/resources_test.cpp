// Built-in resources by name and type, synchronous and asynchronous; data asset
// classes; object templates from resources.
#include "engine/component_registry.h"
#include "engine/game_object.h"
#include "engine/prefab.h"
#include "engine/sprite_atlas.h"
#include "engine/text_asset.h"
#include "engine/assets/assets_fixture.h"

namespace assets_test {
namespace {

using engine::AssetType;
using engine::Resources;

// Component whose one field the reader registered in SetUp fills from prefab JSON. Its default of
// 0 differs from the 5 in hud.prefab, so a 5 on an instance shows that the field was really read.
class Counter final : public engine::Component {
public:
    int32_t start = 0;
};

class ResourcesTest : public AssetsTest {
protected:
    void SetUp() override {
        // The base SetUp resets the engine and points the built-in folder at `res` in the
        // temporary directory. The files below are written under that same folder, before the test
        // body loads anything.
        AssetsTest::SetUp();
        // SetUp runs before each test, so the guard keeps a component name that is still
        // registered from being registered again.
        if (!engine::ComponentRegistry::Contains("TestCounter"))
            engine::ComponentRegistry::Register<Counter>(
                "TestCounter", [](Counter& c, const rapidjson::Value& f, engine::SceneReadContext&) {
                    c.start = engine::json::Int(f, "start", c.start);
                });
        // hud.prefab and hud.txt share the name "ui/hud", so only the asked type can tell them
        // apart.
        dir.Write("res/ui/hud.prefab", R"({"name": "hud", "components": [{"type": "TestCounter", "fields": {"start": 5}}]})");
        dir.Write("res/ui/hud.txt", "hud notes");
        dir.Write("res/config/items.bytes", "items");
        dir.Write("res/config/gun.asset", R"({"class": "TestConfig", "fields": {"power": 3}})");
        dir.Write("res/config/broken.asset", R"({"class": "NoSuchClass"})");
        dir.Write("res/manifest", "{}");
        // Lies beside `res`, not in it. The file exists, so a null result for "../outside" means
        // the name was refused and not merely that nothing was there.
        dir.Write("outside.txt", "not a resource");
    }
};

struct NameCase {
    const char* name;
    // AssetType::Of yields an object with an address of its own, which the last test compares, so
    // the table refers to the types instead of copying them.
    const AssetType& type;
    bool found;
};

TEST_F(ResourcesTest, ANameFindsTheFileOfTheAskedType) {
    const NameCase cases[] = {
        {"ui/hud", AssetType::Of<engine::Prefab>(), true},
        {"ui/hud", AssetType::Of<engine::TextAsset>(), true},  // the sibling hud.txt
        {"ui/hud", AssetType::Of<engine::SpriteAtlas>(), false},
        {"config/items", AssetType::Of<engine::TextAsset>(), true},
        {"config/items", AssetType::Of<TestConfig>(), false},
        {"config/gun", AssetType::Of<TestConfig>(), true},
        {"config/gun", AssetType::Of<engine::DataAsset>(), true},
        {"config/broken", AssetType::Of<engine::Object>(), false},
        {"manifest", AssetType::Of<engine::TextAsset>(), true},  // a file without extension
        {"config/absent", AssetType::Of<engine::Object>(), false},
        {"", AssetType::Of<engine::Object>(), false},
        {"../outside", AssetType::Of<engine::Object>(), false},  // names stay inside the built-in folder
    };
    // A found asset must also be accepted by the type it was asked for. This matters for
    // "config/gun", which loads both as TestConfig and as its base DataAsset.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " as " + c.type.name());
        auto asset = Resources::Load(c.name, c.type);
        EXPECT_EQ(asset != nullptr, c.found);
        if (asset) {
            EXPECT_TRUE(c.type.Accepts(asset.get()));
        }
    }
    // Logged by the "config/broken" case: the file is there, but its class was not registered, so
    // the load gives null.
    EXPECT_TRUE(log.Contains("unknown class NoSuchClass"));
    EXPECT_EQ(Resources::Load<engine::TextAsset>("ui/hud")->text(), "hud notes");
    EXPECT_EQ(Resources::Load<TestConfig>("config/gun")->power, 3);
    // Both temporaries live until the comparison ends. This shows that loads share one object
    // while it is held, not that it stays loaded afterwards.
    EXPECT_EQ(Resources::Load<TestConfig>("config/gun"), Resources::Load<TestConfig>("config/gun"));
}

TEST_F(ResourcesTest, AnObjectTemplateInstantiatesItsComponentsWithTheirFields) {
    auto prefab = Resources::Load<engine::Prefab>("ui/hud");
    ASSERT_TRUE(prefab);
    auto a = prefab->Instantiate();
    auto b = prefab->Instantiate(&a->transform());
    ASSERT_TRUE(a && b);
    ASSERT_NE(a->GetComponent<Counter>(), nullptr);
    EXPECT_EQ(a->GetComponent<Counter>()->start, 5);
    // Each Instantiate builds its own components, so changing a counter on one instance leaves the
    // other alone.
    EXPECT_NE(a->GetComponent<Counter>(), b->GetComponent<Counter>());
    EXPECT_EQ(a->name(), "hud");
}

TEST_F(ResourcesTest, AsynchronousLoadDeliversInALaterFrame) {
    auto request = Resources::LoadAsync("config/gun", AssetType::Of<TestConfig>());
    auto missing = Resources::LoadAsync("config/absent", AssetType::Of<engine::Object>());
    // No frame has run yet, so the request must be open even if the loader thread has already read
    // the file.
    EXPECT_FALSE(request->isDone());
    // Frame waits for the loader before it steps, so both results arrive in exactly one frame. A
    // missing resource also completes its request, with a null asset.
    EXPECT_EQ(StepUntil([&] { return request->isDone() && missing->isDone(); }), 1);
    ASSERT_TRUE(request->asset());
    EXPECT_EQ(request->asset(), Resources::Load<TestConfig>("config/gun"));
    EXPECT_FALSE(missing->asset());
}

TEST_F(ResourcesTest, DataAssetClassNamesAreRegisteredOnce) {
    // The fixture has already registered this name, so the second attempt returns false and logs.
    EXPECT_FALSE(engine::DataAssetRegistry::Register<TestConfig>("TestConfig"));
    EXPECT_TRUE(log.Contains("already registered"));
    // Three ways to fail: no class name, text that is not JSON, and a `power` value nested too
    // deeply. Each adds one "[DataAsset] inline" line, hence the count of 3.
    EXPECT_FALSE(engine::DataAssetRegistry::Read("{\"fields\": {}}", "x", "inline"));
    EXPECT_FALSE(engine::DataAssetRegistry::Read("not json", "x", "inline"));
    EXPECT_FALSE(engine::DataAssetRegistry::Read(
        testing_support::NestedJson(testing_support::kDeepNesting, R"({"class":"TestConfig","fields":{"power":)", "}}"), "x", "inline"));
    EXPECT_EQ(log.Count("[DataAsset] inline"), 3);
    // The refused registration left the name bound to the same type object.
    EXPECT_EQ(AssetType::Find("TestConfig"), &AssetType::Of<TestConfig>());
}

}  // namespace
}  // namespace assets_test
