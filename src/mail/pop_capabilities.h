// SPDX-License-Identifier: GPL-3.0-or-later
// What a POP3 server said it can do in its answer to CAPA (RFC 2449): one capability per line,
// a name and its arguments, names compared without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CPopCapabilities {
public:
    // No list: the server refused CAPA, or it has not been asked.
    CPopCapabilities() = default;
    // The list of an accepted multi-line CAPA reply (status line to terminator, or without
    // the terminator); the status line is skipped, empty and dot-stuffed lines are read as
    // RFC 1939 has them.
    static CPopCapabilities FromReply(std::string_view reply);

    // Whether the server answered CAPA with a list.
    bool IsKnown() const { return m_bKnown; }

    // Whether the list holds `name`.
    bool Offers(std::string_view name) const;

    // The arguments of `name` (for "SASL PLAIN LOGIN": "PLAIN", "LOGIN"); empty when it has
    // none or is not listed.
    std::vector<std::string> Arguments(std::string_view name) const;

    // Whether the answer says the list may differ once logged in: a capability whose value
    // depends on the user ("EXPIRE 30 USER", "LOGIN-DELAY 900 USER").
    bool MayChangeAfterLogin() const;

private:
    struct SLine {
        std::string strName;
        std::vector<std::string> arguments;
    };
    const SLine* Find(std::string_view name) const;

    bool m_bKnown = false;
    std::vector<SLine> m_lines;
};
