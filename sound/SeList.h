#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "data/DataFile.h"
#include "data/ListLoader.h"
#include "engine/OwningPtr.h"
#include "sound/Sound.h"
#include "sound/SoundProvider.h"

// What the list cache holds for an entry: the sound the provider made for its file.
class CListedSound {
public:
    CListedSound() : sound(new CNullSound) {}
    explicit CListedSound(const COwningPtr<CSound>& made) : sound(made) {}
    virtual ~CListedSound() = default;
    // Opens the file unless the factory made the sound opened (the rows on one MIDI body
    // share one sound under the first row's name).
    int Load(const std::string& fileName);

    COwningPtr<CSound> sound;
};

class CNullListedSound : public CListedSound {};

// Makes the listed sounds through a provider, as its LoadSound does: a MIDI sound for "mid", a
// wave sound otherwise. Names come from a data file, so a name that would leave the data folder
// or name memory gives a silent sound; so does every name once the work is called off (the run
// is about to end, platform::IsWorkCalledOff), and a sound being decoded then stops.
// Rows whose names give one body of data (one file under several numbers, or names an archive
// keeps on one body) load it once: the wave sounds after the first share its samples, the
// MIDI rows share its sound. The MIDI sounds share one synthesiser (its soundfont read once,
// some 40 ms and 8 MB, by the first); each holds some 14 bytes for each byte of its file and
// may give the synthesiser its own share of messages a second, so the list makes at most
// CSeList::kMaxMidiSounds of them, of files no larger than CSeList::kMaxMidiBytes: a MIDI file
// past either bound gives a silent sound, named in the error output.
class CSoundListFactory : public CListObjectFactory<CListedSound> {
public:
    explicit CSoundListFactory(CSoundProvider* provider) : m_provider(provider) {}
    COwningPtr<CListedSound> Create(const std::string& fileName) override;

private:
    // A sound of its own over the samples of `first`; a null sound when it holds none.
    COwningPtr<CSound> Shared(const std::string& fileName, const COwningPtr<CSound>& first);
    // The MIDI sound of a file within the bounds, opened; a null sound otherwise.
    COwningPtr<CSound> LoadMidi(const std::string& fileName);

    CSoundProvider* m_provider;
    // The sound made first for each body, as a MIDI sound or as a wave sound.
    std::map<std::pair<DataPlace, bool>, COwningPtr<CSound>> m_made;
    // MIDI sounds made so far, opened or not: each took a slot of the synthesiser.
    int m_midiSounds = 0;
};

using CSoundListCache = CListLoaderCache<CListedSound, CNullListedSound>;

// The program's short sound effects, played by effect number through the list file
// "param\selist.txt" and a volume adjustment per effect.
class CSeList {
public:
    static constexpr int kEffectCount = 123;
    static constexpr int kCapacity = 256;
    // The MIDI sounds the list makes at most, and the largest MIDI file it takes.
    static constexpr int kMaxMidiSounds = 4;
    static constexpr uint32_t kMaxMidiBytes = 64u << 10;

    // The one list, made on first use on the application thread and never destroyed. Null when
    // its reading was called off (the run ends): such a list is not kept, and the next call
    // reads it anew.
    static CSeList* Instance();
    // A list over another list file (the program uses the default).
    static constexpr char kListFile[] = "param\\selist.txt";
    explicit CSeList(const std::string& listFile = kListFile);
    CSeList(const CSeList&) = delete;
    CSeList& operator=(const CSeList&) = delete;

    // Mode 0 once, centred; 1 looped; 2 once, left; 3 once, 1 dB quieter; 4 once, right;
    // any other as 0. Each adds the number to the playing set.
    void PlaySe(int number);
    void PlaySeMode(int number, int mode);
    // Seat 0 mode 0, 1 mode 4, 2 mode 3, 3 mode 2; other values are used as the mode.
    void PlaySeForSeat(int number, int seat);
    // Sees every effect asked for (number, mode) before it plays; tests record the effects
    // of a scripted run with it. An empty function removes it.
    using PlayObserver = std::function<void(int number, int mode)>;
    void SetPlayObserver(PlayObserver observer) { m_observer = std::move(observer); }
    void StopSe(int number);
    void StopAllSe();

    // The volume an effect plays at for the current level, in hundredths of a decibel.
    int EffectVolume(int number, int extra) const;
    // The sound of an effect (a null sound for numbers without one).
    COwningPtr<CSound> GetSound(int number);
    // Whether the bytes of a file the list names give a sound to play, checked as the list
    // loads that file: a MIDI sound or a static wave sound, as its name says. A MIDI file
    // larger than kMaxMidiBytes is SOUND_DATA_TOO_LARGE, one without a note-on of a velocity
    // above 0 SOUND_DATA_SILENT. See SoundDataCheck.
    static int CheckSoundData(const std::string& fileName, const uint8_t* data, uint32_t size);
    // The number in the list file of the sound an effect plays (0 <= number < kEffectCount);
    // -1 for any other number. The sounds of these numbers are all the list's the program reads.
    static int32_t ListNumberOf(int number);
    const std::set<int>& GetPlaying() const { return m_playing; }
    // Bytes of samples the effects hold together; never more than CWaveOutput::kMaxStaticBytes.
    uint64_t GetHeldBytes();
    // Bytes of samples the list decoded, for the effects it holds and those it refused.
    uint64_t GetDecodedBytes();
    // Whether its reading was called off, so that some effects are silent.
    bool WasCalledOff() const { return m_calledOff; }

    // 0..9, 9 at start; 0 silences every effect. The options screen sets it directly.
    int32_t volumeLevel = 9;

private:
    struct Effect {
        int32_t listNumber = -1;
        int32_t adjustment = 0;  // dB
    };
    static void FillEffects(Effect (&effects)[kCapacity]);
    void Play(int number, int extra, int pan, bool loop);

    CSoundProvider m_provider;
    CListCountingPolicy* m_policy = nullptr;
    COwningPtr<CSoundListCache> m_cache;
    std::set<int> m_playing;
    PlayObserver m_observer;
    bool m_calledOff = false;
    Effect m_effects[kCapacity];
};
