/*
 * Turns local clock readings into epoch times and passes notifications to the platform service on
 * one fixed channel. RegisterNotificationChannel has to come before sending, since the service
 * answers -1 for an unknown channel; it also delivers what is already due.
 */
#include "platform/notification_helper.h"

#include <chrono>

#include "core/coroutine_helper.h"
#include "core/glog.h"
#include "engine/task.h"
#include "platform/local_notifications.h"
#include "platform/sdk_services.h"
#include "util/ghelper.h"

namespace {

// Seconds since the epoch of a local reading, with the device's current zone offset.
int64_t LocalToEpoch(const DateTime& local) {
    auto offset = GHelper::DeviceNow().utcOffset;
    // The reading is converted as if it were UTC, then the offset is taken off: at 7200 seconds
    // ahead, local 09:00 becomes 07:00 UTC.
    return local.ToUnixMilliseconds() / 1000 - offset.count();
}

int64_t EpochNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(GHelper::DeviceNow().utc.time_since_epoch()).count();
}

engine::Task<> WaitOneFrame() { co_await engine::NextFrame{}; }

}  // namespace

NotificationHelper::Repeat NotificationHelper::RepeatSchedule(const DateTime& now, int32_t hour, int32_t minute) {
    // A negative hour means hourly, starting in the current hour. At 14:45, hour -1 and minute 30
    // give 14:30 today and 3600 seconds; hour 9 gives 09:30 today and 86400. The first time may
    // thus already be past.
    DateTime fire{now.year, now.month, now.day, hour < 0 ? now.hour : hour, minute, 0, 0};
    return {fire, hour < 0 ? int64_t{3600} : int64_t{86400}};
}

void NotificationHelper::RegisterNotificationChannel() {
    auto& service = SdkServices::Notifications();
    service.RegisterChannel({kChannelId, kChannelName, kChannelImportance, kChannelDescription});
    service.DeliverDue(EpochNow());
}

int32_t NotificationHelper::SendRepeatNotification(int32_t hour, int32_t minute, const std::string& content) {
    auto repeat = RepeatSchedule(GHelper::LocalNow(), hour, minute);
    return SdkServices::Notifications().SendNotification(
        {"", content, LocalToEpoch(repeat.fireTime), repeat.intervalSeconds}, kChannelId);
}

int32_t NotificationHelper::SendNotification(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                                             const std::string& content) {
    // A local reading like the repeating one, but with interval 0 it fires once.
    DateTime at{year, month, day, hour, minute, 0, 0};
    return SdkServices::Notifications().SendNotification({"", content, LocalToEpoch(at), 0}, kChannelId);
}

void NotificationHelper::CancelNotification(int32_t identifier) {
    SdkServices::Notifications().CancelNotification(identifier);
}

void NotificationHelper::DeliverDue() { SdkServices::Notifications().DeliverDue(EpochNow()); }

void NotificationHelper::CheckNotificationAuthorization(std::function<void(bool)>) {
    CoroutineHelper::Run(WaitOneFrame());
}
