// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/recording_program_starter.h"

// Keeps the command lines and the result behind one mutex, so a test can change or read them while
// another thread starts programs; readers get a copy.
void CRecordingProgramStarter::SetResult(int error) {
    std::lock_guard lock(m_mutex);
    m_nResult = error;
}

std::vector<std::string> CRecordingProgramStarter::CommandLines() const {
    std::lock_guard lock(m_mutex);
    return m_commandLines;
}

int CRecordingProgramStarter::StartProgram(const std::string& commandLine) {
    std::lock_guard lock(m_mutex);
    m_commandLines.push_back(commandLine);
    return m_nResult;
}
