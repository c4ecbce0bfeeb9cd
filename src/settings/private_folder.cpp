// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/private_folder.h"

#include <QtGlobal>
#include "res/translation.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Creates private folders and checks that a settings path is private to the user of this process.
// MakePrivateFolders works from the topmost missing folder down by calling itself for the parent
// first. CheckPrivate runs its tests in a fixed order, kind of file, owner, then mode bits, so
// chmod is reached only for a path that has passed the first two. Its result has three forms: an
// empty one for a pass, a message alone for a path that was tightened, and a message with bRefused
// for one that must not be used.
bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// QT_TRANSLATE_NOOP only marks the text for the translators; CheckPrivate does the translation
// when it builds the message.
const char* NameOf(EPrivatePath kind) {
    switch (kind) {
        case EPrivatePath::SETTINGS_FOLDER:
            return QT_TRANSLATE_NOOP("Settings", "the settings folder");
        case EPrivatePath::SETTINGS_FILE:
            return QT_TRANSLATE_NOOP("Settings", "the settings file");
        case EPrivatePath::KEY_FILE:
            return QT_TRANSLATE_NOOP("Settings", "the key file");
    }
    return QT_TRANSLATE_NOOP("Settings", "the file");
}

}  // namespace

bool MakePrivateFolders(const std::string& folder) {
    // An empty path fails and an existing folder succeeds at once, which also ends the recursion.
    if (folder.empty() || IsFolder(folder)) {
        return !folder.empty();
    }
    // Trailing slashes are skipped before the parent is looked for: "/a/b/" gives "/a". A name
    // without a slash, or one directly under the root, has no parent to make.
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
    // An empty path passes too: it is what the folder of a bare file name comes out as.
    if (path.empty() || ::stat(path.c_str(), &info) != 0) {
        return {};
    }
    const std::string name = Translate("Settings", NameOf(kind)) + " " + path;
    const bool bFolder = kind == EPrivatePath::SETTINGS_FOLDER;
    if (bFolder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)) {
        // Nothing is changed on what is not what it should be, least of all its mode.
        return {true,
                bFolder ? TranslateWith(
                              "Settings",
                              QT_TRANSLATE_NOOP("Settings",
                                                "%1 is not a folder, so it is not used; put the "
                                                "right one there or move what is there away"),
                              {name})
                        : TranslateWith(
                              "Settings",
                              QT_TRANSLATE_NOOP("Settings",
                                                "%1 is not a regular file, so it is not used; put "
                                                "the right one there or move what is there away"),
                              {name})};
    }
    // The effective user is the one whose rights the kernel applies when the files are opened.
    const uid_t self = ::geteuid();
    if (info.st_uid != self) {
        return {true, TranslateWith("Settings",
                                    QT_TRANSLATE_NOOP("Settings",
                                                      "%1 belongs to another user (uid %2), so it "
                                                      "is not used; it must belong to uid %3"),
                                    {name, std::to_string(info.st_uid), std::to_string(self)})};
    }
    // For a folder only the write bits count, so 0755 passes; for a file any bit of group or
    // others does, so 0640 is tightened.
    const mode_t forbidden = bFolder ? 022 : 077;
    if ((info.st_mode & forbidden) == 0) {
        return {};
    }
    // For example, mode 1777 on a folder that this user owns, as when root runs the program with
    // its settings in /tmp.
    if (bFolder && (info.st_mode & S_ISVTX) != 0) {
        // A shared folder such as /tmp: tightening it would break it for everyone else.
        return {true,
                TranslateWith("Settings",
                              QT_TRANSLATE_NOOP("Settings",
                                                "%1 is shared with other users, so it is not used"),
                              {name})};
    }
    // The whole mode is replaced, not just the forbidden bits: a folder of 0775 becomes 0700, and
    // a file of 0440 becomes 0600, which its owner may then write.
    const mode_t wanted = bFolder ? 0700 : 0600;
    if (::chmod(path.c_str(), wanted) != 0) {
        return {
            true,
            bFolder
                ? TranslateWith(
                      "Settings",
                      QT_TRANSLATE_NOOP(
                          "Settings",
                          "%1 can be changed by other users and its mode cannot be set to 0700"),
                      {name})
                : TranslateWith(
                      "Settings",
                      QT_TRANSLATE_NOOP(
                          "Settings",
                          "%1 can be read by other users and its mode cannot be set to 0600"),
                      {name})};
    }
    // Not refused: the caller shows the message as a warning and goes on.
    return {false,
            bFolder ? TranslateWith("Settings",
                                    QT_TRANSLATE_NOOP(
                                        "Settings",
                                        "%1 could be changed by other users; it is now mode 0700"),
                                    {name})
                    : TranslateWith(
                          "Settings",
                          QT_TRANSLATE_NOOP("Settings",
                                            "%1 could be read by other users; it is now mode 0600"),
                          {name})};
}
