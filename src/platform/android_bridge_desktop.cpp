#include "platform/android_bridge.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "core/callback_help.h"
#include "engine/application.h"
#include "engine/game_object.h"
#include "engine/services.h"
#include "engine/settings.h"
#include "platform/obb_download_desktop.h"
#include "platform/platform_settings.h"
#include "platform/sdk_event_log.h"
#include "util/log.h"

namespace fs = std::filesystem;

namespace {

// The desktop's stand-in for the device clipboard: the process root holds it.
struct ClipboardText {
    std::string text;
};

std::string& Clipboard() { return engine::Services::Current().Get<ClipboardText>().text; }

std::string NewDeviceId() {
    std::random_device rd;
    std::ostringstream id;
    id << std::hex;
    // Setting bit 28 keeps the top hex digit from being zero, which the stream would otherwise
    // drop: 0x2a becomes 1000002a. Each round therefore adds exactly 8 digits.
    for (int i = 0; i < 4; ++i) id << (static_cast<uint32_t>(rd()) | 0x10000000u);
    return id.str();  // 32 hex digits
}

// The id stored in the data folder, made and stored on the first run.
std::string StoredDeviceId() {
    const auto& folder = engine::Application::PersistentDataPath();
    if (folder.empty()) return NewDeviceId();
    fs::path path = fs::path(folder) / "device-id";
    {
        std::ifstream in(path);
        std::string id;
        if (in && std::getline(in, id) && !id.empty()) return id;
    }
    std::string id = NewDeviceId();
    fs::path temp = path;
    temp += ".tmp";
    std::error_code ec;
    fs::create_directories(folder, ec);
    {
        std::ofstream out(temp, std::ios::trunc);
        out << id << "\n";
        out.flush();
        if (!out) {
            util::LogError("[AndroidBridge] cannot store the device id in {0}", path.string());
            return id;
        }
    }
    fs::rename(temp, path, ec);
    if (ec) util::LogError("[AndroidBridge] cannot store the device id in {0}: {1}", path.string(), ec.message());
    return id;
}

class DesktopAndroidBridge final : public AndroidBridge {
public:
    std::string getDeviceId(const std::string& channel) override {
        if (deviceId_.empty()) deviceId_ = StoredDeviceId();
        Record("getDeviceId", {{"channel", channel}});
        return deviceId_;
    }
    std::string getMacAddress() override { return "02:00:00:00:00:00"; }
    std::string getAndroidId() override { return getDeviceId("android").substr(0, 16); }
    std::string getImei() override { return ""; }
    std::string getCountry() override { return PlatformSettings::Current().country; }
    std::string getLanguage() override { return PlatformSettings::Current().language; }
    std::string getUriScheme() override { return PlatformSettings::Current().uriScheme; }
    void copyTextToClipboard(const std::string& text) override {
        Clipboard() = text;
        Record("copyTextToClipboard");
    }
    bool shouldShowRequestPermissionRationale(const std::string& permission) override {
        Record("shouldShowRequestPermissionRationale", {{"permission", permission}});
        return false;
    }
    void openSelfSettings() override { Record("openSelfSettings"); }
    // The cut-out is what the device profile's safe area leaves out at the top
    // (portrait) or at a side (landscape).
    bool hasNotch() override { return getNotchHeight() > 0; }
    int getNotchHeight() override {
        auto area = engine::Screen::safeArea();
        float top = static_cast<float>(engine::Screen::height()) - (area.y + area.height);
        float right = static_cast<float>(engine::Screen::width()) - (area.x + area.width);
        return static_cast<int>(std::max({top, area.x, right, 0.0f}));
    }
    void startDownloadObb() override {
        Record("startDownloadObb");
        obb_desktop::Start();
    }
    void onObbContinueDownload() override {
        Record("onObbContinueDownload");
        obb_desktop::Continue();
    }
    void onObbResumeDownloadOnCell() override {
        Record("onObbResumeDownloadOnCell");
        obb_desktop::ResumeOnCell();
    }
    void restartApplication() override { Record("restartApplication"); }
    void forceQuit() override {
        Record("forceQuit");
        engine::Application::Quit();
    }
    void initUMPReceiver(const std::string& receiver, const std::string& method) override {
        receiver_ = receiver;
        method_ = method;
        Record("initUMPReceiver", {{"receiver", receiver}, {"method", method}});
    }
    // The form answers with the settings' result, as a message on the main thread.
    void showUMP() override {
        Record("showUMP");
        if (receiver_.empty()) return;
        std::string message = "{\"cmd\":\"" + PlatformSettings::Current().consentResult + "\"}";
        CallbackHelp::CallOnMainThread([receiver = receiver_, method = method_, message] {
            if (auto* target = engine::GameObject::Find(receiver)) target->SendMessage(method, message);
            else
                util::LogError("[AndroidBridge] consent receiver {0} is gone", receiver);
        });
    }
    void resetUMP() override { Record("resetUMP"); }

private:
    static void Record(std::string_view call, const SdkArgs& args = {}) { SdkEventLog::Append("bridge", call, args); }

    std::string deviceId_;
    std::string receiver_;
    std::string method_;
};

class DesktopAndroidApplication final : public AndroidApplicationObject {
public:
    // A development run must not die: the crash is only recorded.
    void makeCrash() override { SdkEventLog::Append("bridge", "makeCrash"); }
};

}  // namespace

std::unique_ptr<AndroidBridge> MakeDesktopAndroidBridge() { return std::make_unique<DesktopAndroidBridge>(); }
std::unique_ptr<AndroidApplicationObject> MakeDesktopAndroidApplication() {
    return std::make_unique<DesktopAndroidApplication>();
}
std::string DesktopClipboardText() { return Clipboard(); }
