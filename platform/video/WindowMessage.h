#pragma once

#include <cstdint>

// The messages the window's procedure sees. Numbers and argument packing follow the
// classic desktop window messages, since the engine's hooks are written against them.
enum WindowMessageId : unsigned {
    WM_NULL = 0x0000,
    WM_DESTROY = 0x0002,
    WM_MOVE = 0x0003,
    WM_SIZE = 0x0005,  // wparam SIZE_*, lparam width | height << 16
    WM_PAINT = 0x000F,
    WM_CLOSE = 0x0010,
    WM_QUERYENDSESSION = 0x0011,
    WM_QUIT = 0x0012,         // wparam the exit code
    WM_ACTIVATEAPP = 0x001C,  // wparam 1 activated, 0 deactivated
    WM_SETCURSOR = 0x0020,    // lparam HTCLIENT | mouse message << 16
    WM_COMPACTING = 0x0041,
    WM_USERCHANGED = 0x0054,
    WM_NCDESTROY = 0x0082,
    WM_NCLBUTTONDOWN = 0x00A1,  // wparam hit-test code
    WM_KEYDOWN = 0x0100,        // wparam DIK code, lparam bit 30 previous state, bit 31 released
    WM_KEYUP = 0x0101,
    WM_CHAR = 0x0102,
    WM_SYSKEYDOWN = 0x0104,  // while Alt is held
    WM_SYSKEYUP = 0x0105,
    WM_SYSCOMMAND = 0x0112,  // wparam SC_*
    WM_MOUSEMOVE = 0x0200,   // wparam MK_* flags, lparam x | y << 16 (client, signed 16-bit)
    WM_LBUTTONDOWN = 0x0201,
    WM_LBUTTONUP = 0x0202,
    WM_RBUTTONDOWN = 0x0204,
    WM_RBUTTONUP = 0x0205,
    WM_POWERBROADCAST = 0x0218,
    WM_COMETOFRONT = 0x0400,  // first of the window's own range: a later start asks it forward
    WM_APP = 0x8000,
};

enum WindowMessageArgument : unsigned {
    SIZE_RESTORED = 0,
    SIZE_MINIMIZED = 1,
    HTCLIENT = 1,
    HTCAPTION = 2,
    MK_LBUTTON = 0x0001,
    MK_RBUTTON = 0x0002,
    SC_MINIMIZE = 0xF020,
    SC_CLOSE = 0xF060,
    SC_RESTORE = 0xF120,
};

namespace platform {

class SystemWindow;

struct WindowMessage {
    SystemWindow* window = nullptr;
    unsigned id = WM_NULL;
    uintptr_t wparam = 0;
    intptr_t lparam = 0;
};

inline intptr_t PackPoint(int x, int y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                                 static_cast<uint32_t>(x & 0xFFFF));
}
inline int PointX(intptr_t lparam) {
    return static_cast<int16_t>(lparam & 0xFFFF);
}
inline int PointY(intptr_t lparam) {
    return static_cast<int16_t>((lparam >> 16) & 0xFFFF);
}

}  // namespace platform
