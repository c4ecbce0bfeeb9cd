// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/optional_module.h"

#include <QtGlobal>

#include <dlfcn.h>
#include <unistd.h>

#include <map>
#include <system_error>

#include "platform/mutex.h"
#include "res/translation.h"

#ifndef LARKBELL_MODULE_DIR
// Finds, opens and remembers loadable modules, and words the errors shown when that fails.
// ModuleEntry looks the name up in a process-wide table; on the first request OpenModule asks
// FindModule for a path and opens it, and the outcome, a handle or a reason, stays in the table.
// Each later request resolves its own symbol from the kept handle.
#define LARKBELL_MODULE_DIR ""
#endif

namespace {

bool IsFile(const std::filesystem::path& path) {
    // With an error_code a failed lookup gives false instead of throwing.
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && ::access(path.c_str(), R_OK) == 0;
}

// One module's state: opened (handle), or the reason it cannot be.
struct SModule {
    void* pHandle = nullptr;
    std::string strError;
};

SModule OpenModule(const std::string& name) {
    SModule module;
    const std::string file = ModuleFileName(name);
    // The program's own file, not argv[0] or PATH: what is loaded cannot be chosen from outside.
    std::error_code error;
    // When the link cannot be read, the search is skipped and the empty path leads to the "not
    // installed" message.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    const std::filesystem::path path =
        error ? std::filesystem::path{} : FindModule(self, LARKBELL_MODULE_DIR, name);
    if (path.empty()) {
        const std::filesystem::path folder = self.parent_path();
        const std::string installed(LARKBELL_MODULE_DIR);
        const std::string places =
            installed.empty() ? folder.string()
                              : TranslateWith("Modules", QT_TRANSLATE_NOOP("Modules", "%1 and %2"),
                                              {folder.string(),
                                               (folder / installed).lexically_normal().string()});
        module.strError =
            TranslateWith("Modules",
                          QT_TRANSLATE_NOOP("Modules",
                                            "the module %1 is not installed (looked in %2); "
                                            "install larkbell again (make install) to have it"),
                          {file, places});
        return module;
    }
    ::dlerror();
    // RTLD_NOW makes an unresolved function fail here, where there is a reason to report, and not
    // at its first call. RTLD_LOCAL keeps the module's symbols from resolving references in
    // libraries loaded later.
    module.pHandle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module.pHandle == nullptr) {
        // Reading dlerror() also clears it, so it is called once and kept.
        const char* reason = ::dlerror();
        module.strError = TranslateWith(
            "Modules",
            QT_TRANSLATE_NOOP("Modules",
                              "the module %1 cannot be loaded (%2); install larkbell again (make "
                              "install) to repair it"),
            {path.string(),
             reason != nullptr
                 ? std::string(reason)
                 : Translate("Modules", QT_TRANSLATE_NOOP("Modules", "unknown reason"))});
    }
    return module;
}

}  // namespace

std::string ModuleFileName(const std::string& name) {
    return "larkbell-" + name + ".so";
}

std::filesystem::path FindModule(const std::filesystem::path& self,
                                 const std::string& relativeInstallDir, const std::string& name) {
    const std::filesystem::path folder = self.parent_path();
    const std::filesystem::path beside = folder / ModuleFileName(name);
    // The file beside the program wins over an installed one, so a build folder uses its own
    // modules.
    if (IsFile(beside)) {
        return beside;
    }
    if (relativeInstallDir.empty()) {
        return {};
    }
    // With `self` /opt/a/bin/x and the relative folder ../lib, the ".." is folded away textually
    // and the file is sought in /opt/a/lib.
    const std::filesystem::path installed =
        (folder / relativeInstallDir / ModuleFileName(name)).lexically_normal();
    return IsFile(installed) ? installed : std::filesystem::path{};
}

void* ModuleEntry(const std::string& name, const char* symbol, std::string& error) {
    static CMutex mutex;
    static std::map<std::string, SModule> modules;
    // Held while the module opens too, so threads asking for the same module at once open it once;
    // requests for other modules wait meanwhile.
    const CMutexLock lock(mutex);
    auto found = modules.find(name);
    if (found == modules.end()) {
        // A failure is stored as well: a module missing at its first request counts as missing
        // until the process ends, even if it is installed meanwhile.
        found = modules.emplace(name, OpenModule(name)).first;
    }
    const SModule& module = found->second;
    if (module.pHandle == nullptr) {
        error = module.strError;
        return nullptr;
    }
    // A missing symbol is not remembered: the handle stays open, and other symbols can still be
    // resolved.
    void* entry = ::dlsym(module.pHandle, symbol);
    if (entry == nullptr) {
        error = TranslateWith("Modules",
                              QT_TRANSLATE_NOOP("Modules",
                                                "the module %1 lacks %2 (it belongs to another "
                                                "version); install larkbell again (make install)"),
                              {ModuleFileName(name), symbol});
    }
    return entry;
}

std::string ModuleVersionError(const std::string& name) {
    return TranslateWith(
        "Modules",
        QT_TRANSLATE_NOOP(
            "Modules",
            "the module %1 belongs to another version; install larkbell again (make install)"),
        {ModuleFileName(name)});
}
