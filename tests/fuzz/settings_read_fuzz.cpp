// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a settings file that anyone could have edited by hand: whatever it holds, the record
// read from it is written back so that reading it again gives the same values, and a change
// to one value leaves every other one as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>

#include "fuzz_check.h"
#include "settings/password_cipher.h"
#include "settings/qsettings_profile_store.h"
#include "settings/setting_descriptor.h"
#include "settings/settings.h"

namespace {

using SValues = std::map<std::string, std::string>;

// Every value of the record as text, passwords included (clear; this never leaves the test).
SValues ValuesOf(const CSettings& settings) {
    SValues values;
    for (const auto& descriptor : SettingDescriptors()) {
        const auto text = FormatSetting(settings, descriptor);
        values[std::string(descriptor.pszGroup) + "/" + descriptor.pszName] = text.value_or("");
    }
    values["POP/Password"] = settings.m_bSavePassword ? settings.m_strPassword : "";
    values["Remote Access/Password"] = settings.m_strDialUpPassword;
    return values;
}

// The folder of this run's files, removed when the process ends.
char g_szWorkFolder[4096];

void RemoveWorkFolder() {
    std::error_code error;
    std::filesystem::remove_all(g_szWorkFolder, error);
}

const std::filesystem::path& WorkFolder() {
    static const std::filesystem::path folder = [] {
        const std::string pattern =
            (std::filesystem::temp_directory_path() / "larkbell-fuzz-XXXXXX").string();
        FuzzRequire(pattern.size() < sizeof g_szWorkFolder, "the work folder's name fits");
        pattern.copy(g_szWorkFolder, pattern.size());
        FuzzRequire(mkdtemp(g_szWorkFolder) != nullptr, "a work folder can be made");
        std::atexit(RemoveWorkFolder);
        return std::filesystem::path(g_szWorkFolder);
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const CPasswordCipher cipher("fuzzing key phrase");
    static unsigned long nRun = 0;
    // A new name each time, so that no cached copy of an earlier file can be read.
    const std::filesystem::path file = WorkFolder() / ("run" + std::to_string(++nRun) + ".conf");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    SValues first;
    {
        CQSettingsProfileStore store(file.string());
        const CSettings settings(store, cipher, 0);
        first = ValuesOf(settings);
    }  // the record writes itself back
    {
        CQSettingsProfileStore store(file.string());
        const CSettings settings(store, cipher, 0);
        FuzzRequire(ValuesOf(settings) == first, "values read back as they were written");
    }
    // A change (the window's place, stored on every close) changes that value alone.
    bool bWritten = false;
    {
        CQSettingsProfileStore store(file.string());
        CSettings settings(store, cipher, 0);
        settings.m_strWindowPosition = "10,20,640,480";
        bWritten = settings.WriteProfile();
    }
    {
        CQSettingsProfileStore store(file.string());
        const CSettings settings(store, cipher, 0);
        if (bWritten) {
            first["User Interface/Window Position"] = "10,20,640,480";
        }
        FuzzRequire(ValuesOf(settings) == first, "a change leaves every other value as it was");
    }
    std::filesystem::remove(file);
    return 0;
}
