// SPDX-License-Identifier: GPL-3.0-or-later
// The list of the main window: one row per message of the mailbox document, two text lines
// high (sender and date, then subject and size), the selected message highlighted, selection
// by mouse and keys, Enter and a double click for the quick view, Delete for deleting, and
// "view" and "delete" offered in a pop-up on a right click. It holds no rows of its own: every
// paint reads the document afresh, through copies taken under the document's lock, so a check
// running on the worker never tears a row.
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTimeZone>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "mail/mail_entry.h"
#include "mailbox/email_hint.h"
#include "platform/window_types.h"
#include "shell/ui/row_view.h"

class CEmailDoc;
class QFontMetricsF;
class QPrinter;

// What the list asks of the window it sits in, so that it needs no particular main window:
// whether the frame is idle (the pop-up is offered only then), and the route that carries a
// command (402 view, 403 delete) to the frame, which decides whether it may run now. Both run
// on the GUI thread.
struct SEmailViewHost {
    std::function<bool()> fnIsIdle;
    std::function<void(UINT command)> fnRunCommand;
    // The user chose row `row` (mouse or keys): its message has been seen.
    std::function<void(int row)> fnRowChosen;
    // The rows shown changed: scrolled, resized or the list changed.
    std::function<void()> fnShownRowsChanged;
};

// The row's layout in character cells of the font: the first column is LIST_ROW_CHARS wide,
// the second starts at LIST_SECOND_COLUMN and is LIST_SECOND_CHARS wide. A narrower window
// moves the second column left against the visible right edge and cuts the first one to what
// is left, but to no fewer than LIST_MIN_FIRST_CHARS.
inline constexpr int LIST_ROW_CHARS = 60;
inline constexpr int LIST_SECOND_COLUMN = 61;
inline constexpr int LIST_SECOND_CHARS = 20;
inline constexpr int LIST_MIN_FIRST_CHARS = 10;
// Pixels of a row beyond its two text lines: a margin above and below the text and the thin
// line that separates one message from the next.
inline constexpr int LIST_ROW_MARGIN = 2;
inline constexpr int LIST_ROW_EXTRA = 2 * LIST_ROW_MARGIN + 1;

// Where the two columns of a row go in a view `width` pixels wide (x from the row's left).
struct SEmailRowLayout {
    int nFirstX = 0;  // half a cell in from the left edge
    int nFirstWidth = 0;
    int nSecondX = 0;
    int nSecondWidth = 0;
};

// The layout for character cells `charWidth` wide in a view `width` pixels wide.
SEmailRowLayout EmailRowLayout(int charWidth, int width);

// The width a row needs at least (below it the list scrolls sideways), and the width that
// shows both columns as laid out for a wide window.
int MinimumRowWidth(int charWidth);
int NominalRowWidth(int charWidth);

// The width of one character cell and the height of one text line, in whole pixels, of a
// font with `metrics`: the average character width and the line height, rounded up. A row is
// two lines and LIST_ROW_EXTRA pixels tall.
int ListCharWidth(const QFontMetricsF& metrics);
int ListLineHeight(const QFontMetricsF& metrics);
int ListRowHeight(const QFontMetricsF& metrics);

// The moment of a Date text in `zone`, or an invalid QDateTime when the text is no date.
QDateTime MailMoment(const std::string& date, const QTimeZone& zone);

// The date as the list shows it, short: the time alone for today (as `now` has it), the
// weekday and the time for the six days before, the date otherwise, in `locale`'s short
// forms. A text that is no date is shown as it came.
QString ShortDateText(const std::string& date, const QDateTime& now, const QTimeZone& zone,
                      const QLocale& locale);

// The date in full (`locale`'s long form, in `zone`); a text that is no date as it came.
QString FullDateText(const std::string& date, const QTimeZone& zone, const QLocale& locale);

// A size as the list shows it: "656 bytes", "11 kB", "1.5 MB" in `locale`.
QString ListSizeText(std::uint32_t size, const QLocale& locale);

// A message size in full: "%lu bytes" with the size in decimal.
std::string FormatMailSize(std::uint32_t size);

// The texts of one row as the list shows them, whole (the drawing cuts them to their column,
// with "…"), and the row's tool tip with every text in full.
struct SEmailRowTexts {
    QString strFrom;       // the sender's display name
    QString strDate;       // ShortDateText
    QString strSubject;    // the subject
    QString strSize;       // ListSizeText
    QString strToolTip;    // sender with address, full date, subject, size in bytes
    bool bUnseen = false;  // arrived since the user last looked: drawn in bold
};

// The texts on paper: the sender with its address, the full date, the subject, the size.
struct SEmailPrintTexts {
    QString strFrom;
    QString strDate;
    QString strSubject;
    QString strSize;
};

class CEmailView final : public CRowView, public IEmailView {
public:
    // A view of `doc`, which must outlive it; registers itself with the document at once.
    // The font is the desktop's general font, dates are shown in the system's time zone and
    // the default locale. Without a host's fnIsIdle the pop-up is never offered.
    CEmailView(CEmailDoc& doc, SEmailViewHost host, QWidget* parent = nullptr);
    // Leaves the document's list of views.
    ~CEmailView() override;
    CEmailView(const CEmailView&) = delete;
    CEmailView& operator=(const CEmailView&) = delete;

    // Replaces the host.
    void SetHost(SEmailViewHost host);

    // Dates in `zone` and `locale`, today being the day of `now` (the clock's when invalid).
    // For tests, which must not depend on the machine's zone, locale and clock.
    void SetDateContext(const QTimeZone& zone, const QLocale& locale, const QDateTime& now);

    // IEmailView. A selection update refreshes the selected row (the document's own row
    // number, so lists beyond 65536 rows work too); when the list changed since the last one
    // and the selected message is the one selected then, the message keeps its place in the
    // window. A full update recounts and repaints.
    void OnUpdate(std::uint16_t nHint, const CEmailHint* pHint) override;

    // The texts of row `row` as shown now; empty texts when there is no such row.
    SEmailRowTexts RowTexts(int row) const;
    SEmailPrintTexts PrintTexts(int row) const;

    // On paper: "Mailbox user@server, printed" and the moment, in full.
    QString PrintHeading() const override;

    // Where the columns are in the view as wide as it is now.
    SEmailRowLayout Layout() const;

    // As wide as the nominal row (both columns whole) with the scroll bar.
    QSize sizeHint() const override;

    // The first row whose message the user has not seen yet, or -1.
    int FirstUnseenRow() const;

    // Offers the pop-up of the list ("view", "delete") with its top left at `globalPoint`,
    // while the frame is idle and a row is selected, and carries the chosen command to the
    // frame.
    void OpenContextMenu(const QPoint& globalPoint);
    // Where the pop-up opens for the keyboard (the Menu key, Shift+F10): at the selected row,
    // below its first column's start (shown whole first), in global coordinates; the view's
    // top left without a selection.
    QPoint KeyboardMenuPoint();

    // For the screen reader's view of the list (email_view_accessible.h).
    int AccessibleRowCount() const { return CountRows(); }
    int AccessibleSelectedRow() const { return GetSelectedRow(); }
    int AccessibleRowAt(const QPoint& viewportPoint) { return RowAt(viewportPoint); }
    // "sender, subject, date, size": the sender's name, the subject, the full date, the size.
    QString AccessibleRowName(int row) const;
    bool IsRowUnseen(int row) const;

    // The print dialog, then the list on paper (Ctrl+P); the print preview, which can also
    // save the list as a PDF file (Ctrl+Shift+P). Both keep the printer's settings for the
    // next time.
    void Print();
    void PrintPreview();

protected:
    // Two lines and LIST_ROW_EXTRA tall; at least MinimumRowWidth wide.
    void MeasureRow(const QFontMetricsF& metrics, int& cxRow, int& cyRow) const override;
    int GetSelectedRow() const override;
    int CountRows() const override;
    // On screen: the band across the repainted width in the palette's highlight colour
    // (selected, text in the highlighted-text colour) or its base colour, the date and size
    // in a secondary colour between text and background, a thin line below; on paper no fill
    // and no colour change. Texts cut to their columns with "…".
    void DrawRow(const SRowCanvas& canvas, int row, int y, bool bSelected) const override;
    void StepSelection(bool bForward) override;
    void SelectRow(int row) override;

    // Enter views and Delete deletes the selected message; Ctrl+P and Ctrl+Shift+P print;
    // every other key as CRowView.
    void keyPressEvent(QKeyEvent* event) override;
    // The right button acts on release: over a row, OnRightButtonUp; below the last row
    // nothing happens.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    // A double click on a row opens the quick view of it.
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    // Tool tips: the whole texts of the row under the pointer.
    bool viewportEvent(QEvent* event) override;
    // The screen reader hears the selected row when the list takes the focus.
    void focusInEvent(QFocusEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // Selects `row`, then offers the pop-up at `globalPoint`.
    void OnRightButtonUp(int row, const QPoint& globalPoint);
    // The user moved the selection: the host hears which row was chosen.
    void TellRowChosen();
    // Tells the screen reader that row `row` is selected (and has the focus when the view
    // has it).
    void TellAccessibleSelection(int row);
    // Hands `command` to the host when a row is selected.
    void RunOnSelection(UINT command);
    // The texts of `entry` as the row shows them (no tip), and whole.
    SEmailRowTexts ShownTexts(const CMailEntry& entry) const;
    SEmailPrintTexts FullTexts(const CMailEntry& entry) const;
    // The entry of `row`, or nothing.
    std::optional<CMailEntry> EntryAt(int row) const;
    // Remembers the selected message and its distance from the window's top, with the
    // scroll position `scrollY`.
    void RememberPlace(int scrollY);
    QDateTime Now() const;

    QPrinter& Printer();

    CEmailDoc& m_doc;
    SEmailViewHost m_host;
    std::unique_ptr<QPrinter> m_pPrinter;  // made on first use
    QTimeZone m_zone = QTimeZone::systemTimeZone();
    QLocale m_locale;
    QDateTime m_now;  // invalid: the clock's

    // The selected message and how far below the window's top it was, at the last selection
    // or scroll by the user; whether the list changed since.
    struct SPlace {
        CMailEntry entry;
        int nOffset = 0;
    };
    std::optional<SPlace> m_place;
    bool m_bListChanged = false;
};
