#include "data/DataLog.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>

#include "data/CompressedBuffer.h"
#include "platform/Clock.h"
#include "platform/Files.h"

namespace {

// The window position the program would have from its settings; it has none.
constexpr std::uint32_t kUnsetWindowPosition = 9999;

std::string WriteLog(const char* extension, const void* data, std::size_t size) {
    // "Tobi-Rekログ" in the user's state folder: a shared temporary folder could have been
    // made first by another user, with links planted in it.
    const std::string state = platform::UserStateFolder();
    if (state.empty()) {
        return std::string();
    }
    const std::string folder = state + "/Tobi-Rekログ";
    platform::MakeNativeFolders(folder);
    char name[40];
    std::snprintf(name, sizeof(name), "%08x%08x%08x.%s", static_cast<unsigned>(std::time(nullptr)),
                  platform::NowMs(), kUnsetWindowPosition + 1024 * kUnsetWindowPosition, extension);
    const std::string native = folder + "/" + name;
    platform::AppendToNativeFile(native.c_str(), data, size);
    return platform::FromNativePath(native);
}

}  // namespace

std::string WriteCompressedLog(const std::string& text) {
    std::uint32_t length = 0;
    std::unique_ptr<std::uint8_t[]> packed(
        CompressBuffer(text.data(), static_cast<std::uint32_t>(text.size()), length));
    return WriteLog("zlg", packed.get(), packed ? length : 0);
}

std::string WritePlainLog(const std::string& text) {
    return WriteLog("plg", text.data(), text.size());
}
