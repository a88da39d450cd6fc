#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

class SystemWindow;

// The keys that went down, by key code, in the order they went down: each press once, however
// short, and a key the system repeats while it is held not again. Holds at most kLimit presses;
// later ones are dropped.
struct KeyPresses {
    static constexpr size_t kLimit = 256;
    uint8_t codes[kLimit] = {};
    size_t count = 0;

    void Add(unsigned code) {
        if (count < kLimit) codes[count++] = static_cast<uint8_t>(code);
    }
    void Clear() { count = 0; }
};

// The keyboard as a device that is acquired and read whole, one byte per key code
// (0x80 while down). In foreground mode the device is lost whenever the window loses the
// input focus and must be acquired again; in background mode it always reads.
class KeyboardDevice {
public:
    enum Result { KEYBOARD_OK = 0, KEYBOARD_NOT_ACQUIRED = 1, KEYBOARD_INPUT_LOST = 2 };

    KeyboardDevice(SystemWindow* window, bool background)
        : m_window(window), m_background(background) {}

    // KEYBOARD_OK, or KEYBOARD_NOT_ACQUIRED while a foreground device's window lacks the focus.
    int Acquire();
    void Unacquire() { m_acquired = false; }
    bool IsAcquired() const { return m_acquired; }
    // Fills 256 bytes, and presses (when given) with the keys pressed since the last read.
    // KEYBOARD_INPUT_LOST when the focus went away since Acquire (the device is then no longer
    // acquired); KEYBOARD_NOT_ACQUIRED before Acquire. Presses is emptied when nothing is read.
    int GetState(uint8_t* table, KeyPresses* presses = nullptr);

private:
    SystemWindow* m_window;
    bool m_background;
    bool m_acquired = false;
    uint32_t m_focusLosses = 0;
};

}  // namespace platform
