#include "settings/settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "settings/memory_profile_store.h"
#include "settings/qsettings_profile_store.h"
#include "settings/setting_descriptor.h"
#include "support/temp_dir.h"

namespace {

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
    {"Checking", "Auto Notify"},
    {"Checking", "Update Interval"},
    {"Checking", "Check On Startup"},
    {"Checking", "Remember Seen Mail"},
    {"Logging", "Filename"},
    {"Logging", "Logging"},
    {"Logging", "Verbose"},
    {"User Interface", "Message Box On Errors"},
    {"User Interface", "Start Hidden"},
    {"User Interface", "Toolbar"},
    {"User Interface", "Statusbar"},
    {"User Interface", "ListView Position"},
    {"User Interface", "ListView Font"},
    {"User Interface", "Window Position"},
};

Names Accesses(const CMemoryProfileStore& store, bool bWrites, const std::string& top) {
    Names names;
    for (const auto& access : store.Journal()) {
        const bool bWrite = access.kind == CMemoryProfileStore::SAccess::WRITE_INT ||
                            access.kind == CMemoryProfileStore::SAccess::WRITE_STRING;
        if (bWrite == bWrites) {
            EXPECT_EQ(access.section.substr(0, top.size() + 1), top + "\\");
            names.emplace_back(access.section.substr(top.size() + 1), access.name);
        }
    }
    return names;
}

class SettingsTest : public ::testing::Test {
protected:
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
    EXPECT_EQ(s.m_nPort, 0);
    EXPECT_EQ(s.m_strCaFile, "");
    EXPECT_EQ(s.m_dwUpdateInterval, 60u);
    EXPECT_FALSE(s.m_bAutoNotify);
    EXPECT_FALSE(s.m_bCheckOnStartup);
    EXPECT_TRUE(s.m_bMessageBoxOnErrors);
    EXPECT_FALSE(s.m_bStartHidden);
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
    auto settings = Open(3);
    EXPECT_EQ(Accesses(m_store, false, "Settings_3"), READ_ORDER);

    m_store.ClearJournal();
    settings->WriteProfile();
    Names writeOrder = READ_ORDER;
    writeOrder.erase(writeOrder.begin() + 2);
    writeOrder.emplace_back("POP", "Password");
    EXPECT_EQ(Accesses(m_store, true, "Settings_3"), writeOrder);
    EXPECT_EQ(m_store.FlushCount(), 1);
}

TEST_F(SettingsTest, FirstWriteFillsTheSixGroupsWithTypedValues) {
    Open().reset();
    EXPECT_EQ(m_store.Sections(),
              (std::vector<std::string>{"Settings\\Checking", "Settings\\Logging",
                                        "Settings\\Notify", "Settings\\POP",
                                        "Settings\\Remote Access", "Settings\\User Interface"}));
    for (const auto& [group, name] : READ_ORDER) {
        auto value = m_store.Find("Settings\\" + group, name);
        ASSERT_TRUE(value.has_value()) << group << " " << name;
        const auto* descriptor = FindSetting(group, name);
        ASSERT_NE(descriptor, nullptr);
        const bool bText =
            descriptor->kind == ESettingKind::TEXT || descriptor->kind == ESettingKind::PASSWORD;
        EXPECT_EQ(std::holds_alternative<std::string>(*value), bText) << name;
    }
    EXPECT_EQ(m_store.Find("Settings\\Checking", "Update Interval"),
              CMemoryProfileStore::Value(60));
    EXPECT_EQ(m_store.Find("Settings\\User Interface", "Toolbar"), CMemoryProfileStore::Value(1));
}

TEST_F(SettingsTest, ProfileNumberNamesTheTopSection) {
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
        m_store.ClearJournal();
        settings->WriteProfile();
        EXPECT_EQ(m_store.Journal().front().section, std::string(top) + "\\POP");
    }
}

TEST_F(SettingsTest, ProfilesDoNotSeeEachOther) {
    {
        auto first = Open(0);
        auto fifth = Open(5);
        first->m_strServerName = "pop.zero.example";
        first->m_dwUpdateInterval = 30;
        fifth->m_strServerName = "pop.five.example";
    }
    EXPECT_EQ(Open(0)->m_strServerName, "pop.zero.example");
    EXPECT_EQ(Open(5)->m_strServerName, "pop.five.example");
    EXPECT_EQ(Open(5)->m_dwUpdateInterval, 60u);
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
        EXPECT_EQ(stored.size(), 51u);
        EXPECT_EQ(stored.find("secret"), std::string::npos);
    }
}

TEST_F(SettingsTest, WrongTypesAndRangesReadAsDefaults) {
    m_store.WriteProfileString("Settings\\Checking", "Update Interval", "120");
    m_store.WriteProfileInt("Settings\\POP", "Server Name", 5);
    m_store.WriteProfileString("Settings\\POP", "Password", "not a stored text");
    m_store.WriteProfileInt("Settings\\POP", "Security", 3);
    m_store.WriteProfileInt("Settings\\POP", "Port", 65536);
    m_store.WriteProfileInt("Settings\\User Interface", "Toolbar", 0);
    m_store.WriteProfileInt("Settings\\Logging", "Logging", 5);
    m_store.WriteProfileInt("Settings\\Remote Access", "Dial-Up Interval", -1);
    auto settings = Open();
    EXPECT_EQ(settings->m_dwUpdateInterval, 60u);
    EXPECT_EQ(settings->m_strServerName, "");
    EXPECT_EQ(settings->m_strPassword, "");
    EXPECT_EQ(settings->m_nSecurity, SECURITY_TLS);
    EXPECT_EQ(settings->m_nPort, 0);
    EXPECT_FALSE(settings->m_bToolbar);
    EXPECT_TRUE(settings->m_bLogging);
    EXPECT_EQ(settings->m_dwDialUpInterval, 4294967295u);

    settings->WriteProfile();
    EXPECT_EQ(m_store.Find("Settings\\Logging", "Logging"), CMemoryProfileStore::Value(1));
    EXPECT_EQ(m_store.Find("Settings\\Remote Access", "Dial-Up Interval"),
              CMemoryProfileStore::Value(-1));
}

TEST_F(SettingsTest, FailedWritesChangeNothingAndAreRetried) {
    auto settings = Open();
    settings->m_strServerName = "pop.example.org";
    m_store.SetFailWrites(true);
    settings->WriteProfile();
    EXPECT_EQ(settings->m_strServerName, "pop.example.org");
    EXPECT_TRUE(m_store.Sections().empty());
    m_store.SetFailWrites(false);
    settings->WriteProfile();
    EXPECT_EQ(m_store.Find("Settings\\POP", "Server Name"),
              CMemoryProfileStore::Value(std::string("pop.example.org")));
}

TEST_F(SettingsTest, PasswordMembersDelegateToTheCipher) {
    auto settings = Open();
    const std::string stored = settings->EncodePassword("pw");
    EXPECT_EQ(m_cipher.Decode(stored), "pw");
    EXPECT_EQ(settings->DecodePassword(m_cipher.Encode("pw2")), "pw2");
}

// The same record on a real settings file, as start-up builds it.
class SettingsFileTest : public ::testing::Test {
protected:
    std::unique_ptr<CSettings> Open(std::uint32_t profile = 0) {
        m_pStore = std::make_unique<CQSettingsProfileStore>((m_dir / "Larkbell.conf").string());
        return std::make_unique<CSettings>(*m_pStore, m_cipher, profile);
    }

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
    EXPECT_EQ(Open()->m_strPassword, "typed in the options");
    {
        auto settings = Open();
        settings->m_bSavePassword = false;
        settings->WriteProfile();
        EXPECT_EQ(settings->m_strPassword, "typed in the options");
    }
    auto settings = Open();
    EXPECT_EQ(settings->m_strPassword, "");
    EXPECT_EQ(settings->m_strDialUpPassword, "dial");
    const std::string stored = m_pStore->GetProfileString("Settings\\POP", "Password", "");
    EXPECT_EQ(stored.size(), 51u);
    EXPECT_EQ(m_cipher.Decode(stored), "");
}

TEST_F(SettingsFileTest, ShapedTextsSurviveRuns) {
    {
        auto settings = Open(2);
        settings->m_strWindowPosition = "-5,-3,800,600";
        settings->m_strListViewPosition = "1,2";
        settings->m_strListViewFont = "DejaVu Sans, Book,-13";
    }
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
    EXPECT_NE(pop, dial);
    EXPECT_EQ(std::string(pop->pszGroup), "POP");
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
    const struct {
        const char* pszGroup;
        const char* pszName;
        const char* pszText;
        ESetResult result;
        const char* pszAfter;  // the formatted value afterwards
    } cases[] = {
        {"Checking", "Update Interval", "120", ESetResult::OK, "120"},
        {"Checking", "Update Interval", "4294967295", ESetResult::OK, "4294967295"},
        {"Checking", "Update Interval", "4294967296", ESetResult::OUT_OF_RANGE, "4294967295"},
        {"Checking", "Update Interval", "-1", ESetResult::NOT_A_NUMBER, "4294967295"},
        {"Checking", "Update Interval", "+5", ESetResult::NOT_A_NUMBER, "4294967295"},
        {"Checking", "Update Interval", " 5", ESetResult::NOT_A_NUMBER, "4294967295"},
        {"Checking", "Update Interval", "5 ", ESetResult::NOT_A_NUMBER, "4294967295"},
        {"Checking", "Update Interval", "0x10", ESetResult::NOT_A_NUMBER, "4294967295"},
        {"Checking", "Update Interval", "", ESetResult::NOT_A_NUMBER, "4294967295"},
        {"Checking", "Update Interval", "99999999999999999999999", ESetResult::OUT_OF_RANGE,
         "4294967295"},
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
    };
    for (const auto& testCase : cases) {
        const auto* descriptor = FindSetting(testCase.pszGroup, testCase.pszName);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(ParseSetting(*settings, *descriptor, testCase.pszText), testCase.result)
            << testCase.pszName << " = '" << testCase.pszText << "'";
        EXPECT_EQ(FormatSetting(*settings, *descriptor), testCase.pszAfter) << testCase.pszName;
    }
}

TEST_F(SettingsTest, PasswordsAreNotGivenOrTakenAsText) {
    auto settings = Open();
    settings->m_strPassword = "secret";
    const auto* descriptor = FindSetting("POP", "Password");
    EXPECT_EQ(FormatSetting(*settings, *descriptor), std::nullopt);
    EXPECT_EQ(ParseSetting(*settings, *descriptor, "other"), ESetResult::PASSWORD);
    EXPECT_EQ(settings->m_strPassword, "secret");
}

TEST_F(SettingsTest, RegistrationPublishesTheRecord) {
    auto settings = Open();
    {
        CSettingsRegistration registration(*settings);
        EXPECT_EQ(&GetSettings(), settings.get());
    }
    auto other = Open(1);
    CSettingsRegistration registration(*other);
    EXPECT_EQ(&GetSettings(), other.get());
}

TEST(SettingsDeathTest, GetSettingsWithoutARecordStops) {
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
    EXPECT_DEATH(CSettingsRegistration again(second), "second settings record");
}

}  // namespace
