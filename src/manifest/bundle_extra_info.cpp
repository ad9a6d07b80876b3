/*
 * Turns JSON text into records of bundle name lists and back, and fetches such text from a file or
 * the built-in resources. Each Parse hands ReadLists a table of keys and pointers into a local
 * record, which is returned only if every list was read; each ToText hands WriteLists the same
 * keys. Null and empty lists stay distinct through a round trip, as null and []. The fetching
 * functions return raw text and leave parsing to the caller.
 */
#include "manifest/bundle_extra_info.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "core/defines.h"
#include "engine/json_document.h"
#include "engine/resources.h"
#include "util/log.h"

namespace {

using Field = std::pair<const char*, BundleNameArray*>;

// Reads the named lists of one JSON object; an absent key or null is a null list.
bool ReadLists(const std::string& text, const char* what, const std::vector<Field>& fields) {
    rapidjson::Document doc;
    if (auto parsed = engine::json::Parse(doc, text); !parsed) {
        util::LogError("[{0}.Parse] {1} at {2}", what, parsed.Message(), parsed.offset);
        return false;
    }
    if (!doc.IsObject()) {
        util::LogError("[{0}.Parse] the text is not an object", what);
        return false;
    }
    for (const auto& [key, list] : fields) {
        // Only the keys in fields are looked up, so other members of the object are ignored
        // without an error.
        auto it = doc.FindMember(key);
        if (it == doc.MemberEnd() || it->value.IsNull()) {
            list->reset();
            continue;
        }
        if (!it->value.IsArray()) {
            util::LogError("[{0}.Parse] {1} is not a list of names", what, key);
            return false;
        }
        // The names are collected aside and stored only once all of them proved to be strings.
        // Lists of earlier keys are already replaced when a later one fails, so after false the
        // caller has to drop the whole record.
        auto names = std::make_shared<std::vector<std::string>>();
        for (const auto& v : it->value.GetArray()) {
            if (!v.IsString()) {
                util::LogError("[{0}.Parse] {1} is not a list of names", what, key);
                return false;
            }
            names->emplace_back(v.GetString(), v.GetStringLength());
        }
        *list = std::move(names);
    }
    return true;
}

std::string WriteLists(const std::vector<std::pair<const char*, const BundleNameArray*>>& fields) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 2);
    w.StartObject();
    for (const auto& [key, list] : fields) {
        w.Key(key);
        if (!*list) {
            w.Null();
            continue;
        }
        w.StartArray();
        for (const std::string& name : **list) w.String(name.data(), rapidjson::SizeType(name.size()));
        w.EndArray();
    }
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

}  // namespace

void BundleExtraCacheInfo::ResetCompressToDefault() {
    // These assignments share the vectors rather than copy them: a name added through CacheAllTime
    // afterwards also shows up in NotCompress, and a null cache list makes its compression list
    // null too.
    NotCompress = CacheAllTime;
    CompressLZMA = NotCache;
    CompressLZ4 = CacheInScene;
}

std::optional<BundleExtraCacheInfo> BundleExtraCacheInfo::Parse(const std::string& text) {
    BundleExtraCacheInfo info;
    if (!ReadLists(text, "BundleExtraCacheInfo",
                   {{"NotCache", &info.NotCache},
                    {"CacheInScene", &info.CacheInScene},
                    {"CacheAllTime", &info.CacheAllTime},
                    {"NotCompress", &info.NotCompress},
                    {"CompressLZMA", &info.CompressLZMA},
                    {"CompressLZ4", &info.CompressLZ4}}))
        return std::nullopt;
    return info;
}

std::string BundleExtraCacheInfo::ToText() const {
    return WriteLists({{"NotCache", &NotCache},
                       {"CacheInScene", &CacheInScene},
                       {"CacheAllTime", &CacheAllTime},
                       {"NotCompress", &NotCompress},
                       {"CompressLZMA", &CompressLZMA},
                       {"CompressLZ4", &CompressLZ4}});
}

std::optional<BundleExtraPackageInfo> BundleExtraPackageInfo::Parse(const std::string& text) {
    BundleExtraPackageInfo info;
    // The keys are spelled differently from the members. ToText has to write the same spelling,
    // because a key ReadLists does not find gives a null list, not an error.
    if (!ReadLists(text, "BundleExtraPackageInfo",
                   {{"PackgesCategory1", &info.PackagesCategory1},
                    {"PackgesCategory2", &info.PackagesCategory2},
                    {"PackgesCategory3", &info.PackagesCategory3}}))
        return std::nullopt;
    return info;
}

std::string BundleExtraPackageInfo::ToText() const {
    return WriteLists({{"PackgesCategory1", &PackagesCategory1},
                       {"PackgesCategory2", &PackagesCategory2},
                       {"PackgesCategory3", &PackagesCategory3}});
}

std::string BundleExtraInfoUtils::GetBundleExtraText(const std::string& path) {
    std::string text;
    std::error_code ec;
    // The error code overload keeps a failed file check from throwing; it counts as no file. A
    // regular file wins even when empty, so the built-in resource is tried only if path is empty
    // or names no regular file.
    if (!path.empty() && std::filesystem::is_regular_file(path, ec)) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream content;
        content << in.rdbuf();
        text = content.str();
        util::LogInfo("...Load BundleExtraInfo in path: {0}...", path);
    } else if (std::optional<std::string> builtin = engine::Resources::LoadText(Defines::BundleExtraInfoName())) {
        text = std::move(*builtin);
        util::LogInfo("...Load BundleExtraInfo in Resources...");
    }
    if (text.empty()) util::LogInfo("...BundleExtraInfo not exist...");
    return text;
}

// Without a file this falls back to the same resource as the package info; one text can serve
// both, since each Parse skips the other's keys.
std::string BundleExtraInfoUtils::GetBundleExtraCacheInfoText() {
    return GetBundleExtraText(Defines::BundleExtraCacheInfoPath());
}

std::string BundleExtraInfoUtils::GetBundleExtraPackageInfoText() {
    return GetBundleExtraText(Defines::BundleExtraPackageInfoPath());
}
