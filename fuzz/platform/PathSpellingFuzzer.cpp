// Paths both ways between the system and the program (first byte even: a system path; odd: a
// program path or a name from a data file). A system path comes back from the program's
// spelling byte for byte; the path helpers stay inside the text and end; a name that the data
// files may use never leads out of the base folder.
#include <cstdint>
#include <string>

#include "data/FilePath.h"
#include "platform/Cp932.h"
#include "platform/Files.h"

namespace {

void Trap(bool failed) {
    if (failed) {
        __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string text(reinterpret_cast<const char*>(bytes + 1), size - 1);
    if ((bytes[0] & 1) == 0) {
        // Folding "." and ".." is the system's business: compare once folded.
        const std::string folded = platform::ToNativePath(platform::FromNativePath(text));
        const std::string program = platform::FromNativePath(folded);
        Trap(program.find(':', 2) != std::string::npos);
        Trap(platform::ToNativePath(program) != folded);
        std::string converted;
        platform::Utf8ToCp932(text, converted);
        return 0;
    }
    static const std::string base = [] {
        SetBaseDirectory("Z:\\base\\game");
        return GetBaseDirectory();
    }();
    std::string converted;
    platform::Cp932ToUtf8(text, converted);
    const std::string resolved = ResolvePath(text);
    const std::string native = platform::ToNativePath(resolved);
    if (IsContainedName(text) && !native.empty()) {
        Trap(native != "/base/game" && native.rfind("/base/game/", 0) != 0);
    }
    std::string path = text;
    for (std::size_t steps = 0; ParentDirectory(path) == 0; ++steps) {
        Trap(steps > text.size() + 1);
    }
    GetFileName(text);
    GetExtension(text);
    std::string lower = text;
    LowerCasePath(lower);
    Trap(lower.size() != text.size());
    for (const std::string& part : PathParts(text)) {
        Trap(part.empty() || part == ".");
    }
    return 0;
}
