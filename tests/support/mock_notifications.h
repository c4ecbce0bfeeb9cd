// SPDX-License-Identifier: GPL-3.0-or-later
// What python3-dbusmock's notification_daemon template recorded, as the tests read it.
#pragma once

#include <QDBusConnection>
#include <QVariantList>
#include <vector>

// The arguments of every Notify call that the mock on `bus` received, oldest first, each
// made plain (PlainDBusValue); empty when no mock answers.
std::vector<QVariantList> MockNotifyCalls(const QDBusConnection& bus);
