#pragma once
// Runs an app package the way a device would: settings, engine set-up, the
// start scene "Loader" (whose host boots the game), then the frame loop.
// The work behind `salvo run`; the program only parses its arguments.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/application.h"
#include "engine/render/render_options.h"

class Player final {
public:
    struct Options {
        std::string packageDir;                  // the app package (docs/package.md)
        std::string dataDir;                     // the writable data folder; created when missing
        std::optional<std::string> settingsFile; // instead of <package>/settings.json
        std::vector<std::string> overrides;      // "key=value"
        engine::RuntimePlatform platform = engine::RuntimePlatform::Android;
        engine::NetworkReachability network = engine::NetworkReachability::ReachableViaLocalAreaNetwork;
        int32_t frames = 0;   // > 0: stop after this many frames
        double seconds = 0;   // > 0: stop after this much time (wall clock, or simulated with fixedDt)
        float fixedDt = 0;    // > 0: fixed steps of this length as fast as possible
        std::string gateway;  // the version request URL, replacing the settings' gateway
        std::string caFile;   // extra trusted certificate authorities (PEM)
        std::string audioOut; // WAV file of every sound the run played, at game time
        std::string touches;  // JSON list of timed touches played from the first frame (ScriptedTouches)
        bool frameStats = false;  // print frame-time statistics at exit (FrameStatsRecorder)
        std::string device;       // a phone screen of engine::DeviceScreens ("pixel-7"); empty: the engine's default
        bool keepGoing = false;   // script errors leave the exit status alone; a failed entry script idles
        engine::render::RenderOptions render;  // pictures or a window; nothing set: no drawing at all
    };

    // "android" -> Android ...; nothing for an unknown name.
    static std::optional<engine::RuntimePlatform> ParsePlatform(const std::string& name);
    // "wifi", "carrier", "none".
    static std::optional<engine::NetworkReachability> ParseNetwork(const std::string& name);

    // The settings of the run: the package's file (or --settings), then the overrides,
    // applied. False with one error line on a missing file or a bad override.
    static bool LoadSettings(const Options& options);

    // Runs the package. 0 when the frames or seconds are over or the game quit;
    // 1 with one error line when it cannot start (missing package, bad setting,
    // a window without a display), when the entry script failed (without a frame
    // or time bound that ends the run at once), or when a bounded run logged a
    // script error. keepGoing drops the last two.
    static int Run(const Options& options);
};
