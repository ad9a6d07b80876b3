/*
 * Stands in for a notification service on the desktop, with a JSON file as its store and the log
 * as its display. An operation reloads the lists and the id counter from the file, changes them
 * and writes the result back, so the members are only working copies for one call. There is no
 * timer here: a due notification appears when DeliverDue is next called.
 */
#include "platform/local_notifications.h"

#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "engine/application.h"
#include "engine/json_document.h"
#include "platform/sdk_event_log.h"
#include "util/log.h"

namespace fs = std::filesystem;

namespace {

// One stored entry; for a repeating notification, fireTime is the next time it is due and moves
// forward with each delivery.
struct Scheduled {
    int32_t id = 0;
    std::string channel;
    LocalNotifications::Notification notification;
};

class DesktopLocalNotifications final : public LocalNotifications {
public:
    void RegisterChannel(const Channel& channel) override {
        Load();
        // Registering an id again replaces its old entry, so a game can register its channel at
        // every start without piling up duplicates.
        std::erase_if(channels_, [&](const Channel& c) { return c.id == channel.id; });
        channels_.push_back(channel);
        Save();
        SdkEventLog::Append("notifications", "RegisterChannel",
                            {{"id", channel.id}, {"name", channel.name}, {"importance", int64_t{channel.importance}}});
    }

    int32_t SendNotification(const Notification& n, const std::string& channelId) override {
        Load();
        bool known = false;
        // A channel registered in an earlier run counts too, since Load has just read it from the
        // file.
        for (auto& c : channels_) known = known || c.id == channelId;
        if (!known) {
            util::LogError("[LocalNotifications] channel {0} is not registered", channelId);
            return -1;
        }
        // The counter is saved with the lists, so ids go on across runs and a cancelled id is not
        // handed out again: with 4 stored, this call returns 4 and saves 5.
        int32_t id = nextId_++;
        scheduled_.push_back({id, channelId, n});
        Save();
        SdkEventLog::Append("notifications", "SendNotification",
                            {{"id", int64_t{id}}, {"channel", channelId}, {"text", n.text},
                             {"fireTime", n.fireTime}, {"repeatSeconds", n.repeatSeconds}});
        return id;
    }

    void CancelNotification(int32_t id) override {
        Load();
        // An unknown id removes nothing, yet the file is still written and the call logged.
        std::erase_if(scheduled_, [id](const Scheduled& s) { return s.id == id; });
        Save();
        SdkEventLog::Append("notifications", "CancelNotification", {{"id", int64_t{id}}});
    }

    void DeliverDue(int64_t now) override {
        Load();
        bool changed = false;
        // The loop has no step of its own because erase already returns the next entry; each
        // branch advances the iterator once.
        for (auto it = scheduled_.begin(); it != scheduled_.end();) {
            auto& n = it->notification;
            // A fire time equal to now counts as due.
            if (n.fireTime > now) {
                ++it;
                continue;
            }
            util::LogInfo("[Notification] {0} {1}", n.title, n.text);
            SdkEventLog::Append("notifications", "Delivered", {{"id", int64_t{it->id}}, {"text", n.text}});
            changed = true;
            if (n.repeatSeconds > 0) {
                // Missed repeats are delivered as one. With fireTime 1000, repeat 3600 and now
                // 9000, 8000 / 3600 is 2, plus 1 is 3, so the next time is 1000 + 10800 = 11800.
                // When now equals fireTime the step is exactly one period.
                n.fireTime += ((now - n.fireTime) / n.repeatSeconds + 1) * n.repeatSeconds;  // next time after now
                ++it;
            } else {
                it = scheduled_.erase(it);
            }
        }
        // One write covers the whole pass, and a pass with nothing due leaves the file untouched.
        if (changed) Save();
    }

private:
    static fs::path FilePath() {
        const auto& folder = engine::Application::PersistentDataPath();
        // Without a data folder the path is empty: Load then leaves the lists empty and Save
        // writes nothing, so nothing is kept from one call to the next.
        return folder.empty() ? fs::path() : fs::path(folder) / "notifications.json";
    }

    // Reads the file each time: another run of the same data folder may have changed it.
    void Load() {
        channels_.clear();
        scheduled_.clear();
        nextId_ = 1;
        fs::path path = FilePath();
        std::error_code ec;
        // With the error code, a path that cannot be checked counts as a missing file instead of
        // throwing.
        if (path.empty() || !fs::exists(path, ec)) return;
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        rapidjson::Document doc;
        if (!engine::json::Parse(doc, text.str()) || !doc.IsObject()) {
            util::LogError("[LocalNotifications] {0} is not valid, starting empty", path.string());
            // The lists stay empty and the counter 1; the next Save replaces the file.
            return;
        }
        // A missing field or one of another type reads as an empty text here and as 0 in num
        // below, so one bad field does not cost the whole file.
        auto str = [](const rapidjson::Value& o, const char* key) {
            return o.HasMember(key) && o[key].IsString() ? std::string(o[key].GetString()) : std::string();
        };
        auto num = [](const rapidjson::Value& o, const char* key) {
            return o.HasMember(key) && o[key].IsInt64() ? o[key].GetInt64() : int64_t{0};
        };
        // At least 1, also when the field is missing or negative, so that a new id cannot be the
        // -1 that SendNotification returns on failure.
        nextId_ = static_cast<int32_t>(std::max<int64_t>(1, num(doc, "nextId")));
        if (doc.HasMember("channels") && doc["channels"].IsArray())
            for (auto& c : doc["channels"].GetArray())
                if (c.IsObject())
                    channels_.push_back({str(c, "id"), str(c, "name"), static_cast<int32_t>(num(c, "importance")),
                                         str(c, "description")});
        if (doc.HasMember("scheduled") && doc["scheduled"].IsArray())
            for (auto& s : doc["scheduled"].GetArray())
                if (s.IsObject())
                    scheduled_.push_back({static_cast<int32_t>(num(s, "id")), str(s, "channel"),
                                          {str(s, "title"), str(s, "text"), num(s, "fireTime"),
                                           num(s, "repeatSeconds")}});
    }

    // Written to a temporary name and renamed, so a crash never leaves half a file.
    void Save() {
        fs::path path = FilePath();
        if (path.empty()) return;
        rapidjson::StringBuffer buffer;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> w(buffer);
        // Key names and value types must match what Load reads; a mismatch would raise no error
        // and come back as empty text or 0.
        w.StartObject();
        w.Key("nextId");
        w.Int(nextId_);
        w.Key("channels");
        w.StartArray();
        for (auto& c : channels_) {
            w.StartObject();
            w.Key("id"); w.String(c.id);
            w.Key("name"); w.String(c.name);
            w.Key("importance"); w.Int(c.importance);
            w.Key("description"); w.String(c.description);
            w.EndObject();
        }
        w.EndArray();
        w.Key("scheduled");
        w.StartArray();
        for (auto& s : scheduled_) {
            w.StartObject();
            w.Key("id"); w.Int(s.id);
            w.Key("channel"); w.String(s.channel);
            w.Key("title"); w.String(s.notification.title);
            w.Key("text"); w.String(s.notification.text);
            w.Key("fireTime"); w.Int64(s.notification.fireTime);
            w.Key("repeatSeconds"); w.Int64(s.notification.repeatSeconds);
            w.EndObject();
        }
        w.EndArray();
        w.EndObject();
        fs::path temp = path;
        temp += ".tmp";
        {
            // The inner block closes the stream before the rename, as some systems refuse to
            // rename an open file.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(buffer.GetString(), static_cast<std::streamsize>(buffer.GetSize()));
            // Flushed first so that a failed write, such as on a full disk, shows in the stream
            // state tested next; the old file then stays in place.
            out.flush();
            if (!out) {
                util::LogError("[LocalNotifications] cannot write {0}", temp.string());
                return;
            }
        }
        std::error_code ec;
        fs::rename(temp, path, ec);
        if (ec) util::LogError("[LocalNotifications] cannot replace {0}: {1}", path.string(), ec.message());
    }

    std::vector<Channel> channels_;
    std::vector<Scheduled> scheduled_;
    int32_t nextId_ = 1;
};

}  // namespace

// Construction does not touch the file; the first call on the service reads it.
std::unique_ptr<LocalNotifications> MakeDesktopLocalNotifications() {
    return std::make_unique<DesktopLocalNotifications>();
}
