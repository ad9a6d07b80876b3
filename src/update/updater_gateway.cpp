// The version gateway exchange: one GET of the version request, waited for at
// most HTTPTIMEOUT seconds of game time, and the record of this build's channel.
#include <algorithm>
#include <exception>

#include "core/app_settings.h"
#include "engine/application.h"
#include "engine/json_document.h"
#include "engine/net/http_client.h"
#include "engine/time.h"
#include "update/updater.h"
#include "util/format.h"
#include "util/log.h"

namespace {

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

engine::Task<> Updater::CheckUpdate(std::string url, ProgressCallback progressCallback) {
    auto report = [&](float progress) {
        if (progressCallback) progressCallback(UpdateStage::FetchVersion, progress, "");
    };
    flag_() = UpdateFlag::None;
    if (GameConfig::versionRequestUrl().empty()) {
        // A build without a version gateway runs what is installed.
        util::LogInfo("Updater.CheckUpdate: no version gateway configured");
        co_return;
    }
    if (engine::Application::InternetReachability() == engine::NetworkReachability::NotReachable) {
        util::LogError("Updater.CheckUpdate failed. {0}", "network not reachable");
        co_return;
    }
    report(0.1f);
    // A version record is kilobytes: a longer answer is no record.
    engine::net::RequestOptions options;
    options.maxBytes = static_cast<int64_t>(std::max<uint64_t>(
        1, AppSettings::GetUInt64("update.gatewayMaxBytes", static_cast<uint64_t>(kGatewayMaxBytes))));
    engine::net::HttpRequestPtr request = engine::net::HttpClient::Get(url, options);
    util::LogInfo("Updater.CheckUpdate: {0} current:{1}", url, GameConfig::version().GetVersion());
    _timeoutTimer() = 0;
    for (;;) {
        if (request->isDone() || Failed(request->error())) {
            report(0.5f);
            co_await engine::NextFrame{};
            break;
        }
        _timeoutTimer() += engine::Time::deltaTime();
        if (_timeoutTimer() >= HTTPTIMEOUT) {
            request->Cancel();  // not an error: the boot goes on with what is installed
            util::LogInfo(
                "Updater.CheckUpdate: no answer from the version gateway in {0} s; the game boots on its "
                "local content",
                HTTPTIMEOUT);
            co_return;
        }
        report(0.1f + 0.4f * _timeoutTimer() / HTTPTIMEOUT);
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
                    std::string text = VersionTextFor(*data.ver, GameConfig::channel());
                    if (text.empty()) util::LogError("Updater can't get ver for channel({0})", GameConfig::channel());
                    else record = GameConfig::VersionInfo::FromJson(text);
                }
                locale = data.locale;
                GameConfig::locale() = data.locale;
                GameConfig::versionData() = data;
            }
            if (record) {
                _newVersion() = *record;
                GameConfig::version().VersionJson = body;
                GameConfig::version().Env = record->Env;
                GameConfig::version().BootSpecial = record->BootSpecial;
                util::LogInfo("Updater get new version info: {0} Main({1}) Sub({2}) Locale({3})", record->GetVersion(),
                              record->MainVersion, record->SubVersion, locale);
                flag_() = CompareVersion(*record);
                success() = true;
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
