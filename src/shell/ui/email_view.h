// The list of the main window: one row per message of the mailbox document, two text lines
// high (sender and date, then subject and size), the selected message highlighted, selection
// by mouse and keys, and "view" and "delete" offered in a pop-up on a right click. It holds
// no rows of its own: every paint reads the document afresh, through copies taken under the
// document's lock, so a check running on the worker never tears a row.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "mailbox/email_hint.h"
#include "platform/window_types.h"
#include "shell/ui/row_view.h"

class CEmailDoc;
class QFontMetricsF;
class QPrinter;

// What the list asks of the window it sits in, so that it needs no particular main window:
// whether the frame is idle (the pop-up is offered only then), and the route that carries a
// command of the pop-up (402 view, 403 delete) to the frame. Both run on the GUI thread.
struct SEmailViewHost {
    std::function<bool()> fnIsIdle;
    std::function<void(UINT command)> fnRunCommand;
};

// Characters shown of each text, and the character column where the second column starts
// (one beyond the row's nominal width of 60 characters).
inline constexpr int LIST_FROM_CHARS = 60;
inline constexpr int LIST_SUBJECT_CHARS = 60;
inline constexpr int LIST_DATE_CHARS = 40;
inline constexpr int LIST_SIZE_CHARS = 40;
inline constexpr int LIST_ROW_CHARS = 60;
inline constexpr int LIST_SECOND_COLUMN = 61;

// The four texts of one row as the list draws them: server bytes decoded for display, then
// cut to their column's number of characters.
struct SEmailRowTexts {
    QString strFrom;
    QString strDate;
    QString strSubject;
    QString strSize;       // "<size> bytes"
    bool bUnseen = false;  // arrived since the user last looked: drawn in bold on screen
};

// The width of one character cell and the height of one text line, in whole pixels, of a
// font with `metrics`: the average character width and the line height, rounded up so that
// 60 characters of a fixed-width font always fit in 60 cells.
int ListCharWidth(const QFontMetricsF& metrics);
int ListLineHeight(const QFontMetricsF& metrics);

// `text` cut to its first `chars` characters (a character is one Unicode code point, so a
// cut never splits one).
QString CutToChars(const QString& text, int chars);

// A message size as the list shows it: "%lu bytes" with the size in decimal.
std::string FormatMailSize(std::uint32_t size);

class CEmailView final : public CRowView, public IEmailView {
public:
    // A view of `doc`, which must outlive it; registers itself with the document at once.
    // The font is the desktop's fixed-width font. Without a host's fnIsIdle the pop-up is
    // never offered.
    CEmailView(CEmailDoc& doc, SEmailViewHost host, QWidget* parent = nullptr);
    // Leaves the document's list of views.
    ~CEmailView() override;
    CEmailView(const CEmailView&) = delete;
    CEmailView& operator=(const CEmailView&) = delete;

    // Replaces the host.
    void SetHost(SEmailViewHost host);

    // IEmailView. A selection update refreshes the selected row (the document's own row
    // number, so lists beyond 65536 rows work too); a full update recounts and repaints.
    void OnUpdate(std::uint16_t nHint, const CEmailHint* pHint) override;

    // The texts of row `row` as drawn now; empty texts when there is no such row.
    SEmailRowTexts RowTexts(int row) const;

    // The print dialog, then the list on paper (Ctrl+P); the print preview, which can also
    // save the list as a PDF file (Ctrl+Shift+P). Both keep the printer's settings for the
    // next time.
    void Print();
    void PrintPreview();

protected:
    // 60 character cells wide, two lines tall.
    void MeasureRow(const QFontMetricsF& metrics, int& cxRow, int& cyRow) const override;
    int GetSelectedRow() const override;
    int CountRows() const override;
    // On screen: the band across the repainted width in the palette's highlight colour
    // (selected, text in the highlighted-text colour) or its base colour; on paper no fill and
    // no colour change. Then the four texts at their places.
    void DrawRow(const SRowCanvas& canvas, int row, int y, bool bSelected) const override;
    void StepSelection(bool bForward) override;
    void SelectRow(int row) override;

    // Ctrl+P and Ctrl+Shift+P print; every other key as CRowView.
    void keyPressEvent(QKeyEvent* event) override;
    // The right button acts on release: over a row, OnRightButtonUp; below the last row
    // nothing happens.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Selects `row`; while the frame is idle, then offers the pop-up at `globalPoint`, its
    // right edge there, and carries the chosen command to the frame.
    void OnRightButtonUp(int row, const QPoint& globalPoint);

    QPrinter& Printer();

    CEmailDoc& m_doc;
    SEmailViewHost m_host;
    std::unique_ptr<QPrinter> m_pPrinter;  // made on first use
};
