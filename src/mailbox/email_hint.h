// SPDX-License-Identifier: GPL-3.0-or-later
// The marker that tells the views of the mailbox document that only the selection moved, and
// the interface through which the document tells its views to refresh.
#pragma once

#include <cstdint>
#include <string>

// Carries no data: its presence alone says "selection update". Lives on the stack of the
// operation that moves the selection, for the duration of one UpdateAllViews call.
class CEmailHint {
public:
    virtual ~CEmailHint() = default;
};

// A view of the mailbox document. Called on the user-interface thread only.
class IEmailView {
public:
    virtual ~IEmailView() = default;

    // `pHint` null: full update, the view recounts its rows and repaints everything (`nHint`
    // is 0). `pHint` set: selection update, the view moves its highlight to row `nHint`.
    // The view reads the rows it paints through the document, which hands out copies.
    virtual void OnUpdate(std::uint16_t nHint, const CEmailHint* pHint) = 0;

    // The document's title changed; the frame shows it after the application name.
    virtual void OnTitleChanged(const std::string& /*title*/) {}
};
