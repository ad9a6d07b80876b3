/*
 * A desktop social SDK that contacts no service: it logs Init and ActivateApp and reports itself
 * started as soon as Init is called.
 */
#include "platform/social.h"

#include "platform/sdk_event_log.h"

namespace {

class DesktopSocial final : public SocialSdk {
public:
    bool IsInitialized() override { return initialized_; }
    void Init(std::function<void()> onInit, std::function<void(bool)> onHideGame) override {
        SdkEventLog::Append("social", "Init");
        onHideGame_ = std::move(onHideGame);
        // Set before onInit runs, so a callback that asks IsInitialized gets true.
        initialized_ = true;
        if (onInit) onInit();
    }
    void ActivateApp() override { SdkEventLog::Append("social", "ActivateApp"); }

private:
    bool initialized_ = false;
    std::function<void(bool)> onHideGame_;
};

}  // namespace

std::unique_ptr<SocialSdk> MakeDesktopSocial() { return std::make_unique<DesktopSocial>(); }
