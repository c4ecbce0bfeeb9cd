// Desktop notifications for the terminal program: the D-Bus notifier of the window
// (platform/desktop_notifier.h) in the module "notify" (larkbell-notify.so), opened at the
// first notification, so that a run that shows none never loads Qt DBus.
#pragma once

#include <memory>
#include <string>

class INotificationSender {
public:
    virtual ~INotificationSender() = default;

    // Shows `text` under `title` in place of this sender's notification shown last, when
    // that is still open; false when the service did not take it.
    virtual bool Show(const std::string& title, const std::string& text) = 0;
};

// A sender talking to the notification service on the bus at `busAddress` as the program
// `appName`; nullptr, with the reason and what to do in `error`, when the module cannot be
// opened. Call it and the sender's Show from one thread.
std::unique_ptr<INotificationSender> MakeNotificationSender(const std::string& busAddress,
                                                            const std::string& appName,
                                                            std::string& error);

// What the module offers: the version of this table and the sender's maker.
struct SNotifyModuleEntries {
    int nVersion;
    std::unique_ptr<INotificationSender> (*create)(const std::string& busAddress,
                                                   const std::string& appName);
};
inline constexpr int NOTIFY_MODULE_VERSION = 1;
inline constexpr const char* NOTIFY_MODULE_NAME = "notify";
inline constexpr const char* NOTIFY_MODULE_ENTRIES = "larkbell_notify_entries";
