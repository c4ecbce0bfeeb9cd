// SPDX-License-Identifier: GPL-3.0-or-later
// How long a test helper waits for an event it expects before the test fails and says what
// it waited for. Far above any wait on a loaded machine under a sanitizer, far below the
// run's own timeout, so a broken dependency ends one test with a reason instead of hanging.
#pragma once

#include <chrono>

inline constexpr std::chrono::seconds TEST_WAIT_LIMIT{90};
