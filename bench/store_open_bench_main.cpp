// SPDX-License-Identifier: GPL-3.0-or-later
// What opening a mailbox store costs now that every opening checks every page: a store of
// N remembered messages is opened (the quick check included) and read as a check reads it,
// and the quick check is timed alone, each the median of many runs, the file in the page
// cache as it is for a check that runs every few minutes; the quick check also with the file
// dropped from the cache first (a time that depends on the disk; the drop of the timed step
// is included).
//
//   larkbell_store_open_bench [--counts 1000,5000,20000] [--runs 21]
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "mailbox/mailbox_store.h"
#include "support/temp_dir.h"

namespace {

struct SOptions {
    std::vector<int> counts{1000, 5000, 20000};
    int nRuns = 21;
};

bool ParseOptions(int argc, char** argv, SOptions& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--counts") {
            options.counts.clear();
            std::stringstream list(value);
            std::string item;
            while (std::getline(list, item, ',')) {
                options.counts.push_back(std::atoi(item.c_str()));
            }
        } else if (name == "--runs") {
            options.nRuns = std::max(1, std::atoi(value.c_str()));
        } else {
            return false;
        }
    }
    return argc % 2 == 1;
}

// A remembered mailbox of `count` messages with texts of everyday lengths.
SStoredMailbox SampleMailbox(int count) {
    SStoredMailbox mailbox;
    mailbox.bHasUids = true;
    mailbox.qwOctets = static_cast<std::uint64_t>(count) * 4000;
    for (int i = 0; i < count; ++i) {
        CMailEntry entry;
        const std::string n = std::to_string(i);
        entry.Set("Sender Number " + n + " <sender" + n + "@example.org>",
                  "A subject line of an ordinary length, message " + n,
                  "Mon, 1 Jan 2024 08:00:00 +0000", 4000);
        entry.m_strUid = "00000000" + n + "6b3c0a57";
        entry.m_nFirstSeen = 1700000000 + i;
        entry.m_bAnnounced = true;
        mailbox.mails.Append(std::move(entry));
    }
    return mailbox;
}

// The median of `runs` timings of `step`, in milliseconds.
double MedianMs(int runs, const std::function<void()>& step) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Asks the kernel to drop the file's pages from its cache, as after a restart of the machine.
void DropFromCache(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        ::fdatasync(fd);
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        ::close(fd);
    }
}

// The quick check alone, on a connection of its own.
void QuickCheckAlone(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_exec(db, "PRAGMA quick_check(1)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

}  // namespace

int main(int argc, char** argv) {
    SOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::cerr << "usage: larkbell_store_open_bench [--counts 1000,5000,20000] [--runs 21]\n";
        return 2;
    }
    std::printf("%10s %10s %14s %14s %14s %14s\n", "messages", "file KiB", "quick check ms",
                "uncached ms", "open ms", "open+load ms");
    for (const int count : options.counts) {
        CTempDir dir;
        const std::string path = (dir.Path() / "store.sqlite").string();
        {
            CMailboxStore store;
            std::string reason;
            if (!store.Open(path, MAILBOX_STORE_BUSY_MS, reason) ||
                !store.Save(SampleMailbox(count), reason)) {
                std::cerr << "the store cannot be made: " << reason << "\n";
                return 1;
            }
            // As the next check leaves it: the log folded into the file.
            SStoredMailbox loaded;
            store.Load(loaded, reason);
        }
        const double check = MedianMs(options.nRuns, [&] { QuickCheckAlone(path); });
        const double uncached = MedianMs(options.nRuns, [&] {
            DropFromCache(path);
            QuickCheckAlone(path);
        });
        const double open = MedianMs(options.nRuns, [&] {
            CMailboxStore store;
            std::string reason;
            store.Open(path, MAILBOX_STORE_BUSY_MS, reason);
        });
        const double openAndLoad = MedianMs(options.nRuns, [&] {
            CMailboxStore store;
            std::string reason;
            SStoredMailbox loaded;
            store.Open(path, MAILBOX_STORE_BUSY_MS, reason);
            store.Load(loaded, reason);
        });
        std::printf("%10d %10ju %14.2f %14.2f %14.2f %14.2f\n", count,
                    static_cast<std::uintmax_t>(std::filesystem::file_size(path) / 1024), check,
                    uncached, open, openAndLoad);
    }
    return 0;
}
