#pragma once

#include <cstdint>

#include "app/TaskObject.h"

// The screens the scene table opens that live above the shell (the drill screens). The
// program registers their makers before its loop runs; a kind without a maker opens a
// placeholder that shows only the scene's background.
enum ScreenKind : int {
    SCREEN_TITLE,         // scene 5
    SCREEN_OPTIONS,       // scene 7
    SCREEN_QUESTIONS,     // scenes 20 and 21; the argument is the mode byte (0 or 1)
    SCREEN_CALCULATOR,    // scene 22
    SCREEN_TEST_RESULTS,  // scene 23
    SCREEN_RECORDS,       // scene 24
    SCREEN_MAIN_MENU,     // the menu launcher's menu
    SCREEN_KIND_COUNT,
};

// The menu's intro, which the menu launcher replaces by the menu once it is done.
class CMenuIntroTask : public CTaskObject {
public:
    bool IsDone() const { return done != 0; }
    uint8_t done = 0;
};

using ScreenMaker = CTaskObject* (*)(int argument);
using MenuIntroMaker = CMenuIntroTask* (*)();

// A null maker puts the placeholder back.
void RegisterScreen(ScreenKind kind, ScreenMaker maker);
void RegisterMenuIntro(MenuIntroMaker maker);

// The table pieces' player cards: the scene switch builds them on the title scenes (the
// builder makes them once) and the scene manager releases them when it goes. Null hooks do
// nothing.
using PlayerCardHook = void (*)();
void RegisterPlayerCards(PlayerCardHook build, PlayerCardHook release);
void BuildPlayerCards();
void ReleasePlayerCards();

// A new, unattached task of the kind.
CTaskObject* CreateScreen(ScreenKind kind, int argument = 0);
CMenuIntroTask* CreateMenuIntro();
