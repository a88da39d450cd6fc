/*
 * CDirectSound holds a reference to the process's mixer for its whole life, and sets status 1 when
 * it cannot get one. CDirectMusic shares that mixer with its MIDI players. It does not own them,
 * and it applies its master volume in hundredths of a decibel to each of them.
 */
#include "sound/DirectSound.h"

#include <algorithm>
#include <string>

#include "engine/ErrorOutput.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/MidiPlayer.h"

CDirectSound::CDirectSound() {
    std::string reason;
    m_mixer = platform::AcquireAudioMixer(&reason);
    if (!m_mixer) {
        ErrorOut("CDirectSound::CDirectSound() objectの作成に失敗 (%s)", reason.c_str());
        m_status = 1;
    }
}

CDirectSound::~CDirectSound() {
    SetCooperativeLevel(DSSCL_NORMAL);
    if (m_mixer) {
        // The reference is dropped before the release call, pairing the acquire in the
        // constructor.
        m_mixer.reset();
        platform::ReleaseAudioMixer();
    }
}

int CDirectSound::SetCooperativeLevel(int level) {
    if (m_status != 0) {
        ErrorOut("CDirectSound::SetCooperativeLevel(%d) DirectSoundの初期化に失敗している", level);
        return 1;
    }
    return 0;
}

CDirectMusic::CDirectMusic(CDirectSound* directSound) {
    if (!platform::IsMidiSynthAvailable()) {
        m_status = 1;
        return;
    }
    if (!directSound || directSound->GetStatus() != 0) {
        m_status = 2;
        return;
    }
    m_mixer = directSound->GetMixer();
}

void CDirectMusic::SetMasterVolume(int volume) {
    m_masterVolume = volume;
    for (platform::MidiPlayer* player : m_players) {
        player->SetGain(platform::GainFromHundredthsDb(volume));
    }
}

void CDirectMusic::AddPlayer(platform::MidiPlayer* player) {
    // A player joining gets the current master volume, so it matches the players already there.
    player->SetGain(platform::GainFromHundredthsDb(m_masterVolume));
    m_players.push_back(player);
}

void CDirectMusic::RemovePlayer(platform::MidiPlayer* player) {
    // Only the pointer is removed; the player is not deleted here.
    m_players.erase(std::remove(m_players.begin(), m_players.end(), player), m_players.end());
}
