#pragma once
// Local notifications for scripts (daily rewards, energy refilled) on the one
// fixed channel. Main thread only.
#include <cstdint>
#include <functional>
#include <string>

#include "util/date_time.h"

class NotificationHelper final {
public:
    static constexpr const char* kChannelId = "minigame_tower_normal_channel";
    static constexpr const char* kChannelName = "Default Channel";
    static constexpr int32_t kChannelImportance = 4;  // high
    static constexpr const char* kChannelDescription = "Generic notifications";

    // Registers the channel; notifications that fell due meanwhile are shown.
    static void RegisterNotificationChannel();
    // hour < 0: at `minute` of the current hour, every hour; otherwise at hour:minute, every day.
    // Today's time is used even when it already passed. Returns the notification id.
    static int32_t SendRepeatNotification(int32_t hour, int32_t minute, const std::string& content);
    // Once, at that local date and time (seconds 0). Returns the notification id.
    static int32_t SendNotification(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                    const std::string& content);
    static void CancelNotification(int32_t identifier);
    // Waits one frame and ends; the callback is not called on this platform.
    static void CheckNotificationAuthorization(std::function<void(bool)> callback);
    static void ScheduleRepeatNotification() {}
    static void ScheduleNotification() {}
    static void RemoveScheduledNotification() {}
    static void RemoveDeliveredNotification() {}

    // Shows what is due now (the host calls it when the app comes back).
    static void DeliverDue();

    // The first fire time and the repeat interval (seconds) of a repeating
    // notification made at local reading `now`.
    struct Repeat {
        DateTime fireTime;
        int64_t intervalSeconds = 0;
    };
    static Repeat RepeatSchedule(const DateTime& now, int32_t hour, int32_t minute);
};
