// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/setting_descriptor.h"

#include <array>
#include <charconv>
#include <limits>
#include <system_error>
#include <type_traits>

#include "settings/settings.h"

namespace {

// The stored form of an unsigned value is its 32-bit pattern, so a hand-written "-5" would
// read as 4294967291: values from 2^31 up are kept out, and a negative text reads as the
// default like any other value out of range.
constexpr std::int64_t UNSIGNED_MAX = std::numeric_limits<std::int32_t>::max();

// The builders below fill the descriptor by position, so a change to the order of its fields must
// be repeated in each. A flag is a number from 0 to 1: ParseSetting takes "0" and "1", answers
// OUT_OF_RANGE to "2" and NOT_A_NUMBER to "true".
constexpr SSettingDescriptor Flag(const char* pszGroup, const char* pszName,
                                  bool CSettings::*pMember, bool bDefault) {
    return {pszGroup, pszName, ESettingKind::FLAG, pMember, bDefault ? 1 : 0, "", 0, 1, false};
}

// The limits 0 and 0 have no effect here, because ParseSetting returns for a text before it
// compares ranges. Without choices, any valid UTF-8 is accepted.
constexpr SSettingDescriptor Text(const char* pszGroup, const char* pszName,
                                  std::string CSettings::*pMember, const char* pszDefault) {
    return {pszGroup, pszName, ESettingKind::TEXT, pMember, 0, pszDefault, 0, 0, false};
}

// The kind matters more than the type: the member is an ordinary string, but PASSWORD makes
// FormatSetting and ParseSetting refuse it. `bWriteLast` is true only for the POP3 password.
constexpr SSettingDescriptor Password(const char* pszGroup, std::string CSettings::*pMember,
                                      bool bWriteLast, const char* pszName = "Password") {
    return {pszGroup, pszName, ESettingKind::PASSWORD, pMember, 0, "", 0, 0, bWriteLast};
}

// The one kind whose text may carry a minus sign. Both limits are inclusive.
constexpr SSettingDescriptor Int(const char* pszGroup, const char* pszName, int CSettings::*pMember,
                                 int nDefault, int nMin, int nMax) {
    return {pszGroup, pszName, ESettingKind::INT, pMember, nDefault, "", nMin, nMax, false};
}

// The upper limit is 2147483647, not the largest value the member could hold.
constexpr SSettingDescriptor Unsigned(const char* pszGroup, const char* pszName,
                                      std::uint32_t CSettings::*pMember, std::uint32_t dwDefault) {
    return {pszGroup, pszName, ESettingKind::UNSIGNED, pMember, dwDefault,
            "",       0,       UNSIGNED_MAX,           false};
}

// These are the choices that ChoicesText lists; ParseSetting compares a password store with the
// two constants directly.
constexpr std::array PASSWORD_STORES = {PASSWORD_STORE_KEYRING, PASSWORD_STORE_FILE};
// The spelling used here is the one that gets stored, whatever case the user typed, because
// FindChoice returns these entries.
constexpr std::array AUTHENTICATIONS = {
    AUTH_AUTO,     AUTH_USER,        AUTH_APOP,          AUTH_PLAIN,   AUTH_LOGIN,
    AUTH_CRAM_MD5, AUTH_SCRAM_SHA_1, AUTH_SCRAM_SHA_256, AUTH_XOAUTH2, AUTH_OAUTHBEARER};

// Reading order. Writing walks it too, with the POP3 password moved to the end.
const std::array DESCRIPTORS = {
    Text(SECTION_POP, "Server Name", &CSettings::m_strServerName, ""),
    Text(SECTION_POP, "User Name", &CSettings::m_strUserName, ""),
    Password(SECTION_POP, &CSettings::m_strPassword, true),
    Flag(SECTION_POP, "Save Password", &CSettings::m_bSavePassword, true),
    Flag(SECTION_POP, "Always Ask Password", &CSettings::m_bAlwaysAskPassword, false),
    Flag(SECTION_POP, "Ask Password at Startup", &CSettings::m_bAskPasswordAtStartup, false),
    Int(SECTION_POP, "Security", &CSettings::m_nSecurity, SECURITY_TLS, SECURITY_NONE,
        SECURITY_TLS),
    Int(SECTION_POP, "Port", &CSettings::m_nPort, 0, 0, 65535),
    Text(SECTION_POP, "CA File", &CSettings::m_strCaFile, ""),
    // Its default depends on the desktop and on what is stored; see CSettings::ReadProfile.
    SSettingDescriptor{SECTION_POP, "Password Store", ESettingKind::PASSWORD_STORE,
                       &CSettings::m_strPasswordStore, 0, "", 0, 0, false, PASSWORD_STORES},
    SSettingDescriptor{SECTION_POP, "Authentication", ESettingKind::TEXT,
                       &CSettings::m_strAuthentication, 0, AUTH_AUTO, 0, 0, false, AUTHENTICATIONS},
    // Run through the shell: the user's own command, from the user's own settings.
    Text(SECTION_POP, "Password Command", &CSettings::m_strPasswordCommand, ""),
    Int(SECTION_POP, "Timeout", &CSettings::m_nTimeout, 60, 1, 3600),

    Text(SECTION_NOTIFY, "Wave Filename", &CSettings::m_strWaveFilename, "newmail.wav"),
    // The original's mail reader cannot run here; empty means the desktop's mail program.
    Text(SECTION_NOTIFY, "External Mail Reader", &CSettings::m_strExternalMailReader, ""),
    Text(SECTION_NOTIFY, "Spawn Program Filename", &CSettings::m_strSpawnProgramFilename, ""),
    Flag(SECTION_NOTIFY, "Speaker Beep", &CSettings::m_bSpeakerBeep, false),
    Flag(SECTION_NOTIFY, "Play Wave", &CSettings::m_bPlayWave, true),
    Flag(SECTION_NOTIFY, "Message Box", &CSettings::m_bMessageBox, false),
    Flag(SECTION_NOTIFY, "Spawn Program", &CSettings::m_bSpawnProgram, false),
    Flag(SECTION_NOTIFY, "Spawn Not On First Transfer", &CSettings::m_bSpawnNotOnFirstTransfer,
         false),
    Flag(SECTION_NOTIFY, "Desktop Notification", &CSettings::m_bDesktopNotification, true),

    Text(SECTION_REMOTE_ACCESS, "Service Name", &CSettings::m_strServiceName, ""),
    Text(SECTION_REMOTE_ACCESS, "Login", &CSettings::m_strLogin, ""),
    Password(SECTION_REMOTE_ACCESS, &CSettings::m_strDialUpPassword, false),
    Flag(SECTION_REMOTE_ACCESS, "Monitor", &CSettings::m_bMonitor, false),
    Flag(SECTION_REMOTE_ACCESS, "Ask Disconnect", &CSettings::m_bAskDisconnect, false),
    Flag(SECTION_REMOTE_ACCESS, "Dial-In", &CSettings::m_bDialIn, false),
    Unsigned(SECTION_REMOTE_ACCESS, "Dial-Up Interval", &CSettings::m_dwDialUpInterval, 60),

    Text(SECTION_OAUTH, "Authorization URL", &CSettings::m_strOAuthAuthorizationUrl, ""),
    Text(SECTION_OAUTH, "Token URL", &CSettings::m_strOAuthTokenUrl, ""),
    Text(SECTION_OAUTH, "Client ID", &CSettings::m_strOAuthClientId, ""),
    Text(SECTION_OAUTH, "Client Secret", &CSettings::m_strOAuthClientSecret, ""),
    Text(SECTION_OAUTH, "Scope", &CSettings::m_strOAuthScope, ""),
    // Kept always, whatever "Save Password" says: it is what the sign-in left.
    Password(SECTION_OAUTH, &CSettings::m_strOAuthRefreshToken, false, "Refresh Token"),

    // A notifier watches from the start: a new profile checks at start-up and every five
    // minutes. A profile that stored other values keeps them.
    Flag(SECTION_CHECKING, "Auto Notify", &CSettings::m_bAutoNotify, true),
    Unsigned(SECTION_CHECKING, "Update Interval", &CSettings::m_dwUpdateInterval, 300),
    Flag(SECTION_CHECKING, "Check On Startup", &CSettings::m_bCheckOnStartup, true),
    Flag(SECTION_CHECKING, "Remember Seen Mail", &CSettings::m_bRememberSeenMail, true),

    Text(SECTION_LOGGING, "Filename", &CSettings::m_strLogFilename, "request.log"),
    Flag(SECTION_LOGGING, "Logging", &CSettings::m_bLogging, false),
    Flag(SECTION_LOGGING, "Verbose", &CSettings::m_bVerbose, false),

    Flag(SECTION_USER_INTERFACE, "Message Box On Errors", &CSettings::m_bMessageBoxOnErrors, true),
    Flag(SECTION_USER_INTERFACE, "Start Hidden", &CSettings::m_bStartHidden, false),
    Flag(SECTION_USER_INTERFACE, "Close To Tray", &CSettings::m_bCloseToTray, true),
    Flag(SECTION_USER_INTERFACE, "Toolbar", &CSettings::m_bToolbar, true),
    Flag(SECTION_USER_INTERFACE, "Statusbar", &CSettings::m_bStatusbar, true),
    Text(SECTION_USER_INTERFACE, "ListView Position", &CSettings::m_strListViewPosition,
         "116,77,205,81"),
    Text(SECTION_USER_INTERFACE, "ListView Font", &CSettings::m_strListViewFont,
         "Arial,-12,0,400,0"),
    Text(SECTION_USER_INTERFACE, "Window Position", &CSettings::m_strWindowPosition, ""),
};

// Folds only the ASCII letters, so the result does not depend on the locale; other bytes, those of
// UTF-8 letters included, must match exactly.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        // 'P' is 80 and 'p' is 112: the distance of 32 holds for the whole ASCII alphabet.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// A plain decimal number: an optional "-" when `bSigned`, then one or more digits.
ESetResult ParseDecimal(std::string_view text, bool bSigned, std::int64_t* pnValue) {
    // The sign is taken off this copy only, for the digit check; the conversion below reads `text`
    // with its sign.
    std::string_view digits = text;
    if (bSigned && !digits.empty() && digits.front() == '-') {
        digits.remove_prefix(1);
    }
    // Refuses "", "-", "+5", " 5" and "5x". For an unsigned number or a flag the minus was not
    // taken off, so "-5" ends here as well.
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
        return ESetResult::NOT_A_NUMBER;
    }
    // With the form already checked, the only failure left is a number too large for 64 bits, such
    // as "9223372036854775808".
    std::errc error = std::from_chars(text.data(), text.data() + text.size(), *pnValue).ec;
    return error == std::errc() ? ESetResult::OK : ESetResult::OUT_OF_RANGE;
}

// The length of the UTF-8 sequence that starts at `text[at]`, 0 when none does.
std::size_t Utf8SequenceAt(std::string_view text, std::size_t at) {
    // Plain char may be signed, and a byte such as 0xc3 would then compare as negative.
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // `at` must lie within the text; the loop in IsUtf8Text sees to that.
    const unsigned char lead = byte(at);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t nLength = 0;
    char32_t code = 0;
    // 0xc0 and 0xc1 are left out because they could only start overlong forms of ASCII, and 0x80
    // to 0xbf only continue a sequence. The mask keeps the lead byte's share of the code point.
    if (lead >= 0xc2 && lead <= 0xdf) {
        nLength = 2;
        code = lead & 0x1fu;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        nLength = 3;
        code = lead & 0x0fu;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        // Stops at 0xf4, since higher lead bytes could only give code points above 0x10ffff.
        nLength = 4;
        code = lead & 0x07u;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text is invalid; this also keeps the loop below from
    // reading past the end.
    if (at + nLength > text.size()) {
        return 0;
    }
    // Each continuation byte must look like 10xxxxxx and adds six bits. For e2 82 ac the code goes
    // from 0x2 to 0x82 to 0x20ac, the euro sign.
    for (std::size_t i = 1; i < nLength; ++i) {
        if ((byte(at + i) & 0xc0u) != 0x80u) {
            return 0;
        }
        code = (code << 6) | (byte(at + i) & 0x3fu);
    }
    // The smallest code point that needs this length. Two bytes need no check, as a lead byte from
    // 0xc2 up already gives at least 0x80.
    const char32_t minimum = nLength == 3 ? 0x800 : 0x10000;
    // For example, e0 80 80 decodes to 0, which is below 0x800, and is refused.
    const bool bOverlong = nLength > 2 && code < minimum;
    // ed a0 80 decodes to 0xd800, half of a UTF-16 pair and no character of its own.
    const bool bSurrogate = code >= 0xd800 && code <= 0xdfff;
    // The last test is still needed for lead byte 0xf4: f4 90 80 80 gives 0x110000.
    return bOverlong || bSurrogate || code > 0x10ffff ? 0 : nLength;
}

}  // namespace

// An empty text is valid, and so is one with zero bytes, which count as one-byte sequences. The
// keyring store's Write also uses this to choose between a text and a binary item.
bool IsUtf8Text(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t nLength = Utf8SequenceAt(text, at);
        if (nLength == 0) {
            return false;
        }
        // Steps over the whole sequence, at least one byte, so the loop ends and `at` lands on the
        // next lead byte.
        at += nLength;
    }
    return true;
}

// Joins the choices for a message: three of them read "a", "b" or "c", two read "a" or "b". A
// descriptor without choices gives an empty text.
std::string ChoicesText(const SSettingDescriptor& descriptor) {
    std::string text;
    for (std::size_t i = 0; i < descriptor.choices.size(); ++i) {
        if (i > 0) {
            text += i + 1 == descriptor.choices.size() ? " or " : ", ";
        }
        text += std::string("\"") + descriptor.choices[i] + "\"";
    }
    return text;
}

// Returns the table's own spelling instead of the given text, so that callers can store one
// uniform form; null when nothing matches or there are no choices.
const char* FindChoice(const SSettingDescriptor& descriptor, std::string_view text) {
    for (const char* choice : descriptor.choices) {
        if (EqualsIgnoringCase(text, choice)) {
            return choice;
        }
    }
    return nullptr;
}

// A view of the table itself, in reading order; nothing is copied.
std::span<const SSettingDescriptor> SettingDescriptors() {
    return DESCRIPTORS;
}

// Both parts are needed, as "Password" occurs under more than one group. The pointer leads into
// the constant table, so it stays valid and must not be freed; it is null for an unknown setting.
const SSettingDescriptor* FindSetting(std::string_view group, std::string_view name) {
    for (const auto& descriptor : DESCRIPTORS) {
        if (EqualsIgnoringCase(group, descriptor.pszGroup) &&
            EqualsIgnoringCase(name, descriptor.pszName)) {
            return &descriptor;
        }
    }
    return nullptr;
}

const char* SettingKindName(ESettingKind kind) {
    // Without a default case the compiler can warn when a new kind is missing here; the return
    // after the switch covers values outside the enum.
    switch (kind) {
        case ESettingKind::INT:
            return "int";
        case ESettingKind::UNSIGNED:
            return "unsigned";
        case ESettingKind::FLAG:
            return "flag";
        case ESettingKind::TEXT:
            return "text";
        case ESettingKind::PASSWORD:
            return "password";
        case ESettingKind::PASSWORD_STORE:
            return "keyring or file";
    }
    return "text";
}

// Gives the value as text that ParseSetting accepts back for a number or flag within its limits.
std::optional<std::string> FormatSetting(const CSettings& settings,
                                         const SSettingDescriptor& descriptor) {
    // Decided by kind before the member is read, so a password's text never leaves through this
    // function; the caller gets no value instead.
    if (descriptor.kind == ESettingKind::PASSWORD) {
        return std::nullopt;
    }
    // The type of the stored member pointer picks the branch at compile time, so a new member type
    // has to fit one of the three.
    return std::visit(
        [&settings](auto pMember) -> std::string {
            const auto& value = settings.*pMember;
            using T = std::decay_t<decltype(value)>;
            if constexpr (std::is_same_v<T, std::string>) {
                return value;
            } else if constexpr (std::is_same_v<T, bool>) {
                return value ? "1" : "0";
            } else {
                return std::to_string(value);
            }
        },
        descriptor.member);
}

// Changes `settings` only when the result is OK; on any other result the old value stays.
ESetResult ParseSetting(CSettings& settings, const SSettingDescriptor& descriptor,
                        std::string_view text) {
    switch (descriptor.kind) {
        case ESettingKind::PASSWORD:
            // Refused whatever the text is, so a password cannot be set this way.
            return ESetResult::PASSWORD;
        case ESettingKind::PASSWORD_STORE:
            // Compared exactly, unlike the choices of a TEXT setting below, where case does not
            // matter.
            if (text != PASSWORD_STORE_KEYRING && text != PASSWORD_STORE_FILE) {
                return ESetResult::NOT_A_CHOICE;
            }
            settings.m_strPasswordStore = std::string(text);
            return ESetResult::OK;
        case ESettingKind::TEXT:
            // Checked here because the settings file holds UTF-8 and its store refuses anything
            // else when writing.
            if (!IsUtf8Text(text)) {
                return ESetResult::NOT_UTF8;
            }
            if (!descriptor.choices.empty()) {
                const char* choice = FindChoice(descriptor, text);
                if (choice == nullptr) {
                    return ESetResult::NOT_A_CHOICE;
                }
                // std::get throws if the member is not a string, so a TEXT descriptor must point
                // to one, as those in the table do.
                settings.*std::get<std::string CSettings::*>(descriptor.member) = choice;
                return ESetResult::OK;
            }
            // An empty text is accepted here, which is how a free text setting is cleared.
            settings.*std::get<std::string CSettings::*>(descriptor.member) = std::string(text);
            return ESetResult::OK;
        // INT, UNSIGNED and FLAG go on to the shared number handling below.
        default:
            break;
    }
    std::int64_t nValue = 0;
    ESetResult result = ParseDecimal(text, descriptor.kind == ESettingKind::INT, &nValue);
    if (result != ESetResult::OK) {
        return result;
    }
    // Compared in 64 bits, before the value is narrowed, so a large number cannot wrap into the
    // range. For "Port", 65535 passes and 65536 does not; for "Timeout", 0 is already too small.
    if (nValue < descriptor.nMin || nValue > descriptor.nMax) {
        return ESetResult::OUT_OF_RANGE;
    }
    std::visit(
        [&settings, &nValue](auto pMember) {
            auto& value = settings.*pMember;
            using T = std::decay_t<decltype(value)>;
            // The lambda is compiled for each member type, strings included. The string case must
            // compile but does nothing; TEXT settings have returned above.
            if constexpr (std::is_same_v<T, bool>) {
                value = nValue != 0;
            } else if constexpr (!std::is_same_v<T, std::string>) {
                // Loses nothing, because the limits checked above fit the member's type.
                value = static_cast<T>(nValue);
            }
        },
        descriptor.member);
    return ESetResult::OK;
}
