// SPDX-License-Identifier: GPL-3.0-or-later
#include "shell/error_detail.h"

#include "res/string_ids.h"
#include "res/string_table.h"

// Looks the detail's message id up again and compares it with the status text on show, so a detail
// belonging to another failure is not attached to this one.
std::string SessionErrorDetail(const CPopSession::SErrorDetail& detail, const std::string& text) {
    if (detail.strText.empty() || LoadString(detail.id) != text) {
        return {};
    }
    return detail.strText;
}

std::string ErrorReportText(const SErrorReport& report) {
    std::string text = report.strText;
    if (!report.strDetail.empty()) {
        text += "\n" + report.strDetail;
    }
    if (report.bCaFileHint) {
        text += "\n" + LoadString(IDS_CA_FILE_HINT);
    }
    return text;
}

bool IsUnverifiedCertificate(const CPopSession::SErrorDetail& detail) {
    // rfind starting at 0 tests the prefix only; the phrase further inside the detail does not
    // count.
    return detail.id == IDS_ERR_TLS && detail.strText.rfind("certificate verify failed", 0) == 0;
}
