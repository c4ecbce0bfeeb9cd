// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/dbus_values.h"

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

// Turns what QtDBus delivers into plain QVariants by walking down the value. One variant wrapper
// is taken off first, then object paths become text and a QDBusArgument is read by its kind, each
// element going through PlainDBusValue again. Nesting of any depth is thus resolved from the
// outside in.
QVariant Unwrapped(const QVariant& value) {
    if (value.userType() == qMetaTypeId<QDBusVariant>()) {
        return value.value<QDBusVariant>().variant();
    }
    return value;
}

}  // namespace

QVariant PlainDBusValue(const QVariant& wrapped) {
    const QVariant value = Unwrapped(wrapped);
    if (value.userType() == qMetaTypeId<QDBusObjectPath>()) {
        return value.value<QDBusObjectPath>().path();
    }
    if (value.userType() != qMetaTypeId<QDBusArgument>()) {
        return value;
    }
    // It must be const: on a const argument Qt picks the overloads of beginMap and its kin that
    // read, on others those that write.
    const auto arg = value.value<QDBusArgument>();
    switch (arg.currentType()) {
        case QDBusArgument::MapType: {
            QVariantMap map;
            arg.beginMap();
            while (!arg.atEnd()) {
                arg.beginMapEntry();
                // Each asVariant moves on to the next value, so the key has to be read before its
                // entry.
                const QVariant key = PlainDBusValue(arg.asVariant());
                const QVariant entry = PlainDBusValue(arg.asVariant());
                map.insert(key.toString(), entry);
                arg.endMapEntry();
            }
            arg.endMap();
            return map;
        }
        case QDBusArgument::ArrayType: {
            QVariantList list;
            arg.beginArray();
            while (!arg.atEnd()) {
                list.push_back(PlainDBusValue(arg.asVariant()));
            }
            arg.endArray();
            return list;
        }
        case QDBusArgument::StructureType: {
            QVariantList fields;
            arg.beginStructure();
            while (!arg.atEnd()) {
                fields.push_back(PlainDBusValue(arg.asVariant()));
            }
            arg.endStructure();
            return fields;
        }
        default:
            // A single value: read it and make it plain in turn.
            return PlainDBusValue(arg.asVariant());
    }
}
