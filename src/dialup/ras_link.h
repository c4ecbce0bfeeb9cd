// SPDX-License-Identifier: GPL-3.0-or-later
// The dial-up service, bound at run time. The program runs without it: every dial-up feature
// asks g_bRasAvailable first and stays off when the binding failed.
//
// On this system the service is NetworkManager on the system D-Bus: the connections are its
// active connections, the phone-book entries are its connection profiles (named by their
// "id"), a dial activates a profile and a hang-up deactivates what the dial activated.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/program_starter.h"
#include "platform/window_types.h"

class IWindowSystem;

// Results of Load.
inline constexpr int RASLINK_OK = 0;
inline constexpr int RASLINK_NO_LIBRARY = 2;
inline constexpr int RASLINK_NO_FUNCTION = 4;

// A dial-up connection; 0 names none.
using HRASCONN = std::uintptr_t;

// Errors of the calls. Every call of an unbound link returns RAS_ERROR_UNAVAILABLE.
inline constexpr DWORD RAS_ERROR_UNAVAILABLE = 1;
inline constexpr DWORD RAS_ERROR_INVALID_HANDLE = 6;
// The service refused or did not answer a request.
inline constexpr DWORD RAS_ERROR_SERVICE = 600;
// No phone-book entry has the name asked for.
inline constexpr DWORD RAS_ERROR_NO_ENTRY = 623;
// A dial that failed after it started: this base plus the service's reason number, so that
// GetErrorString can name the reason.
inline constexpr DWORD RAS_ERROR_REASON_BASE = 1000;

// Connection states carried in the dial notification's wParam: intermediate steps of a dial
// are small numbers, the paused states (the service waits for input the program never gives)
// have this bit, and the connected state is this value.
inline constexpr DWORD RASCS_CONNECT_DEVICE = 2;
inline constexpr DWORD RASCS_PAUSED = 0x1000;
inline constexpr DWORD RASCS_CONNECTED = 0x2000;
inline constexpr DWORD RASCS_DISCONNECTED = 0x2001;

// Progress of a dial reaches the main window as this message: wParam the connection state
// in its low 32 bits and the low 32 bits of the dial's connection handle above them (see
// DialEventParam), lParam the error code (0 = none). The handle lets the window tell the dial
// it waits for from an earlier one that it gave up.
inline constexpr UINT WM_RASDIALEVENT = 0xCCCD;

// The wParam of WM_RASDIALEVENT for `state` of the dial with handle `connection`.
constexpr WPARAM DialEventParam(DWORD state, HRASCONN connection) {
    return (static_cast<WPARAM>(connection & 0xFFFFFFFFu) << 32) | state;
}
constexpr DWORD DialEventState(WPARAM wParam) {
    return static_cast<DWORD>(wParam & 0xFFFFFFFFu);
}
// Whether an event's wParam names the dial with handle `connection`.
constexpr bool IsDialEventOf(WPARAM wParam, HRASCONN connection) {
    return connection != 0 && (wParam >> 32) == (connection & 0xFFFFFFFFu);
}

// What a dial passes to the service; "*" means "the phone-book entry's own value".
struct SRasDialParams {
    std::string strEntryName;
    std::string strPhoneNumber;
    std::string strCallbackNumber;
    std::string strUserName;
    std::string strPassword;
    std::string strDomain;
};

// The operations of the dial-up service that the frame and the Remote Access page use.
// Called on the user-interface thread only.
class IRasLink {
public:
    virtual ~IRasLink() = default;

    // Binds the service: RASLINK_OK, RASLINK_NO_LIBRARY or RASLINK_NO_FUNCTION.
    virtual int Load() = 0;
    // Releases the binding; every later call fails. Always 0.
    virtual int Unload() = 0;

    // 0 with the number of active connections in `count`; any other value is an error.
    virtual DWORD EnumConnections(DWORD& count) = 0;

    // 0 with the names of the phone-book entries in `names`, in the service's order; any
    // other value is an error and `names` is empty.
    virtual DWORD EnumEntries(std::vector<std::string>& names) = 0;

    // Starts dialling `params.strEntryName`; progress arrives at `notifyWindow` of `windows`
    // as WM_RASDIALEVENT, from any thread. 0 when dialling started; `connection` may be set
    // either way (this system's binding sets it only then, so that a failed dial leaves the
    // handle of an earlier one to its hang-up). `windows` must outlive the dial (its hang-up
    // or Unload).
    virtual DWORD Dial(const SRasDialParams& params, IWindowSystem& windows, HWND notifyWindow,
                       HRASCONN& connection) = 0;

    // Hangs `connection` up; the service's result. From then on the dial reports nothing.
    virtual DWORD HangUp(HRASCONN connection) = 0;

    // 0 with the service's text for `error` in `text`; otherwise no text exists.
    virtual DWORD GetErrorString(DWORD error, std::string& text) = 0;

    // The service's own dialog for a new entry, or for editing entry `name`. They run beside
    // the program: 0 when the dialog started, else an errno value (ENOENT: the dialog is not
    // installed) or RAS_ERROR_NO_ENTRY / RAS_ERROR_UNAVAILABLE.
    virtual DWORD CreateEntry() = 0;
    virtual DWORD EditEntry(const std::string& name) = 0;
};

// The binding of this system: NetworkManager on the system bus, reached over QtDBus. That
// binding (CNetworkManagerRasLink) is in the module "nm" (larkbell-nm.so), opened by Load;
// without the module Load answers RASLINK_NO_LIBRARY and says why on standard error.
//
// Load answers RASLINK_OK when the service answers and offers every method the program needs,
// RASLINK_NO_LIBRARY when there is no system bus or no such service on it, RASLINK_NO_FUNCTION
// when a method is missing. Dial progress comes from the active connection's StateChanged
// signal, received on a thread of the link's own; that needs a QCoreApplication, so Load makes
// one (kept until Unload) when the process has none. A front end that wants its own
// application object must make it before Load.
//
// A profile that takes a user name and password (VPN, mobile broadband, PPPoE) is dialled with
// the dial's "Login" and "Password" when either is given: the service gets a copy of the
// profile that holds them and lives only in its memory while that connection is up
// (AddAndActivateConnection2, "persist": "volatile"), so the stored profile is never changed
// and the password never reaches a disk. Other profiles, and dials without a login, activate
// the stored profile with its own secrets.
//
// The entry dialogs are the system's connection editor, nm-connection-editor.
class CRasLink final : public IRasLink {
public:
    // The system bus at SystemBusAddress(); entry dialogs through a program starter of its own.
    CRasLink();
    // The bus at `busAddress`; entry dialogs through `starter`, which must outlive the link.
    CRasLink(std::string busAddress, IProgramStarter& starter);
    // Unloads.
    ~CRasLink() override;
    CRasLink(const CRasLink&) = delete;
    CRasLink& operator=(const CRasLink&) = delete;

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
    CProgramStarter m_ownStarter;
    IProgramStarter& m_starter;
    std::unique_ptr<IRasLink> m_pLink;  // the module's binding, set while loaded
};

// The address of the system bus: LARKBELL_SYSTEM_BUS_ADDRESS when set (tests point it at a
// bus of their own), else DBUS_SYSTEM_BUS_ADDRESS, else the standard socket.
std::string SystemBusAddress();

// 1 exactly when the binding's Load returned RASLINK_OK; set once at start-up, before any
// other thread runs.
extern bool g_bRasAvailable;

// What the module "nm" offers: the version of this table and the binding's maker (unloaded).
struct SNmModuleEntries {
    int nVersion;
    std::unique_ptr<IRasLink> (*create)(const std::string& busAddress, IProgramStarter& starter);
};
inline constexpr int NM_MODULE_VERSION = 1;
inline constexpr const char* NM_MODULE_NAME = "nm";
inline constexpr const char* NM_MODULE_ENTRIES = "larkbell_nm_entries";
