#pragma once
// The platform games-services SDK (sign-in) as the game uses it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class GamesServicesSdk {
public:
    enum class SignInStatus : int32_t { Success = 0, UiSignInRequired = 1, DeveloperError = 2, NetworkError = 3,
                                        InternalError = 4, Canceled = 5, AlreadyInProgress = 6, Failed = 7,
                                        NotAuthenticated = 8 };
    static const char* Name(SignInStatus status) {
        switch (status) {
            case SignInStatus::Success: return "Success";
            case SignInStatus::UiSignInRequired: return "UiSignInRequired";
            case SignInStatus::DeveloperError: return "DeveloperError";
            case SignInStatus::NetworkError: return "NetworkError";
            case SignInStatus::InternalError: return "InternalError";
            case SignInStatus::Canceled: return "Canceled";
            case SignInStatus::AlreadyInProgress: return "AlreadyInProgress";
            case SignInStatus::Failed: return "Failed";
            case SignInStatus::NotAuthenticated: return "NotAuthenticated";
        }
        return "Unknown";
    }
    enum class SignInInteractivity : int32_t { NoPrompt = 0, CanPromptAlways = 1, CanPromptOnce = 2 };
    struct Configuration {
        bool requestIdToken = false;
    };

    virtual ~GamesServicesSdk() = default;
    virtual void InitializeInstance(const Configuration& configuration) = 0;
    virtual void SetDebugLogEnabled(bool enabled) = 0;
    // Makes the SDK the platform's social service.
    virtual void Activate() = 0;
    // `done` runs on the main thread.
    virtual void Authenticate(SignInInteractivity interactivity, std::function<void(SignInStatus)> done) = 0;
    virtual std::string GetUserId() = 0;
    virtual std::string GetIdToken() = 0;
};

// Signs in with the status, user id and token of the settings; records the
// calls in the SDK event log (the token as a fingerprint).
std::unique_ptr<GamesServicesSdk> MakeDesktopGamesServices();
