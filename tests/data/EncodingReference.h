#pragma once

#include <iconv.h>

#include <stdexcept>
#include <string>

// Converts text with the system's iconv: the independent reference for the byte
// encodings of Japanese text ("CP932", "EUC-JP", "ISO-2022-JP").
inline std::string Convert(const std::string& text, const char* to, const char* from) {
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("iconv cannot convert to ") + to);
    }
    std::string input = text;
    std::string output(text.size() * 4 + 16, '\0');
    char* in = input.data();
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    const size_t flushed = iconv(converter, nullptr, nullptr, &out, &outLeft);
    iconv_close(converter);
    if (result == static_cast<size_t>(-1) || flushed == static_cast<size_t>(-1)) {
        throw std::runtime_error(std::string("iconv failed from ") + from);
    }
    output.resize(output.size() - outLeft);
    return output;
}

inline std::string FromUtf8(const std::string& utf8, const char* encoding) {
    return Convert(utf8, encoding, "UTF-8");
}
inline std::string ToUtf8(const std::string& text, const char* encoding) {
    return Convert(text, "UTF-8", encoding);
}

// The Shift-JIS (code page 932) form of a UTF-8 text.
inline std::string Sjis(const std::string& utf8) {
    return FromUtf8(utf8, "CP932");
}
