// SPDX-License-Identifier: GPL-3.0-or-later
// The controls of the options sheet that the settings of the secure connection and of the
// desktop notification brought, their texts, and the texts that the sheet needs on this
// desktop besides those of the string table: the catch-all file filter and the control help
// menu entry.
#pragma once

#include <QString>

#include "platform/window_types.h"

// Page "POP3 Server": the secure connection, where the passwords are kept.
inline constexpr UINT IDC_POP_SECURITY = 10060;
inline constexpr UINT IDC_POP_PORT = 10061;
inline constexpr UINT IDC_POP_CA_FILE = 10062;
inline constexpr UINT IDC_POP_CA_BROWSE = 10063;
inline constexpr UINT IDC_POP_PASSWORD_STORE = 10065;
inline constexpr UINT IDC_POP_AUTHENTICATION = 10066;

// Page "Notify".
inline constexpr UINT IDC_NOT_DESKTOP = 10064;

inline constexpr UINT IDS_POP_SECURITY = 31220;
inline constexpr UINT IDS_POP_SECURITY_NONE = 31221;  // the entries, in SECURITY_* order
inline constexpr UINT IDS_POP_SECURITY_STLS = 31222;
inline constexpr UINT IDS_POP_SECURITY_TLS = 31223;
inline constexpr UINT IDS_POP_PORT = 31224;
inline constexpr UINT IDS_POP_PORT_DEFAULT = 31225;  // what the port box shows for 0
inline constexpr UINT IDS_POP_CA_FILE = 31226;
inline constexpr UINT IDS_POP_CA_BROWSE = 31227;
inline constexpr UINT IDS_POP_CA_FILTER_NAME = 31228;
inline constexpr UINT IDS_POP_CA_FILTER_PATTERN = 31229;
inline constexpr UINT IDS_POP_CA_BROWSE_TITLE = 31230;
inline constexpr UINT IDS_POP_PASSWORD_STORE = 31231;
inline constexpr UINT IDS_POP_STORE_KEYRING = 31232;  // the entries, in CPPOpt2's order
inline constexpr UINT IDS_POP_STORE_FILE = 31233;
inline constexpr UINT IDS_POP_AUTHENTICATION = 31234;
inline constexpr UINT IDS_POP_AUTH_AUTO = 31235;  // the first entry; the others are names
inline constexpr UINT IDS_NOT_DESKTOP = 31420;
inline constexpr UINT IDS_OPT_NOT_STORED = 31421;  // %1: why
inline constexpr UINT IDS_DLG_ALL_FILES_NAME = 31030;
inline constexpr UINT IDS_DLG_ALL_FILES_PATTERN = 31031;
inline constexpr UINT IDS_DLG_WHATS_THIS = 31032;

// The text `id`: one of the texts above, else the string table's (which must have it).
QString OptionText(UINT id);
