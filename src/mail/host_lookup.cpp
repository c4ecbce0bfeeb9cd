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
    std::vector<SHostAddress> record GUARDED_BY(mutex);
    HostResolver resolver GUARDED_BY(mutex);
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

// Every TCP address of a `list` from the resolver, in its order.
std::vector<SHostAddress> AddressesOf(const addrinfo* list) {
    std::vector<SHostAddress> addresses;
    for (const addrinfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        SHostAddress address;
        if ((entry->ai_family == AF_INET || entry->ai_family == AF_INET6) &&
            entry->ai_addrlen <= sizeof address.address) {
            address.family = entry->ai_family;
            address.length = entry->ai_addrlen;
            std::memcpy(&address.address, entry->ai_addr, entry->ai_addrlen);
            addresses.push_back(address);
        }
    }
    return addresses;
}

// The system's resolver: every TCP address of `name`, of the families this machine can reach.
std::uint16_t SystemResolve(const std::string& name, std::vector<SHostAddress>& addresses) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    const int code = getaddrinfo(name.c_str(), nullptr, &hints, &list);
    if (code != 0) {
        return MapResolverError(code);
    }
    std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(list, &freeaddrinfo);
    addresses = AddressesOf(list);
    return 0;
}

// The order to try `addresses` in: the first family first, then the two families in turn.
std::vector<SHostAddress> Interleaved(const std::vector<SHostAddress>& addresses) {
    if (addresses.empty()) {
        return {};
    }
    std::vector<SHostAddress> first;
    std::vector<SHostAddress> other;
    for (const SHostAddress& address : addresses) {
        (address.family == addresses.front().family ? first : other).push_back(address);
    }
    std::vector<SHostAddress> ordered;
    for (std::size_t i = 0; i < first.size() || i < other.size(); ++i) {
        if (i < first.size()) {
            ordered.push_back(first[i]);
        }
        if (i < other.size()) {
            ordered.push_back(other[i]);
        }
    }
    return ordered;
}

// Resolves `name` to every TCP address, in the order to try them. Numeric addresses are
// parsed without asking any resolver (and never looked up in reverse); names go to
// `resolver`, or to the system's when it is empty.
std::uint16_t Resolve(const std::string& name, const HostResolver& resolver,
                      std::vector<SHostAddress>& result) {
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
    std::vector<SHostAddress> addresses;
    const int code = getaddrinfo(name.c_str(), nullptr, &hints, &list);
    if (code == 0) {
        std::unique_ptr<addrinfo, decltype(&freeaddrinfo)> owner(list, &freeaddrinfo);
        addresses = AddressesOf(list);
    } else if (code != EAI_NONAME) {
        return MapResolverError(code);
    } else if (const std::uint16_t error =
                   resolver ? resolver(name, addresses) : SystemResolve(name, addresses);
               error != 0) {
        return error;
    }
    result = Interleaved(addresses);
    return result.empty() ? HOST_ERROR_NO_DATA : 0;
}

void RunLookup(UINT_PTR handle, std::string name) {
    SLookupState& state = State();
    HostResolver resolver;
    {
        CMutexLock lock(state.mutex);
        resolver = state.resolver;
    }
    std::vector<SHostAddress> addresses;
    const std::uint16_t error = Resolve(name, resolver, addresses);
    CMutexLock lock(state.mutex);
    const auto it = state.pending.find(handle);
    if (it == state.pending.end()) {
        return;  // cancelled: the result is dropped
    }
    if (error == 0) {
        state.record = addresses;
    }
    const std::uint16_t used =
        error == 0 ? static_cast<std::uint16_t>(addresses.front().length) : 0;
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
    if (state.record.empty()) {
        return std::nullopt;
    }
    return state.record.front();
}

std::vector<SHostAddress> ResolvedHostAddresses() {
    SLookupState& state = State();
    CMutexLock lock(state.mutex);
    return state.record;
}

void SetHostResolver(HostResolver resolver) {
    SLookupState& state = State();
    CMutexLock lock(state.mutex);
    state.resolver = std::move(resolver);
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
