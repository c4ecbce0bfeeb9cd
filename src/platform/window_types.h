// SPDX-License-Identifier: GPL-3.0-or-later
// The basic types of our small window system: handles, message parameters and results.
#pragma once

#include <cstdint>

using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;

// A window is named by a handle, never by a pointer, so that a message for a window that has
// gone away is dropped instead of reaching freed memory. 0 names no window.
using HWND = std::uint32_t;
inline constexpr HWND HWND_NONE = 0;

// Builds and splits the 32-bit parameter values that some messages carry.
constexpr LPARAM MAKELPARAM(std::uint16_t low, std::uint16_t high) {
    return static_cast<LPARAM>(static_cast<std::uint32_t>(low) |
                               (static_cast<std::uint32_t>(high) << 16));
}
constexpr std::uint16_t LOWORD(std::uintptr_t value) {
    return static_cast<std::uint16_t>(value & 0xFFFFu);
}
constexpr std::uint16_t HIWORD(std::uintptr_t value) {
    return static_cast<std::uint16_t>((value >> 16) & 0xFFFFu);
}
