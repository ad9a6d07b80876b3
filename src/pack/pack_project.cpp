/*
 * Gathers a project's pack settings from three optional files: the project file with its bundle
 * rules and zip lists, the cache and compression lists, and the download categories. Load starts
 * from a default PackProject and lays each file over it in turn, stopping at the first failure. An
 * absent file changes nothing. Bundle names are turned into manifest names while loading, so the
 * lookups at the end compare digests and expect a manifest name from their callers.
 */
#include "pack/pack_project.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/defines.h"
#include "pack/pack_names.h"
#include "manifest/bundle_extra_info.h"
#include "engine/json_document.h"

namespace pack {

namespace {

// Nothing when the file is absent; a failure when it exists but cannot be read.
util::Result<std::optional<std::string>> ReadOptional(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::optional<std::string>();
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    // An empty file is not an error: copying nothing sets the fail bit of text, not of in, and the
    // result is a present but empty string. The regular-file test refuses a folder, which some
    // systems let a stream open.
    if (!in || in.bad() || !std::filesystem::is_regular_file(file, ec))
        return util::Failure{"cannot read " + file.generic_string()};
    return std::optional<std::string>(text.str());
}

// An absent list stays absent instead of becoming an empty one, so callers can still tell the two
// apart.
XManifest::NameList Names(const BundleNameArray& listed) {
    auto list = BundleExtraInfoUtils::ArrayToList(listed);
    if (list)
        for (std::string& name : *list) name = BundleNameFromList(name);
    return list;
}

// Appends to out without clearing it. When an element is not a string, the ones before it remain
// in out, and the caller must drop the result.
bool StringList(const rapidjson::Value& value, std::vector<std::string>& out) {
    if (!value.IsArray()) return false;
    for (const auto& v : value.GetArray()) {
        if (!v.IsString()) return false;
        out.emplace_back(v.GetString(), v.GetStringLength());
    }
    return true;
}

// A rule may be given by its name or by its number, 0 to 3. The loop bound has to grow with the
// enum, or a new rule would be refused as unknown.
std::optional<BundlePackRuleDefine> RuleOf(const rapidjson::Value& v) {
    for (int i = 0; i <= 3; ++i) {
        auto rule = static_cast<BundlePackRuleDefine>(i);
        if (v.IsString() && v.GetString() == BundlePackRuleDefineName(rule)) return rule;
        if (v.IsInt() && v.GetInt() == i) return rule;
    }
    return std::nullopt;
}

util::Status ReadRules(const rapidjson::Value& value, std::vector<BundlePackRule>& out) {
    if (!value.IsArray()) return util::Failure{"\"bundleRules\" is not a list"};
    for (const auto& r : value.GetArray()) {
        // FindMember may be called on objects only, so anything else gets a blank iterator. The
        // test below asks IsObject first and therefore never compares that blank one.
        auto dir = r.IsObject() ? r.FindMember("directory") : rapidjson::Value::ConstMemberIterator();
        auto rule = r.IsObject() ? r.FindMember("rule") : rapidjson::Value::ConstMemberIterator();
        if (!r.IsObject() || dir == r.MemberEnd() || !dir->value.IsString() || rule == r.MemberEnd())
            return util::Failure{"a bundle rule needs \"directory\" and \"rule\""};
        std::string directory(dir->value.GetString(), dir->value.GetStringLength());
        std::string_view bare = directory;
        // One closing slash is allowed, but the path check would refuse it as an empty last
        // element. "ui/" is checked as "ui", while the rule keeps the directory as it was written;
        // "ui//" and "/" still fail.
        if (bare.ends_with('/')) bare.remove_suffix(1);
        if (!IsSafeRelativePath(bare))
            return util::Failure{"bundle rule directory \"" + directory + "\" is not a safe relative path"};
        auto define = RuleOf(rule->value);
        if (!define)
            return util::Failure{"bundle rule of \"" + directory + "\" is not PackOneByOne, PackToRootFolder, "
                                 "PackToParentFolder or DoNotPack"};
        out.emplace_back(directory, *define);
    }
    return {};
}

util::Status ReadProjectFile(const std::string& text, PackProject& project) {
    rapidjson::Document doc;
    // Messages from this function carry no file name; Load puts it in front through In.
    if (auto parsed = engine::json::Parse(doc, text); !parsed)
        return util::Failure{parsed.Message() + " at offset " + std::to_string(parsed.offset)};
    if (!doc.IsObject()) return util::Failure{"the text is not an object"};
    for (const auto& m : doc.GetObject()) {
        const std::string key(m.name.GetString(), m.name.GetStringLength());
        if (key == "bundleRules") {
            if (auto read = ReadRules(m.value, project.bundleRules); !read) return read;
        } else if (key == "zipFiles" || key == "zipBundles") {
            auto& list = key == "zipFiles" ? project.zipFiles : project.zipBundles;
            if (!StringList(m.value, list)) return util::Failure{"\"" + key + "\" is not a list of strings"};
        } else {
            // A misspelt key would silently change nothing: say so.
            return util::Failure{"unknown key \"" + key + "\""};
        }
    }
    // Only the bundle list is converted. The entries of zipFiles are prefixes of project paths and
    // stay as written.
    for (std::string& name : project.zipBundles) name = BundleNameFromList(name);
    return {};
}

// A failure names the file it came from.
util::Failure In(const std::filesystem::path& file, const std::string& why) {
    return {file.generic_string() + ": " + why};
}

util::Status ReadCacheLists(const std::filesystem::path& root, PackProject& project) {
    const auto cacheFile = root / Defines::BundleExtraCacheInfoPath();
    auto text = ReadOptional(cacheFile);
    if (!text) return text.failure();
    if (!*text) return {};  // absent: nothing to lay over the defaults
    auto info = BundleExtraCacheInfo::Parse(**text);
    if (!info) return In(cacheFile, "not a list of bundle cache and compression lists");
    // The defaults apply only when the file gives none of the three compression lists; a single
    // one, even CompressLZ4 alone, switches them off. This must run before NotCompress is read
    // below.
    if (!info->NotCompress && !info->CompressLZMA && !info->CompressLZ4) info->ResetCompressToDefault();
    project.notCache = Names(info->NotCache);
    project.cacheInScene = Names(info->CacheInScene);
    project.cacheAllTime = Names(info->CacheAllTime);
    // Unlike the cache lists above, which are overwritten even when absent, notCompress keeps its
    // earlier value when the file gives no list.
    if (auto stored = Names(info->NotCompress)) project.notCompress = std::move(*stored);
    return {};
}

util::Status ReadPackageLists(const std::filesystem::path& root, PackProject& project) {
    const auto packageFile = root / Defines::BundleExtraPackageInfoPath();
    auto text = ReadOptional(packageFile);
    if (!text) return text.failure();
    if (!*text) return {};  // absent: nothing to lay over the defaults
    auto info = BundleExtraPackageInfo::Parse(**text);
    if (!info) return In(packageFile, "not a list of bundle download categories");
    project.category1 = Names(info->PackagesCategory1);
    project.category2 = Names(info->PackagesCategory2);
    project.category3 = Names(info->PackagesCategory3);
    return {};
}

}  // namespace

util::Result<PackProject> PackProject::Load(const std::filesystem::path& root) {
    PackProject project;
    project.root = root;

    const auto projectFile = root / kProjectFileName;
    auto text = ReadOptional(projectFile);
    if (!text) return text.failure();
    // The outer value says whether reading worked, the inner one whether the file exists, and the
    // second star reaches the text.
    if (*text)
        if (auto read = ReadProjectFile(**text, project); !read) return In(projectFile, read.error());
    if (auto read = ReadCacheLists(root, project); !read) return read.failure();
    if (auto read = ReadPackageLists(root, project); !read) return read.failure();
    return project;
}

// A plain prefix test that knows nothing of folders: "Assets/ui" also matches "Assets/ui2/a.png",
// so an entry meant for one folder needs its closing slash. An empty entry matches every path.
bool PackProject::IsZipFile(const std::string& projectPath) const {
    return std::any_of(zipFiles.begin(), zipFiles.end(),
                       [&](const std::string& prefix) { return projectPath.starts_with(prefix); });
}

bool PackProject::IsZipBundle(const std::string& bundleName) const {
    return std::find(zipBundles.begin(), zipBundles.end(), bundleName) != zipBundles.end();
}

// BuildBundleArchive asks this to choose between storing and deflating. The match is exact, so a
// base name such as "ui_icons" would not find its digest.
bool PackProject::IsStoredBundle(const std::string& bundleName) const {
    return std::find(notCompress.begin(), notCompress.end(), bundleName) != notCompress.end();
}

}  // namespace pack
