// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/dbus_interface_xml.h"

#include <QXmlStreamReader>

// Makes one forward pass over the XML, with a flag telling whether the reader is inside the wanted
// interface, so that a member of the same name in another interface does not match.
bool OffersMember(const QString& xml, const QString& interfaceName, const QString& kind,
                  const QString& name) {
    QXmlStreamReader reader(xml);
    const QString interfaceTag = QStringLiteral("interface");
    const QString nameAttribute = QStringLiteral("name");
    bool bInInterface = false;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (reader.name() == interfaceTag) {
                bInInterface = reader.attributes().value(nameAttribute) == interfaceName;
            } else if (bInInterface && reader.name() == kind &&
                       reader.attributes().value(nameAttribute) == name) {
                return true;
            }
        } else if (token == QXmlStreamReader::EndElement && reader.name() == interfaceTag) {
            bInInterface = false;
        }
    }
    // Malformed XML also ends the loop, since atEnd() turns true on an error; a match found before
    // the bad spot has already returned true.
    return false;
}
