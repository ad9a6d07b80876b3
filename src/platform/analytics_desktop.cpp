/*
 * Turns analytics calls into event log entries and answers the dependency check from a short-lived
 * thread. At most one such thread exists per object; a new check and the destructor both wait for
 * it.
 */
#include "platform/analytics.h"

#include <thread>

#include "platform/platform_settings.h"
#include "platform/sdk_event_log.h"

namespace {

class DesktopAnalytics final : public AnalyticsSdk {
public:
    ~DesktopAnalytics() override {
        if (worker_.joinable()) worker_.join();
    }

    void CheckAndFixDependenciesAsync(std::function<void(int)> done) override {
        // Assigning to a std::thread that is still joinable would end the process, so an earlier
        // check is finished first. For the same reason `done` must not start another check: it
        // would join its own thread.
        if (worker_.joinable()) worker_.join();
        int status = PlatformSettings::Current().analyticsDependencyStatus;  // read here: settings are main-thread
        SdkEventLog::Append("analytics", "CheckAndFixDependenciesAsync");
        // Captures the status and the callback by value and not the object, so the thread touches
        // no member.
        worker_ = std::thread([status, done = std::move(done)] {
            SdkEventLog::Append("analytics", "DependencyStatus", {{"status", int64_t{status}}});
            if (done) done(status);
        });
    }

    std::shared_ptr<App> DefaultInstance() override { return app_; }

    void SetAnalyticsCollectionEnabled(bool enabled) override {
        SdkEventLog::Append("analytics", "SetAnalyticsCollectionEnabled", {{"enabled", enabled}});
    }
    void SetUserId(const std::string& userId) override {
        SdkEventLog::Append("analytics", "SetUserId", {{"userId", userId}});
    }
    void LogEvent(const std::string& name) override { SdkEventLog::Append("analytics", "LogEvent", {{"name", name}}); }
    void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) override {
        SdkObject params;
        for (auto& p : parameters) {
            // The variant has two alternatives, so whatever is not a double is a string and
            // std::get cannot throw.
            if (auto* d = std::get_if<double>(&p.value)) params.emplace_back(p.name, *d);
            else params.emplace_back(p.name, std::get<std::string>(p.value));
        }
        SdkEventLog::Append("analytics", "LogEvent", {{"name", name}, {"parameters", std::move(params)}});
    }

private:
    std::shared_ptr<App> app_ = std::make_shared<App>(App{"[DEFAULT]"});
    std::thread worker_;
};

}  // namespace

std::unique_ptr<AnalyticsSdk> MakeDesktopAnalytics() { return std::make_unique<DesktopAnalytics>(); }
