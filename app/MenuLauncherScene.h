#pragma once

#include <cstdint>

#include "app/ScreenRegistry.h"
#include "app/TaskObject.h"

// Scenes 6 and 9: shows the menu's intro (scene 9) and then the main menu.
class CMenuLauncherScene : public CTaskObject {
public:
    enum Step : int32_t { STEP_INTRO = 0, STEP_WAIT_INTRO = 1, STEP_MENU = 2, STEP_DONE = 3 };

    explicit CMenuLauncherScene(Step first);
    void Update() override;

    CTaskObject* GetMenu() const { return m_menu; }
    CMenuIntroTask* GetIntro() const { return m_intro; }
    int32_t GetStep() const { return m_step; }

private:
    CTaskObject* m_menu = nullptr;
    CMenuIntroTask* m_intro = nullptr;
    int32_t m_step;
};
