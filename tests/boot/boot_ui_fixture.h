/*
 * Reads the sample's Loader scene as JSON, picks the object named UI out of its object list and
 * instantiates it as a live tree for each test. Test classes derive from the fixture and reach
 * panels by path through Find, while ui_ keeps the tree referenced for the length of the test.
 * Static engine settings and preferences outlast a test, so TearDown puts them back.
 */
#pragma once
// The sample's "UI" tree (from sample/project's Loader scene) in a fresh
// engine, without the host, so boot-phase panels can be driven directly.
#include <gtest/gtest.h>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <memory>
#include <string>

#include "boot/pre_breaking_window.h"
#include "boot/region.h"
#include "boot/ui_localize.h"
#include "core/prefs_helper.h"
#include "engine/application.h"
#include "engine/engine.h"
#include "engine/game_object.h"
#include "engine/object_template.h"
#include "engine/resources.h"
#include "engine/services.h"
#include "support/engine_fixture.h"
#include "support/test_env.h"

namespace boot_ui_test {

inline std::string SampleFile(const std::string& relative) {
    return testing_support::ReadFile(std::string(SALVO_SOURCE_DIR) + "/sample/project/Assets/Linked/" + relative);
}

class BootUiTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        engine::Application::SetPersistentDataPath(data_.str());
        rapidjson::Document scene;
        scene.Parse(SampleFile("Scenes/Loader.scene.json").c_str());
        ASSERT_TRUE(scene.IsObject());
        for (const auto& o : scene["objects"].GetArray())
            if (std::string(o["name"].GetString()) == "UI") {
                // The template parser takes text, so the matching object is written back to JSON
                // before it is parsed.
                rapidjson::StringBuffer sb;
                rapidjson::Writer<rapidjson::StringBuffer> w(sb);
                o.Accept(w);
                auto tree = engine::ObjectTemplate::Parse(sb.GetString(), "sample UI");
                ASSERT_NE(tree, nullptr);
                ui_ = tree->Instantiate(nullptr);
            }
        ASSERT_NE(ui_, nullptr);
    }
    void TearDown() override {
        // The tree is let go before the base class tears the engine down, and the global paths and
        // assets are reset after that.
        ui_.reset();
        EngineTest::TearDown();
        engine::Assets::Reset();
        engine::Application::SetPersistentDataPath("");
        engine::Application::SetPackageRoot("");
        PrefsHelper::Clear();
    }
    static engine::GameObject* Find(const std::string& path) { return engine::GameObject::Find(path); }

    testing_support::TempDir data_;
    testing_support::LogCapture log_;
    std::shared_ptr<engine::GameObject> ui_;
};

}  // namespace boot_ui_test
