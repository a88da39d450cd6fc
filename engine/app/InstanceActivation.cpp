#include "engine/app/InstanceActivation.h"

#include "engine/TextHelpers.h"
#include "platform/InstanceLock.h"
#include "platform/video/SystemWindow.h"

namespace {

unsigned char FoldAscii(unsigned char byte) {
    return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
}

}  // namespace

int ActivateRunningInstance(const std::string& instanceName) {
    return platform::RequestFront(instanceName) == 0 ? 1 : 0;
}

void BringWindowToFront(HWND hwnd) {
    if (hwnd != nullptr) hwnd->BringToFront();
}

bool SameFileName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    bool trail = false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        const bool exact = trail || IsSjisLeadByte(x);
        trail = !trail && IsSjisLeadByte(x);
        if (exact ? x != y : FoldAscii(x) != FoldAscii(y)) return false;
    }
    return true;
}
