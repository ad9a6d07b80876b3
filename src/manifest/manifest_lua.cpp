// The resource manifest as scripts see it: XManifest.Instance with its
// operations, the records as read/write fields, the enumerations as fields of
// their owner (XManifest.CacheType.InScene), and BundlePackRule.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/glog.h"
#include "lua/lua_class.h"
#include "lua/state_field.h"
#include "manifest/bundle_extra_info.h"
#include "manifest/bundle_pack_rule.h"
#include "manifest/xmanifest.h"
#include "util/log.h"

namespace {

using M = XManifest;

// Whether the manifest holds this very entry in the map of its kind.
bool Held(const M::Entry& e) {
    // The lookup goes by name, and the address decides. A new pack that shares its name with a
    // held one is therefore not held itself, and a lookup that finds nothing gives null, which
    // equals no entry.
    const M& m = M::Instance();
    switch (e.Type()) {
        case M::EntryType::Pack: return m.GetPack(e.name).get() == &e;
        case M::EntryType::File: return m.GetFile(e.name).get() == &e;
        case M::EntryType::Scene: return m.GetScene(e.name).get() == &e;
        case M::EntryType::SpritePack: return m.GetSpritePack(e.name).get() == &e;
        case M::EntryType::None: break;
    }
    // An entry of type None has no map to look in, so it counts as not held and its name can be
    // set freely.
    return false;
}

// An entry's name and a pack's files are the keys of the manifest's lookups: while
// the manifest holds the entry they change only by Remove and Add, else the
// lookups would no longer find what the fields say.
template <class T, class V>
auto KeySetter(V T::*member, const char* field) {
    // The lambda keeps the pointer field, not a copy of the text, so callers must pass a string
    // that lives as long as the binding; both pass literals. T comes from the member pointer: the
    // name setter takes an Entry, the files setter a Pack.
    return [member, field](T& e, V value) {
        // Held has to run before the write, because it finds the entry by its current name. Even
        // an assignment of the same value is refused.
        if (Held(e)) {
            util::LogError("[XManifest] {0} of {1} is a lookup key: Remove the entry, change it, Add it", field,
                           e.name);
            // The script gets a log line and no Lua error, and goes on with the old value: after
            // name = "b" on a held pack "a", the name is still "a".
            return;
        }
        e.*member = std::move(value);
    };
}

// Scripts get a snapshot: the list is new, but its items are the manifest's own entries. A script
// can thus Remove entries while it walks the list, and later additions do not show up in it.
template <class T>
std::vector<std::shared_ptr<T>> ListOf(const EntryTable<T>& table) {
    std::vector<std::shared_ptr<T>> out;
    // size() counts live entries and the loop skips emptied slots, so this is the exact length: 5
    // slots with 2 freed give 3. The order is that of the slots, and a newer entry in a reused
    // slot comes before older ones behind it.
    out.reserve(table.size());
    for (const auto& e : table) out.push_back(e);
    return out;
}

// Rule lists from scripts: tables of BundlePackRule handles (nil items skipped).
using RuleHandles = std::vector<std::shared_ptr<BundlePackRule>>;
// The rules are copied out of their handles, so a script that changes a handle afterwards does not
// change the list made here.
std::vector<BundlePackRule> Rules(const RuleHandles& handles) {
    std::vector<BundlePackRule> rules;
    for (const auto& r : handles)
        if (r) rules.push_back(*r);
    return rules;
}

// The enumerations of the manifest become fields of XManifest, the same class name under which
// BindManifest registers the operations.
void BindEnums() {
    using L = M::Location;
    using E = M::EntryType;
    using C = M::CacheType;
    using P = M::PackageType;
    using Z = M::CompressionType;
    lua::Class<M>("XManifest")
        .Enum<L>("Location", {{"Resource", L::Resource}, {"Data", L::Data}, {"Streaming", L::Streaming},
                              {"Bundle", L::Bundle}})
        .Enum<E>("EntryType", {{"None", E::None}, {"Pack", E::Pack}, {"File", E::File}, {"Scene", E::Scene},
                               {"SpritePack", E::SpritePack}})
        .Enum<C>("CacheType", {{"None", C::None}, {"InScene", C::InScene}, {"AllTime", C::AllTime}})
        .Enum<P>("PackageType", {{"None", P::None}, {"Package1", P::Package1}, {"Package2", P::Package2},
                                 {"Package3", P::Package3}})
        .Enum<Z>("CompressionType", {{"None", Z::None}, {"Zip", Z::Zip}});
    using D = BundlePackRuleDefine;
    // BundlePackRuleDefine is a type outside XManifest, so it is bound under a name of its own and
    // not as a field of the class.
    lua::Enum<D>("BundlePackRuleDefine", {{"PackOneByOne", D::PackOneByOne}, {"PackToRootFolder", D::PackToRootFolder},
                                          {"PackToParentFolder", D::PackToParentFolder}, {"DoNotPack", D::DoNotPack}});
}

// Plain fields are written directly, whether or not the manifest holds the entry. Only name and
// files go through KeySetter, and a new field that serves as a lookup key needs the same
// treatment.
void BindRecords() {
    // There is no constructor here: scripts create one of the four kinds below, which take these
    // members over through Base. The type can be read as a property or called as Type(), but not
    // set.
    lua::Class<M::Entry>("XManifest.Entry")
        .Property("type", &M::Entry::Type)
        .Method("Type", &M::Entry::Type)
        .Field("checksum", &M::Entry::checksum)
        .Property("name", [](const M::Entry& e) { return e.name; }, KeySetter(&M::Entry::name, "name"))
        .Field("location", &M::Entry::location)
        .Field("cacheType", &M::Entry::cacheType)
        .Field("packageType", &M::Entry::packageType)
        .Field("compressionType", &M::Entry::compressionType)
        .Field("size", &M::Entry::size);
    lua::Class<M::File>("XManifest.File").Base<M::Entry>().Constructor<>();
    // The files getter returns a copy. A script that edits the returned table leaves the pack as
    // it was; it has to assign the whole list back, which works only while the manifest does not
    // hold the pack.
    lua::Class<M::Pack>("XManifest.Pack")
        .Base<M::Entry>()
        .Constructor<>()
        .Property("files", [](const M::Pack& p) { return p.files; }, KeySetter(&M::Pack::files, "files"))
        .Field("dependencies", &M::Pack::dependencies)
        .Method("NoBundle", &M::Pack::NoBundle);
    lua::Class<M::Scene>("XManifest.Scene").Base<M::Entry>().Constructor<>().Field("bundle", &M::Scene::bundle);
    // packable is optional, and no list differs from an empty one: the JSON reader resets it on
    // null and creates it on an array, even an empty one.
    lua::Class<M::SpritePack>("XManifest.SpritePack")
        .Base<M::Entry>()
        .Constructor<>()
        .Field("realName", &M::SpritePack::realName)
        .Field("packable", &M::SpritePack::packable);
    // A value without an Entry base, which scripts fill in and hand to AddFastIndex.
    lua::Class<M::AssetInfo>("XManifest.AssetInfo")
        .Constructor<>()
        .Field("location", &M::AssetInfo::location)
        .Field("bundle", &M::AssetInfo::bundle)
        .Field("fullName", &M::AssetInfo::fullName);
    lua::Class<M::EntryDiff>("XManifest.EntryDiff")  // diff["local"]: local is a Lua keyword
        .Constructor<>()
        .Field("type", &M::EntryDiff::type)
        .Field("local", &M::EntryDiff::local)
        .Field("remote", &M::EntryDiff::remote);
    using Info = M::XManifestInfo;
    // Calling the class and calling Init run the same function. ToJson is bound twice because a
    // member function pointer does not carry default arguments: the lambda supplies the form
    // without pretty. Save below is bound in several forms for the same reason.
    lua::Class<Info>("XManifest.XManifestInfo")
        .Factory(&Info::Init)
        .Static("Init", &Info::Init)
        .Static("Parse", &Info::Parse, "json")
        .Method("ToJson", [](const Info& i) { return i.ToJson(); })
        .Method("ToJson", &Info::ToJson, "pretty")
        .Field("packs", &Info::packs)
        .Field("files", &Info::files)
        .Field("scenes", &Info::scenes)
        .Field("spritePacks", &Info::spritePacks)
        .Property(
            "bundleRules", [](const Info& i) { return i.bundleRules; },
            [](Info& i, const std::optional<RuleHandles>& rules) {
                // Nil removes the list, while an empty table leaves a present list with no rules,
                // the same distinction the JSON reader makes between null and [].
                if (rules) i.bundleRules = Rules(*rules);
                else
                    i.bundleRules.reset();
            });
    // rule holds the enumeration and _rule a separate string; setting one from a script is not
    // seen here to touch the other. Default is a property with a getter, so it is evaluated at
    // each read.
    lua::Class<BundlePackRule>("BundlePackRule")
        .Constructor<>()
        .Constructor<std::string, BundlePackRuleDefine>("directory, rule")
        .Field("directory", &BundlePackRule::directory)
        .Field("rule", &BundlePackRule::rule)
        .Field("_rule", &BundlePackRule::_rule)
        .StaticProperty("Default", [] { return BundlePackRule::Default(); })
        .Static(
            "CalculateBundleNameByPath",
            [](std::string_view path, const RuleHandles& rules) {
                // The rules are copied into a temporary vector on each call, so asking for many
                // paths with a long rule list repeats that work for every path.
                return BundlePackRule::CalculateBundleNameByPath(path, Rules(rules));
            },
            "path, rules");
}

// The lambdas choose among overloads, as for Add, or fill in what scripts leave out, as for Save.
// The path is optional in the longer forms of Save so that Save(nil, true) can ask for pretty
// output without naming a path.
void BindManifest() {
    using Info = M::XManifestInfo;
    lua::Class<M>("XManifest")
        .StaticProperty("Instance", &M::Instance)
        .StaticProperty("name", [] { return std::string(M::name); })
        .StaticProperty("BundleDefaultCacheType", StateField<&M::BundleDefaultCacheType>::Get,
                        StateField<&M::BundleDefaultCacheType>::Set)
        .Static("GetLocalFileUrl", &M::GetLocalFileUrl, "path")
        .Static("GetPlatformFolder", [] { return M::GetPlatformFolder(); })
        .Static(
            "GetPlatformFolder", [](engine::RuntimePlatform p) { return M::GetPlatformFolder(p); }, "platform")
        .Method("Initialize", &M::Initialize)
        .Method("Clear", &M::Clear)
        // The kinds first: an entry of a known kind is added with its index records.
        .Method(
            "Add", [](M& m, std::shared_ptr<M::File> e) { m.Add(std::move(e)); }, "entry")
        .Method(
            "Add", [](M& m, std::shared_ptr<M::Pack> e) { m.Add(std::move(e)); }, "entry")
        .Method(
            "Add", [](M& m, std::shared_ptr<M::Scene> e) { m.Add(std::move(e)); }, "entry")
        .Method(
            "Add", [](M& m, std::shared_ptr<M::SpritePack> e) { m.Add(std::move(e)); }, "entry")
        .Method(
            "Add", [](M& m, std::shared_ptr<M::Entry> e) { m.Add(std::move(e)); }, "entry")
        .Method("Remove", &M::Remove, "entry")
        .Method("AddBundleRule", &M::AddBundleRule, "rule")
        .Method(
            "AddFastIndex", [](M& m, std::string_view name, const M::AssetInfo& info) { m.AddFastIndex(name, info); },
            "name, info")
        .Method("Find", &M::Find, "name")
        .Method("GetPack", &M::GetPack, "name")
        .Method("GetFile", &M::GetFile, "name")
        .Method("GetScene", &M::GetScene, "name")
        .Method("GetSpritePack", &M::GetSpritePack, "name")
        .Method("GetPacks", [](const M& m) { return ListOf(m.GetPacks()); })
        .Method("GetFiles", [](const M& m) { return ListOf(m.GetFiles()); })
        .Method("GetScenes", [](const M& m) { return ListOf(m.GetScenes()); })
        .Method("GetSpritePacks", [](const M& m) { return ListOf(m.GetSpritePacks()); })
        .Method("GetBundleRules", &M::GetBundleRules)
        .Method("FindPackBySprite", &M::FindPackBySprite, "spritePath")
        .Method("GetABNameByPath", &M::GetABNameByPath, "path")
        .Method(
            "GenerateManifestDiff",
            [](const M& m, const Info& newer) {
                // The result is kept in a variable because begin and end must come from the same
                // object; two calls would give iterators of two different results.
                auto diff = m.GenerateManifestDiff(newer);
                return std::vector<M::EntryDiff>(diff.begin(), diff.end());
            },
            "newer")
        .Method("UpdateWith", &M::UpdateWith, "newer")
        .Method("Save", [](const M& m) { return m.Save(); })
        .Method(
            "Save", [](const M& m, std::optional<std::string> path) { return m.Save(path.value_or("")); }, "path")
        .Method(
            "Save",
            [](const M& m, std::optional<std::string> path, bool pretty) { return m.Save(path.value_or(""), pretty); },
            "path, pretty")
        .Method("DeleteLocal", &M::DeleteLocal)
        .Method("CheckDownloadStrategy", &M::CheckDownloadStrategy);
}

// Name lists are nil or a sequence of names for scripts.
template <class C, BundleNameArray C::*Member>
void NameList(lua::Class<C>& cls, std::string_view name) {
    // Member is a template argument, so the two lambdas capture nothing and each list gets
    // accessors of its own.
    cls.Property(
        name, [](const C& c) { return BundleExtraInfoUtils::ArrayToList(c.*Member); },
        [](C& c, std::optional<std::vector<std::string>> v) {
            // A table makes a new vector instead of overwriting the old one, so whoever still
            // shares the old list keeps it unchanged. Nil stores a null pointer, an empty table a
            // pointer to an empty vector.
            c.*Member = v ? std::make_shared<std::vector<std::string>>(std::move(*v)) : nullptr;
        });
}

// Both classes have the same shape: Parse and ToText for the text form, and name lists that
// scripts read and replace as a whole.
void BindBundleExtraInfo() {
    using Cache = BundleExtraCacheInfo;
    // This is a named variable because NameList takes the class by non-const reference, which a
    // temporary cannot bind to.
    lua::Class<Cache> cache("BundleExtraCacheInfo");
    cache.Constructor<>()
        .Method("ResetCompressToDefault", &Cache::ResetCompressToDefault)
        .Method("ToText", &Cache::ToText)
        .Static("Parse", &Cache::Parse, "text");
    NameList<Cache, &Cache::NotCache>(cache, "NotCache");
    NameList<Cache, &Cache::CacheInScene>(cache, "CacheInScene");
    NameList<Cache, &Cache::CacheAllTime>(cache, "CacheAllTime");
    NameList<Cache, &Cache::NotCompress>(cache, "NotCompress");
    NameList<Cache, &Cache::CompressLZMA>(cache, "CompressLZMA");
    NameList<Cache, &Cache::CompressLZ4>(cache, "CompressLZ4");

    using Package = BundleExtraPackageInfo;
    lua::Class<Package> package("BundleExtraPackageInfo");
    package.Constructor<>().Method("ToText", &Package::ToText).Static("Parse", &Package::Parse, "text");
    // The string is the key that scripts use, and it is spelled differently from the C++ member.
    // Changing it would break scripts that use the present key.
    NameList<Package, &Package::PackagesCategory1>(package, "PackgesCategory1");
    NameList<Package, &Package::PackagesCategory2>(package, "PackgesCategory2");
    NameList<Package, &Package::PackagesCategory3>(package, "PackgesCategory3");

    // ArrayToList copies a sequence (nil stays nil): Lua tables are already lists.
    lua::Class<BundleExtraInfoUtils>("BundleExtraInfoUtils")
        .Static("GetBundleExtraText", &BundleExtraInfoUtils::GetBundleExtraText, "path")
        .Static("GetBundleExtraCacheInfoText", &BundleExtraInfoUtils::GetBundleExtraCacheInfoText)
        .Static("GetBundleExtraPackageInfoText", &BundleExtraInfoUtils::GetBundleExtraPackageInfoText)
        .Static(
            "ArrayToList", [](std::optional<std::vector<lua::LuaRef>> array) { return array; }, "array");
}

}  // namespace

// The binding functions are local to this source file, so a new one reaches scripts only when it
// is called from here.
SALVO_LUA_MODULE(manifest) {
    BindEnums();
    BindRecords();
    BindManifest();
    BindBundleExtraInfo();
}
