// A scene read at run time is checked against its components' readers: a
// misspelt field or one of the wrong kind is one line naming file, line and
// field, and the scene still loads with the field's default.
#include <gtest/gtest.h>

#include "engine/game_object.h"
#include "engine/scene.h"
#include "engine/ui/text.h"
#include "engine_fixture.h"
#include "support/test_env.h"

namespace {

using engine::SceneManager;

class SceneFieldCheck : public testing_support::EngineTest {
protected:
    // One capture serves the whole test, so each case clears it first; otherwise errors of earlier
    // cases would add up and break the exact comparisons.
    testing_support::LogCapture log;
};

// One Text component on line 3 with the given fields.
std::string Scene(const std::string& fields) {
    return "{\"objects\": [\n  {\"name\": \"Title\", \"components\": [\n    {\"type\": \"Text\", \"fields\": {" +
           fields + "}}]}\n]}\n";
}

TEST_F(SceneFieldCheck, TypoAndWrongKindEachGiveOneLine) {
    struct Case {
        std::string fields;
        std::string line;
    };
    for (const Case& c : {
             // Positions count from 1 and point at the key's opening quote, not at its value. The
             // third case puts "color" on a new line behind six spaces, hence 4:7. The fourth
             // closes "fields" early, so its typo is a member of the component, and reopens
             // "fields" to keep the braces matched.
             Case{"\"txet\": \"hi\"", "[Scene] Menu.scene.json:3:33: unknown field \"txet\" of Text on 'Title'"},
             Case{"\"fontSize\": \"big\"",
                  "[Scene] Menu.scene.json:3:33: field \"fontSize\" of Text is a string, not a number on 'Title'"},
             Case{"\"text\": \"hi\",\n      \"color\": [1, 0]",
                  "[Scene] Menu.scene.json:4:7: field \"color\" of Text is an array, not an array of 4 numbers on "
                  "'Title'"},
             Case{"\"text\": \"hi\"}, \"enabeld\": false, \"fields\": {",
                  "[Scene] Menu.scene.json:3:48: unknown member \"enabeld\" of component Text on 'Title'"},
         }) {
        log.Clear();
        auto* scene = SceneManager::LoadSceneFromText("Menu", Scene(c.fields));
        ASSERT_NE(scene, nullptr) << c.fields;
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.line}) << c.fields;
    }
}

TEST_F(SceneFieldCheck, FieldsTheReaderReadsAreQuiet) {
    // The second "fontSize" is null, which is not reported as a wrong kind even though the field
    // is a number.
    auto* scene = SceneManager::LoadSceneFromText(
        "Menu",
        Scene("\"text\": \"hi\", \"fontSize\": 12, \"alignment\": 4, \"richText\": true, \"color\": [1, 1, 1, 1], "
              "\"raycastTarget\": false, \"fontSize\": null"));
    ASSERT_NE(scene, nullptr);
    EXPECT_TRUE(log.Errors().empty()) << ::testing::PrintToString(log.All());
    auto* title = scene->GetRootGameObjects().at(0);
    EXPECT_EQ(title->GetComponent<engine::ui::Text>()->text, "hi");
}

TEST_F(SceneFieldCheck, MalformedSceneNamesLineAndColumn) {
    struct Case {
        const char* text;
        const char* line;
    };
    // Unlike a bad field, these errors give no scene at all. Text that fails to parse yields only
    // a position, here the second comma; once it parses, the message adds the object path, so B
    // inside A reads 'Menu'/A/B.
    for (const Case& c : {
             Case{"{\"objects\": [\n  {\"name\": \"A\",, }\n]}",
                  "[SceneManager] scene 'Menu': Missing a name for object member. (line 2, column 16)"},
             Case{"{\"objects\": [\n  {\"name\": \"A\", \"children\": [\n    {\"name\": \"B\", \"active\": 1}]}]}",
                  "[SceneManager] scene 'Menu'/A/B: \"active\" must be true or false (line 3, column 19)"},
             Case{"{\"objects\": [{\"name\": \"A\", \"components\": [{\"type\": 7}]}]}",
                  "[SceneManager] scene 'Menu'/A: each component needs a string \"type\" (line 1, column 44)"},
         }) {
        log.Clear();
        EXPECT_EQ(SceneManager::LoadSceneFromText("Menu", c.text), nullptr) << c.text;
        EXPECT_EQ(log.Errors(), std::vector<std::string>{c.line}) << c.text;
    }
}

}  // namespace
