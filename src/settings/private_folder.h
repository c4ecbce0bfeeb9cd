// SPDX-License-Identifier: GPL-3.0-or-later
// Folders and files that only their owner may read or change.
#pragma once

#include <string>

// Makes `folder` and every missing folder above it, each one made here with mode 0700;
// folders that exist keep their mode. Returns true when `folder` exists as a folder afterwards.
bool MakePrivateFolders(const std::string& folder);

// What a settings folder or file is, for the rules and the messages of CheckPrivate.
enum class EPrivatePath {
    SETTINGS_FOLDER,  // others must not change it: no write bits for group or others
    SETTINGS_FILE,    // others must not read or change it: mode 0600 at most
    KEY_FILE,         // the same
};

// What CheckPrivate found.
struct SPrivacyCheck {
    bool bRefused = false;
    std::string strMessage;  // why it was refused, or the warning that it was tightened
};

// Checks `path` (its target when it is a link) as OpenSSH checks its own files. A missing
// path passes. A file that is no regular file (a folder, FIFO, device), or a folder that is no
// folder, is refused and left alone. One that belongs to another user than this process's is
// refused: whoever owns it can change what it holds (or read the passwords stored under a key of
// their making). One of this user that others could change (folder) or read (file) gets mode 0700
// or 0600 and a warning; a shared folder (sticky and writable by others, like /tmp) is refused
// instead. Anything else passes without a word.
SPrivacyCheck CheckPrivate(const std::string& path, EPrivatePath kind);
