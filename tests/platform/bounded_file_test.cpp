// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/bounded_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_dir.h"

namespace {

// Reads a table of paths through ReadBoundedFile with a limit of 16 bytes and compares both the
// result code and the bytes. Sixteen bytes still pass and seventeen do not; a failed read hands
// back no bytes, not even the part that would fit.
TEST(BoundedFileTest, ReadsOnlyRegularFilesUpToTheLimit) {
    CTempDir dir;
    const auto write = [&](const std::string& name, const std::string& bytes) {
        // The stream is a temporary, closed at the end of this statement, so the bytes are in the
        // file before its path is returned.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    const std::string fifo = (dir / "fifo").string();
    // An ordinary open for reading would block on this FIFO until a writer came, so the case also
    // shows that the call returns.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = (dir / "link").string();
    std::filesystem::create_symlink(write("target", "linked"), link);
    const struct {
        const char* pszCase;
        std::string path;
        int nResult;
        std::string bytes;
    } cases[] = {
        {"missing", (dir / "none").string(), BOUNDED_READ_MISSING, ""},
        {"empty", write("empty", ""), BOUNDED_READ_OK, ""},
        {"at the limit", write("limit", std::string(16, 'x')), BOUNDED_READ_OK,
         std::string(16, 'x')},
        {"one byte over", write("over", std::string(17, 'x')), BOUNDED_READ_TOO_LARGE, ""},
        {"a link to a file", link, BOUNDED_READ_OK, "linked"},
        {"a FIFO without a writer", fifo, BOUNDED_READ_NOT_REGULAR, ""},
        {"a folder", dir.Path().string(), BOUNDED_READ_NOT_REGULAR, ""},
        {"an endless device", "/dev/zero", BOUNDED_READ_NOT_REGULAR, ""},
    };
    for (const auto& file : cases) {
        const SBoundedRead read = ReadBoundedFile(file.path, 16);
        EXPECT_EQ(read.nResult, file.nResult) << file.pszCase;
        EXPECT_EQ(read.bytes, file.bytes) << file.pszCase;
    }
    // A file that reports no size, as those in /proc do, is read all the same.
    EXPECT_EQ(ReadBoundedFile("/proc/self/stat", 64 * 1024).nResult, BOUNDED_READ_OK);
    // The reported size gives no warning here, so the limit has to hold for the bytes actually
    // read.
    EXPECT_EQ(ReadBoundedFile("/proc/self/stat", 4).nResult, BOUNDED_READ_TOO_LARGE);
}

}  // namespace
