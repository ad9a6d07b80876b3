// Every name in script_api.txt is registered for scripts, and the generated API
// documents cannot drift from the registrations.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "lua/lua_api_writer.h"
#include "lua/lua_class.h"

namespace {

struct ProbeLeaf {
    int value = 0;
};

SALVO_LUA_MODULE(script_api_test) {
    lua::Class<ProbeLeaf>("ApiProbe.Inner.Leaf").Constructor<>().Field("value", &ProbeLeaf::value);
}

const lua::ClassInfo* ClassNamed(const lua::Registered& r, const std::string& name) {
    for (const auto* c : r.classes)
        if (c->name == name) return c;
    return nullptr;
}

const lua::EnumInfo* EnumNamed(const lua::Registered& r, const std::string& name) {
    for (const auto* e : r.enums)
        if (e->name == name) return e;
    return nullptr;
}

bool HasMember(const lua::ClassInfo& cls, const std::string& member) {
    if (member == "New" && !cls.constructors.overloads.empty()) return true;
    for (const lua::ClassInfo* c = &cls; c; c = c->base) {
        for (const auto& s : c->statics)
            if (s.name == member) return true;
        for (const auto& s : c->methods)
            if (s.name == member) return true;
        for (const auto& p : c->properties)
            if (p.name == member) return true;
        for (const auto& p : c->staticProperties)
            if (p.name == member) return true;
    }
    return false;
}

// "Class.Operation", "Class.field", "Enum.VALUE", or a nested type "Owner.Type".
bool Registered(const lua::Registered& r, const std::string& line) {
    if (ClassNamed(r, line) || EnumNamed(r, line)) return true;
    std::size_t dot = line.rfind('.');
    if (dot == std::string::npos) return false;
    std::string owner = line.substr(0, dot), member = line.substr(dot + 1);
    if (const auto* c = ClassNamed(r, owner)) return HasMember(*c, member);
    if (const auto* e = EnumNamed(r, owner)) {
        for (const auto& [name, value] : e->values)
            if (name == member) return true;
    }
    return false;
}

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

TEST(ScriptApi, EveryListedNameIsRegistered) {
    auto lines = Lines(std::string(SALVO_SOURCE_DIR) + "/tests/scripting/script_api.txt");
    ASSERT_GT(lines.size(), 400u);
    lua::Registered r = lua::AllRegistered();
    std::string missing;
    std::set<std::string> seen;
    for (const auto& line : lines) {
        EXPECT_TRUE(seen.insert(line).second) << "listed twice: " << line;
        if (!Registered(r, line)) missing += "\n  " + line;
    }
    EXPECT_TRUE(missing.empty()) << "not registered for scripts:" << missing;
}

TEST(ScriptApi, TheCheckRejectsWhatIsNotThere) {
    lua::Registered r = lua::AllRegistered();
    for (const char* name : {"GLog.Inof", "XManifest.CacheType.Sometimes", "NoSuchClass.Run", "XLoader"})
        EXPECT_EQ(Registered(r, name), std::string(name) == "XLoader") << name;
}

// The writers read the same registry: a sample of what they must say.
TEST(ScriptApi, DocumentsComeFromTheRegistrations) {
    SALVO_LUA_ADD_MODULE(script_api_test);
    auto files = lua::LuaAnnotationFiles();
    ASSERT_TRUE(files.count("XLoader.lua"));
    const std::string& xloader = files["XLoader.lua"];
    EXPECT_NE(xloader.find("---@class XLoader"), std::string::npos);
    EXPECT_NE(xloader.find("function XLoader.LoadAsync(p1, p2, p3) end"), std::string::npos);
    EXPECT_NE(xloader.find("---@return AsyncHandle"), std::string::npos);
    EXPECT_NE(xloader.find("---@overload fun(p1: string, p2: fun(p1: Object)): AsyncHandle"), std::string::npos);
    const std::string& manifest = files["XManifest.lua"];
    EXPECT_NE(manifest.find("---@enum XManifest.CacheType"), std::string::npos);
    EXPECT_NE(manifest.find("    InScene = 1,"), std::string::npos);
    EXPECT_NE(manifest.find("---@class XManifest.Pack : XManifest.Entry"), std::string::npos);
    EXPECT_NE(manifest.find("function XManifest:GetABNameByPath(p1) end"), std::string::npos);
    EXPECT_NE(files["GLog.lua"].find("---@param format string\n---@param ... any\nfunction GLog.Log(format, ...) end"),
              std::string::npos);
    EXPECT_NE(files["ApiProbe.lua"].find("ApiProbe = ApiProbe or {}\n\nApiProbe.Inner = ApiProbe.Inner or {}\n\n"
                                         "---@class ApiProbe.Inner.Leaf\n---@field value integer\n"),
              std::string::npos)
        << "a nested record whose owners are no classes still gets their tables";

    std::string md = lua::MarkdownReference();
    EXPECT_NE(md.find("## XManifest.CacheType (enumeration)"), std::string::npos);
    EXPECT_NE(
        md.find("| `XLoader.LoadAsync` | static | `fun(p1: string, p2: table, p3: fun(p1: Object)): AsyncHandle` |"),
        std::string::npos);

    std::string check = lua::LuacheckGlobals();
    EXPECT_NE(check.find("[\"GLog\"] = { fields = {"), std::string::npos);
    EXPECT_NE(check.find("[\"Enable\"] = { read_only = false,},"), std::string::npos);
    EXPECT_NE(check.find("std = \"lua54+salvo\""), std::string::npos);
}

}  // namespace
