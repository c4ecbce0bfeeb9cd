// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/scripted_ui_services.h"

namespace {

// Stands in for the user and the desktop in tests. A service call is noted in a journal, then
// answered from a queue or from a fixed result which the test set beforehand; the test later reads
// the journals as copies. Each member function holds m_mutex for its whole body. The mutex is not
// recursive, so a method here must not call another one that locks. TakeFront does not lock and
// relies on its caller holding the mutex.
template <typename T>
T TakeFront(std::deque<T>& queue, T fallback) {
    if (queue.empty()) {
        return fallback;
    }
    // Moved out before the pop, because pop_front destroys the element that front() refers to.
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

}  // namespace

void CScriptedUiServices::QueueMessageBoxAnswer(int answer) {
    std::lock_guard lock(m_mutex);
    m_messageBoxAnswers.push_back(answer);
}

void CScriptedUiServices::SetDefaultYesNoAnswer(int answer) {
    std::lock_guard lock(m_mutex);
    m_nDefaultYesNo = answer;
}

void CScriptedUiServices::QueueDeleteDialogAnswer(int answer) {
    std::lock_guard lock(m_mutex);
    m_deleteAnswers.push_back(answer);
}

// One queue serves both AskPassword and AskPasswordToSave, so answers must be queued in the order
// in which the prompts of either kind will come.
void CScriptedUiServices::QueuePasswordAnswer(SPasswordAnswer answer) {
    std::lock_guard lock(m_mutex);
    m_passwordAnswers.push_back(std::move(answer));
}

// A lasting setting, unlike the queued answers: every later PlayWave returns it until it is set
// again.
void CScriptedUiServices::SetPlayWaveResult(bool played) {
    std::lock_guard lock(m_mutex);
    m_bPlayWaveResult = played;
}

void CScriptedUiServices::SetOpenWebAddressResult(bool opened) {
    std::lock_guard lock(m_mutex);
    m_bOpenWebResult = opened;
}

// A queued std::nullopt is a cancelled dialog at that place in the script. Queue "a", nullopt,
// "b", and the second of three dialogs is cancelled.
void CScriptedUiServices::QueueBrowseAnswer(std::optional<std::string> path) {
    std::lock_guard lock(m_mutex);
    m_browseAnswers.push_back(std::move(path));
}

// The copy is made before the lock is released, so the test can go through it while other threads
// add calls.
std::vector<SMessageBoxCall> CScriptedUiServices::MessageBoxes() const {
    std::lock_guard lock(m_mutex);
    return m_messageBoxes;
}

std::vector<SDeleteDialogFields> CScriptedUiServices::DeleteDialogs() const {
    std::lock_guard lock(m_mutex);
    return m_deleteDialogs;
}

std::vector<SQuickViewFields> CScriptedUiServices::QuickViews() const {
    std::lock_guard lock(m_mutex);
    return m_quickViews;
}

int CScriptedUiServices::PasswordPrompts() const {
    std::lock_guard lock(m_mutex);
    return m_nPasswordPrompts;
}

std::vector<std::string> CScriptedUiServices::Waves() const {
    std::lock_guard lock(m_mutex);
    return m_waves;
}

int CScriptedUiServices::Beeps() const {
    std::lock_guard lock(m_mutex);
    return m_nBeeps;
}

std::vector<std::string> CScriptedUiServices::DesktopNotifications() const {
    std::lock_guard lock(m_mutex);
    return m_desktopNotifications;
}

std::vector<std::string> CScriptedUiServices::WebAddresses() const {
    std::lock_guard lock(m_mutex);
    return m_webAddresses;
}

std::vector<unsigned> CScriptedUiServices::HelpTopics() const {
    std::lock_guard lock(m_mutex);
    return m_helpTopics;
}

std::vector<SFileDialogRequest> CScriptedUiServices::BrowseRequests() const {
    std::lock_guard lock(m_mutex);
    return m_browseRequests;
}

// The call is noted even when no answer was queued. A queued answer is returned as it is, without
// a check that the box has such a button.
int CScriptedUiServices::MessageBox(const std::string& text, unsigned style, unsigned helpContext) {
    std::lock_guard lock(m_mutex);
    m_messageBoxes.push_back({text, style, helpContext});
    // The mask drops the icon and default-button bits: MB_YESNO | MB_ICONQUESTION is 0x24, masked
    // to 0x04, which is MB_YESNO. Any other type, MB_OKCANCEL included, falls back to IDOK.
    const int fallback = (style & MB_TYPEMASK) == MB_YESNO ? m_nDefaultYesNo : IDOK;
    return TakeFront(m_messageBoxAnswers, fallback);
}

int CScriptedUiServices::RunDeleteDialog(const SDeleteDialogFields& fields) {
    std::lock_guard lock(m_mutex);
    m_deleteDialogs.push_back(fields);
    return TakeFront(m_deleteAnswers, IDCANCEL);
}

void CScriptedUiServices::RunQuickViewDialog(const SQuickViewFields& fields) {
    std::lock_guard lock(m_mutex);
    m_quickViews.push_back(fields);
}

SPasswordAnswer CScriptedUiServices::AskPassword() {
    std::lock_guard lock(m_mutex);
    ++m_nPasswordPrompts;
    return TakeFront(m_passwordAnswers, SPasswordAnswer{});
}

SPasswordAnswer CScriptedUiServices::AskPasswordToSave(const std::string& account, bool bSave) {
    std::lock_guard lock(m_mutex);
    ++m_nPasswordPrompts;
    m_savePrompts.push_back(account + " save=" + (bSave ? "1" : "0"));
    // With nothing queued, the answer hands bSave back, so the box keeps the state it was shown
    // with. A queued answer carries its own value instead.
    SPasswordAnswer answer = TakeFront(m_passwordAnswers, SPasswordAnswer{false, {}, bSave});
    return answer;
}

std::vector<std::string> CScriptedUiServices::SavePrompts() const {
    std::lock_guard lock(m_mutex);
    return m_savePrompts;
}

bool CScriptedUiServices::PlayWave(const std::string& path, bool synchronous) {
    std::lock_guard lock(m_mutex);
    m_waves.push_back(synchronous ? path + " (sync)" : path);
    return m_bPlayWaveResult;
}

void CScriptedUiServices::Beep() {
    std::lock_guard lock(m_mutex);
    ++m_nBeeps;
}

void CScriptedUiServices::SetDesktopNotificationResult(bool taken) {
    std::lock_guard lock(m_mutex);
    m_bNotificationResult = taken;
}

bool CScriptedUiServices::ShowDesktopNotification(const std::string& title,
                                                  const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_desktopNotifications.push_back(title + ": " + text);
    return m_bNotificationResult;
}

bool CScriptedUiServices::OpenWebAddress(const std::string& url) {
    std::lock_guard lock(m_mutex);
    m_webAddresses.push_back(url);
    return m_bOpenWebResult;
}

void CScriptedUiServices::ShowHelp(unsigned topic) {
    std::lock_guard lock(m_mutex);
    m_helpTopics.push_back(topic);
}

std::optional<std::string> CScriptedUiServices::BrowseForFile(const SFileDialogRequest& request) {
    std::lock_guard lock(m_mutex);
    m_browseRequests.push_back(request);
    // An empty queue and a queued std::nullopt look the same to the caller; only BrowseRequests
    // shows that the dialog was asked for.
    return TakeFront(m_browseAnswers, std::optional<std::string>());
}
