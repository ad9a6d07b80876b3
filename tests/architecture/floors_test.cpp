// The floors of src/ as the build declares them (floors.txt, written by CMake):
// every folder is a floor, every include stays on its floor or beneath it, and
// the floors form no cycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = fs::path(SALVO_SOURCE_DIR) / "src";

// floor -> the floors it may include (itself excluded). Rows "util_lua: ..." are
// the bindings of a floor beneath the Lua runtime.
std::map<std::string, std::set<std::string>> ReadFloors() {
    std::map<std::string, std::set<std::string>> floors;
    std::ifstream in(fs::path(SALVO_BINARY_DIR) / "floors.txt");
    std::string line;
    while (std::getline(in, line)) {
        auto colon = line.find(':');
        if (colon == std::string::npos) continue;
        std::set<std::string>& beneath = floors[line.substr(0, colon)];
        std::istringstream rest(line.substr(colon + 1));
        for (std::string floor; rest >> floor;) beneath.insert(floor);
    }
    return floors;
}

// A floor's bindings: its *_lua.cpp files and what sits in <floor>/lua/ (relative to src/).
bool IsBinding(const fs::path& relative) {
    const std::string name = relative.filename().string();
    auto part = relative.begin();
    const bool inLuaFolder = std::distance(relative.begin(), relative.end()) > 2 && (++part)->string() == "lua";
    return (name.size() > 8 && name.ends_with("_lua.cpp")) || inLuaFolder;
}

// The top folders of src/ that one file includes ("engine" for "engine/log.h").
std::set<std::string> IncludedFolders(const fs::path& file) {
    static const std::regex include(R"re(^\s*#\s*include\s*"([a-z_0-9]+)/)re");
    std::set<std::string> folders;
    std::ifstream in(file);
    std::smatch match;
    for (std::string line; std::getline(in, line);)
        if (std::regex_search(line, match, include)) folders.insert(match[1]);
    return folders;
}

class Floors : public ::testing::Test {
protected:
    void SetUp() override {
        floors_ = ReadFloors();
        ASSERT_FALSE(floors_.empty()) << "floors.txt missing from " << SALVO_BINARY_DIR;
    }
    std::map<std::string, std::set<std::string>> floors_;
};

TEST_F(Floors, EveryFolderOfSrcIsAFloor) {
    for (const auto& entry : fs::directory_iterator(kSource)) {
        if (!entry.is_directory()) continue;
        EXPECT_TRUE(floors_.contains(entry.path().filename().string()))
            << entry.path() << " is not declared with salvo_floor in CMakeLists.txt";
    }
}

TEST_F(Floors, IncludesStayOnTheirFloorOrBeneath) {
    for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), kSource);
        const std::string floor = relative.begin()->string();
        // A floor beneath the runtime compiles its bindings against the runtime's view.
        const std::string row = IsBinding(relative) && floors_.contains(floor + "_lua") ? floor + "_lua" : floor;
        const std::set<std::string>& allowed = floors_[row];
        for (const std::string& folder : IncludedFolders(entry.path())) {
            if (folder == floor || !floors_.contains(folder)) continue;
            EXPECT_TRUE(allowed.contains(folder)) << relative << " includes " << folder << "/, above its floor";
        }
    }
}

// The runtime sits beneath a floor's logic only where that logic holds Lua values:
// its own files (bindings aside) include the runtime, or a floor beneath it does.
// Every other logic floor builds without Lua, and its bindings get their own row.
TEST_F(Floors, OnlyLogicThatHoldsLuaValuesStandsOnTheRuntime) {
    std::map<std::string, bool> includesLua;  // by the logic of each floor
    for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
        if (!entry.is_regular_file()) continue;
        const fs::path relative = fs::relative(entry.path(), kSource);
        const std::string floor = relative.begin()->string();
        if (floor == "lua" || IsBinding(relative)) continue;
        if (IncludedFolders(entry.path()).contains("lua")) includesLua[floor] = true;
    }
    for (const auto& [floor, beneath] : floors_) {
        if (floor == "lua") continue;
        if (floor.ends_with("_lua")) {
            EXPECT_TRUE(beneath.contains("lua")) << floor << " (bindings) does not stand on the runtime";
            continue;
        }
        bool needs = includesLua[floor];
        for (const std::string& lower : beneath) needs = needs || includesLua[lower];
        EXPECT_EQ(beneath.contains("lua"), needs)
            << floor
            << (needs ? " holds Lua values but does not stand on lua"
                      : " stands on lua without holding Lua values: its bindings belong in " + floor + "_lua");
    }
    // The floors that must stay free of the runtime, so a change that adds Lua to them is seen.
    for (const char* floor :
         {"engine", "util", "core", "manifest", "loading", "audio", "map", "battle", "pack", "serve"})
        EXPECT_FALSE(floors_[floor].contains("lua")) << floor;
}

TEST_F(Floors, FormNoCycle) {
    for (const auto& [floor, beneath] : floors_) {
        EXPECT_FALSE(beneath.contains(floor)) << floor << " stands on itself";
        for (const std::string& lower : beneath) {
            if (!floors_.contains(lower)) continue;
            EXPECT_FALSE(floors_[lower].contains(floor)) << floor << " and " << lower << " stand on each other";
        }
    }
}

}  // namespace
