#include "pack/salvo_pack.h"

#include <algorithm>
#include <filesystem>
#include <limits>

#include "core/defines.h"
#include "core/game_config.h"
#include "core/glog.h"
#include "pack/app_archive.h"
#include "pack/bundle_zip.h"
#include "pack/content_plan.h"
#include "pack/pack_names.h"
#include "pack/pack_project.h"
#include "pack/staged_output.h"
#include "manifest/xmanifest.h"
#include "util/ghelper.h"

namespace pack {

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

constexpr const char* kPackage = "package";
constexpr const char* kRelease = "release";
constexpr const char* kSettingsFile = "settings.json";
constexpr const char* kVersionFile = "version.json";

std::string LastElement(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

class Builder {
public:
    Builder(const PackOptions& options, const PackProject& project, const ContentPlan& plan, StagedOutput& out,
            const SalvoPack::Progress& progress)
        : options_(options), project_(project), plan_(plan), out_(out), progress_(progress) {
        total_ = plan.luaModules.size() + plan.resourceFiles.size() + plan.unpacked.size() + plan.bundles.size() +
                 plan.scenes.size() + 1;
        platformRoot_ = std::string(kRelease) + "/" + options.platform + "/";
    }

    bool Run(int32_t versionCode, PackSummary& summary) {
        auto manifest = XManifest::XManifestInfo::Init();
        for (const PlannedFile& f : plan_.luaModules) {
            // The module loader of the package reads the packaged data folder; the
            // manifest (location Resource) serves the copy among the built-in resources.
            auto bytes = Read(f);
            if (!bytes || !Put(std::string(kPackage) + "/StreamingAssets/" + f.name, *bytes) ||
                !AddFile(f, *bytes, manifest))
                return false;
        }
        for (const PlannedFile& f : plan_.resourceFiles) {
            auto bytes = Read(f);
            if (!bytes || !AddFile(f, *bytes, manifest)) return false;
        }
        for (const PlannedFile& f : plan_.unpacked) {
            auto bytes = Read(f);
            if (!bytes || !Put(std::string(kPackage) + "/Resources/" + f.name, *bytes)) return false;
            Done(f.projectPath);
        }
        for (const PlannedBundle& b : plan_.bundles)
            if (!AddBundle(b, manifest)) return false;
        AddBundledScenes(manifest);
        for (const PlannedScene& s : plan_.scenes) {
            auto bytes = ReadSourceFile(s.source, s.projectPath, error_);
            if (!bytes || !Put(std::string(kPackage) + "/Scenes/" + s.name + kSceneSuffix, *bytes)) return false;
            Done(s.projectPath);
        }
        if (!CopySettings()) return false;

        manifest.bundleRules = project_.bundleRules;
        std::sort(manifest.files.begin(), manifest.files.end(),
                  [](const auto& a, const auto& b) { return a->name < b->name; });
        const std::string json = manifest.ToJson(false);
        // The bytes, not the text: CrcHash of a text folds non-ASCII characters to '?'.
        const uint32_t checksum =
            GHelper::CrcHash(std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
        if (!Put(std::string(kPackage) + "/Resources/" + std::string(XManifest::name), json) ||
            !Put(std::string(kPackage) + "/StreamingAssets/" + std::string(XManifest::name), json) ||
            !Put(platformRoot_ + std::string(XManifest::name) + "." + std::to_string(checksum), json))
            return false;
        if (!PutVersion(versionCode, checksum)) return false;
        Done(std::string(XManifest::name));

        summary.luaModules = plan_.luaModules.size();
        summary.files = manifest.files.size();
        summary.bundles = manifest.packs.size();
        summary.scenes = plan_.scenes.size();
        summary.manifestChecksum = checksum;
        return true;
    }

    const std::string& error() const { return error_; }

private:
    std::optional<Bytes> Read(const PlannedFile& f) { return ReadSourceFile(f.source, f.projectPath, error_); }

    bool Put(const std::string& relative, std::span<const uint8_t> bytes) {
        return out_.Write(relative, bytes, error_);
    }
    bool Put(const std::string& relative, std::string_view text) { return out_.Write(relative, text, error_); }

    void Done(const std::string& item) {
        ++done_;
        if (progress_) progress_(done_, total_, item);
    }

    // The server copy: the content itself, or a ZIP archive holding it. Sets the entry's
    // checksum (of the content), compression and size (of what is downloaded).
    bool Publish(XManifest::Entry& entry, const std::string& serverPath, std::span<const uint8_t> content,
                 bool zip, const std::string& shown) {
        entry.checksum = GHelper::CrcHash(content);
        entry.compressionType = zip ? XManifest::CompressionType::Zip : XManifest::CompressionType::None;
        Bytes archive;
        if (zip && GHelper::CompressBytes(LastElement(entry.name), content, archive) == 0) {
            error_ = shown + ": cannot compress it";
            return false;
        }
        const size_t size = zip ? archive.size() : content.size();
        if (size > std::numeric_limits<uint32_t>::max()) {
            error_ = shown + ": larger than 4 GiB";
            return false;
        }
        entry.size = static_cast<uint32_t>(size);
        const std::string target = serverPath + "." + std::to_string(entry.checksum);
        return zip ? Put(target, archive) : Put(target, content);
    }

    bool AddFile(const PlannedFile& f, const Bytes& bytes, XManifest::XManifestInfo& manifest) {
        auto entry = std::make_shared<XManifest::File>();
        entry->name = f.name;
        entry->location = XManifest::Location::Resource;
        if (!Put(std::string(kPackage) + "/Resources/" + f.name, bytes) ||
            !Publish(*entry, platformRoot_ + f.name, bytes, project_.IsZipFile(f.projectPath), f.projectPath))
            return false;
        manifest.files.push_back(std::move(entry));
        Done(f.projectPath);
        return true;
    }

    bool AddBundle(const PlannedBundle& b, XManifest::XManifestInfo& manifest) {
        std::vector<BundleEntry> entries;
        auto pack = std::make_shared<XManifest::Pack>();
        pack->name = b.name;
        for (const SourceFile& asset : b.assets) {
            const std::string projectPath = Defines::AssetBundleSourcePath + "/" + asset.relative;
            auto bytes = ReadSourceFile(asset.absolute, projectPath, error_);
            if (!bytes) return false;
            entries.push_back({projectPath, std::move(*bytes)});
            pack->files.push_back(asset.relative);
        }
        std::string why;
        auto archive = ZipBundle(entries, project_.IsStoredBundle(b.name), why);
        if (!archive) {
            error_ = "bundle " + b.baseName + " (" + b.name + "): " + why;
            return false;
        }
        XManifest::SetupBundleCacheType(*pack, project_.notCache, project_.cacheInScene, project_.cacheAllTime);
        XManifest::SetupBundlePackageType(*pack, project_.category1, project_.category2, project_.category3);
        // Background categories are not shipped: the game fetches them into its data folder.
        const bool shipped = pack->packageType == XManifest::PackageType::None;
        pack->location = shipped ? XManifest::Location::Streaming : XManifest::Location::Data;
        const std::string shown = "bundle " + b.baseName;
        if ((shipped && !Put(std::string(kPackage) + "/StreamingAssets/bundle/" + b.name, *archive)) ||
            !Publish(*pack, platformRoot_ + "bundle/" + b.name, *archive, project_.IsZipBundle(b.name), shown))
            return false;
        manifest.packs.push_back(std::move(pack));
        Done(shown);
        return true;
    }

    void AddBundledScenes(XManifest::XManifestInfo& manifest) {
        for (const BundledScene& s : plan_.bundledScenes) {
            auto pack = std::find_if(manifest.packs.begin(), manifest.packs.end(),
                                     [&](const auto& p) { return p->name == s.bundle; });
            auto scene = std::make_shared<XManifest::Scene>();
            scene->name = s.name;
            scene->bundle = s.bundle;
            scene->location = (*pack)->location;
            scene->cacheType = (*pack)->cacheType;
            scene->packageType = (*pack)->packageType;
            manifest.scenes.push_back(std::move(scene));
        }
    }

    bool CopySettings() {
        const fs::path settings = project_.root / kSettingsFile;
        std::error_code ec;
        if (!fs::exists(settings, ec)) return true;
        auto bytes = ReadSourceFile(settings, kSettingsFile, error_);
        return bytes && Put(std::string(kPackage) + "/" + kSettingsFile, *bytes);
    }

    bool PutVersion(int32_t versionCode, uint32_t checksum) {
        GameConfig::VersionInfo version(versionCode);
        // The game checks the android value on every platform.
        version.ManifestChecksumGroup.android = checksum;
        if (options_.platform == "ios") version.ManifestChecksumGroup.ios = checksum;
        version.ResRoot = options_.resRoot;
        if (!version.ResRoot.empty() && version.ResRoot.back() != '/') version.ResRoot += '/';
        return Put(std::string(kRelease) + "/" + kVersionFile, version.ToJson() + "\n");
    }

    const PackOptions& options_;
    const PackProject& project_;
    const ContentPlan& plan_;
    StagedOutput& out_;
    const SalvoPack::Progress& progress_;
    std::string platformRoot_;
    std::string error_;
    size_t done_ = 0;
    size_t total_ = 0;
};

std::optional<int32_t> CheckOptions(const PackOptions& options, std::string& error) {
    std::error_code ec;
    if (options.project.empty() || !fs::is_directory(options.project, ec)) {
        error = (options.project.empty() ? std::string("(none)") : options.project) + ": no such project folder";
        return std::nullopt;
    }
    if (options.out.empty()) {
        error = "no output folder given";
        return std::nullopt;
    }
    // A build inside the sources would be packed by the next one.
    const fs::path assets = fs::weakly_canonical(fs::path(options.project) / "Assets", ec);
    const fs::path out = fs::weakly_canonical(options.out, ec);
    const auto rel = out.lexically_relative(assets);
    if (!rel.empty() && *rel.begin() != "..") {
        error = options.out + ": the output folder lies inside the project's Assets folder";
        return std::nullopt;
    }
    if (!IsKnownPlatform(options.platform)) {
        error = "platform \"" + options.platform + "\" is not android, ios, osx, windows or linux";
        return std::nullopt;
    }
    if (options.version.empty()) return GameVersion::code;
    auto code = ParseVersionCode(options.version);
    if (!code) error = "version \"" + options.version + "\" is not MAJOR.MINOR.SUB (MINOR below 100, SUB below 10000)";
    return code;
}

}  // namespace

std::optional<PackSummary> SalvoPack::Build(const PackOptions& options, const Progress& progress) {
    std::string error;
    auto fail = [&]() -> std::optional<PackSummary> {
        GLog::LogError("[salvo-pack] {0}", error);
        return std::nullopt;
    };
    auto versionCode = CheckOptions(options, error);
    if (!versionCode) return fail();
    auto project = PackProject::Load(options.project, error);
    if (!project) return fail();
    auto plan = ContentPlan::Make(*project, error);
    if (!plan) return fail();
    auto out = StagedOutput::Create(options.out, error);
    if (!out) return fail();

    PackSummary summary;
    Builder builder(options, *project, *plan, *out, progress);
    if (!builder.Run(*versionCode, summary)) {
        error = builder.error();
        return fail();
    }
    std::vector<std::string> trees{kPackage, kRelease};
    if (options.appArchive) {
        auto archive = MakeAppArchive(out->staging() / kPackage, error);
        if (!archive || !out->Write(kAppArchiveName, *archive, error)) return fail();
        trees.push_back(kAppArchiveName);
    }
    if (!out->Commit(trees, error)) return fail();
    summary.version = GameConfig::VersionInfo(*versionCode).GetVersion();
    return summary;
}

}  // namespace pack
