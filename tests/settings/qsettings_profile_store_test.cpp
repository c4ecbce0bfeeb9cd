// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/qsettings_profile_store.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <QString>

#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <set>

#include "file_helpers.h"
#include "scoped_env.h"
#include "support/temp_dir.h"

namespace {

// Tests CQSettingsProfileStore, which keeps sections, keys and values in an INI file that
// QSettings can read. Writes are held in the store and reach the file on Flush or when the store
// is destroyed, so tests open a second store on the same path to see what was really saved. The
// early tests cover round trips and odd or damaged input; the later ones cover file permissions,
// several stores on one file, hand-written lines that must survive a write, and targets the store
// must refuse. SettingsFilePath is tested for how it follows the environment.
const std::string POP = "Settings\\POP";

// Gives each test an empty folder and a path two levels into it. Neither the file nor its parent
// folder exists at first, so a test that wants a starting file makes both itself, and the others
// show that the store does so.
class QSettingsProfileStoreTest : public ::testing::Test {
protected:
    // Each call makes an independent store on the same path, so several can be open at once and
    // stand in for separate writers.
    std::unique_ptr<CQSettingsProfileStore> Open() {
        return std::make_unique<CQSettingsProfileStore>(m_path.string());
    }

    CTempDir m_dir;
    // Must be declared after m_dir: members are initialised in order of declaration, and this one
    // uses it.
    std::filesystem::path m_path = m_dir / "Rorivivaviz/Larkbell.conf";
};

TEST_F(QSettingsProfileStoreTest, ValuesSurviveANewStoreOnTheSameFile) {
    {
        auto store = Open();
        EXPECT_TRUE(store->WriteProfileInt("Settings_7\\Checking", "Update Interval", -42));
        EXPECT_TRUE(store->WriteProfileString(POP, "Server Name", "pop.example.org"));
        EXPECT_TRUE(store->WriteProfileString(POP, "CA File", "/home/jörg/ca.pem"));
        // Has what INI syntax gives a meaning to: a leading "@", ";", a backslash, quotes and a
        // line break. Written without escapes, it would read back as something else or break the
        // line.
        EXPECT_TRUE(store->WriteProfileString(POP, "Login", "@odd;value\\with \"quotes\"\n"));
        EXPECT_TRUE(store->Flush());
    }
    auto store = Open();
    EXPECT_EQ(store->GetProfileInt("Settings_7\\Checking", "Update Interval", 1), -42);
    EXPECT_EQ(store->GetProfileString(POP, "Server Name", "x"), "pop.example.org");
    EXPECT_EQ(store->GetProfileString(POP, "CA File", "x"), "/home/jörg/ca.pem");
    EXPECT_EQ(store->GetProfileString(POP, "Login", "x"), "@odd;value\\with \"quotes\"\n");
    // The key was written under Settings_7, so the section without the suffix must still give its
    // default.
    EXPECT_EQ(store->GetProfileInt("Settings\\Checking", "Update Interval", 60), 60);
    EXPECT_EQ(store->GetProfileString(POP, "User Name", "default"), "default");
}

TEST_F(QSettingsProfileStoreTest, BackslashSectionsAreQSettingsGroups) {
    {
        auto store = Open();
        // There is no Flush here: destroying the store at the end of the block must be enough to
        // save the value.
        store->WriteProfileInt("Settings_7\\Checking", "Auto Notify", 1);
    }
    QSettings plain(QString::fromStdString(m_path.string()), QSettings::IniFormat);
    // Reading with plain QSettings shows that each backslash became a group separator and is not
    // part of a name.
    EXPECT_EQ(plain.value("Settings_7/Checking/Auto Notify").toInt(), 1);
    EXPECT_EQ(plain.childGroups(), QStringList{"Settings_7"});
}

TEST_F(QSettingsProfileStoreTest, TextsWithCommasReadBackUnchanged) {
    // QSettings takes an unquoted value with commas for a list, so such texts need care to come
    // back as one string.
    const char* texts[][2] = {
        {"ListView Position", "116,77,205,81"},
        {"ListView Font", "Arial,-12,0,400,0"},
        {"Window Position", "-5,-3,800,600"},
        {"Empty", ""},
    };
    {
        auto store = Open();
        for (const auto& text : texts) {
            store->WriteProfileString("Settings\\User Interface", text[0], text[1]);
        }
    }
    auto store = Open();
    for (const auto& text : texts) {
        EXPECT_EQ(store->GetProfileString("Settings\\User Interface", text[0], "x"), text[1]);
    }
}

TEST_F(QSettingsProfileStoreTest, HandWrittenFileIsReadSoundly) {
    std::filesystem::create_directories(m_path.parent_path());
    // Written raw to control the exact bytes: in keys, a backslash separates groups and %20 stands
    // for a blank.
    WriteWholeFile(m_path,
                   "[Settings]\n"
                   "User%20Interface\\ListView%20Position=116,77,205,81\n"
                   "User%20Interface\\Window%20Position=-5, -3, 800, 600\n"
                   "Checking\\Update%20Interval=abc\n"
                   "Checking\\Dial-Up%20Interval=99999999999\n"
                   "Checking\\Auto%20Notify=12abc\n"
                   "Checking\\Check%20On%20Startup=-2147483648\n"
                   "Checking\\Blank=\n"
                   "POP\\Port=\"995\"\n"
                   "POP\\Server%20Name=@Rect(1 2 3 4)\n");
    auto store = Open();
    const std::string ui = "Settings\\User Interface";
    const std::string checking = "Settings\\Checking";
    EXPECT_EQ(store->GetProfileString(ui, "ListView Position", ""), "116,77,205,81");
    // The value is read as a list and joined again with bare commas, so the blanks after the
    // commas are gone.
    EXPECT_EQ(store->GetProfileString(ui, "Window Position", ""), "-5,-3,800,600");
    // A number counts only if the whole text is one and it fits an int. "abc", 99999999999 and
    // "12abc" each give the default; the last must not be read as 12.
    EXPECT_EQ(store->GetProfileInt(checking, "Update Interval", 60), 60);
    EXPECT_EQ(store->GetProfileInt(checking, "Dial-Up Interval", 60), 60);
    EXPECT_EQ(store->GetProfileInt(checking, "Auto Notify", 0), 0);
    // The lowest int is still in range. It is written as a subtraction because 2147483648 is no
    // int literal that could be negated.
    EXPECT_EQ(store->GetProfileInt(checking, "Check On Startup", 0), -2147483647 - 1);
    EXPECT_EQ(store->GetProfileInt(checking, "Blank", 5), 5);
    // The quotes are INI syntax, so they are removed before the number is read.
    EXPECT_EQ(store->GetProfileInt(POP, "Port", 0), 995);
    // "@Rect(...)" is how QSettings writes a rectangle, which is no text, so the default is given.
    EXPECT_EQ(store->GetProfileString(POP, "Server Name", "default"), "default");
}

TEST_F(QSettingsProfileStoreTest, TextWhereAnIntegerIsWantedGivesTheDefault) {
    auto store = Open();
    store->WriteProfileString(POP, "Port", "pop3");
    // This is 2 to the power 32, which cut down to 32 bits would be 0; the default of 2 asked for
    // below tells the two apart.
    store->WriteProfileString(POP, "Security", "4294967296");
    store->Flush();
    EXPECT_EQ(store->GetProfileInt(POP, "Port", 0), 0);
    EXPECT_EQ(store->GetProfileInt(POP, "Security", 2), 2);
    // The same answers must come from the file as from the store that wrote the values.
    auto reopened = Open();
    EXPECT_EQ(reopened->GetProfileInt(POP, "Port", 0), 0);
    EXPECT_EQ(reopened->GetProfileInt(POP, "Security", 2), 2);
}

TEST_F(QSettingsProfileStoreTest, GarbageFileGivesDefaultsAndIsReplacedOnWrite) {
    std::filesystem::create_directories(m_path.parent_path());
    std::string garbage;
    // 131 is odd, so the bytes run through all 256 values before they repeat, 16 times over, with
    // NUL and line breaks among them.
    for (int i = 0; i < 4096; ++i) {
        garbage += static_cast<char>((i * 131 + 7) % 256);
    }
    // Adds broken section headers and a damaged QSettings variant, which might otherwise get as
    // far as its own decoder.
    garbage += "\n[Settings\n=\\\n[]]]\n@Variant(\\0\\0\\0\\x7f\\xff)\n";
    WriteWholeFile(m_path, garbage);
    {
        auto store = Open();
        EXPECT_EQ(store->GetProfileInt(POP, "Port", 110), 110);
        EXPECT_EQ(store->GetProfileString(POP, "Server Name", "none"), "none");
        store->WriteProfileString(POP, "Server Name", "pop.example.org");
        store->Flush();
    }
    EXPECT_EQ(Open()->GetProfileString(POP, "Server Name", "none"), "pop.example.org");
}

TEST_F(QSettingsProfileStoreTest, UnreadableFileGivesDefaultsAndFailsToFlush) {
    // Makes a directory at the path of the file itself, so it can be neither read nor written as
    // one.
    std::filesystem::create_directories(m_path);
    auto store = Open();
    EXPECT_EQ(store->GetProfileInt(POP, "Port", 110), 110);
    store->WriteProfileInt(POP, "Port", 995);
    // The write was only held in memory; Flush is where the caller learns that it cannot be saved.
    EXPECT_FALSE(store->Flush());
}

TEST_F(QSettingsProfileStoreTest, FileStaysPrivateThroughRewrites) {
    auto store = Open();
    // Opening alone makes no file, so the modes checked below are those the store itself chose.
    EXPECT_FALSE(std::filesystem::exists(m_path));
    store->WriteProfileString(POP, "Server Name", "a");
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(ModeOf(m_path), 0600);
    EXPECT_EQ(ModeOf(m_path.parent_path()), 0700);

    // A second writer makes QSettings replace the file.
    auto other = Open();
    other->WriteProfileString(POP, "User Name", "b");
    ASSERT_TRUE(other->Flush());
    // This store was opened before the other one wrote, so its flush must bring in "b" instead of
    // putting back its older view.
    store->WriteProfileString(POP, "Server Name", "c");
    ASSERT_TRUE(store->Flush());
    EXPECT_EQ(ModeOf(m_path), 0600);
    EXPECT_EQ(Open()->GetProfileString(POP, "User Name", ""), "b");
    EXPECT_EQ(Open()->GetProfileString(POP, "Server Name", ""), "c");
}

TEST_F(QSettingsProfileStoreTest, OpenFileIsMadePrivateOnWrite) {
    std::filesystem::create_directories(m_path.parent_path());
    WriteWholeFile(m_path, "[Settings]\nPOP\\User%20Name=alice\n");
    // Others can read the file to begin with; a write must narrow that, not carry the old mode
    // over.
    std::filesystem::permissions(m_path, std::filesystem::perms(0644));
    auto store = Open();
    store->WriteProfileString(POP, "Server Name", "a");
    store->Flush();
    EXPECT_EQ(ModeOf(m_path), 0600);
    EXPECT_EQ(store->GetProfileString(POP, "User Name", ""), "alice");
}

// The modification time to the nanosecond.
std::pair<long, long> MTimeOf(const std::filesystem::path& path) {
    // Zeroed first, so that a path that cannot be looked up gives a time of 0 and not stray
    // memory.
    struct stat info {};
    ::stat(path.c_str(), &info);
    return {info.st_mtim.tv_sec, info.st_mtim.tv_nsec};
}

// Each line is something a careless rewrite could drop or alter: a comment, a port that is no
// number, an unknown key and a foreign section.
const char* const HAND_EDITED =
    "; written by hand\n"
    "[Settings]\n"
    "POP\\Port=abc\n"
    "POP\\User%20Name=alice\n"
    "POP\\Mystery=kept\n"
    "\n"
    "[Elsewhere]\n"
    "Some\\Value=1\n";

TEST_F(QSettingsProfileStoreTest, ReadingLeavesTheFileAsItIs) {
    std::filesystem::create_directories(m_path.parent_path());
    WriteWholeFile(m_path, HAND_EDITED);
    const auto mtime = MTimeOf(m_path);
    {
        auto store = Open();
        EXPECT_EQ(store->GetProfileString(POP, "User Name", ""), "alice");
        EXPECT_EQ(store->GetProfileInt(POP, "Port", 110), 110);
        // With nothing written, Flush succeeds without touching the file.
        EXPECT_TRUE(store->Flush());
    }
    EXPECT_EQ(ReadWholeFile(m_path), HAND_EDITED);
    // The time is compared as well as the text, since rewriting the same bytes would pass the
    // check above.
    EXPECT_EQ(MTimeOf(m_path), mtime);
    EXPECT_EQ(std::filesystem::directory_iterator(m_path.parent_path())->path(), m_path);

    // Nothing is made where nothing was.
    const auto missing = m_dir / "nowhere/Larkbell.conf";
    { CQSettingsProfileStore store(missing.string()); }
    EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
}

TEST_F(QSettingsProfileStoreTest, AWriteKeepsWhatOthersWroteMeanwhile) {
    std::filesystem::create_directories(m_path.parent_path());
    WriteWholeFile(m_path, HAND_EDITED);
    // Both stores are opened before either writes, so each begins with the old content and neither
    // has seen the other's values.
    auto first = Open();
    auto second = Open();
    second->WriteProfileString(POP, "Server Name", "pop.example.org");
    ASSERT_TRUE(second->Flush());
    // The same length and, on a fast machine, the same millisecond as the first write.
    first->WriteProfileString(POP, "CA File", "/etc/ca.pem");
    first->WriteProfileString(POP, "User Name", "bob");
    ASSERT_TRUE(first->Flush());
    // By now the file holds "CA File" and "bob", which this store did not write. Its flush must
    // merge its one change into the current file; saving its own older view would lose both.
    second->WriteProfileString(POP, "Server Name", "pop.example.net");
    ASSERT_TRUE(second->Flush());

    auto store = Open();
    EXPECT_EQ(store->GetProfileString(POP, "Server Name", ""), "pop.example.net");
    EXPECT_EQ(store->GetProfileString(POP, "CA File", ""), "/etc/ca.pem");
    EXPECT_EQ(store->GetProfileString(POP, "User Name", ""), "bob");
    // As a number this value gives the default, but the text itself must stay as it was.
    EXPECT_EQ(store->GetProfileString(POP, "Port", ""), "abc");
    EXPECT_EQ(store->GetProfileString(POP, "Mystery", ""), "kept");
    EXPECT_EQ(store->GetProfileInt("Elsewhere\\Some", "Value", 0), 1);
    EXPECT_EQ(ModeOf(m_path), 0600);
    // No copies are left behind; the lock file stays.
    std::set<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(m_path.parent_path())) {
        files.insert(entry.path());
    }
    EXPECT_EQ(files, (std::set<std::filesystem::path>{m_path, m_path.string() + ".lock"}));
}

TEST_F(QSettingsProfileStoreTest, TextThatIsNotUtf8IsRefusedNotChanged) {
    auto store = Open();
    // In UTF-8 the byte E9 opens a longer sequence, so at the end of the text it is invalid. The
    // write itself reports this and stores nothing, so the caller does not later read back a
    // replacement character.
    EXPECT_FALSE(store->WriteProfileString(POP, "Server Name", "caf\xe9"));
    EXPECT_TRUE(store->WriteProfileString(POP, "User Name", "j\xc3\xb6rg"));
    ASSERT_TRUE(store->Flush());
    auto reopened = Open();
    EXPECT_EQ(reopened->GetProfileString(POP, "Server Name", "none"), "none");
    EXPECT_EQ(reopened->GetProfileString(POP, "User Name", ""), "j\xc3\xb6rg");
}

TEST_F(QSettingsProfileStoreTest, ALinkedFileStaysALink) {
    const auto target = m_dir / "dotfiles/Larkbell.conf";
    std::filesystem::create_directories(target.parent_path());
    WriteWholeFile(target, "[Settings]\nPOP\\User%20Name=alice\n");
    std::filesystem::create_directories(m_path.parent_path());
    // Replacing the file by renaming a new one over this path would turn the link into a plain
    // file and leave the target stale, so the store has to write to where the link leads.
    std::filesystem::create_symlink(target, m_path);
    auto store = Open();
    store->WriteProfileString(POP, "Server Name", "a");
    ASSERT_TRUE(store->Flush());
    EXPECT_TRUE(std::filesystem::is_symlink(m_path));
    EXPECT_EQ(Open()->GetProfileString(POP, "User Name", ""), "alice");
    EXPECT_EQ(Open()->GetProfileString(POP, "Server Name", ""), "a");
}

TEST(SettingsFilePath, FollowsXdgConfigHome) {
    // Fixes HOME so that the fallback path is known on whatever machine the test runs.
    CScopedEnv home("HOME", "/home/tester");
    {
        CScopedEnv config("XDG_CONFIG_HOME", "/tmp/cfg");
        EXPECT_EQ(SettingsFilePath(), "/tmp/cfg/Rorivivaviz/Larkbell.conf");
    }
    // A relative XDG_CONFIG_HOME is ignored as if it were not set, otherwise the settings would
    // depend on the working directory.
    for (const char* pszIgnored : {"", "relative/cfg"}) {
        CScopedEnv config("XDG_CONFIG_HOME", pszIgnored);
        EXPECT_EQ(SettingsFilePath(), "/home/tester/.config/Rorivivaviz/Larkbell.conf");
    }
    CScopedEnv config("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(SettingsFilePath(), "/home/tester/.config/Rorivivaviz/Larkbell.conf");
}

TEST(QSettingsProfileStoreDefault, UsesTheUsersSettingsFile) {
    CTempDir dir;
    CScopedEnv config("XDG_CONFIG_HOME", dir.Path().c_str());
    {
        CQSettingsProfileStore store;
        EXPECT_EQ(store.FilePath(), (dir / "Rorivivaviz/Larkbell.conf").string());
        // Saved when the store is destroyed at the end of the block, so the mode can only be
        // checked after it.
        store.WriteProfileInt("Settings\\Checking", "Auto Notify", 1);
    }
    EXPECT_EQ(ModeOf(dir / "Rorivivaviz/Larkbell.conf"), 0600);
}

}  // namespace

namespace {

// A hand-written file with what a rewrite through a parser loses: comments, a line without
// "=", a Latin-1 value, a value holding a comma and a NUL, a section nobody knows.
const std::string HAND_WRITTEN = std::string(
                                     "; written by hand\n"
                                     "[Settings]\n"
                                     "POP\\Server%20Name=pop.example.org ; the provider\n"
                                     "a line without an equals sign\n"
                                     "POP\\CA%20File=/home/j\xf6rg/ca.pem\n"
                                     "POP\\Login=a,b") +
                                 '\0' +
                                 std::string(
                                     "c\n"
                                     "\n"
                                     "[Another Program]\n"
                                     "colour = \"blue, green\"\n");

// The entries of a folder.
std::set<std::string> EntriesOf(const std::filesystem::path& folder) {
    // A set makes two listings comparable, because a directory iterator gives no fixed order.
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

}  // namespace

TEST_F(QSettingsProfileStoreTest, AWriteChangesOnlyTheLinesOfWhatItWrites) {
    std::filesystem::create_directories(m_path.parent_path());
    WriteWholeFile(m_path, HAND_WRITTEN);
    {
        auto store = Open();
        // The NUL is appended as a counted string, since a literal would end at it.
        EXPECT_EQ(store->GetProfileString(POP, "Login", ""), "a,b" + std::string(1, '\0') + "c");
        // The Latin-1 byte F6 is no valid UTF-8 and reads as the replacement character EF BF BD.
        // The file must keep the original byte, which the comparison with the expected text below
        // proves.
        EXPECT_EQ(store->GetProfileString(POP, "CA File", ""), "/home/j\xef\xbf\xbdrg/ca.pem");
        EXPECT_TRUE(store->WriteProfileString(POP, "Server Name", "mail.example.net"));
        EXPECT_TRUE(store->WriteProfileInt(POP, "Port", 110));
        EXPECT_TRUE(store->Flush());
    }
    std::string expected = HAND_WRITTEN;
    // Swaps just the 15 characters of the host name, so the remark after it on the same line has
    // to survive.
    expected.replace(expected.find("pop.example.org"), 15, "mail.example.net");
    // A new key belongs at the end of its section's entries. The + 1 steps over the line break of
    // the last entry, which puts the new line before the blank one and not into the next section.
    expected.insert(expected.find("\n\n[Another") + 1, "POP\\Port=110\n");
    EXPECT_EQ(ReadWholeFile(m_path), expected);
    // Writing what is there already leaves the file alone.
    auto store = Open();
    store->WriteProfileInt(POP, "Port", 110);
    // Taken after the write but before Flush, because only Flush would change the file.
    const auto before = std::filesystem::last_write_time(m_path);
    EXPECT_TRUE(store->Flush());
    EXPECT_EQ(std::filesystem::last_write_time(m_path), before);
}

TEST_F(QSettingsProfileStoreTest, LinesThatCannotBeParsedAreNamedOnce) {
    std::filesystem::create_directories(m_path.parent_path());
    WriteWholeFile(m_path, HAND_WRITTEN);
    // Only the fourth line is named; the invalid byte and the NUL on other lines do not make them
    // unreadable.
    EXPECT_EQ(Open()->ParseNote(),
              "the settings file " + m_path.string() +
                  " has a line that cannot be read (line 4): neither a setting with \"=\", a "
                  "[section] nor a ;comment; it is skipped and kept as it is; correct or remove "
                  "it in an editor");
    std::string many = "[Settings]\n";
    for (int i = 0; i < 8; ++i) {
        many += "junk\n";
    }
    WriteWholeFile(m_path, many);
    EXPECT_NE(Open()->ParseNote().find("(line 2, 3, 4, 5, 6 and 3 more)"), std::string::npos);
}

TEST_F(QSettingsProfileStoreTest, ReadingCreatesNothing) {
    std::filesystem::create_directories(m_path.parent_path());
    WriteWholeFile(m_path, HAND_WRITTEN);
    const auto entries = EntriesOf(m_path.parent_path());
    for (int i = 0; i < 20; ++i) {
        auto store = Open();
        EXPECT_EQ(store->GetProfileString(POP, "Server Name", ""), "pop.example.org");
        // Compared while the store is still open, so even a lock file or copy that is removed on
        // closing would show.
        EXPECT_EQ(EntriesOf(m_path.parent_path()), entries);
    }
}

// Peak resident memory of this process, in KiB.
long PeakKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux gives this in KiB. It is a high-water mark that does not fall when memory is freed, so
    // a file read in and dropped again still shows.
    return usage.ru_maxrss;
}

TEST_F(QSettingsProfileStoreTest, WhatIsNoSettingsFileIsRefusedWithoutReadingIt) {
    std::filesystem::create_directories(m_path.parent_path());
    const auto fifo = m_dir / "fifo";
    // Opening a pipe for reading waits until there is a writer, so a store that simply opened it
    // would hang here.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto large = m_dir / "large";
    // Starts with valid settings, so a store that read only the beginning would give 1 for the
    // port and not the default of 7.
    WriteWholeFile(large, "[Settings]\nPOP\\Port=1\n");
    // Sparse: 100 MB without the disk space.
    std::filesystem::resize_file(large, 100 * 1000 * 1000);
    const auto folder = m_dir / "folder";
    std::filesystem::create_directory(folder);
    const struct {
        std::filesystem::path target;
        std::string reason;
    } cases[] = {
        {fifo, "is not a regular file"},
        {"/dev/zero", "is not a regular file"},
        {folder, "is not a regular file"},
        {large, "is larger than 1 MiB"},
    };
    const long peakBefore = PeakKiB();
    for (const auto& refused : cases) {
        // Removes the link of the round before, not what it points to; in the first round there is
        // nothing to remove, which is no error.
        std::filesystem::remove(m_path);
        std::filesystem::create_symlink(refused.target, m_path);
        auto store = Open();
        // Position 0 means that the message starts with this text; more may follow it.
        EXPECT_EQ(store->ReadProblem().find("the settings file " + m_path.string() + " " +
                                            refused.reason),
                  0u)
            << store->ReadProblem();
        EXPECT_EQ(store->GetProfileInt(POP, "Port", 7), 7);
        store->WriteProfileInt(POP, "Port", 995);
        // Refusing to read must also mean refusing to write, or the one held value would replace
        // content the store has not seen.
        EXPECT_FALSE(store->Flush());
        EXPECT_TRUE(std::filesystem::is_symlink(m_path));
    }
    // The large target was neither cut short nor rewritten through the link.
    EXPECT_EQ(std::filesystem::file_size(large), 100u * 1000 * 1000);
    // The limit of 16 MiB leaves room for ordinary use but is far below the 100 MB that reading
    // the large file would take.
    EXPECT_LT(PeakKiB() - peakBefore, 16 * 1024);
}
