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

// The sources that convert into every colour type, and the ones that only reach the two
// formats of the image writers (RGB888 and ARGB8888).
template <class Src>
RowConverter ConverterTo(int destinationType, bool everyDestination) {
    if (!everyDestination && destinationType != RGB888 && destinationType != ARGB8888) {
        return nullptr;
    }
    switch (destinationType) {
        case RGB565:
            return ConvertRow<FormatRGB565, Src>;
        case RGB555:
            return ConvertRow<FormatRGB555, Src>;
        case RGB888:
            return ConvertRow<FormatRGB888, Src>;
        case BGR888:
            return ConvertRow<FormatBGR888, Src>;
        case XRGB8888:
            return ConvertRow<FormatXRGB8888, Src>;
        case XBGR8888:
            return ConvertRow<FormatXBGR8888, Src>;
        case ARGB4565:
            return ConvertRow<FormatARGB4565, Src>;
        case ARGB4555:
            return ConvertRow<FormatARGB4555, Src>;
        case ARGB8888:
            return ConvertRow<FormatARGB8888, Src>;
        case ABGR8888:
            return ConvertRow<FormatABGR8888, Src>;
        default:
            return nullptr;
    }
}

RowConverter FindConverter(int sourceType, int destinationType) {
    switch (sourceType) {
        case RGB555:
            return ConverterTo<FormatRGB555>(destinationType, true);
        case RGB888:
            return ConverterTo<FormatRGB888>(destinationType, true);
        case ARGB8888:
            return ConverterTo<FormatARGB8888>(destinationType, true);
        case RGB565:
            return ConverterTo<FormatRGB565>(destinationType, false);
        case BGR888:
            return ConverterTo<FormatBGR888>(destinationType, false);
        case XRGB8888:
            return ConverterTo<FormatXRGB8888>(destinationType, false);
        case XBGR8888:
            return ConverterTo<FormatXBGR8888>(destinationType, false);
        case ARGB4565:
            return ConverterTo<FormatARGB4565>(destinationType, false);
        case ARGB4555:
            return ConverterTo<FormatARGB4555>(destinationType, false);
        default:
            return nullptr;
    }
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
