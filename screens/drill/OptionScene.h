#pragma once

#include <cstdint>
#include <memory>

#include "app/TaskObject.h"

class CChoiceWidget;
class CTextFastPlane;

// Scene 7: the sound-effect volume and the erasing of the records.
class COptionScene : public CTaskObject {
public:
    static constexpr int kMaxVolume = 9;

    COptionScene();
    ~COptionScene() override;
    void Update() override;
    void Draw() override;

    std::unique_ptr<CTextFastPlane> volumePlane;
    int32_t volumeWidth = 0;
    int32_t volumeHeight = 0;
    int32_t layerToggle = 0;
    int32_t volumeLevel = kMaxVolume;
    int32_t pressed = -1;
    CChoiceWidget* choice = nullptr;

private:
    void ShowVolume();
    void EraseRecords();
};

// Deletes the statistics file and resets the session: true when no file is left.
bool EraseStatistics(class CPlayStats& stats);
