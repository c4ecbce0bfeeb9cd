#include "platform/ui/wave_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include "settings/scoped_env.h"
#include "support/temp_dir.h"
#include "support/ui/wave_writer.h"

namespace {

// Runs in `dir` for the life of the object.
class CScopedWorkingDir {
public:
    explicit CScopedWorkingDir(const std::filesystem::path& dir)
        : m_old(std::filesystem::current_path()) {
        std::filesystem::current_path(dir);
    }
    ~CScopedWorkingDir() { std::filesystem::current_path(m_old); }
    CScopedWorkingDir(const CScopedWorkingDir&) = delete;
    CScopedWorkingDir& operator=(const CScopedWorkingDir&) = delete;

private:
    std::filesystem::path m_old;
};

std::string Chunk(const std::string& id, const std::string& data) {
    std::string out = id;
    const auto size = static_cast<std::uint32_t>(data.size());
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<char>((size >> (8 * i)) & 0xFFu));
    }
    return out + data + (data.size() % 2 != 0 ? std::string(1, '\0') : std::string());
}

// "RIFF", a length that readers do not rely on, "WAVE".
std::string RiffHead() {
    return std::string("RIFF\0\0\0\0WAVE", 12);
}

TEST(WaveFileTest, ParseWaveHeader) {
    const std::string wave = WaveBytes(500);
    const std::string fmt = wave.substr(12, 24);  // the "fmt " chunk of that file
    const std::string samples(16000, 'x');        // one second at 16000 bytes a second

    const struct {
        const char* name;
        std::string bytes;
        std::optional<std::uint32_t> durationMs;
    } cases[] = {
        {"a written wave", wave, 500},
        {"a chunk before fmt, odd-sized",
         RiffHead() + Chunk("LIST", "abc") + fmt + Chunk("data", samples.substr(0, 8000)), 500},
        {"data cut short", wave.substr(0, wave.size() - 4000), 250},
        {"empty", "", std::nullopt},
        {"not RIFF", "RIFX" + wave.substr(4), std::nullopt},
        {"not WAVE", wave.substr(0, 8) + "AVI " + wave.substr(12), std::nullopt},
        {"data before fmt", RiffHead() + Chunk("data", samples) + fmt, std::nullopt},
        {"no data chunk", wave.substr(0, 36), std::nullopt},
        {"zero byte rate", wave.substr(0, 28) + std::string(4, '\0') + wave.substr(32),
         std::nullopt},
        {"fmt chunk too short", RiffHead() + Chunk("fmt ", "ab"), std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<SWaveInfo> info = ParseWaveHeader(c.bytes);
        ASSERT_EQ(info.has_value(), c.durationMs.has_value()) << c.name;
        if (info) {
            EXPECT_EQ(info->dwDurationMs, *c.durationMs) << c.name;
        }
    }
}

TEST(WaveFileTest, FindWaveFileLooksInTheWorkingDirectoryThenTheDataFolder) {
    CTempDir work;
    CTempDir data;
    WriteFileBytes(work / "here.wav", WaveBytes(10));
    WriteFileBytes(data / "newmail.wav", WaveBytes(10));
    WriteFileBytes(data / "here.wav", WaveBytes(10));
    CScopedWorkingDir cwd(work.Path());
    CScopedEnv env("LARKBELL_DATA_DIR", data.Path().c_str());

    EXPECT_EQ(FindWaveFile("here.wav"), std::filesystem::path("here.wav"));
    EXPECT_EQ(FindWaveFile("newmail.wav"), data / "newmail.wav");
    EXPECT_EQ(FindWaveFile((data / "here.wav").string()), data / "here.wav");
    EXPECT_EQ(FindWaveFile((work / "gone.wav").string()), std::nullopt);  // absolute: no search
    EXPECT_EQ(FindWaveFile("gone.wav"), std::nullopt);
    EXPECT_EQ(FindWaveFile(""), std::nullopt);
    std::filesystem::create_directory(work / "folder.wav");
    EXPECT_EQ(FindWaveFile("folder.wav"), std::nullopt);  // a folder is no file
}

TEST(WaveFileTest, AnEmptyDataFolderVariableIsIgnored) {
    CTempDir work;
    CScopedWorkingDir cwd(work.Path());
    CScopedEnv env("LARKBELL_DATA_DIR", "");
    EXPECT_EQ(FindWaveFile("no-such-sound.wav"), std::nullopt);
}

}  // namespace
