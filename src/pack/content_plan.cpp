/*
 * Turns a project's folders into a ContentPlan, or into the first failure met. A Planner walks the
 * Lua, resource, bundled and scene folders in that order, and each file must claim its names in
 * shared maps before it enters the plan. Because the maps span the folders, a clash between two of
 * them is reported against the file that comes later, with the earlier one named beside it.
 * Bundles collect in a map during the walk and are handed over at the end. Apart from atlas
 * descriptions, no file's contents are read.
 */
#include "pack/content_plan.h"

#include <set>

#include <rapidjson/document.h>

#include "core/defines.h"
#include "engine/json_check.h"
#include "manifest/xmanifest.h"
#include "pack/pack_names.h"
#include "util/ghelper.h"

namespace pack {

namespace fs = std::filesystem;

namespace {

class Planner {
public:
    explicit Planner(const PackProject& project) : project_(project) {}

    // Call it once: the bundles and the plan are moved out at the end. On failure the half-filled
    // plan is dropped with the Planner, so the steps need not undo anything.
    util::Result<ContentPlan> Run() {
        if (auto lua = Lua(); !lua) return lua.failure();
        if (auto resources = Resources(); !resources) return resources.failure();
        if (auto bundled = Bundled(); !bundled) return bundled.failure();
        if (auto scenes = Scenes(); !scenes) return scenes.failure();
        // The map is sorted by bundle name, so the bundles' order does not depend on the order in
        // which the files were met.
        for (auto& [name, bundle] : bundles_) plan_.bundles.push_back(std::move(bundle));
        return std::move(plan_);
    }

private:
    // The files of a project folder; `required` folders must exist.
    util::Result<std::vector<SourceFile>> Folder(const std::string& relative, bool required, const char* what) {
        const fs::path folder = project_.root / relative;
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            // symlink_status does not follow links, so a link that leads nowhere is reported as
            // "not a folder" instead of passing for an absent one.
            if (fs::exists(fs::symlink_status(folder, ec))) return util::Failure{relative + ": not a folder"};
            if (required) return util::Failure{relative + ": missing folder (" + what + ")"};
            // An absent optional folder counts as an empty one, so callers need no special case.
            return std::vector<SourceFile>();
        }
        return ListSourceFiles(folder, relative);
    }

    // Two sources on one fast-index key: the game would find only one of them.
    util::Status ClaimKey(std::string_view path, const std::string& projectPath) {
        std::string key(FastIndexKey(path));
        auto [it, added] = keys_.emplace(key, projectPath);
        if (added) return {};
        return util::Failure{projectPath + ": shares the manifest key \"" + key + "\" with " + it->second};
    }

    // Two files for one name below Resources/. A loose file is also served by its
    // name and installed under it in the device's data folder.
    util::Status ClaimResource(const std::string& name, const std::string& projectPath, bool served = true) {
        // Runs for files outside the manifest too, with served false, because the name "manifest"
        // is refused for them as well.
        if (auto why = ReservedName(name, served)) return util::Failure{projectPath + ": " + *why};
        auto [it, added] = resources_.emplace(name, projectPath);
        if (!added) return util::Failure{projectPath + ": is stored as " + name + " like " + it->second};
        // Phones' file systems may not tell such names apart: one would overwrite the other.
        auto [other, fresh] = foldedResources_.emplace(Lower(name), projectPath);
        if (!fresh)
            return util::Failure{projectPath + ": its name differs only in case from " + other->second +
                                 " (stored as " + name + ")"};
        return {};
    }

    // Both claims of a listed file, the key first.
    util::Status ClaimKeyAndResource(const std::string& name, const std::string& projectPath) {
        if (auto key = ClaimKey(name, projectPath); !key) return key;
        return ClaimResource(name, projectPath);
    }

    util::Status Lua() {
        auto files = Folder(Defines::LuaSourcePath, true, "the Lua sources");
        if (!files) return files.failure();
        bool hasEntry = false;
        for (const SourceFile& f : *files) {
            // The folder separator becomes a dot, so "a/b.lua" and "a.b.lua" are both module "a.b"
            // and get one hashed name. ClaimKey then refuses the second.
            auto module = LuaModuleOf(f.relative);
            if (!module) continue;  // notes and other non-sources beside the scripts
            const std::string projectPath = Defines::LuaSourcePath + "/" + f.relative;
            PlannedFile planned{LuaAssetName(*module), projectPath, f.absolute};
            if (auto claimed = ClaimKeyAndResource(planned.name, projectPath); !claimed) return claimed;
            // A module in a subfolder carries the folder in its name, as in "sub.x", so just a
            // source at the top of the Lua folder can be the entry.
            hasEntry = hasEntry || *module == Defines::LuaEntryFileName;
            plan_.luaModules.push_back(std::move(planned));
        }
        if (!hasEntry)
            return util::Failure{Defines::LuaSourcePath + "/" + Defines::LuaEntryFileName +
                                 ".lua: missing (the entry module)"};
        return {};
    }

    util::Status Resources() {
        auto files = Folder(Defines::ExternResourcePath, false, "");
        if (!files) return files.failure();
        for (const SourceFile& f : *files) {
            const std::string projectPath = Defines::ExternResourcePath + "/" + f.relative;
            if (auto claimed = ClaimKeyAndResource(f.relative, projectPath); !claimed) return claimed;
            plan_.resourceFiles.push_back({f.relative, projectPath, f.absolute});
        }
        return {};
    }

    util::Status Bundled() {
        auto files = Folder(Defines::AssetBundleSourcePath, false, "");
        if (!files) return files.failure();
        for (const SourceFile& f : *files)
            if (auto added = AddBundled(f); !added) return added;
        return {};
    }

    // One file of the bundled-resources folder: into its bundle, or among the
    // built-in resources when the rules leave it unpacked.
    util::Status AddBundled(const SourceFile& f) {
        const std::string projectPath = Defines::AssetBundleSourcePath + "/" + f.relative;
        // Claimed before the rules are applied, so packed and unpacked assets alike share the key
        // space with Lua modules and loose files.
        if (auto key = ClaimKey(f.relative, projectPath); !key) return key;
        auto base = BundlePackRule::CalculateBundleNameByPath(f.relative, project_.bundleRules);
        if (!base) {  // DoNotPack: the game loads it from the built-in resources
            if (auto claimed = ClaimResource(f.relative, projectPath, false); !claimed) return claimed;
            plan_.unpacked.push_back({f.relative, projectPath, f.absolute});
            return {};
        }
        // A missing name means "do not pack", an empty one means the rules found none. Refusing
        // the empty one also lets an empty baseName below mark a bundle that was just created.
        if (base->empty())
            return util::Failure{projectPath + ": the bundle rules give it no bundle name (put it in a folder)"};
        const std::string name = GHelper::Md5Sum(*base);
        // Creates the bundle on its first asset; later assets with the same base name join it.
        auto& bundle = bundles_[name];
        if (!bundle.baseName.empty() && bundle.baseName != *base)
            return util::Failure{projectPath + ": bundle names \"" + bundle.baseName + "\" and \"" + *base +
                                 "\" share one digest"};
        // The bundle reader finds entries without regard to case.
        auto [other, fresh] = bundleEntries_.emplace(name + "/" + Lower(f.relative), projectPath);
        if (!fresh)
            return util::Failure{projectPath + ": differs only in case from " + other->second + " in one bundle"};
        bundle.name = name;
        bundle.baseName = *base;
        bundle.assets.push_back(f);
        if (f.relative.ends_with(kSceneSuffix)) {
            // Bundled scenes claim their names in the same maps as the scenes of the package, so
            // one name cannot stand for both.
            if (auto scene = AddScene(SceneName(f.relative), projectPath); !scene) return scene;
            plan_.bundledScenes.push_back({SceneName(f.relative), name});
        }
        // The atlas file is already among the bundle's assets; this adds its entry for the
        // manifest.
        if (f.relative.ends_with(kAtlasSuffix))
            if (auto atlas = AddAtlas(f, projectPath, name); !atlas) return atlas;
        return {};
    }

    // The atlas's tag (its "tag", else its file name) and optional "packable" paths.
    util::Status AddAtlas(const SourceFile& f, const std::string& projectPath, const std::string& bundle) {
        auto bytes = ReadSourceFile(f.absolute, projectPath);
        if (!bytes) return bytes.failure();
        rapidjson::Document doc;
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        // The length is passed because the file's bytes do not end in a null character.
        doc.Parse(text.data(), text.size());
        if (doc.HasParseError() || !doc.IsObject()) {
            // Valid JSON that is not an object has no error offset, so the report points at the
            // start of the text.
            const auto at = engine::json::At(text, doc.HasParseError() ? doc.GetErrorOffset() : 0, "");
            return util::Failure{projectPath + ":" + std::to_string(at.line) + ":" + std::to_string(at.column) +
                                 ": not a sprite atlas description"};
        }
        BundledAtlas atlas;
        // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
        // "ui/bg.spriteatlas" gives the file "bg.spriteatlas" and the default tag "bg".
        const std::string file = f.relative.substr(f.relative.rfind('/') + 1);
        atlas.tag = file.substr(0, file.size() - std::string_view(kAtlasSuffix).size());
        if (auto tag = doc.FindMember("tag"); tag != doc.MemberEnd()) {
            if (!tag->value.IsString() || tag->value.GetStringLength() == 0)
                return util::Failure{projectPath + ": \"tag\" is not a name"};
            atlas.tag = tag->value.GetString();
        }
        if (auto packable = doc.FindMember("packable"); packable != doc.MemberEnd()) {
            if (!packable->value.IsArray()) return util::Failure{projectPath + ": \"packable\" is not a list of paths"};
            // Set before the loop, so an empty list in the file stays distinct from no list at
            // all.
            atlas.packable.emplace();
            for (const auto& path : packable->value.GetArray()) {
                if (!path.IsString()) return util::Failure{projectPath + ": \"packable\" is not a list of paths"};
                atlas.packable->push_back(path.GetString());
            }
        }
        // Tags are unique across all bundles, not within one, and are compared with case.
        auto [it, added] = atlasTags_.emplace(atlas.tag, projectPath);
        if (!added)
            return util::Failure{projectPath + ": sprite atlas tag \"" + atlas.tag + "\" is also " + it->second};
        atlas.realName = f.relative;
        atlas.bundle = bundle;
        plan_.bundledAtlases.push_back(std::move(atlas));
        return {};
    }

    util::Status Scenes() {
        auto files = Folder(Defines::AssetBundleSceneSourcePath, true, "the scenes");
        if (!files) return files.failure();
        bool hasStart = false;
        for (const SourceFile& f : *files) {
            const std::string projectPath = Defines::AssetBundleSceneSourcePath + "/" + f.relative;
            // The suffix test comes first because SceneName cuts off the suffix's length without
            // looking. A file named just ".scene.json" passes that test but leaves an empty name,
            // so it is refused too.
            if (!f.relative.ends_with(kSceneSuffix) || SceneName(f.relative).empty())
                return util::Failure{projectPath + ": not a scene file (<name>" + kSceneSuffix + ")"};
            const std::string name = SceneName(f.relative);
            if (auto scene = AddScene(name, projectPath); !scene) return scene;
            // The name ignores subfolders, so "sub/Loader.scene.json" counts as the start scene. A
            // bundled scene does not, as this loop sees the scene folder alone.
            hasStart = hasStart || name == kStartScene;
            plan_.scenes.push_back({name, projectPath, f.absolute});
        }
        if (!hasStart)
            return util::Failure{Defines::AssetBundleSceneSourcePath + "/" + kStartScene + kSceneSuffix +
                                 ": missing (the start scene)"};
        return {};
    }

    // Changes the letters A to Z only, by adding 32 ('A' 65 becomes 'a' 97). Other bytes, such as
    // those of UTF-8 letters, stay as they are.
    static std::string Lower(std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return s;
    }

    // "ui/Shop.scene.json" gives "Shop". The path must end in the scene suffix; both callers test
    // that first.
    static std::string SceneName(const std::string& relative) {
        const size_t slash = relative.rfind('/');
        std::string file = slash == std::string::npos ? relative : relative.substr(slash + 1);
        return file.substr(0, file.size() - std::string_view(kSceneSuffix).size());
    }

    // Scenes load by name alone.
    util::Status AddScene(const std::string& name, const std::string& projectPath) {
        // The exact name is tried first, so a clash in the folded map can only be a difference in
        // case.
        auto [it, added] = sceneNames_.emplace(name, projectPath);
        if (!added) return util::Failure{projectPath + ": scene \"" + name + "\" is also " + it->second};
        auto [other, fresh] = foldedScenes_.emplace(Lower(name), projectPath);
        if (!fresh)
            return util::Failure{projectPath + ": scene \"" + name + "\" differs only in case from " + other->second};
        return {};
    }

    // Held by reference, so the project must outlive the Planner; Make uses the Planner within one
    // expression.
    const PackProject& project_;
    ContentPlan plan_;
    std::map<std::string, std::string> keys_;        // fast-index key -> project path
    std::map<std::string, std::string> resources_;   // name below Resources/ -> project path
    std::map<std::string, std::string> foldedResources_;  // the same, by lower-case name
    std::map<std::string, std::string> sceneNames_;  // scene name -> project path
    std::map<std::string, std::string> foldedScenes_;  // lower-case scene name -> project path
    std::map<std::string, std::string> atlasTags_;     // sprite atlas tag -> project path
    // Keyed by the digest of the base name, which is also the name field of the finished bundle.
    std::map<std::string, PlannedBundle> bundles_;
    std::map<std::string, std::string> bundleEntries_;  // bundle + "/" + lower-case path -> project path
};

}  // namespace

util::Result<ContentPlan> ContentPlan::Make(const PackProject& project) { return Planner(project).Run(); }

}  // namespace pack
