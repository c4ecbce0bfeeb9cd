// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/key_phrase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <optional>
#include <regex>
#include <thread>
#include <vector>

#include "file_helpers.h"
#include "scoped_env.h"
#include "support/temp_dir.h"

namespace {

// Drives the key phrase file functions through what they leave on disk: the file's text and
// permissions, the phrase handed back and the text that explains a failure. LoadOrCreateKeyPhrase
// is tested both as reader and as creator, ReadKeyPhrase and CreateKeyPhrase separately for the
// problem text they fill in, and KeyFilePath for how it picks a path from the environment. Each
// test works in a fresh CTempDir, so a phrase made by one cannot be found by another.
TEST(KeyPhrase, MissingFileIsCreatedPrivateAndThenReused) {
    CTempDir dir;
    const auto path = dir / "deep/er/Larkbell.key";
    const auto phrase = LoadOrCreateKeyPhrase(path.string());
    ASSERT_TRUE(phrase.has_value());
    EXPECT_TRUE(std::regex_match(*phrase, std::regex("[A-Za-z0-9]{32}")));
    EXPECT_EQ(ReadWholeFile(path), *phrase + "\n");
    EXPECT_EQ(ModeOf(path), 0600);
    EXPECT_EQ(ModeOf(dir / "deep"), 0700);
    EXPECT_EQ(ModeOf(dir / "deep/er"), 0700);

    // This call finds the file and must hand back its phrase; drawing a new one would change both
    // the result and the file.
    EXPECT_EQ(LoadOrCreateKeyPhrase(path.string()), phrase);
    EXPECT_EQ(ReadWholeFile(path), *phrase + "\n");
}

TEST(KeyPhrase, EveryInstallationGetsItsOwnPhrase) {
    CTempDir dir;
    EXPECT_NE(LoadOrCreateKeyPhrase((dir / "a.key").string()),
              LoadOrCreateKeyPhrase((dir / "b.key").string()));
}

TEST(KeyPhrase, ReadsOnlyTheFirstLine) {
    CTempDir dir;
    const struct {
        const char* pszContent;
        const char* pszPhrase;
    } cases[] = {
        {"secret phrase\n", "secret phrase"}, {"secret phrase\r\n", "secret phrase"},
        {"secret phrase", "secret phrase"},   {"first\nsecond\n", "first"},
        {" spaced \n", " spaced "},
    };
    // Each round overwrites the same file, so a phrase left from the round before would show. A
    // line end of either kind is cut off, while blanks around the phrase belong to it.
    for (const auto& testCase : cases) {
        const auto path = dir / "Larkbell.key";
        WriteWholeFile(path, testCase.pszContent);
        EXPECT_EQ(LoadOrCreateKeyPhrase(path.string()), testCase.pszPhrase) << testCase.pszContent;
    }
}

TEST(KeyPhrase, EmptyOrUnreadableFileGivesNothing) {
    CTempDir dir;
    WriteWholeFile(dir / "empty.key", "");
    WriteWholeFile(dir / "blank.key", "\nsecond line\n");
    std::filesystem::create_directory(dir / "folder.key");
    WriteWholeFile(dir / "file", "x");
    // The last two names fail on the file system itself: one is a directory, and the other has a
    // regular file where its folder should be.
    for (const char* pszName : {"empty.key", "blank.key", "folder.key", "file/inside.key"}) {
        EXPECT_EQ(LoadOrCreateKeyPhrase((dir / pszName).string()), std::nullopt) << pszName;
    }
    // A file that yields no phrase still counts as existing, so it must not be filled with a new
    // one.
    EXPECT_EQ(ReadWholeFile(dir / "empty.key"), "");
    EXPECT_EQ(LoadOrCreateKeyPhrase(""), std::nullopt);
}

TEST(KeyPhrase, PathFollowsTheEnvironment) {
    CTempDir dir;
    CScopedEnv config("XDG_CONFIG_HOME", dir.Path().c_str());
    {
        CScopedEnv key("LARKBELL_KEY_FILE", "/some/where/test.key");
        EXPECT_EQ(KeyFilePath(), "/some/where/test.key");
    }
    const std::string beside = (dir / "Rorivivaviz/Larkbell.key").string();
    {
        CScopedEnv key("LARKBELL_KEY_FILE", "");
        EXPECT_EQ(KeyFilePath(), beside);
    }
    CScopedEnv key("LARKBELL_KEY_FILE", nullptr);
    EXPECT_EQ(KeyFilePath(), beside);
}

}  // namespace

namespace {

TEST(KeyPhrase, EachFailureNamesItsCause) {
    CTempDir dir;
    const std::string path = (dir / "file/inside.key").string();
    WriteWholeFile(dir / "file", "x");
    std::string problem;
    EXPECT_EQ(CreateKeyPhrase(path, &problem), std::nullopt);
    // "file" is a regular file, so no folder of that name can be made.
    EXPECT_EQ(problem, "no key file can be made at " + path + ": its folder cannot be made");

    const std::string existing = (dir / "Larkbell.key").string();
    WriteWholeFile(existing, "phrase\n");
    EXPECT_EQ(CreateKeyPhrase(existing, &problem), std::nullopt);
    EXPECT_EQ(problem, "the key file " + existing + " exists already");
    // Creating must leave an existing key as it was.
    EXPECT_EQ(ReadWholeFile(existing), "phrase\n");

    EXPECT_EQ(ReadKeyPhrase((dir / "none.key").string(), &problem), std::nullopt);
    EXPECT_EQ(problem, "the key file " + (dir / "none.key").string() + " does not exist");
}

TEST(KeyPhrase, MadeAtOnceByManyThreadsItIsOneKey) {
    CTempDir dir;
    const std::string path = (dir / "Larkbell.key").string();
    // The random source is set up once per process, here, before the threads race; what is
    // tested is the file, not the library's start.
    CTempDir warmUp;
    ASSERT_TRUE(LoadOrCreateKeyPhrase((warmUp / "first.key").string()).has_value());
    // The slots exist before a thread starts, so the vector does not move them while threads
    // write.
    std::vector<std::optional<std::string>> made(10);
    std::vector<std::thread> threads;
    for (auto& phrase : made) {
        // Capturing the loop reference by reference binds to the vector element itself, so it
        // stays valid after the loop moves on, and each thread writes its own slot.
        threads.emplace_back([&] { phrase = LoadOrCreateKeyPhrase(path); });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    const std::string kept = ReadWholeFile(path);
    for (const auto& phrase : made) {
        ASSERT_TRUE(phrase.has_value());
        // Threads that lose the race must return the winner's phrase, not the one they drew.
        EXPECT_EQ(*phrase + "\n", kept);
    }
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()),
                            std::filesystem::directory_iterator()),
              1);
}

}  // namespace
