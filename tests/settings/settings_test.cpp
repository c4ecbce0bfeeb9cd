// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "file_helpers.h"
#include "settings/ini_document.h"
#include "settings/memory_profile_store.h"
#include "settings/memory_secret_store.h"
#include "settings/qsettings_profile_store.h"
#include "settings/setting_descriptor.h"
#include "support/temp_dir.h"

namespace {

// The key phrase shared by the fixtures SettingsTest, SettingsKeyringTest and SettingsFileTest.
// Each builds its own cipher from it, so a test can decipher with m_cipher what a record has
// stored, or plant a text that a record can read.
const char* const PHRASE = "Q2xvc2VkIGJ5IGRlZmF1bHQgMTIzNDU2";

using Names = std::vector<std::pair<std::string, std::string>>;

// Every stored value, group and name, in reading order.
const Names READ_ORDER = {
    {"POP", "Server Name"},
    {"POP", "User Name"},
    {"POP", "Password"},
    {"POP", "Save Password"},
    {"POP", "Always Ask Password"},
    {"POP", "Ask Password at Startup"},
    {"POP", "Security"},
    {"POP", "Port"},
    {"POP", "CA File"},
    {"POP", "Password Store"},
    {"POP", "Authentication"},
    {"POP", "Password Command"},
    {"POP", "Timeout"},
    {"Notify", "Wave Filename"},
    {"Notify", "External Mail Reader"},
    {"Notify", "Spawn Program Filename"},
    {"Notify", "Speaker Beep"},
    {"Notify", "Play Wave"},
    {"Notify", "Message Box"},
    {"Notify", "Spawn Program"},
    {"Notify", "Spawn Not On First Transfer"},
    {"Notify", "Desktop Notification"},
    {"Remote Access", "Service Name"},
    {"Remote Access", "Login"},
    {"Remote Access", "Password"},
    {"Remote Access", "Monitor"},
    {"Remote Access", "Ask Disconnect"},
    {"Remote Access", "Dial-In"},
    {"Remote Access", "Dial-Up Interval"},
    {"OAuth", "Authorization URL"},
    {"OAuth", "Token URL"},
    {"OAuth", "Client ID"},
    {"OAuth", "Client Secret"},
    {"OAuth", "Scope"},
    {"OAuth", "Refresh Token"},
    {"Checking", "Auto Notify"},
    {"Checking", "Update Interval"},
    {"Checking", "Check On Startup"},
    {"Checking", "Remember Seen Mail"},
    {"Logging", "Filename"},
    {"Logging", "Logging"},
    {"Logging", "Verbose"},
    {"User Interface", "Message Box On Errors"},
    {"User Interface", "Start Hidden"},
    {"User Interface", "Close To Tray"},
    {"User Interface", "Toolbar"},
    {"User Interface", "Statusbar"},
    {"User Interface", "ListView Position"},
    {"User Interface", "ListView Font"},
    {"User Interface", "Window Position"},
};

// Picks the writes or the reads out of the store's journal and keeps their order, so a test can
// compare whole sequences. The section is cut down to its group: with top "Settings_3", an entry
// in "Settings_3\POP" comes back as "POP". An access of a kind other than the two writes counts as
// a read.
Names Accesses(const CMemoryProfileStore& store, bool bWrites, const std::string& top) {
    Names names;
    for (const auto& access : store.Journal()) {
        const bool bWrite = access.kind == CMemoryProfileStore::SAccess::WRITE_INT ||
                            access.kind == CMemoryProfileStore::SAccess::WRITE_STRING;
        if (bWrite == bWrites) {
            // The backslash is part of the comparison, so an entry of "Settings_3" does not pass
            // for one of "Settings". The check does not stop the loop; a wrong section is reported
            // and the rest is still collected.
            EXPECT_EQ(access.section.substr(0, top.size() + 1), top + "\\");
            names.emplace_back(access.section.substr(top.size() + 1), access.name);
        }
    }
    return names;
}

// Gives every value of `settings` another value than the one it has, within its range. With
// "Save Password" on before, it goes off and the POP3 password's change is not stored: the
// callers start with it off.
void ChangeEveryValue(CSettings& settings) {
    for (const auto& descriptor : SettingDescriptors()) {
        if (descriptor.kind == ESettingKind::PASSWORD_STORE) {
            continue;  // it would move the passwords; see the tests of the keyring
        }
        // A descriptor holds a pointer to a member of CSettings in a variant. The generic lambda
        // is compiled once for each member type, and the branches below are chosen at compile
        // time, so each type only has to support its own change.
        std::visit(
            [&](auto pMember) {
                auto& value = settings.*pMember;
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, std::string>) {
                    value += "x";
                } else if constexpr (std::is_same_v<T, bool>) {
                    // Flags need their own branch ahead of the numbers: bool would also compile in
                    // the arithmetic below, where the result would depend on nMin rather than
                    // being a plain flip.
                    value = !value;
                } else {
                    // Goes one down, or one up from the lowest allowed value, so the result stays
                    // in range. The update interval goes from 300 to 299, while a value at its
                    // minimum goes up by one; taking one from an unsigned 0 would wrap round.
                    value = static_cast<T>(value == descriptor.nMin ? value + 1 : value - 1);
                }
            },
            descriptor.member);
    }
}

// The store belongs to the fixture and outlives every record a test opens on it, so opening a
// second record shows what the first one stored. No keyring is passed, which leaves the passwords
// enciphered in the store.
class SettingsTest : public ::testing::Test {
protected:
    // Each call loads a new record from m_store. Destroying a record stores its pending changes,
    // and many tests rely on that: they set members in an inner scope and look at the store after
    // the closing brace.
    std::unique_ptr<CSettings> Open(std::uint32_t profile = 0) {
        return std::make_unique<CSettings>(m_store, m_cipher, profile);
    }

    CMemoryProfileStore m_store;
    CPasswordCipher m_cipher{PHRASE};
};

TEST_F(SettingsTest, FreshStoreGivesTheDefaults) {
    auto settings = Open();
    const CSettings& s = *settings;
    EXPECT_EQ(s.m_strServerName, "");
    EXPECT_EQ(s.m_strUserName, "");
    EXPECT_EQ(s.m_strPassword, "");
    EXPECT_TRUE(s.m_bSavePassword);
    EXPECT_FALSE(s.m_bAskPasswordAtStartup);
    EXPECT_FALSE(s.m_bAlwaysAskPassword);
    EXPECT_EQ(s.m_nSecurity, SECURITY_TLS);
    // Port 0 leaves the choice to the security mode. The keyring item names further down show the
    // outcome: 995 with TLS, 110 with STLS or without security.
    EXPECT_EQ(s.m_nPort, 0);
    EXPECT_EQ(s.m_strCaFile, "");
    // A new profile watches: a check at start-up, then every five minutes.
    EXPECT_EQ(s.m_dwUpdateInterval, 300u);
    EXPECT_TRUE(s.m_bAutoNotify);
    EXPECT_TRUE(s.m_bCheckOnStartup);
    EXPECT_TRUE(s.m_bMessageBoxOnErrors);
    EXPECT_FALSE(s.m_bStartHidden);
    EXPECT_TRUE(s.m_bCloseToTray);
    EXPECT_TRUE(s.m_bToolbar);
    EXPECT_TRUE(s.m_bStatusbar);
    EXPECT_EQ(s.m_strListViewPosition, "116,77,205,81");
    EXPECT_EQ(s.m_strListViewFont, "Arial,-12,0,400,0");
    EXPECT_EQ(s.m_strWindowPosition, "");
    EXPECT_EQ(s.m_strWaveFilename, "newmail.wav");
    EXPECT_EQ(s.m_strExternalMailReader, "");
    EXPECT_EQ(s.m_strSpawnProgramFilename, "");
    EXPECT_FALSE(s.m_bMessageBox);
    EXPECT_FALSE(s.m_bSpawnProgram);
    EXPECT_FALSE(s.m_bSpawnNotOnFirstTransfer);
    EXPECT_TRUE(s.m_bDesktopNotification);
    EXPECT_FALSE(s.m_bSpeakerBeep);
    EXPECT_TRUE(s.m_bPlayWave);
    EXPECT_EQ(s.m_strLogFilename, "request.log");
    EXPECT_FALSE(s.m_bLogging);
    EXPECT_FALSE(s.m_bVerbose);
    EXPECT_EQ(s.m_strServiceName, "");
    EXPECT_EQ(s.m_strLogin, "");
    EXPECT_EQ(s.m_strDialUpPassword, "");
    EXPECT_FALSE(s.m_bDialIn);
    EXPECT_FALSE(s.m_bAskDisconnect);
    EXPECT_FALSE(s.m_bMonitor);
    EXPECT_EQ(s.m_dwDialUpInterval, 60u);
}

TEST_F(SettingsTest, ReadsAndWritesInTheFixedOrders) {
    // Starts with the flag off so that ChangeEveryValue turns it on and the POP3 password is
    // written too. This write is in the journal as well, but the first check asks for reads only.
    m_store.WriteProfileInt("Settings_3\\POP", "Save Password", 0);
    auto settings = Open(3);
    EXPECT_EQ(Accesses(m_store, false, "Settings_3"), READ_ORDER);

    // Drops the reads of loading and the write that prepared the store, so that what follows is
    // the work of WriteProfile alone.
    m_store.ClearJournal();
    ChangeEveryValue(*settings);
    EXPECT_TRUE(settings->WriteProfile());
    // The POP3 password last, then where the passwords are, decided with the first of them.
    Names writeOrder = READ_ORDER;
    // Index 9 is "Password Store" and index 2 is "Password". The higher one goes first, because
    // erasing index 2 would move "Password Store" down to 8. Both are then added again at the end,
    // where the record writes them.
    writeOrder.erase(writeOrder.begin() + 9);
    writeOrder.erase(writeOrder.begin() + 2);
    writeOrder.emplace_back("POP", "Password");
    writeOrder.emplace_back("POP", "Password Store");
    EXPECT_EQ(Accesses(m_store, true, "Settings_3"), writeOrder);
    // The whole record is flushed once, not once per value.
    EXPECT_EQ(m_store.FlushCount(), 1);
}

TEST_F(SettingsTest, NothingChangedWritesNothing) {
    // A text where a number belongs reads as the default port, and "Mystery" is a name the record
    // does not know. Neither may be tidied up by a write: a value is stored because the program
    // changed it, not because the store holds something odd.
    m_store.WriteProfileString("Settings\\POP", "Port", "abc");
    m_store.WriteProfileInt("Settings\\POP", "Mystery", 7);
    m_store.ClearJournal();
    auto settings = Open();
    settings->m_strServerName = "changed and changed back";
    // Back at the value that was loaded, so there is nothing to store. A change is judged by
    // comparing with the loaded value, not by whether the member was assigned to.
    settings->m_strServerName.clear();
    EXPECT_TRUE(settings->WriteProfile());
    // The write on destruction must find nothing to do either, so the journal is checked only
    // after the record is gone.
    settings.reset();
    EXPECT_EQ(Accesses(m_store, true, "Settings"), Names());
    EXPECT_EQ(m_store.Find("Settings\\POP", "Port"), CMemoryProfileStore::Value("abc"));
}

TEST_F(SettingsTest, AStoredProfileKeepsItsCheckingValues) {
    // A profile written when checking was off by default keeps what it stored.
    m_store.WriteProfileInt("Settings\\Checking", "Auto Notify", 0);
    // These stored values differ from the defaults of a fresh profile, which are on, on and 300.
    // That is how the test can tell a stored value from a default.
    m_store.WriteProfileInt("Settings\\Checking", "Check On Startup", 0);
    m_store.WriteProfileInt("Settings\\Checking", "Update Interval", 60);
    auto settings = Open();
    EXPECT_FALSE(settings->m_bAutoNotify);
    EXPECT_FALSE(settings->m_bCheckOnStartup);
    EXPECT_EQ(settings->m_dwUpdateInterval, 60u);
    m_store.ClearJournal();
    settings->WriteProfile();
    EXPECT_EQ(Accesses(m_store, true, "Settings"), Names());
    EXPECT_EQ(m_store.Find("Settings\\Checking", "Auto Notify"), CMemoryProfileStore::Value(0));
}

TEST_F(SettingsTest, OnlyTheChangedValuesAreWritten) {
    auto settings = Open();
    settings->m_strServerName = "pop.example.org";
    settings->m_bToolbar = false;
    // The three changes are made in another order than the one expected below: the writes follow
    // the descriptors' order, not the order of assignment.
    settings->m_dwUpdateInterval = 90;
    m_store.ClearJournal();
    EXPECT_TRUE(settings->WriteProfile());
    // "Security", missing from the store, is stored with the first write: it stays TLS.
    EXPECT_EQ(Accesses(m_store, true, "Settings"), (Names{{"POP", "Server Name"},
                                                          {"Checking", "Update Interval"},
                                                          {"User Interface", "Toolbar"},
                                                          {"POP", "Security"}}));
    // Written once: the next write has nothing new to store.
    m_store.ClearJournal();
    // After a successful write the written values become the ones to compare with. Otherwise each
    // later write, the one on destruction included, would store them again.
    settings->WriteProfile();
    EXPECT_EQ(Accesses(m_store, true, "Settings"), Names());
}

TEST_F(SettingsTest, ChangedValuesAreWrittenWithTheirTypes) {
    m_store.WriteProfileInt("Settings\\POP", "Save Password", 0);
    auto settings = Open();
    ChangeEveryValue(*settings);
    // There is no call of WriteProfile here: destroying the record is what stores the changes.
    settings.reset();
    EXPECT_EQ(m_store.Sections(),
              (std::vector<std::string>{"Settings\\Checking", "Settings\\Logging",
                                        "Settings\\Notify", "Settings\\OAuth", "Settings\\POP",
                                        "Settings\\Remote Access", "Settings\\User Interface"}));
    // Every value must be in the store, even "Password Store", which ChangeEveryValue skips: it is
    // written along with the first password.
    for (const auto& [group, name] : READ_ORDER) {
        auto value = m_store.Find("Settings\\" + group, name);
        ASSERT_TRUE(value.has_value()) << group << " " << name;
        const auto* descriptor = FindSetting(group, name);
        ASSERT_NE(descriptor, nullptr);
        // Both kinds of password setting are stored as strings, like plain text. What remains,
        // flags and numbers, must be stored as integers, since a value of the wrong type reads as
        // its default at the next start.
        const bool bText = descriptor->kind == ESettingKind::TEXT ||
                           descriptor->kind == ESettingKind::PASSWORD ||
                           descriptor->kind == ESettingKind::PASSWORD_STORE;
        EXPECT_EQ(std::holds_alternative<std::string>(*value), bText) << name;
    }
    // One below the default of 300, and below it the toolbar flag, on by default and now stored as
    // 0.
    EXPECT_EQ(m_store.Find("Settings\\Checking", "Update Interval"),
              CMemoryProfileStore::Value(299));
    EXPECT_EQ(m_store.Find("Settings\\User Interface", "Toolbar"), CMemoryProfileStore::Value(0));
}

TEST_F(SettingsTest, ProfileNumberNamesTheTopSection) {
    // Profile 0 has no suffix. The others add their number as an unsigned one, so -1 converted to
    // 32 bits gives "Settings_4294967295" and not "Settings_-1".
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "Settings"},
        {7, "Settings_7"},
        {static_cast<std::uint32_t>(-1), "Settings_4294967295"},
    };
    for (const auto& [profile, top] : cases) {
        auto settings = Open(profile);
        EXPECT_EQ(settings->TopSection(), top);
        EXPECT_EQ(settings->SectionPath(SECTION_USER_INTERFACE),
                  std::string(top) + "\\User Interface");
        // Loading has filled the journal with reads by now; they are dropped so that front()
        // belongs to the write. "Server Name" is the first value in the fixed order, hence the POP
        // section.
        m_store.ClearJournal();
        settings->m_strServerName = top;
        settings->WriteProfile();
        EXPECT_EQ(m_store.Journal().front().section, std::string(top) + "\\POP");
    }
}

TEST_F(SettingsTest, ProfilesDoNotSeeEachOther) {
    {
        auto first = Open(0);
        // Both records are open on the one store at the same time, and both are stored at the
        // closing brace. Values mixed up between the sections would show in the reads that follow.
        auto fifth = Open(5);
        first->m_strServerName = "pop.zero.example";
        first->m_dwUpdateInterval = 30;
        fifth->m_strServerName = "pop.five.example";
    }
    EXPECT_EQ(Open(0)->m_strServerName, "pop.zero.example");
    EXPECT_EQ(Open(5)->m_strServerName, "pop.five.example");
    // Profile 5 has a section of its own by now but no interval in it. It must get the default of
    // 300, not the 30 of profile 0.
    EXPECT_EQ(Open(5)->m_dwUpdateInterval, 300u);
    EXPECT_EQ(Open(9)->m_strServerName, "");
}

TEST_F(SettingsTest, TheTwoPasswordsAreIndependent) {
    {
        auto settings = Open();
        settings->m_strPassword = "pop secret";
        settings->m_strDialUpPassword = "dial secret";
    }
    {
        auto settings = Open();
        EXPECT_EQ(settings->m_strPassword, "pop secret");
        EXPECT_EQ(settings->m_strDialUpPassword, "dial secret");
        // Only the dial-up password changes in this run. The POP3 one was loaded but not touched,
        // and must come through the write on destruction as it was.
        settings->m_strDialUpPassword = "changed";
    }
    auto settings = Open();
    EXPECT_EQ(settings->m_strPassword, "pop secret");
    EXPECT_EQ(settings->m_strDialUpPassword, "changed");
}

TEST_F(SettingsTest, PasswordsAreStoredOnlyEnciphered) {
    {
        auto settings = Open();
        settings->m_strPassword = "pop secret";
        settings->m_strDialUpPassword = "dial secret";
    }
    for (const char* pszSection : {"Settings\\POP", "Settings\\Remote Access"}) {
        auto stored = std::get<std::string>(*m_store.Find(pszSection, "Password"));
        // The two passwords have 10 and 11 characters, yet both stored texts have 51. The empty
        // password gives 51 as well, as SettingsFileTest checks, so the length does not tell these
        // apart.
        EXPECT_EQ(stored.size(), 51u);
        EXPECT_EQ(stored.find("secret"), std::string::npos);
    }
}

TEST_F(SettingsTest, WrongTypesAndRangesReadAsDefaults) {
    // The number is a good one but stored as a string. It is not converted: the type has to match,
    // so the default of 300 is read. The next line is the reverse case, an integer where a text
    // belongs.
    m_store.WriteProfileString("Settings\\Checking", "Update Interval", "120");
    m_store.WriteProfileInt("Settings\\POP", "Server Name", 5);
    m_store.WriteProfileString("Settings\\POP", "Password", "not a stored text");
    m_store.WriteProfileInt("Settings\\POP", "Security", 3);
    // One above the highest port, 65535.
    m_store.WriteProfileInt("Settings\\POP", "Port", 65536);
    // A valid value among the bad ones: it must still be read as off, although the default is on.
    m_store.WriteProfileInt("Settings\\User Interface", "Toolbar", 0);
    // A flag has no range error on reading: 5 counts as on. The write further down must leave the
    // 5 and not turn it into 1.
    m_store.WriteProfileInt("Settings\\Logging", "Logging", 5);
    m_store.WriteProfileInt("Settings\\Remote Access", "Dial-Up Interval", -1);
    auto settings = Open();
    EXPECT_EQ(settings->m_dwUpdateInterval, 300u);
    EXPECT_EQ(settings->m_strServerName, "");
    EXPECT_EQ(settings->m_strPassword, "");
    EXPECT_EQ(settings->m_nSecurity, SECURITY_TLS);
    EXPECT_EQ(settings->m_nPort, 0);
    EXPECT_FALSE(settings->m_bToolbar);
    EXPECT_TRUE(settings->m_bLogging);
    EXPECT_EQ(settings->m_dwDialUpInterval, 60u);

    // Read as defaults, but left as they stand: the program did not change them.
    settings->WriteProfile();
    EXPECT_EQ(m_store.Find("Settings\\Logging", "Logging"), CMemoryProfileStore::Value(5));
    EXPECT_EQ(m_store.Find("Settings\\Remote Access", "Dial-Up Interval"),
              CMemoryProfileStore::Value(-1));
}

// A key that is there, another one, or none at all.
class CTestKey final : public IPasswordKey {
public:
    // The same cipher answers for reading and for storing; a null pointer stands for having no key
    // at all.
    explicit CTestKey(const CPasswordCipher* pCipher) : m_pCipher(pCipher) {}
    const CPasswordCipher* Existing() override { return m_pCipher; }
    const CPasswordCipher* ForStoring() override { return m_pCipher; }
    // The test without a key looks for this path in WriteProblem(), which has to tell the user
    // where the key was expected.
    std::string Location() const override { return "/keys/test.key"; }

private:
    // Not owned: the cipher must outlive the key object, and the key must outlive the record that
    // uses it.
    const CPasswordCipher* m_pCipher;
};

TEST_F(SettingsTest, AStoredPasswordThatCannotBeReadIsKeptUntilANewOneIsSet) {
    // "old secret" enciphered under another installation's phrase: fixed, so whether another
    // key happens to decipher it into something plausible is decided once, here.
    const std::string foreign = "OGzDQGTFi2Tg00bIuckxV/+sRpmng0bFJUfQF8Ujvu4=\n=hMZq\n";
    const CPasswordCipher other("an old installation's key phrase");
    // Makes sure the fixed text is a sound one under its own phrase. Without this, UNREADABLE in
    // the "another key" case could come from a broken text instead of the wrong key.
    ASSERT_EQ(other.TryDecode(foreign), "old secret");
    std::string garbled = m_cipher.Encode("pop secret");
    // Changes one character and is certain to change it: an 'A' becomes 'B', and anything else
    // becomes 'A'.
    garbled[3] = garbled[3] == 'A' ? 'B' : 'A';
    // strStored is what the store holds at the start, pKey what the record gets to read it with.
    // In the first case the text is sound and only the key is absent.
    const struct {
        const char* pszCase;
        const CPasswordCipher* pKey;
        std::string strStored;
    } cases[] = {
        {"no key", nullptr, m_cipher.Encode("pop secret")},
        {"another key", &m_cipher, foreign},
        {"garbled text", &m_cipher, garbled},
    };
    const auto* pPop = FindSetting("POP", "Password");
    for (const auto& testCase : cases) {
        CMemoryProfileStore store;
        store.WriteProfileString("Settings\\POP", "Password", testCase.strStored);
        CTestKey key(testCase.pKey);
        {
            CSettings settings(store, key, 0);
            EXPECT_EQ(settings.StoredPassword(*pPop), EStoredPassword::UNREADABLE)
                << testCase.pszCase;
            EXPECT_EQ(settings.m_strPassword, "");
            // A change that has nothing to do with passwords, so that WriteProfile has real work
            // to do and still must pass over the password.
            settings.m_strServerName = "pop.example.org";
            // With a readable password, this would replace the stored text by the enciphered empty
            // one. A text that could not be read is left alone, since the key that fits it may
            // come back.
            settings.m_bSavePassword = false;
            EXPECT_TRUE(settings.WriteProfile());
            // On again before the record is destroyed, so the write on destruction runs with the
            // flag in its other position. The stored text must survive both writes.
            settings.m_bSavePassword = true;
        }
        EXPECT_EQ(store.Find("Settings\\POP", "Password"),
                  CMemoryProfileStore::Value(testCase.strStored))
            << testCase.pszCase;
        EXPECT_EQ(store.Find("Settings\\POP", "Server Name"),
                  CMemoryProfileStore::Value(std::string("pop.example.org")));
    }
    // Setting one, even the empty one, replaces it.
    CMemoryProfileStore store;
    store.WriteProfileString("Settings\\POP", "Password", garbled);
    CTestKey key(&m_cipher);
    CSettings settings(store, key, 0);
    // The member is empty already, because the password could not be read, so a comparison with
    // the loaded value finds no change. MarkChanged is the way to say that the empty password is
    // meant.
    settings.MarkChanged(*pPop);
    EXPECT_TRUE(settings.WriteProfile());
    // A stored empty password counts as none, not as readable, although with a key at hand the
    // store holds an enciphered text for it.
    EXPECT_EQ(settings.StoredPassword(*pPop), EStoredPassword::NONE);
    const auto stored = std::get<std::string>(*store.Find("Settings\\POP", "Password"));
    EXPECT_EQ(m_cipher.TryDecode(stored), "");
}

TEST_F(SettingsTest, WithoutAKeyOnlyTheEmptyPasswordCanBeStored) {
    CTestKey none(nullptr);
    CSettings settings(m_store, none, 0);
    settings.m_strDialUpPassword = "dial secret";
    settings.m_strServerName = "pop.example.org";
    // One value that cannot be stored makes the whole call return false, but it does not stop the
    // others. The result therefore does not mean that nothing was written.
    EXPECT_FALSE(settings.WriteProfile());
    EXPECT_NE(settings.WriteProblem().find("/keys/test.key"), std::string::npos);
    // The other values are stored all the same; the password waits for a key.
    EXPECT_EQ(m_store.Find("Settings\\POP", "Server Name"),
              CMemoryProfileStore::Value(std::string("pop.example.org")));
    EXPECT_FALSE(m_store.Find("Settings\\Remote Access", "Password").has_value());

    settings.m_strDialUpPassword.clear();
    // Clearing brings the member back to what was loaded, so the change has to be marked for the
    // empty password to be written.
    settings.MarkChanged(*FindSetting("Remote Access", "Password"));
    EXPECT_TRUE(settings.WriteProfile());
    // Without a cipher the empty password is stored as an empty string; with one it is stored as
    // an enciphered text, as the test before this one shows.
    EXPECT_EQ(m_store.Find("Settings\\Remote Access", "Password"),
              CMemoryProfileStore::Value(std::string()));
}

TEST_F(SettingsTest, SavePasswordOffStoresTheEmptyFormOnce) {
    {
        auto settings = Open();
        settings->m_strPassword = "pop secret";
    }
    auto settings = Open();
    EXPECT_EQ(settings->StoredPassword(*FindSetting("POP", "Password")), EStoredPassword::READABLE);
    settings->m_bSavePassword = false;
    EXPECT_TRUE(settings->WriteProfile());
    const auto stored = std::get<std::string>(*m_store.Find("Settings\\POP", "Password"));
    EXPECT_EQ(m_cipher.TryDecode(stored), "");
    // Only the stored copy is emptied. The running program keeps the password it has and can go on
    // using it until it ends.
    EXPECT_EQ(settings->m_strPassword, "pop secret");
    m_store.ClearJournal();
    settings->WriteProfile();
    // The member still holds "pop secret" while the store holds the empty form. That difference
    // must not count as a new change, or each write would store the password entry again.
    EXPECT_EQ(Accesses(m_store, true, "Settings"), Names());
}

TEST_F(SettingsTest, AnIntervalOutOfRangeReadsAsTheDefault) {
    // "-5" as a hand-edited file holds it, and the 32-bit patterns of 2^31 and up.
    for (const std::int32_t nStored : {-5, -1, -2147483647 - 1}) {
        // The lowest value in the list is spelled -2147483647 - 1 because 2147483648 does not fit
        // an int: negating it would give a wider type, and the list would no longer have a single
        // one.
        m_store.WriteProfileInt("Settings\\Checking", "Update Interval", nStored);
        m_store.WriteProfileInt("Settings\\Remote Access", "Dial-Up Interval", nStored);
        auto settings = Open();
        EXPECT_EQ(settings->m_dwUpdateInterval, 300u) << nStored;
        EXPECT_EQ(settings->m_dwDialUpInterval, 60u) << nStored;
    }
    // The highest value that is still positive as a signed 32-bit integer, and so the last one
    // accepted.
    m_store.WriteProfileInt("Settings\\Checking", "Update Interval", 2147483647);
    EXPECT_EQ(Open()->m_dwUpdateInterval, 2147483647u);
}

// The record with a keyring of the test's own.
class SettingsKeyringTest : public ::testing::Test {
protected:
    std::unique_ptr<CSettings> Open(std::uint32_t profile = 0) {
        // The fourth argument is what sets this fixture apart from SettingsTest: with a keyring at
        // hand, the record can choose where the passwords go.
        return std::make_unique<CSettings>(m_store, m_key, profile, &m_keyring);
    }

    CMemoryProfileStore m_store;
    CPasswordCipher m_cipher{PHRASE};
    // Built from m_cipher, so it has to stay below it: members are initialised in the order of
    // their declaration.
    CFixedPasswordKey m_key{m_cipher};
    CMemorySecretStore m_keyring;
};

TEST_F(SettingsKeyringTest, ANewProfileKeepsItsPasswordsInTheKeyringWhenOneAnswers) {
    {
        auto settings = Open(3);
        // The choice is made on loading and can be seen before anything is written.
        EXPECT_EQ(settings->m_strPasswordStore, "keyring");
        settings->m_strServerName = "pop.example.org";
        settings->m_strUserName = "alice";
        settings->m_strPassword = "pop secret";
        settings->m_strServiceName = "VPN";
        settings->m_strDialUpPassword = "dial secret";
        EXPECT_TRUE(settings->WriteProfile());
    }
    // An item is named after the account: user, server and port for POP3, the service name for
    // dial-up. The profile number is added except for profile 0. The port is 995 because the
    // profile uses TLS and sets no port of its own.
    EXPECT_EQ(m_keyring.Items(), (std::map<std::string, std::string>{
                                     {"alice@pop.example.org:995 (profile 3)", "pop secret"},
                                     {"VPN (profile 3)", "dial secret"}}));
    // Not even an empty entry is left in the store, since this password has not been there at any
    // time.
    EXPECT_FALSE(m_store.Find("Settings_3\\POP", "Password").has_value());
    EXPECT_EQ(m_store.Find("Settings_3\\POP", "Password Store"),
              CMemoryProfileStore::Value(std::string("keyring")));
    auto settings = Open(3);
    EXPECT_EQ(settings->m_strPassword, "pop secret");
    EXPECT_EQ(settings->m_strDialUpPassword, "dial secret");

    // Without a keyring, and with a password already enciphered, a new profile uses the file.
    m_keyring.SetRefuse(true);
    EXPECT_EQ(Open(4)->m_strPasswordStore, "file");
    m_keyring.SetRefuse(false);
    // An enciphered password is there but no "Password Store" entry, as in a profile from before
    // the choice existed. Taking the keyring here would look for the password where it is not.
    m_store.WriteProfileString("Settings_5\\POP", "Password", m_cipher.Encode("old"));
    EXPECT_EQ(Open(5)->m_strPasswordStore, "file");
    EXPECT_EQ(Open(5)->m_strPassword, "old");
}

TEST_F(SettingsKeyringTest, ProfilesWithTheSameUserOnOtherServersAreKeptApart) {
    for (const auto& [profile, server] :
         {std::pair<std::uint32_t, const char*>{0, "pop.one.example"}, {1, "pop.two.example"}}) {
        auto settings = Open(profile);
        settings->m_strServerName = server;
        settings->m_strUserName = "alice";
        // STLS begins on the plain port, so these items are named with 110 instead of 995.
        settings->m_nSecurity = SECURITY_STLS;
        settings->m_strPassword = std::string("secret for ") + server;
    }
    EXPECT_EQ(m_keyring.Items().at("alice@pop.one.example:110"), "secret for pop.one.example");
    // The user is the same in both profiles; the server and the profile number keep the two items
    // apart. A name made from the user alone would let the second password overwrite the first.
    EXPECT_EQ(m_keyring.Items().at("alice@pop.two.example:110 (profile 1)"),
              "secret for pop.two.example");
    EXPECT_EQ(Open(0)->m_strPassword, "secret for pop.one.example");
    EXPECT_EQ(Open(1)->m_strPassword, "secret for pop.two.example");
}

TEST_F(SettingsKeyringTest, MovingBetweenFileAndKeyringLosesNothing) {
    // Set beforehand, because a new profile would choose the keyring by itself and there would be
    // nothing to move.
    m_store.WriteProfileString("Settings\\POP", "Password Store", "file");
    {
        auto settings = Open();
        settings->m_strUserName = "alice";
        settings->m_strServerName = "pop.example.org";
        settings->m_strPassword = "pop secret";
        settings->m_strDialUpPassword = "dial secret";
    }
    EXPECT_TRUE(m_keyring.Items().empty());
    {
        auto settings = Open();
        // Neither password changes in this run. The new place alone must make WriteProfile carry
        // both of them over, reading them from the file and storing them in the keyring.
        settings->m_strPasswordStore = "keyring";
        EXPECT_TRUE(settings->WriteProfile()) << settings->WriteProblem();
    }
    EXPECT_EQ(m_keyring.Items().size(), 2u);
    // After a move the entries stay in the file with an empty value, so no enciphered copy is left
    // behind.
    EXPECT_EQ(m_store.Find("Settings\\POP", "Password"), CMemoryProfileStore::Value(""));
    EXPECT_EQ(m_store.Find("Settings\\Remote Access", "Password"), CMemoryProfileStore::Value(""));
    {
        auto settings = Open();
        EXPECT_EQ(settings->m_strPassword, "pop secret");
        EXPECT_EQ(settings->m_strDialUpPassword, "dial secret");
        settings->m_strPasswordStore = "file";
        EXPECT_TRUE(settings->WriteProfile()) << settings->WriteProblem();
    }
    // The way back takes the items out of the keyring as well, so a password is in one place at a
    // time.
    EXPECT_TRUE(m_keyring.Items().empty());
    auto settings = Open();
    EXPECT_EQ(settings->m_strPasswordStore, "file");
    EXPECT_EQ(settings->m_strPassword, "pop secret");
    EXPECT_EQ(settings->m_strDialUpPassword, "dial secret");
}

TEST_F(SettingsKeyringTest, TheSignInsRefreshTokenIsKeptAndMovedLikeAPassword) {
    {
        auto settings = Open();
        settings->m_strServerName = "pop.gmail.com";
        settings->m_strUserName = "alice@gmail.com";
        settings->m_bSavePassword = false;  // concerns the POP3 password only
        settings->m_strOAuthRefreshToken = "rt-secret";
        EXPECT_TRUE(settings->WriteProfile());
    }
    EXPECT_EQ(m_keyring.Items(), (std::map<std::string, std::string>{
                                     {"OAuth alice@gmail.com@pop.gmail.com:995", "rt-secret"}}));
    EXPECT_FALSE(m_store.Find("Settings\\OAuth", "Refresh Token").has_value());
    {
        auto settings = Open();
        EXPECT_EQ(settings->m_strOAuthRefreshToken, "rt-secret");
        // The token has to follow the same switch as the passwords: out of the keyring and into
        // the file, enciphered, although it was not changed in this run.
        settings->m_strPasswordStore = "file";
        EXPECT_TRUE(settings->WriteProfile());
    }
    EXPECT_TRUE(m_keyring.Items().empty());
    const auto stored = m_store.Find("Settings\\OAuth", "Refresh Token");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(m_cipher.Decode(std::get<std::string>(*stored)), "rt-secret");
    auto settings = Open();
    EXPECT_EQ(settings->m_strOAuthRefreshToken, "rt-secret");
    // Never set from text given on a command line.
    EXPECT_EQ(ParseSetting(*settings, *FindSetting("OAuth", "Refresh Token"), "x"),
              ESetResult::PASSWORD);
}

TEST_F(SettingsKeyringTest, AMoveThatFailsForOnePasswordLeavesBothWhereTheyWere) {
    m_store.WriteProfileString("Settings\\POP", "Password Store", "file");
    {
        auto settings = Open();
        settings->m_strUserName = "alice";
        settings->m_strServerName = "pop.example.org";
        settings->m_strPassword = "pop secret";
        settings->m_strDialUpPassword = "dial secret";
    }
    // The dial-up password gets into the keyring, the POP3 one (written last) does not.
    m_keyring.RefuseKey("alice@pop.example.org:995");
    {
        auto settings = Open();
        settings->m_strPasswordStore = "keyring";
        // By the time the POP3 password is refused, the dial-up one has already been accepted. The
        // move has to be given up as a whole, because a single "Password Store" value speaks for
        // both.
        EXPECT_FALSE(settings->WriteProfile());
    }
    m_keyring.RefuseKey("");
    auto settings = Open();
    // The stored choice is still "file", and both passwords are found there. The entries in the
    // file must therefore not be emptied before every password has arrived in the keyring.
    EXPECT_EQ(settings->m_strPasswordStore, "file");
    EXPECT_EQ(settings->m_strPassword, "pop secret");
    EXPECT_EQ(settings->m_strDialUpPassword, "dial secret");
}

TEST_F(SettingsKeyringTest, AKeyringThatRefusesKeepsThePasswordsWhereTheyAre) {
    m_store.WriteProfileString("Settings\\POP", "Password Store", "file");
    {
        auto settings = Open();
        settings->m_strPassword = "pop secret";
    }
    // The stored text itself is kept for comparison, which is stricter than comparing the
    // deciphered password: it shows that the entry was not replaced.
    const auto enciphered = m_store.Find("Settings\\POP", "Password");
    m_keyring.SetRefuse(true);
    {
        auto settings = Open();
        settings->m_strPasswordStore = "keyring";
        EXPECT_FALSE(settings->WriteProfile());
        // The problem text passes on the reason given by the keyring, so the user sees more than
        // that the write failed.
        EXPECT_NE(settings->WriteProblem().find("the desktop keyring did not answer: refused"),
                  std::string::npos)
            << settings->WriteProblem();
        // The member goes back to "file" as well. If it kept "keyring", the running program would
        // show a place where the passwords are not.
        EXPECT_EQ(settings->m_strPasswordStore, "file");
    }
    EXPECT_EQ(m_store.Find("Settings\\POP", "Password"), enciphered);
    EXPECT_EQ(m_store.Find("Settings\\POP", "Password Store"),
              CMemoryProfileStore::Value(std::string("file")));

    // In the keyring: one that does not answer gives no password and keeps what it holds; a
    // new password is refused, never written to the file instead.
    m_keyring.SetRefuse(false);
    // Written straight into the store, so no move takes place and the enciphered text stays in the
    // file. It serves below to show that the file is left alone.
    m_store.WriteProfileString("Settings\\POP", "Password Store", "keyring");
    // The item name of a profile without user and server on the TLS port. It is written before the
    // keyring is made to refuse, since a refusing one would not take it.
    m_keyring.Write("@:995", "in the keyring");
    m_keyring.SetRefuse(true);
    auto settings = Open();
    const auto* pPop = FindSetting("POP", "Password");
    // Unreadable, not absent: a caller that took this for "no password" could replace the item
    // that the keyring still holds.
    EXPECT_EQ(settings->StoredPassword(*pPop), EStoredPassword::UNREADABLE);
    EXPECT_EQ(settings->UnreadableText(*pPop),
              "unknown: the desktop keyring did not answer: refused for the test");
    EXPECT_EQ(settings->m_strPassword, "");
    settings->m_strPassword = "typed";
    EXPECT_FALSE(settings->WriteProfile());
    EXPECT_EQ(m_store.Find("Settings\\POP", "Password"), enciphered);
    m_keyring.SetRefuse(false);
    // The failed write has left the old item as it was, and the typed password is still waiting in
    // the record.
    EXPECT_EQ(m_keyring.Items().at("@:995"), "in the keyring");
    // Once it answers again the waiting change is stored.
    EXPECT_TRUE(settings->WriteProfile());
    EXPECT_EQ(m_keyring.Items().at("@:995"), "typed");
}

TEST_F(SettingsTest, FailedWritesChangeNothingAndAreRetried) {
    auto settings = Open();
    settings->m_strServerName = "pop.example.org";
    m_store.SetFailWrites(true);
    settings->WriteProfile();
    // A failed write does not roll the member back: what the user entered stays in the record.
    EXPECT_EQ(settings->m_strServerName, "pop.example.org");
    EXPECT_TRUE(m_store.Sections().empty());
    m_store.SetFailWrites(false);
    // The change is still pending, because a value counts as stored only once the store has taken
    // it. No new assignment is needed for the second try.
    settings->WriteProfile();
    EXPECT_EQ(m_store.Find("Settings\\POP", "Server Name"),
              CMemoryProfileStore::Value(std::string("pop.example.org")));
}

TEST_F(SettingsTest, PasswordMembersDelegateToTheCipher) {
    auto settings = Open();
    // Checked in both directions: the cipher reads what the record enciphers, and the record reads
    // what the cipher enciphers.
    const std::string stored = settings->EncodePassword("pw");
    EXPECT_EQ(m_cipher.Decode(stored), "pw");
    EXPECT_EQ(settings->DecodePassword(m_cipher.Encode("pw2")), "pw2");
}

// The same record on a real settings file, as start-up builds it.
class SettingsFileTest : public ::testing::Test {
protected:
    // Each call builds a new store on the same file, which acts as a restart of the program. It
    // also destroys the store of the call before, and a record writes to its store when it is
    // destroyed, so the earlier record must be gone first: one record at a time.
    std::unique_ptr<CSettings> Open(std::uint32_t profile = 0) {
        m_pStore = std::make_unique<CQSettingsProfileStore>((m_dir / "Larkbell.conf").string());
        return std::make_unique<CSettings>(*m_pStore, m_cipher, profile);
    }

    // Declared first and so destroyed last: the store is closed before the directory object goes
    // away.
    CTempDir m_dir;
    CPasswordCipher m_cipher{PHRASE};
    std::unique_ptr<CQSettingsProfileStore> m_pStore;
};

TEST_F(SettingsFileTest, SavePasswordDecidesWhetherThePasswordSurvivesARestart) {
    {
        auto settings = Open();
        settings->m_strPassword = "typed in the options";
        settings->m_strDialUpPassword = "dial";
    }
    // This temporary record ends with the statement, so the next Open can replace its store.
    EXPECT_EQ(Open()->m_strPassword, "typed in the options");
    {
        auto settings = Open();
        settings->m_bSavePassword = false;
        settings->WriteProfile();
        EXPECT_EQ(settings->m_strPassword, "typed in the options");
    }
    auto settings = Open();
    // The new run finds no POP3 password, but the dial-up one is there: "Save Password" has no say
    // over it.
    EXPECT_EQ(settings->m_strPassword, "");
    EXPECT_EQ(settings->m_strDialUpPassword, "dial");
    const std::string stored = m_pStore->GetProfileString("Settings\\POP", "Password", "");
    // Read through the store that the latest Open made. The entry is the enciphered empty
    // password, as long as that of the real ones.
    EXPECT_EQ(stored.size(), 51u);
    EXPECT_EQ(m_cipher.Decode(stored), "");
}

TEST_F(SettingsFileTest, ShapedTextsSurviveRuns) {
    {
        auto settings = Open(2);
        // All three hold commas, and QSettings takes an unquoted comma in a file for a list
        // separator. Each text must come back whole. "1,2" also has fewer numbers than the default
        // position and is kept as given.
        settings->m_strWindowPosition = "-5,-3,800,600";
        settings->m_strListViewPosition = "1,2";
        settings->m_strListViewFont = "DejaVu Sans, Book,-13";
    }
    // The first round reads what was written above, the second what is left after a run that
    // changed nothing.
    for (int run = 0; run < 2; ++run) {
        auto settings = Open(2);
        EXPECT_EQ(settings->m_strWindowPosition, "-5,-3,800,600");
        EXPECT_EQ(settings->m_strListViewPosition, "1,2");
        EXPECT_EQ(settings->m_strListViewFont, "DejaVu Sans, Book,-13");
    }
    auto settings = Open(0);
    EXPECT_EQ(settings->m_strListViewPosition, "116,77,205,81");
    EXPECT_EQ(settings->m_strListViewFont, "Arial,-12,0,400,0");
}

TEST(SettingDescriptor, FindsValuesWithoutRegardToCase) {
    const auto* pop = FindSetting("pop", "PASSWORD");
    const auto* dial = FindSetting("Remote Access", "Password");
    ASSERT_NE(pop, nullptr);
    ASSERT_NE(dial, nullptr);
    // Two settings have the name "Password"; the group is what tells them apart.
    EXPECT_NE(pop, dial);
    // The descriptor gives the group in its own spelling, not in that of the request.
    EXPECT_EQ(std::string(pop->pszGroup), "POP");
    // Only the case is ignored. A space left out is another name, and a full section path on the
    // next line is not a group.
    EXPECT_EQ(FindSetting("Checking", "Updateinterval"), nullptr);
    EXPECT_EQ(FindSetting("Settings\\POP", "Server Name"), nullptr);
    EXPECT_STREQ(SettingKindName(FindSetting("Checking", "Update Interval")->kind), "unsigned");
    EXPECT_STREQ(SettingKindName(FindSetting("POP", "Port")->kind), "int");
    EXPECT_STREQ(SettingKindName(FindSetting("Notify", "Play Wave")->kind), "flag");
    EXPECT_STREQ(SettingKindName(FindSetting("Logging", "Filename")->kind), "text");
    EXPECT_STREQ(SettingKindName(pop->kind), "password");
}

TEST_F(SettingsTest, TextAccessChecksStrictly) {
    auto settings = Open();
    // The cases run from top to bottom on one record, so pszAfter of a refused text is the last
    // accepted value of that setting. "2147483648", for example, leaves the 2147483647 set by the
    // case before it.
    const struct {
        const char* pszGroup;
        const char* pszName;
        const char* pszText;
        // The reason depends on the kind of setting. "-1" is no number for the unsigned interval,
        // which takes digits alone, but for the port, an int, it is a number outside the range.
        ESetResult result;
        const char* pszAfter;  // the formatted value afterwards
    } cases[] = {
        {"Checking", "Update Interval", "120", ESetResult::OK, "120"},
        {"Checking", "Update Interval", "2147483647", ESetResult::OK, "2147483647"},
        // Stored as a 32-bit pattern, 2^31 and up would read back as negative numbers.
        {"Checking", "Update Interval", "2147483648", ESetResult::OUT_OF_RANGE, "2147483647"},
        {"Checking", "Update Interval", "4294967295", ESetResult::OUT_OF_RANGE, "2147483647"},
        {"Checking", "Update Interval", "-1", ESetResult::NOT_A_NUMBER, "2147483647"},
        {"Checking", "Update Interval", "+5", ESetResult::NOT_A_NUMBER, "2147483647"},
        {"Checking", "Update Interval", " 5", ESetResult::NOT_A_NUMBER, "2147483647"},
        {"Checking", "Update Interval", "5 ", ESetResult::NOT_A_NUMBER, "2147483647"},
        {"Checking", "Update Interval", "0x10", ESetResult::NOT_A_NUMBER, "2147483647"},
        {"Checking", "Update Interval", "", ESetResult::NOT_A_NUMBER, "2147483647"},
        {"Checking", "Update Interval", "99999999999999999999999", ESetResult::OUT_OF_RANGE,
         "2147483647"},
        {"POP", "Port", "995", ESetResult::OK, "995"},
        {"POP", "Port", "65536", ESetResult::OUT_OF_RANGE, "995"},
        {"POP", "Port", "-1", ESetResult::OUT_OF_RANGE, "995"},
        {"POP", "Port", "-", ESetResult::NOT_A_NUMBER, "995"},
        {"POP", "Security", "1", ESetResult::OK, "1"},
        {"POP", "Security", "3", ESetResult::OUT_OF_RANGE, "1"},
        {"Checking", "Auto Notify", "1", ESetResult::OK, "1"},
        {"Checking", "Auto Notify", "2", ESetResult::OUT_OF_RANGE, "1"},
        {"Checking", "Auto Notify", "yes", ESetResult::NOT_A_NUMBER, "1"},
        {"Checking", "Auto Notify", "0", ESetResult::OK, "0"},
        {"POP", "Server Name", " pop.example.org ", ESetResult::OK, " pop.example.org "},
        {"POP", "Server Name", "", ESetResult::OK, ""},
        {"POP", "Server Name", "caf\xc3\xa9", ESetResult::OK, "caf\xc3\xa9"},
        // Latin-1, a stray continuation byte, an overlong "/", a surrogate, past U+10FFFF.
        {"POP", "Server Name", "caf\xe9", ESetResult::NOT_UTF8, "caf\xc3\xa9"},
        {"POP", "Server Name", "\x80", ESetResult::NOT_UTF8, "caf\xc3\xa9"},
        {"POP", "Server Name", "\xc0\xaf", ESetResult::NOT_UTF8, "caf\xc3\xa9"},
        {"POP", "Server Name", "\xed\xa0\x80", ESetResult::NOT_UTF8, "caf\xc3\xa9"},
        {"POP", "Server Name", "\xf4\x90\x80\x80", ESetResult::NOT_UTF8, "caf\xc3\xa9"},
        {"POP", "Server Name", "\xf0\x9f\x93\xab", ESetResult::OK, "\xf0\x9f\x93\xab"},
    };
    for (const auto& testCase : cases) {
        const auto* descriptor = FindSetting(testCase.pszGroup, testCase.pszName);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(ParseSetting(*settings, *descriptor, testCase.pszText), testCase.result)
            << testCase.pszName << " = '" << testCase.pszText << "'";
        // Checked after refused texts too: a failed ParseSetting must leave the old value whole,
        // not half replaced.
        EXPECT_EQ(FormatSetting(*settings, *descriptor), testCase.pszAfter) << testCase.pszName;
    }
}

TEST_F(SettingsTest, PasswordsAreNotGivenOrTakenAsText) {
    auto settings = Open();
    settings->m_strPassword = "secret";
    const auto* descriptor = FindSetting("POP", "Password");
    // No value at all, not an empty text, so a caller can tell a withheld password from an empty
    // one.
    EXPECT_EQ(FormatSetting(*settings, *descriptor), std::nullopt);
    EXPECT_EQ(ParseSetting(*settings, *descriptor, "other"), ESetResult::PASSWORD);
    EXPECT_EQ(settings->m_strPassword, "secret");
}

TEST_F(SettingsTest, RegistrationPublishesTheRecord) {
    auto settings = Open();
    {
        CSettingsRegistration registration(*settings);
        // The addresses are compared: GetSettings gives out the registered record itself, not a
        // copy, so changes made through it reach the record that will be stored.
        EXPECT_EQ(&GetSettings(), settings.get());
    }
    auto other = Open(1);
    // Possible only because the first registration ended with the inner scope. While one is alive,
    // a second stops the program, as the last death test shows.
    CSettingsRegistration registration(*other);
    EXPECT_EQ(&GetSettings(), other.get());
}

TEST(SettingsDeathTest, GetSettingsWithoutARecordStops) {
    // In this style GoogleTest starts the test program again for the death test and runs only this
    // test in it, instead of going on from a fork of the current process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(GetSettings(), "no settings record is registered");
}

TEST(SettingsDeathTest, SecondRegistrationStops) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    CMemoryProfileStore store;
    CPasswordCipher cipher(PHRASE);
    CSettings first(store, cipher, 0);
    CSettings second(store, cipher, 1);
    CSettingsRegistration registration(first);
    // The second registration is made in the child process, which must end with this message. In
    // the parent only the first one exists, and it is taken back normally.
    EXPECT_DEATH(CSettingsRegistration again(second), "second settings record");
}

}  // namespace

namespace {

// A settings file written by hand: a comment, a line without "=", a Latin-1 value, a value
// holding a comma and a NUL, a section of another program.
std::string HandWrittenSettings(const std::string& storedPassword) {
    // The NUL is joined on as a std::string of its own, because a C string would end there. The
    // stored password goes through IniTextOf, as it holds line breaks that would split its line.
    // "\xf6" ends before the "r", which is no hexadecimal digit.
    return "; my settings\n"
           "[Settings]\n"
           "POP\\Server%20Name=pop.example.org\n"
           "POP\\User%20Name=alice\n"
           "POP\\Save%20Password=1\n"
           "POP\\Password%20Store=file\n"
           "POP\\Security=2\n"
           "POP\\Password=" +
           IniTextOf(storedPassword) +
           "\n"
           "no equals sign here\n"
           "Notify\\Wave%20Filename=/home/j\xf6rg/ding.wav\n"
           "Remote%20Access\\Login=a,b" +
           std::string(1, '\0') +
           "c\n"
           "User%20Interface\\Window%20Position=1,2,3,4\n"
           "\n"
           "[Somebody Else]\n"
           "colour = \"blue\"\n";
}

class HandWrittenFileTest : public testing::Test {
protected:
    std::string Path() const { return (m_dir / "Larkbell.conf").string(); }

    CTempDir m_dir;
    const CPasswordCipher m_cipher{"the key phrase of the file test"};
    // Takes m_cipher, so it must stay below it in the class.
    CFixedPasswordKey m_key{m_cipher};
    CMemorySecretStore m_keyring;
};

}  // namespace

TEST_F(HandWrittenFileTest, StoringTheWindowsPlaceChangesThatLineAlone) {
    const std::string text = HandWrittenSettings(m_cipher.Encode("pop secret"));
    WriteWholeFile(Path(), text);
    {
        // The record is declared after the store and so is destroyed first, while the store can
        // still take its last write. The inner scope closes both before the file is read back.
        CQSettingsProfileStore store(Path());
        CSettings settings(store, m_key, 0, &m_keyring);
        EXPECT_EQ(settings.m_strPassword, "pop secret");
        settings.m_strWindowPosition = "10,20,640,480";
        EXPECT_TRUE(settings.WriteProfile()) << settings.WriteProblem();
    }
    std::string expected = text;
    // Replaces the seven characters of the old position. The new text is in quotes because of its
    // commas, though the old one stood without them. The rest has to match byte for byte, the
    // Latin-1 name, the NUL and the other program's section included.
    expected.replace(expected.find("1,2,3,4"), 7, "\"10,20,640,480\"");
    EXPECT_EQ(ReadWholeFile(Path()), expected);
}

TEST_F(HandWrittenFileTest, MovingThePasswordsChangesTheirLinesAlone) {
    const std::string stored = m_cipher.Encode("pop secret");
    const std::string text = HandWrittenSettings(stored);
    WriteWholeFile(Path(), text);
    {
        CQSettingsProfileStore store(Path());
        CSettings settings(store, m_key, 0, &m_keyring);
        settings.m_strPasswordStore = PASSWORD_STORE_KEYRING;
        EXPECT_TRUE(settings.WriteProfile()) << settings.WriteProblem();
    }
    // The name comes from the values in the file: user, server and, for its TLS setting, port 995.
    EXPECT_EQ(m_keyring.Items().at("alice@pop.example.org:995"), "pop secret");
    std::string expected = text;
    // Skips the six characters of "Store=" and replaces the four of "file".
    expected.replace(expected.find("Store=file") + 6, 4, "keyring");
    const std::string passwordLine = "POP\\Password=" + IniTextOf(stored) + "\n";
    // The line stays in its place with an empty value. It is looked up as a whole, with its line
    // break, so that no part of the enciphered text can be left over.
    expected.replace(expected.find(passwordLine), passwordLine.size(), "POP\\Password=\n");
    EXPECT_EQ(ReadWholeFile(Path()), expected);
}

TEST_F(SettingsTest, AProfileWithoutSecurityReadsAsTheEarlierProgramUsedIt) {
    // Without a "Security" entry the server name decides. A profile that has a server reads as no
    // security, an empty one as TLS, and the item key follows with port 110 or 995.
    const struct {
        const char* pszCase;
        const char* pszServer;
        int nRead;
        const char* pszItemKey;
    } cases[] = {
        {"a profile of the earlier program", "pop.example.org", SECURITY_NONE,
         "@pop.example.org:110"},
        {"a new profile", "", SECURITY_TLS, "@:995"},
    };
    for (const auto& profile : cases) {
        CMemoryProfileStore store;
        // Writes nothing for the new profile, whose store has to be empty when the record is
        // opened.
        if (*profile.pszServer != '\0') {
            store.WriteProfileString("Settings\\POP", "Server Name", profile.pszServer);
        }
        const CPasswordCipher cipher("phrase");
        {
            CSettings settings(store, cipher, 0);
            EXPECT_EQ(settings.m_nSecurity, profile.nRead) << profile.pszCase;
            EXPECT_EQ(settings.PasswordItemKey(*FindSetting(SECTION_POP, "Password")),
                      profile.pszItemKey);
            // Reading alone writes nothing; the first write stores it.
            EXPECT_TRUE(settings.WriteProfile());
            EXPECT_FALSE(store.Find("Settings\\POP", "Security").has_value());
            // Any change would do to cause a write, but for the new profile this one matters most:
            // with a server name and no "Security" entry, the next start would take it for an old
            // profile and read no security instead of TLS.
            settings.m_strServerName = "mail.example.net";
            EXPECT_TRUE(settings.WriteProfile());
        }
        EXPECT_EQ(store.Find("Settings\\POP", "Security"),
                  CMemoryProfileStore::Value(profile.nRead))
            << profile.pszCase;
        // A second start must agree with the first, now by the stored value and no longer by the
        // rule for an absent one.
        CSettings again(store, cipher, 0);
        EXPECT_EQ(again.m_nSecurity, profile.nRead) << profile.pszCase;
    }
}

TEST_F(SettingsTest, ASecurityStoredMeanwhileByAnotherProcessIsKept) {
    m_store.WriteProfileString("Settings\\POP", "Server Name", "pop.example.org");
    auto settings = Open();
    EXPECT_EQ(settings->m_nSecurity, SECURITY_NONE);
    // Stands for the other process: written straight to the store after the record was loaded, so
    // the record still has SECURITY_NONE.
    m_store.WriteProfileInt("Settings\\POP", "Security", SECURITY_STLS);
    // A change elsewhere, which makes WriteProfile write and with it fill in an absent "Security".
    settings->m_bToolbar = !settings->m_bToolbar;
    EXPECT_TRUE(settings->WriteProfile());
    // The entry has to be looked for again at the time of writing. Going by what was absent on
    // loading would put the record's SECURITY_NONE over the other process's choice.
    EXPECT_EQ(m_store.Find("Settings\\POP", "Security"), CMemoryProfileStore::Value(SECURITY_STLS));
}
