#pragma once

namespace platform {

// What a key event of the window system carries: where the key sits (scan code, SDL numbering)
// and what it types on the active layout (key code, SDL numbering; 0 when unknown).
struct KeyEventCodes {
    int scancode;
    int keycode;
};

// The engine's key code (DirectInput numbering) for a key event, 0 for keys it does not name.
// Letters, digits and the control keys count by where they sit, as DirectInput counts them; the
// punctuation keys whose DirectInput code depends on the layout count by what they type, so the
// Japanese keyboard's ^, @, :, [ and ] give their own codes and a US keyboard's [ and ] theirs.
unsigned KeyCodeFromKeyEvent(KeyEventCodes event);
// The same by position alone (the layout unknown).
unsigned KeyCodeFromScancode(int scancode);
// The event a key of that engine code sends, for simulated input: a key only the Japanese
// layout has comes as that layout sends it; any other with no key code, counted by position.
// Scan code 0 for codes no key sends.
KeyEventCodes KeyEventForKeyCode(unsigned keyCode);

}  // namespace platform
