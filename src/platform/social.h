#pragma once
// The social-login and events SDK as the game uses it.
#include <functional>
#include <memory>

class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    virtual bool IsInitialized() = 0;
    // `onInit` runs once the SDK finished starting; `onHideGame(isGameShown)` runs
    // when the SDK's own screens cover the game (false) or give it back (true).
    virtual void Init(std::function<void()> onInit, std::function<void(bool isGameShown)> onHideGame) = 0;
    virtual void ActivateApp() = 0;
};

// Starts at once (on the calling thread) and records the calls in the SDK event log.
std::unique_ptr<SocialSdk> MakeDesktopSocial();
