// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/config_command.h"

#include <istream>
#include <ostream>
#include <string_view>

#include <QtGlobal>

#include "mail/host_lookup.h"
#include "res/translation.h"
#include "settings/protocol_text.h"
#include "settings/setting_descriptor.h"
#include "settings/settings.h"

namespace {

// Carries out the terminal commands that print, change and list settings and that store the POP3
// password. Each setting is described by an SSettingDescriptor; a command finds it by section and
// name, and the shared helpers format its value or explain a refusal. A change goes through check,
// parse and profile write in that order, and the success line is printed after the write. Results
// go to `out`, prompts and errors to `err`, and the return value is the exit status. Passwords are
// shown as a state, not as their text.
bool Is(const SSettingDescriptor& descriptor, std::string_view group, std::string_view name) {
    return std::string_view(descriptor.pszGroup) == group &&
           std::string_view(descriptor.pszName) == name;
}

// Changes the letters A to Z and no other byte, so UTF-8 text passes through intact and the locale
// has no influence.
std::string Lower(std::string text) {
    for (char& c : text) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return text;
}

// "Security" also takes the words a user of other mail tools knows; other values stay as
// they are (a number, or text that the number check then refuses).
std::string SecurityNumber(const std::string& value) {
    // The lower-case copy serves the comparison alone: "StartTLS" is found as "starttls", while an
    // unknown word goes back as it was typed.
    const std::string word = Lower(value);
    if (word == "none") {
        return std::to_string(SECURITY_NONE);
    }
    if (word == "starttls" || word == "stls") {
        return std::to_string(SECURITY_STLS);
    }
    if (word == "tls") {
        return std::to_string(SECURITY_TLS);
    }
    return value;
}

// What a number means, printed after it: "" where it says enough by itself.
std::string Meaning(const CSettings& settings, const SSettingDescriptor& descriptor) {
    // Reads the settings as they are now, so RunConfigSet has to parse the new value before it
    // asks for the note.
    if (Is(descriptor, SECTION_POP, "Security")) {
        // As the connection takes it: anything but the two plain-text-first values is TLS.
        switch (settings.m_nSecurity) {
            case SECURITY_NONE:
                return " (none)";
            case SECURITY_STLS:
                return " (STLS)";
            default:
                return " (TLS)";
        }
    }
    // Port 0 is shown with the port it stands for under the current security, so this note can
    // change when "Security" does, though the stored port does not.
    if (Is(descriptor, SECTION_POP, "Port") && settings.m_nPort == 0) {
        return " (default: " + std::to_string(ServerPort(settings.m_nSecurity, 0)) + ")";
    }
    if (Is(descriptor, SECTION_CHECKING, "Update Interval")) {
        return " (seconds)";
    }
    if (Is(descriptor, SECTION_REMOTE_ACCESS, "Dial-Up Interval")) {
        return " (minutes)";
    }
    return "";
}

std::string PasswordState(const CSettings& settings, const SSettingDescriptor& descriptor) {
    // Tested first because an unreadable password reads as empty and would otherwise be shown as
    // "not set".
    if (settings.StoredPassword(descriptor) == EStoredPassword::UNREADABLE) {
        return settings.UnreadableText(descriptor);
    }
    // std::get throws unless the descriptor refers to a string member, so this is for descriptors
    // of the PASSWORD kind, as ShownValue ensures.
    const auto member = std::get<std::string CSettings::*>(descriptor.member);
    return (settings.*member).empty() ? "not set" : "set";
}

// Writes the profile; says why on `err` when that failed.
bool WriteOrExplain(CSettings& settings, std::ostream& err) {
    // Both callers have changed the settings in memory by now; this step carries the change to the
    // profile, and they return EXIT_FAILED when it gives false.
    if (settings.WriteProfile()) {
        return true;
    }
    err << "larkbell: "
        << TranslateWith("Terminal", QT_TRANSLATE_NOOP("Terminal", "%1; nothing changed"),
                         {settings.WriteProblem()})
        << "\n";
    return false;
}

std::string ShownValue(const CSettings& settings, const SSettingDescriptor& descriptor) {
    // Passwords branch off before FormatSetting, which keeps their text out of the output of get,
    // set and list alike.
    if (descriptor.kind == ESettingKind::PASSWORD) {
        return PasswordState(settings, descriptor);
    }
    return FormatSetting(settings, descriptor).value_or("");
}

// Finds a value or explains on `err` why there is none.
const SSettingDescriptor* FindOrExplain(const std::string& group, const std::string& name,
                                        std::ostream& err) {
    const SSettingDescriptor* descriptor = FindSetting(group, name);
    if (descriptor == nullptr) {
        // The message is complete here, so callers just return EXIT_USAGE on null. The name fills
        // %1 and the section %2, the reverse of the parameter order.
        err << "larkbell: "
            << TranslateWith("Terminal",
                             QT_TRANSLATE_NOOP("Terminal",
                                               "there is no setting \"%1\" in section \"%2\"; "
                                               "`larkbell --config list` shows them all"),
                             {name, group})
            << "\n";
    }
    return descriptor;
}

// QT_TRANSLATE_NOOP marks the text but returns it untranslated; the caller must pass it to
// Translate with the same context, "Terminal".
const char* ExpectedForm(ESettingKind kind) {
    return kind == ESettingKind::FLAG ? QT_TRANSLATE_NOOP("Terminal", "0 or 1")
                                      : QT_TRANSLATE_NOOP("Terminal", "a whole number");
}

// Builds one line from pieces. For a flag given "yes" it ends as: takes 0 or 1, not "yes". The
// value quoted should be the user's own text, so RunConfigSet passes what was typed and not the
// result of SecurityNumber.
void ExplainSetFailure(ESetResult result, const SSettingDescriptor& descriptor,
                       const std::string& value, std::ostream& err) {
    err << "larkbell: ";
    switch (result) {
        case ESetResult::PASSWORD:
            err << Translate("Terminal",
                             QT_TRANSLATE_NOOP(
                                 "Terminal",
                                 "passwords are not taken from the command line, where other users "
                                 "of this machine can read them; use `larkbell --set-password`"));
            // --set-password stores the POP3 password and no other, so for a password of another
            // section the advice is completed with where that one is set.
            if (std::string_view(descriptor.pszGroup) != SECTION_POP) {
                err << Translate(
                    "Terminal",
                    QT_TRANSLATE_NOOP(
                        "Terminal",
                        " for the POP3 password (the dial-up password is set in the options)"));
            }
            break;
        case ESetResult::NOT_A_NUMBER:
        case ESetResult::OUT_OF_RANGE:
            err << TranslateWith(
                "Terminal", QT_TRANSLATE_NOOP("Terminal", "\"%1\" takes %2"),
                {descriptor.pszName, Translate("Terminal", ExpectedForm(descriptor.kind))});
            // A flag's range is already told by "0 or 1".
            if (descriptor.kind != ESettingKind::FLAG) {
                err << TranslateWith(
                    "Terminal", QT_TRANSLATE_NOOP("Terminal", " from %1 to %2"),
                    {std::to_string(descriptor.nMin), std::to_string(descriptor.nMax)});
            }
            if (Is(descriptor, SECTION_POP, "Security")) {
                err << Translate(
                    "Terminal",
                    QT_TRANSLATE_NOOP(
                        "Terminal",
                        " (0 none, 1 STLS, 2 TLS) or one of the words none, starttls, stls, tls"));
            }
            err << TranslateWith("Terminal", QT_TRANSLATE_NOOP("Terminal", ", not \"%1\""),
                                 {value});
            break;
        case ESetResult::NOT_A_CHOICE:
            err << TranslateWith("Terminal",
                                 QT_TRANSLATE_NOOP("Terminal", "\"%1\" takes %2, not \"%3\""),
                                 {descriptor.pszName, ChoicesText(descriptor), value});
            break;
        case ESetResult::NOT_UTF8:
            err << TranslateWith(
                "Terminal",
                QT_TRANSLATE_NOOP("Terminal",
                                  "\"%1\" takes UTF-8 text; the value given is not valid UTF-8 (is "
                                  "the terminal's character set UTF-8?)"),
                {descriptor.pszName});
            break;
        case ESetResult::OK:
            break;
    }
    err << "\n";
}

// The values that go into POP3 commands as they are (the passwords are not set here).
bool IsProtocolText(const SSettingDescriptor& descriptor) {
    // RunConfigSet checks for control characters just where this says true. Another setting that
    // goes into a POP3 command has to be added here, or its line breaks pass unchecked.
    const std::string_view name = descriptor.pszName;
    return std::string_view(descriptor.pszGroup) == SECTION_POP &&
           (name == "Server Name" || name == "User Name");
}

// The line typed or piped in, without its line end; nullopt when nothing came.
std::optional<std::string> ReadPasswordLine(std::istream& in) {
    std::string line;
    // A last line without a line end still counts, since getline succeeds once it has read a
    // character. An empty line gives an empty string, which is a password; end of input with
    // nothing read gives nullopt.
    if (!std::getline(in, line) && line.empty()) {
        return std::nullopt;
    }
    // getline removes the LF but leaves the CR of a CR LF pair. One CR is dropped here; a further
    // one stays and is refused by RunSetPassword.
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

}  // namespace

// Prints the value without the note of Meaning, so a script can use the line as it is. An empty
// value prints an empty line.
int RunConfigGet(const CSettings& settings, const std::string& group, const std::string& name,
                 std::ostream& out, std::ostream& err) {
    const SSettingDescriptor* descriptor = FindOrExplain(group, name, err);
    if (descriptor == nullptr) {
        return EXIT_USAGE;
    }
    out << ShownValue(settings, *descriptor) << "\n";
    return EXIT_DONE;
}

int RunConfigSet(CSettings& settings, const std::string& group, const std::string& name,
                 const std::string& value, std::ostream& out, std::ostream& err) {
    const SSettingDescriptor* descriptor = FindOrExplain(group, name, err);
    if (descriptor == nullptr) {
        return EXIT_USAGE;
    }
    // Has to come before ParseSetting, which puts the value into `settings`; on this path they are
    // left as they were.
    if (IsProtocolText(*descriptor) && HasControlCharacter(value)) {
        err << "larkbell: "
            << TranslateWith("Terminal",
                             QT_TRANSLATE_NOOP("Terminal",
                                               "\"%1\" cannot hold a line break (CR or LF) or a "
                                               "NUL character; nothing changed"),
                             {descriptor->pszName})
            << "\n";
        return EXIT_USAGE;
    }
    // Words are turned into numbers for "Security" alone, so "tls" given for another setting
    // reaches the parser unchanged.
    const std::string typed =
        Is(*descriptor, SECTION_POP, "Security") ? SecurityNumber(value) : value;
    const ESetResult result = ParseSetting(settings, *descriptor, typed);
    if (result != ESetResult::OK) {
        ExplainSetFailure(result, *descriptor, value, err);
        return EXIT_USAGE;
    }
    if (!WriteOrExplain(settings, err)) {
        return EXIT_FAILED;
    }
    // Read back from the settings and not echoed from the argument, so the user sees what was
    // stored: for "tls" the line shows the number and ends in " (TLS)".
    out << "[" << descriptor->pszGroup << "] " << descriptor->pszName << " = "
        << ShownValue(settings, *descriptor) << Meaning(settings, *descriptor) << "\n";
    return EXIT_DONE;
}

int RunConfigList(const CSettings& settings, std::ostream& out) {
    std::string_view group;
    for (const SSettingDescriptor& descriptor : SettingDescriptors()) {
        // A heading is printed whenever the section differs from that of the entry before, so the
        // descriptors of a section must stand together or its heading repeats. The first heading
        // gets no blank line because `group` is still empty.
        if (group != descriptor.pszGroup) {
            out << (group.empty() ? "" : "\n") << "[" << descriptor.pszGroup << "]\n";
            group = descriptor.pszGroup;
        }
        out << descriptor.pszName << " = " << ShownValue(settings, descriptor)
            << Meaning(settings, descriptor) << "\n";
    }
    return EXIT_DONE;
}

int RunSetPassword(CSettings& settings, std::istream& in, bool interactive, std::ostream& out,
                   std::ostream& err) {
    // Checked before the prompt, so that nobody types a password that would not be kept.
    if (!settings.m_bSavePassword) {
        err << "larkbell: "
            << Translate(
                   "Terminal",
                   QT_TRANSLATE_NOOP(
                       "Terminal",
                       "\"Save Password\" is off in this profile, so a password would not be kept; "
                       "turn it on first: larkbell --config set POP \"Save Password\" 1"))
            << "\n";
        return EXIT_FAILED;
    }
    // The prompt goes to `err`, which keeps `out` for the result, and is flushed because it has no
    // line end and must be visible before the read waits.
    if (interactive) {
        err << TranslateWith("Terminal", QT_TRANSLATE_NOOP("Terminal", "POP3 password for %1: "),
                             {settings.m_strUserName + "@" + settings.m_strServerName})
            << std::flush;
    }
    const std::optional<std::string> password = ReadPasswordLine(in);
    if (!password) {
        err << "larkbell: "
            << Translate("Terminal",
                         QT_TRANSLATE_NOOP("Terminal", "no password was given; nothing changed"))
            << "\n";
        return EXIT_FAILED;
    }
    // The LF is already gone as the end of the line, so what can be found here is a CR or a NUL
    // inside the password.
    if (HasControlCharacter(*password)) {
        err << "larkbell: "
            << Translate("Terminal", QT_TRANSLATE_NOOP("Terminal",
                                                       "a password cannot hold a carriage return "
                                                       "or a NUL character; nothing changed"))
            << "\n";
        return EXIT_FAILED;
    }
    // This changes memory alone; the mark and the write that follow bring it into the profile. The
    // lookup below is dereferenced without a test, so the table must keep a "Password" entry in
    // the POP section.
    settings.m_strPassword = *password;
    // Stored even when it equals what seemed to be there: an unreadable stored password reads
    // as empty, and setting the empty one must replace it.
    settings.MarkChanged(*FindSetting(SECTION_POP, "Password"));
    if (!WriteOrExplain(settings, err)) {
        return EXIT_FAILED;
    }
    // An empty password is a valid result and gets its own wording, so that an accidental empty
    // line is noticed.
    out << (password->empty()
                ? Translate("Terminal",
                            QT_TRANSLATE_NOOP("Terminal", "The POP3 password is now empty."))
                : Translate("Terminal",
                            QT_TRANSLATE_NOOP("Terminal", "The POP3 password is stored.")))
        << "\n";
    return EXIT_DONE;
}
