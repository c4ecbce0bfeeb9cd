// SPDX-License-Identifier: GPL-3.0-or-later
// Checks run by the worker thread against the scripted POP3 server: the messages the main
// window receives, the list afterwards, and when new mail is announced.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>

#include "mailbox/new_mail_detection.h"
#include "mailbox_fixture.h"
#include "platform/messages.h"
#include "res/string_ids.h"

namespace {

using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::IsEmpty;

// Whether every element of `part` occurs in `whole`, in the same order.
bool IsSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
    // Taking the earliest match for each element is enough, since it leaves the most room for the
    // rest. An empty `part` is a subsequence of anything.
    auto at = whole.begin();
    for (const std::string& element : part) {
        at = std::find(at, whole.end(), element);
        if (at == whole.end()) {
            return false;
        }
        // Steps past the match so that a repeated element needs a second occurrence: {"a", "a"}
        // against {"a", "b"} looks for the second "a" from "b" on and fails.
        ++at;
    }
    return true;
}

TEST_F(MailboxTest, FirstCheckReportsEachStepInOrderWithTheProgressTimerRunning) {
    const std::vector<STestMail> mails = Mails("ABCD");
    std::vector<SPeerStep> script = CheckScript(mails);
    // The server holds back its size listing until the test has looked at the timer.
    const auto list = std::find_if(script.begin(), script.end(), [](const SPeerStep& step) {
        return step.kind == SPeerStep::EKind::Sends && step.strText == "LIST";
    });
    // Goes directly behind the client's LIST and ahead of the server's answer. The script must
    // contain a LIST step, as list + 1 is not valid for the end iterator.
    script.insert(list + 1, PauseUntilReleased());
    CScriptedPopPeer peer(script);
    UsePeer(peer);
    m_pSettings->m_bSpeakerBeep = true;

    m_pDoc->RequestCheck();
    // At this point the headers are in and LIST has been sent, but the command cannot finish: the
    // one moment when the timer is certain to be running.
    PumpUntilPaused(peer);
    // One period on the test's clock gives one tick, the single Timer(2) counted below.
    m_clock.Advance(PROGRESS_TIMER_MS);
    m_loop.DispatchPending();
    peer.Release();
    PumpUntilCompletions(1);
    // Stopped with the command: no tick after it.
    m_clock.Advance(10 * PROGRESS_TIMER_MS);
    m_loop.DispatchPending();

    EXPECT_THAT(peer.Finish(), IsEmpty());
    // The listing's steps and rows reach the frame as often as it looks, so some may be
    // merged: what it shows is in order and ends with the last step and the last row.
    const std::vector<std::string> messages = m_frame.Messages();
    // The smallest possible run: the connecting message, one listing step, one MailAdded and the
    // five messages that close a successful check. The iterator arithmetic below depends on this
    // minimum.
    ASSERT_GE(messages.size(), 8u);
    EXPECT_EQ(messages.front(), "Progress(IDS_PROGRESS_CONNECTING,0)");
    EXPECT_THAT(std::vector(messages.end() - 6, messages.end()),
                ElementsAre("MailAdded", "Progress(IDS_PROGRESS_SIZES,90)",
                            "Progress(IDS_PROGRESS_DISCONNECTING,90)", "FinishTransfer(0,4)",
                            "Progress(IDS_PROGRESS_COMPARING,95)", "CheckDone(4)"));
    std::vector<std::string> steps;
    // Covers what lies between the connecting message and the last five, including the final
    // MailAdded; whatever is not a row is a listing step.
    for (auto at = messages.begin() + 1; at != messages.end() - 5; ++at) {
        if (*at != "MailAdded") {
            steps.push_back(*at);
        }
    }
    // Six messages are neither listing steps nor counted rows: the first one and the last five.
    // With 14 messages and 4 steps this leaves 4 rows; with 8 messages and 1 step, 1 row.
    const auto rowsShown = messages.size() - 6 - steps.size();
    EXPECT_GE(rowsShown, 1u);
    EXPECT_LE(rowsShown, 4u);
    ASSERT_FALSE(steps.empty());
    // Earlier steps may be merged away, but not the last. Four messages put the steps 20 apart, at
    // 10, 30, 50 and 70, with 90 following for the sizes.
    EXPECT_EQ(steps.back(), "Progress(IDS_PROGRESS_LISTING,70)");
    EXPECT_TRUE(IsSubsequence(
        steps, {"Progress(IDS_PROGRESS_LISTING,10)", "Progress(IDS_PROGRESS_LISTING,30)",
                "Progress(IDS_PROGRESS_LISTING,50)", "Progress(IDS_PROGRESS_LISTING,70)"}))
        << testing::PrintToString(messages);
    const std::vector<std::string> events = m_frame.Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "Timer(2)"), 1);
    // Ten more periods have passed since the command ended, so a timer still running would have
    // put a tick behind CheckDone.
    EXPECT_THAT(events.back(), "CheckDone(4)");
    EXPECT_THAT(DocRows(), ElementsAreArray(Rows(mails)));
    // Everything was new to an empty list.
    EXPECT_EQ(m_ui.Beeps(), 1);
}

TEST_F(MailboxTest, ViewsReadWhileTheWorkerChangesTheList) {
    // Each row a view reads is whole: one of the messages, never a mixture or a stale index.
    const std::vector<STestMail> mails = Mails("ABCDEFGH");
    std::set<std::string> known;
    for (const STestMail& mail : mails) {
        // The size is left out of the key because it changes during a check, from the header's
        // estimate to the listed value. The second check uses C, D and E from the same set, so one
        // set of keys serves both.
        known.insert(mail.strFrom + "|" + mail.strSubject + "|" + mail.strDate);
    }
    std::vector<int> countsSeen;
    m_frame.m_onMailAdded = [&] { countsSeen.push_back(m_pDoc->GetMailCount()); };

    std::atomic<bool> done{false};
    std::atomic<int> badRows{0};
    std::thread painter([&] {
        while (!done.load()) {
            // The copy belongs to this thread, so its size and its rows agree however far the
            // worker gets meanwhile.
            const CMailArray copy = m_pDoc->GetMails();
            for (std::size_t i = 0; i < copy.GetSize(); ++i) {
                const CMailEntry entry = copy.GetAt(i);
                if (known.count(entry.m_strFrom + "|" + entry.m_strSubject + "|" +
                                entry.m_strDate) == 0) {
                    ++badRows;
                }
            }
            // Row by row, as a view paints: a row gone meanwhile leaves the outputs alone.
            const int count = m_pDoc->GetMailCount();
            // The count may be out of date by the time a row is read. The strings start out empty
            // on each pass, so an empty sender means that the row had gone and is not counted as
            // bad.
            for (int i = 0; i < count; ++i) {
                std::string from;
                std::string subject;
                std::string date;
                std::uint32_t size = 0;
                m_pDoc->GetMailFields(i, from, subject, date, size);
                if (!from.empty() && known.count(from + "|" + subject + "|" + date) == 0) {
                    ++badRows;
                }
            }
        }
    });
    // EXPECT and not ASSERT while the painter runs: an early return would destroy a joinable
    // std::thread, and that terminates the program.
    EXPECT_EQ(CheckServer(mails), 8);
    EXPECT_EQ(CheckServer(Mails("CDE")), 3);
    done = true;
    painter.join();

    EXPECT_EQ(badRows.load(), 0);
    // Each listing's updates never see the list shrink, the last one whole; the second one starts
    // from an empty list.
    const auto drop = std::adjacent_find(countsSeen.begin(), countsSeen.end(), std::greater<int>{});
    // `drop` is the first count larger than the one after it, the point where the second listing
    // starts over. In 3, 8, 1, 3 it points at the 8, and the search from the 1 onwards finds no
    // further drop.
    ASSERT_NE(drop, countsSeen.end()) << testing::PrintToString(countsSeen);
    EXPECT_EQ(*drop, 8);
    EXPECT_EQ(std::adjacent_find(drop + 1, countsSeen.end(), std::greater<int>{}),
              countsSeen.end());
    EXPECT_EQ(countsSeen.back(), 3);
}

// Each letter of the two strings stands for one message, so the string length is also the message
// count.
struct SNewMailCase {
    const char* name;
    std::string before;  // the list after the first check
    std::string server;  // what the server holds at the second
    bool bNewMail;
};

// gtest finds this overload through the argument's namespace and prints the case name instead of
// the raw bytes of the struct.
void PrintTo(const SNewMailCase& c, std::ostream* os) {
    *os << c.name;
}

class NewMailTest : public MailboxTest, public testing::WithParamInterface<SNewMailCase> {};

TEST_P(NewMailTest, SecondCheck) {
    const SNewMailCase& c = GetParam();
    // With no earlier list the first check is skipped, and the check below meets a list that was
    // never filled.
    if (!c.before.empty()) {
        ASSERT_EQ(CheckServer(Mails(c.before)), static_cast<int>(c.before.size()));
    }
    // Switched on only now, so that a beep or a message box from the first check cannot be
    // counted.
    m_pSettings->m_bSpeakerBeep = true;
    m_pSettings->m_bMessageBox = true;

    EXPECT_EQ(CheckServer(Mails(c.server)), static_cast<int>(c.server.size()));

    EXPECT_THAT(DocRows(), ElementsAreArray(Rows(Mails(c.server))));
    EXPECT_EQ(m_ui.Beeps(), c.bNewMail ? 1 : 0);
    EXPECT_EQ(m_ui.MessageBoxes().size(), c.bNewMail ? 1u : 0u);
    // The frame is not cleared between the checks, so the total includes the one that set up the
    // list.
    EXPECT_EQ(m_frame.Completions(), c.before.empty() ? 1 : 2);
}

// New mail means that some message of the server's list has no match in the previous list after
// the match of the one before it. For ABC to AC, A matches, then C is found beyond B, so nothing
// is new; for AB to ABD, nothing is left to match D.
INSTANTIATE_TEST_SUITE_P(Listings, NewMailTest,
                         testing::Values(SNewMailCase{"FirstCheckFindsAllNew", "", "ABC", true},
                                         SNewMailCase{"DeletedElsewhere", "ABC", "AC", false},
                                         SNewMailCase{"Appended", "AB", "ABD", true},
                                         // C is found, and no A after it.
                                         SNewMailCase{"MovedUp", "ABC", "CA", true},
                                         SNewMailCase{"ServerEmptied", "AB", "", false},
                                         SNewMailCase{"AllReplaced", "AB", "CDE", true}),
                         [](const auto& tested) { return std::string(tested.param.name); });

TEST(NewMailDetectionTest, MatchesTheNewListInOrderAgainstThePrevious) {
    const auto list = [](const std::string& letters) {
        CMailArray mails;
        for (const STestMail& mail : Mails(letters)) {
            CMailEntry entry;
            entry.Set(mail.strFrom, mail.strSubject, mail.strDate, mail.dwSize);
            mails.Append(entry);
        }
        return mails;
    };
    struct SCase {
        const char* previous;
        const char* current;
        bool bNew;
    };
    // Duplicates show that a match is used up. In AAB to AB, A takes the first A and B is found
    // further on: nothing new. In AB to AAB, the second A is searched for from B onwards and not
    // found, so it counts as new.
    const SCase cases[] = {
        {"", "", false},     {"AB", "", false},     {"", "A", true},       {"ABC", "AC", false},
        {"AB", "ABD", true}, {"AB", "BA", true},    {"ABC", "ABC", false}, {"AAB", "AB", false},
        {"AB", "AAB", true}, {"ABCD", "BD", false}, {"AB", "C", true},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(HasNewMail(list(c.previous), list(c.current)), c.bNew)
            << c.previous << " -> " << c.current;
    }
    // Sizes play no part: a listing's size and a header's estimate differ.
    CMailArray estimated = list("A");
    // Only the size differs from the list it is compared with; sender, subject and date stay
    // equal.
    estimated.ElementAt(0).m_dwSize = 10;
    EXPECT_FALSE(HasNewMail(list("A"), estimated));
}

TEST_F(MailboxTest, SameCountReadsNoHeaderAndKeepsTheList) {
    // One message deleted and another arrived elsewhere: the count alone looks unchanged.
    ASSERT_EQ(CheckServer(Mails("AB")), 2);
    m_pSettings->m_bSpeakerBeep = true;
    // The script goes from the opening straight to the ending, so a TOP or LIST from the client
    // would not fit it and Finish would report the difference.
    CScriptedPopPeer peer(OpeningScript(2) + QuitScript());
    UsePeer(peer);
    m_frame.Clear();

    EXPECT_EQ(Check(), 2);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    // Listing, sizes and comparing are all absent: progress jumps from 0 to 95, and the result is
    // still the count of 2.
    EXPECT_THAT(m_frame.Messages(), ElementsAre("Progress(IDS_PROGRESS_CONNECTING,0)",
                                                "Progress(IDS_PROGRESS_DISCONNECTING,95)",
                                                "FinishTransfer(0,2)", "CheckDone(2)"));
    EXPECT_THAT(DocRows(), ElementsAreArray(Rows(Mails("AB"))));
    EXPECT_EQ(m_ui.Beeps(), 0);
}

// Runs the listing through the pipelined script. The rows and the six closing messages must have
// the same form as in the first test, here with 5 messages, so the frame cannot tell the two ways
// apart.
TEST_F(MailboxTest, APipelinedCheckGivesTheSameListAndEnd) {
    const std::vector<STestMail> mails = Mails("ABCDE");
    CScriptedPopPeer peer(PipelinedCheckScript(mails));
    UsePeer(peer);
    m_pSettings->m_bSpeakerBeep = true;

    EXPECT_EQ(Check(), 5);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(DocRows(), ElementsAreArray(Rows(mails)));
    const std::vector<std::string> messages = m_frame.Messages();
    ASSERT_GE(messages.size(), 6u);
    EXPECT_THAT(std::vector(messages.end() - 6, messages.end()),
                ElementsAre("MailAdded", "Progress(IDS_PROGRESS_SIZES,90)",
                            "Progress(IDS_PROGRESS_DISCONNECTING,90)", "FinishTransfer(0,5)",
                            "Progress(IDS_PROGRESS_COMPARING,95)", "CheckDone(5)"));
    EXPECT_EQ(m_ui.Beeps(), 1);
}

TEST_F(MailboxTest, HeaderFailureHalfWayPutsThePreviousListBack) {
    const std::vector<STestMail> before = Mails("ABC");
    ASSERT_EQ(CheckServer(before), 3);
    m_pDoc->SetSelection(1);
    m_pSettings->m_bSpeakerBeep = true;
    const std::vector<STestMail> server = Mails("ABCDEF");
    std::vector<SPeerStep> script = OpeningScript(6);
    for (int j = 1; j <= 3; ++j) {
        script =
            script + std::vector{ClientSends("TOP " + std::to_string(j) + " 5"),
                                 ServerSays(TopReply(server[static_cast<std::size_t>(j - 1)]))};
    }
    CScriptedPopPeer peer(
        script + std::vector{ClientSends("TOP 4 5"), ServerSays("-ERR no such message\r\n")} +
        QuitScript());
    UsePeer(peer);
    int rowsWhenAdded = 0;
    m_frame.m_onMailAdded = [&] { rowsWhenAdded = m_pDoc->GetMailCount(); };
    m_frame.Clear();

    EXPECT_EQ(Check(), -1);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_EQ(rowsWhenAdded, 3);  // the new rows did appear before the error
    // Exactly the list before, the listed sizes included; nothing selected.
    EXPECT_THAT(DocRows(), ElementsAreArray(Rows(before)));
    EXPECT_EQ(m_pDoc->GetSelectedNumber(), 0);
    const std::vector<std::string> messages = m_frame.Messages();
    const auto shown = std::count(messages.begin(), messages.end(), "MailAdded");
    EXPECT_GE(shown, 1);
    EXPECT_LE(shown, 3);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Status(IDS_ERR_SERVER_PROBLEM,2)"), 1);
    EXPECT_THAT(std::vector(messages.end() - 3, messages.end()),
                ElementsAre("Progress(IDS_PROGRESS_DISCONNECTING,95)", "FinishTransfer(1,0)",
                            "CheckDone(-1)"));
    EXPECT_EQ(m_ui.Beeps(), 0);
}

TEST_F(MailboxTest, SizeListingFailureKeepsTheEstimatesAndTheCount) {
    // TOP answered with the octet count and no status line: 1532 + 10.
    CScriptedPopPeer peer(
        OpeningScript(2) +
        std::vector{
            ClientSends("TOP 1 5"),
            ServerSays("+OK 1532 octets\r\nFrom: a@x\r\nSubject: one\r\nDate: d1\r\n\r\n.\r\n"),
            ClientSends("TOP 2 5"),
            ServerSays("+OK 77 octets\r\nFrom: b@x\r\nStatus: RO\r\n\r\n.\r\n"),
            ClientSends("LIST"), ServerSays("-ERR not now\r\n")} +
        QuitScript());
    UsePeer(peer);
    m_pSettings->m_bSpeakerBeep = true;

    EXPECT_EQ(Check(), 2);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(DocRows(), ElementsAre("a@x|one|d1|1542", "b@x|No Subject|No Date|77"));
    const std::vector<std::string> messages = m_frame.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Status(IDS_ERR_SERVER_PROBLEM,2)"), 1);
    EXPECT_EQ(messages.back(), "CheckDone(2)");
    EXPECT_EQ(m_ui.Beeps(), 1);
}

TEST_F(MailboxTest, FailedLoginLeavesTheListAlone) {
    ASSERT_EQ(CheckServer(Mails("AB")), 2);
    CScriptedPopPeer peer({ServerSays("+OK ready\r\n"), ClientSends("CAPA"),
                           ServerSays("-ERR unknown command\r\n"),
                           ClientSends(std::string("USER ") + TEST_USER), ServerSays("+OK\r\n"),
                           ClientSends(std::string("PASS ") + TEST_PASSWORD),
                           ServerSays("-ERR wrong\r\n"), ClientSends("QUIT"), ClientCloses()});
    UsePeer(peer);
    m_frame.Clear();

    EXPECT_EQ(Check(), -1);

    EXPECT_THAT(peer.Finish(), IsEmpty());
    EXPECT_THAT(DocRows(), ElementsAreArray(Rows(Mails("AB"))));
    const std::vector<std::string> messages = m_frame.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Status(IDS_ERR_PASS_REFUSED,2)"), 1);
    EXPECT_EQ(messages.back(), "CheckDone(-1)");
}

// Where the Stop lands, and what the check then answers.
struct SStopCase {
    const char* name;
    std::vector<SPeerStep> script;  // ends where the server falls silent
    // -1 when the stop falls before all headers are in, otherwise the number of messages listed.
    int nResult;
    std::vector<std::string> rows;
};

void PrintTo(const SStopCase& c, std::ostream* os) {
    *os << c.name;
}

class StopCheckTest : public MailboxTest, public testing::WithParamInterface<SStopCase> {};

TEST_P(StopCheckTest, GivesExactlyOneCompletionAndShowsNoError) {
    const SStopCase& c = GetParam();
    // Gives the document a list to fall back on, so a row left over from the stopped check would
    // be noticed.
    ASSERT_EQ(CheckServer(Mails("A")), 1);
    // The pause holds the server silent where the case's script ends. ClientCloses comes straight
    // after it, so a stopped check is expected to close without sending QUIT.
    CScriptedPopPeer peer(c.script + std::vector{PauseUntilReleased(), ClientCloses()});
    UsePeer(peer);
    m_frame.Clear();

    m_pDoc->RequestCheck();
    PumpUntilPaused(peer);
    // Called once the peer has paused, so the command is certainly still under way and Cancel has
    // something to stop.
    EXPECT_TRUE(m_pSession->Cancel());
    // The first check's completion is included in this count, hence 2. The extra dispatch
    // afterwards gives a surplus completion the chance to appear before they are counted.
    PumpUntilCompletions(2);
    m_loop.DispatchPending();

    EXPECT_THAT(peer.Finish(), IsEmpty());
    const std::vector<std::string> messages = m_frame.Messages();
    EXPECT_EQ(
        std::count_if(messages.begin(), messages.end(),
                      [](const std::string& m) { return m.find("Done(") != std::string::npos; }),
        1);
    EXPECT_EQ(messages.back(), "CheckDone(" + std::to_string(c.nResult) + ")");
    // rfind with position 0 matches only at the start of the text, so this counts the status
    // messages, none of which may appear for a stop.
    EXPECT_EQ(std::count_if(messages.begin(), messages.end(),
                            [](const std::string& m) { return m.rfind("Status(", 0) == 0; }),
              0);
    EXPECT_THAT(DocRows(), ElementsAreArray(c.rows));
}

INSTANTIATE_TEST_SUITE_P(
    Phases, StopCheckTest,
    testing::Values(SStopCase{"DuringLogin",
                              {ServerSays("+OK ready\r\n"), ClientSends("CAPA"),
                               ServerSays("-ERR unknown command\r\n"),
                               ClientSends(std::string("USER ") + TEST_USER), ServerSays("+OK\r\n"),
                               ClientSends(std::string("PASS ") + TEST_PASSWORD)},
                              -1,
                              Rows(Mails("A"))},
                    SStopCase{"DuringHeaders",
                              OpeningScript(3) + std::vector{ClientSends("TOP 1 5"),
                                                             ServerSays(TopReply(Mail('A'))),
                                                             ClientSends("TOP 2 5")},
                              -1, Rows(Mails("A"))},
                    SStopCase{"DuringPipelinedHeaders",
                              OpeningScript(3, CapaWithPipelining()) +
                                  std::vector{ClientSends("TOP 1 5"), ClientSends("TOP 2 5"),
                                              ClientSends("TOP 3 5"), ClientSends("LIST"),
                                              ServerSays(TopReply(Mail('A')))},
                              -1, Rows(Mails("A"))},
                    SStopCase{"DuringSizes",
                              OpeningScript(2) + std::vector{ClientSends("TOP 1 5"),
                                                             ServerSays(TopReply(Mail('A'))),
                                                             ClientSends("TOP 2 5"),
                                                             ServerSays(TopReply(Mail('B'))),
                                                             ClientSends("LIST")},
                              2,
                              {"A@example.org|Subject A|Mon, 1 Jan 2024 10:00:0A|10",
                               "B@example.org|Subject B|Mon, 1 Jan 2024 10:00:0B|10"}}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST_F(MailboxTest, EveryRequestRunsOnTheSameWorkerAndNoneIsLost) {
    // With a setting empty a check fails at once, without the network: many commands in a
    // row, each requested as soon as the last completion has been handled.
    m_pSettings->m_strServerName.clear();
    constexpr int ROUNDS = 50;
    for (int i = 0; i < ROUNDS; ++i) {
        // Check returns only after the completion has been handled, so the next request is made at
        // the earliest moment the program allows. ASSERT stops at the first lost or wrong round
        // and names it.
        ASSERT_EQ(Check(), -1) << "round " << i;
    }
    const std::vector<std::string> messages = m_frame.Messages();
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "CheckDone(-1)"), ROUNDS);
    // One error per round as well, so no round ended without its own report.
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "Status(IDS_ERR_CONFIG_EMPTY,2)"),
              ROUNDS);

    const std::vector<std::thread::id> threads = m_frame.FrameCallThreads();
    ASSERT_FALSE(threads.empty());
    // The frame is called from a thread other than the test's own, and the check below requires
    // the same id for every call: a new thread per command would bring in others.
    EXPECT_NE(threads.front(), std::this_thread::get_id());
    EXPECT_TRUE(std::all_of(threads.begin(), threads.end(),
                            [&](std::thread::id id) { return id == threads.front(); }));
}

}  // namespace
