// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/mailbox_memory.h"

#include <QtGlobal>

#include <algorithm>

#include <utility>

#include "mail/mail_log.h"
#include "mail/pop_reply.h"
#include "res/translation.h"
#include "settings/settings.h"

namespace {

// The port that names the account: the configured one, else the standard port of the
// security the session will use.
int AccountPort(const CSettings& settings) {
    if (settings.m_nPort > 0) {
        return settings.m_nPort;
    }
    const bool bPlainFirst =
        settings.m_nSecurity == SECURITY_NONE || settings.m_nSecurity == SECURITY_STLS;
    return bPlainFirst ? 110 : 995;
}

}  // namespace

CMailboxMemory::CMailboxMemory(std::string folder)
    : m_strFolder(std::move(folder)), m_seenWriter([this] { SeenWriterMain(); }) {}

CMailboxMemory::~CMailboxMemory() {
    {
        CMutexLock lock(m_mutex);
        m_bStopping = true;
    }
    m_cvSeen.notify_one();
    m_seenWriter.join();
}

void CMailboxMemory::SetFolder(std::string folder, int busyMs) {
    CMutexLock lock(m_mutex);
    m_strFolder = std::move(folder);
    m_nBusyMs = busyMs;
}

SMailboxAccount MailboxAccountOf(const CSettings& settings) {
    return {settings.TopSection(), settings.m_strServerName, AccountPort(settings),
            settings.m_strUserName};
}

void CMailboxMemory::Prepare(const SMailboxAccount& account) {
    CMutexLock disk(m_diskMutex);
    WriteSeenIfAsked();
    Load(account);
    CMutexLock lock(m_mutex);
    DecodeAgain();
}

void CMailboxMemory::DecodeAgain() {
    // Most listings need no decoding at all: nothing is copied, no module opened for them.
    bool bAny = false;
    for (std::size_t i = 0; i < m_known.mails.GetSize() && !bAny; ++i) {
        bAny = m_known.mails.At(i).m_bUndecoded;
    }
    for (std::size_t i = 0; bAny && i < m_known.mails.GetSize(); ++i) {
        if (m_known.mails.At(i).m_bUndecoded) {
            CMailEntry entry = m_known.mails.At(i);
            if (!DecodeEntryAgain(entry)) {
                return;  // the module is still missing
            }
            m_known.mails.ElementAt(i) = std::move(entry);
        }
    }
}

void CMailboxMemory::Load(const SMailboxAccount& account) {
    std::string path;
    int busyMs = 0;
    {
        CMutexLock lock(m_mutex);
        path = MailboxStorePath(m_strFolder, account.strSection, account.strServerName,
                                account.nPort, account.strUserName);
        busyMs = m_nBusyMs;
        if (path != m_strAccount) {
            m_known = SStoredMailbox();
        }
    }
    if (path != m_strAccount) {
        m_strAccount = path;
        m_bDiskBehind = false;
    }
    std::string reason;
    if (!m_store.Open(path, busyMs, reason)) {
        Failed(reason);
        return;
    }
    if (!reason.empty()) {
        // A damaged file was set aside: the user should know why old mail is announced.
        Failed(reason);
    }
    if (m_bDiskBehind) {
        // The last listing could not be written: the file holds an older one.
        return;
    }
    SStoredMailbox loaded;
    if (!m_store.Load(loaded, reason)) {
        Failed(reason);
        return;
    }
    CMutexLock lock(m_mutex);
    m_known = std::move(loaded);
}

SStoredMailbox CMailboxMemory::Known() const {
    CMutexLock lock(m_mutex);
    return m_known;
}

SStoredMailbox CMailboxMemory::BeginDecision(const std::function<void()>& onWait) {
    CMutexLock disk(m_diskMutex);
    WriteSeenIfAsked();
    if (!m_store.IsOpen()) {
        return Known();
    }
    int busyMs = 0;
    {
        CMutexLock lock(m_mutex);
        busyMs = m_nBusyMs;
    }
    std::string reason;
    int locked = m_store.Lock(0, reason);
    if (locked == FILE_LOCK_BUSY) {
        if (onWait) {
            onWait();
        }
        locked = m_store.Lock(busyMs, reason);
    }
    if (locked != FILE_LOCK_TAKEN) {
        // Deciding beside another process would announce what it announces: this check keeps
        // to the memory and leaves the store alone; the next one opens it again.
        Failed(reason);
        m_store.Close();
        return Known();
    }
    if (m_bDiskBehind || m_store.IsUnchangedSinceRead()) {
        return Known();
    }
    SStoredMailbox loaded;
    if (!m_store.Load(loaded, reason)) {
        Failed(reason);
        m_store.Close();
        return Known();
    }
    CMutexLock lock(m_mutex);
    m_known = std::move(loaded);
    return m_known;
}

void CMailboxMemory::Commit(const SStoredMailbox& mailbox) {
    CMutexLock disk(m_diskMutex);
    WriteSeenIfAsked();
    {
        CMutexLock lock(m_mutex);
        m_known = mailbox;
    }
    if (!m_store.IsOpen()) {
        return;
    }
    std::string reason;
    m_bDiskBehind = !m_store.Save(mailbox, reason);
    m_store.Unlock();
    if (m_bDiskBehind) {
        // Its own notice: the reason must reach the user at every run it happens in.
        CMailLog::Write("Mailbox store: " + reason);
        CMutexLock lock(m_mutex);
        if (m_strWriteNotice.empty()) {
            m_strWriteNotice = TranslateWith(
                "Store", QT_TRANSLATE_NOOP("Store", "%1; new mail will be announced again"),
                {reason});
        }
    }
}

void CMailboxMemory::AbandonDecision() {
    CMutexLock disk(m_diskMutex);
    m_store.Unlock();
}

std::string CMailboxMemory::TakeWriteNotice() {
    CMutexLock lock(m_mutex);
    if (m_bWriteNoticeGiven || m_strWriteNotice.empty()) {
        return {};
    }
    m_bWriteNoticeGiven = true;
    return m_strWriteNotice;
}

void CMailboxMemory::MarkAllSeen() {
    {
        CMutexLock lock(m_mutex);
        // Only rows that change are written, so that a list shared with the document stays
        // shared when everything was seen already.
        for (std::size_t i = 0; i < m_known.mails.GetSize(); ++i) {
            if (m_known.mails.At(i).m_bUnseen) {
                m_known.mails.ElementAt(i).m_bUnseen = false;
            }
        }
        m_bSeenToWrite = true;
    }
    m_cvSeen.notify_one();
}

void CMailboxMemory::MarkSeen(const std::vector<std::string>& uids) {
    {
        CMutexLock lock(m_mutex);
        for (std::size_t i = 0; i < m_known.mails.GetSize(); ++i) {
            const CMailEntry& mail = m_known.mails.At(i);
            if (mail.m_bUnseen &&
                std::find(uids.begin(), uids.end(), mail.m_strUid) != uids.end()) {
                m_known.mails.ElementAt(i).m_bUnseen = false;
            }
        }
        m_seenIds.insert(m_seenIds.end(), uids.begin(), uids.end());
    }
    m_cvSeen.notify_one();
}

void CMailboxMemory::WriteSeenIfAsked() {
    bool bAll = false;
    std::vector<std::string> ids;
    {
        CMutexLock lock(m_mutex);
        bAll = m_bSeenToWrite;
        ids.swap(m_seenIds);
        m_bSeenToWrite = false;
    }
    if ((!bAll && ids.empty()) || !m_store.IsOpen()) {
        return;
    }
    std::string reason;
    // Every row seen covers the rows named as well.
    const bool bWritten = bAll ? m_store.MarkAllSeen(reason) : m_store.MarkSeen(ids, reason);
    if (!bWritten) {
        Failed(reason);
    }
}

void CMailboxMemory::SeenWriterMain() {
    for (;;) {
        {
            CMutexLock lock(m_mutex);
            m_mutex.Wait(m_cvSeen, [this]() REQUIRES(m_mutex) {
                return m_bSeenToWrite || !m_seenIds.empty() || m_bStopping;
            });
            if (!m_bSeenToWrite && m_seenIds.empty()) {
                return;  // stopping, nothing left to write
            }
        }
        CMutexLock disk(m_diskMutex);
        WriteSeenIfAsked();
    }
}

std::string CMailboxMemory::TakeNotice() {
    CMutexLock lock(m_mutex);
    if (m_bNoticeGiven || m_strNotice.empty()) {
        return {};
    }
    m_bNoticeGiven = true;
    return m_strNotice;
}

void CMailboxMemory::Failed(const std::string& reason) {
    CMailLog::Write("Mailbox store: " + reason);
    CMutexLock lock(m_mutex);
    if (m_strNotice.empty()) {
        m_strNotice = reason;
    }
}
