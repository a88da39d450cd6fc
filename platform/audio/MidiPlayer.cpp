/*
 * Binds one player to a slot of a synthesiser shared through the mixer and forwards each call to
 * that slot. The synthesiser, slot and mixer change only under m_lock, so any thread may call.
 * Open drops any earlier binding first; without a binding, commands return MIDI_PLAYER_NOT_OPEN or
 * do nothing, and queries return false or 0.
 */
#include "platform/audio/MidiPlayer.h"

namespace platform {

MidiPlayer::MidiPlayer() = default;

MidiPlayer::~MidiPlayer() {
    Close();
}

int MidiPlayer::Open(const std::shared_ptr<AudioMixer>& mixer) {
    Close();
    int slot = -1;
    int result = MIDI_PLAYER_NO_SYNTH;
    std::shared_ptr<MidiSynth> synth = MidiSynth::Join(mixer, &slot, &result);
    if (!synth) {
        return result;
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // The synthesiser reaches the mixer only through a weak reference, so the player keeps the
    // mixer alive while it holds the slot.
    m_mixer = mixer;
    m_synth = std::move(synth);
    m_slot = slot;
    return MIDI_PLAYER_OK;
}

void MidiPlayer::Close() {
    std::shared_ptr<MidiSynth> synth;
    int slot = -1;
    std::shared_ptr<AudioMixer> mixer;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        synth = std::move(m_synth);
        slot = m_slot;
        mixer = std::move(m_mixer);
        m_slot = -1;
    }
    // Leave runs after the lock is released because it waits for any end handler the render is
    // running.
    if (synth) {
        synth->Leave(slot);
    }
}

int MidiPlayer::Load(const uint8_t* data, uint64_t size) {
    auto sequence = std::make_shared<MidiSequence>();
    // Parsing runs before the lock is taken. A failed parse still loads a null sequence, which
    // empties the slot, so Play and Seek then return MIDI_PLAYER_NOT_OPEN.
    const bool parsed = sequence->Parse(data, size) == MIDI_OK;
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_synth) {
        return MIDI_PLAYER_NOT_OPEN;
    }
    m_synth->Load(m_slot, parsed ? std::move(sequence) : nullptr);
    return parsed ? MIDI_PLAYER_OK : MIDI_PLAYER_BAD_FILE;
}

int MidiPlayer::Play(uint32_t fromMs, bool loop) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_synth || !m_synth->IsLoaded(m_slot)) {
        return MIDI_PLAYER_NOT_OPEN;
    }
    m_synth->Play(m_slot, fromMs, loop);
    return MIDI_PLAYER_OK;
}

void MidiPlayer::Stop() {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_synth) {
        m_synth->Stop(m_slot);
    }
}

int MidiPlayer::Seek(uint32_t ms) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_synth || !m_synth->IsLoaded(m_slot)) {
        return MIDI_PLAYER_NOT_OPEN;
    }
    m_synth->Seek(m_slot, ms);
    return MIDI_PLAYER_OK;
}

bool MidiPlayer::IsPlaying() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_synth && m_synth->IsPlaying(m_slot);
}

uint32_t MidiPlayer::GetPositionMs() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_synth ? m_synth->GetPositionMs(m_slot) : 0;
}

uint32_t MidiPlayer::GetLengthMs() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_synth ? m_synth->GetLengthMs(m_slot) : 0;
}

void MidiPlayer::SetGain(float gain) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_synth) {
        m_synth->SetGain(m_slot, gain);
    }
}

void MidiPlayer::SetEndHandler(std::function<void()> handler) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_synth) {
        m_synth->SetEndHandler(m_slot, std::move(handler));
    }
}

}  // namespace platform
