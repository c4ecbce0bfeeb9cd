#include "platform/notification_sender.h"

#include "platform/optional_module.h"

std::unique_ptr<INotificationSender> MakeNotificationSender(const std::string& busAddress,
                                                            const std::string& appName,
                                                            std::string& error) {
    using FEntries = const SNotifyModuleEntries* (*)();
    auto get =
        reinterpret_cast<FEntries>(ModuleEntry(NOTIFY_MODULE_NAME, NOTIFY_MODULE_ENTRIES, error));
    if (get != nullptr && get()->nVersion == NOTIFY_MODULE_VERSION) {
        return get()->create(busAddress, appName);
    }
    if (get != nullptr) {
        error = "the module " + ModuleFileName(NOTIFY_MODULE_NAME) +
                " belongs to another version; install larkbell again (make install)";
    }
    error = "desktop notifications cannot be shown: " + error;
    return nullptr;
}
