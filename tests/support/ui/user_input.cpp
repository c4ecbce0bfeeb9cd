// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ui/user_input.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPoint>
#include <QTest>

// Sends QTest events straight to the widget; the click lands 4 pixels from its left edge, at half
// height.
void Click(QCheckBox& check) {
    QTest::mouseClick(&check, Qt::LeftButton, {}, QPoint(4, check.height() / 2));
}

void Type(QLineEdit& edit, const QString& text) {
    edit.setFocus();
    edit.selectAll();
    if (text.isEmpty()) {
        // keyClicks sends nothing for an empty text, which would leave the selection.
        QTest::keyClick(&edit, Qt::Key_Backspace);
    } else {
        QTest::keyClicks(&edit, text);
    }
}
