// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/display_text.h"

#include <QByteArrayView>
#include <QStringDecoder>

QString DisplayText(const std::string& bytes) {
    const QByteArrayView view(bytes.data(), static_cast<qsizetype>(bytes.size()));
    // Stateless: an incomplete sequence at the end counts as an error instead of waiting
    // for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError()) {
        return text;
    }
    return QString::fromLatin1(view);
}
