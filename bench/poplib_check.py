#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""One mail check with Python's poplib, the yardstick of the check benchmark.

Sends what Larkbell's check sends: USER, PASS, STAT, "TOP i 5" for every message, LIST and
QUIT, whose answer Larkbell does not wait for either.

Usage: poplib_check.py HOST PORT SECURITY CA_FILE USER [full|unchanged], the password on
standard input. "unchanged" stops after STAT, as Larkbell's check does when the count is the
one it knows.
SECURITY is 0 for plain POP3 or 2 for TLS from the first byte (CA_FILE then names the
authority to trust; the certificate must carry HOST). Prints one line:
"ok SECONDS CPU_SECONDS MESSAGES PEAK_RSS_KIB", timed from the connection to the QUIT.
"""

import poplib
import resource
import ssl
import sys
import time


def check(host, port, security, ca_file, user, password, full):
    if security == 2:
        context = ssl.create_default_context(cafile=ca_file or None)
        pop = poplib.POP3_SSL(host, port, context=context)
    else:
        pop = poplib.POP3(host, port)
    pop.user(user)
    pop.pass_(password)
    count, _ = pop.stat()
    if full:
        for number in range(1, count + 1):
            pop.top(number, 5)
        pop.list()
    pop._putcmd("QUIT")
    pop.close()
    return count


def main():
    if len(sys.argv) not in (6, 7) or sys.argv[6:] not in ([], ["full"], ["unchanged"]):
        sys.exit(__doc__)
    host, port, security, ca_file, user = sys.argv[1:6]
    full = sys.argv[6:] != ["unchanged"]
    password = sys.stdin.readline().rstrip("\n")
    cpu_start = time.process_time()
    start = time.perf_counter()
    count = check(host, int(port), int(security), ca_file, user, password, full)
    seconds = time.perf_counter() - start
    cpu_seconds = time.process_time() - cpu_start
    peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    print(f"ok {seconds:.6f} {cpu_seconds:.6f} {count} {peak}")


if __name__ == "__main__":
    main()
