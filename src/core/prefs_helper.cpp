#include "core/prefs_helper.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <sstream>

#include "core/glog.h"
#include "engine/application.h"
#include "util/atomic_file.h"
#include "engine/json_document.h"

namespace {

using rapidjson::Value;

std::string Text(const Value& v) { return std::string(v.GetString(), v.GetStringLength()); }

// Reads one map member. A missing or null member leaves the map empty; a value
// of the wrong type drops only that key, so one bad entry costs one setting.
template <class Map, class Accept, class Convert>
void ReadMap(const Value& root, const char* member, Map& out, const char* expected, Accept accept, Convert convert) {
    auto it = root.FindMember(member);
    if (it == root.MemberEnd() || it->value.IsNull()) return;
    if (!it->value.IsObject()) {
        GLog::LogError("[PrefsHelper] \"{0}\" is not an object, ignored", member);
        return;
    }
    for (const auto& m : it->value.GetObject()) {
        if (accept(m.value)) out[Text(m.name)] = convert(m.value);
        else GLog::LogError("[PrefsHelper] {0} \"{1}\" is not {2}, skipped", member, Text(m.name), expected);
    }
}

// nullopt: the file says nothing (JSON null), keep the store.
std::optional<PrefsHelper::PrefsData> Parse(const std::string& text, bool& damaged) {
    damaged = false;
    rapidjson::Document doc;
    // No encoding check: values are kept byte for byte, as scripts stored them.
    if (!engine::json::Parse(doc, text) || !(doc.IsObject() || doc.IsNull())) {
        damaged = true;
        return std::nullopt;
    }
    if (doc.IsNull()) return std::nullopt;
    PrefsHelper::PrefsData data;
    ReadMap(doc, "IntPrefs", data.IntPrefs, "a 32-bit integer",
            [](const Value& v) { return v.IsInt(); }, [](const Value& v) { return v.GetInt(); });
    ReadMap(doc, "StrPrefs", data.StrPrefs, "a string",
            [](const Value& v) { return v.IsString(); }, [](const Value& v) { return Text(v); });
    return data;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    if (in.bad()) return false;
    text = std::move(ss).str();
    return true;
}

}  // namespace

int32_t PrefsHelper::GetInt(const std::string& key, int32_t defaultValue) {
    auto it = data_.IntPrefs.find(key);
    return it == data_.IntPrefs.end() ? defaultValue : it->second;
}

void PrefsHelper::SetInt(const std::string& key, int32_t value) { data_.IntPrefs[key] = value; }

std::string PrefsHelper::GetString(const std::string& key, const std::string& defaultValue) {
    auto it = data_.StrPrefs.find(key);
    return it == data_.StrPrefs.end() ? defaultValue : it->second;
}

void PrefsHelper::SetString(const std::string& key, const std::string& value) { data_.StrPrefs[key] = value; }

std::string PrefsHelper::FilePath() {
    return (std::filesystem::path(engine::Application::PersistentDataPath()) / "preferences").string();
}

void PrefsHelper::Load() {
    const std::string path = FilePath();
    GLog::Info("Load gamePrefs path:{0}", path);
    AtomicFile::RemoveLeftovers(path);  // of a save cut short by a crash
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;

    // The boot must go on whatever the file holds: a file we cannot use starts
    // an empty store rather than a half-read one.
    std::string text;
    if (!ReadWholeFile(path, text)) {
        GLog::LogError("[PrefsHelper] cannot read {0}, starting with empty preferences", path);
        data_ = PrefsData();
        return;
    }
    bool damaged = false;
    std::optional<PrefsData> parsed = Parse(text, damaged);
    if (damaged) {
        GLog::LogError("[PrefsHelper] {0} is damaged, starting with empty preferences", path);
        data_ = PrefsData();
        return;
    }
    if (parsed) data_ = std::move(*parsed);
}

std::string PrefsHelper::Serialize(const PrefsData& data) {
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
    w.SetIndent(' ', 2);
    auto key = [&](const std::string& k) { w.Key(k.data(), static_cast<rapidjson::SizeType>(k.size())); };
    w.StartObject();
    w.Key("IntPrefs");
    w.StartObject();
    for (const auto& [k, v] : data.IntPrefs) {
        key(k);
        w.Int(v);
    }
    w.EndObject();
    w.Key("StrPrefs");
    w.StartObject();
    for (const auto& [k, v] : data.StrPrefs) {
        key(k);
        w.String(v.data(), static_cast<rapidjson::SizeType>(v.size()));
    }
    w.EndObject();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

bool PrefsHelper::Save() {
    const std::string path = FilePath();
    GLog::Info("Save gamePrefs path:{0}", path);
    std::string error;
    if (!AtomicFile::Write(path, Serialize(data_), &error)) {
        GLog::LogError("[PrefsHelper] Save failed: {0}", error);
        return false;
    }
    return true;
}
