// SPDX-License-Identifier: GPL-3.0-or-later
// A program starter for tests: writes down each command line and starts nothing.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/program_starter.h"

class CRecordingProgramStarter : public IProgramStarter {
public:
    // The result of the next starts; 0 (started) unless set.
    void SetResult(int error);
    std::vector<std::string> CommandLines() const;

    int StartProgram(const std::string& commandLine) override;

private:
    mutable std::mutex m_mutex;
    int m_nResult = 0;
    std::vector<std::string> m_commandLines;
};
