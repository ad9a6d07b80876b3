#pragma once
// The app's own Android-side class "com.quorvan.ane.NAPI" (static methods on the
// Java side), seen from C++. Only PhoneHelper calls it. Results are synchronous.
#include <memory>
#include <string>

class AndroidBridge {
public:
    static constexpr const char* kClassName = "com.quorvan.ane.NAPI";

    virtual ~AndroidBridge() = default;
    // The same identifier on every run of the app on one device.
    virtual std::string getDeviceId(const std::string& channel) = 0;
    virtual std::string getMacAddress() = 0;
    virtual std::string getAndroidId() = 0;
    virtual std::string getImei() = 0;
    virtual std::string getCountry() = 0;
    virtual std::string getLanguage() = 0;
    // The link the app was opened with, or empty.
    virtual std::string getUriScheme() = 0;
    virtual void copyTextToClipboard(const std::string& text) = 0;
    virtual bool shouldShowRequestPermissionRationale(const std::string& permission) = 0;
    virtual void openSelfSettings() = 0;
    virtual bool hasNotch() = 0;
    // Cut-out height in screen pixels.
    virtual int getNotchHeight() = 0;
    virtual void startDownloadObb() = 0;
    virtual void onObbContinueDownload() = 0;
    virtual void onObbResumeDownloadOnCell() = 0;
    virtual void restartApplication() = 0;
    // Ends the process; the caller saved the preferences before.
    virtual void forceQuit() = 0;
    // Later consent events arrive as a message to that scene object and method,
    // with a JSON object text whose "cmd" names the event.
    virtual void initUMPReceiver(const std::string& receiver, const std::string& method) = 0;
    virtual void showUMP() = 0;
    virtual void resetUMP() = 0;
};

// The app's Android application object.
class AndroidApplicationObject {
public:
    virtual ~AndroidApplicationObject() = default;
    virtual void makeCrash() = 0;
};

// Desktop stand-ins: a device id kept in "device-id" of the writable data
// folder, country and language from the settings, the clipboard in memory, the
// notch from the device profile, consent answered from the settings by a
// message to the registered receiver, forceQuit through the engine's quit.
std::unique_ptr<AndroidBridge> MakeDesktopAndroidBridge();
std::unique_ptr<AndroidApplicationObject> MakeDesktopAndroidApplication();
// What the desktop bridge's clipboard holds (the desktop has no system clipboard here).
std::string DesktopClipboardText();
