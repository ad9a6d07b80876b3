#include "core/prefs_helper.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <vector>

#include "engine/application.h"
#include "engine/json_document.h"
#include "util/atomic_file.h"
#include "util/log.h"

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
        util::LogError("[PrefsHelper] \"{0}\" is not an object, ignored", member);
        return;
    }
    for (const auto& m : it->value.GetObject()) {
        if (accept(m.value)) out[Text(m.name)] = convert(m.value);
        else
            util::LogError("[PrefsHelper] {0} \"{1}\" is not {2}, skipped", member, Text(m.name), expected);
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

// The store is shared with worker threads, and its file's writes land in the
// order their texts were taken. The futures of background saves go first when
// the process ends (members are destroyed last to first), so their writes
// finish while the locks still exist.
struct Shared {
    std::mutex store;     // PrefsHelper's data and `taken`
    uint64_t taken = 0;   // the number of the last text taken
    std::mutex file;      // one write at a time, and `written`
    std::map<std::string, uint64_t> written;  // by path: the number of the newest text on disk
    std::mutex saves;     // `background`
    std::vector<std::future<bool>> background;
};
Shared& TheShared() {
    static Shared shared;
    return shared;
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
    std::lock_guard lock(TheShared().store);
    auto it = data_.IntPrefs.find(key);
    return it == data_.IntPrefs.end() ? defaultValue : it->second;
}

void PrefsHelper::SetInt(const std::string& key, int32_t value) {
    std::lock_guard lock(TheShared().store);
    data_.IntPrefs[key] = value;
}

std::string PrefsHelper::GetString(const std::string& key, const std::string& defaultValue) {
    std::lock_guard lock(TheShared().store);
    auto it = data_.StrPrefs.find(key);
    return it == data_.StrPrefs.end() ? defaultValue : it->second;
}

void PrefsHelper::SetString(const std::string& key, const std::string& value) {
    std::lock_guard lock(TheShared().store);
    data_.StrPrefs[key] = value;
}

void PrefsHelper::Clear() {
    std::lock_guard lock(TheShared().store);
    data_ = PrefsData();
}

std::string PrefsHelper::FilePath() {
    return (std::filesystem::path(engine::Application::PersistentDataPath()) / "preferences").string();
}

void PrefsHelper::Load() {
    const std::string path = FilePath();
    util::LogInfo("Load gamePrefs path:{0}", path);
    WaitForSaves();
    AtomicFile::RemoveLeftovers(path);  // of a save cut short by a crash
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;

    // The boot must go on whatever the file holds: a file we cannot use starts
    // an empty store rather than a half-read one.
    std::string text;
    if (!ReadWholeFile(path, text)) {
        util::LogError("[PrefsHelper] cannot read {0}, starting with empty preferences", path);
        Clear();
        return;
    }
    bool damaged = false;
    std::optional<PrefsData> parsed = Parse(text, damaged);
    if (damaged) {
        util::LogError("[PrefsHelper] {0} is damaged, starting with empty preferences", path);
        Clear();
        return;
    }
    if (!parsed) return;
    std::lock_guard lock(TheShared().store);
    data_ = std::move(*parsed);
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

std::string PrefsHelper::TextWithInt(const std::string& key, int32_t value) {
    std::lock_guard lock(TheShared().store);
    PrefsData data = data_;
    data.IntPrefs[key] = value;
    return Serialize(data);
}

bool PrefsHelper::Save() {
    uint64_t sequence = 0;
    const std::string text = TakeText(sequence);
    return WriteText(FilePath(), text, sequence);
}

std::string PrefsHelper::TakeText(uint64_t& sequence) {
    util::LogInfo("Save gamePrefs path:{0}", FilePath());
    Shared& shared = TheShared();
    std::lock_guard lock(shared.store);
    sequence = ++shared.taken;
    return Serialize(data_);
}

bool PrefsHelper::WriteText(const std::string& path, const std::string& text, uint64_t sequence) {
    Shared& shared = TheShared();
    std::lock_guard lock(shared.file);
    uint64_t& newest = shared.written[path];
    if (sequence < newest) return true;  // a newer text is on disk already
    if (util::Status written = AtomicFile::Write(path, text); !written) {
        util::LogError("[PrefsHelper] Save failed: {0}", written.error());
        return false;
    }
    newest = sequence;
    return true;
}

void PrefsHelper::SaveInBackground() {
    uint64_t sequence = 0;
    std::string text = TakeText(sequence);
    Shared& shared = TheShared();
    std::lock_guard lock(shared.saves);
    std::erase_if(shared.background, [](const std::future<bool>& write) {
        return write.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
    shared.background.push_back(std::async(
        std::launch::async, [path = FilePath(), text = std::move(text), sequence] { return WriteText(path, text, sequence); }));
}

void PrefsHelper::WaitForSaves() {
    std::vector<std::future<bool>> writes;
    {
        std::lock_guard lock(TheShared().saves);
        writes.swap(TheShared().background);
    }
    for (std::future<bool>& write : writes) write.wait();
}
