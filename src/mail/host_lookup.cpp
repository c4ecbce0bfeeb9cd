// SPDX-License-Identifier: GPL-3.0-or-later
#include "mail/host_lookup.h"

#include <netdb.h>
#include <netinet/in.h>

#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include "platform/messages.h"
#include "platform/mutex.h"

namespace {

struct SPending {
    IWindowSystem* pWindows = nullptr;
    HWND window = HWND_NONE;
};

// Lookups in flight and the last successful result. Never destroyed: a detached lookup that
// is still waiting on the resolver when the program ends must not meet a destroyed mutex.
struct SLookupState {
    CMutex mutex;
    std::map<UINT_PTR, SPending> pending GUARDED_BY(mutex);
    UINT_PTR nextHandle GUARDED_BY(mutex) = 1;
    std::optional<SHostAddress> record GUARDED_BY(mutex);
};

SLookupState& State() {
    static SLookupState* const state = new SLookupState();
    return *state;
}

std::uint16_t MapResolverError(int code) {
    switch (code) {
        case EAI_NONAME:
#ifdef EAI_ADDRFAMILY
        case EAI_ADDRFAMILY:
#endif
            return HOST_ERROR_NOT_FOUND;
#ifdef EAI_NODATA
        case EAI_NODATA:
            return HOST_ERROR_NO_DATA;
#endif
        case EAI_AGAIN:
            return HOST_ERROR_TRY_AGAIN;
        default:
            return HOST_ERROR_NO_RECOVERY;
    }
}

// Resolves `name` to its first TCP address. Numeric addresses are parsed without asking any
// resolver (and never looked up in reverse); names go to the system's resolver.
std::uint16_t Resolve(const std::string& name, SHostAddress& result) {
    // The C interface would stop at a NUL and look up a different name.
    if (name.empty() || name.find('\0') != std::string::npos) {
        return HOST_ERROR_NOT_FOUND;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_NUMERICHOST;
    addrinfo* list = nullptr;
    int code = getaddrinfo(name.c_str(), nullptr, &hints, &list);
    if (code == EAI_NONAME) {
        // Only families this machine can reach are worth a connection attempt.
        hints.ai_flags = AI_ADDRCONFIG;
        code = getaddrinfo(name.c_str(), nullptr, &hints, &list);
    }
    if (code != 0) {
        return MapResolverError(code);
    }
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(list, &freeaddrinfo);
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        if ((entry->ai_family == AF_INET || entry->ai_family == AF_INET6) &&
            entry->ai_addrlen <= sizeof result.address) {
            result.family = entry->ai_family;
            result.length = entry->ai_addrlen;
            std::memcpy(&result.address, entry->ai_addr, entry->ai_addrlen);
            return 0;
        }
    }
    return HOST_ERROR_NO_DATA;
}

void RunLookup(UINT_PTR handle, std::string name) {
    SHostAddress address;
    const std::uint16_t error = Resolve(name, address);
    SLookupState& state = State();
    CMutexLock lock(state.mutex);
    const auto it = state.pending.find(handle);
    if (it == state.pending.end()) {
        return;  // cancelled: the result is dropped
    }
    if (error == 0) {
        state.record = address;
    }
    const std::uint16_t used = error == 0 ? static_cast<std::uint16_t>(address.length) : 0;
    // Posted under the lock so that CancelHostLookup, once it returns, has no post left behind.
    it->second.pWindows->PostMessage(it->second.window, WM_HOST_RESOLVED, handle,
                                     MAKELPARAM(used, error));
    state.pending.erase(it);
}

}  // namespace

UINT_PTR StartHostLookup(IWindowSystem& windows, HWND window, const std::string& serverName) {
    SLookupState& state = State();
    UINT_PTR handle = 0;
    {
        CMutexLock lock(state.mutex);
        handle = state.nextHandle++;
        if (state.nextHandle == 0) {
            state.nextHandle = 1;
        }
        state.pending[handle] = SPending{&windows, window};
    }
    try {
        std::thread(RunLookup, handle, serverName).detach();
    } catch (const std::system_error&) {
        CMutexLock lock(state.mutex);
        state.pending.erase(handle);
        return 0;
    }
    return handle;
}

bool CancelHostLookup(UINT_PTR handle) {
    SLookupState& state = State();
    CMutexLock lock(state.mutex);
    return state.pending.erase(handle) != 0;
}

std::optional<SHostAddress> ResolvedHostAddress() {
    SLookupState& state = State();
    CMutexLock lock(state.mutex);
    return state.record;
}

uint16_t ServerPort(int security, int configured) {
    if (configured > 0 && configured <= 0xFFFF) {
        return static_cast<uint16_t>(configured);
    }
    const bool bImplicitTls = security == 2;
    servent entry{};
    servent* found = nullptr;
    char buffer[1024];
    if (getservbyname_r(bImplicitTls ? "pop3s" : "pop3", "tcp", &entry, buffer, sizeof buffer,
                        &found) == 0 &&
        found != nullptr) {
        return ntohs(static_cast<uint16_t>(found->s_port));
    }
    return bImplicitTls ? 995 : 110;
}
