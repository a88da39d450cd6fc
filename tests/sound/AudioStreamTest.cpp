/*
 * Tests the audio stream readers against WAVE and MP3 files built in the test, written to disk
 * through the fixture's file helper or handed over as named memory blocks. The PCM reader must
 * return the exact data bytes whatever the chunk size of each read, and must seek only to whole
 * frames. The factory picks a reader by the file's extension and contents, and returns a null
 * stream that yields no format and no bytes when no reader takes the file. Compressed files are
 * written with libsndfile's own encoder and must decode close to the sine they came from. The MP3
 * header parser is checked row by row against expected bit rates, rates, tag offsets and lengths.
 */
#include <gtest/gtest.h>
#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "data/DataFile.h"
#include "sound/ACMStream.h"
#include "sound/WaveStream.h"
#include "sound/WaveStreamFactory.h"
#include "tests/engine/ErrorCapture.h"
#include "tests/sound/SoundTestSupport.h"
#include "tests/sound/WaveBytes.h"

namespace {

struct PcmRow {
    const char* name;
    uint16_t channels;
    uint16_t bits;
    uint32_t rate;
};

// The rows cover every channel count and bit depth the PCM reader takes. A 24-bit frame is 3 or 6
// bytes, so the chunk sizes below often end a read partway through a frame.
const PcmRow kPcmRows[] = {
    {"8-bit mono", 1, 8, 11025},     {"8-bit stereo", 2, 8, 22050}, {"16-bit mono", 1, 16, 44100},
    {"16-bit stereo", 2, 16, 44100}, {"24-bit mono", 1, 24, 44100}, {"24-bit stereo", 2, 24, 8000},
};

// Keeps reading until Read returns zero or less, checking that each count lies between 0 and the
// chunk size. A negative count also ends the loop, after the failed expectation, so a faulty
// reader cannot loop forever. The result is every byte read, in order.
std::vector<uint8_t> ReadAll(CAudioStream& stream, uint32_t chunk) {
    std::vector<uint8_t> all;
    std::vector<uint8_t> buffer(chunk);
    for (;;) {
        int n = stream.Read(buffer.data(), chunk);
        EXPECT_GE(n, 0);
        EXPECT_LE(n, int(chunk));
        if (n <= 0) {
            return all;
        }
        all.insert(all.end(), buffer.begin(), buffer.begin() + n);
    }
}

class AudioStreamTest : public ::testing::Test {
protected:
    SoundFiles m_files;
};

TEST_F(AudioStreamTest, PcmComesWholeInChunksOfEverySizeFromDiskAndMemory) {
    for (const PcmRow& row : kPcmRows) {
        for (bool list : {false, true}) {
            SCOPED_TRACE(testing::Message() << row.name << (list ? " with LIST" : ""));
            WavLayout layout;
            layout.channels = row.channels;
            layout.bits = row.bits;
            layout.rate = row.rate;
            layout.data = PatternPcm(row.channels, row.bits, 301, row.bits + row.channels);
            layout.listAfterData = list;
            std::vector<uint8_t> file = MakeWav(layout);
            std::string name = m_files.Put("p.wav", file);
            // The same bytes opened as a memory block must read exactly like the file on disk, and
            // IsInMemory must tell the two sources apart.
            std::string memory = CDataFile::MemoryBlockName(file.data(), uint32_t(file.size()));
            for (const std::string& source : {name, memory}) {
                CWaveStream stream;
                ASSERT_EQ(0, stream.Open(source.c_str()));
                EXPECT_EQ(source == memory, stream.IsInMemory());
                EXPECT_EQ(
                    0u, uint32_t(stream.GetFormat()->cbSize));  // a 16-byte chunk has no extra size
                // Chunks of 1, 2, 3, 5 and 7 bytes cut across frames. 100000 is larger than any
                // data here (301 frames of at most 6 bytes is 1806 bytes), so that read must
                // return everything at once. The stream is rewound before each pass.
                for (uint32_t chunk : {1u, 2u, 3u, 5u, 7u, 64u, 1000u, 100000u}) {
                    ASSERT_EQ(0, stream.SetCurrentPos(0));
                    ASSERT_EQ(layout.data, ReadAll(stream, chunk)) << "chunk " << chunk;
                }
            }
        }
    }
}

TEST_F(AudioStreamTest, PositionsFallOnWholeFrames) {
    for (const PcmRow& row : kPcmRows) {
        SCOPED_TRACE(row.name);
        WavLayout layout;
        layout.channels = row.channels;
        layout.bits = row.bits;
        layout.rate = row.rate;
        uint32_t frames = row.rate / 10;
        layout.data = PatternPcm(row.channels, row.bits, frames, 77);
        CWaveStream stream;
        ASSERT_EQ(0, stream.Open(m_files.Put("q.wav", MakeWav(layout)).c_str()));
        // frames is a tenth of a second, truncated, so the length can fall short of 100 ms. At
        // 11025 Hz: 1102 frames × 1000 / 11025 = 99.95, which gives 99.
        const int length = int(uint64_t(frames) * 1000 / row.rate);
        EXPECT_EQ(length, stream.GetLength());
        const uint32_t block = row.channels * row.bits / 8;
        for (int ms : {0, 1, 7, 33, 98}) {
            ASSERT_EQ(0, stream.SetCurrentPos(ms));
            // The expected frame is the millisecond position scaled by the rate and truncated. For
            // example, 7 ms at 11025 Hz gives 77175 / 1000 = frame 77, and the single frame read
            // there must match the source bytes at 77 × block.
            uint32_t frame = uint32_t(uint64_t(ms) * row.rate / 1000);
            std::vector<uint8_t> got(block);
            ASSERT_EQ(int(block), stream.Read(got.data(), block)) << ms;
            EXPECT_EQ(std::vector<uint8_t>(layout.data.begin() + frame * block,
                                           layout.data.begin() + (frame + 1) * block),
                      got)
                << ms;
        }
        // Both the length itself and a negative position are refused with 2, so the stream is
        // rewound explicitly before the next check.
        EXPECT_EQ(2, stream.SetCurrentPos(length));
        EXPECT_EQ(2, stream.SetCurrentPos(-5));
        ASSERT_EQ(0, stream.SetCurrentPos(0));
        // Reads a twentieth of a second of bytes, half the file, and then expects the position in
        // milliseconds. For 16-bit stereo at 44100 Hz that is 8820 bytes, and 8820 × 1000 / 176400
        // = 50.
        std::vector<uint8_t> second(row.rate * block / 20);
        stream.Read(second.data(), uint32_t(second.size()));
        EXPECT_EQ(int(uint64_t(second.size()) * 1000 / (row.rate * block)), stream.GetCurrentPos());
    }
}

TEST_F(AudioStreamTest, TheFactoryChoosesByExtensionAndRefusesWhatNoReaderTakes) {
    WavLayout layout;
    layout.data = PatternPcm(1, 16, 100, 1);
    std::vector<uint8_t> file = MakeWav(layout);
    CWaveStreamFactory factory;
    // An upper-case ".WAV" extension must still pick the PCM reader.
    COwningPtr<CAudioStream> upper = factory.Open(m_files.Put("UPPER.WAV", file));
    EXPECT_NE(nullptr, dynamic_cast<CWaveStream*>(upper.Get()));

    ErrorCapture errors;
    // A file with an unknown extension ends in the null stream. The captured messages must include
    // the compressed reader's line, so that reader was tried and declined first.
    COwningPtr<CAudioStream> other = factory.Open(m_files.Put("plain.dat", file));
    EXPECT_NE(nullptr, dynamic_cast<CNullWaveStream*>(other.Get()));
    EXPECT_EQ(nullptr, other->GetFormat());
    std::vector<std::string> messages = errors.Messages();
    EXPECT_NE(messages.end(), std::find(messages.begin(), messages.end(),
                                        "CACMStream::InitializeNormal ACMを使うまでもない"));

    struct Bad {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // truncated keeps only 30 bytes. noData overwrites the four bytes at offset 36, where a WAVE
    // file with a 16-byte fmt chunk puts the data chunk's id. hugeChunk sets the four bytes after
    // that id to 0xFF.
    std::vector<uint8_t> truncated(file.begin(), file.begin() + 30);
    std::vector<uint8_t> noData = file;
    std::memcpy(noData.data() + 36, "junk", 4);
    std::vector<uint8_t> hugeChunk = file;
    hugeChunk[40] = hugeChunk[41] = hugeChunk[42] = hugeChunk[43] = 0xFF;
    // Each bad file still gives a stream object, which is dereferenced without a check, but it has
    // no format and reads nothing.
    const Bad bad[] = {{"empty", {}}, {"truncated", truncated}, {"no data", noData}};
    for (const Bad& row : bad) {
        SCOPED_TRACE(row.name);
        COwningPtr<CAudioStream> stream = factory.Open(m_files.Put("bad.wav", row.bytes));
        EXPECT_EQ(nullptr, stream->GetFormat());
        char byte;
        EXPECT_EQ(0, stream->Read(&byte, 1));
    }
    // A data chunk that claims more than the file holds is cut to the file.
    COwningPtr<CAudioStream> clipped = factory.Open(m_files.Put("clip.wav", hugeChunk));
    ASSERT_NE(nullptr, clipped->GetFormat());
    // The clipped stream must return exactly the real data and nothing past the end of the file.
    EXPECT_EQ(layout.data, ReadAll(*clipped, 4096));
}

bool Contains(const std::vector<std::string>& messages, const std::string& message) {
    return std::find(messages.begin(), messages.end(), message) != messages.end();
}

// Both readers walk a WAVE file the same way; each step that fails says so under the reader's
// name. The compressed reader is given a non-PCM format so that it goes as far as the data.
TEST_F(AudioStreamTest, EachStepOfTheWaveWalkIsReportedByItsReader) {
    WavLayout pcm;
    pcm.data = PatternPcm(1, 16, 100, 1);
    WavLayout adpcm = pcm;
    adpcm.formatTag = 2;
    // Format tag 2 is not PCM. The 18-byte fmt chunk makes room for the extra size field that
    // non-PCM formats carry.
    adpcm.fmtSize = 18;
    struct Row {
        const char* from;
        const char* to;
        const char* reason;
        int acmStep;  // the code in the compressed reader's "オープンに失敗(ret=%d)"
    };
    // clang-format off
    const Row rows[] = {
        {"WAVE", "WAVX", "Waveファイルでない",         1},  // then not an MP3 file either
        {"fmt ", "fmx ", "fmtチャンクが指定できない",   3},
        {"data", "junk", "データチャンクに行けない",    4},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        {
            ErrorCapture errors;
            CWaveStream stream;
            const std::string name =
                m_files.Put("walk.wav", wavebytes::RenameChunk(MakeWav(pcm), row.from, row.to));
            // The renamed chunk makes Open return 2. The message must carry the PCM reader's
            // Initialize prefix followed by the row's reason.
            EXPECT_EQ(2, stream.Open(name.c_str()));
            EXPECT_TRUE(
                Contains(errors.Messages(), std::string("CWaveStream::Initialize ") + row.reason));
        }
        {
            ErrorCapture errors;
            CACMStream stream;
            const std::string name =
                m_files.Put("walk.wav", wavebytes::RenameChunk(MakeWav(adpcm), row.from, row.to));
            EXPECT_EQ(2, stream.Open(name.c_str()));
            const std::vector<std::string> messages = errors.Messages();
            EXPECT_TRUE(
                Contains(messages, std::string("CACMStream::InitializeNormal ") + row.reason));
            // The compressed reader logs a second line for the same failure, giving its step
            // number and the file name.
            EXPECT_TRUE(Contains(messages, "CACMStream::Open オープンに失敗(ret=" +
                                               std::to_string(row.acmStep) + ") - " + name));
        }
    }
}

// Writes a sine with the library's own encoder.
std::string WriteCompressed(SoundFiles& files, const std::string& name, int format,
                            const std::vector<int16_t>& samples, int channels) {
    // Writes through the native path with libsndfile and returns the program's name for the same
    // file. The name is empty when sf_open refuses the format, which callers use to skip or fail.
    // The frame count is the sample count divided by the channel count, because the samples are
    // interleaved.
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = channels;
    info.format = format;
    SNDFILE* file = sf_open(files.NativePath(name).c_str(), SFM_WRITE, &info);
    if (!file) {
        return std::string();
    }
    sf_writef_short(file, samples.data(), sf_count_t(samples.size() / channels));
    sf_close(file);
    return files.ProgramName(name);
}

// Produces interleaved samples with amplitude 8000, where channel c runs at 441 × (c + 1) Hz. At
// 44100 Hz the first channel repeats every 100 samples.
std::vector<int16_t> Sine(uint32_t frames, int channels) {
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            samples.push_back(
                int16_t(std::lround(8000 * std::sin(i * (c + 1) * 2 * M_PI * 441 / 44100))));
        }
    }
    return samples;
}

// Reinterprets the bytes as host-order 16-bit samples. An odd trailing byte is dropped.
std::vector<int16_t> AsSamples(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Returns the root mean square of the samples, or 0 for an empty list so that nothing is divided
// by zero.
double Rms(const std::vector<int16_t>& samples) {
    double sum = 0;
    for (int16_t s : samples) {
        sum += double(s) * s;
    }
    return samples.empty() ? 0 : std::sqrt(sum / samples.size());
}

TEST_F(AudioStreamTest, CompressedWaveFilesDecodeCloseToTheirSource) {
    struct Row {
        const char* name;
        int format;
        int channels;
    };
    const Row rows[] = {
        {"IMA ADPCM mono", SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM, 1},
        {"MS ADPCM stereo", SF_FORMAT_WAV | SF_FORMAT_MS_ADPCM, 2},
        {"A-law mono", SF_FORMAT_WAV | SF_FORMAT_ALAW, 1},
    };
    // 22050 frames is half a second. The seek to 250 ms below therefore lands on frame 11025, the
    // exact middle.
    const uint32_t frames = 22050;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<int16_t> source = Sine(frames, row.channels);
        std::string name = WriteCompressed(m_files, "c.wav", row.format, source, row.channels);
        ASSERT_FALSE(name.empty());
        CWaveStreamFactory factory;
        COwningPtr<CAudioStream> stream = factory.Open(name);
        ASSERT_NE(nullptr, dynamic_cast<CACMStream*>(stream.Get()));
        const WAVEFORMATEX* format = stream->GetFormat();
        ASSERT_NE(nullptr, format);
        EXPECT_EQ(uint32_t(WAVE_FORMAT_PCM), uint32_t(format->wFormatTag));
        EXPECT_EQ(16u, uint32_t(format->wBitsPerSample));
        EXPECT_EQ(uint32_t(row.channels), uint32_t(format->nChannels));
        // Odd chunks: the decoder must hand out every byte and stop only at the end. Block
        // codecs may pad out their last block.
        std::vector<int16_t> decoded = AsSamples(ReadAll(*stream, 333));
        // Decoding may add padding for a final block but may never lose samples. The padding is
        // held to 4096 frames per channel.
        ASSERT_GE(decoded.size(), source.size());
        ASSERT_LE(decoded.size(), source.size() + 4096u * row.channels);
        // The reported length comes from the decoded frame count, not the source's. For example,
        // 22050 frames × 1000 / 44100 = 500 ms.
        EXPECT_EQ(int(decoded.size() / row.channels * 1000 / 44100), stream->GetLength());
        std::vector<int16_t> error(source.size());
        for (size_t i = 0; i < source.size(); ++i) {
            error[i] = int16_t(decoded[i] - source[i]);
        }
        // The error may be at most 5% of the signal's level. For a sine of amplitude 8000 (RMS
        // about 5657), that is an error RMS below about 283.
        EXPECT_LT(Rms(error), 0.05 * Rms(source));

        ASSERT_EQ(0, stream->SetCurrentPos(250));
        EXPECT_EQ(250, stream->GetCurrentPos());
        std::vector<int16_t> rest = AsSamples(ReadAll(*stream, 4096));
        // After seeking to the midpoint, the rest of the stream must equal the second half of the
        // first full decode, padding included, sample for sample.
        ASSERT_EQ(decoded.size() - source.size() / 2, rest.size());
        EXPECT_TRUE(std::equal(rest.begin(), rest.end(), decoded.begin() + source.size() / 2));
        // Seeking to the length is refused here as well.
        EXPECT_EQ(2, stream->SetCurrentPos(stream->GetLength()));
    }
}

// Codecs whose decoding costs many times what reading their samples does are refused: a
// G.721 wave that decodes to 16 MiB took 2 s of processor time (an 8-bit PCM one 0.1 s), and
// the sound list decoded it for every effect that named it before the first frame. GSM 6.10
// costs half what broken MPEG layer I frames do for the same samples, and is taken (it was
// refused with G.721, and a list of GSM effects refused the start).
TEST_F(AudioStreamTest, CodecsThatCostFarMoreThanTheirSamplesAreRefused) {
    // clang-format off
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool taken;
    } rows[] = {
        {"G.721 ADPCM", wavebytes::CompressedWave(0x40, 1, 64, {0, 0}, 4),         false},
        {"GSM 6.10",    wavebytes::CompressedWave(0x31, 1, 65, {0x40, 0x01}, 4),   true},
        {"IMA ADPCM",   wavebytes::CompressedWave(0x11, 1, 256, {0xF9, 0x01}, 4),  true},
        {"mu-law",      wavebytes::CompressedWave(0x07, 1, 1, {}, 400),            true},
    };
    // clang-format on
    CWaveStreamFactory factory;
    // Refused codecs must not fall back to a different reader: the stream is neither a compressed
    // reader nor does it have a format.
    ErrorCapture errors;
    for (const auto& row : rows) {
        COwningPtr<CAudioStream> stream = factory.Open(m_files.Put("codec.wav", row.bytes));
        EXPECT_EQ(row.taken, dynamic_cast<CACMStream*>(stream.Get()) != nullptr) << row.name;
        EXPECT_EQ(row.taken, stream->GetFormat() != nullptr) << row.name;
    }
}

TEST_F(AudioStreamTest, Mp3FilesDecodeToTheirLengthAndLevel) {
    const uint32_t frames = 44100;
    std::vector<int16_t> source = Sine(frames, 2);
    std::string name =
        WriteCompressed(m_files, "m.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, source, 2);
    if (name.empty()) {
        GTEST_SKIP() << "this libsndfile cannot write MP3";
    }
    CWaveStreamFactory factory;
    COwningPtr<CAudioStream> stream = factory.Open(name);
    ASSERT_NE(nullptr, dynamic_cast<CACMStream*>(stream.Get()));
    ASSERT_NE(nullptr, stream->GetFormat());
    EXPECT_EQ(2u, uint32_t(stream->GetFormat()->nChannels));
    EXPECT_EQ(44100u, uint32_t(stream->GetFormat()->nSamplesPerSec));
    // One second of stereo must report a length within 60 ms of 1000, which allows for the
    // encoder's delay and padding.
    EXPECT_NEAR(1000, stream->GetLength(), 60);
    std::vector<int16_t> decoded = AsSamples(ReadAll(*stream, 1001));
    // Allows two layer III frames of 1152 samples per channel, in two channels, of difference:
    // 4608 samples.
    EXPECT_NEAR(double(source.size()), double(decoded.size()), 2 * 1152 * 2);
    // The MP3 encoder does not give the same file on every run (its level varies by more
    // than 10%), so the decoded samples are held to what libsndfile reads from this file.
    EXPECT_EQ(DecodeWithLibsndfile(m_files.NativePath("m.mp3")), decoded);
}

// Everything written to file descriptor 2 from its making until Text, by this process and by
// the libraries in it.
class StandardErrorCapture {
public:
    // Flushes stderr first so text buffered earlier is not captured. It then saves descriptor 2
    // and points it at a temporary file. If no temporary file could be made, nothing is
    // redirected.
    StandardErrorCapture() : m_file(std::tmpfile()) {
        std::fflush(stderr);
        if (m_file != nullptr) {
            m_saved = dup(STDERR_FILENO);
            dup2(fileno(m_file), STDERR_FILENO);
        }
    }
    // Restores descriptor 2 before closing the file, even when Text was never called.
    ~StandardErrorCapture() {
        Restore();
        if (m_file != nullptr) std::fclose(m_file);
    }
    // Copying would let two objects restore the same saved descriptor and close the same file.
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    // Restores descriptor 2 first, so test failures printed afterwards reach the terminal. It then
    // reads the whole temporary file from its start.
    std::string Text() {
        Restore();
        if (m_file == nullptr) return "(no file to capture into)";
        std::string text;
        std::rewind(m_file);
        char buffer[512];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_file)) > 0) text.append(buffer, n);
        return text;
    }

private:
    // Setting m_saved to -1 makes a second call do nothing, so Text and the destructor can both
    // call it.
    void Restore() {
        if (m_saved < 0) return;
        std::fflush(stderr);
        dup2(m_saved, STDERR_FILENO);
        close(m_saved);
        m_saved = -1;
    }

    std::FILE* m_file;
    int m_saved = -1;
};

// The MP3 decoder under libsndfile printed a note for every damaged frame: gigabytes of
// standard error for a fuzzer, and lines in the player's terminal.
TEST_F(AudioStreamTest, DamagedMp3FramesDecodeWithoutAWordOnStandardError) {
    // Half a second of stereo, written as MP3 below.
    const std::vector<int16_t> source = Sine(44100 / 2, 2);
    const std::string name =
        WriteCompressed(m_files, "d.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, source, 2);
    if (name.empty()) {
        GTEST_SKIP() << "this libsndfile cannot write MP3";
    }
    // Zeros over frames in the middle and a cut inside the last: the decoder must resync in
    // both places.
    std::ifstream in(m_files.NativePath("d.mp3"), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    in.close();
    // The file must be large enough for both damages below: 1000 zeroed bytes starting a third of
    // the way in, and 100 bytes cut from the end.
    ASSERT_GT(bytes.size(), 3000u);
    std::fill(bytes.begin() + bytes.size() / 3, bytes.begin() + bytes.size() / 3 + 1000, 0);
    bytes.resize(bytes.size() - 100);
    m_files.Put("d.mp3", bytes);

    // The program's own messages go to its error output, kept apart here.
    ErrorCapture programMessages;
    StandardErrorCapture capture;
    CWaveStreamFactory factory;
    COwningPtr<CAudioStream> stream = factory.Open(name);
    // Guards against a null stream before reading, so a refused file counts as zero bytes decoded
    // and fails the expectation instead of crashing.
    const size_t decoded = stream.Get() != nullptr ? ReadAll(*stream, 4096).size() : 0;
    // Text restores stderr before the expectations run, so the capture holds only what the open
    // and decode printed.
    const std::string printed = capture.Text();
    EXPECT_GT(decoded, 0u);
    EXPECT_EQ(printed, "");
}

// result is 0 for a header that is taken and 1 for one that is refused. The remaining fields are
// checked only when result is 0. start is where the frame header begins, and dataSize is the byte
// count from just after that header to the end, less any ID3v1 tag.
struct Mp3Row {
    const char* name;
    std::vector<uint8_t> head;  // the file starts with these bytes, zeros follow
    uint32_t size;
    bool tagAtEnd;
    int result;
    uint32_t kbps, rate, channels, blockSize, start, dataSize;
};

// Builds a 10-byte ID3v2 header: "ID3", the version, revision 0, the flags, then the four size
// bytes. It pads with zeros to padTo and puts the frame header there. With seven bits per size
// byte, b8 = 1 means a 128-byte tag, so 10 + 128 = 138.
std::vector<uint8_t> Id3(uint8_t version, uint8_t flags, uint8_t b6, uint8_t b7, uint8_t b8,
                         uint8_t b9, std::vector<uint8_t> frame, size_t padTo) {
    std::vector<uint8_t> head = {'I', 'D', '3', version, 0, flags, b6, b7, b8, b9};
    head.resize(padTo, 0);
    head.insert(head.end(), frame.begin(), frame.end());
    return head;
}

// dataSize follows from the layout. For example, 1000 − 0 − 4 = 996; with a trailing 128-byte
// ID3v1 tag, 996 − 128 = 868; after a 138-byte ID3v2.3 tag, 1000 − 138 − 4 = 858. The v2.4 row's
// flag adds a 10-byte footer, so its frame starts at 148.
TEST(Mp3HeaderTest, FrameHeadersAndTagsAreReadAsTheTablesSay) {
    const std::vector<uint8_t> frame = {0xFF, 0xFB, 0x90, 0x44};
    const Mp3Row rows[] = {
        {"layer III 128k 44.1k joint", frame, 1000, false, 0, 128, 44100, 2, 208, 0, 996},
        {"mono 48k 320k", {0xFF, 0xFB, 0xE4, 0xC0}, 1000, false, 0, 320, 48000, 1, 480, 0, 996},
        {"32k 32k", {0xFF, 0xFB, 0x18, 0x00}, 1000, false, 0, 32, 32000, 2, 72, 0, 996},
        {"layer II 160k", {0xFF, 0xFD, 0x90, 0x00}, 1000, false, 0, 160, 44100, 2, 261, 0, 996},
        {"layer I 288k", {0xFF, 0xFF, 0x90, 0x00}, 1000, false, 0, 288, 44100, 2, 470, 0, 996},
        {"ID3v1 at the end", frame, 1000, true, 0, 128, 44100, 2, 208, 0, 868},
        {"ID3v2.3", Id3(3, 0x10, 0, 0, 1, 0, frame, 138), 1000, false, 0, 128, 44100, 2, 208, 138,
         858},
        {"ID3v2.4 with footer", Id3(4, 0x10, 0, 0, 1, 0, frame, 148), 1000, false, 0, 128, 44100, 2,
         208, 148, 848},
        {"ID3 tag too long", Id3(3, 0, 0, 0, 6, 0x70, frame, 10), 1000, false, 1, 0, 0, 0, 0, 0, 0},
        {"128 bytes", frame, 128, false, 1, 0, 0, 0, 0, 0, 0},
        {"no sync", {0xFE, 0xFB, 0x90, 0x44}, 1000, false, 1, 0, 0, 0, 0, 0, 0},
        {"MPEG-2", {0xFF, 0xF3, 0x90, 0x44}, 1000, false, 1, 0, 0, 0, 0, 0, 0},
        {"reserved layer", {0xFF, 0xF9, 0x90, 0x44}, 1000, false, 1, 0, 0, 0, 0, 0, 0},
        {"free format", {0xFF, 0xFB, 0x00, 0x44}, 1000, false, 1, 0, 0, 0, 0, 0, 0},
        {"bad bit rate", {0xFF, 0xFB, 0xF0, 0x44}, 1000, false, 1, 0, 0, 0, 0, 0, 0},
        {"bad rate", {0xFF, 0xFB, 0x9C, 0x44}, 1000, false, 1, 0, 0, 0, 0, 0, 0},
    };
    ErrorCapture errors;
    for (const Mp3Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> file = row.head;
        // Pads the head with zeros up to the row's size, and never cuts it shorter.
        file.resize(std::max<size_t>(row.size, file.size()), 0);
        if (row.tagAtEnd) {
            // Writes "TAG" at the start of the last 128 bytes, where an ID3v1 tag begins.
            std::memcpy(file.data() + file.size() - 128, "TAG", 3);
        }
        MP3HeaderInfo info;
        ASSERT_EQ(row.result, CACMStream::ParseMP3Header(file.data(), uint32_t(file.size()), info));
        if (row.result != 0) {
            continue;
        }
        EXPECT_EQ(row.kbps, info.kilobitsPerSecond);
        EXPECT_EQ(row.rate, uint32_t(info.format.wfx.nSamplesPerSec));
        EXPECT_EQ(row.channels, uint32_t(info.format.wfx.nChannels));
        EXPECT_EQ(row.blockSize, uint32_t(info.format.nBlockSize));
        // The average byte rate is the bit rate in kilobits times 1000 / 8 = 125.
        EXPECT_EQ(row.kbps * 125, uint32_t(info.format.wfx.nAvgBytesPerSec));
        EXPECT_EQ(uint32_t(WAVE_FORMAT_MPEGLAYER3), uint32_t(info.format.wfx.wFormatTag));
        EXPECT_EQ(row.start, info.start);
        EXPECT_EQ(row.start + 4, info.dataOffset);
        EXPECT_EQ(row.dataSize, info.dataSize);
        // The length is the data's bits over the bit rate. For example, 996 × 8 / 128 = 62 ms.
        EXPECT_EQ(row.dataSize * 8 / row.kbps, info.lengthMs);
    }
}

}  // namespace
