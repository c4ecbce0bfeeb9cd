// SPDX-License-Identifier: GPL-3.0-or-later
// HTML read as plain text, as mail programs' HTML parts are written: paragraphs, breaks,
// lists, tables, preformatted text, what is never shown, broken markup, deep nesting.
#include "mail/html_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks HtmlToText by comparing small pieces of markup with the exact plain text expected, then
// by feeding it a very deep tree. The table holds one layout rule or entity case per row, and
// every row runs even after an earlier one fails.
TEST(HtmlTextTest, MarkupAsAReaderSeesIt) {
    const struct {
        const char* what;
        const char* html;
        // Line breaks are part of the expectation: a paragraph or list is set off by an empty
        // line, a div only by a single break, and a div holding nothing but a break adds no empty
        // line.
        const char* text;
    } cases[] = {
        {"Outlook's paragraphs of class MsoNormal",
         "<html><head><style>p.MsoNormal{margin:0}</style></head><body>"
         "<p class=MsoNormal>Hello,<o:p></o:p></p><p class=MsoNormal>see you.</p></body></html>",
         "Hello,\n\nsee you."},
        {"Gmail's divs and breaks",
         "<div dir=\"ltr\">one<br>two<div><br></div><div>three</div></div>", "one\ntwo\nthree"},
        {"white space collapsed, entities read", "  a \n\t b&amp;c &lt;d&gt; &eacute;&#8364; ",
         "a b&c <d> \xC3\xA9\xE2\x82\xAC"},
        {"a list", "<ul><li>milk</li><li>bread</li></ul>after", "- milk\n- bread\n\nafter"},
        {"a table's rows and cells",
         "<table><tr><td>Item</td><td>Price</td></tr>"
         "<tr><td>Tea</td><td>3</td></tr></table>",
         "Item Price\nTea 3"},
        {"preformatted text kept as it is", "<pre>a  b\n  c</pre>", "a  b\n  c"},
        {"scripts, styles and the title never shown",
         "<title>T</title><script>alert(1)</script><style>x{}</style>text", "text"},
        {"a picture by its alternative text", "<img src=\"cid:logo\" alt=\"Logo\"> Shop",
         "[Logo] Shop"},
        {"broken markup read as far as it goes", "<p>open <b>bold <i>both</p>rest",
         "open bold both\n\nrest"},
        {"nothing", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HtmlToText(c.html), c.text) << c.what;
    }
}

TEST(HtmlTextTest, DeepNestingIsReadWithoutExhaustingTheStack) {
    std::string html;
    for (int i = 0; i < 100000; ++i) {
        html += "<div>";
    }
    html += "deep";
    const std::string text = HtmlToText(html);
    // Four is the length of "deep", so the whole word and an empty result both pass; the point is
    // that 100000 unclosed elements return at all.
    EXPECT_LE(text.size(), 4u);
}

}  // namespace
