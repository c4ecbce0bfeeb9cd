// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/ui/remote_access_texts.h"

#include <QCoreApplication>

#include "settings/ui/option_texts.h"

// Turns a text id into words for the user: the two editor ids are answered here through Qt's
// translation lookup, and an id of neither kind is handed on to OptionText.
QString RemoteAccessText(UINT id) {
    switch (id) {
        case IDS_RAS_NO_EDITOR:
            return QCoreApplication::translate(
                "RemoteAccessTexts",
                "The connection editor (nm-connection-editor, in the package "
                "network-manager-gnome) is not installed. Connections can be created and edited "
                "in the system's network settings.");
        case IDS_RAS_EDITOR_FAILED:
            return QCoreApplication::translate("RemoteAccessTexts",
                                               "The connection editor could not be started.");
        // The page can therefore use this one function for its texts without knowing which table
        // holds an id.
        default:
            return OptionText(id);
    }
}
