// SPDX-License-Identifier: GPL-3.0-or-later
// The mail list view on a real mailbox document that a scripted POP3 server filled, shown on
// the offscreen platform with colours that no two roles share, so that pictures of it tell
// the bands apart.
#pragma once

#include <QColor>
#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "mailbox_fixture.h"
#include "shell/ui/email_view.h"

inline const QColor TEST_BASE(250, 250, 240);
inline const QColor TEST_TEXT(10, 10, 10);
inline const QColor TEST_HIGHLIGHT(20, 60, 200);
inline const QColor TEST_HIGHLIGHTED_TEXT(255, 255, 0);

class ListViewTest : public MailboxTest {
protected:
    ListViewTest();
    ~ListViewTest() override;

    // Fills the document from a server holding `mails` and tells the view, as the frame does
    // after a check.
    void Fill(const std::vector<STestMail>& mails);

    // Shows the view with a viewport of `rows` row heights (times 2 halves: `halfRows` / 2)
    // and `chars` average characters wide.
    void ShowSized(int halfRows, int chars);

    // The viewport as it paints now.
    QImage Picture() const;

    // One row height and one average character width on the screen.
    int RowHeight() const { return m_pView->RowHeight(); }
    int CharWidth() const;

    int Selected() const { return m_pDoc->GetSelectedNumber() - 1; }
    int ScrollY() const;

    // Whether the frame is idle, as the view asks it, and the commands the view ran.
    bool m_bIdle = true;
    std::vector<UINT> m_commands;
    std::unique_ptr<CEmailView> m_pView;
};
