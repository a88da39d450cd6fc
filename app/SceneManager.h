#pragma once

#include <cstdint>
#include <string>

#include "app/SceneId.h"
#include "app/TaskObject.h"
#include "engine/OwningPtr.h"

class CCaptionBarScene;
class CGameApp;
class CGameData;
class CSceneHost;

// Opens and closes the scenes. A scene requested in frame N is killed at the end of frame
// N's logic (Step) and the new one created at the start of frame N + 1 (SwitchScene), after
// the window took the scene's shape.
class CSceneManager {
public:
    explicit CSceneManager(CGameApp* application);
    ~CSceneManager();
    CSceneManager(const CSceneManager&) = delete;
    CSceneManager& operator=(const CSceneManager&) = delete;

    // Start of every frame but the first: opens the scene at the front of the queue.
    void SwitchScene(CSceneHost* host);
    // End of every frame's logic: closes the open scene when another is requested.
    void Step();

    WindowMode GetCurrentMode() const { return m_currentMode; }
    CCaptionBarScene* GetCaptionBar() const { return m_captionBar; }
    CTaskObject* GetSceneTask() const { return m_sceneTask; }

private:
    void EnterMode(CSceneHost* host, WindowMode mode);
    // The scene table: runs the number's effects and makes its task (null for none).
    CTaskObject* OpenScene(int32_t front, CGameData& data);
    void ReadRecordFile();

    CCaptionBarScene* m_captionBar = nullptr;
    WindowMode m_currentMode = WINDOW_ROUNDED;
    WindowMode m_requestedMode = WINDOW_ROUNDED;
    CGameApp* m_application;
    CTaskObject* m_sceneTask = nullptr;
    CLockedOwningPtr<CGameData> m_gameData;
};

// The root task: runs the scene manager around every other task's logic and picks the
// frame's mouse cursor.
class CSceneHost : public CTaskObject {
public:
    CSceneHost() = default;
    ~CSceneHost() override;

    void PreUpdate() override;
    void PreDraw() override;
    void Update() override;

    // Null until the first frame.
    CSceneManager* GetManager() const { return m_manager; }
    bool IsHovered() const { return m_hovered != 0; }

private:
    void CreateManager();

    uint8_t m_hovered = 0;
    CSceneManager* m_manager = nullptr;
};

// Appends a request to the queue of the application's game data.
void RequestScene(CGameApp* application, int32_t scene);

// Appends a coded quit event for a table game's record.
void FormatRecordMessage(std::string& text, int32_t value);
