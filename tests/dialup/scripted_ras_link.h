// SPDX-License-Identifier: GPL-3.0-or-later
// A dial-up service for tests: it reports the connections and entries it is told of, "dials"
// by remembering the request, and writes every hang-up and entry dialog down. For the paths
// of the frame and the page that need no service behind them; the binding itself is tested
// against a NetworkManager stand-in.
#pragma once

#include <string>
#include <vector>

#include "dialup/ras_link.h"

class CScriptedRasLink final : public IRasLink {
public:
    int Load() override { return RASLINK_OK; }
    int Unload() override { return 0; }

    DWORD EnumConnections(DWORD& count) override {
        count = m_dwConnections;
        return m_dwEnumResult;
    }

    DWORD EnumEntries(std::vector<std::string>& names) override {
        names = m_dwEnumResult == 0 ? m_entries : std::vector<std::string>();
        return m_dwEnumResult;
    }

    DWORD Dial(const SRasDialParams& params, IWindowSystem& windows, HWND notifyWindow,
               HRASCONN& connection) override {
        m_dials.push_back(params);
        m_pNotifyWindows = &windows;
        m_hNotifyWindow = notifyWindow;
        connection = m_hNextConnection;
        return m_dwDialResult;
    }

    DWORD HangUp(HRASCONN connection) override {
        m_hangUps.push_back(connection);
        return 0;
    }

    DWORD GetErrorString(DWORD error, std::string& text) override {
        if (m_strErrorText.empty()) {
            return 1;
        }
        text = m_strErrorText + " " + std::to_string(error);
        return 0;
    }

    DWORD CreateEntry() override {
        ++m_nCreateDialogs;
        return m_dwEntryDialogResult;
    }

    DWORD EditEntry(const std::string& name) override {
        m_editedEntries.push_back(name);
        return m_dwEntryDialogResult;
    }

    DWORD m_dwConnections = 0;
    DWORD m_dwEnumResult = 0;  // of both listings
    std::vector<std::string> m_entries;
    DWORD m_dwDialResult = 0;
    HRASCONN m_hNextConnection = 77;
    std::string m_strErrorText;  // empty: the service has no text for any error
    DWORD m_dwEntryDialogResult = 0;

    std::vector<SRasDialParams> m_dials;
    IWindowSystem* m_pNotifyWindows = nullptr;
    HWND m_hNotifyWindow = HWND_NONE;
    std::vector<HRASCONN> m_hangUps;
    int m_nCreateDialogs = 0;
    std::vector<std::string> m_editedEntries;
};

// Makes the dial-up service count as bound for one test.
class CRasAvailable {
public:
    CRasAvailable() { g_bRasAvailable = true; }
    ~CRasAvailable() { g_bRasAvailable = false; }
    CRasAvailable(const CRasAvailable&) = delete;
    CRasAvailable& operator=(const CRasAvailable&) = delete;
};
