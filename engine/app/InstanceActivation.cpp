/*
 * Handles single-instance activation: a second process asks the lock holder to come forward, and
 * the holder's listener posts WM_COMETOFRONT so the registered window rises on its own thread. A
 * mutex guards the registered window between the listener and the registering thread. Also
 * compares file names, folding ASCII case outside Shift-JIS double-byte characters.
 */
#include "engine/app/InstanceActivation.h"

#include <mutex>

#include "engine/TextHelpers.h"
#include "platform/InstanceLock.h"
#include "platform/video/SystemWindow.h"

namespace {

// Folds only a to z; every other byte passes unchanged.
unsigned char FoldAscii(unsigned char byte) {
    return byte >= 'a' && byte <= 'z' ? byte - ('a' - 'A') : byte;
}

std::mutex activationLock;
HWND activationWindow = nullptr;

// Runs on the lock's listener thread; the window comes forward on its own thread.
bool PostFrontRequest() {
    std::lock_guard<std::mutex> guard(activationLock);
    // With no registered window nothing is posted and false is returned.
    if (activationWindow == nullptr) return false;
    activationWindow->Post(WM_COMETOFRONT);
    return true;
}

}  // namespace

int ActivateRunningInstance(const std::string& instanceName) {
    return platform::RequestFront(instanceName) == platform::FRONT_SHOWN ? 1 : 0;
}

void BringWindowToFront(HWND hwnd) {
    if (hwnd != nullptr) hwnd->BringToFront();
}

void SetActivationWindow(HWND hwnd) {
    std::lock_guard<std::mutex> guard(activationLock);
    activationWindow = hwnd;
    // The handler is installed again on each registration.
    platform::SetFrontRequestHandler(PostFrontRequest);
}

void ClearActivationWindow(HWND hwnd) {
    std::lock_guard<std::mutex> guard(activationLock);
    // A late clear for an older window leaves a newer registration in place.
    if (activationWindow == hwnd) activationWindow = nullptr;
}

bool SameFileName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    bool trail = false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        // Example: if a[i] is a lead byte, a[i] and a[i+1] must match exactly, and folding resumes
        // at i+2. Only a's bytes decide the pairing, which is enough because exact bytes must be
        // equal in b too.
        const bool exact = trail || IsSjisLeadByte(x);
        trail = !trail && IsSjisLeadByte(x);
        if (exact ? x != y : FoldAscii(x) != FoldAscii(y)) return false;
    }
    return true;
}
