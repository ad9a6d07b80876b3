// Every name in script_api.txt is registered for scripts, and the generated API
// documents cannot drift from the registrations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "lua/lua_api_writer.h"
#include "lua/lua_class.h"

namespace {

// Checks the script registry from two sides: names listed in a text file are looked up among the
// registered classes and enums, and the generated annotation, Markdown and luacheck texts are
// searched for exact fragments. The lookups run through Registered, which tries the whole name,
// then splits it at its last dot and leaves class members to HasMember. The document test adds a
// small probe module before it generates anything. The last test walks the registered signatures
// directly and requires usable parameter names.
struct ProbeLeaf {
    int value = 0;
};

// Neither ApiProbe nor ApiProbe.Inner is registered here, so the annotation writer has to produce
// their tables itself. DocumentsComeFromTheRegistrations adds this module by name and checks that
// result.
SALVO_LUA_MODULE(script_api_test) {
    lua::Class<ProbeLeaf>("ApiProbe.Inner.Leaf").Constructor<>().Field("value", &ProbeLeaf::value);
}

// Compares the full dotted name, so a nested type is found only as "Owner.Type". Gives null when
// nothing matches, which callers use as a plain "no".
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
    // Constructors sit in their own overload list, not among the statics. Only cls itself is
    // asked, so a constructor on a base does not make the derived class constructible.
    if (member == "New" && !cls.constructors.overloads.empty()) return true;
    // Following base lets a listed "Derived.member" pass when only an ancestor registers the
    // member.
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
    // The whole line goes first because a dotted name can itself be a type: "XManifest.CacheType"
    // is an enum, not a member of XManifest.
    if (ClassNamed(r, line) || EnumNamed(r, line)) return true;
    // The last dot separates the member, so "XManifest.CacheType.AllTime" becomes owner
    // "XManifest.CacheType" and member "AllTime".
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

// A file that cannot be opened gives an empty list, not an error, so the caller has to check the
// count.
std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    // Trailing spaces and carriage returns are cut, so a list with Windows line ends still
    // matches. Leading spaces stay, and '#' starts a comment only in the first column.
    for (std::string line; std::getline(in, line);) {
        while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
        if (!line.empty() && line[0] != '#') lines.push_back(line);
    }
    return lines;
}

TEST(ScriptApi, EveryListedNameIsRegistered) {
    auto lines = Lines(std::string(SALVO_SOURCE_DIR) + "/tests/scripting/script_api.txt");
    // An unreadable or truncated list would otherwise pass, since the loop below would have little
    // or nothing to reject.
    ASSERT_GT(lines.size(), 400u);
    lua::Registered r = lua::AllRegistered();
    // Missing names are gathered into one message, so a single run shows them all.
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
    // The first three names fail at different points: a misspelt member, an unknown enum value and
    // an unknown owner. "XLoader" is the counter-example that must be found, so a lookup that
    // rejects everything fails too.
    for (const char* name : {"GLog.Inof", "XManifest.CacheType.Sometimes", "NoSuchClass.Run", "XLoader"})
        EXPECT_EQ(Registered(r, name), std::string(name) == "XLoader") << name;
}

// The writers read the same registry: a sample of what they must say.
TEST(ScriptApi, DocumentsComeFromTheRegistrations) {
    // Has to precede the generation on the next line, or the ApiProbe.lua check further down has
    // no Leaf to find.
    SALVO_LUA_ADD_MODULE(script_api_test);
    auto files = lua::LuaAnnotationFiles();
    ASSERT_TRUE(files.count("XLoader.lua"));
    const std::string& xloader = files["XLoader.lua"];
    EXPECT_NE(xloader.find("---@class XLoader"), std::string::npos);
    EXPECT_NE(xloader.find("function XLoader.LoadAsync(path, type, callback) end"), std::string::npos);
    EXPECT_NE(xloader.find("---@return AsyncHandle"), std::string::npos);
    // The call without type is expected as an overload line, beside the three-parameter function
    // form checked above.
    EXPECT_NE(xloader.find("---@overload fun(path: string, callback: fun(p1: Object)): AsyncHandle"),
              std::string::npos);
    const std::string& manifest = files["XManifest.lua"];
    EXPECT_NE(manifest.find("---@enum XManifest.CacheType"), std::string::npos);
    EXPECT_NE(manifest.find("    InScene = 1,"), std::string::npos);
    EXPECT_NE(manifest.find("---@class XManifest.Pack : XManifest.Entry"), std::string::npos);
    // Instance methods are written with a colon, statics with a dot as in XLoader.LoadAsync.
    EXPECT_NE(manifest.find("function XManifest:GetABNameByPath(path) end"), std::string::npos);
    EXPECT_NE(files["AudioMgr.lua"].find("---@param cache boolean keeps the sound's entity alive between plays\n"),
              std::string::npos)
        << "a parameter the name does not explain carries its note";
    // The three lines are searched as one string, so their order and adjacency are checked as
    // well.
    EXPECT_NE(files["GLog.lua"].find("---@param format string\n---@param ... any\nfunction GLog.Log(format, ...) end"),
              std::string::npos);
    // The outer table must come first: in Lua, assigning ApiProbe.Inner while ApiProbe is nil
    // raises an error. The "or {}" keeps a table that already exists.
    EXPECT_NE(files["ApiProbe.lua"].find("ApiProbe = ApiProbe or {}\n\nApiProbe.Inner = ApiProbe.Inner or {}\n\n"
                                         "---@class ApiProbe.Inner.Leaf\n---@field value integer\n"),
              std::string::npos)
        << "a nested record whose owners are no classes still gets their tables";

    std::string md = lua::MarkdownReference();
    EXPECT_NE(md.find("## XManifest.CacheType (enumeration)"), std::string::npos);
    EXPECT_NE(md.find("| `XLoader.LoadAsync` | static | `fun(path: string, type: table, callback: fun(p1: Object)): "
                      "AsyncHandle` |  |"),
              std::string::npos);
    EXPECT_NE(
        md.find("| `EffectMgr.Generate` | static | `fun(parent: GameObject?, position: Vector3, rotation: Vector3, "
                "path: string, time: number, callback: fun(p1: Effect?))` | `rotation`: Euler angles in degrees; "
                "`time`: below 0 loops until stopped"),
        std::string::npos);
    EXPECT_NE(md.find("`ignorePause`: keeps playing while the listener is paused |"), std::string::npos);

    // A singleton's Instance is never nil, and scripts call its methods: both documents know them.
    EXPECT_NE(files["BulletTrackCache.lua"].find("---@field Instance BulletTrackCache\n"), std::string::npos);
    EXPECT_NE(files["EffectMgr.lua"].find("---@field Instance EffectMgr\n"), std::string::npos);

    std::string check = lua::LuacheckGlobals();
    for (const char* member : {"Get", "Clear"}) {
        const std::size_t cache = check.find("[\"BulletTrackCache\"] = { fields = {");
        // The search starts at the class entry to skip the Instance of other classes. If the class
        // is absent, cache is npos, this search also gives npos, and the assertion below catches
        // both cases.
        const std::size_t instance = check.find("[\"Instance\"] = { fields = {", cache);
        ASSERT_NE(instance, std::string::npos);
        // The closing line bounds the block, so a Get or Clear belonging to a later entry cannot
        // satisfy the check.
        const std::size_t end = check.find("\n      } },", instance);
        EXPECT_NE(check.substr(instance, end - instance).find(std::string("[\"") + member + "\"] = {}"),
                  std::string::npos)
            << member;
    }
    EXPECT_NE(check.find("[\"GLog\"] = { fields = {"), std::string::npos);
    EXPECT_NE(check.find("[\"Enable\"] = { read_only = false,},"), std::string::npos);
    EXPECT_NE(check.find("std = \"lua54+salvo\""), std::string::npos);
}

// Every bound function names each parameter scripts pass, with a name of its own (no pN),
// so the annotations and the reference say which argument is which.
TEST(ScriptApi, EveryParameterIsNamed) {
    lua::Registered r = lua::AllRegistered();
    std::string unnamed;
    std::size_t named = 0;
    auto check = [&](const std::string& where, const lua::Function& fn) {
        // Functions without a signature, or with a raw one, have no parameter list to judge and do
        // not add to the total.
        if (!fn.sig || fn.sig->raw) return;
        // A method's first parameter is its receiver, which scripts pass through the colon. A
        // method with three parameters therefore needs two names.
        const std::size_t count = fn.sig->params.size() - (fn.method ? 1 : 0);
        const auto& names = fn.sig->names;
        bool fits = names.size() == count;
        std::set<std::string> distinct;
        for (const std::string& n : names) {
            // The casts matter because the character functions are undefined for negative char
            // values.
            const bool identifier = !n.empty() && (std::isalpha(static_cast<unsigned char>(n[0])) || n[0] == '_') &&
                                    std::all_of(n.begin(), n.end(), [](char c) {
                                        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                                    });
            // Rejects "p1" and "p2x" but lets "p" and "pos" through.
            const bool placeholder = n.size() >= 2 && n[0] == 'p' && std::isdigit(static_cast<unsigned char>(n[1]));
            // A keyword such as "end" as a parameter name would make the generated function line
            // invalid Lua.
            static const std::set<std::string> kLuaKeywords = {
                "and", "break", "do",  "else", "elseif", "end",    "false",  "for",  "function", "goto",  "if",
                "in",  "local", "nil", "not",  "or",     "repeat", "return", "then", "true",     "until", "while"};
            fits = fits && identifier && !placeholder && !kLuaKeywords.count(n) && distinct.insert(n).second;
        }
        // A note must belong to one of the names just collected and must say something, so a note
        // left behind by a renamed parameter fails.
        for (const auto& [name, note] : fn.sig->notes) fits = fits && distinct.count(name) && !note.empty();
        if (!fits) {
            std::string list;
            for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
            unnamed += "\n  " + where + ": " + std::to_string(count) + " parameters, named (" + list + ")";
        }
        named += count;
    };
    for (const lua::ClassInfo* c : r.classes) {
        for (const auto& f : c->constructors.overloads) check(c->name + ".New", f);
        for (const auto& s : c->statics)
            for (const auto& f : s.overloads) check(s.qualified, f);
        for (const auto& s : c->methods)
            for (const auto& f : s.overloads) check(s.qualified, f);
    }
    // Without this floor, a walk that met no parameters would leave the list of unnamed ones empty
    // and pass.
    EXPECT_GT(named, 600u);
    EXPECT_TRUE(unnamed.empty()) << "parameters without their names:" << unnamed;
}

}  // namespace
