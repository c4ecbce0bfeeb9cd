// SPDX-License-Identifier: GPL-3.0-or-later
// The program's optional parts that bring big libraries with them (GMime, OpenSSL, QtKeychain,
// Qt DBus) live in shared modules, opened when first needed, so a run that never needs them
// never loads those libraries. A module is looked for beside the running program (a build
// folder, or the window program's folder of an installation) and at LARKBELL_MODULE_DIR from
// its folder (the installed `larkbell`); never where outside input says.
#pragma once

#include <filesystem>
#include <string>

// The file name of module `name`: "larkbell-NAME.so".
std::string ModuleFileName(const std::string& name);

// Where module `name` is for the program running at `self`: beside it or at
// `relativeInstallDir` from its folder; empty when neither exists.
std::filesystem::path FindModule(const std::filesystem::path& self,
                                 const std::string& relativeInstallDir, const std::string& name);

// The address of the entry `symbol` of module `name`, opening the module on first use (and
// keeping it open to the process's end). Nothing when the module is missing or broken: then
// `error` says which file it is and what to do, in one line. Safe from any thread.
void* ModuleEntry(const std::string& name, const char* symbol, std::string& error);

// The line that says module `name` belongs to another build, and what to do.
std::string ModuleVersionError(const std::string& name);

// The table of entries `T` (whose first member is `int nVersion`) that the function `symbol`
// of module `name` gives, when it is of `version`; nothing, with the reason in `error`, when
// the module is missing, broken or of another build.
template <typename T>
const T* ModuleEntries(const std::string& name, const char* symbol, int version,
                       std::string& error) {
    using FEntries = const T* (*)();
    const auto get = reinterpret_cast<FEntries>(ModuleEntry(name, symbol, error));
    if (get == nullptr) {
        return nullptr;
    }
    const T* entries = get();
    if (entries == nullptr || entries->nVersion != version) {
        error = ModuleVersionError(name);
        return nullptr;
    }
    return entries;
}
