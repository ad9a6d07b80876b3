/*
 * Builds the package once and then maps each edited source to the piece of the package it becomes.
 * Plan reads the settings and the file list, Index turns that plan into a table from project path
 * to target, and Rebuild packs everything and records a digest per source. Update compares the
 * hinted files with those digests. It rewrites single files or bundles while the table keeps its
 * shape, and falls back to Rebuild when it does not. plan_ must be current before Index or Shape
 * is called, and sources_ describes what the package was last brought in step with.
 */
#include "dev/dev_package.h"

#include <algorithm>
#include <fstream>
#include <set>

#include "core/defines.h"
#include "pack/bundle_build.h"
#include "pack/pack_names.h"
#include "pack/salvo_pack.h"
#include "pack/source_tree.h"

namespace dev {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSettingsFile = "settings.json";

// FNV-1a: only tells one content from another.
uint64_t Digest(const std::vector<uint8_t>& bytes) {
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    // Mixes the length in as well as the bytes.
    return h ^ bytes.size();
}

// Files that steer the build without being packed as sources; a change in one of them leads to a
// full rebuild.
std::vector<std::string> BuildFiles() {
    return {pack::kProjectFileName, Defines::BundleExtraCacheInfoPath(), Defines::BundleExtraPackageInfoPath()};
}

// Keeps messages short by naming three at most: five names a to e give "a, b, c and 2 more".
std::string List(const std::vector<std::string>& names) {
    std::string text;
    for (size_t i = 0; i < names.size() && i < 3; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > 3) text += " and " + std::to_string(names.size() - 3) + " more";
    return text;
}

}  // namespace

// Reads the whole file, so the result depends on content alone and not on time stamps. An empty
// file gives a value other than 0, which keeps it apart from a missing one.
uint64_t FileDigest(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return 0;
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return Digest(bytes);
}

// Both paths are made absolute, so a later change of the working directory does not matter. Plan
// has to come first because Rebuild indexes the sources from plan_.
util::Result<std::unique_ptr<DevPackage>> DevPackage::Create(const fs::path& project, const fs::path& work) {
    std::unique_ptr<DevPackage> package(new DevPackage(fs::absolute(project), fs::absolute(work)));
    if (auto planned = package->Plan(); !planned) return planned.failure();
    if (auto built = package->Rebuild(); !built) return built.failure();
    return package;
}

// Both members are replaced only after loading and planning have succeeded; a failure leaves the
// previous settings and plan in use.
util::Status DevPackage::Plan() {
    auto settings = pack::PackProject::Load(project_);
    if (!settings) return settings.failure();
    auto plan = pack::ContentPlan::Make(*settings);
    if (!plan) return plan.failure();
    settings_ = std::move(*settings);
    plan_ = std::move(*plan);
    return {};
}

// Index reads plan_, so a Plan must have gone through before. Index leaves the digests at 0, and
// TakeDigests fills them in right after.
util::Status DevPackage::Rebuild() {
    pack::PackOptions options;
    options.project = project_.string();
    options.out = work_.string();
    auto summary = pack::SalvoPack::Build(options);
    if (!summary) return summary.failure();
    sources_ = Index();
    TakeDigests();
    return {};
}

// A build settings file that does not exist is recorded with digest 0, so creating it later counts
// as a change.
void DevPackage::TakeDigests() {
    for (auto& [path, source] : sources_) source.digest = FileDigest(project_ / path);
    buildFiles_.clear();
    for (const std::string& file : BuildFiles()) buildFiles_[file] = FileDigest(project_ / file);
}

// Makes the table from plan_ with all digests at 0; callers fill them in or carry them over. If
// two groups name the same project path, the one entered last wins.
std::map<std::string, DevPackage::Source> DevPackage::Index() const {
    std::map<std::string, Source> index;
    auto source = [](ChangeKind kind, std::string target) {
        Source s;
        s.kind = kind;
        s.target = std::move(target);
        return s;
    };
    // The slash belongs to the prefix that is cut off, so what remains is relative:
    // "demo/greeting.lua" for the module "demo.greeting".
    const std::string luaRoot = Defines::LuaSourcePath + "/";
    for (const pack::PlannedFile& f : plan_.luaModules) {
        Source s = source(ChangeKind::Script, f.name);
        s.module = pack::LuaModuleOf(std::string_view(f.projectPath).substr(luaRoot.size())).value_or("");
        index[f.projectPath] = s;
    }
    for (const auto* files : {&plan_.resourceFiles, &plan_.unpacked})
        for (const pack::PlannedFile& f : *files)
            index[f.projectPath] = source(ChangeKind::Resource, "Resources/" + f.name);
    for (const pack::PlannedBundle& b : plan_.bundles)
        for (const pack::SourceFile& asset : b.assets) {
            Source s = source(ChangeKind::Bundle, b.name);
            s.bundleBase = b.baseName;
            // A scene inside a bundle keeps its bare name, without folder and suffix, so the
            // session can tell whether that scene is on screen.
            if (asset.relative.ends_with(pack::kSceneSuffix)) {
                const std::string file = fs::path(asset.relative).filename().string();
                s.scene = file.substr(0, file.size() - std::string_view(pack::kSceneSuffix).size());
            }
            index[Defines::AssetBundleSourcePath + "/" + asset.relative] = s;
        }
    for (const pack::PlannedScene& planned : plan_.scenes) {
        Source s = source(ChangeKind::Scene, "Scenes/" + planned.name + pack::kSceneSuffix);
        s.scene = planned.name;
        index[planned.projectPath] = s;
    }
    // The settings file is optional and looked for on each call, so creating or deleting it shows
    // up as a source added or removed.
    std::error_code ec;
    if (fs::is_regular_file(project_ / kSettingsFile, ec))
        index[kSettingsFile] = source(ChangeKind::Settings, kSettingsFile);
    return index;
}

// What the manifest is made of: which sources become what, and the atlases' tags.
std::string DevPackage::Shape() const {
    // One line per source and per atlas, in a fixed order since the index is sorted by path.
    // Digests are left out, so editing a file's content alone does not alter the text.
    std::string shape;
    for (const auto& [path, s] : Index())
        shape += path + '\t' + std::to_string(static_cast<int>(s.kind)) + '\t' + s.target + '\n';
    // An atlas without a packable list counts as 0.
    for (const pack::BundledAtlas& a : plan_.bundledAtlases)
        shape += a.tag + '\t' + a.realName + '\t' + a.bundle + '\t' +
                 std::to_string(a.packable ? a.packable->size() : 0) + '\n';
    return shape;
}

// The temporary file lies beside its target, so the rename stays within one folder. That folder
// must exist already, as none is created here.
util::Status DevPackage::Write(const std::string& packagePath, const std::vector<uint8_t>& bytes) const {
    const fs::path target = packageDir() / packagePath;
    const fs::path temporary = target.string() + ".dev-new";
    {
        // The inner block closes the stream before the file is renamed.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out) return util::Failure{"package/" + packagePath + ": cannot write it"};
    }
    // A rename: a reader that has the old file open keeps reading the old file.
    std::error_code ec;
    fs::rename(temporary, target, ec);
    if (ec) return util::Failure{"package/" + packagePath + ": cannot replace it: " + ec.message()};
    return {};
}

// Packs the one bundle again from the current settings_ and plan_. The name is the manifest name,
// not the base name the rules gave.
util::Status DevPackage::WriteBundle(const std::string& name) {
    for (const pack::PlannedBundle& b : plan_.bundles) {
        if (b.name != name) continue;
        auto archive = pack::BuildBundleArchive(settings_, b);
        if (!archive) return archive.failure();
        return Write("StreamingAssets/bundle/" + name, *archive);
    }
    return util::Failure{"bundle " + name + ": not in the build any more"};
}

// Whether the hinted paths could change the file list or the atlases' tags: a new
// file or folder, a source gone, an atlas or a build settings file touched.
bool DevPackage::NeedsPlan(const std::set<std::string>& hinted) const {
    const std::vector<std::string> buildFiles = BuildFiles();
    for (const std::string& path : hinted) {
        std::error_code ec;
        const bool exists = fs::exists(project_ / path, ec);
        if (!sources_.count(path)) {
            if (exists) return true;
            // A path that is neither a source nor on disk, such as a short-lived temporary file,
            // needs no plan, but a deleted build settings file does.
            if (std::find(buildFiles.begin(), buildFiles.end(), path) != buildFiles.end()) return true;
        } else if (!exists || path.ends_with(pack::kAtlasSuffix)) {
            return true;
        }
    }
    // Known sources that still exist can only have new content, which the digests in Update find
    // without a plan.
    return false;
}

util::Result<PackageUpdate> DevPackage::Update(const std::vector<std::string>& paths, bool everything) {
    std::set<std::string> hinted(paths.begin(), paths.end());
    // What an earlier failed plan left behind joins this batch. The flag is needed besides the
    // paths, since a call for everything may have come with no paths at all.
    everything = everything || retryEverything_;
    hinted.insert(retry_.begin(), retry_.end());
    const bool planAgain = everything || !retry_.empty() || NeedsPlan(hinted);
    std::map<std::string, Source> old = sources_;
    std::map<std::string, Source> index = old;
    PackageUpdate update;
    if (planAgain) {
        // Taken before Plan replaces plan_, which Shape reads.
        const std::string oldShape = Shape();
        if (auto planned = Plan(); !planned) {
            // Looked at again with the next batch, which may hold only the file that mends the build.
            retry_ = hinted;
            retryEverything_ = everything;
            return planned.failure();
        }
        index = Index();
        std::vector<std::string> added, removed, settingsChanged;
        for (const auto& [path, s] : index)
            if (!old.count(path)) added.push_back(path);
        for (const auto& [path, s] : old)
            if (!index.count(path)) removed.push_back(path);
        for (const auto& [file, digest] : buildFiles_)
            if (FileDigest(project_ / file) != digest) settingsChanged.push_back(file);
        // Shape finds what the path lists miss. If an atlas file stays in place but its tag goes
        // from "icons" to "badges", nothing is added or removed, yet the two texts differ.
        if (!added.empty() || !removed.empty() || !settingsChanged.empty() || Shape() != oldShape) {
            retry_.clear();
            retryEverything_ = false;
            if (!added.empty()) update.rebuiltWhy = "added " + List(added);
            if (!removed.empty())
                update.rebuiltWhy += (update.rebuiltWhy.empty() ? "removed " : "; removed ") + List(removed);
            if (!settingsChanged.empty())
                update.rebuiltWhy += (update.rebuiltWhy.empty() ? "" : "; ") + List(settingsChanged) + " changed";
            if (update.rebuiltWhy.empty()) update.rebuiltWhy = "a sprite atlas changed its tag";
            if (auto rebuilt = Rebuild(); !rebuilt) return rebuilt.failure();
            // Rebuild has already refilled sources_ with fresh digests, so the local index is
            // dropped.
            return update;
        }
    }
    retry_.clear();
    retryEverything_ = false;

    std::set<std::string> candidates;
    if (everything) {
        for (const auto& [path, s] : index) candidates.insert(path);
    } else {
        // Hinted folders and files that are not part of the build fall away here.
        for (const std::string& path : hinted)
            if (index.count(path)) candidates.insert(path);
    }
    std::set<std::string> bundles;
    for (const std::string& path : candidates) {
        Source& s = index[path];
        // A table made by a new plan has digests of 0, so the recorded one is fetched first. The
        // path is sure to be in the old table, since any difference in paths has led to a rebuild
        // above.
        s.digest = old[path].digest;
        const uint64_t digest = FileDigest(project_ / path);
        if (digest == s.digest) continue;  // saved without a change, or seen already
        SourceChange change;
        change.kind = s.kind;
        change.projectPath = path;
        change.module = s.module;
        change.scene = s.scene;
        if (s.kind == ChangeKind::Bundle) {
            change.bundle = s.target;
            change.bundleBase = s.bundleBase;
            change.asset = path;
            // A set, so three changed assets of one bundle give three changes but a single new
            // archive.
            bundles.insert(s.target);
        } else {
            auto bytes = pack::ReadSourceFile(project_ / path, path);
            if (!bytes) return bytes.failure();
            if (s.kind == ChangeKind::Script) {
                // The module loader reads the built-in copy; the packaged data folder holds one too.
                if (auto w = Write("Resources/" + s.target, *bytes); !w) return w.failure();
                if (auto w = Write("StreamingAssets/" + s.target, *bytes); !w) return w.failure();
            } else if (auto w = Write(s.target, *bytes); !w) {
                return w.failure();
            }
        }
        s.digest = digest;
        update.changes.push_back(std::move(change));
    }
    for (const std::string& name : bundles) {
        std::error_code ec;
        if (!fs::exists(packageDir() / "StreamingAssets/bundle" / name, ec)) {
            // Not shipped in the package: the game downloads it, so the build has to publish it anew.
            update.rebuiltWhy = "bundle " + name + " is downloaded by the game";
            if (auto rebuilt = Rebuild(); !rebuilt) return rebuilt.failure();
            // rebuiltWhy is set, so the caller goes by the rebuild even though changes may hold
            // entries already.
            return update;
        }
        if (auto written = WriteBundle(name); !written) return written.failure();
        update.bundles.push_back(name);
    }
    // Sources not looked at keep their recorded digest. After a new plan it would otherwise stay
    // 0, and the next look would take each of them for changed.
    for (auto& [path, s] : index)
        if (!candidates.count(path)) s.digest = old[path].digest;
    // Stored only once the writes have gone through. After a failure the old digests remain, so
    // the next look at those paths finds the change again.
    sources_ = std::move(index);
    return update;
}

}  // namespace dev
