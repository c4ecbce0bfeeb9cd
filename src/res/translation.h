// SPDX-License-Identifier: GPL-3.0-or-later
// The program's texts in the user's language: the catalogue that Qt Linguist compiles
// (larkbell_<language>.qm) for the first of the user's languages that has one, as LANGUAGE,
// LC_ALL, LC_MESSAGES and LANG name them. Without a catalogue every text is its English
// source. Texts read by machines (the rows and JSON of --check, setting names) never pass
// through here.
#pragma once

#include <QTranslator>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>

// Where the catalogues are: <folder of the program>/../share/larkbell/translations, which a
// build folder holds too.
std::filesystem::path TranslationFolder();

// Loads the catalogue of the user's first language that `folder` has one for. Call it once at
// start-up, before other threads run; afterwards lookups may come from any thread. Returns
// false when no catalogue fits (English, or an untranslated language): texts stay English.
bool LoadTranslation(const std::filesystem::path& folder);

// The catalogue loaded, for an application object to install (Qt Widgets' own tr() calls);
// nullptr when none is loaded.
QTranslator* LoadedTranslation();

// The text of `source` in the loaded language, or `source` itself when there is no catalogue
// or no translation of it. `context` is the group the text was marked in (QT_TRANSLATE_NOOP).
std::string Translate(const char* context, std::string_view source);

// Translate(context, source) with %1 to %9 filled by `args` (the first, the second, ...), so
// that a translation may put them where its language wants them. A placeholder without a
// value stays as it is; the values themselves are never searched for placeholders.
std::string TranslateWith(const char* context, const char* source,
                          std::initializer_list<std::string_view> args);
