// SPDX-License-Identifier: GPL-3.0-or-later
// The options sheet: a modal tabbed dialog over the pages "POP3 Server", "Checking", "Notify",
// "Other Settings", "Mail Reader" and, when the dial-up binding is available, "Remote
// Access", with OK, Cancel, Apply and Help. Each page copies the settings when the sheet is
// built; Apply and OK commit every page and write the whole profile, Cancel commits nothing.
#pragma once

#include <QDialog>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/ui_services.h"
#include "platform/window_types.h"
#include "res/string_ids.h"
#include "settings/ui/checking_page.h"
#include "settings/ui/mail_reader_page.h"
#include "settings/ui/notify_page.h"
#include "settings/ui/other_settings_page.h"
#include "settings/ui/pop3_server_page.h"

class CSettings;
class QKeyEvent;
class QPushButton;
class QTabWidget;

class CPSOptions final : public QDialog {
public:
    // Makes the "Remote Access" page on the sheet's settings and UI services.
    using PageFactory = std::function<std::unique_ptr<COptionsPage>(CSettings&, IUiServices&)>;

    // Builds the pages (each copies its settings now) and adds them as tabs in the order
    // "POP3 Server", "Checking", "Notify", "Other Settings", "Mail Reader", then the page of
    // `makeRemoteAccessPage` when `bRasAvailable` says the dial-up binding is there. The
    // caption is string `nIDCaption`; tab `nSelectPage` shows first. `settings` and `ui`
    // must outlive the sheet.
    CPSOptions(CSettings& settings, IUiServices& ui, bool bRasAvailable, QWidget* parent = nullptr,
               UINT nIDCaption = IDS_OPTIONS_CAPTION, int nSelectPage = 0,
               PageFactory makeRemoteAccessPage = nullptr);

    // Apply: takes the values of the page on display with their checks (on a failure: its
    // message, the focus on the failing control, nothing committed, false), then commits
    // every page in the order "Checking", "POP3 Server", "Notify", "Other Settings", "Mail
    // Reader", "Remote Access", clears every page's modified mark and writes the profile.
    bool ApplyAll();

    // OK: ApplyAll, and when it succeeded the sheet ends with IDOK.
    void ApplyAndClose();

    // Cancel, Escape and the close box: the sheet ends with IDCANCEL, committing nothing.
    void reject() override;

    // The pages, in declaration order; RemoteAccess() is null without that page.
    CPPOpt1& Checking() const { return *m_pPage1; }
    CPPOpt2& Pop3Server() const { return *m_pPage2; }
    CPPOpt3& Notify() const { return *m_pPage3; }
    CPPOpt4& OtherSettings() const { return *m_pPage4; }
    CPPOpt5& MailReader() const { return *m_pPage5; }
    COptionsPage* RemoteAccess() const { return m_pPage6; }

    // The tabs, in order, and the page on display.
    int PageCount() const;
    COptionsPage* PageAt(int tab) const;
    COptionsPage* ActivePage() const;

    // Shows page `tab`, as a click on its tab does: refused (false) while the page on display
    // holds a value that fails its check.
    bool SetActivePage(int tab);

protected:
    // F1: the control help of the control that has the focus.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void AddButtons();
    void OnTabChanged(int tab);
    void UpdateApplyButton();
    void OnHelp();

    CSettings& m_settings;
    IUiServices& m_ui;
    // Owned by the tab widget once added.
    CPPOpt1* m_pPage1;
    CPPOpt2* m_pPage2;
    CPPOpt3* m_pPage3;
    CPPOpt4* m_pPage4;
    CPPOpt5* m_pPage5;
    COptionsPage* m_pPage6 = nullptr;
    QTabWidget* m_pTabs;
    QPushButton* m_pApply = nullptr;
    COptionsPage* m_pShownPage = nullptr;  // the page whose values were last checked in
    bool m_bRestoringTab = false;
};

// Runs the options sheet modally over `parent` with the caption "Options for Larkbell" and
// the "POP3 Server" page first, the "Remote Access" page of `makeRemoteAccessPage` last when
// `bRasAvailable`; the result is IDOK or IDCANCEL. Values that Apply committed stay committed
// and written whatever the result.
int RunOptionsSheet(CSettings& settings, IUiServices& ui, bool bRasAvailable, QWidget* parent,
                    CPSOptions::PageFactory makeRemoteAccessPage = nullptr);
