// Functions outside the Lua bindings read as named steps: universal-ctags gives
// each function's first and last line.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace {

bool IsBinding(const std::string& file) { return file.ends_with("_lua.cpp"); }

// Functions outside the bindings read as named steps: none runs past 150 lines.
TEST(FunctionSize, NoFunctionOutsideTheBindingsIsLongerThan150Lines) {
    constexpr int kLongest = 150;
    const std::string command = "ctags -x --_xformat='%{end} %{line} %{input} %{name}' --c++-kinds=f "
                                "--fields=+ne --languages=C++ -R -f - '" + (fs::path(SALVO_SOURCE_DIR) / "src").string() + "' 2>/dev/null";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    ASSERT_TRUE(pipe) << "cannot run ctags (universal-ctags, scripts/bootstrap)";
    int functions = 0;
    std::array<char, 4096> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe.get())) {
        std::istringstream row(buffer.data());
        int end = 0, start = 0;
        std::string file, name;
        if (!(row >> end >> start >> file >> name)) continue;
        ++functions;
        if (IsBinding(file)) continue;
        EXPECT_LE(end - start + 1, kLongest) << fs::relative(file, fs::path(SALVO_SOURCE_DIR) / "src") << ": " << name;
    }
    EXPECT_GT(functions, 100) << "ctags found too few functions: is universal-ctags installed?";
}

}  // namespace
