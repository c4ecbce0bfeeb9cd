// Helper processes that a test starts (buses, mock services, servers, the program under test)
// end with the test, also when the test dies without cleaning up (a sanitizer's abort, a
// time-out): the kernel sends them a signal when the thread that started them ends.
#pragma once

#include <QProcess>
#include <string>
#include <vector>

// `arguments` (a program and its arguments) wrapped so that the program gets SIGKILL when the
// starting thread ends (setpriv --pdeathsig, which keeps the process id). `signalName`, for
// example "TERM", lets a program that has children of its own end them.
std::vector<std::string> TiedToTest(std::vector<std::string> arguments,
                                    const std::string& signalName = "KILL");

// The same for a process that `process` starts: set before its start.
void TieToTest(QProcess& process);
