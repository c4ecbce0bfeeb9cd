// SPDX-License-Identifier: GPL-3.0-or-later
// An application object for code that needs Qt's event machinery (queued signals, D-Bus
// replies, QtKeychain's jobs) in a process that may not have made one.
#pragma once

#include <QCoreApplication>
#include <memory>

// A QCoreApplication when the process has no application object yet, else nothing. Making it
// leaves the process's locale and standard error as they were.
std::unique_ptr<QCoreApplication> MakeCoreApplicationIfNone();
