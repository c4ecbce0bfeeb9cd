// A dial-up service for tests: it reports the connections it is told of, "dials" by
// remembering the request, and writes every hang-up down. No such service exists on the test
// machines, so the frame's dial-up paths are driven with this one.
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

    DWORD Dial(const SRasDialParams& params, HWND notifyWindow, HRASCONN& connection) override {
        m_dials.push_back(params);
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

    DWORD m_dwConnections = 0;
    DWORD m_dwEnumResult = 0;
    DWORD m_dwDialResult = 0;
    HRASCONN m_hNextConnection = 77;
    std::string m_strErrorText;  // empty: the service has no text for any error

    std::vector<SRasDialParams> m_dials;
    HWND m_hNotifyWindow = HWND_NONE;
    std::vector<HRASCONN> m_hangUps;
};

// Makes the dial-up service count as bound for one test.
class CRasAvailable {
public:
    CRasAvailable() { g_bRasAvailable = 1; }
    ~CRasAvailable() { g_bRasAvailable = 0; }
    CRasAvailable(const CRasAvailable&) = delete;
    CRasAvailable& operator=(const CRasAvailable&) = delete;
};
