/*
 * Turns each crash-reporting call into one record in the SDK event log and installs no exception
 * handler of its own. Init passes the app id through AppSettings::Fingerprint first, so the record
 * carries the fingerprint instead of the id.
 */
#include "platform/crash_reporting.h"

#include "platform/sdk_event_log.h"
#include "core/app_settings.h"

namespace {

class DesktopCrashReporting final : public CrashReportingSdk {
public:
    void SetDebugMode(bool debug) override { SdkEventLog::Append("crash", "SetDebugMode", {{"debug", debug}}); }
    void Init(const std::string& appId) override {
        SdkEventLog::Append("crash", "Init", {{"appId", AppSettings::Fingerprint(appId)}});
    }
    void EnableExceptionHandler() override { SdkEventLog::Append("crash", "EnableExceptionHandler"); }
};

}  // namespace

std::unique_ptr<CrashReportingSdk> MakeDesktopCrashReporting() { return std::make_unique<DesktopCrashReporting>(); }
