// SPDX-License-Identifier: GPL-3.0-or-later
// The quick view's text of messages shaped as mail programs write them: the fields a reader
// needs decoded, the body's transfer encoding undone and its charset converted, the plain
// text chosen among alternatives, HTML read as text, attachments named, a message cut by the
// fetched lines marked. The module is the real one, opened beside the test.
#include "mailbox/fetched_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The reply to "TOP n 200" that carries `message` (lines ending in CR LF): its "+OK" line,
// the lines dot-stuffed, the final dot.
std::string TopReply(const std::string& message) {
    std::string reply = "+OK\r\n";
    std::size_t at = 0;
    while (at < message.size()) {
        // The message has to end in CR LF, since end + 2 steps over that pair. Without it end
        // would be npos, the sum would wrap round to 1 and the loop would not finish. An empty
        // message skips the loop and gives a reply with no lines.
        const std::size_t end = message.find("\r\n", at);
        const std::string line = message.substr(at, end - at);
        // A line that starts with a dot gets a second one, so the body line "." goes out as ".."
        // and cannot be taken for the end of the reply.
        reply += (line.starts_with('.') ? "." : "") + line + "\r\n";
        at = end + 2;
    }
    return reply + ".\r\n";
}

struct SMessageCase {
    const char* what;     // who writes it so, or what it stands for
    // Being a C string, it can hold bytes above 127 but no NUL. The old program's subject carries
    // the bare byte E9, which is expected in the header as the UTF-8 pair C3 A9.
    const char* message;  // as the server holds it
    // From, To, Cc, Date and Subject stay where the message has them; fields such as Message-ID
    // and Content-Type are dropped.
    const char* header;   // the fields as read
    // Attachments follow the text after a blank line; without a text, as in the case with two
    // files, their list begins at once. In HTML a run of spaces becomes one, while the no-break
    // space is kept as C2 A0.
    const char* text;     // the text as read
};

// Sizes are those of the decoded part: 20 base64 characters with two of padding are 20 / 4 * 3 - 2
// = 13 bytes. The line end before a boundary belongs to the boundary, so "raw" counts 3 bytes. The
// forwarded message is listed without a size. Literals such as "\x9F" "e" are split because a hex
// escape takes in the hex digits that follow, and \x9Fe would be read as one escape.
const SMessageCase MESSAGE_CASES[] = {
    {"mutt: plain ASCII text, a dot-stuffed line",
     "From: Ann Example <ann@example.org>\r\nTo: bob@example.org\r\n"
     "Date: Tue, 4 Feb 2025 08:00:00 +0000\r\nSubject: Lunch\r\nMessage-ID: <1@example.org>\r\n"
     "\r\nNoon?\r\n.\r\n-- \r\nAnn\r\n",
     "From: Ann Example <ann@example.org>\r\nTo: bob@example.org\r\n"
     "Date: Tue, 4 Feb 2025 08:00:00 +0000\r\nSubject: Lunch\r\n",
     "Noon?\r\n.\r\n-- \r\nAnn\r\n"},
    {"Thunderbird: quoted-printable UTF-8, a soft line break, encoded subject and Cc",
     "From: =?UTF-8?Q?J=C3=B6rg_M=C3=BCller?= <jm@example.de>\r\nTo: a@example.org\r\n"
     "Cc: =?UTF-8?B?w4VzYQ==?= <asa@example.se>\r\nSubject: =?UTF-8?Q?Gr=C3=BC=C3=9Fe?=\r\n"
     "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8; format=flowed\r\n"
     "Content-Transfer-Encoding: quoted-printable\r\n\r\n"
     "Gr=C3=BC=C3=9Fe aus K=C3=B6ln, ein langer Sa=\r\ntz.\r\n",
     "From: J\xC3\xB6rg M\xC3\xBCller <jm@example.de>\r\nTo: a@example.org\r\n"
     "Cc: \xC3\x85sa <asa@example.se>\r\nSubject: Gr\xC3\xBC\xC3\x9F"
     "e\r\n",
     "Gr\xC3\xBC\xC3\x9F"
     "e aus K\xC3\xB6ln, ein langer Satz.\r\n"},
    {"Outlook: base64 UTF-8 text",
     "From: a@example.org\r\nSubject: Hallo\r\nContent-Type: text/plain; charset=\"utf-8\"\r\n"
     "Content-Transfer-Encoding: base64\r\n\r\nSGFsbG8gSsO2cmcsDQp3aWUgZ2VodCBlcyBkaXI/DQo=\r\n",
     "From: a@example.org\r\nSubject: Hallo\r\n", "Hallo J\xC3\xB6rg,\r\nwie geht es dir?\r\n"},
    {"an old program: Latin-1 in quoted-printable",
     "Subject: caf\xE9\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
     "Content-Transfer-Encoding: quoted-printable\r\n\r\nCaf=E9 cr=E8me\r\n",
     "Subject: caf\xC3\xA9\r\n", "Caf\xC3\xA9 cr\xC3\xA8me\r\n"},
    {"Gmail: multipart/alternative, the plain part first",
     "From: a@example.org\r\nSubject: Hi\r\nMIME-Version: 1.0\r\n"
     "Content-Type: multipart/alternative; boundary=\"000000000000abcdef\"\r\n\r\n"
     "--000000000000abcdef\r\nContent-Type: text/plain; charset=\"UTF-8\"\r\n\r\nPlain "
     "hello\r\n\r\n"
     "--000000000000abcdef\r\nContent-Type: text/html; charset=\"UTF-8\"\r\n\r\n"
     "<div dir=\"ltr\">HTML hello</div>\r\n\r\n--000000000000abcdef--\r\n",
     "From: a@example.org\r\nSubject: Hi\r\n", "Plain hello\r\n"},
    {"Apple Mail: alternative with the HTML first still reads the plain part",
     "Subject: Order\r\nContent-Type: multipart/alternative; boundary=b1\r\n\r\n"
     "--b1\r\nContent-Type: text/html\r\n\r\n<p>rich</p>\r\n--b1\r\n"
     "Content-Type: text/plain\r\n\r\nplain\r\n--b1--\r\n",
     "Subject: Order\r\n", "plain\r\n"},
    {"Apple Mail: nested multipart, text alternatives and a PDF with a declared size",
     "Subject: Report\r\nContent-Type: multipart/mixed; boundary=\"Apple-Mail=_outer\"\r\n\r\n"
     "--Apple-Mail=_outer\r\nContent-Type: multipart/alternative; "
     "boundary=\"Apple-Mail=_inner\"\r\n"
     "\r\n--Apple-Mail=_inner\r\nContent-Type: text/plain; charset=us-ascii\r\n\r\n"
     "See the report.\r\n--Apple-Mail=_inner\r\nContent-Type: text/html; charset=us-ascii\r\n\r\n"
     "<html><body>See the <b>report</b>.</body></html>\r\n--Apple-Mail=_inner--\r\n\r\n"
     "--Apple-Mail=_outer\r\nContent-Disposition: attachment; filename=report.pdf; size=13\r\n"
     "Content-Type: application/pdf; name=\"report.pdf\"\r\n"
     "Content-Transfer-Encoding: base64\r\n\r\nJVBERi0xLjQgdGlueQ==\r\n--Apple-Mail=_outer--\r\n",
     "Subject: Report\r\n",
     "See the report.\r\n\r\nAttachment: report.pdf (application/pdf, 13 bytes)\r\n"},
    {"a newsletter: HTML only, with a style sheet, entities, a list and a picture",
     "Subject: News\r\nContent-Type: text/html; charset=utf-8\r\n\r\n"
     "<html><head><title>News</title><style>p {color: red}</style></head><body>\r\n"
     "<h1>This&nbsp;week</h1><p>Fish &amp; chips<br>on   Friday.</p>\r\n"
     "<ul><li>one</li><li>two</li></ul><img src=\"cid:x\" alt=\"logo\"></body></html>\r\n",
     "Subject: News\r\n",
     "This\xC2\xA0week\r\n\r\nFish & chips\r\non Friday.\r\n\r\n- one\r\n- two\r\n\r\n[logo]\r\n"},
    {"a picture sent from a phone: the size is the decoded size of the whole part",
     "Subject: Photo\r\nContent-Type: multipart/mixed; boundary=x\r\n\r\n--x\r\n"
     "Content-Type: text/plain\r\n\r\nLook!\r\n--x\r\nContent-Type: image/jpeg; name=cat.jpg\r\n"
     "Content-Disposition: attachment\r\nContent-Transfer-Encoding: base64\r\n\r\n"
     "JVBERi0xLjQgdGlueQ==\r\n--x\r\nContent-Type: "
     "application/octet-stream\r\n\r\nraw\r\n--x--\r\n",
     "Subject: Photo\r\n",
     "Look!\r\n\r\nAttachment: cat.jpg (image/jpeg, 13 bytes)\r\n"
     "Attachment: (no name) (application/octet-stream, 3 bytes)\r\n"},
    {"Outlook: a long non-ASCII file name as encoded words in quotes, RFC 2231 from Thunderbird",
     "Subject: Files\r\nContent-Type: multipart/mixed; boundary=\"_004_\"\r\n\r\n--_004_\r\n"
     "Content-Type: application/pdf;\r\n\tname=\"=?utf-8?B?SGVsbG8=?= "
     "=?utf-8?B?IHfDtnJsZC5wZGY=?=\"\r\n"
     "Content-Disposition: attachment;\r\n"
     "\tfilename=\"=?utf-8?B?SGVsbG8=?= =?utf-8?B?IHfDtnJsZC5wZGY=?=\"; size=3\r\n"
     "Content-Transfer-Encoding: base64\r\n\r\nYWJj\r\n--_004_\r\n"
     "Content-Type: text/plain; name=\"x.txt\"\r\n"
     "Content-Disposition: attachment; filename*=utf-8''K%C3%B6ln.txt\r\n\r\nhi\r\n--_004_--\r\n",
     "Subject: Files\r\n",
     "Attachment: Hello w\xC3\xB6rld.pdf (application/pdf, 3 bytes)\r\n"
     "Attachment: K\xC3\xB6ln.txt (text/plain, 2 bytes)\r\n"},
    {"a bounce: the forwarded message named by its subject",
     "From: MAILER-DAEMON@example.org\r\nSubject: Undelivered\r\n"
     "Content-Type: multipart/report; report-type=delivery-status; boundary=r\r\n\r\n--r\r\n"
     "Content-Type: text/plain\r\n\r\nCould not deliver.\r\n--r\r\nContent-Type: message/rfc822\r\n"
     "\r\nSubject: =?utf-8?q?caf=C3=A9?=\r\n\r\nhello\r\n--r--\r\n",
     "From: MAILER-DAEMON@example.org\r\nSubject: Undelivered\r\n",
     "Could not deliver.\r\n\r\nAttachment: caf\xC3\xA9 (message/rfc822)\r\n"},
    {"a message without a body", "Subject: empty\r\n", "Subject: empty\r\n", ""},
};

TEST(ReadableMessageTest, MessagesAsMailProgramsWriteThem) {
    for (const SMessageCase& c : MESSAGE_CASES) {
        // The second argument is the size of the message itself, without the "+OK" line, the
        // doubled dots and the final dot that TopReply adds. It equals what was fetched, so no
        // case here is marked as cut.
        const SReadableMessage readable = ReadableFetchedText(
            TopReply(c.message), static_cast<std::uint32_t>(std::string(c.message).size()));
        // A mismatch is reported with the name of its case, and the loop goes on to the next one.
        EXPECT_EQ(readable.strHeader, c.header) << c.what;
        EXPECT_EQ(readable.strText, c.text) << c.what;
    }
}

// A message longer than the fetched lines, as "TOP n 200" gives it: the cut is marked, an
// attachment cut off has no size. One that fits in the lines is not marked.
TEST(ReadableMessageTest, AMessageCutByTheLineLimitIsMarked) {
    // The text ends inside the zip part, with no closing boundary, as a cut message does. After
    // the blank line that ends the message's own header, eight lines already belong to the body.
    std::string head =
        "Subject: Long\r\nContent-Type: multipart/mixed; boundary=m\r\n\r\n--m\r\n"
        "Content-Type: text/plain\r\n\r\nIntro\r\n--m\r\n"
        "Content-Type: application/zip; name=big.zip\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\n";
    std::string fetched = head;
    // Adds lines until the body reaches the limit: if that is 200, 193 lines join the eight from
    // above, 201 in all. The first half of the condition makes sure that the attachment has at
    // least one line.
    for (std::size_t i = 0; fetched.size() - head.size() < 1 || i < VIEW_BODY_LINES - 7; ++i) {
        fetched += "QUJDREVGR0hJSktMTU5PUFFSU1RVVldYWVo=\r\n";
    }
    // The size given here is far above the fetched bytes: at a limit of 200 the loop adds 193
    // lines of 38 bytes, 7334 in all. The rest must therefore still be on the server, and the zip
    // file is named without a size.
    const SReadableMessage cut = ReadableFetchedText(TopReply(fetched), 100000);
    EXPECT_EQ(cut.strText,
              "Intro\r\n\r\nAttachment: big.zip (application/zip)\r\n\r\n"
              "\xE2\x80\xA6 message continues on the server\r\n");

    // The reply is the same as before and just the size differs. The missing closing boundary is
    // therefore not enough for the mark: the size has to say that something was left behind.
    const SReadableMessage whole =
        ReadableFetchedText(TopReply(fetched), static_cast<std::uint32_t>(fetched.size()));
    EXPECT_EQ(whole.strText.find("continues"), std::string::npos);

    const std::string shortText = "Subject: Short\r\n\r\nonly line\r\n";
    // A size of 0 is less than what was fetched, and a short message with it is not marked either.
    EXPECT_EQ(ReadableFetchedText(TopReply(shortText), 0).strText, "only line\r\n");
}

TEST(ReadableMessageTest, ARefusalIsShownAsItCame) {
    // A reply that does not begin with "+OK" has no message to take apart, so the header stays
    // empty and the whole line, with its CR LF, becomes the text. The size of 10 does not shorten
    // the 22 bytes of the reply.
    const SReadableMessage refused = ReadableFetchedText("-ERR no such message\r\n", 10);
    EXPECT_EQ(refused.strHeader, "");
    EXPECT_EQ(refused.strText, "-ERR no such message\r\n");
}

}  // namespace
