// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/email_view.h"

#include <QAccessible>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QScrollBar>
#include <QToolTip>
#include <QtMath>
#include <algorithm>
#include <utility>

#include "mail/header_fields.h"
#include "mailbox/email_doc.h"
#include "platform/ui/dialog_controls.h"
#include "platform/ui/display_text.h"
#include "res/command_ids.h"
#include "res/dialog_ids.h"
#include "res/menu_table.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/settings.h"
#include "shell/ui/command_menu.h"
#include "shell/ui/email_view_accessible.h"
#include "shell/ui/print_rows.h"

namespace {

// On paper the second column holds the full date, so it is wider.
constexpr int PRINT_SECOND_CHARS = 36;
// Days before today whose dates the list shows as a weekday.
constexpr int WEEKDAY_DAYS = 6;
// How much of the background colour the secondary texts take in, and the separator line.
constexpr qreal SECONDARY_BLEND = 0.35;
constexpr qreal SEPARATOR_BLEND = 0.85;

// The second column sits at its nominal place, moves left against the right edge when the view is
// too narrow, and stops at the lowest place. With cells 8 pixels wide and 20 characters in the
// second column, a 700 pixel view gives nSecondX 488 (61 * 8) and nFirstWidth 476; a 500 pixel
// view gives 500 - 160 - 4 = 336 and 324.
SEmailRowLayout LayoutFor(int charWidth, int width, int secondChars) {
    SEmailRowLayout layout;
    const int a = std::max(1, charWidth);
    layout.nSecondWidth = secondChars * a;
    const int nominal = LIST_SECOND_COLUMN * a;
    const int lowest = (LIST_MIN_FIRST_CHARS + 1) * a;
    // Against the right edge, one half cell inside it, when the nominal place does not fit.
    const int againstEdge = width - layout.nSecondWidth - a / 2;
    // The outer max wins over the edge: in a view too narrow for both, the second column runs past
    // the right edge rather than squeezing the first one further.
    layout.nSecondX = std::max(lowest, std::min(nominal, againstEdge));
    layout.nFirstX = a / 2;
    // One whole cell is left free between the columns.
    layout.nFirstWidth = layout.nSecondX - a - layout.nFirstX;
    return layout;
}

// `colour` taking in `share` of `background`.
QColor Blend(const QColor& colour, const QColor& background, qreal share) {
    // A share of 0 keeps the colour and 1 gives the background. Black text on white comes out as
    // 89 for the secondary share of 0.35 and as 217 for the separator's 0.85. Only red, green and
    // blue are mixed, so the result is opaque.
    const auto mix = [share](int a, int b) {
        return static_cast<int>(std::lround(a * (1.0 - share) + b * share));
    };
    return QColor(mix(colour.red(), background.red()), mix(colour.green(), background.green()),
                  mix(colour.blue(), background.blue()));
}

// Drops the '&' marks, which would otherwise show up as plain characters in the tool tip.
QString Label(UINT id) {
    return TableText(id).remove(QLatin1Char('&'));
}

}  // namespace

SEmailRowLayout EmailRowLayout(int charWidth, int width) {
    return LayoutFor(charWidth, width, LIST_SECOND_CHARS);
}

// With cells 8 pixels wide this is (10 + 1 + 20 + 1) * 8 = 256. At that width LayoutFor puts the
// second column at 92, still right of its lowest place at 88, so a caller that clamps the view's
// width to this minimum keeps both columns inside the row.
int MinimumRowWidth(int charWidth) {
    return (LIST_MIN_FIRST_CHARS + 1 + LIST_SECOND_CHARS + 1) * std::max(1, charWidth);
}

int NominalRowWidth(int charWidth) {
    return (LIST_SECOND_COLUMN + LIST_SECOND_CHARS + 1) * std::max(1, charWidth);
}

// Rounded up and at least 1, so that the widths and positions derived from it do not collapse to
// zero for a tiny font.
int ListCharWidth(const QFontMetricsF& metrics) {
    return std::max(1, qCeil(metrics.averageCharWidth()));
}

int ListLineHeight(const QFontMetricsF& metrics) {
    return std::max(1, qCeil(metrics.height()));
}

// A font 16 pixels high gives 2 * 16 + 5 = 37. MeasureRow and DrawRow both take the height from
// here; if they differed, rows would overlap or leave gaps.
int ListRowHeight(const QFontMetricsF& metrics) {
    return 2 * ListLineHeight(metrics) + LIST_ROW_EXTRA;
}

// The parsed seconds fix one moment for the whole world; the zone only decides which day and time
// of day it reads as. Callers detect a text that is no date by isValid().
QDateTime MailMoment(const std::string& date, const QTimeZone& zone) {
    const std::optional<SMailDate> moment = ParseMailDate(date);
    if (!moment) {
        return {};
    }
    return QDateTime::fromSecsSinceEpoch(moment->nUnixSeconds, zone);
}

// When today is the 10th, the 10th shows the time alone, the 4th to the 9th show weekday and time,
// and the 3rd shows its date. A message dated after today also shows its date.
QString ShortDateText(const std::string& date, const QDateTime& now, const QTimeZone& zone,
                      const QLocale& locale) {
    const QDateTime moment = MailMoment(date, zone);
    if (!moment.isValid()) {
        return DisplayText(date);
    }
    const QDate day = moment.date();
    // Brought into the same zone as the message before the days are compared; otherwise a message
    // from around midnight could count as the wrong day.
    const QDate today = now.toTimeZone(zone).date();
    const QString time = locale.toString(moment.time(), QLocale::ShortFormat);
    if (day == today) {
        return time;
    }
    // Six days back is the limit at which a weekday stays unambiguous: the seventh would carry the
    // same name as today.
    if (day < today && day >= today.addDays(-WEEKDAY_DAYS)) {
        return locale.dayName(day.dayOfWeek(), QLocale::ShortFormat) + QLatin1Char(' ') + time;
    }
    return locale.toString(day, QLocale::ShortFormat);
}

QString FullDateText(const std::string& date, const QTimeZone& zone, const QLocale& locale) {
    const QDateTime moment = MailMoment(date, zone);
    if (!moment.isValid()) {
        return DisplayText(date);
    }
    return locale.toString(moment.date(), QLocale::LongFormat) + QLatin1Char(' ') +
           locale.toString(moment.time(), QLocale::ShortFormat);
}

// Units are steps of 1024. Below one megabyte there are no decimals, so 11000 bytes read as 11 kB;
// from 1048576 on there is one, so 1572864 bytes read as 1.5 MB.
QString ListSizeText(std::uint32_t size, const QLocale& locale) {
    constexpr std::uint32_t MEGABYTE = 1024u * 1024u;
    return locale.formattedDataSize(size, size < MEGABYTE ? 0 : 1,
                                    QLocale::DataSizeTraditionalFormat);
}

// The number is put in by a text search, not by a printf call, so the table's text is never
// interpreted as a format. A text without the mark comes back unchanged, without the size.
std::string FormatMailSize(std::uint32_t size) {
    std::string text = LoadString(IDS_LIST_SIZE_FORMAT);
    const std::string conversion = "%lu";
    const std::size_t at = text.find(conversion);
    if (at != std::string::npos) {
        text.replace(at, conversion.size(), std::to_string(size));
    }
    return text;
}

// The scroll handler reads sliderPosition() because Qt emits actionTriggered when the slider has
// its new position but value() still holds the old one. Moves made by the program do not emit this
// signal, so they leave the remembered place alone.
CEmailView::CEmailView(CEmailDoc& doc, SEmailViewHost host, QWidget* parent)
    : CRowView(parent), m_doc(doc), m_host(std::move(host)) {
    InstallEmailViewAccessibility();
    setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    // What the user scrolls to is the place to keep across a check.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this,
            [this](int /*action*/) { RememberPlace(verticalScrollBar()->sliderPosition()); });
    m_doc.AddView(*this);
    OnInitialUpdate();
}

// The document still has to exist here, which is why it must outlive the view.
CEmailView::~CEmailView() {
    m_doc.RemoveView(*this);
}

void CEmailView::SetHost(SEmailViewHost host) {
    m_host = std::move(host);
}

void CEmailView::SetDateContext(const QTimeZone& zone, const QLocale& locale,
                                const QDateTime& now) {
    m_zone = zone;
    m_locale = locale;
    m_now = now;
    // A repaint is enough, since no formatted date is kept: ShownTexts builds it anew for each
    // drawn row.
    viewport()->update();
}

// Without a fixed moment the clock is read at each call, so a repaint after midnight already
// counts from the new day.
QDateTime CEmailView::Now() const {
    return m_now.isValid() ? m_now : QDateTime::currentDateTime();
}

void CEmailView::Print() {
    RunPrintDialog(*this, Printer());
}

void CEmailView::PrintPreview() {
    RunPrintPreview(*this, Printer());
}

QPrinter& CEmailView::Printer() {
    if (!m_pPrinter) {
        m_pPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return *m_pPrinter;
}

// Modifiers are compared exactly, with one exception: the Enter key of the number pad reports
// KeypadModifier, which is masked out so that it works like Return. Delete and the Menu key have
// no such mask, so a Delete reported with KeypadModifier goes to CRowView.
void CEmailView::keyPressEvent(QKeyEvent* event) {
    const QKeyCombination combination = event->keyCombination();
    if (combination == QKeyCombination(Qt::ControlModifier, Qt::Key_P)) {
        event->accept();
        Print();
    } else if (combination == QKeyCombination(Qt::ControlModifier | Qt::ShiftModifier, Qt::Key_P)) {
        event->accept();
        PrintPreview();
    } else if (event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Delete) {
        event->accept();
        RunOnSelection(ID_MAIL_DELETE_SELECTED);
    } else if ((event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier &&
               (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        event->accept();
        RunOnSelection(ID_MAIL_VIEW_SELECTED);
    } else if ((event->modifiers() == Qt::NoModifier && event->key() == Qt::Key_Menu) ||
               combination == QKeyCombination(Qt::ShiftModifier, Qt::Key_F10)) {
        event->accept();
        OpenContextMenu(KeyboardMenuPoint());
    } else {
        CRowView::keyPressEvent(event);
    }
}

// The command carries no row number: it applies to whatever the document has selected, so a caller
// that means a certain row must select it first.
void CEmailView::RunOnSelection(UINT command) {
    if (GetSelectedRow() >= 0 && GetSelectedRow() < CountRows() && m_host.fnRunCommand) {
        m_host.fnRunCommand(command);
    }
}

// Accepts any number, including the -1 that GetSelectedRow gives without a selection, and answers
// with nothing when the row is out of range. The result is a separate copy, so it can be kept, as
// RememberPlace does, after the document's list has changed.
std::optional<CMailEntry> CEmailView::EntryAt(int row) const {
    if (row < 0 || row >= m_doc.GetMailCount()) {
        return std::nullopt;
    }
    std::string from;
    std::string subject;
    std::string date;
    std::uint32_t size = 0;
    m_doc.GetMailFields(row, from, subject, date, size);
    CMailEntry entry;
    entry.Set(std::move(from), std::move(subject), std::move(date), size);
    entry.m_bUnseen = m_doc.IsUnseen(row);
    return entry;
}

void CEmailView::RememberPlace(int scrollY) {
    const int selected = GetSelectedRow();
    std::optional<CMailEntry> entry = EntryAt(selected);
    if (!entry) {
        // Nothing selected (as while a check rebuilds the list): the last place stays.
        return;
    }
    // A row whose top is at 370 in a list scrolled to 300 is remembered with an offset of 70; a
    // row scrolled out above the window gets a negative one. The position is a parameter because
    // the scroll handler has to pass one that value() does not show yet.
    m_place = SPlace{std::move(*entry), RowTopOf(selected) - scrollY};
    // Cleared only when a place was really stored, so a list change stays pending until a selected
    // message turns up.
    m_bListChanged = false;
}

// Without a hint the whole list is refreshed; with one, a single row is refreshed and becomes the
// new remembered place. A rebuilt list is handled across two calls: the first sets m_bListChanged,
// and a later one with a hint uses it to put the selected message back where it was.
void CEmailView::OnUpdate(std::uint16_t nHint, const CEmailHint* pHint) {
    if (pHint == nullptr) {
        // The place is deliberately not remembered here: the old one is needed for the comparison
        // at the next selection update.
        m_bListChanged = true;
        RefreshAll();
        if (m_host.fnShownRowsChanged) {
            m_host.fnShownRowsChanged();
        }
        return;
    }
    // The hint carries only the low 16 bits of the row; the document knows the whole number.
    int row = nHint;
    const int selected = GetSelectedRow();
    // With row 70000 selected the hint arrives as 4464 (70000 - 65536); the low bits match, so
    // 70000 is used. When they do not match, the hint itself is taken as the row.
    if (selected >= 0 && static_cast<std::uint16_t>(selected & 0xFFFF) == nHint) {
        row = selected;
    }
    const std::optional<CMailEntry> entry = EntryAt(row);
    if (m_bListChanged && m_place && entry && entry->IsSameMessage(m_place->entry)) {
        // The same message as before the list changed: it stays where it was in the window.
        RefreshRowAt(row, m_place->nOffset);
    } else {
        RefreshRow(row);
    }
    // Comes after the refresh, which may have scrolled, so that the stored offset fits what is now
    // on screen.
    RememberPlace(verticalScrollBar()->value());
    TellAccessibleSelection(GetSelectedRow());
}

void CEmailView::TellAccessibleSelection(int row) {
    // Skips the lookup of the accessible interface when no assistive technology is listening.
    if (!QAccessible::isActive()) {
        return;
    }
    auto* list = dynamic_cast<CEmailViewAccessible*>(QAccessible::queryAccessibleInterface(this));
    QAccessibleInterface* item = list != nullptr ? list->Row(row) : nullptr;
    if (item == nullptr) {
        return;
    }
    QAccessibleEvent selection(item, QAccessible::Selection);
    QAccessible::updateAccessibility(&selection);
    // The focus is reported only when the view really has it; otherwise the reader would be drawn
    // away from the control in use.
    if (hasFocus()) {
        QAccessibleEvent focus(item, QAccessible::Focus);
        QAccessible::updateAccessibility(&focus);
    }
}

void CEmailView::focusInEvent(QFocusEvent* event) {
    CRowView::focusInEvent(event);
    TellAccessibleSelection(GetSelectedRow());
}

void CEmailView::scrollContentsBy(int dx, int dy) {
    // The base class scrolls first, so that a host asking for the shown rows gets the new ones.
    CRowView::scrollContentsBy(dx, dy);
    if (m_host.fnShownRowsChanged) {
        m_host.fnShownRowsChanged();
    }
}

void CEmailView::resizeEvent(QResizeEvent* event) {
    CRowView::resizeEvent(event);
    if (m_host.fnShownRowsChanged) {
        m_host.fnShownRowsChanged();
    }
}

int CEmailView::FirstUnseenRow() const {
    const int count = CountRows();
    for (int row = 0; row < count; ++row) {
        if (m_doc.IsUnseen(row)) {
            return row;
        }
    }
    return -1;
}

bool CEmailView::IsRowUnseen(int row) const {
    return m_doc.IsUnseen(row);
}

// Takes the short sender and size of the list but the full date. Whether the message is unseen is
// not part of the name; IsRowUnseen tells that separately.
QString CEmailView::AccessibleRowName(int row) const {
    const std::optional<CMailEntry> entry = EntryAt(row);
    if (!entry) {
        return {};
    }
    const SEmailRowTexts shown = ShownTexts(*entry);
    const QString separator = QStringLiteral(", ");
    return shown.strFrom + separator + shown.strSubject + separator +
           FullDateText(entry->m_strDate, m_zone, m_locale) + separator + shown.strSize;
}

// The tool tip stays empty here. RowTexts adds it, so painting does not pay for texts it does not
// draw.
SEmailRowTexts CEmailView::ShownTexts(const CMailEntry& entry) const {
    SEmailRowTexts texts;
    texts.strFrom = DisplayText(SenderDisplayName(entry.m_strFrom));
    texts.strDate = ShortDateText(entry.m_strDate, Now(), m_zone, m_locale);
    texts.strSubject = DisplayText(entry.m_strSubject);
    texts.strSize = ListSizeText(entry.m_dwSize, m_locale);
    texts.bUnseen = entry.m_bUnseen;
    return texts;
}

// Unlike ShownTexts it keeps the sender's whole text, not just the display name, and gives the
// size in bytes.
SEmailPrintTexts CEmailView::FullTexts(const CMailEntry& entry) const {
    SEmailPrintTexts texts;
    texts.strFrom = DisplayText(entry.m_strFrom);
    texts.strDate = FullDateText(entry.m_strDate, m_zone, m_locale);
    texts.strSubject = DisplayText(entry.m_strSubject);
    texts.strSize = QString::fromStdString(FormatMailSize(entry.m_dwSize));
    return texts;
}

SEmailRowTexts CEmailView::RowTexts(int row) const {
    const std::optional<CMailEntry> entry = EntryAt(row);
    if (!entry) {
        return {};
    }
    SEmailRowTexts texts = ShownTexts(*entry);
    const SEmailPrintTexts full = FullTexts(*entry);
    // Lines are parted by a plain line feed; viewportEvent turns them into breaks for the rich
    // text tip.
    texts.strToolTip = Label(IDS_DLG_MAIL_FROM) + QLatin1Char(' ') + full.strFrom +
                       QLatin1Char('\n') + Label(IDS_DLG_MAIL_DATE) + QLatin1Char(' ') +
                       full.strDate + QLatin1Char('\n') + Label(IDS_DLG_MAIL_SUBJECT) +
                       QLatin1Char(' ') + full.strSubject + QLatin1Char('\n') +
                       Label(IDS_DLG_MAIL_SIZE) + QLatin1Char(' ') + full.strSize;
    return texts;
}

SEmailPrintTexts CEmailView::PrintTexts(int row) const {
    const std::optional<CMailEntry> entry = EntryAt(row);
    return entry ? FullTexts(*entry) : SEmailPrintTexts{};
}

QString CEmailView::PrintHeading() const {
    const CSettings& settings = GetSettings();
    QString heading = TableText(IDS_PRINT_HEADING);
    const QString account = DisplayText(settings.m_strUserName + "@" + settings.m_strServerName);
    // In the zone of the rows' own dates, so that heading and list agree on paper.
    const QDateTime now = Now().toTimeZone(m_zone);
    const QString when = m_locale.toString(now.date(), QLocale::LongFormat) + QLatin1Char(' ') +
                         m_locale.toString(now.time(), QLocale::ShortFormat);
    heading.replace(heading.indexOf(QStringLiteral("%s")), 2, account);
    heading.replace(heading.indexOf(QStringLiteral("%s")), 2, when);
    return heading;
}

SEmailRowLayout CEmailView::Layout() const {
    const int a = ListCharWidth(QFontMetricsF(font(), viewport()));
    // The same clamped width that DrawRow uses on screen, so the positions given here match the
    // painted ones.
    return EmailRowLayout(a, std::max(viewport()->width(), MinimumRowWidth(a)));
}

// The scroll bar and the frame are added on top, so that the viewport itself keeps the nominal
// width.
QSize CEmailView::sizeHint() const {
    const int a = ListCharWidth(QFontMetricsF(font(), viewport()));
    const int frame = 2 * frameWidth();
    return {NominalRowWidth(a) + verticalScrollBar()->sizeHint().width() + frame,
            CRowView::sizeHint().height()};
}

void CEmailView::MeasureRow(const QFontMetricsF& metrics, int& cxRow, int& cyRow) const {
    cxRow = MinimumRowWidth(ListCharWidth(metrics));
    cyRow = ListRowHeight(metrics);
}

// The document counts messages from 1 and the view counts rows from 0. A selected number of 0
// therefore becomes -1, which stands for no selection throughout this class.
int CEmailView::GetSelectedRow() const {
    return m_doc.GetSelectedNumber() - 1;
}

int CEmailView::CountRows() const {
    return m_doc.GetMailCount();
}

// Serves both screen and paper. The two cases differ in texts, colours and column layout; the
// cutting and the placing of the four texts at the end are shared.
void CEmailView::DrawRow(const SRowCanvas& canvas, int row, int y, bool bSelected) const {
    QPainter& painter = canvas.painter;
    // Measured before the font may turn bold, so that seen and unseen rows share the same height,
    // columns and baselines.
    const QFontMetricsF metrics(painter.font(), painter.device());
    const int h = ListLineHeight(metrics);
    const int a = ListCharWidth(metrics);
    const int cy = ListRowHeight(metrics);
    // Pen and font are changed below; the matching restore keeps a bold or coloured row from
    // affecting the next one.
    painter.save();
    QColor secondary = painter.pen().color();
    if (!canvas.bPrinting) {
        const QPalette& colours = palette();
        const QColor background = colours.color(bSelected ? QPalette::Highlight : QPalette::Base);
        const QColor text = colours.color(bSelected ? QPalette::HighlightedText : QPalette::Text);
        painter.fillRect(QRect(canvas.rcClip.left(), y, canvas.rcClip.width(), cy), background);
        painter.setPen(Blend(text, background, SEPARATOR_BLEND));
        // The separator takes the row's last pixel line, the one LIST_ROW_EXTRA adds beyond the
        // two margins.
        painter.drawLine(canvas.rcClip.left(), y + cy - 1, canvas.rcClip.right(), y + cy - 1);
        painter.setPen(text);
        secondary = Blend(text, background, SECONDARY_BLEND);
    }
    QString first;
    QString firstBelow;
    QString second;
    QString secondBelow;
    SEmailRowLayout layout;
    // A row that no longer exists is drawn from an empty entry.
    const CMailEntry entry = EntryAt(row).value_or(CMailEntry{});
    if (canvas.bPrinting) {
        const SEmailPrintTexts texts = FullTexts(entry);
        first = texts.strFrom;
        firstBelow = texts.strSubject;
        second = texts.strDate;
        secondBelow = texts.strSize;
        layout = LayoutFor(a, canvas.rcClip.width(), PRINT_SECOND_CHARS);
        // The full date whole: the second column moves left for a long one.
        const int needed =
            qCeil(QFontMetricsF(painter.font(), painter.device()).horizontalAdvance(second));
        // With cells 10 wide on a clip 800 wide, the second column starts at 435 and is 360 wide.
        // A date needing 400 moves it to 800 - 400 - 5 = 395 and widens it to 405, and the first
        // column shrinks to 395 - 10 - 5 = 380.
        if (needed > layout.nSecondWidth) {
            const int lowest = (LIST_MIN_FIRST_CHARS + 1) * a;
            layout.nSecondX =
                std::max(lowest, std::min(layout.nSecondX, canvas.rcClip.width() - needed - a / 2));
            layout.nSecondWidth =
                std::max(layout.nSecondWidth, canvas.rcClip.width() - layout.nSecondX);
            layout.nFirstWidth = layout.nSecondX - a - layout.nFirstX;
        }
    } else {
        const SEmailRowTexts texts = ShownTexts(entry);
        first = texts.strFrom;
        firstBelow = texts.strSubject;
        second = texts.strDate;
        secondBelow = texts.strSize;
        layout = EmailRowLayout(a, std::max(viewport()->width(), MinimumRowWidth(a)));
    }
    if (!canvas.bPrinting && entry.m_bUnseen) {
        // Arrived since the user last looked.
        QFont bold = painter.font();
        bold.setBold(true);
        painter.setFont(bold);
    }
    // Taken again after the font may have turned bold: bold text is wider, and cutting it by the
    // plain metrics would let it run out of its column.
    const QFontMetricsF drawn(painter.font(), painter.device());
    const auto cut = [&drawn](const QString& text, int width) {
        return drawn.elidedText(text, Qt::ElideRight, width);
    };
    const int line1 = y + LIST_ROW_MARGIN + qCeil(metrics.ascent());
    const int line2 = line1 + h;
    // Right to left the columns change sides and each text ends at its column's right edge.
    const bool bMirrored = !canvas.bPrinting && isRightToLeft();
    const int rowWidth = std::max(viewport()->width(), MinimumRowWidth(a));
    const auto draw = [&](int x, int baseline, const QString& text, int width) {
        const QString shown = cut(text, width);
        // Mirrored in a row 500 wide, a text 100 wide at x 4 starts at 500 - 4 - 100 = 396 and so
        // ends 4 pixels from the right edge. The width of the cut text counts, not that of the
        // whole one.
        const int at = bMirrored ? rowWidth - x - qCeil(drawn.horizontalAdvance(shown)) : x;
        painter.drawText(at, baseline, shown);
    };
    draw(layout.nFirstX, line1, first, layout.nFirstWidth);
    draw(layout.nFirstX, line2, firstBelow, layout.nFirstWidth);
    painter.setPen(secondary);
    draw(layout.nSecondX, line1, second, layout.nSecondWidth);
    draw(layout.nSecondX, line2, secondBelow, layout.nSecondWidth);
    painter.restore();
}

// The host is told even if the selection could not move any further, since the row is not compared
// with the one before.
void CEmailView::StepSelection(bool bForward) {
    m_doc.MoveSelection(bForward);
    TellRowChosen();
}

void CEmailView::SelectRow(int row) {
    m_doc.SetSelection(row);
    TellRowChosen();
}

// The row is read back from the document, so the host hears what is selected now and not what was
// asked for; with nothing selected it hears nothing.
void CEmailView::TellRowChosen() {
    const int row = GetSelectedRow();
    if (row >= 0 && row < CountRows() && m_host.fnRowChosen) {
        m_host.fnRowChosen(row);
    }
}

void CEmailView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        // The right button acts when it is released.
        event->accept();
        return;
    }
    CRowView::mousePressEvent(event);
}

void CEmailView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton) {
        CRowView::mouseReleaseEvent(event);
        return;
    }
    const int row = RowAt(event->position().toPoint());
    if (row < 0) {
        CRowView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    OnRightButtonUp(row, event->globalPosition().toPoint());
}

void CEmailView::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const int row = RowAt(event->position().toPoint());
    if (row < 0) {
        return;
    }
    // Has to come first, because the command acts on the selection and not on the row that was
    // clicked.
    SelectRow(row);
    RunOnSelection(ID_MAIL_VIEW_SELECTED);
}

bool CEmailView::viewportEvent(QEvent* event) {
    if (event->type() != QEvent::ToolTip) {
        return CRowView::viewportEvent(event);
    }
    const auto* help = static_cast<QHelpEvent*>(event);
    const int row = RowAt(help->pos());
    // Returning true ends the handling here, so the base class does not see the event; hiding the
    // text removes a tip left from another row.
    if (row < 0) {
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    // As rich text with every character escaped, so that no header can format the tip.
    QString tip = RowTexts(row).strToolTip.toHtmlEscaped();
    // Only after the escaping, which would otherwise turn the inserted breaks into visible text.
    tip.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    // The row's area in viewport coordinates. Qt hides the tip once the pointer leaves it, so that
    // the next row can show its own.
    const QRect band(0, RowTopOf(row) - verticalScrollBar()->value(), viewport()->width(),
                     RowHeight());
    QToolTip::showText(help->globalPos(), QStringLiteral("<qt>") + tip, viewport(), band);
    return true;
}

void CEmailView::OnRightButtonUp(int row, const QPoint& globalPoint) {
    // The pop-up works on the selection and does not open without one, so the clicked row is
    // selected first.
    SelectRow(row);
    OpenContextMenu(globalPoint);
}

QPoint CEmailView::KeyboardMenuPoint() {
    const int row = GetSelectedRow();
    if (row < 0 || row >= CountRows()) {
        return viewport()->mapToGlobal(QPoint(0, 0));
    }
    // Scrolling moves the row within the window, so its rectangle may be read only afterwards.
    ScrollToRow(row);
    const QRect band = ViewportRectOf(row);
    return viewport()->mapToGlobal(QPoint(Layout().nFirstX, band.top() + band.height() / 2));
}

void CEmailView::OpenContextMenu(const QPoint& globalPoint) {
    // The pop-up needs a valid selection and a host that reports the frame as idle; a missing
    // fnIsIdle counts as not idle.
    const int selected = GetSelectedRow();
    if (selected < 0 || selected >= CountRows() || !m_host.fnIsIdle || !m_host.fnIsIdle()) {
        return;
    }
    // No parent: should the view go away while the menu runs, the menu is not deleted under
    // its own event loop.
    QMenu menu;
    menu.setObjectName(QStringLiteral("POPUP2"));
    for (const SMenuItem& item : ListMenuItems()) {
        if (item.eKind == EMenuItem::COMMAND) {
            QAction* action = menu.addAction(TableText(item.nTextId));
            // The command travels with the action and is read back from the chosen one below.
            action->setData(item.nCommand);
            // Shown only: the list itself handles Enter and Delete.
            action->setShortcut(CommandShortcut(item.nCommand));
            action->setShortcutContext(Qt::WidgetShortcut);
        } else if (item.eKind == EMenuItem::SEPARATOR) {
            menu.addSeparator();
        }
    }
    // exec() runs its own event loop, in which the view can be destroyed. The guard is therefore
    // tested before m_host, which is gone together with the view.
    const QPointer<CEmailView> self(this);
    const QAction* chosen = menu.exec(globalPoint);
    if (self == nullptr || chosen == nullptr || !m_host.fnRunCommand) {
        return;
    }
    // The idle state was asked before the menu opened and may have changed since; the frame
    // decides whether the command still runs.
    m_host.fnRunCommand(chosen->data().toUInt());
}
