// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/ui/email_view_accessible.h"

#include <QWidget>
#include <QWindow>

#include "shell/ui/email_view.h"

namespace {

// Presents the mail list to assistive technology through Qt's accessibility. Once the factory is
// installed, Qt gets a list interface for a CEmailView, and that interface makes a row interface
// when a row is first asked for and keeps its id in m_rows. A row holds just a guarded view
// pointer and a row number, so its name, rectangle and state are worked out from the view at the
// time of the call. A row past the current end reports itself invalid instead of being removed.
QAccessibleInterface* EmailViewFactory(const QString& /*key*/, QObject* object) {
    // The list carries no meta-object of its own, so it is recognised by its type.
    if (auto* view = dynamic_cast<CEmailView*>(object)) {
        return new CEmailViewAccessible(*view);
    }
    // Null tells Qt that this factory does not know the object, so it goes on to the others.
    return nullptr;
}

}  // namespace

void InstallEmailViewAccessibility() {
    static const bool installed = [] {
        QAccessible::installFactory(EmailViewFactory);
        return true;
    }();
    (void)installed;
}

CEmailViewAccessible::CEmailViewAccessible(CEmailView& view)
    : QAccessibleWidget(&view, QAccessible::List) {}

CEmailViewAccessible::~CEmailViewAccessible() {
    // Registered interfaces live in Qt's cache, not in this object, so their ids are given back
    // here.
    for (const auto& [row, id] : m_rows) {
        QAccessible::deleteAccessibleInterface(id);
    }
}

CEmailView& CEmailViewAccessible::View() const {
    return *static_cast<CEmailView*>(widget());
}

int CEmailViewAccessible::childCount() const {
    return View().AccessibleRowCount();
}

QAccessibleInterface* CEmailViewAccessible::Row(int row) const {
    // Tested before the lookup: after the list has shrunk, m_rows may still hold rows past its
    // end.
    if (row < 0 || row >= childCount()) {
        return nullptr;
    }
    if (const auto known = m_rows.find(row); known != m_rows.end()) {
        return QAccessible::accessibleInterface(known->second);
    }
    auto* made = new CEmailRowAccessible(View(), row);
    m_rows.emplace(row, QAccessible::registerAccessibleInterface(made));
    return made;
}

QAccessibleInterface* CEmailViewAccessible::child(int index) const {
    return Row(index);
}

int CEmailViewAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* row = dynamic_cast<const CEmailRowAccessible*>(child);
    // A row object can outlive its message; once its number is past the end it is no child any
    // more.
    if (row == nullptr || row->View() != &View() || row->Row() >= childCount()) {
        return -1;
    }
    return row->Row();
}

QAccessibleInterface* CEmailViewAccessible::childAt(int x, int y) const {
    CEmailView& view = View();
    const QPoint local = view.viewport()->mapFromGlobal(QPoint(x, y));
    if (!view.viewport()->rect().contains(local)) {
        return nullptr;
    }
    // Row() turns a number outside the list into null.
    return Row(view.AccessibleRowAt(local));
}

QAccessibleInterface* CEmailViewAccessible::focusChild() const {
    if (!View().hasFocus()) {
        return nullptr;
    }
    return Row(View().AccessibleSelectedRow());
}

QAccessible::State CEmailViewAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.focusable = true;
    return state;
}

CEmailRowAccessible::CEmailRowAccessible(CEmailView& view, int row) : m_pView(&view), m_nRow(row) {}

bool CEmailRowAccessible::isValid() const {
    // No test for a negative number is needed for rows made by Row(), which starts at 0.
    return !m_pView.isNull() && m_nRow < m_pView->AccessibleRowCount();
}

QWindow* CEmailRowAccessible::window() const {
    return m_pView.isNull() ? nullptr : m_pView->window()->windowHandle();
}

QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> CEmailRowAccessible::relations(
    QAccessible::Relation /*match*/) const {
    return {};
}

QAccessibleInterface* CEmailRowAccessible::parent() const {
    return m_pView.isNull() ? nullptr : QAccessible::queryAccessibleInterface(m_pView.data());
}

QString CEmailRowAccessible::text(QAccessible::Text t) const {
    if (!isValid()) {
        return {};
    }
    switch (t) {
        case QAccessible::Name:
            return m_pView->AccessibleRowName(m_nRow);
        case QAccessible::Description:
            return m_pView->IsRowUnseen(m_nRow) ? QStringLiteral("unread") : QString();
        default:
            return {};
    }
}

QRect CEmailRowAccessible::rect() const {
    if (!isValid()) {
        return {};
    }
    // The band is in viewport coordinates; moving its corner to the screen is enough, as the size
    // stays the same.
    const QRect band = m_pView->ViewportRectOf(m_nRow);
    return QRect(m_pView->viewport()->mapToGlobal(band.topLeft()), band.size());
}

QAccessible::State CEmailRowAccessible::state() const {
    QAccessible::State state;
    if (!isValid()) {
        state.invalid = true;
        return state;
    }
    state.selectable = true;
    state.focusable = true;
    const bool bSelected = m_pView->AccessibleSelectedRow() == m_nRow;
    state.selected = bSelected;
    // The selected row has the focus only while the list itself has it.
    state.focused = bSelected && m_pView->hasFocus();
    // Read messages are the visited ones; a new one is "unread" in its description too.
    state.traversed = !m_pView->IsRowUnseen(m_nRow);
    state.offscreen = !m_pView->viewport()->rect().intersects(m_pView->ViewportRectOf(m_nRow));
    return state;
}
