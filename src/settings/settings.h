// SPDX-License-Identifier: GPL-3.0-or-later
// The record of every user option, read from the profile store once at start-up; what the
// program changes is written back, and nothing else.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "settings/password_cipher.h"
#include "settings/password_key.h"
#include "settings/profile_store.h"
#include "settings/secret_store.h"

struct SSettingDescriptor;

// Values of "Security" ([POP]).
constexpr int SECURITY_NONE = 0;  // plain POP3
constexpr int SECURITY_STLS = 1;  // plain connection upgraded with STLS
constexpr int SECURITY_TLS = 2;   // TLS from the first byte

// Values of "Password Store" ([POP]): where both passwords are kept.
constexpr const char* PASSWORD_STORE_KEYRING = "keyring";  // the desktop's keyring
constexpr const char* PASSWORD_STORE_FILE = "file";        // enciphered in the settings file

// Values of "Authentication" ([POP]): how the login proves who the user is.
constexpr const char* AUTH_AUTO = "auto";  // the strongest that the server offers and fits
constexpr const char* AUTH_USER = "user";  // USER and PASS
constexpr const char* AUTH_APOP = "apop";
constexpr const char* AUTH_PLAIN = "plain";
constexpr const char* AUTH_LOGIN = "login";
constexpr const char* AUTH_CRAM_MD5 = "cram-md5";
constexpr const char* AUTH_SCRAM_SHA_1 = "scram-sha-1";
constexpr const char* AUTH_SCRAM_SHA_256 = "scram-sha-256";
constexpr const char* AUTH_XOAUTH2 = "xoauth2";
constexpr const char* AUTH_OAUTHBEARER = "oauthbearer";

// Group sections below a profile's top section.
constexpr const char* SECTION_POP = "POP";
constexpr const char* SECTION_CHECKING = "Checking";
constexpr const char* SECTION_LOGGING = "Logging";
constexpr const char* SECTION_NOTIFY = "Notify";
constexpr const char* SECTION_USER_INTERFACE = "User Interface";
constexpr const char* SECTION_REMOTE_ACCESS = "Remote Access";
constexpr const char* SECTION_OAUTH = "OAuth";

// What a stored password is, as last read or written.
enum class EStoredPassword {
    NONE,        // no stored text, or the stored form of the empty password
    READABLE,    // a password that the key at hand deciphers
    UNREADABLE,  // a stored text that the key at hand cannot decipher (no key, another key,
                 // a garbled text); it stays as it is until a new password is set
};

class CSettings {
public:
    // Builds the top section ("Settings" for profile 0, else "Settings_<profile>" in unsigned
    // decimal) and reads every value from `store` (missing or unreadable ones take their
    // defaults), the passwords from where "Password Store" says: enciphered in `store` with
    // `key`, or in `pKeyring` (none: the keyring cannot be used). `store`, `key` and
    // `pKeyring` must outlive the record.
    CSettings(IProfileStore& store, IPasswordKey& key, std::uint32_t profile,
              ISecretStore* pKeyring = nullptr);

    // The same with a key that is always at hand; `cipher` must outlive the record.
    CSettings(IProfileStore& store, const CPasswordCipher& cipher, std::uint32_t profile);

    // Writes what changed once more.
    ~CSettings();

    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;

    // Gives every field its stored value or its default, in the fixed reading order, and
    // takes these as the values read: a later write stores only what differs from them.
    // "Security" missing from a profile that names a server: plain POP3 (SECURITY_NONE), as
    // the earlier program, which knew nothing else, used it; a new profile gets the default.
    // Either is stored with the next write that stores anything.
    // "Password Store" not chosen yet: "file" when a password is stored enciphered, else
    // "keyring" when the keyring answers, else "file"; stored at the next write, so it stays.
    void ReadProfile();

    // Writes the values that this program changed since they were read (or last written), in
    // the fixed writing order, the POP3 "Password" last, then flushes the store. What the
    // program did not change is left as it stands in the store, so a change made meanwhile by
    // another process survives. The POP3 "Password" counts as changed when its stored form
    // changed: the password, or the empty text when "Save Password" is off. A stored password
    // that could not be read is never rewritten unless a new password was set. Failures: the
    // fields keep their values, the next call tries again, and false is returned with the
    // reason in WriteProblem(). Nothing changed: nothing is written, true.
    // With "Password Store" keyring a password goes to the keyring under PasswordItemKey and
    // is read back; a keyring that fails is reported, never replaced by the file. A changed
    // "Password Store" moves both passwords: each is written to the new place and read back
    // before it is removed from the old one; when that fails, "Password Store" keeps its old
    // value and nothing is removed.
    bool WriteProfile();

    // Why the last WriteProfile failed, one line; empty after one that succeeded.
    const std::string& WriteProblem() const { return m_strWriteProblem; }

    // Counts the value of `descriptor` as changed at the next write even when it equals what
    // was read: for a password set anew to the text it seemed to hold (an unreadable stored
    // password reads as empty, and the user may set the empty one).
    void MarkChanged(const SSettingDescriptor& descriptor);

    // What the stored password of `descriptor` (one of the two "Password" values) is.
    EStoredPassword StoredPassword(const SSettingDescriptor& descriptor) const;

    // For an UNREADABLE password, why: "stored, but unreadable with this key file (FILE)" or
    // "unknown: the desktop keyring did not answer: ...".
    std::string UnreadableText(const SSettingDescriptor& descriptor) const;

    // The keyring's problem when the passwords could not be read from it; empty otherwise.
    const std::string& KeyringProblem() const { return m_strKeyringProblem; }

    // The key of a password's keyring item: "user@server:port" for the POP3 one, "OAuth
    // user@server:port" for the sign-in's refresh token, the dial-up entry's name (or
    // "dial-up" without one) for the dial-up one, followed by " (profile N)" except in
    // profile 0.
    std::string PasswordItemKey(const SSettingDescriptor& descriptor) const;

    // Where the key of the stored passwords is kept, for messages.
    std::string KeyLocation() const { return m_pKey->Location(); }

    // The stored text of a clear password, and back (see CPasswordCipher), with the key at
    // hand: empty texts when there is none.
    std::string EncodePassword(const std::string& clear) const;
    std::string DecodePassword(const std::string& stored) const;

    // "Settings" or "Settings_<n>".
    const std::string& TopSection() const { return m_strTopSection; }
    // The profile's number.
    std::uint32_t Profile() const { return m_dwProfile; }

    // The path of a group section, for example "Settings_7\\Checking" for SECTION_CHECKING.
    std::string SectionPath(const std::string& group) const;

    // The values, each commented with its value name; their defaults are in the table of
    // setting_descriptor.cpp, which ReadProfile applies.
    // [POP]
    std::string m_strServerName;       // "Server Name"
    std::string m_strUserName;         // "User Name"
    std::string m_strPassword;         // "Password", clear in memory
    bool m_bSavePassword{};            // "Save Password"
    bool m_bAskPasswordAtStartup{};    // "Ask Password at Startup"
    bool m_bAlwaysAskPassword{};       // "Always Ask Password"
    int m_nSecurity{};                 // "Security"
    int m_nPort{};                     // "Port", 0 = the default port of the security
    std::string m_strCaFile;           // "CA File", empty = the system's authorities
    std::string m_strPasswordStore;    // "Password Store", PASSWORD_STORE_KEYRING or _FILE
    std::string m_strAuthentication;   // "Authentication", one of AUTH_*
    std::string m_strPasswordCommand;  // "Password Command", empty = the stored password
    int m_nTimeout{};                  // "Timeout": seconds a connection or a reply may take
    // [Checking]
    std::uint32_t m_dwUpdateInterval{};  // "Update Interval", seconds
    bool m_bAutoNotify{};                // "Auto Notify"
    bool m_bCheckOnStartup{};            // "Check On Startup"
    bool m_bRememberSeenMail{};          // "Remember Seen Mail": the mailbox store
    // [User Interface]
    bool m_bMessageBoxOnErrors{};       // "Message Box On Errors"
    bool m_bStartHidden{};              // "Start Hidden"
    bool m_bCloseToTray{};              // "Close To Tray"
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
    // [OAuth]: the provider of the built-in sign-in; an empty value takes the preset of the
    // server (settings/oauth_provider.h)
    std::string m_strOAuthAuthorizationUrl;  // "Authorization URL"
    std::string m_strOAuthTokenUrl;          // "Token URL"
    std::string m_strOAuthClientId;          // "Client ID"
    std::string m_strOAuthClientSecret;      // "Client Secret", may be empty
    std::string m_strOAuthScope;             // "Scope"
    std::string m_strOAuthRefreshToken;      // "Refresh Token", kept like a password

private:
    // A value as the program holds it in memory; a password in its stored form, clear.
    using Value = std::variant<int, std::uint32_t, bool, std::string>;

    // The value of `descriptor` as it would be stored now (a password clear).
    Value CurrentValue(const SSettingDescriptor& descriptor) const;
    // Stores `value` for `descriptor`; false when the store or the key refused it.
    bool Store(const SSettingDescriptor& descriptor, const Value& value);
    std::size_t IndexOf(const SSettingDescriptor& descriptor) const;
    // What one WriteProfile did so far.
    struct SWriteRound {
        std::vector<std::pair<std::size_t, Value>> written;  // by descriptor index
        // What leaves the old place of the passwords, once all of them are in the new one.
        std::vector<std::string> keyringRemovals;
        std::vector<const SSettingDescriptor*> fileClears;
        bool bStored = true;
        bool bMoveFailed = false;
        bool bPasswordWritten = false;
    };
    // Stores `descriptor`'s value when it changed (a password through WritePassword).
    void WriteValue(const SSettingDescriptor& descriptor, SWriteRound& round);
    // Before the flush: a move that failed leaves everything where it was; one that worked
    // clears the enciphered copies it left behind.
    void SettleMove(SWriteRound& round);
    // After the flush: the passwords' place is the new one, and the keyring lets go of the
    // copies it held.
    void CompleteMove(const SWriteRound& round);
    // After the flush: what was written counts as read.
    void TakeWritten(SWriteRound& round);
    // Reads a password from where the passwords are; `stored` is its text in the file.
    void ReadPassword(const SSettingDescriptor& descriptor, const std::string& stored);
    // Writes a password that changed, or moves it. False when it could not be stored; sets
    // `bMoveFailed` when a move was wanted and did not happen. What is to leave the old place
    // once every password is in the new one goes to `keyringRemovals` (items) and
    // `fileClears` (enciphered texts).
    bool WritePassword(const SSettingDescriptor& descriptor, bool& bMoveFailed,
                       std::vector<std::string>& keyringRemovals,
                       std::vector<const SSettingDescriptor*>& fileClears);
    bool InKeyring() const { return m_strPasswordStore == PASSWORD_STORE_KEYRING; }

    IProfileStore& m_store;
    std::unique_ptr<IPasswordKey> m_pOwnKey;
    IPasswordKey* m_pKey;
    ISecretStore* m_pKeyring = nullptr;
    std::string m_strTopSection;
    // Where the passwords were read from (or last written to), and under which keys.
    std::string m_strReadStore;
    std::vector<std::string> m_readKeys;
    std::string m_strKeyringProblem;
    // "Password Store" was not in the store: decided at reading, kept with the first password.
    bool m_bStoreUndecided = false;
    // "Security" was not in the store: stored with whatever the next write stores.
    bool m_bSecurityUnstored = false;
    // Per descriptor, in table order: the value as read or last written, whether the program
    // marked it changed, and for passwords what the store holds.
    std::vector<Value> m_read;
    std::vector<bool> m_marked;
    std::vector<EStoredPassword> m_stored;
    std::string m_strWriteProblem;
    std::uint32_t m_dwProfile = 0;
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
