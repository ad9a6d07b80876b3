#pragma once
// Facts about the running application: platform, folders of the app package and
// of the device, network reachability. The host program sets them at start-up;
// tests set them directly.
#include <string>

namespace engine {

enum class RuntimePlatform : int { Android = 11, IPhonePlayer = 8, OSXPlayer = 1, WindowsPlayer = 2, LinuxPlayer = 13 };

enum class NetworkReachability : int {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2,
};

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
    static void SetStreamingAssetsPath(const std::string& path) { streamingPath_ = path; }
    static void SetBuiltinResourcesPath(const std::string& path) { builtinPath_ = path; }

    static NetworkReachability InternetReachability() { return reachability_; }
    static void SetInternetReachability(NetworkReachability r) { reachability_ = r; }

private:
    static inline RuntimePlatform platform_ = RuntimePlatform::Android;
    static inline std::string dataPath_;
    static inline std::string builtinPath_;
    static inline std::string streamingPath_;
    static inline std::string persistentPath_;
    static inline NetworkReachability reachability_ = NetworkReachability::ReachableViaLocalAreaNetwork;
};

}  // namespace engine
