// The dial-up service, bound at run time. The program runs without it: every dial-up feature
// asks g_bRasAvailable first and stays off when the binding failed.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window_types.h"

// Results of Load.
inline constexpr int RASLINK_OK = 0;
inline constexpr int RASLINK_NO_LIBRARY = 2;
inline constexpr int RASLINK_NO_FUNCTION = 4;

// A dial-up connection; 0 names none.
using HRASCONN = std::uintptr_t;

// The error every call of an unbound link returns.
inline constexpr DWORD RAS_ERROR_UNAVAILABLE = 1;

// Connection states carried in the dial notification's wParam: intermediate steps of a dial
// are small numbers, the paused states (the service waits for input the program never gives)
// have this bit, and the connected state is this value.
inline constexpr DWORD RASCS_PAUSED = 0x1000;
inline constexpr DWORD RASCS_CONNECTED = 0x2000;

// Progress of a dial reaches the main window as this message: wParam the connection state,
// lParam the error code (0 = none).
inline constexpr UINT WM_RASDIALEVENT = 0xCCCD;

// What a dial passes to the service; "*" means "the phone-book entry's own value".
struct SRasDialParams {
    std::string strEntryName;
    std::string strPhoneNumber;
    std::string strCallbackNumber;
    std::string strUserName;
    std::string strPassword;
    std::string strDomain;
};

// The operations of the dial-up service that the frame uses. Called on the user-interface
// thread only.
class IRasLink {
public:
    virtual ~IRasLink() = default;

    // Binds the service: RASLINK_OK, RASLINK_NO_LIBRARY or RASLINK_NO_FUNCTION.
    virtual int Load() = 0;
    // Releases the binding; every later call fails. Always 0.
    virtual int Unload() = 0;

    // 0 with the number of active connections in `count`; any other value is an error,
    // including more active connections than the five there is room for.
    virtual DWORD EnumConnections(DWORD& count) = 0;

    // Starts dialling `params.strEntryName`; progress arrives at `notifyWindow` as
    // WM_RASDIALEVENT. 0 when dialling started; `connection` may be set either way.
    virtual DWORD Dial(const SRasDialParams& params, HWND notifyWindow, HRASCONN& connection) = 0;

    // Hangs `connection` up; the service's result.
    virtual DWORD HangUp(HRASCONN connection) = 0;

    // 0 with the service's text for `error` in `text`; otherwise no text exists.
    virtual DWORD GetErrorString(DWORD error, std::string& text) = 0;
};

// The binding of this system. No dial-up service is bound on Linux yet, so Load reports the
// service missing and every call fails with RAS_ERROR_UNAVAILABLE.
class CRasLink final : public IRasLink {
public:
    int Load() override { return RASLINK_NO_LIBRARY; }
    int Unload() override { return 0; }
    DWORD EnumConnections(DWORD& count) override;
    DWORD Dial(const SRasDialParams& params, HWND notifyWindow, HRASCONN& connection) override;
    DWORD HangUp(HRASCONN connection) override;
    DWORD GetErrorString(DWORD error, std::string& text) override;
};

// 1 exactly when the binding's Load returned RASLINK_OK; set once at start-up, before any
// other thread runs.
extern int g_bRasAvailable;
