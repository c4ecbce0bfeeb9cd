// SPDX-License-Identifier: GPL-3.0-or-later
// What the module "mime" shares of GMime between its readers: the library started once, its
// parser options, ownership of its objects. Only the module's own sources include this.
#pragma once

#include <gmime/gmime.h>

#include <memory>
#include <string>

// GMime initialised, with the parser options every reader shares: 8-bit text that declares
// no charset is UTF-8 when valid, Latin-1 else. Made once, only read afterwards.
GMimeParserOptions* MimeLibraryOptions();

struct SGObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
// A GObject the holder owns one reference of.
template <typename T>
using GPtr = std::unique_ptr<T, SGObjectUnref>;

// `text` as a string, empty for null.
inline std::string TextOf(const char* text) {
    return text == nullptr ? std::string() : std::string(text);
}
