// SPDX-License-Identifier: GPL-3.0-or-later
// UI services for tests: every call is written down, every answer comes from the script.
// Safe to call from any thread, since the worker reaches some services while a test waits.
#pragma once

#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui_services.h"

struct SMessageBoxCall {
    std::string strText;
    unsigned nStyle = 0;
    unsigned nHelpContext = 0;
};

class CScriptedUiServices : public IUiServices {
public:
    // Answers for the next message boxes, in order; with none left a box answers IDOK for
    // an OK box and `m_nDefaultYesNo` for a Yes/No box.
    void QueueMessageBoxAnswer(int answer);
    void SetDefaultYesNoAnswer(int answer);
    void QueueDeleteDialogAnswer(int answer);          // none queued: IDCANCEL
    void QueuePasswordAnswer(SPasswordAnswer answer);  // none queued: Cancel
    void SetPlayWaveResult(bool played);
    void SetOpenWebAddressResult(bool opened);
    // Whether the desktop takes the notifications (it does unless told otherwise).
    void SetDesktopNotificationResult(bool taken);
    // Answers for the next file dialogs, in order; none left: cancelled.
    void QueueBrowseAnswer(std::optional<std::string> path);

    std::vector<SMessageBoxCall> MessageBoxes() const;
    std::vector<SDeleteDialogFields> DeleteDialogs() const;
    std::vector<SQuickViewFields> QuickViews() const;
    int PasswordPrompts() const;
    // Each wave played, as "path" or "path (sync)".
    std::vector<std::string> Waves() const;
    int Beeps() const;
    // Each desktop notification as "title: text".
    std::vector<std::string> DesktopNotifications() const;
    std::vector<std::string> WebAddresses() const;
    std::vector<unsigned> HelpTopics() const;
    std::vector<SFileDialogRequest> BrowseRequests() const;

    int MessageBox(const std::string& text, unsigned style, unsigned helpContext) override;
    int RunDeleteDialog(const SDeleteDialogFields& fields) override;
    void RunQuickViewDialog(const SQuickViewFields& fields) override;
    SPasswordAnswer AskPassword() override;
    // The next queued answer, with the account and the box's start noted.
    SPasswordAnswer AskPasswordToSave(const std::string& account, bool bSave) override;
    // "account save=0/1" of every prompt with a "Save Password" box.
    std::vector<std::string> SavePrompts() const;
    bool PlayWave(const std::string& path, bool synchronous) override;
    void Beep() override;
    bool ShowDesktopNotification(const std::string& title, const std::string& text) override;
    bool OpenWebAddress(const std::string& url) override;
    void ShowHelp(unsigned topic) override;
    std::optional<std::string> BrowseForFile(const SFileDialogRequest& request) override;

private:
    mutable std::mutex m_mutex;
    std::deque<int> m_messageBoxAnswers;
    int m_nDefaultYesNo = IDYES;
    std::deque<int> m_deleteAnswers;
    std::deque<SPasswordAnswer> m_passwordAnswers;
    bool m_bPlayWaveResult = true;
    bool m_bOpenWebResult = true;
    bool m_bNotificationResult = true;
    std::deque<std::optional<std::string>> m_browseAnswers;

    std::vector<SMessageBoxCall> m_messageBoxes;
    std::vector<SDeleteDialogFields> m_deleteDialogs;
    std::vector<SQuickViewFields> m_quickViews;
    int m_nPasswordPrompts = 0;
    std::vector<std::string> m_savePrompts;
    std::vector<std::string> m_waves;
    int m_nBeeps = 0;
    std::vector<std::string> m_desktopNotifications;
    std::vector<std::string> m_webAddresses;
    std::vector<unsigned> m_helpTopics;
    std::vector<SFileDialogRequest> m_browseRequests;
};
