/*
 * Builds an app package and a content release from one project folder. BuildTrees checks the
 * options, keys and settings, plans the content and runs the content check before it opens a
 * staged output, so a build refused by these steps has written nothing. A Builder then fills one
 * manifest: files and bundles are published first, scenes and atlases copy values from the
 * finished bundle entries, and the manifest is serialized after them because its checksum and
 * signature cover the final bytes. The version record follows, as it carries both. The trees move
 * into place in one Commit at the end.
 */
#include "pack/salvo_pack.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <limits>

#include "core/build_keys.h"
#include "core/defines.h"
#include "core/game_config.h"
#include "manifest/xmanifest.h"
#include "pack/app_archive.h"
#include "pack/bundle_build.h"
#include "pack/content_check.h"
#include "pack/content_plan.h"
#include "pack/pack_names.h"
#include "pack/pack_project.h"
#include "pack/release_keys.h"
#include "pack/staged_output.h"
#include "util/ghelper.h"
#include "util/log.h"
#include "util/log_sink.h"
#include "util/release_signature.h"
#include "util/release_statement.h"
#include "util/sha256.h"

namespace pack {

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// Top-level names in the output folder; BuildTrees hands the same two to Commit.
constexpr const char* kPackage = "package";
constexpr const char* kRelease = "release";
constexpr const char* kSettingsFile = "settings.json";
constexpr const char* kVersionFile = "version.json";

// Names the single member of a served ZIP: "ui/icons/a.png" gives "a.png", and a name without a
// slash comes back whole.
std::string LastElement(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// One build of both trees, meant for a single Run: the progress count and the manifest text and
// signature kept in the fields belong to that run. PutManifest sets manifestJson_ and signature_,
// and PutVersion reads them, so their order is fixed.
class Builder {
public:
    Builder(const PackOptions& options, const PackProject& project, const ContentPlan& plan, StagedOutput& out,
            const SalvoPack::Progress& progress, std::string signingKey, std::vector<std::string> trusted)
        : options_(options),
          project_(project),
          plan_(plan),
          out_(out),
          progress_(progress),
          signingKey_(std::move(signingKey)),
          trusted_(std::move(trusted)) {
        // One step for each planned item and one for the manifest; this must match the calls of
        // Done. With 3 modules, 2 resource files, 1 unpacked file, 4 bundles and 2 scenes the
        // total is 13. Bundled scenes, atlases and settings are not steps.
        total_ = plan.luaModules.size() + plan.resourceFiles.size() + plan.unpacked.size() + plan.bundles.size() +
                 plan.scenes.size() + 1;
        // For android this is "release/android/". Content and manifest go below it; the version
        // record does not.
        platformRoot_ = std::string(kRelease) + "/" + options.platform + "/";
    }

    // The package and release trees in the staging folder; the summary without its version.
    util::Result<PackSummary> Run(int32_t versionCode) {
        auto manifest = XManifest::XManifestInfo::Init();
        if (auto files = AddFiles(manifest); !files) return files.failure();
        for (const PlannedBundle& b : plan_.bundles)
            if (auto added = AddBundle(b, manifest); !added) return added.failure();
        // These two find packs by name and copy their location, cache type and package type, so
        // they must run after the last AddBundle.
        AddBundledScenes(manifest);
        AddBundledAtlases(manifest);
        if (auto scenes = CopyScenes(); !scenes) return scenes.failure();
        if (auto settings = CopySettings(); !settings) return settings.failure();
        if (auto keys = PutTrustedKeys(); !keys) return keys.failure();
        // The manifest must be complete here: an entry added later would be missing from the text
        // that is checksummed, signed and written.
        auto checksum = PutManifest(manifest);
        if (!checksum) return checksum.failure();
        if (auto version = PutVersion(versionCode, *checksum); !version) return version.failure();
        Done(std::string(XManifest::name));

        PackSummary summary;
        summary.luaModules = plan_.luaModules.size();
        summary.files = manifest.files.size();
        summary.bundles = manifest.packs.size();
        // Scenes inside bundles are not in this count; they appear only as manifest entries.
        summary.scenes = plan_.scenes.size();
        summary.manifestChecksum = *checksum;
        return summary;
    }

private:
    util::Result<Bytes> Read(const PlannedFile& f) { return ReadSourceFile(f.source, f.projectPath); }

    util::Status Put(const std::string& relative, std::span<const uint8_t> bytes) {
        return out_.Write(relative, bytes);
    }
    util::Status Put(const std::string& relative, std::string_view text) { return out_.Write(relative, text); }

    // The Lua modules, the loose files of the manifest and the unpacked built-in resources.
    util::Status AddFiles(XManifest::XManifestInfo& manifest) {
        for (const PlannedFile& f : plan_.luaModules) {
            // The module loader of the package reads the packaged data folder; the
            // manifest (location Resource) serves the copy among the built-in resources.
            auto bytes = Read(f);
            if (!bytes) return bytes.failure();
            if (auto put = Put(std::string(kPackage) + "/StreamingAssets/" + f.name, *bytes); !put) return put;
            // AddFile writes the copy under Resources/ and the server copy, so one read of a
            // module feeds three outputs.
            if (auto added = AddFile(f, *bytes, manifest); !added) return added;
        }
        for (const PlannedFile& f : plan_.resourceFiles) {
            auto bytes = Read(f);
            if (!bytes) return bytes.failure();
            if (auto added = AddFile(f, *bytes, manifest); !added) return added;
        }
        // Unpacked resources go to the package only. They get no manifest entry and no server
        // copy, so they bypass AddFile and report their own progress.
        for (const PlannedFile& f : plan_.unpacked) {
            auto bytes = Read(f);
            if (!bytes) return bytes.failure();
            if (auto put = Put(std::string(kPackage) + "/Resources/" + f.name, *bytes); !put) return put;
            Done(f.projectPath);
        }
        return {};
    }

    util::Status CopyScenes() {
        // These scenes also stay out of the manifest; only the package holds them.
        for (const PlannedScene& s : plan_.scenes) {
            auto bytes = ReadSourceFile(s.source, s.projectPath);
            if (!bytes) return bytes.failure();
            if (auto put = Put(std::string(kPackage) + "/Scenes/" + s.name + kSceneSuffix, *bytes); !put) return put;
            Done(s.projectPath);
        }
        return {};
    }

    // The manifest among the built-in resources, in the packaged data folder and
    // on the server under its checksum; the checksum.
    util::Result<uint32_t> PutManifest(XManifest::XManifestInfo& manifest) {
        // The rules go in before ToJson, so a changed rule changes the manifest's checksum as
        // well.
        manifest.bundleRules = project_.bundleRules;
        // AddFiles appended all Lua modules before the resource files; sorting by name makes the
        // order independent of that split. The packs keep the order of the plan.
        std::sort(manifest.files.begin(), manifest.files.end(),
                  [](const auto& a, const auto& b) { return a->name < b->name; });
        const std::string json = manifest.ToJson(false);
        // The bytes, not the text: CrcHash of a text folds non-ASCII characters to '?'.
        const uint32_t checksum =
            GHelper::CrcHash(std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size()));
        // The checksum is part of the path: 123 gives a name ending in ".123", so a manifest with
        // another checksum lands beside an older one instead of replacing it.
        const std::string remote = platformRoot_ + std::string(XManifest::name) + "." + std::to_string(checksum);
        for (const std::string& target : {std::string(kPackage) + "/Resources/" + std::string(XManifest::name),
                                          std::string(kPackage) + "/StreamingAssets/" + std::string(XManifest::name),
                                          remote})
            if (auto put = Put(target, json); !put) return put.failure();
        // SignStatement takes its size and digest from this copy, so they describe the same bytes
        // that were written above.
        manifestJson_ = json;
        // An unsigned build ends here: no .sig file is written, and signature_ stays empty in the
        // version record.
        if (signingKey_.empty()) return checksum;
        // Over the exact bytes served: beside the manifest and in the version record.
        auto signature = release_signature::Sign(signingKey_, json);
        if (!signature) return util::Failure{"manifest: " + signature.error()};
        signature_ = *signature;
        // Only the file gets the trailing newline; the version record carries the bare signature.
        if (auto put = Put(remote + ".sig", signature_ + "\n"); !put) return put.failure();
        return checksum;
    }

    // Counts before reporting, so the first call says 1 and the last one says total_. The default
    // Progress is empty, and calling an empty std::function would throw.
    void Done(const std::string& item) {
        ++done_;
        if (progress_) progress_(done_, total_, item);
    }

    // The server copy: the content itself, or a ZIP archive holding it. Sets the entry's
    // checksum (of the content), compression and size (of what is downloaded).
    util::Status Publish(XManifest::Entry& entry, const std::string& serverPath, std::span<const uint8_t> content,
                         bool zip, const std::string& shown) {
        // Taken over the content even when a ZIP is served. Switching ZIP on or off for an item
        // therefore keeps its checksum and server path, and changes only the bytes there, the size
        // and the compression type.
        entry.checksum = GHelper::CrcHash(content);
        // A package that trusts keys refuses entries without one, signed or not.
        if (!signingKey_.empty() || !trusted_.empty()) entry.sha256 = sha256::Hex(content);
        entry.compressionType = zip ? XManifest::CompressionType::Zip : XManifest::CompressionType::None;
        Bytes archive;
        // CompressBytes reports failure by returning 0. The member name comes from entry.name, so
        // the caller must set that before calling Publish.
        if (zip && GHelper::CompressBytes(LastElement(entry.name), content, archive) == 0)
            return util::Failure{shown + ": cannot compress it"};
        const size_t size = zip ? archive.size() : content.size();
        // entry.size has 32 bits. The largest size let through is 4294967295 bytes, so the cast
        // below cannot cut anything off.
        if (size > std::numeric_limits<uint32_t>::max()) return util::Failure{shown + ": larger than 4 GiB"};
        entry.size = static_cast<uint32_t>(size);
        // Content "a.lua" with checksum 77 becomes "release/android/a.lua.77". A ZIP gets no
        // extension of its own; compressionType in the entry is what tells the two apart.
        const std::string target = serverPath + "." + std::to_string(entry.checksum);
        return zip ? Put(target, archive) : Put(target, content);
    }

    // The package copy is always plain; only the server copy may be a ZIP. The ZIP rule is asked
    // with the project path, while the entry and both targets use the manifest name. The entry
    // joins the manifest only after both writes succeeded.
    util::Status AddFile(const PlannedFile& f, const Bytes& bytes, XManifest::XManifestInfo& manifest) {
        auto entry = std::make_shared<XManifest::File>();
        entry->name = f.name;
        entry->location = XManifest::Location::Resource;
        if (auto put = Put(std::string(kPackage) + "/Resources/" + f.name, bytes); !put) return put;
        if (auto published =
                Publish(*entry, platformRoot_ + f.name, bytes, project_.IsZipFile(f.projectPath), f.projectPath);
            !published)
            return published;
        manifest.files.push_back(std::move(entry));
        Done(f.projectPath);
        return {};
    }

    // The order inside matters: the package type decides whether the bundle is shipped, and that
    // decides its location and whether the package gets a copy. The pack joins the manifest last,
    // so a failed bundle never appears there.
    util::Status AddBundle(const PlannedBundle& b, XManifest::XManifestInfo& manifest) {
        auto pack = std::make_shared<XManifest::Pack>();
        pack->name = b.name;
        for (const SourceFile& asset : b.assets) pack->files.push_back(asset.relative);
        auto archive = BuildBundleArchive(project_, b);
        if (!archive) return archive.failure();
        // Scenes and sprite packs of this bundle later copy the types set by these two calls.
        XManifest::SetupBundleCacheType(*pack, project_.notCache, project_.cacheInScene, project_.cacheAllTime);
        XManifest::SetupBundlePackageType(*pack, project_.category1, project_.category2, project_.category3);
        // Background categories are not shipped: the game fetches them into its data folder.
        const bool shipped = pack->packageType == XManifest::PackageType::None;
        // Package type None gives Streaming and a copy in StreamingAssets/bundle/; any other type
        // gives Data, and the bundle is then only in the release tree.
        pack->location = shipped ? XManifest::Location::Streaming : XManifest::Location::Data;
        const std::string shown = "bundle " + b.baseName;
        if (shipped)
            if (auto put = Put(std::string(kPackage) + "/StreamingAssets/bundle/" + b.name, *archive); !put) return put;
        // Shipped bundles are published too. The package copy is the bare archive, even when the
        // server copy is wrapped in a ZIP.
        if (auto published =
                Publish(*pack, platformRoot_ + "bundle/" + b.name, *archive, project_.IsZipBundle(b.name), shown);
            !published)
            return published;
        manifest.packs.push_back(std::move(pack));
        Done(shown);
        return {};
    }

    // Each bundle named by the plan's scenes must already be in manifest.packs, because the entry
    // found is read directly.
    void AddBundledScenes(XManifest::XManifestInfo& manifest) {
        for (const BundledScene& s : plan_.bundledScenes) {
            auto pack = std::find_if(manifest.packs.begin(), manifest.packs.end(),
                                     [&](const auto& p) { return p->name == s.bundle; });
            auto scene = std::make_shared<XManifest::Scene>();
            scene->name = s.name;
            scene->bundle = s.bundle;
            // A scene is loaded out of its bundle, so it takes these three values from the pack
            // and cannot disagree with it.
            scene->location = (*pack)->location;
            scene->cacheType = (*pack)->cacheType;
            scene->packageType = (*pack)->packageType;
            manifest.scenes.push_back(std::move(scene));
        }
    }

    // Images name an atlas by tag; the game finds the tag among the sprite packs.
    void AddBundledAtlases(XManifest::XManifestInfo& manifest) {
        // The same rule as for scenes holds here: the atlas's bundle must have been added before.
        // The tag becomes the entry's name, and realName is carried beside it.
        for (const BundledAtlas& a : plan_.bundledAtlases) {
            auto pack = std::find_if(manifest.packs.begin(), manifest.packs.end(),
                                     [&](const auto& p) { return p->name == a.bundle; });
            auto sprites = std::make_shared<XManifest::SpritePack>();
            sprites->name = a.tag;
            sprites->realName = a.realName;
            sprites->packable = a.packable;
            sprites->location = (*pack)->location;
            sprites->cacheType = (*pack)->cacheType;
            sprites->packageType = (*pack)->packageType;
            manifest.spritePacks.push_back(std::move(sprites));
        }
    }

    util::Status CopySettings() {
        const fs::path settings = project_.root / kSettingsFile;
        std::error_code ec;
        // A project without settings is valid: the package then has no such file and the build
        // goes on.
        if (!fs::exists(settings, ec)) return {};
        auto bytes = ReadSourceFile(settings, kSettingsFile);
        if (!bytes) return bytes.failure();
        return Put(std::string(kPackage) + "/" + kSettingsFile, *bytes);
    }

    // The keys the package trusts, a build constant no settings file changes.
    util::Status PutTrustedKeys() {
        // With no trusted keys the file is left out altogether, not written with an empty list.
        if (trusted_.empty()) return {};
        return Put(std::string(kPackage) + "/" + build_keys::kFile, build_keys::ToJson(trusted_));
    }

    // The studio's word on this release: its version and its manifest's bytes.
    util::Status SignStatement(int32_t versionCode, GameConfig::VersionInfo& version) {
        release_statement::Statement statement;
        statement.version = versionCode;
        statement.platform = options_.platform;
        // Needs PutManifest to have run, since manifestJson_ is empty until then.
        statement.manifestSize = manifestJson_.size();
        statement.manifestSha256 = sha256::Hex(manifestJson_);
        if (options_.expiresDays) {
            const auto now =
                std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
            // In Unix seconds: 30 days add 2592000. The widening comes before the multiplication
            // because from 24856 days on the product no longer fits in 32 bits. Without
            // expiresDays the field keeps its default.
            statement.expires = now.count() + int64_t(*options_.expiresDays) * 86400;
        }
        const std::string text = statement.ToText();
        auto signature = release_signature::Sign(signingKey_, text);
        if (!signature) return util::Failure{"release statement: " + signature.error()};
        // The record keeps the very string that was signed, so the signature can be checked
        // without building the text again.
        version.ReleaseStatement = text;
        version.StatementSignature = *signature;
        return {};
    }

    util::Status PutVersion(int32_t versionCode, uint32_t checksum) {
        GameConfig::VersionInfo version(versionCode);
        // The game checks the android value on every platform.
        version.ManifestChecksumGroup.android = checksum;
        // An ios build fills both fields; osx, windows and linux builds fill android alone.
        if (options_.platform == "ios") version.ManifestChecksumGroup.ios = checksum;
        version.ResRoot = options_.resRoot;
        // "res/v1" becomes "res/v1/". An empty root must stay empty, because that leaves it to the
        // server; a lone slash would look like a value.
        if (!version.ResRoot.empty() && version.ResRoot.back() != '/') version.ResRoot += '/';
        version.ManifestSignature = signature_;
        if (!signingKey_.empty())
            if (auto signed_ = SignStatement(versionCode, version); !signed_) return signed_;
        // Written directly under release/ and without a checksum in its name, so it can be found
        // before any checksum is known; it is the record that gives the manifest's.
        return Put(std::string(kRelease) + "/" + kVersionFile, version.ToJson() + "\n");
    }

    // Held by reference, not copied: the caller's objects must outlive the Builder. BuildTrees
    // keeps them as locals or parameters around a temporary Builder.
    const PackOptions& options_;
    const PackProject& project_;
    const ContentPlan& plan_;
    StagedOutput& out_;
    const SalvoPack::Progress& progress_;
    std::string platformRoot_;
    const std::string signingKey_;  // PEM; empty: unsigned
    const std::vector<std::string> trusted_;  // Base64 keys the package trusts
    std::string signature_;         // of the remote manifest
    std::string manifestJson_;      // the remote manifest's bytes
    size_t done_ = 0;
    size_t total_ = 0;
};

// The version code to build.
util::Result<int32_t> CheckOptions(const PackOptions& options) {
    // Passing ec keeps the filesystem calls from throwing; the decisions rest on what they return.
    std::error_code ec;
    if (options.project.empty() || !fs::is_directory(options.project, ec))
        return util::Failure{(options.project.empty() ? std::string("(none)") : options.project) +
                             ": no such project folder"};
    // A check-only run writes nothing, so it alone may leave the output folder out.
    if (options.out.empty() && !options.checkOnly) return util::Failure{"no output folder given"};
    // A build inside the sources would be packed by the next one.
    const fs::path assets = fs::weakly_canonical(fs::path(options.project) / "Assets", ec);
    // The output folder may not exist yet. weakly_canonical resolves links and dots in the part
    // that does and keeps the rest, so the two paths can be compared.
    const fs::path out = fs::weakly_canonical(options.out, ec);
    // With assets at /p/Assets, the output /p/Assets/b gives "b" and is refused, as is the folder
    // itself, which gives "."; /p/out gives "../out" and passes.
    const auto rel = out.lexically_relative(assets);
    if (!options.out.empty() && !rel.empty() && *rel.begin() != "..")
        return util::Failure{options.out + ": the output folder lies inside the project's Assets folder"};
    if (!IsKnownPlatform(options.platform))
        return util::Failure{"platform \"" + options.platform + "\" is not android, ios, osx, windows or linux"};
    // Without a version text the built-in code is used directly and nothing is parsed.
    if (options.version.empty()) return GameVersion::code;
    auto code = ParseVersionCode(options.version);
    if (!code)
        return util::Failure{"version \"" + options.version +
                             "\" is not MAJOR.MINOR.SUB (MINOR below 100, SUB below 10000)"};
    return *code;
}

// The keys the package will trust. A package that trusts keys refuses every
// release that is not signed by one of them: building one whose own release
// it would refuse is a mistake unless the studio says otherwise.
util::Result<std::vector<std::string>> TrustedKeys(const PackOptions& options, const std::string& signingKey) {
    // The expiry is written into the release statement, and only a signed release has one.
    if (options.expiresDays && (*options.expiresDays <= 0 || options.signKey.empty()))
        return util::Failure{"--expires needs --sign and a number of days above 0"};
    std::vector<std::string> keys;
    for (const std::string& path : options.trustKeys) {
        auto key = ReadPublicKey(path);
        if (!key) return key.failure();
        // A key given twice is kept once, at its first place in the list.
        if (std::find(keys.begin(), keys.end(), *key) == keys.end()) keys.push_back(std::move(*key));
    }
    // allowUnsigned waives both refusals below: the missing signature and a signing key that is
    // not trusted.
    if (keys.empty() || options.allowUnsigned) return keys;
    if (signingKey.empty())
        return util::Failure{
            "the package trusts keys but its release is not signed, so it would refuse it "
            "(sign with --sign KEY, or allow it with --allow-unsigned)"};
    // The public half is derived from the signing key itself, so the comparison needs no
    // release.pub beside it.
    auto own = release_signature::PublicKeyOf(signingKey);
    if (!own) return own.failure();
    if (std::find(keys.begin(), keys.end(), *own) == keys.end())
        return util::Failure{options.signKey +
                             ": the package does not trust this key, so it would refuse its own "
                             "release (add its release.pub with --trust, or allow it with --allow-unsigned)"};
    return keys;
}

util::Result<PackSummary> BuildTrees(const PackOptions& options, const SalvoPack::Progress& progress) {
    auto versionCode = CheckOptions(options);
    if (!versionCode) return versionCode.failure();
    // Stays empty for an unsigned release; TrustedKeys and the Builder test for that instead of a
    // separate flag.
    std::string signingKey;
    if (!options.signKey.empty()) {
        auto key = ReadPrivateKey(options.signKey);
        if (!key) return key.failure();
        signingKey = std::move(*key);
    }
    auto trusted = TrustedKeys(options, signingKey);
    if (!trusted) return trusted.failure();
    auto project = PackProject::Load(options.project);
    if (!project) return project.failure();
    auto plan = ContentPlan::Make(*project);
    if (!plan) return plan.failure();
    const ContentCheck check = ContentCheck::Run(project->root, options.strict);
    for (const std::string& line : check.lines) util::WriteLog(util::LogLevel::Error, line);
    // Only errors stop the build. Warnings are logged with the other lines and counted in the
    // summary.
    if (check.errors)
        return util::Failure{"the content check found " + std::to_string(check.errors) +
                             (check.errors == 1 ? " error" : " errors") + " in " + options.project};
    // Options, key files, settings and plan have been checked by now as well, so a check-only run
    // also fails on those. Its summary holds just these two counts.
    if (options.checkOnly) {
        PackSummary summary;
        summary.checkedFiles = check.files;
        summary.warnings = check.warnings;
        return summary;
    }
    // Any return between here and Commit leaves the new trees out of their final place.
    auto out = StagedOutput::Create(options.out);
    if (!out) return out.failure();
    // The signing key and the trusted list are moved into the Builder, so neither may be used
    // after this statement.
    auto summary =
        Builder(options, *project, *plan, *out, progress, std::move(signingKey), std::move(*trusted)).Run(*versionCode);
    if (!summary) return summary;
    std::vector<std::string> trees{kPackage, kRelease};
    if (options.appArchive) {
        // The archive is made from the staged package folder, so Run must have written all of it
        // first. The name joins the list for Commit only once the archive is written.
        auto archive = MakeAppArchive(out->staging() / kPackage);
        if (!archive) return archive.failure();
        if (auto written = out->Write(kAppArchiveName, *archive); !written) return written.failure();
        trees.push_back(kAppArchiveName);
    }
    if (auto committed = out->Commit(trees); !committed) return committed.failure();
    // Run leaves these three fields at their defaults; the check's counts are known only here.
    summary->checkedFiles = check.files;
    summary->warnings = check.warnings;
    summary->version = GameConfig::VersionInfo(*versionCode).GetVersion();
    return summary;
}

}  // namespace

util::Result<PackSummary> SalvoPack::Build(const PackOptions& options, const Progress& progress) {
    // The functions above return their failures without logging them, so the text is logged once,
    // here, and still reaches the caller.
    auto summary = BuildTrees(options, progress);
    if (!summary) util::LogError("salvo-pack: {0}", summary.error());
    return summary;
}

}  // namespace pack
