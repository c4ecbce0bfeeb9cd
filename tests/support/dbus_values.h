// SPDX-License-Identifier: GPL-3.0-or-later
// D-Bus values as the tests read them: plain QVariants instead of the bus's wrappers.
#pragma once

#include <QVariant>

// `value` as the bus delivered it, made plain: variants unwrapped, object paths as text,
// dictionaries as maps, arrays and structures as lists.
QVariant PlainDBusValue(const QVariant& value);
