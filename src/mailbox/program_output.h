// SPDX-License-Identifier: GPL-3.0-or-later
// Running a short helper program and reading what it prints, for desktop queries such as
// "which application handles mailto:".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// Runs `arguments` (the program is searched in PATH; no shell) with standard input and
// standard error on /dev/null and returns its standard output once it has exited with status
// 0. nullopt when it cannot start, exits otherwise, prints more than `maxBytes`, or is still
// running after `timeoutMs` (it is then killed), so a stuck helper cannot hang the caller.
std::optional<std::string> RunAndCaptureOutput(const std::vector<std::string>& arguments,
                                               std::size_t maxBytes, int timeoutMs);
