// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/fetched_text.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "mail/header_fields.h"
#include "mail/message_parts.h"
#include "res/string_ids.h"
#include "res/string_table.h"

namespace {

// The message an accepted multi-line reply carries: without its "+OK" line and its final
// ".", each line's dot-stuffing undone.
std::string MessageOfReply(std::string_view reply) {
    const std::size_t firstLf = reply.find('\n');
    std::string_view rest =
        firstLf == std::string_view::npos ? std::string_view{} : reply.substr(firstLf + 1);
    // An empty message has its final "." directly after the status line, so there is no preceding
    // CR LF for the suffix test below to match.
    if (rest == ".\r\n") {
        rest = {};
    } else if (rest.ends_with("\r\n.\r\n")) {
        // Five characters matched but three go: the first CR LF ends the last message line and
        // stays, so "a\r\n.\r\n" becomes "a\r\n".
        rest.remove_suffix(3);
    }
    std::string message;
    message.reserve(rest.size());
    while (!rest.empty()) {
        const std::size_t lf = rest.find('\n');
        const std::size_t end = lf == std::string_view::npos ? rest.size() : lf + 1;
        std::string_view line = rest.substr(0, end);
        rest.remove_prefix(end);
        // The final "." has to be gone by now, or it would be unstuffed here into an extra empty
        // line.
        if (line.starts_with('.')) {
            line.remove_prefix(1);
        }
        message.append(line);
    }
    return message;
}

// `text` with every "\n" as "\r\n" (it holds no CR LF).
std::string WithCrLf(std::string_view text) {
    std::string lines;
    lines.reserve(text.size() + text.size() / 16);
    for (const char c : text) {
        if (c == '\n') {
            lines += '\r';
        }
        lines += c;
    }
    return lines;
}

// `format` with its "%s" replaced by `value`.
std::string Filled(unsigned formatId, const std::string& value) {
    std::string text = LoadString(formatId);
    const std::size_t at = text.find("%s");
    // Only the first "%s" is replaced and the inserted value is not searched again, so a "%s"
    // inside an attachment name survives as text. A format without a placeholder comes back
    // without the value.
    return at == std::string::npos ? text : text.replace(at, 2, value);
}

std::string AttachmentLine(const SMessagePart& part) {
    std::string what = part.strType;
    if (part.size) {
        what += ", " + Filled(IDS_ATTACHMENT_BYTES, std::to_string(*part.size));
    }
    const std::string name =
        part.strName.empty() ? LoadString(IDS_ATTACHMENT_UNNAMED) : part.strName;
    return Filled(IDS_ATTACHMENT_LINE, name + " (" + what + ")") + "\r\n";
}

std::string ReaderHeader(std::string_view section) {
    std::string header;
    // The order is that of this list, whatever the order in the message, and a missing field
    // leaves no line.
    for (const char* name : {"From", "To", "Cc", "Date", "Subject"}) {
        if (const std::optional<std::string> value = ReadHeaderField(section, name)) {
            header += std::string(name) + ": " + *value + "\r\n";
        }
    }
    return header;
}

// Whether the fetched `message` stops before the end of the message of `listedSize` bytes.
bool IsCutShort(const std::string& message, std::uint32_t listedSize) {
    std::size_t bodyStart = message.find("\r\n\r\n");
    // Without an empty line no body has started, so there is nothing to count.
    if (bodyStart == std::string::npos) {
        return false;
    }
    bodyStart += 4;
    const auto lines = static_cast<std::size_t>(
        std::count(message.begin() + static_cast<std::ptrdiff_t>(bodyStart), message.end(), '\n'));
    // With 200 body lines and 7000 bytes fetched, a listed size of 9000 means cut and one of 7000
    // means complete. With 150 body lines the message counts as complete whatever size was listed.
    return lines >= VIEW_BODY_LINES && (listedSize == 0 || message.size() < listedSize);
}

}  // namespace

SReadableMessage ReadableFetchedText(const std::string& text, std::uint32_t listedSize) {
    if (!text.starts_with("+OK")) {
        return {std::string(), text};
    }
    const std::string message = MessageOfReply(text);
    const bool bCut = IsCutShort(message, listedSize);
    SReadableMessage readable;
    const std::size_t headerEnd = message.find("\r\n\r\n");
    // The 2 keeps the CR LF that ends the last field and drops the empty line after it.
    readable.strHeader = ReaderHeader(std::string_view(message).substr(
        0, headerEnd == std::string::npos ? message.size() : headerEnd + 2));
    // An empty line between two texts, and between a text and the attachments after it.
    bool bAny = false;
    bool bLastWasText = false;
    for (const SMessagePart& part : ReadMessageParts(message, !bCut)) {
        if (part.bAttachment) {
            // An attachment gets an empty line above it only after a text, so a run of attachments
            // stays on adjacent lines.
            readable.strText += (bLastWasText ? "\r\n" : "") + AttachmentLine(part);
            bLastWasText = false;
        } else if (!part.strText.empty()) {
            // A text gets an empty line above it after anything already shown, attachments
            // included.
            readable.strText += (bAny ? "\r\n" : "") + WithCrLf(part.strText) + "\r\n";
            bLastWasText = true;
        } else {
            // Skipping bAny here keeps an empty part from putting a blank line above the first
            // visible one.
            continue;
        }
        bAny = true;
    }
    if (bCut) {
        if (!readable.strText.empty()) {
            readable.strText += "\r\n";
        }
        readable.strText += LoadString(IDS_MESSAGE_CONTINUES) + "\r\n";
    }
    return readable;
}

SFetchedParts SplitFetchedText(const std::string& text) {
    static constexpr std::string_view EMPTY_LINE = "\r\n\r\n";
    // A refusal, or whatever came before a failed read, is shown exactly as it arrived.
    const std::string message = text.starts_with("+OK") ? MessageOfReply(text) : text;
    const std::size_t p = message.find(EMPTY_LINE);
    if (p == std::string::npos) {
        return {std::string(), message};
    }
    // For "A: b\r\n\r\nhi", p is 4, so the header is the first 8 characters and the body is "hi".
    return {message.substr(0, p + EMPTY_LINE.size()), message.substr(p + EMPTY_LINE.size())};
}
