// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/core_application.h"

#include <clocale>
#include <string>

// Creates the application object with Qt's messages silenced, then puts back the message handler
// and the locale.
std::unique_ptr<QCoreApplication> MakeCoreApplicationIfNone() {
    if (QCoreApplication::instance() != nullptr) {
        return nullptr;
    }
    // Qt keeps references to these for the object's whole life, so they must be static.
    static int argc = 1;
    static char name[] = "larkbell";
    static char* argv[] = {name, nullptr};
    // Copied, because a later setlocale may overwrite the returned text.
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    auto app = std::make_unique<QCoreApplication>(argc, argv);
    qInstallMessageHandler(previous);
    std::setlocale(LC_ALL, locale.c_str());
    return app;
}
