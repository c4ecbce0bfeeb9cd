// SPDX-License-Identifier: GPL-3.0-or-later
// Reading what a D-Bus object offers from the XML description of its interfaces.
#pragma once

#include <QString>

// Whether the interface description `xml` lists, in interface `interfaceName`, a member of kind
// `kind` ("method", "property" or "signal") named `name`. False for XML that cannot be read.
bool OffersMember(const QString& xml, const QString& interfaceName, const QString& kind,
                  const QString& name);
