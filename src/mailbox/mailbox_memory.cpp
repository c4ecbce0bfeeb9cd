// SPDX-License-Identifier: GPL-3.0-or-later
#include "mailbox/mailbox_memory.h"

#include <algorithm>

#include <utility>

#include "mail/mail_log.h"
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

CMailboxMemory::CMailboxMemory(std::string folder) : m_strFolder(std::move(folder)) {}

void CMailboxMemory::SetFolder(std::string folder, int busyMs) {
    CMutexLock lock(m_mutex);
    m_strFolder = std::move(folder);
    m_nBusyMs = busyMs;
}

void CMailboxMemory::Prepare(const CSettings& settings) {
    CMutexLock lock(m_mutex);
    const std::string path =
        MailboxStorePath(m_strFolder, settings.TopSection(), settings.m_strServerName,
                         AccountPort(settings), settings.m_strUserName);
    if (path != m_strAccount) {
        m_strAccount = path;
        m_known = SStoredMailbox();
        m_bDiskBehind = false;
    }
    std::string reason;
    if (!m_store.Open(path, m_nBusyMs, reason)) {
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
    m_known = std::move(loaded);
}

SStoredMailbox CMailboxMemory::Known() const {
    CMutexLock lock(m_mutex);
    return m_known;
}

void CMailboxMemory::Commit(const SStoredMailbox& mailbox) {
    CMutexLock lock(m_mutex);
    m_known = mailbox;
    if (!m_store.IsOpen()) {
        return;
    }
    std::string reason;
    m_bDiskBehind = !m_store.Save(mailbox, reason);
    if (m_bDiskBehind) {
        Failed(reason);
    }
}

void CMailboxMemory::MarkAllSeen() {
    CMutexLock lock(m_mutex);
    // Only rows that change are written, so that a list shared with the document stays
    // shared when everything was seen already.
    for (std::size_t i = 0; i < m_known.mails.GetSize(); ++i) {
        if (m_known.mails.At(i).m_bUnseen) {
            m_known.mails.ElementAt(i).m_bUnseen = false;
        }
    }
    std::string reason;
    if (m_store.IsOpen() && !m_store.MarkAllSeen(reason)) {
        Failed(reason);
    }
}

void CMailboxMemory::MarkSeen(const std::vector<std::string>& uids) {
    CMutexLock lock(m_mutex);
    for (std::size_t i = 0; i < m_known.mails.GetSize(); ++i) {
        const CMailEntry& mail = m_known.mails.At(i);
        if (mail.m_bUnseen && std::find(uids.begin(), uids.end(), mail.m_strUid) != uids.end()) {
            m_known.mails.ElementAt(i).m_bUnseen = false;
        }
    }
    std::string reason;
    if (m_store.IsOpen() && !m_store.MarkSeen(uids, reason)) {
        Failed(reason);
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
    if (m_strNotice.empty()) {
        m_strNotice = reason;
    }
}
