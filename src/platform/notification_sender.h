// SPDX-License-Identifier: GPL-3.0-or-later
// Desktop notifications for the terminal program: the D-Bus notifier of the window
// (platform/desktop_notifier.h) in the module "notify" (larkbell-notify.so), opened at the
// first notification, so that a run that shows none never loads Qt DBus.
#pragma once

#include <memory>
#include <string>

// The file, in the program's state folder, that keeps the id of the notification shown last.
inline constexpr const char* KEPT_NOTIFICATION_FILE = "last-notification";

class INotificationSender {
public:
    virtual ~INotificationSender() = default;

    // Shows `text` under `title` in place of this sender's notification shown last, when
    // that is still open; false when the service did not take it.
    virtual bool Show(const std::string& title, const std::string& text) = 0;
};

// A sender talking to the notification service on the bus at `busAddress` as the program
// `appName`, keeping the id of its last notification in `keptFile` (see
// CDesktopNotifier::KeepLastIn; empty: kept by none); nullptr, with the reason and what to do in
// `error`, when the module cannot be opened. The sender may be used and destroyed on any
// thread, by one caller at a time.
std::unique_ptr<INotificationSender> MakeNotificationSender(const std::string& busAddress,
                                                            const std::string& appName,
                                                            const std::string& keptFile,
                                                            std::string& error);

// What the module offers: the version of this table and the sender's maker.
struct SNotifyModuleEntries {
    int nVersion;
    std::unique_ptr<INotificationSender> (*create)(const std::string& busAddress,
                                                   const std::string& appName,
                                                   const std::string& keptFile);
};
inline constexpr int NOTIFY_MODULE_VERSION = 2;
inline constexpr const char* NOTIFY_MODULE_NAME = "notify";
inline constexpr const char* NOTIFY_MODULE_ENTRIES = "larkbell_notify_entries";
