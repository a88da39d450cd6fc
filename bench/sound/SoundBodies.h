#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The sound bodies of the sound list's benchmark, each as dear as its kind gets within the
// README's bounds. Written with the tests' own writers, and where a codec's bits have to be
// real, with libsndfile's encoders (one short piece of noise, repeated).
namespace soundbodies {

using Bytes = std::vector<std::uint8_t>;

// MPEG-1 layer I frames of noise at 32 kbit/s, 48 kHz, one channel (24 bytes of samples for
// each byte, the decoder taking them for broken frames), decoding to just past `bytes` bytes
// of samples.
Bytes LayerINoise(std::uint64_t bytes, std::uint32_t seed);

// MPEG-1 layer III of noise at its highest bit rate, 320 kbit/s at 48 kHz, one channel: the
// most bits to decode for each sample. Empty when the encoder is not there.
Bytes LayerIIINoise(std::uint64_t bytes);

// A RIFF WAVE file of IMA ADPCM at 48 kHz, one channel, blocks of `blockBytes` bytes of noise
// (4, a block of its header alone, is one sample a block), `emptyChunks` chunks of no bytes
// between the format and the samples, decoding to at least `bytes` bytes of samples.
Bytes ImaAdpcmNoise(std::uint16_t blockBytes, std::uint64_t bytes, std::uint32_t seed,
                    std::uint32_t emptyChunks = 0);

// A RIFF WAVE file of GSM 6.10 at 8 kHz of noise. Empty when the encoder is not there.
Bytes Gsm610Noise(std::uint64_t bytes);

// A MIDI effect of the most bytes the list takes, as dear to read and to play as its size
// allows: sustained organ on all 16 channels, a chord of every key of every channel, then one
// note more each tick, none released, for some 100 s (some 21,800 events, every voice of the
// synthesiser sounding all along). Its first event comes 500 ms in, so that a player reads the
// file in its first block without playing any of it. `variant` makes each file's bytes its own.
Bytes HeldNotesTune(std::uint32_t largestBytes, std::uint8_t variant);

}  // namespace soundbodies
