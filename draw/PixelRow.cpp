#include "draw/PixelRow.h"

#include <cstdint>
#include <cstring>

#include "draw/blit/PixelFormat.h"

namespace {

using RowConverter = void (*)(const uint8_t* source, uint8_t* destination, int count);

template <class Dst, class Src>
void ConvertRow(const uint8_t* source, uint8_t* destination, int count) {
    if constexpr (Dst::kType == Src::kType) {
        std::memcpy(destination, source, static_cast<size_t>(count) * Dst::kBytes);
    } else {
        for (int i = 0; i < count; ++i) {
            Dst::Encode(destination + i * Dst::kBytes, Src::Decode(source + i * Src::kBytes));
        }
    }
}

// RGB555, RGB888 and ARGB8888 sources (what the decoders produce) convert into every colour
// type; the other sources only reach the two formats of the image writers (RGB888 and
// ARGB8888), and ABGR8888 is no source at all.
RowConverter FindConverter(int sourceType, int destinationType) {
    const bool decoded = sourceType == RGB555 || sourceType == RGB888 || sourceType == ARGB8888;
    if (!decoded && destinationType != RGB888 && destinationType != ARGB8888) {
        return nullptr;
    }
    RowConverter converter = nullptr;
    WithColourFormat(sourceType, [&](auto source) {
        using Src = decltype(source);
        if constexpr (Src::kType != ABGR8888) {
            WithColourFormat(destinationType, [&](auto destination) {
                converter = ConvertRow<decltype(destination), Src>;
            });
        }
    });
    return converter;
}

}  // namespace

int ConvertPixelRow(const void* source, int sourceType, void* destination, int destinationType,
                    int count) {
    const RowConverter converter = FindConverter(sourceType, destinationType);
    if (converter == nullptr) {
        return 1;
    }
    if (count > 0) {
        converter(static_cast<const uint8_t*>(source), static_cast<uint8_t*>(destination), count);
    }
    return 0;
}
