// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/private_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

const char* NameOf(EPrivatePath kind) {
    switch (kind) {
        case EPrivatePath::SETTINGS_FOLDER:
            return "the settings folder";
        case EPrivatePath::SETTINGS_FILE:
            return "the settings file";
        case EPrivatePath::KEY_FILE:
            return "the key file";
    }
    return "the file";
}

}  // namespace

bool MakePrivateFolders(const std::string& folder) {
    if (folder.empty() || IsFolder(folder)) {
        return !folder.empty();
    }
    const std::size_t nSlash = folder.find_last_of('/', folder.find_last_not_of('/'));
    if (nSlash != std::string::npos && nSlash > 0 &&
        !MakePrivateFolders(folder.substr(0, nSlash))) {
        return false;
    }
    // The mode is applied exactly: the umask may only take more away, and 0700 needs nothing.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    return IsFolder(folder);
}

SPrivacyCheck CheckPrivate(const std::string& path, EPrivatePath kind) {
    struct stat info {};
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        return {};
    }
    const std::string name = std::string(NameOf(kind)) + " " + path;
    const bool bFolder = kind == EPrivatePath::SETTINGS_FOLDER;
    if (bFolder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) {
        // Nothing is changed on what is not what it should be, least of all its mode.
        return {true, name + " is not a " + (bFolder ? "folder" : "regular file") +
                          ", so it is not used; put the right one there or move what is there "
                          "away"};
    }
    const uid_t self = ::geteuid();
    if (info.st_uid != self) {
        return {true, name + " belongs to another user (uid " + std::to_string(info.st_uid) +
                          "), so it is not used; it must belong to uid " + std::to_string(self)};
    }
    const mode_t forbidden = bFolder ? 022 : 077;
    if ((info.st_mode & forbidden) == 0) {
        return {};
    }
    if (bFolder && (info.st_mode & S_ISVTX) != 0) {
        // A shared folder such as /tmp: tightening it would break it for everyone else.
        return {true, name + " is shared with other users, so it is not used"};
    }
    const mode_t wanted = bFolder ? 0700 : 0600;
    if (::chmod(path.c_str(), wanted) != 0) {
        return {true, name + " can be " + (bFolder ? "changed" : "read") +
                          " by other users and its mode cannot be set to " +
                          (bFolder ? "0700" : "0600")};
    }
    return {false, name + " could be " + (bFolder ? "changed" : "read") +
                       " by other users; it is now mode " + (bFolder ? "0700" : "0600")};
}
