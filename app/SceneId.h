#pragma once

#include <cstdint>

// A scene number. Screens change the scene only by appending one to the request queue of
// CGameData; 0 means no request. Numbers of 1..30 without a name create no scene task.
enum SceneId : int32_t {
    SCENE_NONE = 0,
    RECORD_FILE = 1,
    BOOT = 4,
    TITLE = 5,
    MENU = 6,
    OPTIONS = 7,
    MENU_WITH_INTRO = 9,
    DRILL = 20,
    TEST = 21,
    FU_CALCULATOR = 22,
    TEST_RESULTS = 23,
    RECORDS = 24,
    RESTORE_SNAPSHOT = 28,
    QUIT = 29,
    QUIT_ABORT = 30,
};

inline constexpr int32_t kSceneFirst = 1;
inline constexpr int32_t kSceneLast = 30;

// The window's shape for a scene.
enum WindowMode : int32_t {
    WINDOW_NO_REGION = 1,  // the whole 1024x768 window, caption bar unchanged
    WINDOW_ROUNDED = 2,    // the rounded title window; the caption bar goes
    WINDOW_CAPTIONED = 3,  // the full rectangle with the caption bar
    WINDOW_BOOT = 4,       // nothing changes
};
