// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/notification_sender.h"

#include <QtGlobal>

#include "platform/optional_module.h"
#include "res/translation.h"

// Opens the notifier module through its versioned entry table and has the table's maker build the
// sender, or turns the module's failure reason into a message about notifications.
std::unique_ptr<INotificationSender> MakeNotificationSender(const std::string& busAddress,
                                                            const std::string& appName,
                                                            const std::string& keptFile,
                                                            std::string& error) {
    const SNotifyModuleEntries* entries = ModuleEntries<SNotifyModuleEntries>(
        NOTIFY_MODULE_NAME, NOTIFY_MODULE_ENTRIES, NOTIFY_MODULE_VERSION, error);
    if (entries != nullptr) {
        return entries->create(busAddress, appName, keptFile);
    }
    // The reason that ModuleEntries left in `error` becomes the %1 of the new text, so it is read
    // before the assignment replaces it.
    error = TranslateWith("Modules",
                          QT_TRANSLATE_NOOP("Modules", "desktop notifications cannot be shown: %1"),
                          {error});
    return nullptr;
}
