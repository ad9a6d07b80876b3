// The version gateway exchange: one GET of the version request, waited for at
// most HTTPTIMEOUT seconds of game time, and the record of this build's channel.
#include <exception>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "engine/application.h"
#include "engine/json_document.h"
#include "engine/net/http_client.h"
#include "engine/time.h"
#include "update/updater.h"
#include "util/format.h"
#include "util/log.h"

namespace {

using rapidjson::Value;
using Result = GameConfig::RequestResult;

std::string String(const Value& object, const char* key) {
    auto it = object.FindMember(key);
    if (it == object.MemberEnd() || !it->value.IsString()) return {};
    return std::string(it->value.GetString(), it->value.GetStringLength());
}

int32_t Int(const Value& object, const char* key) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
}

const Value* Object(const Value& object, const char* key) {
    auto it = object.FindMember(key);
    return it != object.MemberEnd() && it->value.IsObject() ? &it->value : nullptr;
}

std::string ToJson(const Value& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    value.Accept(writer);
    return std::string(buffer.GetString(), buffer.GetSize());
}

Result::ResultData ReadData(const Value& data) {
    Result::ResultData out;
    out.json = ToJson(data);
    out.locale = String(data, "locale");
    if (const Value* ver = Object(data, "ver")) {
        out.ver.emplace();
        for (const auto& m : ver->GetObject())
            if (m.value.IsString())
                (*out.ver)[std::string(m.name.GetString(), m.name.GetStringLength())] =
                    std::string(m.value.GetString(), m.value.GetStringLength());
    }
    if (const Value* c = Object(data, "channel"))
        out.channel = Result::Channel{String(*c, "cid"), String(*c, "cname"), String(*c, "pid"),
                                      String(*c, "ext_info"), Int(*c, "status")};
    if (const Value* p = Object(data, "platform"))
        out.platform =
            Result::Platform{String(*p, "pid"), String(*p, "pname"), String(*p, "ext_info"), Int(*p, "status")};
    if (const Value* c = Object(data, "client"))
        out.client = Result::Client{String(*c, "client_ver"), String(*c, "update_url"), String(*c, "cdn_url"),
                                    String(*c, "down_url"), String(*c, "profile")};
    return out;
}

std::string VersionTextFor(const std::map<std::string, std::string>& ver, const std::string& channel) {
    if (!channel.empty())
        if (auto it = ver.find(channel); it != ver.end() && !it->second.empty()) return it->second;
    if (auto it = ver.find("default"); it != ver.end()) return it->second;
    return {};
}

bool Failed(engine::net::HttpError error) {
    return error == engine::net::HttpError::Network || error == engine::net::HttpError::Status ||
           error == engine::net::HttpError::Timeout;
}

}  // namespace

std::optional<GameConfig::RequestResult> GameConfig::RequestResult::Parse(std::string_view text) {
    rapidjson::Document doc;
    if (!engine::json::Parse(doc, text) || !doc.IsObject()) return std::nullopt;
    RequestResult result;
    result.code = Int(doc, "code");
    result.message = String(doc, "message");
    if (const Value* data = Object(doc, "data")) result.data = ReadData(*data);
    return result;
}

engine::Task<> Updater::CheckUpdate(std::string url, ProgressCallback progressCallback) {
    auto report = [&](float progress) {
        if (progressCallback) progressCallback(UpdateStage::FetchVersion, progress, "");
    };
    flag_ = UpdateFlag::None;
    if (GameConfig::versionRequestUrl.empty()) {
        // A build without a version gateway runs what is installed.
        util::LogInfo("Updater.CheckUpdate: no version gateway configured");
        co_return;
    }
    if (engine::Application::InternetReachability() == engine::NetworkReachability::NotReachable) {
        util::LogError("Updater.CheckUpdate failed. {0}", "network not reachable");
        co_return;
    }
    report(0.1f);
    engine::net::HttpRequestPtr request = engine::net::HttpClient::Get(url);
    util::LogInfo("Updater.CheckUpdate: {0} current:{1}", url, GameConfig::version.GetVersion());
    _timeoutTimer = 0;
    for (;;) {
        if (request->isDone() || Failed(request->error())) {
            report(0.5f);
            co_await engine::NextFrame{};
            break;
        }
        _timeoutTimer += engine::Time::deltaTime();
        if (_timeoutTimer >= HTTPTIMEOUT) {
            request->Cancel();  // not an error: the boot goes on with what is installed
            util::LogInfo(
                "Updater.CheckUpdate: no answer from the version gateway in {0} s; the game boots on its "
                "local content",
                HTTPTIMEOUT);
            co_return;
        }
        report(0.1f + 0.4f * _timeoutTimer / HTTPTIMEOUT);
        co_await engine::NextFrame{};
    }

    if (request->errorText().empty()) {
        const std::string body = request->body();
        try {
            std::optional<GameConfig::VersionInfo> record;
            std::string locale;
            if (auto result = GameConfig::RequestResult::Parse(body); result && result->data) {
                const GameConfig::RequestResult::ResultData& data = *result->data;
                if (data.ver) {
                    std::string text = VersionTextFor(*data.ver, GameConfig::channel);
                    if (text.empty()) util::LogError("Updater can't get ver for channel({0})", GameConfig::channel);
                    else record = GameConfig::VersionInfo::FromJson(text);
                }
                locale = data.locale;
                GameConfig::locale = data.locale;
                GameConfig::versionData = data;
            }
            if (record) {
                _newVersion = *record;
                GameConfig::version.VersionJson = body;
                GameConfig::version.Env = record->Env;
                GameConfig::version.BootSpecial = record->BootSpecial;
                util::LogInfo("Updater get new version info: {0} Main({1}) Sub({2}) Locale({3})", record->GetVersion(),
                              record->MainVersion, record->SubVersion, locale);
                flag_ = CompareVersion(*record);
                success = true;
                util::LogInfo("FatSumGroup [android({0}), ios({1})]", record->ManifestChecksumGroup.android,
                              record->ManifestChecksumGroup.ios);
            } else {
                util::LogError("Updater.CheckUpdate failed. {0}", body);
            }
        } catch (const std::exception& e) {
            util::LogError("Updater.CheckUpdate  Exception : {0}", e.what());
        }
    } else {
        util::LogError("Updater.CheckUpdate failed. {0}", request->errorText());
    }
    report(0.5f);
}
