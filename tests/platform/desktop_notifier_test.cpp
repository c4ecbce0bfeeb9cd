// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop_notifier.h"

#include <gtest/gtest.h>

namespace {

// Compares EscapeNotificationMarkup with a table of texts: the characters &, <, >, and both kinds
// of quote become entities, and other text, non-ASCII included, passes unchanged. Input that
// already looks escaped is escaped again, so "&amp;" turns into "&amp;amp;" and is displayed as it
// was written.
TEST(DesktopNotifierTest, EscapeNotificationMarkup) {
    const struct {
        QString text;
        QString escaped;
    } cases[] = {
        {QString(), QString()},
        {QStringLiteral("3 new messages"), QStringLiteral("3 new messages")},
        {QStringLiteral("<b>bold</b>"), QStringLiteral("&lt;b&gt;bold&lt;/b&gt;")},
        {QStringLiteral("Tom & Jerry"), QStringLiteral("Tom &amp; Jerry")},
        {QStringLiteral("&amp; stays literal"), QStringLiteral("&amp;amp; stays literal")},
        {QStringLiteral("\"quoted\" 'single'"),
         QStringLiteral("&quot;quoted&quot; &apos;single&apos;")},
        {QStringLiteral(u"J\u00FCrgen \u2709"), QStringLiteral(u"J\u00FCrgen \u2709")},
        {QStringLiteral("<a href=\"file:///etc\">x</a>"),
         QStringLiteral("&lt;a href=&quot;file:///etc&quot;&gt;x&lt;/a&gt;")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeNotificationMarkup(c.text), c.escaped) << c.text.toStdString();
    }
}

}  // namespace
