// SPDX-License-Identifier: GPL-3.0-or-later
// The dial-up binding over NetworkManager (see CRasLink in dialup/ras_link.h for what each
// operation does). Built into the module "nm" (larkbell-nm.so).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dialup/ras_link.h"

class CNetworkManagerLink;

class CNetworkManagerRasLink final : public IRasLink {
public:
    // The bus at `busAddress`; entry dialogs through `starter`, which must outlive the link.
    CNetworkManagerRasLink(std::string busAddress, IProgramStarter& starter);
    // Unloads.
    ~CNetworkManagerRasLink() override;
    CNetworkManagerRasLink(const CNetworkManagerRasLink&) = delete;
    CNetworkManagerRasLink& operator=(const CNetworkManagerRasLink&) = delete;

    int Load() override;
    int Unload() override;
    DWORD EnumConnections(DWORD& count) override;
    DWORD EnumEntries(std::vector<std::string>& names) override;
    DWORD Dial(const SRasDialParams& params, IWindowSystem& windows, HWND notifyWindow,
               HRASCONN& connection) override;
    DWORD HangUp(HRASCONN connection) override;
    DWORD GetErrorString(DWORD error, std::string& text) override;
    DWORD CreateEntry() override;
    DWORD EditEntry(const std::string& name) override;

private:
    const std::string m_strBusAddress;
    IProgramStarter& m_starter;
    std::unique_ptr<CNetworkManagerLink> m_pLink;  // set while loaded
};
