/*
 * Converts whole strings between CP932 and UTF-8 through iconv, and decodes one UTF-8 character at
 * a byte offset. Each direction has its own thread-local descriptor, made on that thread's first
 * call. Run resets the shift state, converts through a 1024-byte buffer in rounds, then flushes
 * the closing shift sequence. It returns false on any failure, with out holding what was converted
 * before.
 */
#include "platform/Cp932.h"

#include <iconv.h>

#include <cerrno>
#include <cstdint>

namespace platform {
namespace {

// One pair of descriptors per thread: iconv keeps shift state inside them.
class Converter {
public:
    Converter(const char* to, const char* from) : m_handle(iconv_open(to, from)) {}
    ~Converter() {
        if (m_handle != reinterpret_cast<iconv_t>(-1)) {
            iconv_close(m_handle);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Run(std::string_view text, std::string& out) {
        out.clear();
        if (m_handle == reinterpret_cast<iconv_t>(-1)) {
            return false;
        }
        // Clears shift state that an earlier run, stopped midway, may have left in the descriptor.
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* to = buffer;
            size_t toLeft = sizeof(buffer);
            size_t result = iconv(m_handle, &in, &inLeft, &to, &toLeft);
            out.append(buffer, to);
            // E2BIG only says the buffer filled: its bytes are already appended, and the loop
            // converts the rest.
            if (result == static_cast<size_t>(-1) && errno != E2BIG) {
                return false;
            }
        }
        char* to = buffer;
        size_t toLeft = sizeof(buffer);
        if (iconv(m_handle, nullptr, nullptr, &to, &toLeft) == static_cast<size_t>(-1)) {
            return false;
        }
        out.append(buffer, to);
        return true;
    }

private:
    iconv_t m_handle;
};

}  // namespace

bool Cp932ToUtf8(std::string_view text, std::string& out) {
    thread_local Converter converter("UTF-8", "CP932");
    return converter.Run(text, out);
}

bool Utf8ToCp932(std::string_view text, std::string& out) {
    thread_local Converter converter("CP932", "UTF-8");
    return converter.Run(text, out);
}

char32_t DecodeUtf8At(std::string_view text, std::size_t at, std::size_t& length) {
    const auto byte = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
    // text[at] is read unchecked, so at must be below text.size().
    const uint8_t lead = byte(at);
    const int extra = lead < 0x80             ? 0
                      : (lead & 0xE0) == 0xC0 ? 1
                      : (lead & 0xF0) == 0xE0 ? 2
                      : (lead & 0xF8) == 0xF0 ? 3
                                              : -1;
    char32_t code = extra == 0   ? lead
                    : extra == 1 ? lead & 0x1F
                    : extra == 2 ? lead & 0x0F
                                 : lead & 0x07;
    // For example, C3 A9 gives extra 1 and code 0x03, then 0x03 << 6 | 0x29 = 0xE9 with length 2.
    // A missing or wrong continuation byte gives U+FFFD with length 1, so a caller steps over one
    // byte.
    bool valid = extra >= 0 && at + extra < text.size();
    for (int k = 1; valid && k <= extra; ++k) {
        if ((byte(at + k) & 0xC0) != 0x80) valid = false;
        code = code << 6 | (byte(at + k) & 0x3F);
    }
    if (!valid) {
        length = 1;
        return U'\uFFFD';
    }
    length = static_cast<std::size_t>(extra) + 1;
    return code;
}

}  // namespace platform
