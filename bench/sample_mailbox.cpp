// SPDX-License-Identifier: GPL-3.0-or-later
#include "sample_mailbox.h"

#include <array>

namespace {

// Builds mail text from the index alone, so runs are repeatable. Remainders by different divisors
// pick the relay, topic, date and body length, which makes neighbouring messages differ.
// SampleMessage appends the headers, a blank line and the body in that order; the index must not
// be negative, because its remainders select array elements.
constexpr std::array<const char*, 7> WEEKDAYS = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
constexpr std::array<const char*, 5> TOPICS = {
    "Quarterly figures and the notes from Tuesday", "Re: travel plans for the spring meeting",
    "Your order has been dispatched", "Minutes of the board meeting",
    "Fwd: photos from the weekend"};

std::string TwoDigits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

}  // namespace

std::string SampleMessage(int index) {
    const std::string number = std::to_string(index);
    const std::string sender = "sender" + number + "@example.org";
    std::string text;
    text += "Return-Path: <" + sender + ">\n";
    text += "Received: from relay" + std::to_string(index % 9) +
            ".example.org (relay.example.org [192.0.2." + std::to_string(index % 250) + "])\n" +
            "\tby mx.example.net (Postfix) with ESMTPS id 4TQ7Xk2bz9z9sRk\n" +
            "\tfor <larkbell@localhost>; Mon, 1 Jan 2024 10:00:00 +0000 (UTC)\n";
    text += "Message-ID: <" + number + "." + std::to_string(index * 7919) + "@mail.example.org>\n";
    text += "From: Sender Number " + number + " <" + sender + ">\n";
    text += "To: Larkbell User <larkbell@localhost>\n";
    text += std::string("Subject: ") + TOPICS[static_cast<std::size_t>(index % 5)] + " (" + number +
            ")\n";
    // The day stays within 1 to 28. Index 30 gives "Wed, 3 Jan 2024 06:15:00 +0100": 30 % 7 is 2,
    // 30 % 28 is 2 and 30 % 24 is 6.
    text += std::string("Date: ") + WEEKDAYS[static_cast<std::size_t>(index % 7)] + ", " +
            std::to_string(1 + index % 28) + " Jan 2024 " + TwoDigits(index % 24) +
            ":15:00 +0100\n";
    text += "MIME-Version: 1.0\n";
    text += "Content-Type: text/plain; charset=utf-8\n";
    text += "Content-Transfer-Encoding: 8bit\n";
    // The empty line ends the headers; without it the body would run into them.
    text += "\n";
    // From 10 to 69 lines: index 59 gives 69, and index 60 drops back to 10.
    const int bodyLines = 10 + index % 60;
    for (int line = 1; line <= bodyLines; ++line) {
        text += "Line " + std::to_string(line) + " of message " + number +
                ": the quick brown fox jumps over the lazy dog again.\n";
    }
    return text;
}
