/*
 * Writes attribution calls to the event log, replacing the app token and the revenue event token
 * with fingerprints. It keeps no state between calls: each entry is built from the arguments, and
 * for events also from the current settings.
 */
#include "platform/attribution.h"

#include "engine/game_object.h"
#include "platform/platform_settings.h"
#include "platform/sdk_event_log.h"
#include "core/app_settings.h"

namespace {

class DesktopAttribution final : public AttributionSdk {
public:
    // A null object is accepted and logged with an empty name; the pointer is not kept.
    void AttachTo(engine::GameObject* object) override {
        SdkEventLog::Append("attribution", "AttachTo", {{"object", object ? object->name() : std::string()}});
    }

    void Start(const Config& config) override {
        SdkEventLog::Append("attribution", "Start",
                            {{"appToken", AppSettings::Fingerprint(config.appToken)},
                             {"environment", config.environment == Environment::Production ? "production" : "sandbox"},
                             {"logLevel", int64_t{static_cast<int32_t>(config.logLevel)}},
                             {"sendInBackground", config.sendInBackground}});
        // Runs on the caller's thread before Start returns. The test is needed because calling an
        // empty std::function throws.
        if (config.logDelegate) config.logDelegate("[Attribution] desktop session started");
    }

    void TrackEvent(const Event& event) override {
        SdkObject partner;
        for (auto& [key, value] : event.partnerParameters) partner.emplace_back(key, value);
        // Scripts' event tokens name events; the build's revenue token is a secret.
        const bool secret = event.eventToken == PlatformSettings::Current().attributionRevenueEventToken;
        // A token equal to the configured revenue token is logged as a fingerprint, any other one
        // as plain text.
        SdkArgs args{{"eventToken", secret ? AppSettings::Fingerprint(event.eventToken) : event.eventToken},
                     {"partnerParameters", std::move(partner)}};
        // Tests presence, not value: a revenue of 0 is still logged. The currency goes with it, so
        // an event that has a currency but no revenue logs neither.
        if (event.revenue) {
            args.emplace_back("revenue", *event.revenue);
            args.emplace_back("currency", event.currency);
        }
        if (!event.transactionId.empty()) args.emplace_back("transactionId", event.transactionId);
        SdkEventLog::Append("attribution", "TrackEvent", args);
    }

    void TrackAdRevenue(const AdRevenue& r) override {
        SdkEventLog::Append("attribution", "TrackAdRevenue",
                            {{"source", r.source},
                             {"revenue", r.revenue},
                             {"currency", r.currency},
                             {"network", r.network},
                             {"adUnit", r.adUnit},
                             {"placement", r.placement}});
    }
};

}  // namespace

std::unique_ptr<AttributionSdk> MakeDesktopAttribution() { return std::make_unique<DesktopAttribution>(); }
