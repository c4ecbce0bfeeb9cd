// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ui/control_help.h"

#include <QAction>
#include <QCoreApplication>
#include <QLineEdit>
#include <QMenu>
#include <QWhatsThis>
#include <QWidget>
#include <array>

#include "platform/ui/dialog_controls.h"
#include "settings/ui/option_texts.h"

namespace {

// pszText points at a string literal, so nobody frees it, and a pointer handed out by
// ControlHelpText stays good for the whole run.
struct STopicText {
    unsigned nTopic;
    const char* pszText;
};

constexpr std::array TOPIC_TEXTS = {
    // The sheet's buttons.
    STopicText{500,
               QT_TRANSLATE_NOOP(
                   "ControlHelp",
                   "Closes the options without keeping the changes made since the last Apply.")},
    STopicText{501,
               QT_TRANSLATE_NOOP("ControlHelp", "Opens the help page of the settings on display.")},
    STopicText{502,
               QT_TRANSLATE_NOOP("ControlHelp",
                                 "Keeps every change, saves the settings and closes the options.")},
    STopicText{503, QT_TRANSLATE_NOOP(
                        "ControlHelp",
                        "Keeps every change and saves the settings now; the options stay open.")},
    STopicText{504,
               QT_TRANSLATE_NOOP(
                   "ControlHelp",
                   "Opens a file dialog. The file you choose replaces the whole text of the box "
                   "beside this button.")},
    // "POP3 Server".
    STopicText{1001,
               QT_TRANSLATE_NOOP("ControlHelp",
                                 "Your user name on the POP3 server, sent when Larkbell logs in.")},
    STopicText{1002,
               QT_TRANSLATE_NOOP(
                   "ControlHelp",
                   "Your password on the POP3 server. It is saved enciphered, and only while Save "
                   "Password is on.")},
    STopicText{1003,
               QT_TRANSLATE_NOOP(
                   "ControlHelp",
                   "The name or the address of your POP3 server, for example pop.example.org.")},
    STopicText{1004, QT_TRANSLATE_NOOP(
                         "ControlHelp",
                         "Asks for the password each time before a message is viewed or deleted.")},
    STopicText{1005, QT_TRANSLATE_NOOP("ControlHelp",
                                       "Asks for the password once, when Larkbell starts.")},
    STopicText{1006,
               QT_TRANSLATE_NOOP(
                   "ControlHelp",
                   "Saves the password with the settings, so that the next start has it. When off, "
                   "the password is forgotten when Larkbell ends.")},
    STopicText{
        1007,
        QT_TRANSLATE_NOOP(
            "ControlHelp",
            "How the connection to the server is protected. None: nothing is encrypted. STLS: "
            "a plain connection is switched to TLS before logging in. TLS: encrypted from the "
            "start. With STLS and TLS the server's certificate and name are checked.")},
    STopicText{
        1008,
        QT_TRANSLATE_NOOP(
            "ControlHelp",
            "The server's port. Default: 110 with None and STLS, 995 with TLS (or the numbers "
            "that the system's service list gives).")},
    STopicText{
        1009, QT_TRANSLATE_NOOP(
                  "ControlHelp",
                  "A file of certificate authorities (PEM) that the server's certificate must come "
                  "from. When empty, the system's authorities are used.")},
    STopicText{1010,
               QT_TRANSLATE_NOOP(
                   "ControlHelp",
                   "Where the POP3 and dial-up passwords are kept: in the desktop's keyring (GNOME "
                   "Keyring, KWallet), or enciphered in the settings file with the key file beside "
                   "it. Changing it moves both passwords when you press OK or Apply.")},
    // "Checking".
    STopicText{2001, QT_TRANSLATE_NOOP("ControlHelp",
                                       "Checks the mailbox once, right after Larkbell starts.")},
    STopicText{2002,
               QT_TRANSLATE_NOOP("ControlHelp", "Starts Larkbell with its window minimised.")},
    STopicText{2003,
               QT_TRANSLATE_NOOP("ControlHelp",
                                 "Checks the mailbox again and again, at the interval below.")},
    STopicText{2004,
               QT_TRANSLATE_NOOP(
                   "ControlHelp",
                   "The time between two automatic checks: minutes (0 to 1000) and seconds (0 to "
                   "60).")},
    STopicText{2005, QT_TRANSLATE_NOOP(
                         "ControlHelp",
                         "Keeps the list of messages on disk, so that mail announced once is never "
                         "announced again, also after a restart, and a check reads only the new "
                         "messages. Off: each run starts afresh.")},
    // "Notify".
    STopicText{3001, QT_TRANSLATE_NOOP("ControlHelp",
                                       "Plays the wave file named below when new mail arrives.")},
    STopicText{3002,
               QT_TRANSLATE_NOOP("ControlHelp",
                                 "The wave file played on new mail. Play lets you hear it now.")},
    STopicText{3004,
               QT_TRANSLATE_NOOP("ControlHelp", "Sounds a short beep when new mail arrives.")},
    STopicText{3005,
               QT_TRANSLATE_NOOP("ControlHelp", "Shows a message box when new mail arrives.")},
    STopicText{3006,
               QT_TRANSLATE_NOOP("ControlHelp",
                                 "Shows a passing desktop notification when new mail arrives.")},
    // "Other Settings".
    STopicText{4001,
               QT_TRANSLATE_NOOP(
                   "ControlHelp",
                   "Writes the conversation with the POP3 server to the log file named below. "
                   "Passwords are never written.")},
    STopicText{4002,
               QT_TRANSLATE_NOOP("ControlHelp",
                                 "The file that the log is written to. Reset log empties it now.")},
    STopicText{4005,
               QT_TRANSLATE_NOOP("ControlHelp",
                                 "Shows errors in a message box too, not only in the status bar.")},
    // "Mail Reader".
    STopicText{5001,
               QT_TRANSLATE_NOOP(
                   "ControlHelp",
                   "The command line of your mail reader, started by Run External Reader. When "
                   "empty, the desktop's default mail program is started.")},
    STopicText{5002,
               QT_TRANSLATE_NOOP(
                   "ControlHelp",
                   "Starts the program named below when new mail arrives. In its command line, %n "
                   "stands for the number of messages.")},
    STopicText{
        5003,
        QT_TRANSLATE_NOOP(
            "ControlHelp",
            "Does not start the program for the first new mail found after Larkbell starts or "
            "after the list was cleared.")},
    // "Remote Access".
    STopicText{6001,
               QT_TRANSLATE_NOOP(
                   "ControlHelp",
                   "Tests the network connection before each check. When no connection is up, "
                   "Larkbell brings up the connection chosen below if Dial In is on, and otherwise "
                   "reports that the network is not connected.")},
    STopicText{6002,
               QT_TRANSLATE_NOOP(
                   "ControlHelp",
                   "Brings up the connection chosen below when a check finds no connection up.")},
    STopicText{6003,
               QT_TRANSLATE_NOOP(
                   "ControlHelp",
                   "Asks before taking down a connection that Larkbell brought up itself, once the "
                   "check is over. When off, that connection is taken down without a question. A "
                   "connection that Larkbell did not bring up is never taken down.")},
    STopicText{6004, QT_TRANSLATE_NOOP(
                         "ControlHelp",
                         "The minutes between two automatic checks while no connection is up.")},
    STopicText{6005,
               QT_TRANSLATE_NOOP(
                   "ControlHelp",
                   "The connection that Larkbell brings up: one of the system's connections.")},
    STopicText{6006, QT_TRANSLATE_NOOP(
                         "ControlHelp",
                         "Opens the system's connection editor to create a new connection.")},
    STopicText{6007, QT_TRANSLATE_NOOP(
                         "ControlHelp",
                         "Opens the system's connection editor on the connection chosen above.")},
    STopicText{6008,
               QT_TRANSLATE_NOOP(
                   "ControlHelp",
                   "The user name and password that Larkbell gives a VPN, mobile broadband or DSL "
                   "connection when it brings the connection up. They are kept at once.")},
    // The login dialog of "Remote Access".
    STopicText{7001, QT_TRANSLATE_NOOP("ControlHelp", "The user name for the connection.")},
    STopicText{7002, QT_TRANSLATE_NOOP("ControlHelp",
                                       "The password for the connection. It is saved enciphered.")},
};

// The custom policy makes Qt send a signal in place of opening the control's own menu, so the
// whole menu has to be built here, including the editing entries of a line edit. Each call adds
// another connection, so a control should pass through once.
void OfferHelpInContextMenu(QWidget& control) {
    control.setContextMenuPolicy(Qt::CustomContextMenu);
    // The control is also the context object of the connection. Qt drops the connection when the
    // control is destroyed, so the captured reference cannot outlive it.
    QObject::connect(
        &control, &QWidget::customContextMenuRequested, &control, [&control](const QPoint& pos) {
            auto* edit = qobject_cast<QLineEdit*>(&control);
            // A line edit keeps its usual entries such as Copy and Paste; other controls start
            // with an empty menu.
            QMenu* menu = edit != nullptr ? edit->createStandardContextMenu() : new QMenu(&control);
            // Passing the window flags along keeps the menu a popup. setParent without them would
            // reset the flags and turn it into a child drawn inside the control.
            menu->setParent(&control, menu->windowFlags());
            // A new menu is made for each request and popup returns at once, so the menu has to
            // delete itself when it closes.
            menu->setAttribute(Qt::WA_DeleteOnClose);
            if (!menu->isEmpty()) {
                menu->addSeparator();
            }
            // The signal gives the position relative to the control, while both the menu and the
            // help need screen coordinates. The inner handler copies the point, because it runs
            // after this one has returned.
            const QPoint where = control.mapToGlobal(pos);
            QAction* help = menu->addAction(OptionText(IDS_DLG_WHATS_THIS));
            QObject::connect(help, &QAction::triggered, &control, [&control, where] {
                QWhatsThis::showText(where, control.whatsThis(), &control);
            });
            menu->popup(where);
        });
}

}  // namespace

// Returns null for an unknown topic, which callers have to check.
const char* ControlHelpText(unsigned topic) {
    for (const STopicText& entry : TOPIC_TEXTS) {
        if (entry.nTopic == topic) {
            return entry.pszText;
        }
    }
    return nullptr;
}

void InstallControlHelp(QWidget& container, std::span<const SControlHelp> table) {
    for (const SControlHelp& row : table) {
        QWidget* control = FindControl<QWidget>(container, row.nControlId);
        const char* text = ControlHelpText(row.nTopic);
        if (control == nullptr || text == nullptr) {
            continue;
        }
        control->setWhatsThis(QCoreApplication::translate("ControlHelp", text));
        OfferHelpInContextMenu(*control);
    }
}

// Climbs from the widget through its parents to the first one with a help text, so an inner part
// without a text shows the help of the control around it. The text appears at the middle of the
// widget that owns it. A null widget gives false.
bool ShowControlHelp(QWidget* widget, const QWidget& boundary) {
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (!w->whatsThis().isEmpty()) {
            QWhatsThis::showText(w->mapToGlobal(w->rect().center()), w->whatsThis(), w);
            return true;
        }
        // Tested after the text, so the boundary's own help still counts but nothing above it
        // does. If the boundary is not among the parents, the climb ends at the topmost widget.
        if (w == &boundary) {
            break;
        }
    }
    return false;
}
