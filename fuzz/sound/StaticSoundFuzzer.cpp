// Sound files from outside opened as the sound list opens its effects: the provider's wave
// sound, whose static sound decodes the whole file into one buffer. What it holds follows what
// the data decode to, whatever their headers claim; a buffer sized from a claim passes the
// fuzzer's memory limit and fails the run.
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
    const std::string name = PutFuzzFile("sound.wav", bytes, size);
    CSoundListFactory factory(provider);
    COwningPtr<CListedSound> listed = factory.Create(name);
    const COwningPtr<CSound>& sound = listed->sound;
    CWaveOutput* output = provider->GetWaveOutput();
    if (output != nullptr && output->GetStaticBytes() > CWaveStaticSound::kMaxBytes) {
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
    return 0;
}
