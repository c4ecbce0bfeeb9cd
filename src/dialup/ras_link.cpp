// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/ras_link.h"

#include <cstdlib>
#include <iostream>

#include "platform/optional_module.h"

// Binds the dial-up service at run time, so that the program can start without it. CRasLink::Load
// gets an unloaded binding from the module, loads it and keeps it in m_pLink only if that
// succeeds. The other calls go straight through that pointer and return RAS_ERROR_UNAVAILABLE
// while it is empty. The bus address is settled when the CRasLink is constructed, so later changes
// to the environment do not affect it.
bool g_bRasAvailable = false;

namespace {

const char* const DEFAULT_SYSTEM_BUS = "unix:path=/run/dbus/system_bus_socket";

// The module's binding on `busAddress`, unloaded; nothing, after saying why on standard
// error, when the module cannot be opened.
std::unique_ptr<IRasLink> MakeModuleLink(const std::string& busAddress, IProgramStarter& starter) {
    std::string error;
    const SNmModuleEntries* entries = ModuleEntries<SNmModuleEntries>(
        NM_MODULE_NAME, NM_MODULE_ENTRIES, NM_MODULE_VERSION, error);
    if (entries != nullptr) {
        return entries->create(busAddress, starter);
    }
    std::cerr << "larkbell: the connection cannot be monitored or dialled: " << error << "\n";
    return nullptr;
}

}  // namespace

std::string SystemBusAddress() {
    for (const char* name : {"LARKBELL_SYSTEM_BUS_ADDRESS", "DBUS_SYSTEM_BUS_ADDRESS"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as unset, and the search goes on to the next
        // name.
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return DEFAULT_SYSTEM_BUS;
}

// m_starter refers to this object's own m_ownStarter, which a member-wise copy would leave
// pointing into the other object.
CRasLink::CRasLink() : m_strBusAddress(SystemBusAddress()), m_starter(m_ownStarter) {}

CRasLink::CRasLink(std::string busAddress, IProgramStarter& starter)
    : m_strBusAddress(std::move(busAddress)), m_starter(starter) {}

CRasLink::~CRasLink() {
    Unload();
}

int CRasLink::Load() {
    // Dropped before the new attempt: a failed reload leaves the link unbound, not on its earlier
    // binding.
    m_pLink.reset();
    std::unique_ptr<IRasLink> link = MakeModuleLink(m_strBusAddress, m_starter);
    if (!link) {
        return RASLINK_NO_LIBRARY;
    }
    const int result = link->Load();
    // On any other result the local `link` is destroyed on return, so a set m_pLink means a loaded
    // binding.
    if (result == RASLINK_OK) {
        m_pLink = std::move(link);
    }
    return result;
}

int CRasLink::Unload() {
    m_pLink.reset();
    return 0;
}

DWORD CRasLink::EnumConnections(DWORD& count) {
    // Cleared here as well as in the binding, so that an unbound link leaves no old number with
    // the caller.
    count = 0;
    return m_pLink ? m_pLink->EnumConnections(count) : RAS_ERROR_UNAVAILABLE;
}

DWORD CRasLink::EnumEntries(std::vector<std::string>& names) {
    names.clear();
    return m_pLink ? m_pLink->EnumEntries(names) : RAS_ERROR_UNAVAILABLE;
}

DWORD CRasLink::Dial(const SRasDialParams& params, IWindowSystem& windows, HWND notifyWindow,
                     HRASCONN& connection) {
    // An unbound link does not touch `connection`, so a handle from an earlier dial stays as it
    // was.
    return m_pLink ? m_pLink->Dial(params, windows, notifyWindow, connection)
                   : RAS_ERROR_UNAVAILABLE;
}

DWORD CRasLink::HangUp(HRASCONN connection) {
    return m_pLink ? m_pLink->HangUp(connection) : RAS_ERROR_UNAVAILABLE;
}

DWORD CRasLink::GetErrorString(DWORD error, std::string& text) {
    text.clear();
    return m_pLink ? m_pLink->GetErrorString(error, text) : RAS_ERROR_UNAVAILABLE;
}

DWORD CRasLink::CreateEntry() {
    return m_pLink ? m_pLink->CreateEntry() : RAS_ERROR_UNAVAILABLE;
}

DWORD CRasLink::EditEntry(const std::string& name) {
    return m_pLink ? m_pLink->EditEntry(name) : RAS_ERROR_UNAVAILABLE;
}
