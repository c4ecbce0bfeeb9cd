// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialup/nm_protocol.h"

#include <QDBusMetaType>
#include <array>

#include "dialup/ras_link.h"

namespace {

// Indexed by NMActiveConnectionStateReason.
constexpr std::array<const char*, NM_REASON_LAST + 1> REASON_TEXTS = {
    "The connection failed for an unknown reason.",
    "The connection ended without a reason given.",
    "The connection was taken down by a user.",
    "The device of the connection was disconnected.",
    "The service that provides the VPN connection stopped.",
    "The IP configuration of the connection was not valid.",
    "The connection attempt timed out.",
    "The service that provides the VPN connection did not start in time.",
    "The service that provides the VPN connection failed to start.",
    "The password or another secret that the connection needs was not given.",
    "The login to the network failed: the user name or the password may be wrong.",
    "The connection profile was deleted.",
    "A connection that this connection depends on failed.",
    "The software device of the connection could not be created.",
    "The device of the connection was removed.",
};

}  // namespace

// Starts from an empty report and fills in only what the state calls for. An activating connection
// gives a report that is not final; activated and both going-down states end the dial.
SDialProgress DialProgressFor(uint nmState, uint reason) {
    SDialProgress progress;
    switch (nmState) {
        case NM_ACTIVE_ACTIVATING:
            progress.bReport = true;
            progress.dwState = RASCS_CONNECT_DEVICE;
            break;
        case NM_ACTIVE_ACTIVATED:
            progress.bReport = true;
            progress.bFinal = true;
            progress.dwState = RASCS_CONNECTED;
            break;
        case NM_ACTIVE_DEACTIVATING:
        case NM_ACTIVE_DEACTIVATED:
            // Going down before it came up: the dial failed.
            progress.bReport = true;
            // Already final at DEACTIVATING, so a failure is known before the connection is fully
            // down. DEACTIVATED gives the same result again, so a caller that passes on both
            // states reports twice.
            progress.bFinal = true;
            progress.dwState = RASCS_DISCONNECTED;
            // Reason 10 becomes 1010; taking the base off again gives the index for
            // ActiveReasonText.
            progress.dwError = RAS_ERROR_REASON_BASE + reason;
            break;
        // NM_ACTIVE_UNKNOWN and unlisted numbers leave bReport false: there is nothing to send.
        default:
            break;
    }
    return progress;
}

std::string ActiveReasonText(uint reason) {
    // The table has 15 texts, so 14 is the last valid index and 15 gives an empty string. `reason`
    // is unsigned and needs no lower check.
    if (reason >= REASON_TEXTS.size()) {
        return std::string();
    }
    return REASON_TEXTS[reason];
}

void RegisterNmTypes() {
    // QtDBus can marshal these map types only after they are registered, so this has to run before
    // the first message that carries one.
    qDBusRegisterMetaType<NmSettings>();
    qDBusRegisterMetaType<NmStringMap>();
}
