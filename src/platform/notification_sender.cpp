// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/notification_sender.h"

#include "platform/optional_module.h"

std::unique_ptr<INotificationSender> MakeNotificationSender(const std::string& busAddress,
                                                            const std::string& appName,
                                                            const std::string& keptFile,
                                                            std::string& error) {
    const SNotifyModuleEntries* entries = ModuleEntries<SNotifyModuleEntries>(
        NOTIFY_MODULE_NAME, NOTIFY_MODULE_ENTRIES, NOTIFY_MODULE_VERSION, error);
    if (entries != nullptr) {
        return entries->create(busAddress, appName, keptFile);
    }
    error = "desktop notifications cannot be shown: " + error;
    return nullptr;
}
