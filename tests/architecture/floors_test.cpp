// The floors of src/ as the build declares them (floors.txt, written by CMake):
// every folder is a floor, every include stays on its floor or beneath it, and
// the floors form no cycle.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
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

bool IsBinding(const fs::path& file) {
    const std::string name = file.filename().string();
    return name.size() > 8 && name.ends_with("_lua.cpp");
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
        const std::string row = IsBinding(entry.path()) && floors_.contains(floor + "_lua") ? floor + "_lua" : floor;
        const std::set<std::string>& allowed = floors_[row];
        for (const std::string& folder : IncludedFolders(entry.path())) {
            if (folder == floor || !floors_.contains(folder)) continue;
            EXPECT_TRUE(allowed.contains(folder)) << relative << " includes " << folder << "/, above its floor";
        }
    }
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
