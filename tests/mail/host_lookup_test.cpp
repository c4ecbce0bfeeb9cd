// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/host_lookup.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <cctype>

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless_loop.h"
#include "platform/messages.h"

namespace {

struct SResolved {
    WPARAM handle;
    LPARAM lParam;
};

// Keeps the answers in order of arrival, so a test can count those of one handle as well as read
// them.
class CRecordingWindow final : public IWindowProc {
public:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_HOST_RESOLVED) {
            m_resolved.push_back({wParam, lParam});
        }
        return 0;
    }
    std::vector<SResolved> m_resolved;
};

// The address of a numeric `text`, as a resolver gives it.
SHostAddress Numeric(const std::string& text) {
    SHostAddress host;
    if (text.find(':') != std::string::npos) {
        auto& address = reinterpret_cast<sockaddr_in6&>(host.address);
        address.sin6_family = AF_INET6;
        inet_pton(AF_INET6, text.c_str(), &address.sin6_addr);
        host.family = AF_INET6;
        host.length = sizeof address;
    } else {
        auto& address = reinterpret_cast<sockaddr_in&>(host.address);
        address.sin_family = AF_INET;
        inet_pton(AF_INET, text.c_str(), &address.sin_addr);
        host.family = AF_INET;
        host.length = sizeof address;
    }
    return host;
}

class HostLookupTest : public testing::Test {
protected:
    // Names go to a resolver of the test's own: nothing leaves the machine, and nothing
    // depends on its name service.
    HostLookupTest() : m_loop(m_clock), m_window(m_loop.CreateWindow(m_proc)) {
        SetHostResolver([this](const std::string& name, std::vector<SHostAddress>& addresses) {
            const auto found = m_names.find(name);
            if (found == m_names.end()) {
                return HOST_ERROR_NOT_FOUND;
            }
            for (const std::string& text : found->second) {
                addresses.push_back(Numeric(text));
            }
            return std::uint16_t{0};
        });
    }
    ~HostLookupTest() override {
        SetHostResolver({});
        m_loop.DestroyWindow(m_window);
    }

    // Looks `name` up and runs the loop until its answer arrives.
    SResolved LookUp(const std::string& name) {
        const UINT_PTR handle = StartHostLookup(m_loop, m_window, name);
        EXPECT_NE(handle, 0u);
        // Answers of earlier lookups stay in the list, so the match is by handle and not by
        // position.
        const auto mine = [&](const SResolved& r) { return r.handle == handle; };
        m_loop.PumpUntil(
            [&] { return std::any_of(m_proc.m_resolved.begin(), m_proc.m_resolved.end(), mine); });
        // Relies on PumpUntil returning only once its condition holds; otherwise there would be no
        // element to read.
        return *std::find_if(m_proc.m_resolved.begin(), m_proc.m_resolved.end(), mine);
    }

    // What the test's resolver knows: each name's addresses in the resolver's order. Set
    // before the lookups start.
    std::map<std::string, std::vector<std::string>> m_names = {
        {"mail.example.test",
         {"2001:db8::1", "2001:db8::2", "192.0.2.1", "192.0.2.2", "192.0.2.3"}},
        {"v4first.example.test", {"192.0.2.1", "2001:db8::1", "2001:db8::2"}},
        {"loopback.example.test", {"::1", "127.0.0.1"}}};
    // Members are built in this order: the loop takes the clock, and the window needs both the
    // loop and m_proc, so m_window must stay last.
    CFakeTickClock m_clock;
    CHeadlessLoop m_loop;
    CRecordingWindow m_proc;
    HWND m_window;
};

std::string AddressText(const SHostAddress& host) {
    // The buffer has room for either family and starts empty, so an address of another family
    // gives an empty text.
    char text[INET6_ADDRSTRLEN] = "";
    if (host.family == AF_INET) {
        const auto& address = reinterpret_cast<const sockaddr_in&>(host.address);
        inet_ntop(AF_INET, &address.sin_addr, text, sizeof text);
    } else if (host.family == AF_INET6) {
        const auto& address = reinterpret_cast<const sockaddr_in6&>(host.address);
        inet_ntop(AF_INET6, &address.sin6_addr, text, sizeof text);
    }
    return text;
}

struct SNumericCase {
    const char* name;
    int family;
    socklen_t length;
};

class HostLookupNumericTest : public HostLookupTest,
                              public testing::WithParamInterface<SNumericCase> {};

// Addresses are taken as they are: no resolver, so no reverse lookup that could refuse them.
TEST_P(HostLookupNumericTest, AddressIsTakenAsItIs) {
    const SNumericCase& numeric = GetParam();
    const SResolved answer = LookUp(numeric.name);
    EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(answer.lParam)), 0);
    EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(answer.lParam)), numeric.length);
    const std::optional<SHostAddress> host = ResolvedHostAddress();
    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(host->family, numeric.family);
    EXPECT_EQ(host->length, numeric.length);
    // The address is turned back into text, so a case must be spelled the way inet_ntop writes it:
    // "2001:db8::5" matches, "2001:0db8::5" would not.
    EXPECT_EQ(AddressText(*host), numeric.name);
}

// The address with each character that cannot be in a test's name written as "_".
std::string NumericCaseName(const testing::TestParamInfo<SNumericCase>& caseInfo) {
    std::string name = caseInfo.param.name;
    for (char& c : name) {
        if (std::isalnum(static_cast<unsigned char>(c)) == 0) {
            c = '_';
        }
    }
    return (caseInfo.param.family == AF_INET ? "IPv4_" : "IPv6_") + name;
}

INSTANTIATE_TEST_SUITE_P(Literals, HostLookupNumericTest,
                         testing::Values(SNumericCase{"127.0.0.1", AF_INET, sizeof(sockaddr_in)},
                                         SNumericCase{"::1", AF_INET6, sizeof(sockaddr_in6)},
                                         SNumericCase{"192.0.2.77", AF_INET, sizeof(sockaddr_in)},
                                         SNumericCase{"2001:db8::5", AF_INET6,
                                                      sizeof(sockaddr_in6)}),
                         NumericCaseName);

// Every address is kept, the two families in turn from the resolver's first.
TEST_F(HostLookupTest, ANameKeepsEveryAddressWithTheFamiliesInTurn) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"mail.example.test",
         {"2001:db8::1", "192.0.2.1", "2001:db8::2", "192.0.2.2", "192.0.2.3"}},
        {"v4first.example.test", {"192.0.2.1", "2001:db8::1", "2001:db8::2"}}};
    for (const auto& [name, expected] : cases) {
        const SResolved answer = LookUp(name);
        ASSERT_EQ(HIWORD(static_cast<std::uintptr_t>(answer.lParam)), 0) << name;
        std::vector<std::string> texts;
        for (const SHostAddress& host : ResolvedHostAddresses()) {
            texts.push_back(AddressText(host));
        }
        EXPECT_EQ(texts, expected) << name;
        EXPECT_EQ(AddressText(*ResolvedHostAddress()), expected.front());
    }
}

TEST_F(HostLookupTest, FailedLookupReportsAnErrorAndKeepsTheRecord) {
    // Fills the record with a known address, which the failures below must leave alone.
    LookUp("127.0.0.1");
    for (const std::string& name : std::vector<std::string>{
             "no-such-host.invalid", "", std::string("127.0.0.1\0.invalid", 18)}) {
        const SResolved answer = LookUp(name);
        EXPECT_NE(HIWORD(static_cast<std::uintptr_t>(answer.lParam)), 0) << name;
        EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(answer.lParam)), 0) << name;
    }
    const std::optional<SHostAddress> host = ResolvedHostAddress();
    ASSERT_TRUE(host.has_value());
    EXPECT_EQ(AddressText(*host), "127.0.0.1");
}

TEST_F(HostLookupTest, CancelledLookupPostsNothingAfterwards) {
    // Cancelled at once, most of these are still running; any that had finished already
    // said so, and only those may have posted.
    std::vector<std::pair<UINT_PTR, bool>> cancelled;
    for (int i = 0; i < 20; ++i) {
        const UINT_PTR handle =
            StartHostLookup(m_loop, m_window, i % 2 ? "::1" : "loopback.example.test");
        ASSERT_NE(handle, 0u);
        cancelled.emplace_back(handle, CancelHostLookup(handle));
    }
    // A later lookup's answer comes after every answer posted before it.
    const SResolved last = LookUp("127.0.0.1");
    m_loop.DispatchPending();
    for (const auto& [handle, bWasRunning] : cancelled) {
        const auto posted = std::count_if(m_proc.m_resolved.begin(), m_proc.m_resolved.end(),
                                          [&](const SResolved& r) { return r.handle == handle; });
        EXPECT_EQ(posted, bWasRunning ? 0 : 1) << handle;
        EXPECT_NE(handle, last.handle);
        EXPECT_FALSE(CancelHostLookup(handle));  // finished or cancelled: nothing to cancel
    }
    EXPECT_FALSE(CancelHostLookup(0));
}

// A configured port counts only from 1 to 65535. Both -5 and 70000 fall back to the service's
// port; cut to 16 bits, 70000 would have become 4464.
TEST(ServerPortTest, ConfiguredPortWinsElseTheServiceOfTheSecurity) {
    struct SCase {
        int security;
        int configured;
        uint16_t expected;
    };
    // The service list of this system names pop3 110 and pop3s 995, like the fallbacks.
    for (const SCase& c :
         {SCase{0, 0, 110}, SCase{1, 0, 110}, SCase{2, 0, 995}, SCase{0, 1110, 1110},
          SCase{2, 2995, 2995}, SCase{1, 65535, 65535}, SCase{2, -5, 995}, SCase{0, 70000, 110}}) {
        EXPECT_EQ(ServerPort(c.security, c.configured), c.expected)
            << c.security << "/" << c.configured;
    }
}

}  // namespace
