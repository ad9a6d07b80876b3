#include "lua/lua_api_writer.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "lua/lua_class.h"
#include "util/atomic_file.h"
#include "util/log.h"

namespace lua {

namespace {

// Globals every environment has besides the registered classes.
const char* const kHostGlobals[] = {"_ANDROID", "_PUBLISH", "_OVERSEAS"};

std::string Root(const std::string& dotted) { return dotted.substr(0, dotted.find('.')); }

struct Param {
    std::string name;
    std::string type;
};

// The parameters scripts pass (a method's object left out) and the results.
std::vector<Param> ParamsOf(const Function& fn) {
    std::vector<Param> out;
    if (!fn.sig) return {{"...", "any"}};
    if (fn.sig->raw) {
        std::string_view text = fn.sig->rawParams;
        while (!text.empty()) {
            std::size_t comma = text.find(", ");
            std::string_view item = text.substr(0, comma);
            std::size_t colon = item.find(": ");
            if (colon == std::string_view::npos) out.push_back({std::string(item), "any"});
            else out.push_back({std::string(item.substr(0, colon)), std::string(item.substr(colon + 2))});
            text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 2);
        }
        return out;
    }
    // Named as registered; a registration that names none (or too few) gets pN.
    std::size_t first = fn.method ? 1 : 0;
    for (std::size_t i = first; i < fn.sig->params.size(); ++i) {
        const std::size_t n = out.size();
        out.push_back({n < fn.sig->names.size() ? fn.sig->names[n] : "p" + std::to_string(n + 1), fn.sig->params[i]()});
    }
    return out;
}

// "what the name leaves out" for a parameter, or empty.
std::string NoteOn(const Function& fn, const std::string& param) {
    if (!fn.sig) return {};
    for (const auto& [name, note] : fn.sig->notes)
        if (name == param) return note;
    return {};
}

// "`loop`: plays again when it ends; `cache`: ..." for the reference.
std::string NotesOf(const Function& fn) {
    std::string out;
    if (!fn.sig) return out;
    for (const auto& [name, note] : fn.sig->notes)
        out += (out.empty() ? "" : "; ") + (name.empty() ? note : "`" + name + "`: " + note);
    return out;
}

std::vector<std::string> ResultsOf(const Function& fn) {
    if (!fn.sig) return {};
    if (fn.sig->raw) return fn.sig->rawResults.empty() ? std::vector<std::string>{} : std::vector{fn.sig->rawResults};
    std::vector<std::string> out;
    for (TypeText t : fn.sig->results) out.push_back(t());
    return out;
}

std::string Join(const std::vector<std::string>& items, std::string_view sep) {
    std::string s;
    for (std::size_t i = 0; i < items.size(); ++i) s += (i ? std::string(sep) : "") + items[i];
    return s;
}

std::string ParamList(const std::vector<Param>& params, bool typed) {
    std::vector<std::string> items;
    for (const Param& p : params) items.push_back(typed ? p.name + ": " + p.type : p.name);
    return Join(items, ", ");
}

// "fun(p1: string): integer" for overload annotations.
std::string FunType(const Function& fn, const std::string& forcedResult = "") {
    std::string s = "fun(" + ParamList(ParamsOf(fn), true) + ")";
    std::vector<std::string> results = forcedResult.empty() ? ResultsOf(fn) : std::vector{forcedResult};
    if (!results.empty()) s += ": " + Join(results, ", ");
    return s;
}

std::string PropertyType(const PropertyInfo& p) {
    if (p.get.empty() || !p.get.front().sig || p.get.front().sig->results.empty()) return "any";
    return p.get.front().sig->results.front()();
}

// --- annotations -----------------------------------------------------------------------------

void AnnotateFunction(std::string& out, const std::string& owner, const FunctionSet& set, bool method,
                      const std::string& forcedResult = "") {
    const Function& first = set.overloads.front();
    std::vector<Param> params = ParamsOf(first);
    for (const Param& p : params) {
        const std::string note = NoteOn(first, p.name);
        out += "---@param " + p.name + " " + p.type + (note.empty() ? "" : " " + note) + "\n";
    }
    std::vector<std::string> results = forcedResult.empty() ? ResultsOf(first) : std::vector{forcedResult};
    for (const std::string& r : results) out += "---@return " + r + "\n";
    for (std::size_t i = 1; i < set.overloads.size(); ++i) out += "---@overload " + FunType(set.overloads[i], forcedResult) + "\n";
    out += "function " + owner + (method ? ":" : ".") + set.name + "(" + ParamList(params, false) + ") end\n\n";
}

void AnnotateClass(std::string& out, const ClassInfo& cls) {
    out += "---@class " + cls.name;
    if (cls.base && !cls.base->name.empty()) out += " : " + cls.base->name;
    out += "\n";
    for (const PropertyInfo& p : cls.properties) out += "---@field " + p.name + " " + PropertyType(p) + "\n";
    for (const PropertyInfo& p : cls.staticProperties) out += "---@field " + p.name + " " + PropertyType(p) + "\n";
    for (const Function& c : cls.constructors.overloads) out += "---@overload " + FunType(c, cls.name) + "\n";
    out += cls.name + " = {}\n\n";
    for (const FunctionSet& s : cls.statics) AnnotateFunction(out, cls.name, s, false);
    if (!cls.constructors.overloads.empty()) AnnotateFunction(out, cls.name, cls.constructors, false, cls.name);
    for (const FunctionSet& s : cls.methods) AnnotateFunction(out, cls.name, s, true);
}

void AnnotateEnum(std::string& out, const EnumInfo& e) {
    out += "---@enum " + e.name + "\n" + e.name + " = {\n";
    for (const auto& [name, value] : e.values) out += "    " + name + " = " + std::to_string(value) + ",\n";
    out += "}\n\n";
}

// Tables on the way to a nested name that nothing registered ("GameConfig.RequestResult").
void DeclarePath(std::string& out, const std::string& dotted, std::set<std::string>& declared) {
    for (std::size_t dot = dotted.find('.'); dot != std::string::npos; dot = dotted.find('.', dot + 1)) {
        std::string prefix = dotted.substr(0, dot);
        if (declared.insert(prefix).second) out += prefix + " = " + prefix + " or {}\n\n";
    }
    declared.insert(dotted);
}

// --- luacheck -------------------------------------------------------------------------------

struct Node {
    bool writable = false;
    bool table = false;  // has fields of its own
    bool open = false;   // an object whose members are not listed: any field is allowed
    std::map<std::string, Node> fields;
};

Node& NodeAt(Node& root, const std::string& dotted) {
    Node* n = &root;
    std::size_t start = 0;
    for (;;) {
        std::size_t dot = dotted.find('.', start);
        n->table = true;
        n = &n->fields[dotted.substr(start, dot - start)];
        if (dot == std::string::npos) return *n;
        start = dot + 1;
    }
}

// The registered class a property hands out ("XManifest" for "XManifest?"), or null.
const ClassInfo* ClassOfProperty(const PropertyInfo& p, const std::map<std::string, const ClassInfo*>& byName) {
    std::string type = PropertyType(p);
    if (type.ends_with('?')) type.pop_back();
    auto found = byName.find(type);
    return found == byName.end() ? nullptr : found->second;
}

// What scripts reach on an object: its methods and properties and those of its bases. A
// property that is an object itself is left open (luacheck follows globals, not types).
void AddObjectFields(Node& node, const ClassInfo& cls, const std::map<std::string, const ClassInfo*>& byName) {
    node.table = true;
    for (const ClassInfo* c = &cls; c; c = c->base) {
        for (const FunctionSet& s : c->methods) node.fields[s.name];
        for (const PropertyInfo& p : c->properties) {
            Node& field = node.fields[p.name];
            field.writable = !p.set.empty();
            field.open = ClassOfProperty(p, byName) != nullptr;
        }
    }
    node.fields["IsNull"];
}

void AddClassFields(Node& node, const ClassInfo& cls, const std::map<std::string, const ClassInfo*>& byName) {
    node.table = true;
    for (const ClassInfo* c = &cls; c; c = c->base) {  // class tables read their base's statics
        for (const FunctionSet& s : c->statics) node.fields[s.name];
        for (const PropertyInfo& p : c->staticProperties) {
            Node& field = node.fields[p.name];
            field.writable = !p.set.empty();
            // A singleton's Instance: its members are checked like the class's own.
            if (const ClassInfo* type = ClassOfProperty(p, byName)) AddObjectFields(field, *type, byName);
        }
        if (!c->constructors.overloads.empty()) node.fields["New"];
    }
}

void WriteNode(std::string& out, const std::string& name, const Node& node, int depth) {
    std::string pad(static_cast<std::size_t>(depth) * 2, ' ');
    out += pad + "[\"" + name + "\"] = {";
    if (node.writable) out += " read_only = false,";
    if (node.open) out += " other_fields = true,";
    if (node.table) {
        out += " fields = {\n";
        for (const auto& [k, v] : node.fields) WriteNode(out, k, v, depth + 1);
        out += pad + "} ";
    }
    out += "},\n";
}

bool WriteFile(const std::string& path, const std::string& content) {
    const util::Status written = AtomicFile::Write(path, content);
    if (written) return true;
    util::LogError("salvo api: cannot write {0}: {1}", path, written.error());
    return false;
}

std::vector<const ClassInfo*> SortedClasses(const Registered& r) {
    std::vector<const ClassInfo*> classes = r.classes;
    std::sort(classes.begin(), classes.end(), [](auto* a, auto* b) { return a->name < b->name; });
    return classes;
}

}  // namespace

std::map<std::string, std::string> LuaAnnotationFiles() {
    Registered r = AllRegistered();
    std::map<std::string, std::vector<const TypeDesc*>> byRoot;
    for (const ClassInfo* c : SortedClasses(r)) byRoot[Root(c->name)].push_back(c);
    for (const EnumInfo* e : r.enums) byRoot[Root(e->name)].push_back(e);
    std::map<std::string, std::string> files;
    for (auto& [root, types] : byRoot) {
        // Parents before children: "A" < "A.B" < "A.B.C".
        std::stable_sort(types.begin(), types.end(), [](auto* a, auto* b) { return a->name < b->name; });
        std::string out = "---@meta\n-- Written by `salvo api --lua-annotations` from the registrations; do not edit.\n\n";
        std::set<std::string> declared;
        for (const TypeDesc* t : types) {
            DeclarePath(out, t->name, declared);
            if (t->kind == TypeDesc::Kind::Class) AnnotateClass(out, static_cast<const ClassInfo&>(*t));
            else AnnotateEnum(out, static_cast<const EnumInfo&>(*t));
        }
        files[root + ".lua"] = std::move(out);
    }
    std::string host = "---@meta\n-- Globals the host sets before the entry script runs.\n\n";
    for (const char* g : kHostGlobals) host += "---@type boolean\n" + std::string(g) + " = true\n\n";
    files["_host.lua"] = std::move(host);
    return files;
}

std::string MarkdownReference() {
    Registered r = AllRegistered();
    std::string out =
        "# Salvo Lua API\n\nWritten by `salvo api --markdown` from the registrations of the bindings; "
        "parameters carry the names the registrations give them, and Notes say what a name "
        "alone does not.\n";
    for (const ClassInfo* c : SortedClasses(r)) {
        out += "\n## " + c->name + "\n\n";
        if (c->base && !c->base->name.empty()) out += "Derives from `" + c->base->name + "`.\n\n";
        out += "| Member | Kind | Type | Notes |\n|---|---|---|---|\n";
        auto row = [&](const std::string& name, const char* kind, const std::string& type,
                       const std::string& notes = "") {
            out += "| `" + name + "` | " + kind + " | `" + type + "` | " + notes + " |\n";
        };
        for (const Function& f : c->constructors.overloads)
            row(c->name + "(...)", "constructor", FunType(f, c->name), NotesOf(f));
        for (const FunctionSet& s : c->statics)
            for (const Function& f : s.overloads) row(c->name + "." + s.name, "static", FunType(f), NotesOf(f));
        for (const PropertyInfo& p : c->staticProperties)
            row(c->name + "." + p.name, p.set.empty() ? "static, read-only" : "static field", PropertyType(p));
        for (const FunctionSet& s : c->methods)
            for (const Function& f : s.overloads) row("obj:" + s.name, "method", FunType(f), NotesOf(f));
        for (const PropertyInfo& p : c->properties)
            row("obj." + p.name, p.set.empty() ? "read-only" : "field", PropertyType(p));
    }
    for (const EnumInfo* e : r.enums) {
        out += "\n## " + e->name + " (enumeration)\n\n| Name | Value |\n|---|---|\n";
        for (const auto& [name, value] : e->values) out += "| `" + name + "` | " + std::to_string(value) + " |\n";
    }
    return out;
}

std::string LuacheckGlobals() {
    Registered r = AllRegistered();
    Node root;
    std::map<std::string, const ClassInfo*> byName;
    for (const ClassInfo* c : r.classes) byName.emplace(c->name, c);
    for (const ClassInfo* c : SortedClasses(r)) AddClassFields(NodeAt(root, c->name), *c, byName);
    for (const EnumInfo* e : r.enums) {
        Node& n = NodeAt(root, e->name);
        n.table = true;
        for (const auto& [name, value] : e->values) n.fields[name];
    }
    // Tables the environment builds itself; their members are not registrations.
    for (const char* g : {"Vector3", "Vector2"}) NodeAt(root, g);
    for (const char* g : {"IsNull"}) NodeAt(root, g);
    for (const char* g : kHostGlobals) NodeAt(root, g);
    std::string out = "-- Framework globals for luacheck, written by `salvo api --luacheck` from the registrations.\n"
                      "-- Use: luacheck --config <this file> <scripts>\n"
                      "stds.salvo = {\n  read_globals = {\n";
    for (const auto& [name, node] : root.fields) {
        std::string entry;
        WriteNode(entry, name, node, 2);
        if (name == "Vector3" || name == "Vector2") entry.replace(entry.find("= {") + 3, 0, " other_fields = true,");
        out += entry;
    }
    out += "  },\n}\nstd = \"lua54+salvo\"\n";
    return out;
}

bool WriteLuaAnnotations(const std::string& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        util::LogError("salvo api: cannot create {0}: {1}", folder, ec.message());
        return false;
    }
    for (const auto& [name, content] : LuaAnnotationFiles())
        if (!WriteFile((std::filesystem::path(folder) / name).string(), content)) return false;
    return true;
}

bool WriteMarkdownReference(const std::string& file) { return WriteFile(file, MarkdownReference()); }

bool WriteLuacheckGlobals(const std::string& file) { return WriteFile(file, LuacheckGlobals()); }

}  // namespace lua
