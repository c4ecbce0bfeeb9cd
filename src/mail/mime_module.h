// SPDX-License-Identifier: GPL-3.0-or-later
// The program's side of the module "mime" (mail/mime_header_decoding.h): opened at the first
// call, from any thread.
#pragma once

struct SMimeModuleEntries;

// The module's entries; nothing, after saying why once on standard error, when it cannot be
// opened. Header fields are then shown as they came and bodies undecoded, which beats failing
// the check.
const SMimeModuleEntries* MimeModule();
