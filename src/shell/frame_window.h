// SPDX-License-Identifier: GPL-3.0-or-later
// What the main frame's logic needs of its window on the screen (or of the terminal standing in
// for it): the status line, the title, two menu slots, one tool bar button, the state icon,
// the options sheet and closing. Timers and messages go through IWindowSystem, message boxes
// through IUiServices. The desktop front end and the terminal front end implement it.
#pragma once

#include <string>

#include "platform/window_types.h"

// Which operation of the frame ended.
enum class EFrameOperation { Check, View, Delete };

// A failed operation's error as the frame tells it.
struct SErrorReport {
    std::string strText;       // the status text ("Error: connection to POP3 server impossible")
    std::string strDetail;     // what the session said beyond it (host, port, reason); may be empty
    bool bCaFileHint = false;  // the server's certificate could not be verified
    bool bAtOnce = false;      // the user started the operation and waits for its answer
    bool bTell = false;        // news to tell the user of, not the same failure once more
};

class IFrameWindow {
public:
    virtual ~IFrameWindow() = default;

    // The message pane of the status bar shows `text`.
    virtual void SetStatusText(const std::string& text) = 0;

    // The message pane shows a progress step of the worker ("Downloading Mail..40%"). Front
    // ends that print each status may leave these out.
    virtual void SetProgressText(const std::string& text) { SetStatusText(text); }

    // The window's caption: the application name and the document title.
    virtual void SetWindowTitle(const std::string& caption) = 0;

    // Item `command` reads `text`, in the main menu and in the tray pop-up.
    virtual void SetMenuItemText(UINT command, const std::string& text) = 0;

    // The menu slot holding `oldCommand` holds `newCommand` reading `text` instead, in the
    // main menu and in the tray pop-up; nothing changes where no item holds `oldCommand`.
    virtual void ReplaceMenuItem(UINT oldCommand, UINT newCommand, const std::string& text) = 0;

    // Tool bar slot `slot` shows image `image` of the tool bar bitmap.
    virtual void SetToolBarImage(int slot, int image) = 0;

    // The tool bar asks the frame at once which of its buttons are enabled.
    virtual void RefreshToolBar() = 0;

    // The state icon (tray, minimised window) becomes `iconId` and is repainted now.
    virtual void ShowStateIcon(UINT iconId) = 0;

    // Runs the options sheet modally with the caption "Options for Larkbell", page 0 first;
    // returns when the user closed it (the settings then hold what was accepted). IDOK or
    // IDCANCEL.
    virtual int RunOptionsSheet() = 0;

    // The frame has finished closing: the front end closes the document, destroys the frame's
    // window (which delivers WM_DESTROY) and ends the program's loop.
    virtual void CloseFrame() = 0;

    // An operation has ended and the frame is idle again; `bSucceeded` is false when it failed
    // or was stopped. For front ends that act on the outcome (the terminal's one-shot
    // commands); the desktop ignores it.
    virtual void OnOperationEnded(EFrameOperation /*operation*/, bool /*bSucceeded*/) {}

    // Whether the user sees the window now (shown, not minimised, not in the tray). An error
    // found while it is out of view goes to a desktop notification instead of a box.
    virtual bool IsInView() const { return true; }

    // Shows the error of `report` where the user sees it without being stopped by it (a
    // message area of the window that stays until ClearErrorReport), and tells it when
    // `bTell` says so: at once (a box) when `bAtOnce`, else once in a passing notification
    // while the window is out of view. False for a front end with no such area; the frame
    // then tells the error itself.
    virtual bool ShowErrorReport(const SErrorReport& report) {
        (void)report;
        return false;
    }

    // A check has succeeded: the error shown by ShowErrorReport goes.
    virtual void ClearErrorReport() {}

    // Whether "Check Mail" without a server or user name opens the options sheet instead of
    // failing (a front end with a sheet to guide a first run).
    virtual bool GuidesSetup() const { return false; }

    // Whether a check that needs a password the profile lacks (none stored, or one the
    // server refused) asks for it: the window does; the terminal's checks only say why they
    // failed.
    virtual bool AsksForPassword() const { return false; }

    // Automatic checks wait after a refused password or token until the settings change;
    // called once each time they begin to wait, so the front end can say so.
    virtual void OnSignInWaits() {}

    // Reads the settings again from where they are kept (another process may have set a new
    // password meanwhile). false when the front end does not.
    virtual bool RereadSettings() { return false; }
};
