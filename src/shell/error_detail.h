// SPDX-License-Identifier: GPL-3.0-or-later
// What a failed check has to say beyond its status text, for every front end: the host and
// port that refused with the system's reason, or why a secure connection failed, and whether
// naming the server's certificate authority ("CA File") would help.
#pragma once

#include <string>

#include "mail/pop_session.h"
#include "shell/frame_window.h"

// The session's detail of its last failure when that failure is the error shown as `text`;
// empty when the session has none or its detail belongs to another error.
std::string SessionErrorDetail(const CPopSession::SErrorDetail& detail, const std::string& text);

// Whether `detail` is the session's word that the server's certificate could not be
// verified, where an authority of the server's own ("CA File") may be what is missing.
bool IsUnverifiedCertificate(const CPopSession::SErrorDetail& detail);

// The report as the window tells it: the status text, then the detail and the hint to
// "CA File" on lines of their own.
std::string ErrorReportText(const SErrorReport& report);
