// Registration is explicit: no static initialiser of src/ registers anything, every
// floor has its one entry point, and each entry point reaches everything its floor
// defines to be registered (per-file Register functions, Lua modules).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSource = fs::path(SALVO_SOURCE_DIR) / "src";

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The code without comments, string and character literals, or preprocessor lines.
std::string CodeOnly(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    bool lineStart = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (lineStart && c == '#') {  // a directive, with its continuation lines
            while (i < text.size() && !(text[i] == '\n' && text[i - 1] != '\\')) ++i;
            out += '\n';
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            while (i < text.size() && text[i] != '\n') ++i;
            out += '\n';
            lineStart = true;
            continue;
        }
        if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            i = text.find("*/", i + 2);
            if (i == std::string::npos) break;
            ++i;
            out += ' ';
            continue;
        }
        if (c == 'R' && i + 1 < text.size() && text[i + 1] == '"') {  // raw string R"d(...)d"
            const size_t open = text.find('(', i);
            const std::string close = ")" + text.substr(i + 2, open - i - 2) + "\"";
            i = text.find(close, open) + close.size() - 1;
            out += "\"\"";
            continue;
        }
        if (c == '"' || c == '\'') {
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == '\\') ++i;
            out += "\"\"";
            continue;
        }
        out += c;
        if (c == '\n') lineStart = true;
        else if (c != ' ' && c != '\t')
            lineStart = false;
    }
    return out;
}

// Whether a statement's text so far is a function's head (or a class's): parentheses
// balanced and no "=" outside them, so the block that follows ends it.
bool EndsWithItsBlock(const std::string& statement) {
    int depth = 0;
    for (size_t i = 0; i < statement.size(); ++i) {
        const char c = statement[i];
        if (c == '(') ++depth;
        else if (c == ')')
            --depth;
        else if (c == '=' && depth == 0) {
            const char before = i > 0 ? statement[i - 1] : ' ';
            const char after = i + 1 < statement.size() ? statement[i + 1] : ' ';
            if (after != '=' && before != '=' && before != '!' && before != '<' && before != '>' &&
                statement.rfind("operator", i) == std::string::npos)
                return false;
        }
    }
    return depth == 0;
}

// The statements at namespace scope that run code while the program starts: a
// variable whose initialiser calls a registry (Register, AddModule, Know, a hook
// installer) or an immediately invoked lambda. Blocks inside them read as "{}".
std::vector<std::string> StaticRegistrations(const std::string& text) {
    static const std::regex registers(
        R"(=[^=].*\b(Register\w*|AddModule|Know|Install\w*|Set\w*Provider)\s*(<[^;]*>)?\s*\()");
    static const std::regex invoked(R"(\[[^\]]*\]\s*(\([^)]*\))?\s*(mutable\s*)?\{\}\s*\(\s*\))");
    static const std::regex registrar(R"(\bModuleRegistrar\b)");
    static const std::regex opensNamespace(R"((^|\s)(namespace(\s+[\w:]+)?|extern\s*"")\s*$)");
    const std::string code = CodeOnly(text);
    std::vector<std::string> found;
    std::vector<bool> blocks;  // per open brace: true for a namespace (or extern "C")
    std::string statement;
    auto atNamespaceScope = [&] { return std::find(blocks.begin(), blocks.end(), false) == blocks.end(); };
    auto check = [&] {
        if (std::regex_search(statement, registers) || std::regex_search(statement, invoked) ||
            std::regex_search(statement, registrar))
            found.push_back(statement);
        statement.clear();
    };
    for (char c : code) {
        if (c == '{') {
            if (!atNamespaceScope()) {
                blocks.push_back(false);
            } else if (std::regex_search(statement, opensNamespace)) {
                blocks.push_back(true);
                statement.clear();
            } else {
                blocks.push_back(false);
                statement += "{}";  // what the block holds is not namespace scope
            }
            continue;
        }
        if (c == '}') {
            if (blocks.empty()) continue;
            const bool wasNamespace = blocks.back();
            blocks.pop_back();
            if (wasNamespace) statement.clear();
            else if (atNamespaceScope() && EndsWithItsBlock(statement))
                check();  // a function, or a braced initialiser
            continue;
        }
        if (!atNamespaceScope()) continue;
        if (c == ';') {
            check();
            continue;
        }
        statement += c == '\n' ? ' ' : c;
    }
    return found;
}

// The scanner itself: the forms the floors used to register with, and the ones they use now.
TEST(Registration, TheScannerFindsStaticInitialisersThatRegister) {
    struct Case {
        const char* code;
        bool registers;
    } cases[] = {
        {"namespace {\n[[maybe_unused]] const bool registered = "
         "engine::ComponentRegistry::Register<Game>(\"Game\");\n}",
         true},
        {"namespace engine::ui {\nnamespace {\nconst bool r = DataAssetRegistry::Register<X>(\n    \"X\", [](X& x, "
         "const V& f) { x.a = 1; });\n}\n}",
         true},
        {"namespace {\nconst bool installed = [] {\n    Updater::makeDefaultDialog = [] { return 1; };\n    return "
         "true;\n}();\n}",
         true},
        {"static const ::lua::detail::ModuleRegistrar salvo_lua_registrar_x{\"x\", &f};", true},
        {"const bool known = (AssetType::Know<AudioClip>(), true);", true},
        {"namespace boot {\nvoid RegisterGame() {\n    engine::ComponentRegistry::Register<Game>(\"Game\");\n}\n}",
         false},
        {"void Register() {\n    static std::once_flag once;\n    std::call_once(once, [] { RegisterA(); });\n}",
         false},
        {"SALVO_LUA_MODULE(util) {\n    lua::Class<GHelper>(\"GHelper\").Static(\"Register\", &G::Register);\n}",
         false},
        {"bool ComponentRegistry::Register(const std::string& n, Factory f) {\n    return Types().emplace(n, "
         "f).second;\n}",
         false},
        {"// const bool registered = Register<X>(\"X\");\nconstexpr int kLimit = 3;", false},
        {"struct S {\n    static inline bool on = Register();\n};", false},
    };
    for (const Case& c : cases) EXPECT_EQ(!StaticRegistrations(c.code).empty(), c.registers) << c.code;
}

TEST(Registration, NothingInSrcRegistersFromAStaticInitialiser) {
    for (const auto& entry : fs::recursive_directory_iterator(kSource)) {
        if (!entry.is_regular_file()) continue;
        const std::string ext = entry.path().extension().string();
        if (ext != ".cpp" && ext != ".h" && ext != ".c") continue;
        for (const std::string& statement : StaticRegistrations(ReadText(entry.path())))
            ADD_FAILURE() << fs::relative(entry.path(), kSource) << " registers while the program starts: " << statement
                          << "\n  (register from the floor's Register(), see docs/architecture.md)";
    }
}

// Every floor has one entry point; what its files define for it is called from it.
TEST(Registration, EachFloorsEntryPointReachesAllItsRegistrations) {
    static const std::regex fileRegister(R"(\bvoid (Register\w+)\(\) \{)");
    static const std::regex module(R"(^SALVO_LUA_MODULE\((\w+)\))");
    for (const auto& dir : fs::directory_iterator(kSource)) {
        if (!dir.is_directory()) continue;
        const std::string floor = dir.path().filename().string();
        const std::string header = ReadText(dir.path() / "register.h");
        ASSERT_NE(header.find("namespace " + floor + " {"), std::string::npos) << floor << "/register.h";
        EXPECT_NE(header.find("void Register();"), std::string::npos) << floor << "/register.h";
        const std::string entry = ReadText(dir.path() / "register.cpp");
        const std::string luaEntry = ReadText(dir.path() / "register_lua.cpp");
        std::set<std::string> modules;
        for (const auto& file : fs::recursive_directory_iterator(dir.path())) {
            if (!file.is_regular_file() || file.path().extension() != ".cpp") continue;
            const std::string name = file.path().filename().string();
            if (name == "register.cpp" || name == "register_lua.cpp") continue;
            const std::string text = ReadText(file.path());
            // Bindings are reached through their modules; the other files through Register.
            const bool binding = name.ends_with("_lua.cpp");
            for (std::sregex_iterator it(text.begin(), text.end(), fileRegister), end; !binding && it != end; ++it)
                EXPECT_NE(entry.find((*it)[1].str() + "();"), std::string::npos)
                    << floor << "::Register() does not call " << (*it)[1] << " of " << name;
            std::istringstream lines(text);
            std::smatch m;
            for (std::string line; std::getline(lines, line);)
                if (std::regex_search(line, m, module)) modules.insert(m[1]);
        }
        if (modules.empty()) continue;
        EXPECT_NE(header.find("void RegisterLua();"), std::string::npos) << floor << "/register.h";
        for (const std::string& name : modules)
            EXPECT_NE(luaEntry.find("SALVO_LUA_ADD_MODULE(" + name + ");"), std::string::npos)
                << floor << "::RegisterLua() does not add the Lua module " << name;
    }
}

}  // namespace
