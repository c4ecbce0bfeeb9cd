// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ui/wave_player.h"

#include <QAudioDevice>
#include <QEventLoop>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>
#include <optional>
#include <string>

#include "platform/bounded_file.h"
#include "platform/ui/wave_file.h"

namespace {

// How long a synchronous sound may run past its length before it is given up, in case the
// audio system never reports the end.
constexpr int END_GRACE_MS = 3000;

// Wave files are loaded whole to be played; larger ones than this are refused.
constexpr std::size_t MAX_WAVE_BYTES = 64u << 20;

// The header of `file`, when it is a wave file the player can take.
std::optional<SWaveInfo> PlayableWave(const std::filesystem::path& file) {
    const SBoundedRead read = ReadBoundedFile(file.string(), MAX_WAVE_BYTES);
    if (read.nResult != BOUNDED_READ_OK) {
        return std::nullopt;
    }
    return ParseWaveHeader(read.bytes);
}

QUrl SourceOf(const std::filesystem::path& file) {
    return QUrl::fromLocalFile(QString::fromStdString(std::filesystem::absolute(file).string()));
}

}  // namespace

bool HasAudioOutput() {
    return !QMediaDevices::audioOutputs().isEmpty();
}

CWavePlayer::CWavePlayer() = default;
CWavePlayer::~CWavePlayer() = default;

bool CWavePlayer::PlayAsync(const std::filesystem::path& file) {
    if (!PlayableWave(file) || !HasAudioOutput()) {
        return false;
    }
    m_pAsyncSound = std::make_unique<QSoundEffect>();
    m_pAsyncSound->setSource(SourceOf(file));
    m_pAsyncSound->play();
    return true;
}

bool CWavePlayer::PlaySync(const std::filesystem::path& file) {
    const std::optional<SWaveInfo> info = PlayableWave(file);
    if (!info || !HasAudioOutput()) {
        return false;
    }
    QSoundEffect sound;
    QEventLoop loop;
    bool started = false;
    QObject::connect(&sound, &QSoundEffect::statusChanged, &loop, [&] {
        if (sound.status() == QSoundEffect::Error) {
            loop.exit(1);
        }
    });
    QObject::connect(&sound, &QSoundEffect::playingChanged, &loop, [&] {
        if (sound.isPlaying()) {
            started = true;
        } else if (started) {
            loop.exit(0);
        }
    });
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop, [&] { loop.exit(2); });
    guard.start(static_cast<int>(std::min<std::uint32_t>(info->dwDurationMs, 600000)) +
                END_GRACE_MS);
    sound.setSource(SourceOf(file));
    sound.play();
    const int outcome = loop.exec();
    sound.stop();
    return outcome == 0;
}
