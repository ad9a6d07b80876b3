// The version gateway exchange: one GET of the version request, waited for at
// most HTTPTIMEOUT seconds of game time, and the record of this build's channel.
#include <algorithm>
#include <chrono>
#include <exception>

#include "core/app_settings.h"
#include "engine/application.h"
#include "engine/json_document.h"
#include "engine/net/http_client.h"
#include "engine/time.h"
#include "update/release_trust.h"
#include "update/updater.h"
#include "util/format.h"
#include "util/log.h"

namespace {

// Asks the version gateway for the newest release and turns its answer into flag_. CheckUpdate
// polls the request once per frame until it ends or the timer runs out, picks the channel's record
// from the answer, has Vouched check it, and then stores it and compares it with the installed
// version. The order matters: a refused record must not reach _newVersion or the comparison.
// Failures are logged and leave flag_ at None, so the caller carries on with the local content.
std::string VersionTextFor(const std::map<std::string, std::string>& ver, const std::string& channel) {
    // An empty text under the channel counts as missing: with channel "a" and entries "a" = "" and
    // "default" = "x", the result is "x". An empty result means that neither gave a record.
    if (!channel.empty())
        if (auto it = ver.find(channel); it != ver.end() && !it->second.empty()) return it->second;
    if (auto it = ver.find("default"); it != ver.end()) return it->second;
    return {};
}

// These errors end the wait at once, even if the request does not report itself done.
bool Failed(engine::net::HttpError error) {
    return error == engine::net::HttpError::Network || error == engine::net::HttpError::Status ||
           error == engine::net::HttpError::Timeout;
}

// A package that trusts keys takes the record only with a statement that
// vouches for it, before any of its fields is used; false: refused, logged.
bool Vouched(const GameConfig::VersionInfo& record) {
    // Cleared first, so that a statement for an earlier record can't stand beside a new one when
    // the package has no keys or the check fails.
    Updater::_releaseStatement().reset();
    const auto keys = release_trust::TrustedKeys();
    // A package without keys takes the record as it came, and no statement is stored.
    if (!keys) return true;
    const int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    // The statement is checked for one platform; where no platform folder is known, "android" is
    // used.
    const std::string platform = XManifest::GetPlatformFolder().value_or("android");
    auto statement = release_trust::CheckRecord(*keys, record, platform, now);
    if (!statement) {
        util::LogError("{0}", statement.error());
        return false;
    }
    util::LogInfo("[Updater] release statement of version {0} verified", record.GetVersion());
    Updater::_releaseStatement() = *statement;
    return true;
}

}  // namespace

engine::Task<> Updater::CheckUpdate(std::string url, ProgressCallback progressCallback) {
    // Captures by reference, which holds across the awaits because the callback is a by-value
    // parameter kept in the coroutine's frame.
    auto report = [&](float progress) {
        if (progressCallback) progressCallback(UpdateStage::FetchVersion, progress, "");
    };
    // Reset before the early returns below, so that each of them leaves "no update" and not the
    // verdict of an earlier check.
    flag_() = UpdateFlag::None;
    release_trust::NoteIgnoredSetting();
    // Tests the configured address, not the url argument, so a script passing its own url still
    // gets no request in a build without a gateway.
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
    // The lower bound turns a setting of 0 into a limit of one byte.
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
        // Adds up frame times, so the limit counts game time and not the wall clock.
        _timeoutTimer() += engine::Time::deltaTime();
        if (_timeoutTimer() >= HTTPTIMEOUT) {
            request->Cancel();  // not an error: the boot goes on with what is installed
            util::LogInfo(
                "Updater.CheckUpdate: no answer from the version gateway in {0} s; the game boots on its "
                "local content",
                HTTPTIMEOUT);
            co_return;
        }
        // Maps the wait onto 0.1 to 0.5: after 2.5 of 5 seconds it reports 0.1 + 0.4 * 0.5 = 0.3.
        // The timeout test above keeps it below 0.5.
        report(0.1f + 0.4f * _timeoutTimer() / HTTPTIMEOUT);
        co_await engine::NextFrame{};
    }

    if (request->errorText().empty()) {
        const std::string body = request->body();
        try {
            std::optional<GameConfig::VersionInfo> record;
            // Keeps a refusal, which Vouched has already logged, from being logged again below as
            // a failed check with the whole body.
            bool refused = false;
            std::string locale;
            if (auto result = GameConfig::RequestResult::Parse(body); result && result->data) {
                const GameConfig::RequestResult::ResultData& data = *result->data;
                if (data.ver) {
                    std::string text = VersionTextFor(*data.ver, GameConfig::channel());
                    if (text.empty()) util::LogError("Updater can't get ver for channel({0})", GameConfig::channel());
                    else record = GameConfig::VersionInfo::FromJson(text);
                    if (record && !Vouched(*record)) {
                        record.reset();
                        refused = true;
                    }
                }
                // Locale and version data are taken from a parsed answer even if it holds no
                // usable record for this channel or the record was refused.
                locale = data.locale;
                GameConfig::locale() = data.locale;
                GameConfig::versionData() = data;
            }
            if (record) {
                _newVersion() = *record;
                // Keeps the gateway's whole answer, not just the channel's record. The installed
                // main and sub version are left alone, since the comparison below needs them.
                GameConfig::version().VersionJson = body;
                GameConfig::version().Env = record->Env;
                GameConfig::version().BootSpecial = record->BootSpecial;
                util::LogInfo("Updater get new version info: {0} Main({1}) Sub({2}) Locale({3})", record->GetVersion(),
                              record->MainVersion, record->SubVersion, locale);
                flag_() = CompareVersion(*record);
                // Remembered only for a record with a verified statement that is newer than the
                // installed version; None covers equal and older ones.
                if (_releaseStatement() && flag_() != UpdateFlag::None)
                    release_trust::RememberSeen(record->GetVersionCode());
                success() = true;
                util::LogInfo("FatSumGroup [android({0}), ios({1})]", record->ManifestChecksumGroup.android,
                              record->ManifestChecksumGroup.ios);
            } else if (!refused) {
                util::LogError("Updater.CheckUpdate failed. {0}", body);
            }
        } catch (const std::exception& e) {
            util::LogError("Updater.CheckUpdate  Exception : {0}", e.what());
        }
    } else {
        util::LogError("Updater.CheckUpdate failed. {0}", request->errorText());
    }
    // Reached after success and failure alike, so progress stands at 0.5 before DoUpdate reports
    // 0.7.
    report(0.5f);
}
