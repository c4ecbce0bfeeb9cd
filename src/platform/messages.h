// SPDX-License-Identifier: GPL-3.0-or-later
// Message and timer ids shared by the frame, the worker, the socket layer and the dial-up
// monitor. The values are those of the classic window system, so logs read the same.
#pragma once

#include "platform/window_types.h"

inline constexpr UINT WM_NULL = 0x0000;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_CLOSE = 0x0010;
inline constexpr UINT WM_COMMAND = 0x0111;
inline constexpr UINT WM_TIMER = 0x0113;
inline constexpr UINT WM_USER = 0x0400;

// Program messages, all addressed to the main window. Senders and parameters:
//   WM_CHECK_DONE     worker     wParam: message count or -1
//   WM_HOST_RESOLVED  lookup     wParam: lookup handle, lParam high 16 bits: error (0 = ok)
//   WM_WORKER_PING    nobody     reserved, answered with 1
//   WM_SHOW_STATUS    session    wParam: string id, lParam: display mode
//   WM_MAIL_ADDED     worker     one entry was appended to the list
//   WM_DELETE_DONE    worker     wParam: 1 deleted, 0 not deleted
//   WM_VIEW_DONE      worker     wParam: 1 fetched completely, 0 otherwise
//   WM_SHOW_PROGRESS  worker     wParam: string id, lParam: percent
//   WM_LISTING_REPORT worker     posted: listing progress or new rows wait in the document
//   WM_SHOW_SIGN_IN   session    wParam: the sign-in mechanism chosen (EAuthMechanism)
inline constexpr UINT WM_CHECK_DONE = WM_USER + 1;
inline constexpr UINT WM_HOST_RESOLVED = WM_USER + 2;
inline constexpr UINT WM_WORKER_PING = WM_USER + 3;
inline constexpr UINT WM_SHOW_STATUS = WM_USER + 4;
inline constexpr UINT WM_MAIL_ADDED = WM_USER + 5;
inline constexpr UINT WM_DELETE_DONE = WM_USER + 6;
inline constexpr UINT WM_VIEW_DONE = WM_USER + 7;
inline constexpr UINT WM_SHOW_PROGRESS = WM_USER + 8;
inline constexpr UINT WM_LISTING_REPORT = WM_USER + 9;
inline constexpr UINT WM_SHOW_SIGN_IN = WM_USER + 28;

// Timers of the main window (WM_TIMER carries the id in wParam).
inline constexpr UINT_PTR TIMER_AUTOCHECK = 1;
inline constexpr UINT_PTR TIMER_PROGRESS = 2;
inline constexpr UINT_PTR TIMER_STARTUP = 3;
inline constexpr UINT_PTR TIMER_WATCHDOG = 4;
