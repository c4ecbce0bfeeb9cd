// SPDX-License-Identifier: GPL-3.0-or-later
// Plays wave files through Qt Multimedia, on the GUI thread.
#pragma once

#include <filesystem>
#include <memory>

class QSoundEffect;

class CWavePlayer {
public:
    CWavePlayer();
    ~CWavePlayer();
    CWavePlayer(const CWavePlayer&) = delete;
    CWavePlayer& operator=(const CWavePlayer&) = delete;

    // Starts playing `file` and returns at once; a sound still playing is stopped. false when
    // the file is no readable wave file or the system has no audio output.
    bool PlayAsync(const std::filesystem::path& file);

    // Plays `file` and returns when it has ended (the GUI keeps running meanwhile); true when
    // it was played to its end. false for the cases of PlayAsync and when playing failed.
    bool PlaySync(const std::filesystem::path& file);

private:
    std::unique_ptr<QSoundEffect> m_pAsyncSound;
};

// True when the system offers at least one audio output.
bool HasAudioOutput();
