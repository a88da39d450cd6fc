#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/GameData.h"
#include "app/ImageManager.h"
#include "app/SpareBuilder.h"
#include "app/SpriteRenderer.h"
#include "draw/DrawHolder.h"
#include "draw/FastPlane.h"
#include "engine/OwningPtr.h"
#include "engine/app/AppMainBase.h"
#include "engine/app/AppWindowBase.h"
#include "engine/app/KeyInput.h"
#include "engine/app/MouseInput.h"
#include "platform/video/SystemWindow.h"
#include "sound/SoundProvider.h"

class CFastDraw;
class CGameApp;
class CSceneHost;
class CSeList;

// Sees the end of every frame; the test harness drives and inspects the loop through it.
class CFrameObserver {
public:
    virtual ~CFrameObserver() = default;
    // After the frame was presented and its killed tasks deleted, and its time waited out.
    virtual void OnFrameEnd(CGameApp& app) = 0;
    // As soon as the frame was presented (the moment a player sees it), before the wait.
    virtual void OnFramePresented(CGameApp& /*app*/) {}
};

// What the entry hands the application thread.
struct AppSettings {
    std::string recordFilePath;  // the trainer passes the empty text
    CFrameObserver* observer = nullptr;
};

// The application thread's main object: the display, the image store, the sprite renderer,
// the sounds, the input and a handle to the game data, and the frame loop over the task tree.
// Every task reaches these through its owner.
class CGameApp : public CAppMainBase {
public:
    static constexpr int kScreenWidth = 1024;
    static constexpr int kScreenHeight = 768;
    static constexpr int kFramesPerSecond = 30;
    // The longest step the play clock takes in one frame: a loop blocked longer (a modal
    // box, a stopped process) does not count the rest.
    static constexpr uint32_t kMaxPlayStepMs = 100;

    CGameApp(const CLockedOwningPtr<CGameData>& gameData, const AppSettings& settings);
    // Removes the window callbacks, then the members go in reverse order.
    ~CGameApp() override;

    // The frame loop under the crash guards: an out-of-memory or any other exception leaving
    // the loop writes a crash report, shows its box and ends the run.
    void MainLoop() override;

    // A new handle to the game data; take one for each use and drop it.
    CLockedOwningPtr<CGameData> GetGameData() { return m_gameData; }
    CImageManager& GetImageManager() { return m_images; }
    CSpriteRenderer& GetSpriteRenderer() { return m_renderer; }
    CFastPlane& GetSplashPlane() { return m_splash; }
    CFastDraw* GetDraw() { return m_draw.Get(); }
    CKeyInput& GetKeyInput() { return m_keys; }
    CMouseInput& GetMouseInput() { return m_mouse; }
    // Null until the loop runs; the effects are loaded at the first ask after that (the title
    // asks once its picture is on the screen), so that no start waits for them in the dark.
    // Null again while that reading is called off (the run is about to end): the next ask
    // reads them anew.
    CSeList* GetSeList();
    bool HasLoadedSeList() const { return m_seList != nullptr; }
    // Given to the effect list as this application loads it, or at once when it has: it sees
    // every effect asked for (tests record the effects of a scripted run with it).
    void SetSePlayObserver(std::function<void(int number, int mode)> observer);
    HWND GetWindowHandle() { return m_window; }
    CSceneHost* GetSceneHost() { return m_sceneHost; }

    const std::string& GetRecordFilePath() const { return m_recordFilePath; }
    void ClearRecordFilePath() { m_recordFilePath.clear(); }

    // Milliseconds of play since the loop started: the frame clock, less any time the loop
    // was blocked beyond kMaxPlayStepMs in one frame. Answer times are taken on it.
    uint32_t GetPlayClockMs() const { return m_playClock; }
    // Frames run so far.
    uint32_t GetFrameNumber() const { return m_frameNumber; }

    // Work for a page to come (building a picture it shows), done on the spare builder's thread
    // beside the frame loop, in the order queued, so that the page does not do it in the frame
    // that opens it and no frame waits for it. The work holds copies of what it reads.
    void QueueSpareWork(std::function<void()> work);
    // Work queued or running on the spare builder, and what it built that the loop has yet to
    // take.
    size_t GetSpareWorkCount() { return m_builder.GetPendingCount(); }
    CSpareBuilder& GetSpareBuilder() { return m_builder; }

    // Window operations of the scenes (application thread).
    void SendCloseMessage();
    void ShowWindowWithRegion(const std::optional<platform::WindowRegion>& region);
    void MinimizeWindow();
    // Lets the system move the window with the mouse while the left button is held; the
    // frame loop goes on meanwhile.
    void BeginWindowDrag();

    // The window callbacks of the display (the application whose loop runs).
    static void OnWindowRepaint();
    static void OnWindowClose();

private:
    // How often long work of a frame looks for an end waiting for the loop.
    static constexpr std::chrono::milliseconds kEndLookInterval{5};

    int Loop();
    // The loop thread's end check (platform::EndCheckScope): the quit scene asked for, a close
    // or the end of the session waiting for the pump, or Alt+F4 pressed since the frame read
    // the keys.
    bool IsEndOnItsWay();
    void LoadSplash();
    void RunFrame();
    void TickPlayClock();
    void ReadLinks();

    // Members in the order they are made.
    std::string m_recordFilePath;
    CDrawHolder m_draw;
    CImageManager m_images;
    CSpriteRenderer m_renderer;
    CFastPlane m_splash;
    CSoundProvider m_sounds;
    CKeyInput m_keys;
    CMouseInput m_mouse;
    CLockedOwningPtr<CGameData> m_gameData;
    HWND m_window = nullptr;
    CGameApp* m_self = nullptr;
    CSeList* m_seList = nullptr;
    bool m_seListDue = false;
    std::function<void(int, int)> m_sePlayObserver;

    CFrameObserver* m_observer = nullptr;
    CSceneHost* m_sceneHost = nullptr;
    uint32_t m_playClock = 0;
    uint32_t m_lastTick = 0;
    uint32_t m_frameNumber = 0;
    std::chrono::steady_clock::time_point m_nextEndLook{};
    // Last: its thread ends before anything its finished work goes to (the image store) goes.
    CSpareBuilder m_builder;
};

// The application object: its thread creates the trainer's window and runs a CGameApp in it.
class CAppWindow : public CAppWindowBase {
public:
    CAppWindow(const CLockedOwningPtr<CGameData>& gameData, const AppSettings& settings);
    ~CAppWindow() override;

    int OnPreCreate(WindowOptions& options) override;
    void OnCreateFailed() override;
    void ApplicationMain() override;

private:
    CLockedOwningPtr<CGameData> m_gameData;
    AppSettings m_settings;
};

// The application's effect list; null without an application or before its loop runs.
CSeList* EffectList(CGameApp* application);
// Plays a sound effect when there is an effect list.
void PlaySe(CGameApp* application, int number);

// The product site's address; the links of "config.ini" are read relative to it.
extern const char PRODUCT_SITE[];
// PRODUCT_SITE followed by the key's value in the "CAMPAIGN" section of "config.ini" (the bare
// address without the file or the key), cut to 255 characters.
std::string CampaignLink(const std::string& key);
// Opens a link in the desktop's browser: only http and https links, handed to the opener as
// one argument without a shell. The environment switch SCOREDRILL_OPEN_LINKS=0 turns it off.
// 0 asked, 1 turned off or refused, 2 the opener could not be started.
int OpenWithShell(const std::string& link);
// The version the title shows: "100 ".
std::string GetVersionText();
