#include "platform/Cp932.h"

#include <iconv.h>

#include <cerrno>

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
        iconv(m_handle, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        char buffer[1024];
        while (inLeft > 0) {
            char* to = buffer;
            size_t toLeft = sizeof(buffer);
            size_t result = iconv(m_handle, &in, &inLeft, &to, &toLeft);
            out.append(buffer, to);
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

}  // namespace platform
