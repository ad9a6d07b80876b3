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

// Nothing when the file is absent; `error` is set when it exists but cannot be read.
std::optional<std::string> ReadOptional(const std::filesystem::path& file, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad() || !std::filesystem::is_regular_file(file, ec)) {
        error = "cannot read " + file.generic_string();
        return std::nullopt;
    }
    return text.str();
}

XManifest::NameList Names(const BundleNameArray& listed) {
    auto list = BundleExtraInfoUtils::ArrayToList(listed);
    if (list)
        for (std::string& name : *list) name = BundleNameFromList(name);
    return list;
}

bool StringList(const rapidjson::Value& value, std::vector<std::string>& out) {
    if (!value.IsArray()) return false;
    for (const auto& v : value.GetArray()) {
        if (!v.IsString()) return false;
        out.emplace_back(v.GetString(), v.GetStringLength());
    }
    return true;
}

std::optional<BundlePackRuleDefine> RuleOf(const rapidjson::Value& v) {
    for (int i = 0; i <= 3; ++i) {
        auto rule = static_cast<BundlePackRuleDefine>(i);
        if (v.IsString() && v.GetString() == BundlePackRuleDefineName(rule)) return rule;
        if (v.IsInt() && v.GetInt() == i) return rule;
    }
    return std::nullopt;
}

bool ReadRules(const rapidjson::Value& value, std::vector<BundlePackRule>& out, std::string& why) {
    if (!value.IsArray()) {
        why = "\"bundleRules\" is not a list";
        return false;
    }
    for (const auto& r : value.GetArray()) {
        auto dir = r.IsObject() ? r.FindMember("directory") : rapidjson::Value::ConstMemberIterator();
        auto rule = r.IsObject() ? r.FindMember("rule") : rapidjson::Value::ConstMemberIterator();
        if (!r.IsObject() || dir == r.MemberEnd() || !dir->value.IsString() || rule == r.MemberEnd()) {
            why = "a bundle rule needs \"directory\" and \"rule\"";
            return false;
        }
        std::string directory(dir->value.GetString(), dir->value.GetStringLength());
        std::string_view bare = directory;
        if (bare.ends_with('/')) bare.remove_suffix(1);
        if (!IsSafeRelativePath(bare)) {
            why = "bundle rule directory \"" + directory + "\" is not a safe relative path";
            return false;
        }
        auto define = RuleOf(rule->value);
        if (!define) {
            why = "bundle rule of \"" + directory + "\" is not PackOneByOne, PackToRootFolder, "
                  "PackToParentFolder or DoNotPack";
            return false;
        }
        out.emplace_back(directory, *define);
    }
    return true;
}

bool ReadProjectFile(const std::string& text, PackProject& project, std::string& why) {
    rapidjson::Document doc;
    if (auto parsed = engine::json::Parse(doc, text); !parsed) {
        why = parsed.Message() + " at offset " + std::to_string(parsed.offset);
        return false;
    }
    if (!doc.IsObject()) {
        why = "the text is not an object";
        return false;
    }
    for (const auto& m : doc.GetObject()) {
        const std::string key(m.name.GetString(), m.name.GetStringLength());
        if (key == "bundleRules") {
            if (!ReadRules(m.value, project.bundleRules, why)) return false;
        } else if (key == "zipFiles" || key == "zipBundles") {
            auto& list = key == "zipFiles" ? project.zipFiles : project.zipBundles;
            if (!StringList(m.value, list)) {
                why = "\"" + key + "\" is not a list of strings";
                return false;
            }
        } else {
            // A misspelt key would silently change nothing: say so.
            why = "unknown key \"" + key + "\"";
            return false;
        }
    }
    for (std::string& name : project.zipBundles) name = BundleNameFromList(name);
    return true;
}

}  // namespace

std::optional<PackProject> PackProject::Load(const std::filesystem::path& root, std::string& error) {
    PackProject project;
    project.root = root;

    const auto projectFile = root / kProjectFileName;
    if (auto text = ReadOptional(projectFile, error)) {
        std::string why;
        if (!ReadProjectFile(*text, project, why)) {
            error = projectFile.generic_string() + ": " + why;
            return std::nullopt;
        }
    } else if (!error.empty()) {
        return std::nullopt;
    }

    const auto cacheFile = root / Defines::BundleExtraCacheInfoPath;
    if (auto text = ReadOptional(cacheFile, error)) {
        auto info = BundleExtraCacheInfo::Parse(*text);
        if (!info) {
            error = cacheFile.generic_string() + ": not a list of bundle cache and compression lists";
            return std::nullopt;
        }
        if (!info->NotCompress && !info->CompressLZMA && !info->CompressLZ4) info->ResetCompressToDefault();
        project.notCache = Names(info->NotCache);
        project.cacheInScene = Names(info->CacheInScene);
        project.cacheAllTime = Names(info->CacheAllTime);
        if (auto stored = Names(info->NotCompress)) project.notCompress = std::move(*stored);
    } else if (!error.empty()) {
        return std::nullopt;
    }

    const auto packageFile = root / Defines::BundleExtraPackageInfoPath;
    if (auto text = ReadOptional(packageFile, error)) {
        auto info = BundleExtraPackageInfo::Parse(*text);
        if (!info) {
            error = packageFile.generic_string() + ": not a list of bundle download categories";
            return std::nullopt;
        }
        project.category1 = Names(info->PackgesCategory1);
        project.category2 = Names(info->PackgesCategory2);
        project.category3 = Names(info->PackgesCategory3);
    } else if (!error.empty()) {
        return std::nullopt;
    }
    return project;
}

bool PackProject::IsZipFile(const std::string& projectPath) const {
    return std::any_of(zipFiles.begin(), zipFiles.end(),
                       [&](const std::string& prefix) { return projectPath.starts_with(prefix); });
}

bool PackProject::IsZipBundle(const std::string& bundleName) const {
    return std::find(zipBundles.begin(), zipBundles.end(), bundleName) != zipBundles.end();
}

bool PackProject::IsStoredBundle(const std::string& bundleName) const {
    return std::find(notCompress.begin(), notCompress.end(), bundleName) != notCompress.end();
}

}  // namespace pack
