#pragma once
// Device and operating-system services for scripts and the framework. On
// Android nearly every call goes to the app's native bridge; elsewhere each
// returns a fixed fallback. Main thread only.
#include <cstdint>
#include <string>

class PhoneHelper final {
public:
    static constexpr const char* kStoragePermission = "android.permission.WRITE_EXTERNAL_STORAGE";

    static std::string DeviceUDID();
    static std::string DeviceUDID(const std::string& channel);
    static std::string IDFA(const std::string& channel);
    static std::string MacAddress();
    static std::string AndroidID();
    static std::string Language();
    static std::string Country();
    static std::string MUID();
    static std::string GetUriScheme();
    static bool IsPlayWithWifi();
    static void CopyToSystem(const std::string& text);
    static bool HasReadWritePermission();
    static void RequestReadWritePermission();
    static bool ShouldShowRequestReadWritePermissionRationale();
    static void OpenSelfSettings();
    static bool HasNotch();
    // The notch height in UI canvas units (0 off Android and for a zero screen height).
    static int32_t GetNotchHeight();
    static bool IsExistObb();
    static void StartDownloadObb();
    static void ContinueDownloadObb();
    static void ResumeDownloadObbOnCell();
    static void RestartApplication();
    // Android: saves the preferences, then ends the app through the bridge. Elsewhere the engine quits.
    static void ForceQuit();
    static bool IsGooglePlayServicesAvailable();
    static void InitUMP(const std::string& receiver, const std::string& callback, const std::string& did);
    static void ShowUMP();
    static void ResetUMP();
    static void MakeCrash();
    static bool NeedRequestTrackingAuthorization() { return false; }
    static void RequestTrackingAuthorization() {}
    static void NSLog(const std::string&) {}
    static void GoComment() {}
    static void TestException() {}

    static bool IsAndroid();
};
