/*
 * Ties a helper process to its starting thread, by a setpriv command prefix or by prctl in the
 * forked child.
 */
#include "support/tied_process.h"

#include <signal.h>
#include <sys/prctl.h>

std::vector<std::string> TiedToTest(std::vector<std::string> arguments,
                                    const std::string& signalName) {
    // The "--" stops setpriv from taking the program's options as its own.
    std::vector<std::string> tied = {"setpriv", "--pdeathsig", signalName, "--"};
    tied.insert(tied.end(), arguments.begin(), arguments.end());
    return tied;
}

void TieToTest(QProcess& process) {
    // Runs in the child between fork and exec.
    process.setChildProcessModifier([] { prctl(PR_SET_PDEATHSIG, SIGKILL); });
}
