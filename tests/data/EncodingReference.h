#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>

// Converts UTF-8 text with the system's iconv: the independent reference for the byte
// encodings of Japanese text ("CP932", "EUC-JP", "ISO-2022-JP").
inline std::string FromUtf8(const std::string& utf8, const char* encoding) {
    iconv_t converter = iconv_open(encoding, "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("iconv cannot convert to ") + encoding);
    }
    std::string input = utf8;
    std::string output(utf8.size() * 4 + 16, '\0');
    char* in = input.data();
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    const size_t flushed = iconv(converter, nullptr, nullptr, &out, &outLeft);
    iconv_close(converter);
    if (result == static_cast<size_t>(-1) || flushed == static_cast<size_t>(-1)) {
        throw std::runtime_error("iconv failed on " + utf8);
    }
    output.resize(output.size() - outLeft);
    return output;
}
