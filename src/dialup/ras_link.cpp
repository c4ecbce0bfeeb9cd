#include "dialup/ras_link.h"

int g_bRasAvailable = 0;

DWORD CRasLink::EnumConnections(DWORD& count) {
    count = 0;
    return RAS_ERROR_UNAVAILABLE;
}

DWORD CRasLink::Dial(const SRasDialParams& /*params*/, HWND /*notifyWindow*/,
                     HRASCONN& /*connection*/) {
    return RAS_ERROR_UNAVAILABLE;
}

DWORD CRasLink::HangUp(HRASCONN /*connection*/) {
    return RAS_ERROR_UNAVAILABLE;
}

DWORD CRasLink::GetErrorString(DWORD /*error*/, std::string& text) {
    text.clear();
    return RAS_ERROR_UNAVAILABLE;
}
