#include "app/GameApp.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <utility>

#include "app/CrashReport.h"
#include "app/SceneManager.h"
#include "app/ShellGlobals.h"
#include "app/SjisText.h"
#include "app/StartPictures.h"
#include "data/DataFile.h"
#include "data/IniFile.h"
#include "draw/FastDraw.h"
#include "engine/Exception.h"
#include "engine/FrameTimer.h"
#include "engine/app/AppManager.h"
#include "engine/app/IMEControl.h"
#include "platform/Clock.h"
#include "platform/EndSignals.h"
#include "platform/Process.h"
#include "platform/video/KeyCodes.h"
#include "sound/SeList.h"

namespace {

CGameApp* g_callbackApplication = nullptr;

constexpr char kCampaignSection[] = "CAMPAIGN";
constexpr char kConfigFile[] = "config.ini";
constexpr char kLinksSwitch[] = "SCOREDRILL_OPEN_LINKS";
constexpr unsigned kVersionNumber = 100;

// The task root goes after the scene host whatever ends the loop.
struct TaskRootScope {
    ~TaskRootScope() {
        CTaskRoot::Destroy();
        SetCurrentApplication(nullptr);
    }
};

}  // namespace

const char PRODUCT_SITE[] = "https://scoredrill.example/";

std::string GetVersionText() {
    return std::to_string(kVersionNumber) + " ";
}

int OpenWithShell(const std::string& link) {
    const char* wanted = std::getenv(kLinksSwitch);
    if (wanted != nullptr && std::strcmp(wanted, "0") == 0) return 1;
    return platform::OpenLink(link);
}

std::string CampaignLink(const std::string& key) {
    const CIniFile* ini = CIniFile::Open(kConfigFile);
    std::string link = std::string(PRODUCT_SITE) + CIniFile::GetString(kCampaignSection, ini, key);
    if (link.size() >= ShellGlobals::kLinkSize) link.resize(ShellGlobals::kLinkSize - 1);
    return link;
}

CSeList* CGameApp::GetSeList() {
    if (m_seList == nullptr && m_seListDue) {
        m_seList = CSeList::Instance();
        // An earlier application's observer, if any, goes with it: every effect is played
        // through this call, so none reaches an observer its owner left behind.
        if (m_seList != nullptr) m_seList->SetPlayObserver(m_sePlayObserver);
    }
    return m_seList;
}

void CGameApp::SetSePlayObserver(std::function<void(int number, int mode)> observer) {
    m_sePlayObserver = std::move(observer);
    if (m_seList != nullptr) m_seList->SetPlayObserver(m_sePlayObserver);
}

CSeList* EffectList(CGameApp* application) {
    return application != nullptr ? application->GetSeList() : nullptr;
}

void PlaySe(CGameApp* application, int number) {
    if (CSeList* list = EffectList(application)) list->PlaySe(number);
}

CGameApp::CGameApp(const CLockedOwningPtr<CGameData>& gameData, const AppSettings& settings)
    : m_recordFilePath(settings.recordFilePath),
      m_keys(false),
      m_gameData(gameData),
      m_observer(settings.observer) {}

CGameApp::~CGameApp() {
    SetWindowCallbacks(nullptr, nullptr);
    if (g_callbackApplication == this) g_callbackApplication = nullptr;
}

void CGameApp::MainLoop() {
    try {
        Loop();
    } catch (const std::bad_alloc& error) {
        ReportOutOfMemory(error.what());
    } catch (const CException& error) {
        ReportException(error.GetMessage().c_str());
    } catch (const std::exception& error) {
        ReportException(error.what());
    } catch (...) {
        ReportException("");
    }
}

int CGameApp::Loop() {
    m_draw.Get()->ChangeDisplay(false, 0, 0, 0);
    CFrameTimer timer;
    timer.SetFps(kFramesPerSecond);
    SetQuitOnDestroy(true);
    m_seListDue = true;

    TaskRootScope rootScope;
    CTaskRoot* root = CTaskRoot::Instance();
    std::unique_ptr<CSceneHost> host(new CSceneHost);
    root->SetRootTask(host.get());
    root->SetApplication(this);
    SetCurrentApplication(this);
    host->SetOwner(this);
    m_sceneHost = host.get();
    m_self = this;
    m_window = GetApp() != nullptr ? GetApp()->GetHWnd() : nullptr;
    LoadSplash();
    ReadLinks();
    m_lastTick = platform::NowMs();

    while (IsRunning()) {
        // What the spare builder finished goes to the pages it was built for; the building
        // itself runs beside the loop, so no frame waits for it.
        m_builder.TakeFinished();
        KeepCrashReportClockAhead();
        {
            // Long work of the frame (pictures, the effects) gives up as soon as the run is to
            // end. For this frame: what ends the run ends it before the next one does any.
            m_nextEndLook = {};
            platform::EndCheckScope endCheck([this] { return IsEndOnItsWay(); });
            RunFrame();
        }
        if (m_observer != nullptr) m_observer->OnFramePresented(*this);
        // The frame timer gives the processor up for the rest of the frame; a yield before it
        // would only cost a loaded machine two more switches a frame.
        timer.WaitFrame();
        g_callbackApplication = this;
        SetWindowCallbacks(OnWindowRepaint, OnWindowClose);
        ++m_frameNumber;
        if (m_observer != nullptr) m_observer->OnFrameEnd(*this);
    }
    m_sceneHost = nullptr;
    return 0;
}

void CGameApp::QueueSpareWork(std::function<void()> work) {
    m_builder.Queue([work = std::move(work)] {
        work();
        return CSpareBuilder::Take();
    });
}

void CGameApp::LoadSplash() {
    const StartPicture picture =
        FindStartPicture(m_recordFilePath.empty() ? kStartPicture : kStartPictureRecord);
    m_splash.Load(CDataFile::MemoryBlockName(picture.data, static_cast<uint32_t>(picture.size)));
}

void CGameApp::RunFrame() {
    m_mouse.Update();
    m_keys.Update();
    TickPlayClock();
    if ((m_keys.IsPressed(DIK_LMENU) || m_keys.IsPressed(DIK_RMENU)) && m_keys.IsPushed(DIK_F4)) {
        RequestScene(this, QUIT);
    }
    CTaskRoot* root = CTaskRoot::Get();
    if (CTaskObject* task = root->GetRootTask()) RunTaskLogic(task);
    if (CTaskObject* task = root->GetRootTask()) DrawTaskTree(task);
    m_renderer.Render();
    m_renderer.CopyToScreen(m_draw.Get()->GetBackPlane());
    SweepKilledTasks(root);
    m_renderer.Present(m_draw.Get(), false);
}

bool CGameApp::IsEndOnItsWay() {
    // A look takes in the system's events: not at every row of a picture. The real clock, as
    // it paces the looks, not the play.
    const auto now = std::chrono::steady_clock::now();
    if (now < m_nextEndLook) return false;
    m_nextEndLook = now + kEndLookInterval;
    {
        CLockedOwningPtr<CGameData> data = GetGameData();
        for (const int32_t scene : data->ScreenRequestQueue) {
            if (scene == QUIT || scene == QUIT_ABORT) return true;
        }
    }
    if (m_window == nullptr) return false;
    m_window->CollectEvents();
    if (m_window->IsEndWaiting()) return true;
    // Alt+F4 as the next frame will read it: Alt and F4 down, F4 up in this frame's read.
    uint8_t next[256];
    m_window->PeekKeyState(next);
    const uint8_t* read = m_keys.GetKeyTable();
    return ((next[DIK_LMENU] | next[DIK_RMENU]) & 0x80) != 0 && (next[DIK_F4] & 0x80) != 0 &&
           (read[DIK_F4] & 0x80) == 0;
}

void CGameApp::TickPlayClock() {
    const uint32_t now = platform::NowMs();
    const uint32_t step = now - m_lastTick;
    m_lastTick = now;
    m_playClock += step < kMaxPlayStepMs ? step : kMaxPlayStepMs;
}

void CGameApp::ReadLinks() {
    ShellGlobals& shell = Shell();
    shell.cpLink = CampaignLink("CP_URL");
    shell.thanksLink = CampaignLink("THANKS_URL");
}

void CGameApp::SendCloseMessage() {
    if (m_window != nullptr) m_window->Send(WM_CLOSE);
}

void CGameApp::ShowWindowWithRegion(const std::optional<platform::WindowRegion>& region) {
    CAppWindowPart* app = GetApp();
    if (app == nullptr) return;
    app->GetWindow()->SetWindowRgn(region);
    if (m_window != nullptr) m_window->Show();
}

void CGameApp::MinimizeWindow() {
    if (m_window != nullptr) m_window->Send(WM_SYSCOMMAND, SC_MINIMIZE);
}

void CGameApp::BeginWindowDrag() {
    if (m_window != nullptr) m_window->Send(WM_NCLBUTTONDOWN, HTCAPTION);
}

void CGameApp::OnWindowRepaint() {
    if (CGameApp* app = g_callbackApplication) app->m_renderer.Present(app->GetDraw(), true);
}

void CGameApp::OnWindowClose() {
    if (CGameApp* app = g_callbackApplication) RequestScene(app, QUIT);
}

CAppWindow::CAppWindow(const CLockedOwningPtr<CGameData>& gameData, const AppSettings& settings)
    : m_gameData(gameData), m_settings(settings) {}

CAppWindow::~CAppWindow() {
    Stop();
}

void CAppWindow::OnCreateFailed() {
    Shell().windowFailed = 1;
}

int CAppWindow::OnPreCreate(WindowOptions& options) {
    options.caption = SjisText("Tobi-Rekゾルフェン 無料版");
    options.className = "TOBIREKZOLFENKAMURAPPFREE";
    options.width = CGameApp::kScreenWidth;
    options.height = CGameApp::kScreenHeight;
    options.style = WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX;
    // Nothing shows until the scene manager gives the window a shape.
    platform::WindowRegion nothing;
    nothing.kind = platform::WindowRegion::RECTANGLE;
    options.region = nothing;
    return 0;
}

void CAppWindow::ApplicationMain() {
    CGameApp app(m_gameData, m_settings);
    app.Run();
}
