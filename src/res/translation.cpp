// SPDX-License-Identifier: GPL-3.0-or-later
#include "res/translation.h"

#include <QLocale>
#include <QString>
#include <memory>
#include <system_error>
#include <vector>

namespace {

// Written once at start-up, before any thread but the main one exists; read-only after.
std::unique_ptr<QTranslator>& Catalogue() {
    static std::unique_ptr<QTranslator> catalogue;
    return catalogue;
}

}  // namespace

std::filesystem::path TranslationFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        return {};
    }
    // A program at /usr/bin/larkbell gives /usr/share/larkbell/translations. The ".." is resolved
    // as text, without asking the disk whether the folder exists.
    return (self.parent_path() / ".." / "share" / "larkbell" / "translations").lexically_normal();
}

bool LoadTranslation(const std::filesystem::path& folder) {
    if (folder.empty()) {
        return false;
    }
    auto catalogue = std::make_unique<QTranslator>();
    if (!catalogue->load(QLocale::system(), QStringLiteral("larkbell"), QStringLiteral("_"),
                         QString::fromStdString(folder.string()))) {
        return false;
    }
    // Stored only after a successful load, so a failed one leaves the previous catalogue in use.
    // Replacing it destroys the old translator, which ends the life of pointers handed out earlier
    // by LoadedTranslation.
    Catalogue() = std::move(catalogue);
    return true;
}

QTranslator* LoadedTranslation() {
    return Catalogue().get();
}

std::string Translate(const char* context, std::string_view source) {
    const std::unique_ptr<QTranslator>& catalogue = Catalogue();
    if (!catalogue) {
        return std::string(source);
    }
    const std::string text(source);
    const QString translated = catalogue->translate(context, text.c_str());
    // An empty result means there is no translation to show, and the source text stands in for it.
    return translated.isEmpty() ? text : translated.toStdString();
}

std::string TranslateWith(const char* context, const char* source,
                          std::initializer_list<std::string_view> args) {
    // One pass, so that a value holding "%2" is never filled in itself.
    const std::string text = Translate(context, source);
    const std::vector<std::string_view> values(args);
    std::string filled;
    filled.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        // "%1" gives index 0. A character other than 1 to 9 gives 0 too, so the test below checks
        // the digit again.
        const std::size_t number =
            next >= '1' && next <= '9' ? static_cast<std::size_t>(next - '1') : 0;
        // With two values, "%2" takes the second while "%3" stays in the text as written. Only one
        // digit is read, so "%12" becomes the first value followed by a 2.
        if (text[i] == '%' && next >= '1' && next <= '9' && number < values.size()) {
            filled += values[number];
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}
