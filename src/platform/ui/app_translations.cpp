// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/app_translations.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "res/translation.h"

void InstallTranslations(QApplication& app) {
    if (QTranslator* ours = LoadedTranslation()) {
        QApplication::installTranslator(ours);
    }
    auto* qt = new QTranslator(&app);
    if (qt->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                 QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(qt);
    }
    // Without Qt's catalogue of the language (which says so itself), the locale decides;
    // "-reverse" has set right to left already and is kept.
    if (QLocale::system().textDirection() == Qt::RightToLeft) {
        QApplication::setLayoutDirection(Qt::RightToLeft);
    }
}
