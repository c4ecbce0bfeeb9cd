// SPDX-License-Identifier: GPL-3.0-or-later
// The body of WORKER_CHECK. With "Remember Seen Mail" off, one conversation rebuilds the list
// from every header and compares it with the list before it. With it on, the mailbox
// remembered from the last check (of this run or an earlier one) is the list before, and a
// server that gives unique ids is asked only for what changed.
#include <algorithm>
#include <cstdint>
#include <ctime>
#include <future>
#include <numeric>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "mail/pop_session.h"
#include "mailbox/email_doc.h"
#include "platform/messages.h"
#include "platform/ui_services.h"
#include "res/string_ids.h"
#include "res/string_table.h"
#include "settings/settings.h"

namespace {

// Percent shown while the headers are read: from 10 up to below 90.
int ListingPercent(int j, int n) {
    return static_cast<int>(80LL * (j - 1) / n + 10);
}

// Sizes are asked for one message at a time while that costs fewer lines than the whole
// listing would, about one per this many messages of the box.
constexpr std::size_t SINGLE_SIZE_SHARE = 32;

// Headers asked for in one go while the whole box is listed.
constexpr int HEADER_BATCH = 4096;

// Whether the sizes of `unknown` new messages among `n` come from the whole listing.
bool UsesWholeSizeListing(int n, std::size_t unknown) {
    return unknown * SINGLE_SIZE_SHARE > static_cast<std::size_t>(n);
}

// The size commands that go out behind the headers of the `unknown` new messages among `n`.
std::vector<CPopSession::SCommand> SizesWanted(int n, const std::vector<std::size_t>& unknown) {
    if (UsesWholeSizeListing(n, unknown.size())) {
        return {CPopSession::SizeListing()};
    }
    std::vector<CPopSession::SCommand> commands;
    commands.reserve(unknown.size());
    for (const std::size_t i : unknown) {
        commands.push_back(CPopSession::SizeOf(static_cast<int>(i + 1)));
    }
    return commands;
}

// What to ask for with STAT (CPopSession::SetStatCompanion) for a check against `known`.
int IdsWantedWithStat(const SStoredMailbox& known) {
    // With ids remembered the last one tells whether anything changed (CheckWithIds); without
    // them the whole listing is needed whatever the count.
    if (known.bHasUids && known.mails.GetSize() > 0) {
        return static_cast<int>(std::min<std::size_t>(known.mails.GetSize(), INT32_MAX));
    }
    return -1;
}

// Whether the listing `uids` begins with the ids of `known`, in their order.
bool StartsWithIds(const CMailArray& known, const std::vector<std::string>& uids) {
    if (known.GetSize() > uids.size()) {
        return false;
    }
    for (std::size_t i = 0; i < known.GetSize(); ++i) {
        if (known.At(i).m_strUid != uids[i]) {
            return false;
        }
    }
    return true;
}

// The rows of a listing matched against the remembered ones.
struct SMatchedListing {
    CMailArray rows;                   // in the listing's order
    std::vector<std::size_t> unknown;  // positions of the rows that hold only a new id
    std::vector<bool> kept;            // per remembered row: the listing still holds it
};

// Each remembered row of `known` that the listing `uids` still holds, taken from `rows` (a
// copy of them of its own), and for each new id a row holding only that id.
SMatchedListing MatchListing(const CMailArray& known, CMailArray rows,
                             std::vector<std::string> uids) {
    SMatchedListing matched;
    const auto appendNew = [&](CMailArray& list, std::size_t i) {
        CMailEntry entry;
        entry.m_strUid = std::move(uids[i]);
        list.Append(std::move(entry));
        matched.unknown.push_back(i);
    };
    // Mail that only arrived leaves the remembered rows first and in order: the copy of them
    // is then the start of the new list as it stands.
    if (StartsWithIds(known, uids)) {
        matched.kept.assign(known.GetSize(), true);
        for (std::size_t i = known.GetSize(); i < uids.size(); ++i) {
            appendNew(rows, i);
        }
        matched.rows = std::move(rows);
        return matched;
    }
    std::unordered_map<std::string_view, std::size_t> byUid;
    byUid.reserve(known.GetSize());
    for (std::size_t i = 0; i < known.GetSize(); ++i) {
        if (!known.At(i).m_strUid.empty()) {
            byUid.emplace(known.At(i).m_strUid, i);
        }
    }
    matched.kept.assign(known.GetSize(), false);
    matched.rows.Reserve(uids.size());
    for (std::size_t i = 0; i < uids.size(); ++i) {
        if (const auto found = byUid.find(uids[i]); found != byUid.end()) {
            matched.rows.Append(std::move(rows.ElementAt(found->second)));
            matched.kept[found->second] = true;
        } else {
            appendNew(matched.rows, i);
        }
    }
    return matched;
}

// The rows the document shows for a remembered mailbox: its entries, none of them new. The
// entries are shared with the memory unless one still carries the mark of the check that
// saved it.
CMailArray EntriesOf(const SStoredMailbox& mailbox) {
    CMailArray entries = mailbox.mails;
    for (std::size_t i = 0; i < entries.GetSize(); ++i) {
        if (entries.At(i).m_bNew) {
            entries.ElementAt(i).m_bNew = false;
        }
    }
    return entries;
}

bool SameMessage(const CMailEntry& x, const CMailEntry& y) {
    return x == y && x.m_strUid == y.m_strUid;
}

// Whether two lists hold the same messages in the same order.
bool SameRows(const CMailArray& a, const CMailArray& b) {
    if (a.SharesEntriesWith(b)) {
        return true;
    }
    if (a.GetSize() != b.GetSize()) {
        return false;
    }
    for (std::size_t i = 0; i < a.GetSize(); ++i) {
        if (!SameMessage(a.At(i), b.At(i))) {
            return false;
        }
    }
    return true;
}

// Whether the document's rows `shown` are those of `known` with the same marks, so that the
// document can share the memory's entries instead of keeping its own.
bool SameRowsAndMarks(const CMailArray& shown, const CMailArray& known) {
    if (!SameRows(shown, known)) {
        return false;
    }
    for (std::size_t i = 0; i < shown.GetSize(); ++i) {
        const CMailEntry& x = shown.At(i);
        const CMailEntry& y = known.At(i);
        if (x.m_bNew || y.m_bNew || x.m_bUnseen != y.m_bUnseen || x.m_dwSize != y.m_dwSize) {
            return false;
        }
    }
    return true;
}

// The remembered form of a listing without ids: each row matched in order against
// `previous` keeps its flags from there, the rest are unseen and not announced yet.
SStoredMailbox MemoryOfListing(const CMailArray& previous, const CMailArray& current,
                               std::uint64_t octets) {
    SStoredMailbox mailbox;
    mailbox.qwOctets = octets;
    mailbox.mails.Reserve(current.GetSize());
    const std::int64_t now = std::time(nullptr);
    const auto remember = [&](std::size_t i, const CMailEntry* pBefore) {
        CMailEntry mail = current.At(i);
        mail.m_strUid.clear();
        mail.m_bNew = false;
        mail.m_nFirstSeen = pBefore != nullptr ? pBefore->m_nFirstSeen : now;
        mail.m_bAnnounced = pBefore != nullptr && pBefore->m_bAnnounced;
        mail.m_bUnseen = pBefore == nullptr || pBefore->m_bUnseen;
        mailbox.mails.Append(std::move(mail));
    };
    std::size_t matched = 0;
    for (std::size_t i = 0; i < previous.GetSize() && matched < current.GetSize(); ++i) {
        if (current.At(matched) == previous.At(i)) {
            remember(matched, &previous.At(i));
            ++matched;
        }
    }
    for (std::size_t i = matched; i < current.GetSize(); ++i) {
        remember(i, nullptr);
    }
    return mailbox;
}

bool HasUnannounced(const CMailArray& mails) {
    for (std::size_t i = 0; i < mails.GetSize(); ++i) {
        if (!mails.At(i).m_bAnnounced) {
            return true;
        }
    }
    return false;
}

// Takes into `mail` what `latest` knows of it: another process may have announced it.
void TakeFlags(const CMailEntry& latest, CMailEntry& mail) {
    mail.m_bAnnounced = mail.m_bAnnounced || latest.m_bAnnounced;
    mail.m_bUnseen = latest.m_bUnseen;
    mail.m_nFirstSeen = latest.m_nFirstSeen;
}

// What another process saved after this check read the store: each row of `next` that
// `latest` holds (by id, else matched in order by its header) takes its flags from there.
void MergeLatest(const SStoredMailbox& latest, SStoredMailbox& next) {
    if (next.bHasUids && latest.bHasUids) {
        std::unordered_map<std::string_view, std::size_t> byUid;
        byUid.reserve(latest.mails.GetSize());
        for (std::size_t i = 0; i < latest.mails.GetSize(); ++i) {
            byUid.emplace(latest.mails.At(i).m_strUid, i);
        }
        for (std::size_t i = 0; i < next.mails.GetSize(); ++i) {
            const auto found = byUid.find(next.mails.At(i).m_strUid);
            if (found != byUid.end() && !next.mails.At(i).m_strUid.empty()) {
                TakeFlags(latest.mails.At(found->second), next.mails.ElementAt(i));
            }
        }
        return;
    }
    std::size_t matched = 0;
    for (std::size_t i = 0; i < latest.mails.GetSize() && matched < next.mails.GetSize(); ++i) {
        if (next.mails.At(matched) == latest.mails.At(i)) {
            TakeFlags(latest.mails.At(i), next.mails.ElementAt(matched));
            ++matched;
        }
    }
}

}  // namespace

void CEmailDoc::SetStoreFolder(const std::string& folder, int busyMs) {
    m_memory.SetFolder(folder, busyMs);
}

int CEmailDoc::CheckMail() {
    // An announcement the front end never confirmed counts as not delivered.
    ConfirmAnnouncement(false);
    {
        CMutexLock lock(m_mutex);
        for (std::size_t i = 0; i < m_mails.GetSize(); ++i) {
            if (m_mails.At(i).m_bNew) {
                m_mails.ElementAt(i).m_bNew = false;
            }
        }
    }
    const SCommandSettings& settings = m_settings;
    ReportProgress(IDS_PROGRESS_CONNECTING, 0);
    if (!settings.m_bRememberSeenMail) {
        const CMailArray previous = GetMails();
        const int n = m_session.Connect();
        m_nServerCount.store(n < 0 ? 0 : n);
        return CheckListing(n, previous, false);
    }
    // The store is read while the server is reached and counts its messages: on a large
    // box both take a while, and neither needs the other.
    std::future<void> prepared =
        std::async(std::launch::async, [this, &settings] { m_memory.Prepare(settings.account); });
    // Once logged in the memory is ready (reading it is quicker than a login), and the ids the
    // check will want can go out with STAT.
    m_session.SetStatCompanion([this, &prepared] {
        prepared.wait();
        return IdsWantedWithStat(m_memory.Known());
    });
    const int n = m_session.Connect();
    prepared.get();
    m_nServerCount.store(n < 0 ? 0 : n);
    if (const std::string notice = m_memory.TakeNotice(); !notice.empty()) {
        m_ui.MessageBox(LoadString(IDS_ERR_STORE) + " " + notice, MB_OK, 0);
    }
    m_startingMailbox = m_memory.Known();
    const SStoredMailbox& known = m_startingMailbox;
    if (n < 0) {
        return EndFailedCheck();
    }
    return CheckWithIds(n, known);
}

int CEmailDoc::EndFailedCheck() {
    ReportProgress(IDS_PROGRESS_DISCONNECTING, 95);
    m_session.Disconnect(-1);
    return -1;
}

int CEmailDoc::EndUnchangedCheck(int n, const SStoredMailbox& known) {
    if (HasUnannounced(known.mails)) {
        // Mail that an earlier check could not deliver is announced now.
        ReportProgress(IDS_PROGRESS_DISCONNECTING, 95);
        m_session.Disconnect(n);
        return AnnounceAndRemember(n, known);
    }
    // The rows come from memory: after a start or a clear the list is empty until now, and
    // another process (a `--check` beside the window) may have listed a change meanwhile.
    bool bChanged = false;
    {
        CMutexLock lock(m_mutex);
        if (!SameRows(m_mails, known.mails)) {
            m_mails = EntriesOf(known);
            m_nSelected = -1;
            bChanged = true;
        } else if (SameRowsAndMarks(m_mails, known.mails)) {
            // The same rows: one copy of them is enough.
            m_mails = known.mails;
        }
    }
    if (bChanged) {
        m_windows.SendMessage(m_hMainWnd.load(), WM_MAIL_ADDED, 0, 0);
    }
    ReportProgress(IDS_PROGRESS_DISCONNECTING, 95);
    m_session.Disconnect(n);
    return n;
}

int CEmailDoc::CheckWithIds(int n, const SStoredMailbox& known) {
    const auto count = static_cast<std::size_t>(n);
    // Nothing can have changed unseen when the count, the octets and the last id all stayed:
    // an arrival changes the last id (new mail is numbered after the old), a deletion alone
    // lowers the count, and a message that took another's place differs in octets unless
    // their sizes match exactly.
    if (known.bHasUids && known.mails.GetSize() == count &&
        known.qwOctets == m_session.StatOctets()) {
        if (n == 0) {
            return EndUnchangedCheck(n, known);
        }
        std::string last;
        const int answer = m_session.GetUid(n, last);
        if (answer < 0) {
            return EndFailedCheck();
        }
        if (answer == 0) {
            return CheckListing(n, EntriesOf(known), true);
        }
        if (last == known.mails.At(count - 1).m_strUid) {
            return EndUnchangedCheck(n, known);
        }
    }
    std::vector<std::string> uids;
    CMailArray rows;
    if (n > 0) {
        // The remembered rows are copied for the new list while the server sends its ids.
        // Room for the rows the server claims, within what the remembered box makes likely.
        const std::size_t room = std::min(static_cast<std::size_t>(n),
                                          known.mails.GetSize() + std::size_t{HEADER_BATCH});
        std::future<CMailArray> copied =
            std::async(std::launch::async, [&known, room] { return known.mails.Detached(room); });
        const int answer = m_session.GetUids(n, uids);
        rows = copied.get();
        if (answer < 0) {
            return EndFailedCheck();
        }
        if (answer == 0) {
            return CheckListing(n, EntriesOf(known), true);
        }
    }
    return CheckChangedIds(n, known, std::move(uids), std::move(rows));
}

int CEmailDoc::CheckChangedIds(int n, const SStoredMailbox& known, std::vector<std::string> uids,
                               CMailArray rows) {
    SStoredMailbox next;
    next.bHasUids = true;
    next.qwOctets = m_session.StatOctets();
    SMatchedListing matched = MatchListing(known.mails, std::move(rows), std::move(uids));
    next.mails = std::move(matched.rows);
    const std::vector<std::size_t>& unknown = matched.unknown;

    if (!unknown.empty()) {
        std::vector<int> numbers;
        for (const std::size_t i : unknown) {
            numbers.push_back(static_cast<int>(i + 1));
        }
        const int count = static_cast<int>(unknown.size());
        const int listed = m_session.GetHeaders(
            numbers,
            [this, count](int k) {
                ReportListingProgress(IDS_PROGRESS_LISTING, ListingPercent(k, count));
            },
            [&](int k, const CMailEntry& header) {
                CMailEntry& entry = next.mails.ElementAt(unknown[static_cast<std::size_t>(k - 1)]);
                std::string uid = std::move(entry.m_strUid);
                entry = header;
                entry.m_strUid = std::move(uid);
            },
            SizesWanted(n, unknown));
        if (listed != 1) {
            return EndFailedCheck();
        }
        ReportProgress(IDS_PROGRESS_SIZES, 90);
        ReadNewSizes(n, unknown, next);
    }
    ReportProgress(IDS_PROGRESS_DISCONNECTING, 90);
    m_session.Disconnect(n);
    ReportProgress(IDS_PROGRESS_COMPARING, 95);

    CarryOverRenamed(known, matched.kept, unknown, next);
    return AnnounceAndRemember(n, std::move(next));
}

int CEmailDoc::AnnounceAndRemember(int n, SStoredMailbox next) {
    if (HasUnannounced(next.mails)) {
        // What is new is decided by one process at a time, against what the others have
        // announced meanwhile, and stays decided until it is remembered as announced.
        const SStoredMailbox latest =
            m_memory.BeginDecision([this] { ReportProgress(IDS_PROGRESS_WAITING_STORE, 95); });
        // A store that another check kept too long is given up here: the user hears why now.
        if (const std::string notice = m_memory.TakeNotice(); !notice.empty()) {
            m_ui.MessageBox(LoadString(IDS_ERR_STORE) + " " + notice, MB_OK, 0);
        }
        if (!latest.mails.SharesEntriesWith(m_startingMailbox.mails)) {
            MergeLatest(latest, next);
        }
    }
    bool bNewMail = false;
    for (std::size_t i = 0; i < next.mails.GetSize(); ++i) {
        CMailEntry& entry = next.mails.ElementAt(i);
        entry.m_bNew = !entry.m_bAnnounced;
        bNewMail = bNewMail || entry.m_bNew;
        // As delivered: the rows are shared with the document from here on, and a failed
        // delivery takes the mark back on a copy of its own.
        entry.m_bAnnounced = true;
    }
    {
        CMutexLock lock(m_mutex);
        m_mails = next.mails;
        m_nSelected = -1;
    }
    m_windows.SendMessage(m_hMainWnd.load(), WM_MAIL_ADDED, 0, 0);
    if (!bNewMail) {
        m_memory.Commit(next);
        ShowWriteNotice();
        return n;
    }
    bool bDelivered = NotifyNewMail();
    const bool bBox = GetSettings().m_bMessageBox;
    if (m_bDeferAnnouncements.load()) {
        // The front end's own output is the announcement: it confirms it.
        {
            CMutexLock lock(m_pendingMutex);
            m_pending = std::move(next);
        }
        if (bBox) {
            ShowNewMailBox();
        }
        return n;
    }
    // The box counts as shown once it is asked for: it waits for the user, and the store
    // must not wait with it.
    bDelivered = bDelivered || bBox;
    Remember(std::move(next), bDelivered);
    if (bBox) {
        ShowNewMailBox();
    }
    return n;
}

void CEmailDoc::Remember(SStoredMailbox next, bool bDelivered) {
    if (!bDelivered) {
        for (std::size_t i = 0; i < next.mails.GetSize(); ++i) {
            if (next.mails.At(i).m_bNew) {
                next.mails.ElementAt(i).m_bAnnounced = false;
            }
        }
    }
    m_memory.Commit(next);
    ShowWriteNotice();
}

void CEmailDoc::ConfirmAnnouncement(bool bDelivered) {
    std::optional<SStoredMailbox> pending;
    {
        CMutexLock lock(m_pendingMutex);
        pending.swap(m_pending);
    }
    if (pending) {
        Remember(std::move(*pending), bDelivered);
    } else {
        m_memory.AbandonDecision();
    }
}

void CEmailDoc::ShowWriteNotice() {
    if (const std::string notice = m_memory.TakeWriteNotice(); !notice.empty()) {
        m_ui.MessageBox(LoadString(IDS_ERR_STORE) + " " + notice, MB_OK, 0);
    }
}

void CEmailDoc::ReadNewSizes(int n, const std::vector<std::size_t>& unknown, SStoredMailbox& next) {
    if (!UsesWholeSizeListing(n, unknown.size())) {
        for (const std::size_t i : unknown) {
            std::uint32_t size = 0;
            if (m_session.GetSize(static_cast<int>(i + 1), size) != 1) {
                // As with a failed listing: the estimates stay.
                return;
            }
            next.mails.ElementAt(i).m_dwSize = size;
        }
        return;
    }
    // As many as the rows that arrived: each new message is one of them.
    std::vector<std::uint32_t> sizes(next.mails.GetSize());
    if (m_session.GetSizes(sizes) == 1) {
        for (const std::size_t i : unknown) {
            next.mails.ElementAt(i).m_dwSize = sizes[i];
        }
    }
}

void CEmailDoc::CarryOverRenamed(const SStoredMailbox& known, const std::vector<bool>& kept,
                                 const std::vector<std::size_t>& unknown, SStoredMailbox& next) {
    // A server that gave its messages new ids (or a memory made without ids) must not make
    // old mail new: an unknown id whose header matches a remembered message that has gone
    // from the listing is taken as that message.
    std::vector<const CMailEntry*> gone;
    for (std::size_t i = 0; i < known.mails.GetSize(); ++i) {
        if (!kept[i]) {
            gone.push_back(&known.mails.At(i));
        }
    }
    const std::int64_t now = std::time(nullptr);
    for (const std::size_t i : unknown) {
        CMailEntry& mail = next.mails.ElementAt(i);
        const auto match = std::find_if(gone.begin(), gone.end(), [&mail](const CMailEntry* old) {
            return old != nullptr && *old == mail;
        });
        if (match != gone.end()) {
            mail.m_nFirstSeen = (*match)->m_nFirstSeen;
            mail.m_bAnnounced = (*match)->m_bAnnounced;
            mail.m_bUnseen = (*match)->m_bUnseen;
            *match = nullptr;
        } else {
            mail.m_nFirstSeen = now;
            mail.m_bAnnounced = false;
            mail.m_bUnseen = true;
        }
    }
}

int CEmailDoc::CheckListing(int n, const CMailArray& previous, bool bRemember) {
    if (n < 0) {
        return EndFailedCheck();
    }
    const int old = static_cast<int>(previous.GetSize());
    if (n == old && bRemember && HasUnannounced(previous)) {
        ReportProgress(IDS_PROGRESS_DISCONNECTING, 95);
        m_session.Disconnect(n);
        SStoredMailbox next;
        next.qwOctets = m_session.StatOctets();
        next.mails = previous;
        return AnnounceAndRemember(n, std::move(next));
    }
    if (n == old) {
        // As many messages as rows: taken as unchanged, without reading a header.
        if (bRemember) {
            CMutexLock lock(m_mutex);
            if (!SameRows(m_mails, previous)) {
                m_mails = previous;
                m_nSelected = -1;
            }
        }
        ReportProgress(IDS_PROGRESS_DISCONNECTING, 95);
        m_session.Disconnect(n);
        return n;
    }
    const CMailArray shown = GetMails();
    ClearMails();
    if (ListAllHeaders(n) != 1) {
        ReportProgress(IDS_PROGRESS_DISCONNECTING, 95);
        m_session.Disconnect(-1);
        RestoreMails(shown);
        return -1;
    }

    ReportProgress(IDS_PROGRESS_SIZES, 90);
    {
        // As many as the headers that arrived, whatever the count claimed.
        std::vector<std::uint32_t> sizes(static_cast<std::size_t>(GetMailCount()));
        if (m_session.GetSizes(sizes) == 1) {
            CMutexLock lock(m_mutex);
            for (std::size_t i = 0; i < sizes.size() && i < m_mails.GetSize(); ++i) {
                m_mails.ElementAt(i).m_dwSize = sizes[i];
            }
        }
    }
    const std::uint64_t octets = m_session.StatOctets();
    ReportProgress(IDS_PROGRESS_DISCONNECTING, 90);
    m_session.Disconnect(n);

    ReportProgress(IDS_PROGRESS_COMPARING, 95);
    if (bRemember) {
        return AnnounceAndRemember(n, MemoryOfListing(previous, GetMails(), octets));
    }
    if (MarkNewRows(previous, false)) {
        NotifyNewMail();
        if (GetSettings().m_bMessageBox) {
            ShowNewMailBox();
        }
    }
    return n;
}

int CEmailDoc::ListAllHeaders(int n) {
    // The numbers go out a batch at a time: the count is the server's claim, and the list of
    // numbers grows only as far as the headers before it arrived.
    int listed = 1;
    // 64 bits: the last batch may end at the largest int.
    for (std::int64_t first = 1; listed == 1 && first <= n; first += HEADER_BATCH) {
        const std::int64_t last = std::min<std::int64_t>(n, first + (HEADER_BATCH - 1));
        std::vector<int> numbers(static_cast<std::size_t>(last - first + 1));
        std::iota(numbers.begin(), numbers.end(), static_cast<int>(first));
        listed = m_session.GetHeaders(
            numbers,
            [this, first, n](int k) {
                ReportListingProgress(IDS_PROGRESS_LISTING,
                                      ListingPercent(static_cast<int>(first - 1 + k), n));
            },
            [this](int /*k*/, const CMailEntry& entry) {
                {
                    CMutexLock lock(m_mutex);
                    m_mails.Append(entry);
                }
                ReportRowAdded();
            },
            last == n ? std::vector{CPopSession::SizeListing()}
                      : std::vector<CPopSession::SCommand>{});
    }
    return listed;
}

bool CEmailDoc::MarkNewRows(const CMailArray& previous, bool bRemember) {
    // The walk of HasNewMail: rows matched in order keep what the user has seen of them, the
    // rest is new.
    CMutexLock lock(m_mutex);
    const std::size_t n = m_mails.GetSize();
    std::size_t matched = 0;
    for (std::size_t i = 0; i < previous.GetSize() && matched < n; ++i) {
        if (m_mails.At(matched) == previous.At(i)) {
            m_mails.ElementAt(matched).m_bUnseen = bRemember && previous.At(i).m_bUnseen;
            ++matched;
        }
    }
    for (std::size_t i = matched; i < n; ++i) {
        m_mails.ElementAt(i).m_bNew = true;
        m_mails.ElementAt(i).m_bUnseen = bRemember;
    }
    return matched < n;
}
