// The record of every user option, read from the profile store once at start-up and written
// back whole.
#pragma once

#include <cstdint>
#include <string>

#include "settings/password_cipher.h"
#include "settings/profile_store.h"

// Values of "Security" ([POP]).
constexpr int SECURITY_NONE = 0;  // plain POP3
constexpr int SECURITY_STLS = 1;  // plain connection upgraded with STLS
constexpr int SECURITY_TLS = 2;   // TLS from the first byte

// Group sections below a profile's top section.
constexpr const char* SECTION_POP = "POP";
constexpr const char* SECTION_CHECKING = "Checking";
constexpr const char* SECTION_LOGGING = "Logging";
constexpr const char* SECTION_NOTIFY = "Notify";
constexpr const char* SECTION_USER_INTERFACE = "User Interface";
constexpr const char* SECTION_REMOTE_ACCESS = "Remote Access";

class CSettings {
public:
    // Builds the top section ("Settings" for profile 0, else "Settings_<profile>" in unsigned
    // decimal) and reads every value from `store` (missing or unreadable ones take their
    // defaults). `store` and `cipher` must outlive the record.
    CSettings(IProfileStore& store, const CPasswordCipher& cipher, std::uint32_t profile);

    // Writes the whole profile once more.
    ~CSettings();

    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;

    // Gives every field its stored value or its default, in the fixed reading order.
    void ReadProfile();

    // Writes every value, in the fixed writing order, the POP3 "Password" last (the encoding
    // of the empty text when "Save Password" is off), then flushes the store. Failures are
    // ignored: the fields keep their values and the next call tries again.
    void WriteProfile();

    // The stored text of a clear password, and back (see CPasswordCipher).
    std::string EncodePassword(const std::string& clear) const;
    std::string DecodePassword(const std::string& stored) const;

    // "Settings" or "Settings_<n>".
    const std::string& TopSection() const { return m_strTopSection; }

    // The path of a group section, for example "Settings_7\\Checking" for SECTION_CHECKING.
    std::string SectionPath(const std::string& group) const;

    // The values, each commented with its value name; their defaults are in the table of
    // setting_descriptor.cpp, which ReadProfile applies.
    // [POP]
    std::string m_strServerName;     // "Server Name"
    std::string m_strUserName;       // "User Name"
    std::string m_strPassword;       // "Password", clear in memory
    bool m_bSavePassword{};          // "Save Password"
    bool m_bAskPasswordAtStartup{};  // "Ask Password at Startup"
    bool m_bAlwaysAskPassword{};     // "Always Ask Password"
    int m_nSecurity{};               // "Security"
    int m_nPort{};                   // "Port", 0 = the default port of the security
    std::string m_strCaFile;         // "CA File", empty = the system's authorities
    // [Checking]
    std::uint32_t m_dwUpdateInterval{};  // "Update Interval", seconds
    bool m_bAutoNotify{};                // "Auto Notify"
    bool m_bCheckOnStartup{};            // "Check On Startup"
    bool m_bRememberSeenMail{};          // "Remember Seen Mail": the mailbox store
    // [User Interface]
    bool m_bMessageBoxOnErrors{};       // "Message Box On Errors"
    bool m_bStartHidden{};              // "Start Hidden"
    bool m_bToolbar{};                  // "Toolbar"
    bool m_bStatusbar{};                // "Statusbar"
    std::string m_strListViewPosition;  // "ListView Position"
    std::string m_strListViewFont;      // "ListView Font"
    std::string m_strWindowPosition;    // "Window Position", "left,top,right,bottom"
    // [Notify]
    std::string m_strWaveFilename;          // "Wave Filename"
    std::string m_strExternalMailReader;    // "External Mail Reader"
    std::string m_strSpawnProgramFilename;  // "Spawn Program Filename"
    bool m_bMessageBox{};                   // "Message Box"
    bool m_bSpawnProgram{};                 // "Spawn Program"
    bool m_bSpawnNotOnFirstTransfer{};      // "Spawn Not On First Transfer"
    bool m_bDesktopNotification{};          // "Desktop Notification"
    bool m_bSpeakerBeep{};                  // "Speaker Beep"
    bool m_bPlayWave{};                     // "Play Wave"
    // [Logging]
    std::string m_strLogFilename;  // "Filename"
    bool m_bLogging{};             // "Logging"
    bool m_bVerbose{};             // "Verbose"
    // [Remote Access]
    std::string m_strServiceName;        // "Service Name"
    std::string m_strLogin;              // "Login"
    std::string m_strDialUpPassword;     // "Password", clear in memory
    bool m_bDialIn{};                    // "Dial-In"
    bool m_bAskDisconnect{};             // "Ask Disconnect"
    bool m_bMonitor{};                   // "Monitor"
    std::uint32_t m_dwDialUpInterval{};  // "Dial-Up Interval", minutes

private:
    IProfileStore& m_store;
    const CPasswordCipher& m_cipher;
    std::string m_strTopSection;
};

// The process's one settings record. Calling it while none is registered is a programming
// error: the process stops with a message.
CSettings& GetSettings();

// Publishes a record as the process's one record for as long as the registration lives.
// Registering a second record while one is registered is a programming error.
class CSettingsRegistration {
public:
    explicit CSettingsRegistration(CSettings& settings);
    ~CSettingsRegistration();

    CSettingsRegistration(const CSettingsRegistration&) = delete;
    CSettingsRegistration& operator=(const CSettingsRegistration&) = delete;
};
