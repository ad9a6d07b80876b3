/*
 * Records SDK calls by appending one JSON line per call to a log file. Append gets the file from
 * Path, has Line build the complete text through ScalarWriter, and then writes it under a
 * process-wide mutex. Building the text touches no shared state, so threads wait for each other
 * only around the file itself.
 */
#include "platform/sdk_event_log.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "engine/application.h"
#include "util/log.h"

namespace {

std::mutex& FileMutex() {
    static std::mutex m;
    return m;
}

std::string UtcNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t secs = system_clock::to_time_t(now);
    // The tm fields stop at whole seconds, so only the remainder is needed here: 1700000000123 ms
    // gives 123.
    auto millis = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm tm{};
    // gmtime_r fills the local struct, where gmtime would share a static one; callers get here
    // before taking the file lock.
    gmtime_r(&secs, &tm);
    char text[64];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis));
    return text;
}

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;

struct ScalarWriter {
    Writer& w;
    void operator()(std::nullptr_t) const { w.Null(); }
    void operator()(bool b) const { w.Bool(b); }
    void operator()(int64_t i) const { w.Int64(i); }
    void operator()(double d) const { w.Double(d); }
    void operator()(const std::string& s) const { w.String(s.data(), static_cast<rapidjson::SizeType>(s.size())); }
    void operator()(const SdkIntegers& list) const {
        w.StartArray();
        for (int64_t i : list) w.Int64(i);
        w.EndArray();
    }
    void operator()(const SdkObject& object) const {
        w.StartObject();
        for (auto& [key, value] : object) {
            w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
            // The same visitor serves the inner values. SdkScalar holds neither lists nor objects,
            // so nesting ends after this level.
            std::visit(*this, value);
        }
        w.EndObject();
    }
};

std::string Line(std::string_view sdk, std::string_view call, const SdkArgs& args) {
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    ScalarWriter put{w};
    w.StartObject();
    w.Key("time");
    put(UtcNow());
    w.Key("sdk");
    // ScalarWriter has no string_view overload and the conversion to std::string is explicit, so
    // it is spelled out.
    put(std::string(sdk));
    w.Key("call");
    put(std::string(call));
    w.Key("args");
    w.StartObject();
    for (auto& [key, value] : args) {
        w.Key(key.data(), static_cast<rapidjson::SizeType>(key.size()));
        std::visit(put, value);
    }
    w.EndObject();
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize()) + "\n";
}

}  // namespace

std::string SdkEventLog::Path() {
    const auto& folder = engine::Application::PersistentDataPath();
    if (folder.empty()) return {};
    return (std::filesystem::path(folder) / kFileName).string();
}

void SdkEventLog::Append(std::string_view sdk, std::string_view call, const SdkArgs& args) {
    std::string path = Path();
    if (path.empty()) return;  // no data folder (tools, some tests): nothing to record into
    std::string line = Line(sdk, call, args);
    // Declared before the stream, so the stream is destroyed first and the file is closed before
    // another thread may enter.
    std::lock_guard lock(FileMutex());
    // Append mode keeps the lines of earlier calls and sessions; binary mode keeps the line end a
    // single "\n" byte.
    std::ofstream out(path, std::ios::binary | std::ios::app);
    if (out) out.write(line.data(), static_cast<std::streamsize>(line.size()));
    if (!out) util::LogError("[SdkEventLog] cannot append to {0}", path);
}
