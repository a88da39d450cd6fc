// The sound list loaded as the program loads it before its first frame (a CSeList made on the
// offline mixer, in a process of its own), from the built audio.qzd and from sounds at their
// costliest within the README's bounds, against the libraries the program decodes and plays
// with doing the same work. Each case runs five times, and each time the list, then its peer,
// then (for a comparison with the shipped data) the built list, each in a fresh process, so
// that the ratio of a repetition is taken under the load of that moment; the ratio of their
// processor times is given beside it.
// The peer: libsndfile alone, each body read from a file of its own and decoded into memory as
// far as the list decoded it (the samples the list holds and the look past them; the body the
// list refuses for its room as far as the room left), and FluidSynth alone (SynthPeer) for the
// MIDI effects, rendering as many samples of each as the list holds, or, where the list holds
// none (it plays them through a synthesiser instead), a floor: the soundfont loaded once and
// each file read. The samples the list holds are compared with the peer's, body by body. A
// comparison that cannot be made fails the bench with a line saying why: a side that did not
// run or end, samples that differ beyond what the codec allows, the two sides not decoding the
// same bytes, a sound outside the README's bounds.
// The cases: the built data; every row on one body of a codec at the 16 MiB cut of one sound
// (the codec's cost in ms a MiB of samples, as the list decodes it); two layer I bodies at the
// cut filling the 32 MiB room; every effect past the room on a body of its own (the first two
// just over 8 MiB, every other one past the cut, 63 MB), from the archive and as loose files;
// four MIDI effects of 64 KiB with the built waves; and the costliest start: four MIDI effects,
// every other wave but two an IMA ADPCM wave of as many empty chunks as the start check takes
// (each open walks them), and two layer I bodies at the cut, last, when every wave before them
// is open. The goal: the title within 2 s on a quiet machine whatever the sounds.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/ForkedRun.h"
#include "bench/PeerReporter.h"
#include "bench/Spread.h"
#include "bench/sound/MemorySoundFile.h"
#include "bench/sound/SoundBodies.h"
#include "bench/sound/SynthPeer.h"
#include "data/ArchiveReader.h"
#include "data/FilePath.h"
#include "engine/ErrorOutput.h"
#include "platform/Files.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/MidiPlayer.h"
#include "sound/SeList.h"
#include "sound/SoundBuffer.h"
#include "sound/WaveOutput.h"
#include "sound/WaveSound.h"
#include "sound/WaveStaticSound.h"
#include "tests/data/ArchiveImages.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr int kRepetitions = 5;
constexpr std::size_t kMostBodies = 128;
constexpr std::uint64_t kCut = CWaveStaticSound::kMaxBytes;
constexpr std::uint64_t kRoom = CWaveOutput::kMaxStaticBytes;
// What the list reads past the samples it keeps of a sound, to see whether the stream goes on.
constexpr std::uint64_t kLookPast = 64;
constexpr double kMiB = 1 << 20;

double MillisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Processor time of the process so far, all its threads: what a run costs whatever else runs.
double ProcessorMilliseconds() {
    timespec time{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) * 1000 + static_cast<double>(time.tv_nsec) / 1e6;
}

Bytes ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    Bytes bytes(in ? static_cast<std::size_t>(in.tellg()) : 0);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return in ? bytes : Bytes();
}

bool WriteFile(const fs::path& path, const Bytes& bytes) {
    std::error_code ignored;
    fs::create_directories(path.parent_path(), ignored);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

template <std::size_t N>
void SetText(char (&to)[N], const std::string& text) {
    std::snprintf(to, N, "%s", text.c_str());
}

// Memory that a forked run fills and this process reads after it.
class SharedBytes {
public:
    explicit SharedBytes(std::size_t size) : m_size(size) {
        void* at = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        m_data = at == MAP_FAILED ? nullptr : static_cast<std::uint8_t*>(at);
    }
    ~SharedBytes() {
        if (m_data != nullptr) munmap(m_data, m_size);
    }
    SharedBytes(const SharedBytes&) = delete;
    SharedBytes& operator=(const SharedBytes&) = delete;

    std::uint8_t* Data() const { return m_data; }
    std::size_t Size() const { return m_data != nullptr ? m_size : 0; }

private:
    std::uint8_t* m_data = nullptr;
    std::size_t m_size;
};

enum class Codec { PCM, LAYER_I, LAYER_III, IMA_ADPCM, GSM_610, MIDI };

const char* NameOf(Codec codec) {
    switch (codec) {
        case Codec::PCM:
            return "PCM";
        case Codec::LAYER_I:
            return "MPEG layer I";
        case Codec::LAYER_III:
            return "MPEG layer III";
        case Codec::IMA_ADPCM:
            return "IMA ADPCM";
        case Codec::GSM_610:
            return "GSM 6.10";
        case Codec::MIDI:
            return "MIDI";
    }
    return "";
}

// How far two decoders' samples of the same data may lie apart, in steps of 16 bits. PCM, IMA
// ADPCM and GSM 06.10 are integer algorithms specified to the bit: not at all. MPEG audio is
// decoded in floating point, and a decoder of full accuracy keeps within 2^-14 of full scale
// (two steps) and its root mean square error within 2^-15/sqrt(12) (ISO/IEC 11172-4). The list
// decodes through libsndfile too, so any difference at all is worth a look.
struct Allowance {
    int largest = 0;
    double rootMeanSquare = 0;
};

Allowance AllowanceOf(Codec codec) {
    if (codec == Codec::LAYER_I || codec == Codec::LAYER_III) return {2, 1 / std::sqrt(12.0)};
    return {};
}

// A row of the list file the program reads, by the order in which the list loads it: the name
// within audio.qzd and the first effect that plays it.
struct Entry {
    std::string name;
    int firstEffect = 0;
};

// What every case starts from: the built data, read from the images (so that no archive cache
// of this process is warm for the runs it forks).
struct Built {
    fs::path folder;
    Bytes audio;
    Bytes param;
    std::map<std::string, Bytes> sounds;  // audio.qzd's entries
    std::string listText;
    std::vector<Entry> entries;
};

std::vector<Entry> EntriesOf(const std::string& listText) {
    std::map<std::int32_t, std::string> named;
    std::istringstream lines(listText);
    const std::string folder = "audio\\";
    for (std::string line; std::getline(lines, line);) {
        const std::size_t comma = line.find(',');
        if (line.rfind(folder, 0) != 0 || comma == std::string::npos) continue;
        named[std::atoi(line.c_str() + comma + 1)] =
            line.substr(folder.size(), comma - folder.size());
    }
    std::vector<Entry> entries;
    for (int effect = 0; effect < CSeList::kEffectCount; ++effect) {
        const auto found = named.find(CSeList::ListNumberOf(effect));
        if (found != named.end() &&
            std::none_of(entries.begin(), entries.end(),
                         [&](const Entry& entry) { return entry.name == found->second; })) {
            entries.push_back({found->second, effect});
        }
    }
    return entries;
}

// The built data; null, with `why`, when it does not read.
const Built* TheBuilt(std::string& why) {
    static const std::unique_ptr<Built> built = [] {
        auto made = std::make_unique<Built>();
        made->folder = platform::ToNativePath(platform::ExecutableFolder());
        made->audio = ReadFile(made->folder / "audio.qzd");
        made->param = ReadFile(made->folder / "param.qzd");
        std::vector<ArchiveInput> entries;
        if (!ReadArchiveImage(made->audio, entries)) return std::unique_ptr<Built>();
        for (ArchiveInput& entry : entries) made->sounds[entry.name] = std::move(entry.content);
        if (!ReadArchiveImage(made->param, entries)) return std::unique_ptr<Built>();
        for (const ArchiveInput& entry : entries) {
            if (entry.name == "selist.txt") {
                made->listText.assign(entry.content.begin(), entry.content.end());
            }
        }
        made->entries = EntriesOf(made->listText);
        for (const Entry& entry : made->entries) {
            if (made->sounds.count(entry.name) == 0) return std::unique_ptr<Built>();
        }
        return made->entries.empty() ? std::unique_ptr<Built>() : std::move(made);
    }();
    if (built == nullptr) why = "the built audio.qzd and param.qzd beside the bench do not read";
    return built.get();
}

std::string MidiName(const std::string& name) {
    return name.substr(0, name.rfind('.')) + ".mid";
}

struct Body {
    Bytes bytes;
    Codec codec = Codec::PCM;
};

struct Case {
    std::string title;
    std::vector<Body> bodies;
    std::vector<std::size_t> bodyOfEntry;
    // The first entries of the list, renamed ".mid".
    std::size_t midiEntries = 0;
    // The built audio.qzd itself, its rows on bodies of their own.
    bool builtArchive = false;
    bool loose = false;
    // The codec and form whose cost the case measures; empty for other cases.
    std::string codecCost;
};

// In a forked run: the messages the trainer writes as it refuses or cuts a sound are expected
// here by the hundred.
void SilenceErrorOutput() {
    CErrorOutput::Instance().SetStream(COwningPtr<CErrorOutputStream>(new CNullOutputStream));
}

// The most empty chunks before the samples of an IMA ADPCM wave that the start check takes;
// 0 when it takes none.
std::uint32_t MostEmptyChunks() {
    std::uint32_t most = 0;
    const bool ran = RunForked(most, [](std::uint32_t& taken) {
        SilenceErrorOutput();
        const auto takes = [](std::uint32_t chunks) {
            const Bytes wave = soundbodies::ImaAdpcmNoise(256, 1, 1, chunks);
            return CSeList::CheckSoundData("a.wav", wave.data(),
                                           static_cast<std::uint32_t>(wave.size())) ==
                   SOUND_DATA_PLAYABLE;
        };
        if (!takes(taken)) return true;
        for (std::uint32_t refused = 1 << 16; refused - taken > 1;) {
            const std::uint32_t middle = (taken + refused) / 2;
            (takes(middle) ? taken : refused) = middle;
        }
        return true;
    });
    return ran ? most : 0;
}

constexpr int kCases = 10;

// Case `index`; false, with `why`, when its sounds cannot be made.
bool MakeCase(int index, const Built& built, Case& made, std::string& why) {
    const std::size_t entries = built.entries.size();
    const auto everyRowOn = [&](const std::string& form, Bytes bytes, Codec codec) {
        made.codecCost = NameOf(codec) + form;
        made.title = "every row on one " + made.codecCost + " body at the cut";
        made.bodies.push_back({std::move(bytes), codec});
        made.bodyOfEntry.assign(entries, 0);
        return !made.bodies[0].bytes.empty();
    };
    const auto builtBodies = [&](std::size_t from) {
        for (std::size_t i = from; i < entries; ++i) {
            made.bodyOfEntry.push_back(made.bodies.size());
            made.bodies.push_back({built.sounds.at(built.entries[i].name), Codec::PCM});
        }
    };
    const auto midiBodies = [&] {
        made.midiEntries = std::min<std::size_t>(CSeList::kMaxMidiSounds, entries);
        for (std::size_t i = 0; i < made.midiEntries; ++i) {
            made.bodyOfEntry.push_back(made.bodies.size());
            made.bodies.push_back(
                {soundbodies::HeldNotesTune(CSeList::kMaxMidiBytes, static_cast<std::uint8_t>(i)),
                 Codec::MIDI});
        }
    };
    why = "its sounds could not be made";
    switch (index) {
        case 0:
            made.title = "the built data";
            made.builtArchive = true;
            builtBodies(0);
            return true;
        case 1:
            return everyRowOn(" (noise frames)", soundbodies::LayerINoise(kCut, 7), Codec::LAYER_I);
        case 2:
            return everyRowOn(" (one sample a block)", soundbodies::ImaAdpcmNoise(4, kCut, 7),
                              Codec::IMA_ADPCM);
        case 3:
            why = "libsndfile has no GSM 6.10 encoder";
            return everyRowOn("", soundbodies::Gsm610Noise(kCut), Codec::GSM_610);
        case 4:
            why = "libsndfile has no MPEG layer III encoder";
            return everyRowOn(" (320 kbit/s, one channel)", soundbodies::LayerIIINoise(kCut),
                              Codec::LAYER_III);
        case 5:
            made.title = "the rows in turn on two layer I bodies at the cut, filling the room";
            for (std::uint32_t i = 0; i < 2; ++i) {
                made.bodies.push_back({soundbodies::LayerINoise(kCut, 7 + i), Codec::LAYER_I});
            }
            for (std::size_t i = 0; i < entries; ++i) made.bodyOfEntry.push_back(i % 2);
            return true;
        case 6:
        case 7: {
            made.title = index == 6 ? "every effect past the room, each on a body of its own"
                                    : "every effect past the room, as loose files";
            made.loose = index == 7;
            // The first two fit just over half the room; the third goes past what is left.
            const Bytes half = soundbodies::LayerINoise(kCut / 2, 7);
            const Bytes whole = soundbodies::LayerINoise(kCut, 8);
            for (std::size_t i = 0; i < entries; ++i) {
                made.bodyOfEntry.push_back(i);
                made.bodies.push_back({i < 2 ? half : whole, Codec::LAYER_I});
            }
            return true;
        }
        case 8:
            made.title = "four MIDI effects of 64 KiB, the other effects the built waves";
            midiBodies();
            builtBodies(made.midiEntries);
            return true;
        case 9: {
            made.title =
                "the costliest start: four MIDI effects, IMA ADPCM waves of empty chunks, two "
                "layer I bodies at the cut";
            const std::uint32_t chunks = MostEmptyChunks();
            if (chunks == 0 || entries < made.midiEntries + 2) {
                why = "the start check takes no IMA ADPCM wave with empty chunks";
                return false;
            }
            midiBodies();
            for (std::size_t i = made.midiEntries; i < entries; ++i) {
                const bool last = i + 2 >= entries;
                made.bodyOfEntry.push_back(made.bodies.size());
                made.bodies.push_back(
                    last ? Body{soundbodies::LayerINoise(kCut, static_cast<std::uint32_t>(i)),
                                Codec::LAYER_I}
                         : Body{soundbodies::ImaAdpcmNoise(256, 1, static_cast<std::uint32_t>(i),
                                                           chunks),
                                Codec::IMA_ADPCM});
            }
            made.title += " (" + std::to_string(chunks) + " chunks a wave)";
            return true;
        }
        default:
            return false;
    }
}

// Whether the start check takes every body of the case, as it takes each file of the list;
// `why` names the first it refuses and its answer.
bool TakenByStartCheck(const Case& sounds, std::string& why) {
    struct Answer {
        std::size_t body = 0;
        int check = SOUND_DATA_PLAYABLE;
    } answer;
    const bool ran = RunForked(answer, [&sounds](Answer& made) {
        SilenceErrorOutput();
        for (made.body = 0; made.body < sounds.bodies.size(); ++made.body) {
            const Bytes& bytes = sounds.bodies[made.body].bytes;
            const char* name = sounds.bodies[made.body].codec == Codec::MIDI ? "a.mid" : "a.wav";
            made.check = CSeList::CheckSoundData(name, bytes.data(),
                                                 static_cast<std::uint32_t>(bytes.size()));
            if (made.check != SOUND_DATA_PLAYABLE) break;
        }
        return true;
    });
    if (!ran) {
        why = "the start check did not run";
        return false;
    }
    if (answer.body == sounds.bodies.size()) return true;
    why = "the start check refuses body " + std::to_string(answer.body + 1) + " (" +
          NameOf(sounds.bodies[answer.body].codec) + "; answer " + std::to_string(answer.check) +
          ")";
    return false;
}

// Each body's index in the order the list first loads it, and the first effect that plays it.
struct LoadOrder {
    std::vector<std::size_t> bodies;
    std::vector<int> firstEffect;  // by body
};

LoadOrder LoadOrderOf(const Case& sounds, const std::vector<Entry>& entries) {
    LoadOrder order;
    order.firstEffect.assign(sounds.bodies.size(), -1);
    for (std::size_t i = 0; i < sounds.bodyOfEntry.size(); ++i) {
        const std::size_t body = sounds.bodyOfEntry[i];
        if (order.firstEffect[body] < 0) {
            order.firstEffect[body] = entries[i].firstEffect;
            order.bodies.push_back(body);
        }
    }
    return order;
}

std::string EntryName(const Case& sounds, const std::vector<Entry>& entries, std::size_t i) {
    return i < sounds.midiEntries ? MidiName(entries[i].name) : entries[i].name;
}

// The program folder of a case: the parameter archive (its list naming the MIDI effects) and
// the sounds, as an archive or as loose files beside the built one.
class SoundFolder {
public:
    SoundFolder(const Case& sounds, const Built& built, std::string& why) {
        why = "its program folder could not be made";
        if (!m_folder.IsMade()) return;
        const fs::path& at = m_folder.Native();
        std::error_code failed;
        if (sounds.midiEntries == 0) {
            fs::create_symlink(built.folder / "param.qzd", at / "param.qzd", failed);
        } else {
            std::string list = built.listText;
            for (std::size_t i = 0; i < sounds.midiEntries; ++i) {
                const std::string row = "audio\\" + built.entries[i].name + ",";
                const std::size_t found = list.find(row);
                if (found == std::string::npos) return;
                list.replace(found, row.size(), "audio\\" + MidiName(built.entries[i].name) + ",");
            }
            const Bytes param = RepackedArchive(built.param, [&](std::vector<ArchiveInput>& texts) {
                for (ArchiveInput& text : texts) {
                    if (text.name == "selist.txt") text.content.assign(list.begin(), list.end());
                }
            });
            if (param.empty() || !WriteFile(at / "param.qzd", param)) return;
        }
        if (sounds.builtArchive || sounds.loose) {
            fs::create_symlink(built.folder / "audio.qzd", at / "audio.qzd", failed);
        }
        if (failed) return;
        if (sounds.loose) {
            for (std::size_t i = 0; i < built.entries.size(); ++i) {
                std::string path = "audio/" + EntryName(sounds, built.entries, i);
                std::replace(path.begin(), path.end(), '\\', '/');
                if (!WriteFile(at / path, sounds.bodies[sounds.bodyOfEntry[i]].bytes)) return;
            }
        } else if (!sounds.builtArchive) {
            const Bytes image = PackWithRows(built.audio, [&](auto& bodies, auto& rows) {
                const std::size_t first = bodies.size();
                for (const Body& body : sounds.bodies) bodies.push_back(body.bytes);
                for (std::size_t i = 0; i < built.entries.size(); ++i) {
                    const IndexRow row{EntryName(sounds, built.entries, i),
                                       first + sounds.bodyOfEntry[i], 0};
                    const auto named =
                        std::find_if(rows.begin(), rows.end(),
                                     [&](const IndexRow& r) { return r.name == row.name; });
                    if (named != rows.end()) {
                        *named = row;
                    } else {
                        rows.push_back(row);
                    }
                }
            });
            if (image.size() > kLargestArchive) {
                why = "its audio.qzd is larger than the program takes";
                return;
            }
            if (!WriteFile(at / "audio.qzd", image)) return;
        }
        program = m_folder.Program();
    }
    std::string program;  // empty when it could not be made

private:
    BenchFolder m_folder{"mjsounds"};
};

// What a load of the list in a fresh process gives: its time, and the samples it holds of each
// body (copied after the timing into shared memory, one body after another in load order).
struct ListRun {
    bool ok = false;
    char why[200] = {};
    double milliseconds = 0;
    double processorMilliseconds = 0;
    std::uint64_t heldBytes = 0;
    std::uint64_t decodedBytes = 0;
    std::uint64_t bodyAt[kMostBodies] = {};
    std::uint64_t bodyBytes[kMostBodies] = {};
    std::uint32_t bodyRate[kMostBodies] = {};
    std::uint16_t bodyChannels[kMostBodies] = {};
    bool bodySound[kMostBodies] = {};  // the list made a sound of the body (not the null one)
};

// Copies the samples a static wave sound holds into `to` (at most `room` bytes), through its
// buffer's lock a span at a time up to where the ring wraps; the bytes copied, 0 for a sound
// that holds none. False when they do not fit.
bool CopyHeldSamples(CSound& sound, std::uint8_t* to, std::uint64_t room, std::uint64_t& copied,
                     WAVEFORMATEX& format) {
    copied = 0;
    auto* wave = dynamic_cast<CWaveSound*>(&sound);
    auto* held = dynamic_cast<CWaveStaticSound*>(wave != nullptr ? wave->GetInner() : &sound);
    if (held == nullptr || held->GetBuffer()->GetFormat(&format) != 0) return true;
    CSoundBuffer& buffer = *held->GetBuffer();
    std::uint32_t span = 1 << 20;
    for (;;) {
        void* first = nullptr;
        void* second = nullptr;
        std::uint32_t firstBytes = 0;
        std::uint32_t secondBytes = 0;
        if (buffer.Lock(static_cast<std::uint32_t>(copied), span, &first, &firstBytes, &second,
                        &secondBytes) != 0) {
            // At the start a span longer than the buffer; later the end of the buffer.
            if (copied == 0 && span > 1) {
                span /= 2;
                continue;
            }
            return true;
        }
        const bool fits = copied + firstBytes <= room;
        if (fits) std::memcpy(to + copied, first, firstBytes);
        buffer.Unlock(first, firstBytes, second, secondBytes);
        if (!fits) return false;
        copied += firstBytes;
        if (secondBytes > 0 || firstBytes < span) return true;
    }
}

// Loads the list of the program folder, copying what it holds into `samples` when given.
bool RunList(const std::string& program, const LoadOrder* order, SharedBytes* samples,
             ListRun& run) {
    return RunForked(run, [&](ListRun& made) {
        SilenceErrorOutput();
        platform::SelectAudioBackend(platform::AudioBackend::OFFLINE);
        const std::shared_ptr<platform::AudioMixer> mixer = platform::AcquireAudioMixer();
        if (mixer == nullptr) {
            SetText(made.why, "the offline mixer could not be made");
            return true;
        }
        SetBaseDirectory(program.c_str());
        const double processorStart = ProcessorMilliseconds();
        const Clock::time_point start = Clock::now();
        CSeList list;
        made.milliseconds = MillisecondsSince(start);
        made.processorMilliseconds = ProcessorMilliseconds() - processorStart;
        made.heldBytes = list.GetHeldBytes();
        made.decodedBytes = list.GetDecodedBytes();
        made.ok = true;
        if (samples == nullptr) return true;
        std::uint64_t at = 0;
        for (const std::size_t body : order->bodies) {
            COwningPtr<CSound> sound = list.GetSound(order->firstEffect[body]);
            made.bodySound[body] = sound->GetType() != SOUND_NULL;
            WAVEFORMATEX format{};
            std::uint64_t copied = 0;
            if (!CopyHeldSamples(*sound, samples->Data() + at, samples->Size() - at, copied,
                                 format)) {
                made.ok = false;
                SetText(made.why, "the list holds more samples than its room");
                return true;
            }
            made.bodyAt[body] = at;
            made.bodyBytes[body] = copied;
            made.bodyRate[body] = format.nSamplesPerSec;
            made.bodyChannels[body] = format.nChannels;
            at += copied;
        }
        return true;
    });
}

// What the peer does for each body: the bytes of samples to decode (of a wave) or the frames
// to render (of a MIDI effect; 0 for none: the file is only read).
struct PeerPlan {
    std::vector<std::uint64_t> amount;
    std::uint32_t midiRate = 44100;
    bool midiFloor = true;
    // The bytes the list counts as decoded that the peer does not (rendered MIDI effects).
    std::uint64_t midiHeld = 0;
};

// The peer's work from what the list held of each body: a wave body as far as the list
// decoded it, the first body it holds nothing of (refused for the room) as far as the room left
// when it came, every later one not at all.
PeerPlan PlanOf(const Case& sounds, const LoadOrder& order, const ListRun& list) {
    PeerPlan plan;
    plan.amount.assign(sounds.bodies.size(), 0);
    std::uint64_t heldBefore = 0;
    bool refused = false;
    for (const std::size_t body : order.bodies) {
        const std::uint64_t held = list.bodyBytes[body];
        if (sounds.bodies[body].codec == Codec::MIDI) {
            if (held > 0 && list.bodyChannels[body] > 0) {
                plan.amount[body] = held / (2u * list.bodyChannels[body]);
                plan.midiRate = list.bodyRate[body];
                plan.midiFloor = false;
                plan.midiHeld += held;
            }
        } else if (held > 0) {
            plan.amount[body] = held;
        } else if (!refused) {
            refused = true;
            plan.amount[body] = std::min(kCut, kRoom - std::min(kRoom, heldBefore));
        }
        heldBefore += held;
    }
    return plan;
}

struct PeerRun {
    bool ok = false;
    char why[200] = {};
    double milliseconds = 0;
    double processorMilliseconds = 0;
    double synthMilliseconds = 0;
    std::uint64_t decodedBytes = 0;
    std::uint64_t bodyAt[kMostBodies] = {};
    std::uint64_t bodyBytes[kMostBodies] = {};
};

// Reads the file into memory and decodes `bytes` bytes of its samples into `samples` with
// libsndfile, then reads as far as the list looks past what it keeps; `decoded` counts both.
// False when libsndfile does not open it.
bool DecodeWithLibrary(const fs::path& path, std::uint64_t bytes, std::vector<short>& samples,
                       std::uint64_t& decoded) {
    MemorySoundFile file;
    file.bytes = ReadFile(path);
    SF_INFO info{};
    SNDFILE* sound = OpenMemorySoundFile(file, SFM_READ, info);
    if (sound == nullptr) return false;
    const auto channels = static_cast<std::uint64_t>(info.channels);
    const std::uint64_t frameBytes = 2 * channels;
    const std::uint64_t frames = bytes / frameBytes;
    constexpr std::uint64_t kBlockFrames = 1 << 16;
    std::uint64_t done = 0;
    while (done < frames) {
        const std::uint64_t ask = std::min(kBlockFrames, frames - done);
        samples.resize((done + ask) * channels);
        const sf_count_t got =
            sf_readf_short(sound, samples.data() + done * channels, static_cast<sf_count_t>(ask));
        if (got <= 0) break;
        done += static_cast<std::uint64_t>(got);
    }
    samples.resize(done * channels);
    short past[kLookPast / 2];
    const sf_count_t more =
        sf_readf_short(sound, past, static_cast<sf_count_t>(kLookPast / frameBytes));
    decoded += (done + static_cast<std::uint64_t>(std::max<sf_count_t>(more, 0))) * frameBytes;
    sf_close(sound);
    return true;
}

bool RunPeer(const Case& sounds, const LoadOrder& order, const std::vector<fs::path>& files,
             const PeerPlan& plan, SharedBytes& samples, PeerRun& run) {
    return RunForked(run, [&](PeerRun& made) {
        const double processorStart = ProcessorMilliseconds();
        const Clock::time_point start = Clock::now();
        SynthWork synth;
        synth.rate = plan.midiRate;
        for (const std::size_t body : order.bodies) {
            if (sounds.bodies[body].codec != Codec::MIDI) continue;
            synth.files.push_back(ReadFile(files[body]));
            synth.frames.push_back(plan.amount[body]);
        }
        if (!synth.files.empty()) {
            std::string why;
            if (!RenderWithSynth(platform::GetSoundFontPath(), synth, why)) {
                SetText(made.why, why);
                return true;
            }
            made.synthMilliseconds = MillisecondsSince(start);
        }
        std::vector<std::vector<short>> decoded(sounds.bodies.size());
        for (const std::size_t body : order.bodies) {
            if (sounds.bodies[body].codec == Codec::MIDI || plan.amount[body] == 0) continue;
            if (!DecodeWithLibrary(files[body], plan.amount[body], decoded[body],
                                   made.decodedBytes)) {
                SetText(made.why, "libsndfile did not open body " + std::to_string(body + 1));
                return true;
            }
        }
        made.milliseconds = MillisecondsSince(start);
        made.processorMilliseconds = ProcessorMilliseconds() - processorStart;
        std::uint64_t at = 0;
        for (const std::size_t body : order.bodies) {
            const std::uint64_t bytes = decoded[body].size() * sizeof(short);
            if (at + bytes > samples.Size()) {
                SetText(made.why, "libsndfile decoded more samples than the list's room");
                return true;
            }
            if (bytes > 0) std::memcpy(samples.Data() + at, decoded[body].data(), bytes);
            made.bodyAt[body] = at;
            made.bodyBytes[body] = bytes;
            at += bytes;
        }
        made.ok = true;
        return true;
    });
}

// The largest difference of the samples the list holds from the peer's, body by body; false,
// with `why`, where a body's samples are not the same in number or differ beyond the codec's
// allowance.
bool CompareSamples(const Case& sounds, const LoadOrder& order, const PeerPlan& plan,
                    const ListRun& list, const SharedBytes& listSamples, const PeerRun& peer,
                    const SharedBytes& peerSamples, int& largest, std::string& why) {
    for (const std::size_t body : order.bodies) {
        const Codec codec = sounds.bodies[body].codec;
        const std::string named = "body " + std::to_string(body + 1) + " (" + NameOf(codec) + ")";
        if (codec == Codec::MIDI) {
            if (!list.bodySound[body]) {
                why = "the list made no sound of the MIDI effect on " + named;
                return false;
            }
            continue;
        }
        // The peer keeps the samples of the body the list refused; the list holds none.
        const std::uint64_t held = list.bodyBytes[body];
        if (held == 0 && plan.amount[body] != 0) continue;
        if (peer.bodyBytes[body] != held) {
            why = named + ": the list holds " + std::to_string(held) + " bytes of samples, " +
                  "libsndfile decoded " + std::to_string(peer.bodyBytes[body]);
            return false;
        }
        if (held == 0) continue;
        std::vector<short> ours(held / sizeof(short));
        std::vector<short> theirs(ours.size());
        std::memcpy(ours.data(), listSamples.Data() + list.bodyAt[body], held);
        std::memcpy(theirs.data(), peerSamples.Data() + peer.bodyAt[body], held);
        int bodyLargest = 0;
        double squares = 0;
        for (std::size_t i = 0; i < ours.size(); ++i) {
            const int difference = std::abs(ours[i] - theirs[i]);
            bodyLargest = std::max(bodyLargest, difference);
            squares += double(difference) * difference;
        }
        const double rootMeanSquare = ours.empty() ? 0 : std::sqrt(squares / ours.size());
        const Allowance allowance = AllowanceOf(codec);
        if (bodyLargest > allowance.largest || rootMeanSquare > allowance.rootMeanSquare) {
            char line[200];
            std::snprintf(line, sizeof line,
                          ": samples differ by up to %d steps (root mean square %.3f) where the "
                          "codec allows %d (%.3f)",
                          bodyLargest, rootMeanSquare, allowance.largest, allowance.rootMeanSquare);
            why = named + line;
            return false;
        }
        largest = std::max(largest, bodyLargest);
    }
    return true;
}

// What a case gave, for the lines printed after the runs.
struct Outcome {
    bool ran = false;
    std::string codecCost;
    bool midi = false;
    bool midiFloor = true;
    std::string title;
    Spread list;
    Spread peer;
    Spread ratio;
    Spread processorRatio;
    Spread synth;
    Spread builtRatio;
    Spread listPerMiB;
    Spread peerPerMiB;
    double decodedMiB = 0;
    double heldMiB = 0;
    int largestDifference = 0;
};

Outcome g_outcomes[kCases];
std::vector<std::string> g_failures;

void BM_SoundList(benchmark::State& state) {
    const int index = static_cast<int>(state.range(0));
    Outcome& outcome = g_outcomes[index];
    std::string why;
    const auto fail = [&](const std::string& reason) {
        g_failures.push_back(outcome.title + ": " + reason);
        state.SkipWithError(reason.c_str());
    };
    outcome.title = "case " + std::to_string(index);
    const Built* built = TheBuilt(why);
    Case sounds;
    if (built == nullptr || !MakeCase(index, *built, sounds, why)) return fail(why);
    outcome.title = sounds.title;
    if (sounds.bodies.size() > kMostBodies) return fail("more bodies than the bench keeps");
    const LoadOrder order = LoadOrderOf(sounds, built->entries);
    // Within the README's bounds: each body as the start check takes it.
    if (!TakenByStartCheck(sounds, why)) return fail(why);
    const SoundFolder folder(sounds, *built, why);
    if (folder.program.empty()) return fail(why);
    Case builtCase;
    std::string ignored;
    MakeCase(0, *built, builtCase, ignored);
    const SoundFolder builtFolder(builtCase, *built, ignored);
    // The peer's files, one for each body.
    const BenchFolder peerFolder("mjdecode");
    std::vector<fs::path> files;
    for (const Body& body : sounds.bodies) {
        const bool mpeg = body.codec == Codec::LAYER_I || body.codec == Codec::LAYER_III;
        const char* extension = body.codec == Codec::MIDI ? ".mid" : mpeg ? ".mp3" : ".wav";
        files.push_back(peerFolder.Native() / (std::to_string(files.size() + 1) + extension));
        if (!peerFolder.IsMade() || !WriteFile(files.back(), body.bytes)) {
            return fail("the peer's files could not be written");
        }
    }
    SharedBytes listSamples(2 * kRoom);
    SharedBytes peerSamples(2 * kRoom);
    if (listSamples.Size() == 0 || peerSamples.Size() == 0) {
        return fail("no memory to compare the samples in");
    }
    std::vector<double> lists, peers, ratios, processorRatios, synths, builtRatios, listPerMiB,
        peerPerMiB;
    ListRun list;
    PeerPlan plan;
    for (auto _ : state) {
        if (!RunList(folder.program, &order, &listSamples, list)) {
            return fail("the list's run did not end (a crash, or past its time)");
        }
        if (!list.ok) return fail(std::string("the list's run: ") + list.why);
        plan = PlanOf(sounds, order, list);
        PeerRun peer;
        if (!RunPeer(sounds, order, files, plan, peerSamples, peer)) {
            return fail("the peer's run did not end (a crash, or past its time)");
        }
        if (!peer.ok) return fail(std::string("the peer's run: ") + peer.why);
        ListRun shipped;
        if (!sounds.builtArchive) {
            if (builtFolder.program.empty() ||
                !RunList(builtFolder.program, nullptr, nullptr, shipped) || !shipped.ok) {
                return fail("the built list did not load");
            }
        }
        // Like for like: the two decoded the same bytes of samples.
        if (peer.decodedBytes != list.decodedBytes &&
            peer.decodedBytes != list.decodedBytes - std::min(list.decodedBytes, plan.midiHeld)) {
            return fail("the list decoded " + std::to_string(list.decodedBytes) +
                        " bytes of samples, libsndfile " + std::to_string(peer.decodedBytes));
        }
        if (!CompareSamples(sounds, order, plan, list, listSamples, peer, peerSamples,
                            outcome.largestDifference, why)) {
            return fail(why);
        }
        state.SetIterationTime(list.milliseconds / 1000);
        lists.push_back(list.milliseconds);
        peers.push_back(peer.milliseconds);
        ratios.push_back(list.milliseconds / peer.milliseconds);
        processorRatios.push_back(list.processorMilliseconds / peer.processorMilliseconds);
        synths.push_back(peer.synthMilliseconds);
        if (!sounds.builtArchive) builtRatios.push_back(list.milliseconds / shipped.milliseconds);
        const double decodedMiB = static_cast<double>(list.decodedBytes) / kMiB;
        listPerMiB.push_back(list.milliseconds / decodedMiB);
        peerPerMiB.push_back(peer.milliseconds / decodedMiB);
    }
    outcome.ran = true;
    outcome.codecCost = sounds.codecCost;
    outcome.midi = sounds.midiEntries > 0;
    outcome.midiFloor = plan.midiFloor;
    outcome.list = SpreadOf(lists);
    outcome.peer = SpreadOf(peers);
    outcome.ratio = SpreadOf(ratios);
    outcome.processorRatio = SpreadOf(processorRatios);
    outcome.synth = SpreadOf(synths);
    outcome.builtRatio = SpreadOf(builtRatios);
    outcome.listPerMiB = SpreadOf(listPerMiB);
    outcome.peerPerMiB = SpreadOf(peerPerMiB);
    outcome.decodedMiB = static_cast<double>(list.decodedBytes) / kMiB;
    outcome.heldMiB = static_cast<double>(list.heldBytes) / kMiB;
    state.counters["list_ms"] = outcome.list.median;
    state.counters["peer_ms"] = outcome.peer.median;
    state.counters["ratio"] = outcome.ratio.median;
    state.counters["cpu_ratio"] = outcome.processorRatio.median;
    state.counters["decoded_mb"] = outcome.decodedMiB;
    state.counters["held_mb"] = outcome.heldMiB;
}
BENCHMARK(BM_SoundList)
    ->DenseRange(0, kCases - 1)
    ->UseManualTime()
    ->Iterations(kRepetitions)
    ->Unit(benchmark::kMillisecond);

// "median [least-greatest]" with that many decimals.
std::string Range(const Spread& spread, int decimals) {
    char line[120];
    std::snprintf(line, sizeof line, "%.*f [%.*f-%.*f]", decimals, spread.median, decimals,
                  spread.least, decimals, spread.greatest);
    return line;
}

void PrintOutcomes() {
    std::printf("\nEach case median [range] of %d repetitions, the list and its peer in turn:\n",
                kRepetitions);
    for (const Outcome& outcome : g_outcomes) {
        if (!outcome.ran) continue;
        std::printf("%s: the list %s ms, its peer %s ms, ratio %s", outcome.title.c_str(),
                    Range(outcome.list, 0).c_str(), Range(outcome.peer, 0).c_str(),
                    Range(outcome.ratio, 2).c_str());
        std::printf(" (of processor time %s)", Range(outcome.processorRatio, 2).c_str());
        std::printf("; %.1f MiB decoded, %.1f MiB held, largest sample difference %d",
                    outcome.decodedMiB, outcome.heldMiB, outcome.largestDifference);
        if (outcome.builtRatio.median > 0) {
            std::printf("; against the built list %s", Range(outcome.builtRatio, 1).c_str());
        }
        std::printf("\n");
        if (outcome.midi) {
            std::printf(
                "  of the peer's time FluidSynth %s ms, %s\n", Range(outcome.synth, 0).c_str(),
                outcome.midiFloor
                    ? "a floor: the list holds no samples of its MIDI effects, so FluidSynth only "
                      "loads the soundfont once and reads the files"
                    : "rendering as many samples of each MIDI effect as the list holds");
        }
    }
    std::printf(
        "Codec costs as the list decodes them (the whole load over the MiB of samples "
        "decoded), and libsndfile's alone, ms a MiB:\n");
    for (const Outcome& outcome : g_outcomes) {
        if (!outcome.ran || outcome.codecCost.empty()) continue;
        std::printf("  %s: the list %s, libsndfile %s\n", outcome.codecCost.c_str(),
                    Range(outcome.listPerMiB, 1).c_str(), Range(outcome.peerPerMiB, 1).c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    CPeerReporter reporter;
    if (!reporter.Initialize(&argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintOutcomes();
    for (const std::string& failure : g_failures) {
        std::printf("FAILED, no comparison: %s\n", failure.c_str());
    }
    benchmark::Shutdown();
    return g_failures.empty() ? 0 : 1;
}
