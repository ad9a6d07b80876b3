#pragma once
// The app package `salvo dev` runs: built from the project folder by the content
// builder (the same manifest, bundles and names as `salvo-pack`), then kept in
// step with the folder. A changed source rewrites only what it becomes in the
// package (a script file, one bundle, a scene, the settings); a file added,
// removed or renamed, or a change to the build settings, builds it all anew,
// since the manifest changes. Contents are compared, so a save that changed
// nothing, or a second event for one save, changes nothing.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pack/content_plan.h"
#include "pack/pack_project.h"
#include "util/result.h"

namespace dev {

enum class ChangeKind { Script, Resource, Bundle, Scene, Settings };

struct SourceChange {
    ChangeKind kind = ChangeKind::Script;
    std::string projectPath;  // "Assets/Code/Lua/demo/greeting.lua"
    std::string module;       // Script: "demo.greeting"
    std::string bundle;       // Bundle: the manifest name
    std::string bundleBase;   // Bundle: the name the rules gave ("config")
    std::string scene;        // Scene, or a scene inside a bundle: its name ("Battle01")
    std::string asset;        // Bundle: the asset's name inside the bundle (its project path)
};

struct PackageUpdate {
    std::vector<SourceChange> changes;  // each changed source once, in project-path order
    std::vector<std::string> bundles;   // manifest names of the bundles written anew
    std::string rebuiltWhy;             // not empty: the whole package was built anew, and why
};

class DevPackage {
public:
    // Builds the package of `project` below `work` (work/package). A failure naming
    // the file when the project cannot be built.
    static util::Result<std::unique_ptr<DevPackage>> Create(const std::filesystem::path& project,
                                                            const std::filesystem::path& work);

    std::filesystem::path packageDir() const { return work_ / "package"; }
    const std::filesystem::path& projectDir() const { return project_; }
    const pack::ContentPlan& plan() const { return plan_; }

    // Looks at the given project paths (every source with `everything`) and writes
    // what changed into the package. A failure naming the file leaves the package
    // as it was.
    util::Result<PackageUpdate> Update(const std::vector<std::string>& paths, bool everything);

    // Builds the whole package anew, as at the start.
    util::Status Rebuild();

private:
    DevPackage(std::filesystem::path project, std::filesystem::path work)
        : project_(std::move(project)), work_(std::move(work)) {}

    struct Source {
        ChangeKind kind = ChangeKind::Script;
        std::string target;  // the package path it becomes ("Resources/files/<md5>"); bundles: the bundle's name
        std::string module, bundleBase, scene;
        uint64_t digest = 0;
    };

    util::Status Plan();
    bool NeedsPlan(const std::set<std::string>& hinted) const;
    util::Status Write(const std::string& packagePath, const std::vector<uint8_t>& bytes) const;
    util::Status WriteBundle(const std::string& name);
    std::map<std::string, Source> Index() const;
    std::string Shape() const;
    void TakeDigests();

    std::filesystem::path project_, work_;
    pack::PackProject settings_;
    pack::ContentPlan plan_;
    std::map<std::string, Source> sources_;       // by project path
    std::map<std::string, uint64_t> buildFiles_;  // the build settings' files and their digests
    std::set<std::string> retry_;                 // paths seen while the project did not build
    bool retryEverything_ = false;
};

// The digest `salvo dev` tells contents apart by; 0 for a file that cannot be read.
uint64_t FileDigest(const std::filesystem::path& file);

}  // namespace dev
