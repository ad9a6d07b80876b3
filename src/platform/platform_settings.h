#pragma once
// Deployment settings of the outside services and of their desktop stand-ins.
// The keys and tokens default to the build's values; a deployment replaces them
// through AppSettings ("platform.*" keys, docs/settings.md). They are secrets:
// log AppSettings::Fingerprint(value), never the value.
#include <cstdint>
#include <map>
#include <string>

// How the simulated ad network answers one kind of ad (rewarded or interstitial).
struct SimulatedAdRules {
    bool fill = true;                  // false: every load fails with noFillErrorCode
    int32_t loadDelayMs = 0;           // time between the load request and its answer
    bool grantReward = true;           // rewarded only: false = the player closes early
    double revenue = 0.0125;           // US dollars reported per shown ad
    int32_t noFillErrorCode = 204;
    std::string networkName = "DesktopSimulatedNetwork";
};

struct PlatformSettings {
    // Identifiers of the outside services (build values).
    std::string crashReportingAppId = "7c2e91a04f";
    std::string adSdkKey =
        "Qm3vT8xL2pR7nW4kZ9bY1cF6hJ0dS5gA_eU3iO8tV2yX7wN4mK1qB6rE9uH0jL5oP3sD8fG2aC7zT1vM4nB9xK";
    std::string attributionAppToken = "k3v9x2m7q1wz";
    std::string attributionRevenueEventToken = "r8t2ab";

    // Desktop stand-ins.
    int32_t analyticsDependencyStatus = 0;  // 0 = the dependencies are available
    SimulatedAdRules rewarded;
    SimulatedAdRules interstitial;
    std::map<std::string, std::string> remoteVariables;  // the ad SDK's A/B variables
    std::string country = "US";
    std::string language = "en";
    std::string uriScheme;
    bool storagePermissionGranted = true;
    bool grantPermissionOnRequest = true;  // what the player answers the permission prompt
    std::string consentResult = "onConsentFormDismissed";  // "cmd" the consent form answers with
    bool playServicesAvailable = true;
    int32_t signInStatus = 0;  // 0 = success
    std::string signInUserId = "desktop-player";
    std::string signInIdToken = "desktop-id-token";
    // The simulated expansion-file download: whom it reports to, its size and speed.
    std::string obbReceiver = "DownloadObb";
    double obbTotalBytes = 64.0 * 1024 * 1024;
    double obbBytesPerSecond = 16.0 * 1024 * 1024;

    // The settings in force, read from AppSettings on first use (PlatformServices::Reset
    // forgets them); main thread only.
    static PlatformSettings& Current();
    // The build's values with the AppSettings keys laid over them. A malformed
    // key or token gives one error line and keeps the build's value.
    static PlatformSettings FromAppSettings();
};
