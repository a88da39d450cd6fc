#include "platform/audio/CompressedAudio.h"

#include <dlfcn.h>
#include <mpg123.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>

// libsndfile decodes MP3 through libmpg123 on a handle it keeps to itself, and libmpg123
// prints a note on standard error for every damaged frame unless the handle is quiet. This
// definition comes first in the process's symbol lookup, so it is the one libsndfile calls: it
// makes the handle as libmpg123 would and sets the library's own quiet flag on it. (It lives in
// this file because a static library's object is linked only when something in it is used.)
extern "C" mpg123_handle* mpg123_new(const char* decoder, int* error) {
    using NewHandle = mpg123_handle* (*)(const char*, int*);
    static const NewHandle makeHandle = reinterpret_cast<NewHandle>(dlsym(RTLD_NEXT, "mpg123_new"));
    if (makeHandle == nullptr) {
        if (error != nullptr) *error = MPG123_ERR;
        return nullptr;
    }
    mpg123_handle* handle = makeHandle(decoder, error);
    if (handle != nullptr) {
        mpg123_param(handle, MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    }
    return handle;
}

namespace platform {

namespace {

using Source = CompressedAudio::Source;

sf_count_t SourceLength(void* user) {
    return static_cast<Source*>(user)->size;
}

sf_count_t SourceSeek(sf_count_t offset, int whence, void* user) {
    auto* source = static_cast<Source*>(user);
    sf_count_t base = whence == SEEK_CUR ? source->position : whence == SEEK_END ? source->size : 0;
    sf_count_t target = base + offset;
    if (target < 0 || target > source->size) {
        return -1;
    }
    source->position = target;
    return target;
}

sf_count_t SourceRead(void* destination, sf_count_t count, void* user) {
    auto* source = static_cast<Source*>(user);
    if (count <= 0 || source->position >= source->size) {
        return 0;
    }
    sf_count_t n = std::min(count, source->size - source->position);
    std::memcpy(destination, source->data + source->position, static_cast<size_t>(n));
    source->position += n;
    return n;
}

sf_count_t SourceWrite(const void*, sf_count_t, void*) {
    return 0;
}

sf_count_t SourceTell(void* user) {
    return static_cast<Source*>(user)->position;
}

SNDFILE* AsFile(void* file) {
    return static_cast<SNDFILE*>(file);
}

// The containers and codecs taken: those whose samples cost no more to decode than broken MPEG
// layer I frames, the dearest (some 43 ms a MiB of samples from memory; GSM 6.10 39 ms, IMA
// ADPCM of one sample a block 36 ms, layer III 27 ms). G.721 costs far more for the same samples
// (some 84 ms a MiB) and is refused, so that what a sound costs to load follows the size of its
// samples.
bool IsTakenFormat(int format) {
    switch (format & SF_FORMAT_TYPEMASK) {
        case SF_FORMAT_WAV:
        case SF_FORMAT_WAVEX:
        case SF_FORMAT_MPEG:
            break;
        default:
            return false;
    }
    switch (format & SF_FORMAT_SUBMASK) {
        case SF_FORMAT_PCM_U8:
        case SF_FORMAT_PCM_S8:
        case SF_FORMAT_PCM_16:
        case SF_FORMAT_PCM_24:
        case SF_FORMAT_PCM_32:
        case SF_FORMAT_FLOAT:
        case SF_FORMAT_DOUBLE:
        case SF_FORMAT_ULAW:
        case SF_FORMAT_ALAW:
        case SF_FORMAT_IMA_ADPCM:
        case SF_FORMAT_MS_ADPCM:
        case SF_FORMAT_GSM610:
        case SF_FORMAT_MPEG_LAYER_I:
        case SF_FORMAT_MPEG_LAYER_II:
        case SF_FORMAT_MPEG_LAYER_III:
            return true;
        default:
            return false;
    }
}

}  // namespace

int CompressedAudio::Open(const uint8_t* data, uint64_t size) {
    Close();
    m_source.data = data;
    m_source.size = data ? static_cast<int64_t>(size) : 0;
    m_source.position = 0;
    SF_VIRTUAL_IO io{SourceLength, SourceSeek, SourceRead, SourceWrite, SourceTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &m_source);
    if (!file) {
        return COMPRESSED_UNREADABLE;
    }
    if (!IsTakenFormat(info.format) || info.channels < 1 || info.channels > 2 ||
        info.samplerate < 100 || info.samplerate > 384000) {
        sf_close(file);
        return COMPRESSED_UNREADABLE;
    }
    m_file = file;
    m_format.channels = static_cast<uint16_t>(info.channels);
    m_format.samplesPerSecond = static_cast<uint32_t>(info.samplerate);
    m_format.bitsPerSample = 16;
    m_frames = info.frames > 0 && info.frames < SF_COUNT_MAX ? uint64_t(info.frames) : 0;
    return COMPRESSED_OK;
}

void CompressedAudio::Close() {
    if (m_file) {
        sf_close(AsFile(m_file));
        m_file = nullptr;
    }
    m_format = PcmFormat();
    m_frames = 0;
    m_pending.clear();
    m_pendingOffset = 0;
}

uint64_t CompressedAudio::Read(void* destination, uint64_t bytes) {
    if (!m_file || bytes == 0) {
        return 0;
    }
    auto* out = static_cast<uint8_t*>(destination);
    uint64_t delivered = 0;
    if (m_pendingOffset < m_pending.size()) {
        uint64_t n = std::min<uint64_t>(bytes, m_pending.size() - m_pendingOffset);
        std::memcpy(out, m_pending.data() + m_pendingOffset, n);
        m_pendingOffset += n;
        delivered += n;
    }
    const uint32_t block = m_format.BlockAlign();
    // Whole frames straight into the destination; the decoder may return short counts before
    // its end, so it is asked again until it gives nothing.
    while (bytes - delivered >= block) {
        sf_count_t frames = static_cast<sf_count_t>((bytes - delivered) / block);
        sf_count_t got =
            sf_readf_short(AsFile(m_file), reinterpret_cast<short*>(out + delivered), frames);
        if (got <= 0) {
            return delivered;
        }
        delivered += static_cast<uint64_t>(got) * block;
    }
    if (delivered < bytes) {
        short frame[2] = {0, 0};
        if (sf_readf_short(AsFile(m_file), frame, 1) == 1) {
            m_pending.assign(reinterpret_cast<uint8_t*>(frame),
                             reinterpret_cast<uint8_t*>(frame) + block);
            m_pendingOffset = 0;
            uint64_t n = bytes - delivered;
            std::memcpy(out + delivered, m_pending.data(), n);
            m_pendingOffset = n;
            delivered += n;
        }
    }
    return delivered;
}

int CompressedAudio::SeekFrame(uint64_t frame) {
    if (!m_file) {
        return COMPRESSED_NOT_OPEN;
    }
    m_pending.clear();
    m_pendingOffset = 0;
    if (sf_seek(AsFile(m_file), static_cast<sf_count_t>(frame), SEEK_SET) < 0) {
        return COMPRESSED_SEEK_FAILED;
    }
    return COMPRESSED_OK;
}

}  // namespace platform
