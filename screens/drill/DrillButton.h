#pragma once

#include <cstdint>
#include <string>

#include "app/Button.h"
#include "app/TaskObject.h"

// The drill's keypad button: a text button that can show pictures of the drill's image set
// instead, that its screen can switch off without hiding it and press from the program, and
// that leaves the click sound to its screen.
class CDrillButton : public CButton {
public:
    static constexpr int kImageSet = 47;
    static constexpr int PICTURE_LAYER = 40;
    static constexpr int LABEL_LAYER = 200;

    // The text button; pictures are used once the screen sets an image index.
    CDrillButton(ButtonPosition position, const std::string& label, int key1, int key2,
                 uint8_t* clicked, uint8_t* hover, const ButtonSize* size, int fontSize, int style,
                 uint32_t colourA, uint32_t colourB);

    void Update() override;
    void Draw() override;
    // Back to the normal look, without hover or press.
    void ResetLook() { Forget(); }

    // First of the three pictures (normal, hover, pressed) in the image set; -1 the label.
    int32_t imageIndex = -1;
    // Acts as pressed in the next update that runs.
    uint8_t pressRequest = 0;
    // While 0 the button ignores all input (and keeps its clicked flag).
    uint8_t enabled = 1;
    // Its keys are typed into the screen, which takes every press from the keyboard's press
    // list: held, they show the button pressed, but only a click or a press request reports a
    // press (else a key would count twice).
    uint8_t keysTyped = 0;
};

// A clickable tile face of the calculator; the edges belong to it.
class CTileButton : public CTaskObject {
public:
    void Update() override;
    void Draw() override;

    uint8_t clicked = 0;
    int32_t kind = 0;   // the palette kind or the slot it stands for
    int32_t group = 0;  // which row of the calculator it belongs to
    int32_t tile = 0;
    int32_t meldKind = 0;
    int32_t x = -1;
    int32_t y = -1;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t visible = 1;
};
