/*
 * Advances the launcher one step per frame: the intro step attaches the intro task, the waiting
 * step kills it once it is done, and the menu step attaches the main menu screen and then parks at
 * STEP_DONE.
 */
#include "app/MenuLauncherScene.h"

CMenuLauncherScene::CMenuLauncherScene(Step first) : m_step(first) {}

void CMenuLauncherScene::Update() {
    switch (m_step) {
        case STEP_INTRO:
            m_intro = AttachTo(this, CreateMenuIntro());
            m_step = STEP_WAIT_INTRO;
            break;
        case STEP_WAIT_INTRO:
            // The menu follows in the next frame.
            if (m_intro->IsDone()) {
                m_step = STEP_MENU;
                m_intro->Kill();
            }
            break;
        case STEP_MENU:
            m_menu = AttachTo(this, CreateScreen(SCREEN_MAIN_MENU));
            m_step = STEP_DONE;
            break;
        default:
            break;
    }
}
