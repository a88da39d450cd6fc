#pragma once

#include <cstdint>

#include "app/TaskObject.h"

// Scene 4: clears the back plane to white and shows the start picture; makes the display
// set-up on its second update and asks for the title on its fourth.
class CBootScene : public CTaskObject {
public:
    static constexpr int32_t kSetupFrame = 1;
    static constexpr int32_t kTitleFrame = 3;

    void PreDraw() override;
    void Update() override;

private:
    int32_t m_frame = 0;
};

// Fills the image store once per run, sizes the sprite renderer to the screen and puts the
// title picture into its background; all in its constructor.
class CDisplaySetupScene : public CTaskObject {
public:
    CDisplaySetupScene();
};
