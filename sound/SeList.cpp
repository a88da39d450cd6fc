/*
 * Plays the program's effect sounds by effect number. Each number maps, through a fixed table, to
 * a list-file number and a volume adjustment. A list cache, fed by CSoundListFactory, holds one
 * sound per list number. The factory reads each body of data once and bounds MIDI sounds by count
 * and size. A CSeList fills its table, reads the list, then gives every effect its start volume,
 * centre pan and no loop; Play sets volume, pan and loop again before each start, and records the
 * number for StopAllSe.
 */
#include "sound/SeList.h"

#include <algorithm>
#include <memory>

#include "engine/ErrorOutput.h"
#include "platform/EndSignals.h"
#include "platform/audio/MidiSequence.h"
#include "sound/WaveOutput.h"
#include "sound/WaveSound.h"
#include "sound/WaveStaticSound.h"

namespace {

// Pan ends and silence in hundredths of a decibel, the ranges CSound takes.
constexpr int kPanLeft = -10000;
constexpr int kPanRight = 10000;
constexpr int kSilence = -10000;

}  // namespace

// A sound whose type is not SOUND_NULL counts as already opened and answers 0; only a null sound
// reaches Open.
int CListedSound::Load(const std::string& fileName) {
    if (sound->GetType() != SOUND_NULL) {
        return 0;
    }
    return sound->Open(fileName);
}

COwningPtr<CListedSound> CSoundListFactory::Create(const std::string& fileName) {
    // A run about to end (a TERM, or a close waiting for the window) reads no more sounds.
    if (platform::IsWorkCalledOff()) {
        return COwningPtr<CListedSound>();
    }
    // The list loader has already refused names that leave the data folder.
    const bool midi = CSoundProvider::IsMidiName(fileName);
    DataPlace place;
    const bool placed = CDataFile::FindPlace(fileName, NameOrigin::DATA_FILE, place) == READ_OK;
    // The key is the place plus the MIDI flag, so a row only reuses a sound made as its own kind,
    // and only when FindPlace succeeded.
    const auto made = placed ? m_made.find({place, midi}) : m_made.end();
    if (made != m_made.end()) {
        return COwningPtr<CListedSound>(
            new CListedSound(midi ? made->second : Shared(fileName, made->second)));
    }
    COwningPtr<CSound> sound = midi ? LoadMidi(fileName) : m_provider->LoadSound(fileName);
    // The first sound is remembered even when it is a null sound, so later rows on that body get
    // null sounds too; an unplaced name is never remembered.
    if (placed) {
        m_made.emplace(std::make_pair(place, midi), sound);
    }
    return COwningPtr<CListedSound>(new CListedSound(sound));
}

COwningPtr<CSound> CSoundListFactory::LoadMidi(const std::string& fileName) {
    // The slot count is checked before any read: with four MIDI sounds made, a fifth file is
    // refused unread.
    if (m_midiSounds == CSeList::kMaxMidiSounds) {
        ErrorOut("CSeList %sを読み込みませんでした（MIDIの効果音は%d個までです）", fileName.c_str(),
                 CSeList::kMaxMidiSounds);
        return COwningPtr<CSound>(new CNullSound);
    }
    // Its size before anything is made of it; the sound reads the file again, a small one.
    CDataFile file;
    if (file.Read(fileName, NameOrigin::DATA_FILE) != READ_OK) {
        return COwningPtr<CSound>(new CNullSound);
    }
    // kMaxMidiBytes is 64 << 10 = 65536 bytes, shown as 64 by the >> 10; a file of exactly 65536
    // bytes passes.
    if (file.GetSize() > CSeList::kMaxMidiBytes) {
        ErrorOut("CSeList %sを読み込みませんでした（MIDIが%uKBを超えます）", fileName.c_str(),
                 CSeList::kMaxMidiBytes >> 10);
        return COwningPtr<CSound>(new CNullSound);
    }
    ++m_midiSounds;
    return m_provider->LoadSound(fileName);
}

COwningPtr<CSound> CSoundListFactory::Shared(const std::string& fileName,
                                             const COwningPtr<CSound>& first) {
    // Unwraps a wave sound to its static inner part; any other sound, or a wave whose inner part
    // is not static, gives nullptr.
    const auto staticInner = [](CSound* sound) -> CWaveStaticSound* {
        auto* wave = dynamic_cast<CWaveSound*>(sound);
        return wave != nullptr ? dynamic_cast<CWaveStaticSound*>(wave->GetInner()) : nullptr;
    };
    CWaveStaticSound* source = staticInner(first.Get());
    COwningPtr<CSound> sound = m_provider->CreateWave();
    CWaveStaticSound* inner = staticInner(sound.Get());
    if (source == nullptr || inner == nullptr || inner->LoadShared(fileName, *source) != 0) {
        return COwningPtr<CSound>(new CNullSound);
    }
    return sound;
}

CSeList* CSeList::Instance() {
    // Held as a raw pointer, so the kept list is never deleted; a called-off list is freed by the
    // unique_ptr on return, and list stays null for the next call.
    static CSeList* list = nullptr;
    if (list == nullptr) {
        auto made = std::make_unique<CSeList>();
        if (made->WasCalledOff()) {
            return nullptr;
        }
        list = made.release();
    }
    return list;
}

CSeList::CSeList(const std::string& listFile) {
    FillEffects(m_effects);
    m_cache.Reset(new CSoundListCache);
    m_policy = new CListCountingPolicy;
    m_policy->capacity = kCapacity;
    m_cache->SetPolicy(COwningPtr<CListLoadPolicy>(m_policy));
    m_cache->SetFactory(
        COwningPtr<CListObjectFactory<CListedSound>>(new CSoundListFactory(&m_provider)));
    m_cache->ReadList(listFile, true);
    // Gives every effect's sound the current level's volume with no extra, centre pan and no loop;
    // effects sharing a list number set one sound more than once.
    for (int number = 0; number < kEffectCount; ++number) {
        COwningPtr<CSound> sound = GetSound(number);
        sound->SetVolume(EffectVolume(number, 0));
        sound->SetPan(0);
        sound->SetLoop(false);
    }
    // Work once called off stays called off (for the run, or for the thread's check): the
    // sounds not read since are silent.
    m_calledOff = platform::IsWorkCalledOff();
}

int CSeList::CheckSoundData(const std::string& fileName, const uint8_t* data, uint32_t size) {
    if (!CSoundProvider::IsMidiName(fileName)) {
        return CWaveStaticSound::CheckData(fileName, data, size);
    }
    if (size > kMaxMidiBytes) {
        return SOUND_DATA_TOO_LARGE;
    }
    platform::MidiSequence sequence;
    if (sequence.Parse(data, size) != platform::MIDI_OK) {
        return SOUND_DATA_UNREADABLE;
    }
    // A note-on of velocity 0 is a note-off.
    const auto& events = sequence.Events();
    const bool note = std::any_of(events.begin(), events.end(), [](const auto& event) {
        // A high nibble of 0x9 is a note-on on any channel, and data2 is its velocity.
        return (event.status & 0xF0) == 0x90 && event.data2 != 0;
    });
    return note ? SOUND_DATA_PLAYABLE : SOUND_DATA_SILENT;
}

int32_t CSeList::ListNumberOf(int number) {
    struct Table {
        Effect effects[kCapacity];
        Table() { FillEffects(effects); }
    };
    static const Table table;
    return number >= 0 && number < kEffectCount ? table.effects[number].listNumber : -1;
}

void CSeList::FillEffects(Effect (&effects)[kCapacity]) {
    // Fourteen list numbers with three adjustments each fill effects 0 to 41; effect 3, for
    // example, is list number 127 at -30 dB.
    const int32_t grouped[] = {126, 127, 510, 502, 506, 518, 522,
                               514, 508, 500, 504, 516, 520, 512};
    const int32_t groupAdjustments[] = {-30, -8, -1};
    int number = 0;
    for (int32_t listNumber : grouped) {
        for (int32_t adjustment : groupAdjustments) {
            effects[number++] = {listNumber, adjustment};
        }
    }
    auto add = [&effects, &number](std::initializer_list<int32_t> listNumbers, int32_t adjustment) {
        for (int32_t listNumber : listNumbers) {
            effects[number++] = {listNumber, adjustment};
        }
    };
    // The single adds fill effects 42 to 122, 81 in all, so exactly kEffectCount = 123 slots are
    // set; the rest up to kCapacity keep list number -1.
    add({302}, -8);
    add({200, 203, 205, 201, 204, 206}, -8);
    for (int32_t listNumber = 100; listNumber <= 134; ++listNumber) {
        add({listNumber}, -8);
    }
    for (int32_t listNumber = 208; listNumber <= 215; ++listNumber) {
        add({listNumber}, -8);
    }
    add({308, 309, 310, 311}, -8);
    add({600, 601, 603, 605, 607, 608}, -8);
    add({701, 703, 705, 706, 708, 712, 715, 716, 718, 720, 721, 723, 724}, -8);
    add({729}, -18);
    add({730, 731, 732}, -8);
    // Effects 119 to 122 name 800, 801, 800, 801, so two effect numbers play each of these sounds.
    add({800, 801, 800, 801}, -8);
}

int CSeList::EffectVolume(int number, int extra) const {
    if (number < 0 || number >= kEffectCount) {
        return kSilence;
    }
    // Level 9, adjustment -8, no extra: 2700 - 800 - 2700 = -800, 8 dB down; each level is 3 dB,
    // and level 0 with -30 gives -5700.
    int volume = extra + volumeLevel * 300 + m_effects[number].adjustment * 100 - 2700;
    return std::max(volume, kSilence);
}

uint64_t CSeList::GetHeldBytes() {
    CWaveOutput* output = m_provider.GetWaveOutput();
    return output != nullptr ? output->GetStaticBytes() : 0;
}

uint64_t CSeList::GetDecodedBytes() {
    CWaveOutput* output = m_provider.GetWaveOutput();
    return output != nullptr ? output->GetDecodedBytes() : 0;
}

COwningPtr<CSound> CSeList::GetSound(int number) {
    if (number < 0 || number >= kEffectCount || m_cache.IsNull()) {
        return COwningPtr<CSound>(new CNullSound);
    }
    return m_cache->GetObject(m_effects[number].listNumber)->sound;
}

void CSeList::Play(int number, int extra, int pan, bool loop) {
    if (number < 0 || number >= kEffectCount) {
        return;
    }
    // Recorded before the silence checks, so a muted or cacheless effect is still stopped by
    // StopAllSe.
    m_playing.insert(number);
    if (m_cache.IsNull() || volumeLevel == 0) {
        return;
    }
    COwningPtr<CSound> sound = GetSound(number);
    sound->SetVolume(EffectVolume(number, extra));
    sound->SetPan(pan);
    sound->SetLoop(loop);
    sound->Play();
}

void CSeList::PlaySe(int number) {
    PlaySeMode(number, 0);
}

void CSeList::PlaySeMode(int number, int mode) {
    if (m_observer) m_observer(number, mode);
    switch (mode) {
        case 1:
            Play(number, 0, 0, true);
            break;
        case 2:
            Play(number, 0, kPanLeft, false);
            break;
        case 3:
            Play(number, -100, 0, false);
            break;
        case 4:
            Play(number, 0, kPanRight, false);
            break;
        default:
            Play(number, 0, 0, false);
            break;
    }
}

void CSeList::PlaySeForSeat(int number, int seat) {
    static const int modes[] = {0, 4, 3, 2};
    // Seat 2 plays mode 3, 1 dB quieter; seat 7 passes 7, which plays as mode 0.
    PlaySeMode(number, seat >= 0 && seat < 4 ? modes[seat] : seat);
}

void CSeList::StopSe(int number) {
    m_playing.erase(number);
    GetSound(number)->Stop();
}

void CSeList::StopAllSe() {
    // Each StopSe erases the first number, so the loop makes one pass per playing number.
    while (!m_playing.empty()) {
        StopSe(*m_playing.begin());
    }
}
