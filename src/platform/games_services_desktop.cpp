/*
 * Plays the sign-in service from values in PlatformSettings and records the configuration,
 * activation and sign-in calls in the SDK event log. InitializeInstance decides whether a token
 * may be read, Authenticate decides whether the user counts as signed in, and the two getters
 * answer from those flags. Both calls must therefore come before GetIdToken can return a token.
 */
#include "platform/games_services.h"

#include "platform/platform_settings.h"
#include "platform/sdk_event_log.h"

namespace {

class DesktopGamesServices final : public GamesServicesSdk {
public:
    void InitializeInstance(const Configuration& c) override {
        SdkEventLog::Append("games", "InitializeInstance", {{"requestIdToken", c.requestIdToken}});
        requestIdToken_ = c.requestIdToken;
    }
    void SetDebugLogEnabled(bool enabled) override {
        SdkEventLog::Append("games", "SetDebugLogEnabled", {{"enabled", enabled}});
    }
    void Activate() override { SdkEventLog::Append("games", "Activate"); }
    void Authenticate(SignInInteractivity interactivity, std::function<void(SignInStatus)> done) override {
        auto status = static_cast<SignInStatus>(PlatformSettings::Current().signInStatus);
        // Set before the callback runs, so the callback can already read the user id. A configured
        // status of 0 is Success and signs in; 5 is Canceled and also ends an earlier sign-in.
        signedIn_ = status == SignInStatus::Success;
        SdkEventLog::Append("games", "Authenticate",
                            {{"interactivity", int64_t{static_cast<int32_t>(interactivity)}},
                             {"status", int64_t{static_cast<int32_t>(status)}}});
        if (done) done(status);
    }
    std::string GetUserId() override { return signedIn_ ? PlatformSettings::Current().signInUserId : std::string(); }
    std::string GetIdToken() override {
        // Needs both a successful sign-in and a configuration that asked for the token; otherwise
        // the result is empty.
        if (!signedIn_ || !requestIdToken_) return {};
        return PlatformSettings::Current().signInIdToken;
    }

private:
    bool requestIdToken_ = false;
    bool signedIn_ = false;
};

}  // namespace

std::unique_ptr<GamesServicesSdk> MakeDesktopGamesServices() { return std::make_unique<DesktopGamesServices>(); }
