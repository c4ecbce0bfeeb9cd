// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal as the window-less front end uses it: answers read line by line from an input
// that can be interrupted, and output shared by the user-interface thread and the worker.
#pragma once

#include <iosfwd>
#include <string>

#include "platform/mutex.h"

// Lines typed on (or piped into) a file descriptor. A read waits until a whole line, the end
// of the input, or Cancel; nothing beyond the line is consumed, so the next question reads the
// next line.
class CTerminalInput {
public:
    // `fd` is not owned.
    explicit CTerminalInput(int fd);
    ~CTerminalInput();
    CTerminalInput(const CTerminalInput&) = delete;
    CTerminalInput& operator=(const CTerminalInput&) = delete;

    int Fd() const { return m_fd; }

    // The next line without its LF (and a CR before it); false at the end of the input, on a
    // read error, or once Cancel was called. A last line without LF still counts.
    bool ReadLine(std::string& line);

    // Makes every waiting and every later ReadLine give false. Any thread.
    void Cancel();

private:
    int m_fd;
    int m_cancelFd = -1;
};

// Standard output and standard error for several threads: each call writes whole and flushes.
class CTerminalOutput {
public:
    CTerminalOutput(std::ostream& out, std::ostream& err) : m_out(out), m_err(err) {}

    // Writes and flushes: false when standard output refused the text (a full disk, a
    // closed pipe, ...); once refused, every later text is refused too.
    bool Out(const std::string& text);
    // Why standard output refused a text.
    std::string OutErrorText() const;
    void Err(const std::string& text);

    // Whether the last text written to standard error was `line` (a whole line), or began
    // with it and ": ".
    bool LastErrWas(const std::string& line) const;

private:
    mutable CMutex m_mutex;
    std::string m_strLastErr GUARDED_BY(m_mutex);
    int m_nOutError GUARDED_BY(m_mutex) = 0;  // the first refusal's error number
    std::ostream& m_out GUARDED_BY(m_mutex);
    std::ostream& m_err GUARDED_BY(m_mutex);
};

// A Yes/No answer typed on the terminal: "y" or "yes" in any case means Yes.
bool IsYesAnswer(const std::string& answer);
