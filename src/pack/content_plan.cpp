#include "pack/content_plan.h"

#include <set>

#include "core/defines.h"
#include "pack/pack_names.h"
#include "manifest/xmanifest.h"
#include "util/ghelper.h"

namespace pack {

namespace fs = std::filesystem;

namespace {

class Planner {
public:
    Planner(const PackProject& project, std::string& error) : project_(project), error_(error) {}

    std::optional<ContentPlan> Run() {
        if (!Lua() || !Resources() || !Bundled() || !Scenes()) return std::nullopt;
        for (auto& [name, bundle] : bundles_) plan_.bundles.push_back(std::move(bundle));
        return std::move(plan_);
    }

private:
    // The files of a project folder; `required` folders must exist.
    std::optional<std::vector<SourceFile>> Folder(const std::string& relative, bool required, const char* what) {
        const fs::path folder = project_.root / relative;
        std::error_code ec;
        if (!fs::is_directory(folder, ec)) {
            if (fs::exists(fs::symlink_status(folder, ec))) return Fail(relative + ": not a folder");
            if (required) return Fail(relative + ": missing folder (" + what + ")");
            return std::vector<SourceFile>();
        }
        return ListSourceFiles(folder, relative, error_);
    }

    // Converts to false or to an empty optional, whichever the caller returns.
    struct Failure {
        operator bool() const { return false; }
        template <class T>
        operator std::optional<T>() const { return std::nullopt; }
    };
    Failure Fail(std::string message) {
        error_ = std::move(message);
        return {};
    }

    // Two sources on one fast-index key: the game would find only one of them.
    bool ClaimKey(std::string_view path, const std::string& projectPath) {
        std::string key(FastIndexKey(path));
        auto [it, added] = keys_.emplace(key, projectPath);
        if (added) return true;
        error_ = projectPath + ": shares the manifest key \"" + key + "\" with " + it->second;
        return false;
    }

    // Two files for one name below Resources/. A loose file is also served by its
    // name and installed under it in the device's data folder.
    bool ClaimResource(const std::string& name, const std::string& projectPath, bool served = true) {
        if (auto why = ReservedName(name, served)) {
            error_ = projectPath + ": " + *why;
            return false;
        }
        auto [it, added] = resources_.emplace(name, projectPath);
        if (added) return true;
        error_ = projectPath + ": is stored as " + name + " like " + it->second;
        return false;
    }

    bool Lua() {
        auto files = Folder(Defines::LuaSourcePath, true, "the Lua sources");
        if (!files) return false;
        bool hasEntry = false;
        for (const SourceFile& f : *files) {
            auto module = LuaModuleOf(f.relative);
            if (!module) continue;  // notes and other non-sources beside the scripts
            const std::string projectPath = Defines::LuaSourcePath + "/" + f.relative;
            PlannedFile planned{LuaAssetName(*module), projectPath, f.absolute};
            if (!ClaimKey(planned.name, projectPath) || !ClaimResource(planned.name, projectPath)) return false;
            hasEntry = hasEntry || *module == Defines::LuaEntryFileName;
            plan_.luaModules.push_back(std::move(planned));
        }
        if (!hasEntry)
            return Fail(Defines::LuaSourcePath + "/" + Defines::LuaEntryFileName +
                        ".lua: missing (the entry module)");
        return true;
    }

    bool Resources() {
        auto files = Folder(Defines::ExternResourcePath, false, "");
        if (!files) return false;
        for (const SourceFile& f : *files) {
            const std::string projectPath = Defines::ExternResourcePath + "/" + f.relative;
            if (!ClaimKey(f.relative, projectPath) || !ClaimResource(f.relative, projectPath)) return false;
            plan_.resourceFiles.push_back({f.relative, projectPath, f.absolute});
        }
        return true;
    }

    bool Bundled() {
        auto files = Folder(Defines::AssetBundleSourcePath, false, "");
        if (!files) return false;
        for (const SourceFile& f : *files) {
            const std::string projectPath = Defines::AssetBundleSourcePath + "/" + f.relative;
            if (!ClaimKey(f.relative, projectPath)) return false;
            auto base = BundlePackRule::CalculateBundleNameByPath(f.relative, project_.bundleRules);
            if (!base) {  // DoNotPack: the game loads it from the built-in resources
                if (!ClaimResource(f.relative, projectPath, false)) return false;
                plan_.unpacked.push_back({f.relative, projectPath, f.absolute});
                continue;
            }
            if (base->empty())
                return Fail(projectPath + ": the bundle rules give it no bundle name (put it in a folder)");
            const std::string name = GHelper::Md5Sum(*base);
            auto& bundle = bundles_[name];
            if (!bundle.baseName.empty() && bundle.baseName != *base)
                return Fail(projectPath + ": bundle names \"" + bundle.baseName + "\" and \"" + *base +
                            "\" share one digest");
            // The bundle reader finds entries without regard to case.
            auto [other, fresh] = bundleEntries_.emplace(name + "/" + Lower(f.relative), projectPath);
            if (!fresh) return Fail(projectPath + ": differs only in case from " + other->second + " in one bundle");
            bundle.name = name;
            bundle.baseName = *base;
            bundle.assets.push_back(f);
            if (f.relative.ends_with(kSceneSuffix)) {
                if (!AddScene(SceneName(f.relative), projectPath)) return false;
                plan_.bundledScenes.push_back({SceneName(f.relative), name});
            }
        }
        return true;
    }

    bool Scenes() {
        auto files = Folder(Defines::AssetBundleSceneSourcePath, true, "the scenes");
        if (!files) return false;
        bool hasStart = false;
        for (const SourceFile& f : *files) {
            const std::string projectPath = Defines::AssetBundleSceneSourcePath + "/" + f.relative;
            if (!f.relative.ends_with(kSceneSuffix) || SceneName(f.relative).empty())
                return Fail(projectPath + ": not a scene file (<name>" + kSceneSuffix + ")");
            const std::string name = SceneName(f.relative);
            if (!AddScene(name, projectPath)) return false;
            hasStart = hasStart || name == kStartScene;
            plan_.scenes.push_back({name, projectPath, f.absolute});
        }
        if (!hasStart)
            return Fail(Defines::AssetBundleSceneSourcePath + "/" + kStartScene + kSceneSuffix +
                        ": missing (the start scene)");
        return true;
    }

    static std::string Lower(std::string s) {
        for (char& c : s)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
        return s;
    }

    static std::string SceneName(const std::string& relative) {
        const size_t slash = relative.rfind('/');
        std::string file = slash == std::string::npos ? relative : relative.substr(slash + 1);
        return file.substr(0, file.size() - std::string_view(kSceneSuffix).size());
    }

    // Scenes load by name alone.
    bool AddScene(const std::string& name, const std::string& projectPath) {
        auto [it, added] = sceneNames_.emplace(name, projectPath);
        if (added) return true;
        error_ = projectPath + ": scene \"" + name + "\" is also " + it->second;
        return false;
    }

    const PackProject& project_;
    std::string& error_;
    ContentPlan plan_;
    std::map<std::string, std::string> keys_;        // fast-index key -> project path
    std::map<std::string, std::string> resources_;   // name below Resources/ -> project path
    std::map<std::string, std::string> sceneNames_;  // scene name -> project path
    std::map<std::string, PlannedBundle> bundles_;
    std::map<std::string, std::string> bundleEntries_;  // bundle + "/" + lower-case path -> project path
};

}  // namespace

std::optional<ContentPlan> ContentPlan::Make(const PackProject& project, std::string& error) {
    return Planner(project, error).Run();
}

}  // namespace pack
