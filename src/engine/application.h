#pragma once
// Facts about the running application: platform, folders of the app package and
// of the device, network reachability. The host program sets them at start-up;
// tests set them directly. Also the application's life events: quit, focus, pause.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/event.h"

namespace engine {

enum class RuntimePlatform : int { Android = 11, IPhonePlayer = 8, OSXPlayer = 1, WindowsPlayer = 2, LinuxPlayer = 13 };

// The one list of platform names: the content server's folders, salvo-pack's and
// salvo run's --platform.
struct PlatformName {
    RuntimePlatform platform;
    std::string_view name;
};
inline constexpr PlatformName kPlatformNames[] = {{RuntimePlatform::Android, "android"},
                                                  {RuntimePlatform::IPhonePlayer, "ios"},
                                                  {RuntimePlatform::OSXPlayer, "osx"},
                                                  {RuntimePlatform::WindowsPlayer, "windows"},
                                                  {RuntimePlatform::LinuxPlayer, "linux"}};
constexpr std::optional<RuntimePlatform> PlatformNamed(std::string_view name) {
    for (const PlatformName& p : kPlatformNames)
        if (p.name == name) return p.platform;
    return std::nullopt;
}
constexpr std::string_view NameOf(RuntimePlatform platform) {
    for (const PlatformName& p : kPlatformNames)
        if (p.platform == platform) return p.name;
    return "linux";
}

enum class NetworkReachability : int {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

namespace detail {
// The life of a run: quitting, focus, pause and the frame rate asked for. It
// drops the handlers of the life events when it goes.
struct LifeState {
    int32_t targetFrameRate = -1;
    bool quitting = false;
    bool focused = true;
    bool paused = false;
    LifeState() = default;
    LifeState(const LifeState&) = delete;
    LifeState& operator=(const LifeState&) = delete;
    ~LifeState();
};
LifeState& Life();
}  // namespace detail

class Application final {
public:
    static RuntimePlatform Platform() { return platform_; }
    static void SetPlatform(RuntimePlatform p) { platform_ = p; }

    // Root of the app package.
    static const std::string& DataPath() { return dataPath_; }
    // The package's folder of built-in resources (addressed by name).
    static const std::string& BuiltinResourcesPath() { return builtinPath_; }
    // The packaged data folder (plain files shipped with the app).
    static const std::string& StreamingAssetsPath() { return streamingPath_; }
    // The writable data folder of the device.
    static const std::string& PersistentDataPath() { return persistentPath_; }

    // Points every package folder at the layout below root: Resources/, StreamingAssets/.
    static void SetPackageRoot(const std::string& root);
    static void SetPersistentDataPath(const std::string& path) { persistentPath_ = path; }
    // Where the package is one archive (an Android ".apk"): its path.
    static void SetDataPath(const std::string& path) { dataPath_ = path; }
    static void SetStreamingAssetsPath(const std::string& path) { streamingPath_ = path; }
    static void SetBuiltinResourcesPath(const std::string& path) { builtinPath_ = path; }

    static NetworkReachability InternetReachability() { return reachability_; }
    static void SetInternetReachability(NetworkReachability r) { reachability_ = r; }

    // Frames per second the realtime loop aims for; -1 is the platform default (60 here).
    static int32_t targetFrameRate() { return detail::Life().targetFrameRate; }
    static void SetTargetFrameRate(int32_t fps) { detail::Life().targetFrameRate = fps; }

    // App identity, set by the host.
    static const std::string& version() { return version_; }
    static void SetVersion(const std::string& v) { version_ = v; }
    static const std::string& identifier() { return identifier_; }
    static void SetIdentifier(const std::string& id) { identifier_ = id; }

    // Requests the end of the application: OnApplicationQuit reaches every enabled
    // component of an active object, then `quitting` runs; the frame loops stop
    // at the end of the frame. A second call does nothing.
    static void Quit();
    static bool isQuitting() { return detail::Life().quitting; }
    static inline Event<> quitting;

    // Focus and pause changes, raised by the host or a test on the main thread
    // (a platform thread posts them through MainThread::Post): OnApplicationFocus /
    // OnApplicationPause reach every enabled component of an active object, then
    // the event runs. Setting the current value again does nothing.
    static bool isFocused() { return detail::Life().focused; }
    static void SetFocus(bool hasFocus);
    static bool isPaused() { return detail::Life().paused; }
    static void SetPause(bool paused);
    static inline Event<bool> focusChanged;
    static inline Event<bool> pauseChanged;

    // Restores the life-event state (not the folders and platform) and drops
    // the handlers of the life events; a new root does the same.
    static void ResetState();

private:
    static inline std::string version_ = "1.0.0";
    static inline std::string identifier_ = "com.salvo.game";
    static inline RuntimePlatform platform_ = RuntimePlatform::Android;
    static inline std::string dataPath_;
    static inline std::string builtinPath_;
    static inline std::string streamingPath_;
    static inline std::string persistentPath_;
    static inline NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
};

}  // namespace engine
