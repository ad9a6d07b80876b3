#include "lua/lua_class.h"

#include <lua.hpp>

#include <algorithm>
#include <deque>
#include <map>
#include <mutex>
#include <unordered_map>

#include "lua/lua_core.h"
#include "util/format.h"
#include "util/script_site.h"

namespace lua::detail {

namespace {

struct Registry {
    std::deque<std::unique_ptr<ClassInfo>> classes;
    std::unordered_map<std::type_index, ClassInfo*> byType;
    std::map<std::string, std::unique_ptr<EnumInfo>, std::less<>> enums;
    std::unordered_map<std::type_index, const EnumInfo*> enumsByType;
    std::vector<std::pair<const char*, void (*)()>> modules;
    std::size_t modulesRun = 0;  // modules[0, modulesRun) have run
};

// Recursive: a module may add another one.
std::recursive_mutex& ModulesMutex() {
    static std::recursive_mutex m;
    return m;
}

// A function-local static is built on first use, so a ModuleRegistrar constructed during static
// initialisation finds the registry whatever the order of the files.
Registry& TheRegistry() {
    static Registry r;
    return r;
}

}  // namespace

// True only on the thread that is inside RunModules. EnumValueName checks it, because entering
// call_once again from its own callback would deadlock.
static thread_local bool t_runningModules = false;

void RunModules() {
    std::lock_guard lock(ModulesMutex());
    Registry& r = TheRegistry();
    if (r.modulesRun == r.modules.size() || t_runningModules) return;
    t_runningModules = true;
    while (r.modulesRun < r.modules.size()) r.modules[r.modulesRun++].second();
    t_runningModules = false;
}

// Finds or creates the record of a type. A new record has an empty name, which marks a type that
// was mentioned, for example as a base, but not registered itself.
ClassInfo& ClassFor(std::type_index type) {
    Registry& r = TheRegistry();
    auto it = r.byType.find(type);
    if (it != r.byType.end()) return *it->second;
    auto info = std::make_unique<ClassInfo>(type);
    // Taken before the push, so it equals the position in the deque: the third class gets 2.
    // InstallClasses uses it to index the per-state arrays.
    info->index = r.classes.size();
    ClassInfo* p = info.get();
    r.classes.push_back(std::move(info));
    r.byType.emplace(type, p);
    return *p;
}

// Treats a record without a name like a missing one, so callers never see a class that scripts
// have no table for.
const ClassInfo* FindClass(std::type_index type) {
    const Registry& r = TheRegistry();
    auto it = r.byType.find(type);
    return it == r.byType.end() || it->second->name.empty() ? nullptr : it->second;
}

// Keyed by name and not by C++ type, so repeated calls with one name extend the same record, and
// an enumeration can exist without a recorded type.
EnumInfo& EnumFor(std::string_view dottedName) {
    auto& enums = TheRegistry().enums;
    auto it = enums.find(dottedName);
    if (it == enums.end()) {
        auto e = std::make_unique<EnumInfo>();
        e->name = std::string(dottedName);
        // The key is copied from the heap record, which stays where it is when the unique_ptr
        // moves.
        it = enums.emplace(e->name, std::move(e)).first;
    }
    return *it->second;
}

// If a type is recorded twice, the later enumeration takes over the lookup by type.
void RecordEnumType(EnumInfo& e, const std::type_info& type) {
    e.type = &type;
    TheRegistry().enumsByType[std::type_index(type)] = &e;
}

// Looks the name up when the text is asked for, not at registration, so a class registered later
// still appears by name.
std::string ClassTypeText(std::type_index type) {
    const ClassInfo* cls = FindClass(type);
    return cls ? cls->name : "userdata";
}

// The fallback fits what scripts hold: enumeration values are pushed as plain integers.
std::string EnumTypeText(std::type_index type) {
    const EnumInfo* e = lua::FindEnum(type);
    return e ? e->name : "integer";
}

std::string JoinTypes(const std::vector<TypeText>& types, std::string_view separator) {
    std::string text;
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (i) text += separator;
        text += types[i]();
    }
    return text;
}

// Returning the existing set is what gathers overloads under one name. The list keeps addresses
// stable, which the closures depend on. The qualified name, such as "Button.Press", is composed
// once, so the owner must have its name before members are added.
FunctionSet& SetIn(std::list<FunctionSet>& sets, std::string_view name, const ClassInfo& owner) {
    for (FunctionSet& s : sets)
        if (s.name == name) return s;
    FunctionSet& s = sets.emplace_back();
    s.name = std::string(name);
    s.qualified = owner.name + "." + s.name;
    return s;
}

// As with SetIn, a second call with the same name returns the same record, so a getter and a
// setter can be added separately.
PropertyInfo& PropertyIn(std::list<PropertyInfo>& props, std::string_view name, const ClassInfo& owner) {
    for (PropertyInfo& p : props)
        if (p.name == name) return p;
    PropertyInfo& p = props.emplace_back();
    p.name = std::string(name);
    p.qualified = owner.name + "." + p.name;
    return p;
}

// Both branches are views: a std::string branch would make the result a
// temporary string, and the view would dangle.
std::string_view ClassName(const ClassInfo* cls) {
    return cls && !cls->name.empty() ? std::string_view(cls->name) : std::string_view("object");
}

// --- errors raised to scripts -------------------------------------------------------------------

static std::string_view NameOf(const Function& fn) { return fn.name ? std::string_view(*fn.name) : "function"; }

// "bad argument #n to 'Class.name' (problem)"; a method's self is "bad self".
[[noreturn]] static void RaiseArgProblem(lua_State* L, const Function& fn, int arg, std::string_view problem) {
    std::string msg;
    if (fn.method && arg == 1) {
        msg = "calling '" + std::string(NameOf(fn)) + "' on bad self (" + std::string(problem) + ")";
    } else {
        int shown = fn.method ? arg - 1 : arg;
        msg = "bad argument #" + std::to_string(shown) + " to '" + std::string(NameOf(fn)) + "' (" +
              std::string(problem) + ")";
    }
    RaiseError(L, msg);
}

void RaiseArgError(lua_State* L, const Function& fn, int arg, std::string_view expected) {
    RaiseArgProblem(L, fn, arg, std::string(expected) + " expected, got " + luaL_typename(L, arg));
}

void RaiseNumberArgError(lua_State* L, const Function& fn, int arg, std::string_view expected, std::string_view range) {
    int isNumber = 0;
    const lua_Number number = lua_tonumberx(L, arg, &isNumber);
    if (!isNumber) RaiseArgError(L, fn, arg, expected);
    if (range.empty()) {
        lua_pushnumber(L, number);
        std::string text = lua_tostring(L, -1);  // Lua's own form ("1e+39")
        lua_pop(L, 1);
        RaiseArgProblem(L, fn, arg, "number " + text + " is too large for a float");
    }
    int isInteger = 0;
    const lua_Integer integer = lua_tointegerx(L, arg, &isInteger);
    if (!isInteger) RaiseArgProblem(L, fn, arg, "number has no integer representation");
    RaiseArgProblem(L, fn, arg, Format("value {0} is outside {1}", static_cast<std::int64_t>(integer), range));
}

void RaiseDestroyed(lua_State* L, const Function& fn) {
    RaiseError(L, std::string(NameOf(fn)) + ": attempt to use a destroyed object");
}

void RaiseCppError(lua_State* L, const Function& fn, const char* what) {
    RaiseError(L, std::string(NameOf(fn)) + ": " + (what ? what : "C++ exception"));
}

namespace {
std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return text;
}
// The items of text between separators, trimmed; none for an empty text.
std::vector<std::string_view> Items(std::string_view text, char separator) {
    std::vector<std::string_view> items;
    if (Trimmed(text).empty()) return items;
    for (;;) {
        const std::size_t at = text.find(separator);
        items.push_back(Trimmed(text.substr(0, at)));
        if (at == std::string_view::npos) return items;
        text.remove_prefix(at + 1);
    }
}
}  // namespace

std::vector<std::string> SplitNames(std::string_view names) {
    std::vector<std::string> out;
    for (std::string_view item : Items(names, ',')) out.emplace_back(item);
    return out;
}

std::vector<std::pair<std::string, std::string>> SplitNotes(std::string_view notes) {
    std::vector<std::pair<std::string, std::string>> out;
    for (std::string_view item : Items(notes, ';')) {
        const std::size_t colon = item.find(':');
        if (colon == std::string_view::npos) out.emplace_back(std::string(), std::string(item));
        else
            out.emplace_back(std::string(Trimmed(item.substr(0, colon))), std::string(Trimmed(item.substr(colon + 1))));
    }
    return out;
}

// Wraps a plain Lua C function as a Function record. The parameter and result texts are not
// checked on a call; they serve the written API documents.
Function MakeRaw(int (*function)(lua_State*), std::string params, std::string results) {
    Function fn;
    auto sig = std::make_shared<Signature>();
    sig->raw = true;
    sig->rawParams = std::move(params);
    sig->rawResults = std::move(results);
    fn.sig = std::move(sig);
    // Function and object pointers are not portably interchangeable, so the target is a heap cell
    // holding the function pointer. invoke casts back to a pointer to that cell and calls through
    // it.
    fn.target = std::make_shared<int (*)(lua_State*)>(function);
    fn.invoke = [](lua_State* L, const Function& f) { return (*static_cast<int (**)(lua_State*)>(f.target.get()))(L); };
    fn.match = [](lua_State*, int) { return 1; };  // takes anything, below every typed overload
    return fn;
}

// --- dispatch ---------------------------------------------------------------------------------------

std::string CallingScriptLine(void* state) {
    auto* L = static_cast<lua_State*>(state);
    lua_Debug ar;
    for (int level = 0; lua_getstack(L, level, &ar); ++level) {
        if (!lua_getinfo(L, "Sl", &ar) || ar.currentline <= 0) continue;
        // The whole file name: short_src cuts long paths to a few dozen characters.
        const bool file = ar.source && (ar.source[0] == '@' || ar.source[0] == '=');
        return (file ? std::string(ar.source + 1) : std::string(ar.short_src)) + ":" + std::to_string(ar.currentline);
    }
    return {};
}

static int Dispatch(lua_State* L) {
    const util::ScriptCallScope calledFrom(&CallingScriptLine, L);
    const auto* set = static_cast<const FunctionSet*>(lua_touserdata(L, lua_upvalueindex(1)));
    const std::vector<Function>& fns = set->overloads;
    if (fns.size() == 1) return fns.front().invoke(L, fns.front());
    int nargs = lua_gettop(L);
    const Function* best = nullptr;
    int bestScore = -1;
    for (const Function& f : fns) {
        int s = f.match(L, nargs);
        if (s > bestScore) {
            best = &f;
            bestScore = s;
        }
    }
    if (best) return best->invoke(L, *best);
    std::string types;
    for (int i = 1; i <= nargs; ++i) {
        if (i > 1) types += ", ";
        types += luaL_typename(L, i);
    }
    RaiseError(L, "no overload of '" + set->qualified + "' takes (" + types + ")");
}

// Lua takes only a void*, hence the const_cast; Dispatch reads the set back as const.
static void PushFunctionSet(lua_State* L, const FunctionSet& set) {
    lua_pushlightuserdata(L, const_cast<FunctionSet*>(&set));
    lua_pushcclosure(L, &Dispatch, 1);
}

// __index of handles. Upvalues: methods table, properties table (name -> PropertyInfo*).
static int InstanceIndex(lua_State* L) {
    // The lookup consumes its key, so a copy is pushed. Methods are tried first and therefore hide
    // a property of the same name.
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
    lua_pop(L, 1);
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(2)) == LUA_TLIGHTUSERDATA) {
        const auto* p = static_cast<const PropertyInfo*>(lua_touserdata(L, -1));
        // Drops the key and the lookup result, so the getter finds self as its only argument.
        lua_settop(L, 1);
        if (!p->get.empty()) return p->get.front().invoke(L, p->get.front());
        RaiseError(L, "property '" + p->qualified + "' is write-only");
    }
    // Reading an unknown member gives nil, while writing one raises an error in InstanceNewIndex.
    lua_pushnil(L);
    return 1;
}

// __newindex of handles. Upvalues: properties table, ClassInfo.
static int InstanceNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
        const auto* p = static_cast<const PropertyInfo*>(lua_touserdata(L, -1));
        if (!p->set.empty()) {
            lua_pop(L, 1);
            lua_remove(L, 2);  // (self, value)
            return p->set.front().invoke(L, p->set.front());
        }
        RaiseError(L, "property '" + p->qualified + "' is read-only");
    }
    // Method names end up here too, because only the properties table is searched: a script cannot
    // replace a method on a handle.
    const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, lua_upvalueindex(2)));
    const char* key = lua_tostring(L, 2);
    RaiseError(L, "no writable member '" + std::string(key ? key : "?") + "' in " + cls->name);
}

// __index of class tables (static properties, then the base class). Upvalues: properties, base table or nil.
static int StaticIndex(lua_State* L) {
    // Static functions are raw fields of the class table, so this runs only for keys the table
    // itself lacks.
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
        const auto* p = static_cast<const PropertyInfo*>(lua_touserdata(L, -1));
        // A static getter has no self, so the stack is emptied for it.
        lua_settop(L, 0);
        if (!p->get.empty()) return p->get.front().invoke(L, p->get.front());
        RaiseError(L, "property '" + p->qualified + "' is write-only");
    }
    if (lua_type(L, lua_upvalueindex(2)) != LUA_TTABLE) return 0;
    lua_pushvalue(L, 2);
    // Unlike rawget, this honours metatables, so the base's own StaticIndex runs in turn and the
    // search climbs the chain until a class without a named base.
    lua_gettable(L, lua_upvalueindex(2));
    return 1;
}

static int StaticNewIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TLIGHTUSERDATA) {
        const auto* p = static_cast<const PropertyInfo*>(lua_touserdata(L, -1));
        if (!p->set.empty()) {
            lua_pop(L, 1);
            // Turns (table, key, value) into (value, table, key), so that cutting the stack to one
            // slot leaves the value.
            lua_rotate(L, 1, -2);
            lua_settop(L, 1);  // (value)
            return p->set.front().invoke(L, p->set.front());
        }
        RaiseError(L, "property '" + p->qualified + "' is read-only");
    }
    lua_pop(L, 1);
    // A raw write, since an ordinary one would call this function again.
    lua_rawset(L, 1);  // scripts may extend class tables
    return 0;
}

// Class(...) as a constructor: drops the class table and dispatches to the constructors.
static int ClassCall(lua_State* L) {
    // Dispatch is called as a plain C++ function, so it reads upvalue 1 of this closure, which
    // BuildClassTable sets to the constructors' set.
    lua_remove(L, 1);
    return Dispatch(L);
}

static int HandleEq(lua_State* L) {
    Handle* a = ToHandle(L, 1);
    Handle* b = ToHandle(L, 2);
    // Two separate handles to one object compare equal. The identity decides when the first handle
    // has one, otherwise the pointer does; a value that is not a handle makes the result false.
    lua_pushboolean(L, a && b && (a->identity ? a->identity == b->identity : a->ptr == b->ptr));
    return 1;
}

static int HandleToString(lua_State* L) {
    Handle* h = ToHandle(L, 1);
    if (!h) return luaL_tolstring(L, 1, nullptr), 1;
    // A destroyed handle still knows its class, so the name is printed but not the pointer.
    if (!h->Alive()) lua_pushfstring(L, "%s (destroyed)", h->cls->name.c_str());
    else lua_pushfstring(L, "%s: %p", h->cls->name.c_str(), h->ptr);
    return 1;
}

// --- installation --------------------------------------------------------------------------------------

// Leaves the table at the dotted path of the globals on the stack, creating missing tables.
static void PushPath(lua_State* L, std::string_view path) {
    // For "A.B" this finds or creates A in the globals, then B inside A. Each step drops the
    // parent, so exactly one table is left on the stack.
    lua_pushglobaltable(L);
    while (!path.empty()) {
        std::size_t dot = path.find('.');
        std::string_view part = path.substr(0, dot);
        lua_pushlstring(L, part.data(), part.size());
        // The raw read keeps a class table's __index out of it; otherwise a nested name could
        // resolve to a table of the base class. Any value other than a table under that name is
        // replaced.
        if (lua_rawget(L, -2) != LUA_TTABLE) {
            lua_pop(L, 1);
            lua_newtable(L);
            lua_pushlstring(L, part.data(), part.size());
            lua_pushvalue(L, -2);
            lua_rawset(L, -4);
        }
        lua_remove(L, -2);
        path = dot == std::string_view::npos ? std::string_view() : path.substr(dot + 1);
    }
}

// The metatable of a class or enumeration table, created on first use.
static void PushTypeMetatable(lua_State* L, int table, const TypeDesc* desc) {
    // Leaves the metatable on the stack for the caller. The table index must be absolute, because
    // the pushes here would shift a relative one.
    if (!lua_getmetatable(L, table)) {
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setmetatable(L, table);
    }
    // Links both ways: the tag leads from the table to its description, and the registry entry
    // leads from the description to the table.
    lua_pushlightuserdata(L, const_cast<TypeDesc*>(desc));
    lua_rawsetp(L, -2, &kTypeTag);
    lua_pushvalue(L, table);
    lua_rawsetp(L, LUA_REGISTRYINDEX, desc);
}

static std::vector<const ClassInfo*> Chain(const ClassInfo& cls) {
    std::vector<const ClassInfo*> chain;
    for (const ClassInfo* c = &cls; c; c = c->base) chain.push_back(c);
    std::reverse(chain.begin(), chain.end());  // bases first, so the derived class overrides
    return chain;
}

// Flattens the base chain into one methods table and one properties table, at the fixed slots mt +
// 1 and mt + 2. A derived method replaces the base's whole set of that name; overloads are not
// merged across classes.
static void BuildInstanceMetatable(lua_State* L, EnvCore& core, const ClassInfo& cls, int isNull) {
    lua_newtable(L);  // metatable
    int mt = lua_gettop(L);
    lua_newtable(L);  // methods
    lua_newtable(L);  // properties
    for (const ClassInfo* c : Chain(cls)) {
        for (const FunctionSet& s : c->methods) {
            PushFunctionSet(L, s);
            lua_setfield(L, mt + 1, s.name.c_str());
        }
        for (const PropertyInfo& p : c->properties) {
            lua_pushlightuserdata(L, const_cast<PropertyInfo*>(&p));
            lua_setfield(L, mt + 2, p.name.c_str());
        }
    }
    // A class with its own IsNull keeps it; the others get the global function found at stack
    // index isNull.
    lua_getfield(L, mt + 1, "IsNull");
    if (lua_isnil(L, -1)) {
        lua_pushvalue(L, isNull);
        lua_setfield(L, mt + 1, "IsNull");
    }
    lua_pop(L, 1);
    lua_pushvalue(L, mt + 1);
    lua_pushvalue(L, mt + 2);
    lua_pushcclosure(L, &InstanceIndex, 2);
    lua_setfield(L, mt, "__index");
    lua_pushvalue(L, mt + 2);
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
    lua_pushcclosure(L, &InstanceNewIndex, 2);
    lua_setfield(L, mt, "__newindex");
    lua_settop(L, mt);
    lua_pushcfunction(L, &HandleGc);
    lua_setfield(L, mt, "__gc");
    lua_pushcfunction(L, &HandleEq);
    lua_setfield(L, mt, "__eq");
    lua_pushcfunction(L, &HandleToString);
    lua_setfield(L, mt, "__tostring");
    lua_pushstring(L, cls.name.c_str());
    lua_setfield(L, mt, "__name");
    lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
    lua_rawsetp(L, mt, &kClassTag);
    // The address is read before luaL_ref pops the table. The reference then keeps the table
    // alive, so the address stays valid.
    core.classMetaPtr[cls.index] = lua_topointer(L, mt);
    core.classMeta[cls.index] = luaL_ref(L, LUA_REGISTRYINDEX);
}

static void BuildClassTable(lua_State* L, const ClassInfo& cls) {
    PushPath(L, cls.name);
    int table = lua_gettop(L);
    for (const FunctionSet& s : cls.statics) {
        PushFunctionSet(L, s);
        lua_setfield(L, table, s.name.c_str());
    }
    if (!cls.constructors.overloads.empty()) {
        PushFunctionSet(L, cls.constructors);
        lua_setfield(L, table, "New");
    }
    PushTypeMetatable(L, table, &cls);
    int mt = lua_gettop(L);
    lua_newtable(L);
    for (const PropertyInfo& p : cls.staticProperties) {
        lua_pushlightuserdata(L, const_cast<PropertyInfo*>(&p));
        lua_setfield(L, -2, p.name.c_str());
    }
    // One copy of the properties table goes into the StaticIndex closure, and the other stays
    // behind to become the upvalue of StaticNewIndex.
    lua_pushvalue(L, -1);
    // If the base has not been installed yet, PushPath creates its table empty, and its own
    // installation later fills the same one.
    if (cls.base && !cls.base->name.empty()) PushPath(L, cls.base->name);
    else lua_pushnil(L);
    lua_pushcclosure(L, &StaticIndex, 2);
    lua_setfield(L, mt, "__index");
    lua_pushcclosure(L, &StaticNewIndex, 1);
    lua_setfield(L, mt, "__newindex");
    if (!cls.constructors.overloads.empty()) {
        lua_pushlightuserdata(L, const_cast<FunctionSet*>(&cls.constructors));
        lua_pushcclosure(L, &ClassCall, 1);
        lua_setfield(L, mt, "__call");
    }
    lua_settop(L, table - 1);
}

// Needs the modules to have run and the global IsNull to be in place, as both are read here.
void InstallClasses(lua_State* L, EnvCore& core) {
    const Registry& r = TheRegistry();
    // Slots of classes without a name keep LUA_NOREF and nullptr, since the loop skips them.
    core.classMeta.assign(r.classes.size(), LUA_NOREF);
    core.classMetaPtr.assign(r.classes.size(), nullptr);
    lua_getglobal(L, "IsNull");
    int isNull = lua_gettop(L);
    for (const auto& cls : r.classes) {
        if (cls->name.empty()) continue;  // only named as a base, never registered
        BuildInstanceMetatable(L, core, *cls, isNull);
        BuildClassTable(L, *cls);
    }
    lua_settop(L, isNull - 1);
    for (const auto& [name, e] : r.enums) {
        // An enumeration nested in a class lands in the class table built just before.
        PushPath(L, name);
        int table = lua_gettop(L);
        for (const auto& [valueName, value] : e->values) {
            lua_pushinteger(L, static_cast<lua_Integer>(value));
            lua_setfield(L, table, valueName.c_str());
        }
        PushTypeMetatable(L, table, e.get());
        lua_settop(L, table - 1);
    }
}

}  // namespace lua::detail

namespace lua {

void AddModule(const char* name, void (*fn)()) {
    std::lock_guard lock(detail::ModulesMutex());
    auto& modules = detail::TheRegistry().modules;
    for (const auto& m : modules)
        if (m.second == fn) return;
    modules.emplace_back(name, fn);
    // Log lines name enumeration values the way scripts see them.
    SetEnumNamer(&lua::EnumValueName);
}

// Runs the modules itself and needs no Lua state, so the API documents can be written without one.
// The pointers remain owned by the registry.
Registered AllRegistered() {
    detail::RunModules();
    const detail::Registry& r = detail::TheRegistry();
    Registered out;
    for (const auto& c : r.classes)
        if (!c->name.empty()) out.classes.push_back(c.get());
    for (const auto& [name, e] : r.enums) out.enums.push_back(e.get());
    return out;
}

// Does not run the modules, so before RunModules it finds nothing; EnumValueName runs them first.
const EnumInfo* FindEnum(std::type_index type) {
    const auto& byType = detail::TheRegistry().enumsByType;
    auto it = byType.find(type);
    return it == byType.end() ? nullptr : it->second;
}

const std::string* EnumValueName(std::type_index type, std::int64_t value) {
    if (detail::t_runningModules) return nullptr;  // a module logging while the modules run
    detail::RunModules();
    const EnumInfo* e = FindEnum(type);
    if (!e) return nullptr;
    // When two names share a value, the first in the list is given. The pointer refers into the
    // registry's record, not to a copy.
    for (const auto& [name, v] : e->values)
        if (v == value) return &name;
    return nullptr;
}

}  // namespace lua
