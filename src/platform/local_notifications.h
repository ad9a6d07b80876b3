#pragma once
// The platform's local-notification service as the game uses it.
#include <cstdint>
#include <memory>
#include <string>

class LocalNotifications {
public:
    struct Channel {
        std::string id;
        std::string name;
        int32_t importance = 0;
        std::string description;
    };
    struct Notification {
        std::string title;
        std::string text;
        int64_t fireTime = 0;        // seconds since the Unix epoch
        int64_t repeatSeconds = 0;   // 0: fires once
    };

    virtual ~LocalNotifications() = default;
    virtual void RegisterChannel(const Channel& channel) = 0;
    // Schedules on a registered channel; the notification's id, or -1 when the channel is unknown.
    virtual int32_t SendNotification(const Notification& notification, const std::string& channelId) = 0;
    virtual void CancelNotification(int32_t id) = 0;
    // Shows what is due at `now` (seconds since the epoch); services that show
    // notifications themselves do nothing here.
    virtual void DeliverDue(int64_t now) = 0;
};

// Keeps channels and scheduled notifications in "notifications.json" of the
// writable data folder, so they outlive the run; due ones go to the log.
std::unique_ptr<LocalNotifications> MakeDesktopLocalNotifications();
