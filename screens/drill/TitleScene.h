#pragma once

#include <cstdint>
#include <memory>

#include "app/TaskObject.h"

class CTextFastPlane;

// Scene 5: the title picture with a blinking start prompt and the version; Enter or a click
// asks for the menu.
class CTitleScene : public CTaskObject {
public:
    static constexpr int32_t kSoundsFrame = 2;
    static constexpr int32_t kLogoFrame = 15;
    static constexpr int32_t kPromptFrame = 30;

    CTitleScene();
    ~CTitleScene() override;
    void Update() override;
    void Draw() override;

    // The prompt's fading cover: white with an alpha that rises and falls every 64 frames.
    static uint32_t PromptCoverColour(int blink);

    std::unique_ptr<CTextFastPlane> promptPlane;
    std::unique_ptr<CTextFastPlane> versionPlane;
    int32_t promptX = 0;
    int32_t promptY = 0;
    int32_t promptWidth = 0;
    int32_t promptHeight = 0;
    int32_t versionX = 700;
    int32_t versionY = 580;
    int32_t frameCounter = 0;
    int32_t blinkCounter = 0;

private:
    void ShowTitlePicture(bool withLogo);
};
