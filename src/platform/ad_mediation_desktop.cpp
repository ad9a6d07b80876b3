/*
 * Plays an ad network inside the process. Load and show calls are logged and decided on the
 * caller's thread; their outcomes are queued as events for one worker thread, which logs each
 * event and then raises it. A finished load marks its unit as ready and a show uses that mark up,
 * so a show succeeds only after the load has been answered. Both threads share the set of ready
 * units, under a mutex separate from the queue's.
 */
#include "platform/ad_mediation.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "platform/platform_settings.h"
#include "platform/sdk_event_log.h"
#include "core/app_settings.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs tasks at their due time, in due order (ties in posting order), on one thread.
class Worker {
public:
    Worker() : thread_([this] { Loop(); }) {}
    // Drops the tasks still queued, even those already due, but waits for one that is running.
    // Must not be called from a task, because a thread cannot join itself.
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

    void Post(Clock::time_point due, std::function<void()> task) {
        {
            std::lock_guard lock(mutex_);
            // The sequence number keeps the keys unique and breaks ties: two tasks due at the same
            // instant get, say, 4 and 5 and run in that order.
            tasks_.emplace(std::make_pair(due, ++sequence_), std::move(task));
        }
        // The loop may be sleeping until a later task's due time, so it has to look again at which
        // task comes first.
        wake_.notify_all();
    }

private:
    // Holds the lock except while waiting or running a task. After each wake-up it starts over, so
    // a spurious wake-up, a newly posted earlier task and a stop request all go through the same
    // checks.
    void Loop() {
        std::unique_lock lock(mutex_);
        while (!stopping_) {
            if (tasks_.empty()) {
                wake_.wait(lock);
                continue;
            }
            auto first = tasks_.begin();
            if (first->first.first > Clock::now()) {
                wake_.wait_until(lock, first->first.first);
                continue;
            }
            // The task leaves the map before the lock is released, and runs unlocked so that it
            // can post further tasks without deadlock.
            auto task = std::move(first->second);
            tasks_.erase(first);
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::map<std::pair<Clock::time_point, uint64_t>, std::function<void()>> tasks_;
    uint64_t sequence_ = 0;
    bool stopping_ = false;
    std::thread thread_;  // last: starts after the members it uses
};

class SimulatedAdNetwork final : public AdMediationSdk {
public:
    ~SimulatedAdNetwork() override { worker_.reset(); }  // stop raising before the events go away

    void SetSdkKey(const std::string& key) override {
        SdkEventLog::Append("ads", "SetSdkKey", {{"key", AppSettings::Fingerprint(key)}});
    }
    void SetUserId(const std::string& userId) override {
        SdkEventLog::Append("ads", "SetUserId", {{"userId", userId}});
    }
    // The event comes from the worker and may be raised before this call returns, so subscribers
    // have to be attached beforehand.
    void InitializeSdk() override {
        SdkEventLog::Append("ads", "InitializeSdk");
        worker_->Post(Clock::now(), [this] {
            SdkEventLog::Append("ads", "OnSdkInitialized");
            OnSdkInitialized.Raise();
        });
    }
    std::string GetRemoteVariable(const std::string& key, const std::string& defaultValue) override {
        auto& vars = PlatformSettings::Current().remoteVariables;
        auto it = vars.find(key);
        std::string value = it == vars.end() ? defaultValue : it->second;
        SdkEventLog::Append("ads", "GetRemoteVariable", {{"key", key}, {"value", value}});
        return value;
    }

    void LoadRewardedAd(const std::string& unit) override {
        SdkEventLog::Append("ads", "LoadRewardedAd", {{"adUnitId", unit}});
        Load(Kind::Rewarded, unit, PlatformSettings::Current().rewarded);
    }
    bool IsRewardedAdReady(const std::string& unit) override { return IsReady(Kind::Rewarded, unit); }
    void ShowRewardedAd(const std::string& unit, const std::string& placement, const std::string& customData) override {
        SdkEventLog::Append("ads", "ShowRewardedAd",
                            {{"adUnitId", unit}, {"placement", placement}, {"customData", customData}});
        const SimulatedAdRules rules = PlatformSettings::Current().rewarded;
        AdInfo info{unit, rules.networkName, placement, rules.revenue};
        // Uses the ad up at once, on the caller's thread: a second show without another load in
        // between ends in the display-failed event with code -1.
        if (!TakeReady(Kind::Rewarded, unit)) {
            Raise("OnRewardedAdDisplayFailed", unit, [this, unit, info] {
                Rewarded.OnAdDisplayFailed.Raise(unit, ErrorInfo{-1, "no ad ready"}, info);
            });
            return;
        }
        // Each call takes its own due time from a clock that never runs backwards, and ties keep
        // posting order, so the events arrive as displayed, revenue paid, reward (if granted),
        // hidden.
        Raise("OnRewardedAdDisplayed", unit, [this, unit, info] { Rewarded.OnAdDisplayed.Raise(unit, info); });
        Raise("OnRewardedAdRevenuePaid", unit, [this, unit, info] { Rewarded.OnAdRevenuePaid.Raise(unit, info); });
        if (rules.grantReward)
            Raise("OnRewardedAdReceivedReward", unit, [this, unit, info] {
                Rewarded.OnAdReceivedReward.Raise(unit, Reward{"coins", 1}, info);
            });
        Raise("OnRewardedAdHidden", unit, [this, unit, info] { Rewarded.OnAdHidden.Raise(unit, info); });
    }

    void LoadInterstitial(const std::string& unit) override {
        SdkEventLog::Append("ads", "LoadInterstitial", {{"adUnitId", unit}});
        Load(Kind::Interstitial, unit, PlatformSettings::Current().interstitial);
    }
    bool IsInterstitialReady(const std::string& unit) override { return IsReady(Kind::Interstitial, unit); }
    void ShowInterstitial(const std::string& unit, const std::string& placement) override {
        SdkEventLog::Append("ads", "ShowInterstitial", {{"adUnitId", unit}, {"placement", placement}});
        const SimulatedAdRules rules = PlatformSettings::Current().interstitial;
        AdInfo info{unit, rules.networkName, placement, rules.revenue};
        if (!TakeReady(Kind::Interstitial, unit)) {
            Raise("OnInterstitialDisplayFailed", unit, [this, unit, info] {
                Interstitial.OnAdDisplayFailed.Raise(unit, ErrorInfo{-1, "no ad ready"}, info);
            });
            return;
        }
        // An interstitial raises no revenue event, though its info carries the revenue from the
        // rules.
        Raise("OnInterstitialDisplayed", unit, [this, unit, info] { Interstitial.OnAdDisplayed.Raise(unit, info); });
        Raise("OnInterstitialHidden", unit, [this, unit, info] { Interstitial.OnAdHidden.Raise(unit, info); });
    }

private:
    enum class Kind { Rewarded, Interstitial };

    // Success and failure both fall due loadDelayMs after the call: with 500, a load at 2.0 s is
    // answered at 2.5 s, or later if the worker is busy. The rules are read now, so changing the
    // settings does not alter an answer already queued.
    void Load(Kind kind, const std::string& unit, const SimulatedAdRules& rules) {
        auto due = Clock::now() + std::chrono::milliseconds(rules.loadDelayMs);
        AdInfo info{unit, rules.networkName, "", rules.revenue};
        const bool rewarded = kind == Kind::Rewarded;
        if (!rules.fill) {
            ErrorInfo error{rules.noFillErrorCode, "No fill"};
            Raise(rewarded ? "OnRewardedAdLoadFailed" : "OnInterstitialLoadFailed", unit,
                  [this, rewarded, unit, error] {
                      if (rewarded) Rewarded.OnAdLoadFailed.Raise(unit, error);
                      else Interstitial.OnAdLoadFailed.Raise(unit, error);
                  }, due, {{"code", int64_t{error.code}}});
            return;
        }
        Raise(rewarded ? "OnRewardedAdLoaded" : "OnInterstitialLoaded", unit, [this, kind, rewarded, unit, info] {
            {
                // The unit is marked before the event and the lock released again, because a
                // handler may query or show the ad straight away, and those calls take the same
                // non-recursive mutex.
                std::lock_guard lock(readyMutex_);
                ready_.insert({kind, unit});
            }
            if (rewarded) Rewarded.OnAdLoaded.Raise(unit, info);
            else Interstitial.OnAdLoaded.Raise(unit, info);
        }, due);
    }

    bool IsReady(Kind kind, const std::string& unit) {
        std::lock_guard lock(readyMutex_);
        return ready_.count({kind, unit}) > 0;
    }
    // Tests and removes in one locked step, so that of two simultaneous shows just one gets the
    // ad.
    bool TakeReady(Kind kind, const std::string& unit) {
        std::lock_guard lock(readyMutex_);
        return ready_.erase({kind, unit}) > 0;
    }

    // Queues an event for the worker; it is recorded when it is raised.
    void Raise(std::string event, std::string unit, std::function<void()> raise, Clock::time_point due = Clock::now(),
               SdkArgs extra = {}) {
        worker_->Post(due, [event = std::move(event), unit = std::move(unit), raise = std::move(raise),
                            extra = std::move(extra)]() mutable {
            // Puts the unit ahead of the extras: a failed load is logged with adUnitId first, then
            // code.
            extra.insert(extra.begin(), {"adUnitId", unit});
            SdkEventLog::Append("ads", event, extra);
            raise();
        });
    }

    std::mutex readyMutex_;
    // Holds a unit at most once per kind, so two loads before a show still allow just one show.
    std::set<std::pair<Kind, std::string>> ready_;
    std::unique_ptr<Worker> worker_ = std::make_unique<Worker>();
};

}  // namespace

std::unique_ptr<AdMediationSdk> MakeDesktopAdMediation() { return std::make_unique<SimulatedAdNetwork>(); }
