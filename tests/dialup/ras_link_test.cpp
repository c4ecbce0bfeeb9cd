// SPDX-License-Identifier: GPL-3.0-or-later
// The binding against a NetworkManager stand-in on a private system bus. The process has no
// application object, as the window-less program: the link makes its own.
#include "dialup/ras_link.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <utility>

#include "dialup/nm_stand_in.h"
#include "platform/headless_loop.h"
#include "support/recording_program_starter.h"
#include "support/temp_dir.h"

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// The dial notifications that reached a window.
class CDialEvents final : public IWindowProc {
public:
    // Keeps wParam as the dial state and lParam as the error, so a dial that succeeded ends with
    // {RASCS_CONNECTED, 0}. Other messages are ignored.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_RASDIALEVENT) {
            m_events.emplace_back(static_cast<DWORD>(wParam), static_cast<DWORD>(lParam));
        }
        return 0;
    }
    std::vector<std::pair<DWORD, DWORD>> m_events;
};

// Gives each test its own service, a bound link and a window on a headless loop. Dial hands the
// loop and the window to the link, the link posts WM_RASDIALEVENT there, and WaitForEvents pumps
// the loop until CDialEvents has stored enough of them. Tests then compare those events with the
// calls the service logged.
class RasLinkTest : public testing::Test {
protected:
    // The service has to be on the bus before Load, which otherwise gives RASLINK_NO_LIBRARY. A
    // failed assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(m_nm.Start());
        ASSERT_EQ(m_link.Load(), RASLINK_OK);
    }

    // Dials `entry` with `user` and `password`; the handle, 0 when the dial did not start.
    HRASCONN Dial(const std::string& entry, const std::string& user = "",
                  const std::string& password = "") {
        SRasDialParams params;
        params.strEntryName = entry;
        params.strCallbackNumber = "*";
        params.strUserName = user;
        params.strPassword = password;
        params.strDomain = "*";
        // Starts at 0 so that a dial refused before a handle is assigned returns 0. The result
        // code goes to m_dwDialResult, which tests check beside the handle.
        HRASCONN connection = 0;
        m_dwDialResult = m_link.Dial(params, m_loop, m_hWindow, connection);
        return connection;
    }

    // Handles messages until the window has `count` notifications.
    void WaitForEvents(std::size_t count) {
        // Waits for at least `count`, as more than one notification may arrive in a pass. A test
        // that needs the exact number compares the whole list or its size afterwards.
        m_loop.PumpUntil([&] { return m_window.m_events.size() >= count; });
    }

    DWORD Connections() {
        DWORD count = 0;
        EXPECT_EQ(m_link.EnumConnections(count), 0u);
        return count;
    }

    // The order of the members matters: the link needs the address of the bus and the starter, the
    // loop needs the clock, and the window handle needs both loop and window. Members are built
    // from top to bottom and destroyed in reverse.
    CNetworkManagerStandIn m_nm;
    CRecordingProgramStarter m_starter;
    CRasLink m_link{m_nm.Address(), m_starter};
    CFakeTickClock m_clock{1000};
    CHeadlessLoop m_loop{m_clock};
    CDialEvents m_window;
    const HWND m_hWindow = m_loop.CreateWindow(m_window);
    DWORD m_dwDialResult = 0;
};

// Goes through three stages of absence: no bus at the address, a bus without the service, and a
// service without AddAndActivateConnection2. The first two give RASLINK_NO_LIBRARY, the last
// RASLINK_NO_FUNCTION, and a link that failed to load refuses its calls.
TEST(RasLinkLoadTest, WithoutABusOrServiceOrMethodTheServiceIsUnavailable) {
    const CTempDir dir;
    CRecordingProgramStarter starter;
    CRasLink noBus("unix:path=" + (dir / "no-bus").string(), starter);
    EXPECT_EQ(noBus.Load(), RASLINK_NO_LIBRARY);
    // The 7 shows that a failed listing sets the count to 0 instead of leaving the old value.
    DWORD count = 7;
    EXPECT_EQ(noBus.EnumConnections(count), RAS_ERROR_UNAVAILABLE);
    EXPECT_EQ(count, 0u);
    std::vector<std::string> names;
    EXPECT_EQ(noBus.EnumEntries(names), RAS_ERROR_UNAVAILABLE);
    EXPECT_EQ(noBus.CreateEntry(), RAS_ERROR_UNAVAILABLE);
    // CreateEntry on an unbound link gives up before it starts the editor.
    EXPECT_THAT(starter.CommandLines(), IsEmpty());

    const CPrivateSystemBus emptyBus;
    ASSERT_TRUE(emptyBus.IsRunning());
    CRasLink noService(emptyBus.Address(), starter);
    EXPECT_EQ(noService.Load(), RASLINK_NO_LIBRARY);

    // The template as it comes cannot activate a profile with a login.
    CNetworkManagerStandIn bare;
    ASSERT_TRUE(bare.Start(false));
    CRasLink lacking(bare.Address(), starter);
    EXPECT_EQ(lacking.Load(), RASLINK_NO_FUNCTION);
    EXPECT_EQ(lacking.EnumConnections(count), RAS_ERROR_UNAVAILABLE);
}

// An Ethernet connection that is still activating and a loopback that is up both leave the count
// at 0. Six active connections of one profile then count as six, so they are not merged by
// profile.
TEST_F(RasLinkTest, OnlyConnectionsThatAreUpCountAndAnyNumberOfThem) {
    EXPECT_EQ(Connections(), 0u);
    const QString wired = m_nm.AddProfile("Wired", "802-3-ethernet");
    m_nm.AddActiveConnection(wired, NM_ACTIVE_ACTIVATING);
    m_nm.AddActiveConnection(m_nm.AddProfile("lo", "loopback"));
    EXPECT_EQ(Connections(), 0u);
    for (int i = 0; i < 6; ++i) {
        m_nm.AddActiveConnection(wired);
    }
    EXPECT_EQ(Connections(), 6u);
}

TEST_F(RasLinkTest, EntriesAreTheProfileNamesInTheServicesOrder) {
    // The leftover "x" shows that the listing replaces the vector's contents, even when there are
    // no profiles.
    std::vector<std::string> names{"x"};
    EXPECT_EQ(m_link.EnumEntries(names), 0u);
    EXPECT_THAT(names, IsEmpty());
    std::vector<std::string> expected;
    // Adding 25 down to 1 gives an order that sorting would destroy: by text, "Provider 1" and
    // "Provider 10" would come first.
    for (int i = 25; i >= 1; --i) {
        expected.push_back("Provider " + std::to_string(i));
        m_nm.AddProfile(QString::fromStdString(expected.back()), "gsm");
    }
    EXPECT_EQ(m_link.EnumEntries(names), 0u);
    EXPECT_EQ(names, expected);
}

TEST_F(RasLinkTest, ADialActivatesTheProfileReportsTheConnectionAndHangsItUp) {
    const QString profile = m_nm.AddProfile("Office", "802-3-ethernet");
    const HRASCONN connection = Dial("Office", "joe", "secret");
    ASSERT_EQ(m_dwDialResult, 0u);
    ASSERT_NE(connection, 0u);
    // Activations are not held here, so the connection is up at once and the first notification is
    // already RASCS_CONNECTED.
    WaitForEvents(1);
    EXPECT_THAT(m_window.m_events, ElementsAre(std::pair{RASCS_CONNECTED, DWORD{0}}));
    // A wired profile takes no login: the stored profile itself is activated.
    const std::vector<QVariantList> activations =
        m_nm.ManagerCalls(QStringLiteral("ActivateConnection"));
    ASSERT_EQ(activations.size(), 1u);
    EXPECT_EQ(activations[0].value(0).toString(), profile);
    EXPECT_THAT(m_nm.ManagerCalls(QStringLiteral("AddAndActivateConnection2")), IsEmpty());
    // Read before the hang-up, because deactivation takes the path out of the list; it is compared
    // below with the argument of DeactivateConnection.
    const QStringList active = m_nm.ActiveConnections();
    ASSERT_EQ(active.size(), 1);
    EXPECT_EQ(Connections(), 1u);

    EXPECT_EQ(m_link.HangUp(connection), 0u);
    const std::vector<QVariantList> hangUps =
        m_nm.ManagerCalls(QStringLiteral("DeactivateConnection"));
    ASSERT_EQ(hangUps.size(), 1u);
    EXPECT_EQ(hangUps[0].value(0).toString(), active[0]);
    EXPECT_EQ(Connections(), 0u);
    // The handle is spent.
    EXPECT_EQ(m_link.HangUp(connection), RAS_ERROR_INVALID_HANDLE);
    // 0 is what Dial returns when no dial started, so it must not pass for a handle.
    EXPECT_EQ(m_link.HangUp(0), RAS_ERROR_INVALID_HANDLE);
}

// The link compares names exactly: "office" does not find "Office". The options page is more
// lenient when it selects the stored entry.
TEST_F(RasLinkTest, AnEntryThatDoesNotExistIsNotDialled) {
    m_nm.AddProfile("Office", "802-3-ethernet");
    EXPECT_EQ(Dial("office"), 0u);
    EXPECT_EQ(m_dwDialResult, RAS_ERROR_NO_ENTRY);
    EXPECT_THAT(m_nm.ManagerCalls(QStringLiteral("ActivateConnection")), IsEmpty());
}

TEST_F(RasLinkTest, ADialThatGoesDownReportsTheReasonAndIsNotHungUp) {
    // Has to come before the dial. Otherwise the connection would be up at once and there would be
    // no activating state to fail from.
    ASSERT_TRUE(m_nm.HoldActivations());
    m_nm.AddProfile("Office", "802-3-ethernet");
    const HRASCONN connection = Dial("Office");
    ASSERT_EQ(m_dwDialResult, 0u);
    WaitForEvents(1);
    EXPECT_EQ(m_window.m_events[0], (std::pair{RASCS_CONNECT_DEVICE, DWORD{0}}));

    const QString active = m_nm.ActiveConnections().value(0);
    ASSERT_TRUE(m_nm.SetActiveState(active, NM_ACTIVE_DEACTIVATED, NM_REASON_LOGIN_FAILED));
    WaitForEvents(2);
    // The service's reason is added to RAS_ERROR_REASON_BASE, and GetErrorString turns the sum
    // back into a text. Error 0 and the unknown reason 99 have no text, so it returns a nonzero
    // result for them.
    const DWORD error = RAS_ERROR_REASON_BASE + NM_REASON_LOGIN_FAILED;
    EXPECT_EQ(m_window.m_events[1], (std::pair{RASCS_DISCONNECTED, error}));
    std::string text;
    EXPECT_EQ(m_link.GetErrorString(error, text), 0u);
    EXPECT_EQ(text, "The login to the network failed: the user name or the password may be wrong.");
    EXPECT_NE(m_link.GetErrorString(0, text), 0u);
    EXPECT_NE(m_link.GetErrorString(RAS_ERROR_REASON_BASE + 99, text), 0u);

    // Once over, the dial says nothing more, and its hang-up leaves the service alone.
    ASSERT_TRUE(m_nm.SetActiveState(active, NM_ACTIVE_ACTIVATED, 0));
    // The handle is still good for one HangUp after the dial has ended, hence the 0, but no
    // DeactivateConnection goes out for a connection that is already down.
    EXPECT_EQ(m_link.HangUp(connection), 0u);
    EXPECT_THAT(m_nm.ManagerCalls(QStringLiteral("DeactivateConnection")), IsEmpty());
    // Handles what is queued by now, so a notification caused by the late change to
    // NM_ACTIVE_ACTIVATED would show up as a third event.
    m_loop.DispatchPending();
    EXPECT_EQ(m_window.m_events.size(), 2u);
}

// Follows a login into the copy: the user name replaces "old" in the VPN data and also goes into
// "user-name", the password goes into "secrets", and unrelated data such as the gateway is kept.
TEST_F(RasLinkTest, AProfileWithALoginIsDialledAsAVolatileCopyHoldingIt) {
    NmSettings vpn;
    vpn[QStringLiteral("vpn")] = {
        {QStringLiteral("service-type"), QStringLiteral("org.freedesktop.NetworkManager.pptp")},
        {QStringLiteral("data"),
         QVariant::fromValue(
             NmStringMap{{QStringLiteral("user"), QStringLiteral("old")},
                         {QStringLiteral("gateway"), QStringLiteral("vpn.example.org")}})}};
    m_nm.AddProfile("Work VPN", "vpn", vpn);
    Dial("Work VPN", "joe", "s3cret");
    ASSERT_EQ(m_dwDialResult, 0u);
    WaitForEvents(1);
    EXPECT_EQ(m_window.m_events[0].first, RASCS_CONNECTED);

    const std::vector<QVariantList> calls =
        m_nm.ManagerCalls(QStringLiteral("AddAndActivateConnection2"));
    ASSERT_EQ(calls.size(), 1u);
    const QVariantMap copy = calls[0].value(0).toMap();
    const QVariantMap connection = copy.value(QStringLiteral("connection")).toMap();
    EXPECT_EQ(connection.value(QStringLiteral("id")).toString(), QStringLiteral("Work VPN"));
    // A uuid identifies one profile, so the copy must not carry that of the stored profile. With
    // autoconnect off the service does not bring the copy up by itself.
    EXPECT_FALSE(connection.contains(QStringLiteral("uuid")));
    EXPECT_EQ(connection.value(QStringLiteral("autoconnect")), QVariant(false));
    const QVariantMap copyVpn = copy.value(QStringLiteral("vpn")).toMap();
    EXPECT_EQ(copyVpn.value(QStringLiteral("user-name")).toString(), QStringLiteral("joe"));
    const QVariantMap data = copyVpn.value(QStringLiteral("data")).toMap();
    EXPECT_EQ(data.value(QStringLiteral("user")).toString(), QStringLiteral("joe"));
    EXPECT_EQ(data.value(QStringLiteral("gateway")).toString(), QStringLiteral("vpn.example.org"));
    // A text here, because VPN data is a map of strings; the mobile and PPPoE settings below hold
    // the same flag as a number.
    EXPECT_EQ(data.value(QStringLiteral("password-flags")).toString(), QStringLiteral("0"));
    EXPECT_EQ(copyVpn.value(QStringLiteral("secrets")).toMap().value(QStringLiteral("password")),
              QVariant(QStringLiteral("s3cret")));
    // A volatile profile is not written to disk, and NetworkManager drops it once its connection
    // is down, so the login does not stay behind.
    EXPECT_EQ(calls[0].value(3).toMap().value(QStringLiteral("persist")),
              QVariant(QStringLiteral("volatile")));
    EXPECT_THAT(m_nm.ManagerCalls(QStringLiteral("ActivateConnection")), IsEmpty());
}

TEST_F(RasLinkTest, MobileAndPppoeProfilesTakeTheLoginInTheirOwnSettings) {
    // For these types the name of the settings section equals the type, so one string serves as
    // profile name, type and section key.
    for (const char* type : {"gsm", "cdma", "pppoe"}) {
        m_nm.AddProfile(type, type);
        Dial(type, "joe", "s3cret");
        ASSERT_EQ(m_dwDialResult, 0u) << type;
        const std::vector<QVariantList> calls =
            m_nm.ManagerCalls(QStringLiteral("AddAndActivateConnection2"));
        ASSERT_FALSE(calls.empty());
        // The log keeps the calls of earlier rounds, so the newest one belongs to this type.
        const QVariantMap setting = calls.back().value(0).toMap().value(type).toMap();
        EXPECT_EQ(setting.value(QStringLiteral("username")).toString(), QStringLiteral("joe"));
        EXPECT_EQ(setting.value(QStringLiteral("password")).toString(), QStringLiteral("s3cret"));
        EXPECT_EQ(setting.value(QStringLiteral("password-flags")).toUInt(), 0u);
    }
    // Without a login the stored profile dials with its own secrets.
    Dial("gsm");
    // The three dials with a login made only copies, so this is the first ActivateConnection, and
    // the number of copies stays at 3.
    EXPECT_EQ(m_nm.ManagerCalls(QStringLiteral("ActivateConnection")).size(), 1u);
    EXPECT_EQ(m_nm.ManagerCalls(QStringLiteral("AddAndActivateConnection2")).size(), 3u);
}

TEST_F(RasLinkTest, TheEntryDialogsAreTheConnectionEditor) {
    m_nm.AddProfile("Office", "802-3-ethernet");
    EXPECT_EQ(m_link.CreateEntry(), 0u);
    EXPECT_EQ(m_link.EditEntry("Office"), 0u);
    // An unknown name is refused before the editor starts, which leaves two command lines from
    // three calls.
    EXPECT_EQ(m_link.EditEntry("Nowhere"), RAS_ERROR_NO_ENTRY);
    const std::vector<std::string> lines = m_starter.CommandLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "nm-connection-editor --create");
    // The profile is passed as its 36-character uuid in quotes, not by name.
    EXPECT_THAT(lines[1], testing::MatchesRegex("nm-connection-editor --edit '[-0-9a-f]{36}'"));
    // When the editor cannot be started, the starter's error number comes back as the result.
    m_starter.SetResult(ENOENT);
    EXPECT_EQ(m_link.CreateEntry(), static_cast<DWORD>(ENOENT));
}

// Unload has to cut off listing and dialling although the service still runs with its profile. A
// second Load on the same object then finds "Office" again.
TEST_F(RasLinkTest, AfterUnloadNothingIsReachable) {
    m_nm.AddProfile("Office", "802-3-ethernet");
    EXPECT_EQ(m_link.Unload(), 0);
    std::vector<std::string> names;
    EXPECT_EQ(m_link.EnumEntries(names), RAS_ERROR_UNAVAILABLE);
    EXPECT_EQ(Dial("Office"), 0u);
    EXPECT_EQ(m_dwDialResult, RAS_ERROR_UNAVAILABLE);
    // And it binds again.
    EXPECT_EQ(m_link.Load(), RASLINK_OK);
    EXPECT_EQ(m_link.EnumEntries(names), 0u);
    EXPECT_THAT(names, ElementsAre("Office"));
}

}  // namespace
