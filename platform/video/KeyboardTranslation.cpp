/*
 * Translates in both directions between SDL key events and the engine's key codes, which use
 * DirectInput numbering. A table of scan codes gives each code by the key's position, and
 * KeyTables turns that table once, on first use, into two arrays: one indexed by scan code and one
 * by engine code. For the punctuation positions, KeyCodeFromKeyEvent first looks up the typed
 * character in a short table of layout-dependent keys, and falls back to position when the
 * character is not there. KeyEventForKeyCode works the other way for simulated input, so that each
 * event it builds reads back as the code it came from.
 */
#include "platform/video/KeyboardTranslation.h"

#include <SDL.h>

#include "platform/video/KeyCodes.h"

namespace platform {

namespace {

// One row of the position table; two rows may share a dik, as the backslash and non-US hash
// positions do.
struct ScancodeKey {
    SDL_Scancode scancode;
    unsigned char dik;
};

// Where two rows share a dik, the earlier row is the one the reverse lookup gives, because
// KeyTables walks this table backwards.
constexpr ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_ESCAPE, DIK_ESCAPE},
    {SDL_SCANCODE_1, DIK_1},
    {SDL_SCANCODE_2, DIK_2},
    {SDL_SCANCODE_3, DIK_3},
    {SDL_SCANCODE_4, DIK_4},
    {SDL_SCANCODE_5, DIK_5},
    {SDL_SCANCODE_6, DIK_6},
    {SDL_SCANCODE_7, DIK_7},
    {SDL_SCANCODE_8, DIK_8},
    {SDL_SCANCODE_9, DIK_9},
    {SDL_SCANCODE_0, DIK_0},
    {SDL_SCANCODE_MINUS, DIK_MINUS},
    {SDL_SCANCODE_EQUALS, DIK_EQUALS},
    {SDL_SCANCODE_BACKSPACE, DIK_BACK},
    {SDL_SCANCODE_TAB, DIK_TAB},
    {SDL_SCANCODE_Q, DIK_Q},
    {SDL_SCANCODE_W, DIK_W},
    {SDL_SCANCODE_E, DIK_E},
    {SDL_SCANCODE_R, DIK_R},
    {SDL_SCANCODE_T, DIK_T},
    {SDL_SCANCODE_Y, DIK_Y},
    {SDL_SCANCODE_U, DIK_U},
    {SDL_SCANCODE_I, DIK_I},
    {SDL_SCANCODE_O, DIK_O},
    {SDL_SCANCODE_P, DIK_P},
    {SDL_SCANCODE_LEFTBRACKET, DIK_LBRACKET},
    {SDL_SCANCODE_RIGHTBRACKET, DIK_RBRACKET},
    {SDL_SCANCODE_RETURN, DIK_RETURN},
    {SDL_SCANCODE_LCTRL, DIK_LCONTROL},
    {SDL_SCANCODE_A, DIK_A},
    {SDL_SCANCODE_S, DIK_S},
    {SDL_SCANCODE_D, DIK_D},
    {SDL_SCANCODE_F, DIK_F},
    {SDL_SCANCODE_G, DIK_G},
    {SDL_SCANCODE_H, DIK_H},
    {SDL_SCANCODE_J, DIK_J},
    {SDL_SCANCODE_K, DIK_K},
    {SDL_SCANCODE_L, DIK_L},
    {SDL_SCANCODE_SEMICOLON, DIK_SEMICOLON},
    {SDL_SCANCODE_APOSTROPHE, DIK_APOSTROPHE},
    {SDL_SCANCODE_GRAVE, DIK_GRAVE},
    {SDL_SCANCODE_LSHIFT, DIK_LSHIFT},
    {SDL_SCANCODE_BACKSLASH, DIK_BACKSLASH},
    {SDL_SCANCODE_NONUSHASH, DIK_BACKSLASH},
    {SDL_SCANCODE_Z, DIK_Z},
    {SDL_SCANCODE_X, DIK_X},
    {SDL_SCANCODE_C, DIK_C},
    {SDL_SCANCODE_V, DIK_V},
    {SDL_SCANCODE_B, DIK_B},
    {SDL_SCANCODE_N, DIK_N},
    {SDL_SCANCODE_M, DIK_M},
    {SDL_SCANCODE_COMMA, DIK_COMMA},
    {SDL_SCANCODE_PERIOD, DIK_PERIOD},
    {SDL_SCANCODE_SLASH, DIK_SLASH},
    {SDL_SCANCODE_RSHIFT, DIK_RSHIFT},
    {SDL_SCANCODE_KP_MULTIPLY, DIK_MULTIPLY},
    {SDL_SCANCODE_LALT, DIK_LMENU},
    {SDL_SCANCODE_SPACE, DIK_SPACE},
    {SDL_SCANCODE_CAPSLOCK, DIK_CAPITAL},
    {SDL_SCANCODE_F1, DIK_F1},
    {SDL_SCANCODE_F2, DIK_F2},
    {SDL_SCANCODE_F3, DIK_F3},
    {SDL_SCANCODE_F4, DIK_F4},
    {SDL_SCANCODE_F5, DIK_F5},
    {SDL_SCANCODE_F6, DIK_F6},
    {SDL_SCANCODE_F7, DIK_F7},
    {SDL_SCANCODE_F8, DIK_F8},
    {SDL_SCANCODE_F9, DIK_F9},
    {SDL_SCANCODE_F10, DIK_F10},
    {SDL_SCANCODE_NUMLOCKCLEAR, DIK_NUMLOCK},
    {SDL_SCANCODE_SCROLLLOCK, DIK_SCROLL},
    {SDL_SCANCODE_KP_7, DIK_NUMPAD7},
    {SDL_SCANCODE_KP_8, DIK_NUMPAD8},
    {SDL_SCANCODE_KP_9, DIK_NUMPAD9},
    {SDL_SCANCODE_KP_MINUS, DIK_SUBTRACT},
    {SDL_SCANCODE_KP_4, DIK_NUMPAD4},
    {SDL_SCANCODE_KP_5, DIK_NUMPAD5},
    {SDL_SCANCODE_KP_6, DIK_NUMPAD6},
    {SDL_SCANCODE_KP_PLUS, DIK_ADD},
    {SDL_SCANCODE_KP_1, DIK_NUMPAD1},
    {SDL_SCANCODE_KP_2, DIK_NUMPAD2},
    {SDL_SCANCODE_KP_3, DIK_NUMPAD3},
    {SDL_SCANCODE_KP_0, DIK_NUMPAD0},
    {SDL_SCANCODE_KP_PERIOD, DIK_DECIMAL},
    {SDL_SCANCODE_NONUSBACKSLASH, DIK_OEM_102},
    {SDL_SCANCODE_F11, DIK_F11},
    {SDL_SCANCODE_F12, DIK_F12},
    {SDL_SCANCODE_INTERNATIONAL2, DIK_KANA},
    {SDL_SCANCODE_INTERNATIONAL1, DIK_ABNT_C1},
    {SDL_SCANCODE_INTERNATIONAL4, DIK_CONVERT},
    {SDL_SCANCODE_INTERNATIONAL5, DIK_NOCONVERT},
    {SDL_SCANCODE_INTERNATIONAL3, DIK_YEN},
    {SDL_SCANCODE_KP_ENTER, DIK_NUMPADENTER},
    {SDL_SCANCODE_RCTRL, DIK_RCONTROL},
    {SDL_SCANCODE_KP_DIVIDE, DIK_DIVIDE},
    {SDL_SCANCODE_PRINTSCREEN, DIK_SYSRQ},
    {SDL_SCANCODE_RALT, DIK_RMENU},
    {SDL_SCANCODE_PAUSE, DIK_PAUSE},
    {SDL_SCANCODE_HOME, DIK_HOME},
    {SDL_SCANCODE_UP, DIK_UP},
    {SDL_SCANCODE_PAGEUP, DIK_PRIOR},
    {SDL_SCANCODE_LEFT, DIK_LEFT},
    {SDL_SCANCODE_RIGHT, DIK_RIGHT},
    {SDL_SCANCODE_END, DIK_END},
    {SDL_SCANCODE_DOWN, DIK_DOWN},
    {SDL_SCANCODE_PAGEDOWN, DIK_NEXT},
    {SDL_SCANCODE_INSERT, DIK_INSERT},
    {SDL_SCANCODE_DELETE, DIK_DELETE},
    {SDL_SCANCODE_LGUI, DIK_LWIN},
    {SDL_SCANCODE_RGUI, DIK_RWIN},
    {SDL_SCANCODE_APPLICATION, DIK_APPS},
};

// The punctuation keys that DirectInput names by the layout: on a Japanese keyboard the key
// right of - types ^ (DIK_CIRCUMFLEX), the one right of P types @ (DIK_AT) and the next one [
// (DIK_LBRACKET, the code a US keyboard gives its own [ key).
struct CharacterKey {
    // Compared with the event's key code, so the character is found wherever the active layout
    // puts it.
    SDL_Keycode keycode;
    unsigned char dik;
    SDL_Scancode japaneseScancode;  // where a Japanese keyboard has it
};

// DIK_CIRCUMFLEX, DIK_AT and DIK_COLON have no row in kScancodeKeys, so they are sent from
// japaneseScancode; for example DIK_AT becomes {SDL_SCANCODE_LEFTBRACKET, SDLK_AT}, which
// KeyCodeFromKeyEvent reads back as DIK_AT. DIK_LBRACKET and DIK_RBRACKET do have rows, so their
// position rows are used instead.
constexpr CharacterKey kCharacterKeys[] = {
    {SDLK_CARET, DIK_CIRCUMFLEX, SDL_SCANCODE_EQUALS},
    {SDLK_AT, DIK_AT, SDL_SCANCODE_LEFTBRACKET},
    {SDLK_COLON, DIK_COLON, SDL_SCANCODE_APOSTROPHE},
    {SDLK_LEFTBRACKET, DIK_LBRACKET, SDL_SCANCODE_RIGHTBRACKET},
    {SDLK_RIGHTBRACKET, DIK_RBRACKET, SDL_SCANCODE_BACKSLASH},
};

// The keys whose character decides their code; letters, digits and the rest stay where they sit.
constexpr SDL_Scancode kPunctuationScancodes[] = {
    SDL_SCANCODE_MINUS,          SDL_SCANCODE_EQUALS,     SDL_SCANCODE_LEFTBRACKET,
    SDL_SCANCODE_RIGHTBRACKET,   SDL_SCANCODE_BACKSLASH,  SDL_SCANCODE_NONUSHASH,
    SDL_SCANCODE_SEMICOLON,      SDL_SCANCODE_APOSTROPHE, SDL_SCANCODE_GRAVE,
    SDL_SCANCODE_COMMA,          SDL_SCANCODE_PERIOD,     SDL_SCANCODE_SLASH,
    SDL_SCANCODE_NONUSBACKSLASH,
};

// Both arrays are filled from kScancodeKeys; any entry that no row names stays 0, which means no
// engine code or SDL_SCANCODE_UNKNOWN.
struct KeyTables {
    unsigned char fromScancode[SDL_NUM_SCANCODES] = {};
    SDL_Scancode fromDik[256] = {};
    KeyTables() {
        // Walk backwards so that where two scan codes share a key, the first row is the one
        // the simulation sends.
        for (size_t i = sizeof kScancodeKeys / sizeof kScancodeKeys[0]; i-- > 0;) {
            // A later write replaces an earlier one, so after the backward walk each slot holds
            // the value from its first row: fromDik[DIK_BACKSLASH] ends as SDL_SCANCODE_BACKSLASH,
            // not SDL_SCANCODE_NONUSHASH.
            fromScancode[kScancodeKeys[i].scancode] = kScancodeKeys[i].dik;
            fromDik[kScancodeKeys[i].dik] = kScancodeKeys[i].scancode;
        }
    }
};

// Built on the first call; a function-local static is initialised only once, even when several
// threads make that first call.
const KeyTables& Keys() {
    static const KeyTables tables;
    return tables;
}

// A linear scan of the thirteen entries, made on every call to KeyCodeFromKeyEvent.
bool IsPunctuation(int scancode) {
    for (SDL_Scancode punctuation : kPunctuationScancodes) {
        if (punctuation == scancode) return true;
    }
    return false;
}

}  // namespace

unsigned KeyCodeFromScancode(int scancode) {
    // Scan code 0 is SDL_SCANCODE_UNKNOWN, and negative or too-large values would index outside
    // the table; all of these give 0.
    if (scancode <= 0 || scancode >= SDL_NUM_SCANCODES) return 0;
    return Keys().fromScancode[scancode];
}

unsigned KeyCodeFromKeyEvent(KeyEventCodes event) {
    // The same position gives different codes by character: the key right of P with
    // SDLK_LEFTBRACKET gives DIK_LBRACKET, and with SDLK_AT it gives DIK_AT. A punctuation key
    // whose character is not in kCharacterKeys falls through to its position.
    if (IsPunctuation(event.scancode)) {
        for (const CharacterKey& key : kCharacterKeys) {
            if (key.keycode == event.keycode) return key.dik;
        }
    }
    return KeyCodeFromScancode(event.scancode);
}

KeyEventCodes KeyEventForKeyCode(unsigned keyCode) {
    // fromDik has 256 entries; a larger code gets scan code SDL_SCANCODE_UNKNOWN and no key code.
    if (keyCode > 255) return {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN};
    for (const CharacterKey& key : kCharacterKeys) {
        // A character key is used only when no position row has this code, so DIK_LBRACKET does
        // not take this path.
        if (key.dik == keyCode && Keys().fromDik[keyCode] == SDL_SCANCODE_UNKNOWN) {
            return {key.japaneseScancode, key.keycode};
        }
    }
    // With no key code the event matches no character row, so KeyCodeFromKeyEvent decides by
    // position and gives back this code; an unnamed code gives {0, 0}, which reads back as 0.
    return {Keys().fromDik[keyCode], SDLK_UNKNOWN};
}

}  // namespace platform
