// Sound files from outside opened as the sound list opens its effects, by a name in its data
// folder: the provider's wave sound, whose static sound decodes the whole file into one buffer,
// and, for a file the start check takes as MIDI, the list's MIDI sound. What a wave sound holds
// follows what the data decode to, whatever their headers claim; a buffer sized from a claim
// passes the fuzzer's memory limit and fails the run. A MIDI sound is played as the list plays
// an effect, once, from its middle and looped, through the process's mixer: what it gives the
// synthesiser per second of audio stays within what a sequence may send, and a run fails on a
// sequence that costs more (a loop of one frame sent every event again at each frame, a flood
// at one tick went to the synthesiser at once).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "data/FilePath.h"
#include "fuzz/FuzzFiles.h"
#include "platform/Files.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/MidiPlayer.h"
#include "sound/SeList.h"
#include "sound/SoundProvider.h"
#include "sound/WaveOutput.h"
#include "sound/WaveStaticSound.h"

namespace {

constexpr std::uint32_t kBlock = 1024;
// Audio a MIDI sound renders: once, from its middle, looped.
constexpr std::uint32_t kOnceBlocks = 12;
constexpr std::uint32_t kMiddleBlocks = 4;
constexpr std::uint32_t kLoopedBlocks = 12;
// Messages a sequence's slot may take beyond its share a second: its channels made fresh when
// it joins, the start's allowance of each play and silences of its channels.
constexpr std::uint64_t kMessagesBeyondShare = 2000;

// The process's mixer, rendered by hand.
const std::shared_ptr<platform::AudioMixer>& Mixer() {
    static const std::shared_ptr<platform::AudioMixer> mixer = [] {
        platform::SelectAudioBackend(platform::AudioBackend::OFFLINE);
        return platform::AcquireAudioMixer();
    }();
    if (!mixer) std::abort();
    return mixer;
}

// The names the list reads resolve in the scratch folder, as in the data folder.
void UseScratchFolderAsDataFolder() {
    static const bool done = [] {
        SetBaseDirectory(platform::FromNativePath(FuzzScratchFolder()).c_str());
        // Keeps the mixer's synthesiser between inputs: it reads the soundfont once.
        static platform::MidiPlayer keeper;
        keeper.Open(Mixer());
        return true;
    }();
    (void)done;
}

void Render(std::uint32_t blocks) {
    std::vector<std::int16_t> out(2 * kBlock);
    for (std::uint32_t i = 0; i < blocks; ++i) {
        Mixer()->Render(out.data(), kBlock);
    }
}

// As the list plays an effect: volume, pan, loop, then play.
void PlayAsTheList(CSound& sound, bool loop) {
    sound.SetVolume(-800);
    sound.SetPan(0);
    sound.SetLoop(loop);
    sound.Play();
}

void PlayMidi(CSound& sound) {
    platform::ClearMidiSynthWork();
    PlayAsTheList(sound, false);
    Render(kOnceBlocks);
    sound.SetPosition(sound.GetLength() / 2);
    Render(kMiddleBlocks);
    sound.Stop();
    PlayAsTheList(sound, true);
    Render(kLoopedBlocks);
    const double seconds =
        double(kBlock) * (kOnceBlocks + kMiddleBlocks + kLoopedBlocks) / Mixer()->OutputRate();
    const platform::MidiSynthWork work = platform::GetMidiSynthWork();
    if (work.messages > kMessagesBeyondShare + seconds * platform::kMidiMessagesPerSecond ||
        work.mostVoices > platform::kMidiVoices) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size > (1u << 18)) {
        return 0;
    }
    SilenceErrorOutput();
    Mixer();
    UseScratchFolderAsDataFolder();
    static CSoundProvider* provider = new CSoundProvider;
    const auto data = static_cast<std::uint32_t>(size);
    CSeList::CheckSoundData("sound.wav", bytes, data);
    // A MIDI sound is made only of a file that the check takes.
    const struct {
        const char* name;
        bool opened;
    } files[] = {
        {"sound.wav", true},
        {"sound.mid", CSeList::CheckSoundData("sound.mid", bytes, data) == SOUND_DATA_PLAYABLE},
    };
    for (const auto& file : files) {
        if (!file.opened) continue;
        PutFuzzFile(file.name, bytes, size);
        CSoundListFactory factory(provider);
        COwningPtr<CListedSound> listed = factory.Create(file.name);
        const COwningPtr<CSound>& sound = listed->sound;
        CWaveOutput* output = provider->GetWaveOutput();
        if (output != nullptr && (output->GetStaticBytes() > CWaveStaticSound::kMaxBytes ||
                                  output->GetDecodedBytes() > CWaveOutput::kMaxStaticBytes + 64)) {
            std::abort();
        }
        if (sound->GetType() == SOUND_MIDI_DM) {
            PlayMidi(*sound);
        } else {
            sound->SetLoop(true);
            if (sound->Play() == 0) {
                std::vector<std::int16_t> out(2 * 256);
                Mixer()->Render(out.data(), 256);
                sound->SetPosition(sound->GetLength() / 2);
                Mixer()->Render(out.data(), 256);
            }
        }
        sound->Close();
    }
    return 0;
}
