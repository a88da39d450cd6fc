#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>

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
    // Opens the file unless the provider already did.
    int Load(const std::string& fileName);

    COwningPtr<CSound> sound;
};

class CNullListedSound : public CListedSound {};

// Makes the listed sounds through a provider: wave sounds whatever their names, since a MIDI
// file costs time and memory for every byte of it to load. Names come from a data file, so a
// name that would leave the data folder or name memory gives a silent sound; so does every
// name once the run is asked to end.
// Rows whose names give one body of data (one file under several numbers, or names an archive
// keeps on one body) decode it once: the sounds after the first share its samples.
class CSoundListFactory : public CListObjectFactory<CListedSound> {
public:
    explicit CSoundListFactory(CSoundProvider* provider) : m_provider(provider) {}
    COwningPtr<CListedSound> Create(const std::string& fileName) override;

private:
    // A sound of its own over the samples of `first`; a null sound when it holds none.
    COwningPtr<CSound> Shared(const std::string& fileName, const COwningPtr<CSound>& first);

    CSoundProvider* m_provider;
    // The sound made first for each body.
    std::map<DataPlace, COwningPtr<CSound>> m_made;
};

using CSoundListCache = CListLoaderCache<CListedSound, CNullListedSound>;

// The program's short sound effects, played by effect number through the list file
// "param\selist.txt" and a volume adjustment per effect.
class CSeList {
public:
    static constexpr int kEffectCount = 123;
    static constexpr int kCapacity = 256;

    // The one list, made on first use on the application thread and never destroyed.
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
    // The number in the list file of the sound an effect plays (0 <= number < kEffectCount);
    // -1 for any other number. The sounds of these numbers are all the list's the program reads.
    static int32_t ListNumberOf(int number);
    const std::set<int>& GetPlaying() const { return m_playing; }
    // Bytes of samples the effects hold together; never more than CWaveOutput::kMaxStaticBytes.
    uint64_t GetHeldBytes();
    // Bytes of samples the list decoded, for the effects it holds and those it refused.
    uint64_t GetDecodedBytes();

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
    Effect m_effects[kCapacity];
};
