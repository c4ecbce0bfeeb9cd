// SPDX-License-Identifier: GPL-3.0-or-later
// The services that core code asks of the front end: message boxes, the dialogs of the mail
// flows, the password prompt, sound, the beep, web addresses and help. The desktop front end
// shows real windows; the terminal front end talks on the terminal; tests script the answers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Message box styles and results, with the classic values.
inline constexpr unsigned MB_OK = 0x00;
inline constexpr unsigned MB_YESNO = 0x04;
inline constexpr unsigned MB_ICONSTOP = 0x10;
inline constexpr unsigned MB_ICONQUESTION = 0x20;
inline constexpr unsigned MB_ICONEXCLAMATION = 0x30;
inline constexpr unsigned MB_ICONINFORMATION = 0x40;
inline constexpr unsigned MB_TYPEMASK = 0x0F;
inline constexpr unsigned MB_ICONMASK = 0xF0;

inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// The icon a box shows: the one named in `style`, else the exclamation mark for an OK box
// and the question mark for a Yes/No box.
unsigned EffectiveMessageBoxIcon(unsigned style);

// What the delete confirmation shows. Texts are the server's bytes, unchanged.
struct SDeleteDialogFields {
    std::string strFrom;
    std::string strDate;
    std::string strSubject;
    std::uint32_t dwSize = 0;
};

// What the quick view shows: the entry's fields, the message as a person reads it (its
// header fields decoded, its text), and its source split in two, lines ending in CR LF.
struct SQuickViewFields {
    std::string strFrom;
    std::string strDate;
    std::string strSubject;
    std::uint32_t dwSize = 0;
    // The source: the server's bytes up to and including the empty line, and the rest.
    std::string strHeader;
    std::string strBody;
    // As read: From, To, Cc, Date and Subject decoded, and the message's text.
    std::string strReaderHeader;
    std::string strReaderText;
};

// The answer of the password prompt: `ok` is false for Cancel (the text is then unused);
// `bSave`: how the prompt's "Save Password" box was left, where it has one.
struct SPasswordAnswer {
    bool ok = false;
    std::string strPassword;
    bool bSave = false;
};

// One entry of a file dialog's type list: the name shown and its patterns, several separated
// by spaces ("*.pem *.crt").
struct SFileFilter {
    std::string strName;
    std::string strPattern;
};

// What a file dialog asks for. The first filter is selected when it opens.
struct SFileDialogRequest {
    std::string strTitle;
    std::vector<SFileFilter> filters;
    std::string strInitialPath;  // empty: no file named and the working directory
    // Only files that may be run (and folders) are listed: how programs are told apart here.
    bool bExecutablesOnly = false;
};

class IUiServices {
public:
    virtual ~IUiServices() = default;

    // Shows `text` with the application name as caption, brought to the foreground even when
    // the program is minimised or hidden, and waits for the answer: IDOK, IDYES or IDNO.
    // `style` is MB_OK or MB_YESNO, optionally with an MB_ICON* value.
    virtual int MessageBox(const std::string& text, unsigned style, unsigned helpContext) = 0;

    // The delete confirmation: IDYES (6) to delete, IDNO (7) for "Cancel", IDCANCEL (2) when
    // closed any other way.
    virtual int RunDeleteDialog(const SDeleteDialogFields& fields) = 0;

    // The quick view; returns when the user closes it.
    virtual void RunQuickViewDialog(const SQuickViewFields& fields) = 0;

    // The password prompt: one masked line of at most 250 characters, initially empty.
    virtual SPasswordAnswer AskPassword() = 0;

    // The same prompt naming the account it is for ("alice@pop.example.org"); front ends that
    // cannot show it ask as AskPassword does.
    virtual SPasswordAnswer AskPasswordFor(const std::string& account) {
        (void)account;
        return AskPassword();
    }

    // The same prompt with a "Save Password" box that starts as `bSave`, for a check that
    // needs the password (none stored, or one the server refused). Front ends without the
    // box ask as AskPasswordFor does and answer `bSave` unchanged.
    virtual SPasswordAnswer AskPasswordToSave(const std::string& account, bool bSave) {
        SPasswordAnswer answer = AskPasswordFor(account);
        answer.bSave = bSave;
        return answer;
    }

    // Plays a wave file. Asynchronous: returns at once, true when playing could start.
    // Synchronous: returns when the sound has ended, true when it was played. A relative
    // name that is not in the working directory is looked up among the program's data files.
    virtual bool PlayWave(const std::string& path, bool synchronous) = 0;

    // The simple speaker beep.
    virtual void Beep() = 0;

    // A passing desktop notification (the notification daemon's bubble); it does not wait
    // for the user. False when the desktop has no notification service.
    virtual bool ShowDesktopNotification(const std::string& title, const std::string& text) = 0;

    // A passing notice of the program itself (where the window went, why a check failed):
    // a notification of its own that replaces none of the new-mail ones, nor is replaced by
    // them. False when the desktop has no notification service.
    virtual bool ShowDesktopNotice(const std::string& title, const std::string& text) {
        return ShowDesktopNotification(title, text);
    }

    // Asks the desktop to open a web address in the user's browser; false when it cannot.
    virtual bool OpenWebAddress(const std::string& url) = 0;

    // Opens the help at a topic number (0: the contents).
    virtual void ShowHelp(unsigned topic) = 0;

    // The file dialog for choosing one file to open, which need not exist yet: the path
    // chosen (as the file system spells it), or nullopt when the user cancelled or the dialog
    // failed. Front ends without one cancel.
    virtual std::optional<std::string> BrowseForFile(const SFileDialogRequest& request) {
        (void)request;
        return std::nullopt;
    }
};
