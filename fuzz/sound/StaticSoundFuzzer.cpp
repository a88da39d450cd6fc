// Sound files from outside opened as the sound list opens its effects: the provider's wave
// sound, whose static sound decodes the whole file into one buffer. What it holds follows what
// the data decode to, whatever their headers claim; a buffer sized from a claim passes the
// fuzzer's memory limit and fails the run. The same bytes are checked as the start check asks
// the list about them, under a wave's name and a MIDI file's, and a MIDI file the check takes
// is opened and played as the list's MIDI sound.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "fuzz/FuzzFiles.h"
#include "platform/audio/AudioDevice.h"
#include "sound/SeList.h"
#include "sound/SoundProvider.h"
#include "sound/WaveOutput.h"
#include "sound/WaveStaticSound.h"

namespace {

// The process's mixer, rendered by hand.
platform::AudioMixer& Mixer() {
    static const std::shared_ptr<platform::AudioMixer> mixer = [] {
        platform::SelectAudioBackend(platform::AudioBackend::OFFLINE);
        return platform::AcquireAudioMixer();
    }();
    if (!mixer) std::abort();
    return *mixer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size > (1u << 18)) {
        return 0;
    }
    SilenceErrorOutput();
    platform::AudioMixer& mixer = Mixer();
    static CSoundProvider* provider = new CSoundProvider;
    const auto data = static_cast<std::uint32_t>(size);
    CSeList::CheckSoundData("sound.wav", bytes, data);
    // A MIDI sound makes a synthesiser first: only for a file that the check takes.
    const struct {
        const char* name;
        bool opened;
    } files[] = {
        {"sound.wav", true},
        {"sound.mid", CSeList::CheckSoundData("sound.mid", bytes, data) == SOUND_DATA_PLAYABLE},
    };
    for (const auto& file : files) {
        if (!file.opened) continue;
        const std::string name = PutFuzzFile(file.name, bytes, size);
        CSoundListFactory factory(provider);
        COwningPtr<CListedSound> listed = factory.Create(name);
        const COwningPtr<CSound>& sound = listed->sound;
        CWaveOutput* output = provider->GetWaveOutput();
        if (output != nullptr && (output->GetStaticBytes() > CWaveStaticSound::kMaxBytes ||
                                  output->GetDecodedBytes() > CWaveOutput::kMaxStaticBytes + 64)) {
            std::abort();
        }
        sound->SetLoop(true);
        if (sound->Play() == 0) {
            std::vector<std::int16_t> out(2 * 256);
            mixer.Render(out.data(), 256);
            sound->SetPosition(sound->GetLength() / 2);
            mixer.Render(out.data(), 256);
        }
        sound->Close();
    }
    return 0;
}
