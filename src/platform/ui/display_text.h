// SPDX-License-Identifier: GPL-3.0-or-later
// Server texts are kept as the bytes that arrived; this turns them into text for the screen.
#pragma once

#include <QString>
#include <string>

// The bytes read as UTF-8 when they are valid UTF-8 (ASCII included), else as Latin-1, one
// character per byte, so that no byte is lost or replaced. The result is shown as plain text
// only, never interpreted as markup.
QString DisplayText(const std::string& bytes);
