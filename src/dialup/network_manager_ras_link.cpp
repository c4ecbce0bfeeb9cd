// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/network_manager_ras_link.h"

#include "dialup/network_manager_link.h"

namespace {

// Forwards the dial-up operations to a CNetworkManagerLink, which m_pLink holds while the service
// is bound. Load fills that pointer and Unload empties it; while it is empty the service calls
// return RAS_ERROR_UNAVAILABLE. Profiles become plain entry names here, and reason codes become
// texts. The entry dialogs are a separate program, started through m_starter. The exported
// function at the end gives the host a table with which to create the binding.
const char* const CONNECTION_EDITOR = "nm-connection-editor";

// `word` as one word of a command line, whatever it holds.
std::string QuotedWord(const std::string& word) {
    // Single quotes switch off shell expansion. A quote inside the word closes the string, adds an
    // escaped quote and opens it again: it's becomes 'it'\''s'.
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace

CNetworkManagerRasLink::CNetworkManagerRasLink(std::string busAddress, IProgramStarter& starter)
    : m_strBusAddress(std::move(busAddress)), m_starter(starter) {}

CNetworkManagerRasLink::~CNetworkManagerRasLink() {
    Unload();
}

int CNetworkManagerRasLink::Load() {
    // A second Load drops the earlier link before binding, so the two never exist side by side.
    m_pLink.reset();
    return CNetworkManagerLink::Bind(m_strBusAddress, m_pLink);
}

int CNetworkManagerRasLink::Unload() {
    m_pLink.reset();
    return 0;
}

DWORD CNetworkManagerRasLink::EnumConnections(DWORD& count) {
    count = 0;
    return m_pLink ? m_pLink->CountConnections(count) : RAS_ERROR_UNAVAILABLE;
}

DWORD CNetworkManagerRasLink::EnumEntries(std::vector<std::string>& names) {
    names.clear();
    if (!m_pLink) {
        return RAS_ERROR_UNAVAILABLE;
    }
    std::vector<SNmProfile> profiles;
    if (const DWORD error = m_pLink->ListProfiles(profiles); error != 0) {
        return error;
    }
    for (const SNmProfile& profile : profiles) {
        names.push_back(profile.Id().toStdString());
    }
    return 0;
}

DWORD CNetworkManagerRasLink::Dial(const SRasDialParams& params, IWindowSystem& windows,
                                   HWND notifyWindow, HRASCONN& connection) {
    if (!m_pLink) {
        return RAS_ERROR_UNAVAILABLE;
    }
    return m_pLink->Dial(params, windows, notifyWindow, connection);
}

DWORD CNetworkManagerRasLink::HangUp(HRASCONN connection) {
    return m_pLink ? m_pLink->HangUp(connection) : RAS_ERROR_UNAVAILABLE;
}

DWORD CNetworkManagerRasLink::GetErrorString(DWORD error, std::string& text) {
    text.clear();
    // Smaller codes carry no reason, and letting them through would wrap the unsigned subtraction.
    // 1010 yields reason 10 and its text; 1015 lies past the last text and ends as
    // RAS_ERROR_UNAVAILABLE.
    if (!m_pLink || error < RAS_ERROR_REASON_BASE) {
        return RAS_ERROR_UNAVAILABLE;
    }
    text = ActiveReasonText(error - RAS_ERROR_REASON_BASE);
    return text.empty() ? RAS_ERROR_UNAVAILABLE : 0;
}

DWORD CNetworkManagerRasLink::CreateEntry() {
    if (!m_pLink) {
        return RAS_ERROR_UNAVAILABLE;
    }
    return static_cast<DWORD>(m_starter.StartProgram(std::string(CONNECTION_EDITOR) + " --create"));
}

DWORD CNetworkManagerRasLink::EditEntry(const std::string& name) {
    if (!m_pLink) {
        return RAS_ERROR_UNAVAILABLE;
    }
    SNmProfile profile;
    // The name only serves to find the profile; the editor is given its uuid, so the name never
    // reaches the command line.
    if (const DWORD error = m_pLink->FindProfile(QString::fromStdString(name), profile);
        error != 0) {
        return error;
    }
    return static_cast<DWORD>(m_starter.StartProgram(std::string(CONNECTION_EDITOR) + " --edit " +
                                                     QuotedWord(profile.Uuid().toStdString())));
}

// C linkage and default visibility keep the symbol findable under the plain name in
// NM_MODULE_ENTRIES. The lambda captures nothing, which is what lets it convert to the table's
// function pointer.
extern "C" __attribute__((visibility("default"))) const SNmModuleEntries* larkbell_nm_entries() {
    static const SNmModuleEntries entries = {
        NM_MODULE_VERSION,
        [](const std::string& busAddress, IProgramStarter& starter) -> std::unique_ptr<IRasLink> {
            return std::make_unique<CNetworkManagerRasLink>(busAddress, starter);
        }};
    return &entries;
}
