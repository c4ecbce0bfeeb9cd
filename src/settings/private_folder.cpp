#include "settings/private_folder.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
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
