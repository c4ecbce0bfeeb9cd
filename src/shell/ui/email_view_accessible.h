// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader sees of the mail list: the list itself (role List) with one child per
// message (role ListItem) named "sender, subject, date, size", selected and focused as the
// list's selection is, described as "unread" (and not "visited") while the message is new to
// the user. The rows read the document afresh at every question, so they never go stale.
#pragma once

#include <QAccessibleWidget>
#include <QPointer>
#include <map>

class CEmailView;

// Makes Qt's accessibility use the interfaces below for every CEmailView. Idempotent.
void InstallEmailViewAccessibility();

class CEmailViewAccessible final : public QAccessibleWidget {
public:
    explicit CEmailViewAccessible(CEmailView& view);
    // Drops the row interfaces handed out.
    ~CEmailViewAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;
    QAccessible::State state() const override;

    // The interface of row `row`, made on first use and kept; null outside the list.
    QAccessibleInterface* Row(int row) const;

private:
    CEmailView& View() const;

    mutable std::map<int, QAccessible::Id> m_rows;
};

class CEmailRowAccessible final : public QAccessibleInterface {
public:
    CEmailRowAccessible(CEmailView& view, int row);

    bool isValid() const override;
    QObject* object() const override { return nullptr; }
    QWindow* window() const override;
    QVector<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(
        QAccessible::Relation match) const override;
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override;
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override;
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override;
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override;

    int Row() const { return m_nRow; }
    const CEmailView* View() const { return m_pView.data(); }

private:
    QPointer<CEmailView> m_pView;
    int m_nRow;
};
