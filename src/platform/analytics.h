#pragma once
// The analytics SDK as the game uses it.
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

class AnalyticsSdk {
public:
    // The SDK's application handle; the game only keeps it to know the SDK is ready.
    struct App {
        std::string name;
    };
    struct Parameter {
        std::string name;
        std::variant<std::string, double> value;
    };
    static constexpr int kDependencyStatusAvailable = 0;

    virtual ~AnalyticsSdk() = default;
    // Checks (and fixes) the SDK's dependencies; `done` runs on a worker thread with the status.
    virtual void CheckAndFixDependenciesAsync(std::function<void(int status)> done) = 0;
    virtual std::shared_ptr<App> DefaultInstance() = 0;
    virtual void SetAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual void SetUserId(const std::string& userId) = 0;
    virtual void LogEvent(const std::string& name) = 0;
    virtual void LogEvent(const std::string& name, const std::vector<Parameter>& parameters) = 0;
};

// Answers the dependency check with the status of the settings, from its own
// worker thread, and records every call in the SDK event log.
std::unique_ptr<AnalyticsSdk> MakeDesktopAnalytics();
