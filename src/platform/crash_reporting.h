#pragma once
// The crash-reporting SDK as the game uses it.
#include <memory>
#include <string>

class CrashReportingSdk {
public:
    virtual ~CrashReportingSdk() = default;
    virtual void SetDebugMode(bool debug) = 0;
    virtual void Init(const std::string& appId) = 0;
    // Installs the SDK's handler for unhandled exceptions.
    virtual void EnableExceptionHandler() = 0;
};

// Records the calls in the SDK event log (the app id as a fingerprint).
std::unique_ptr<CrashReportingSdk> MakeDesktopCrashReporting();
