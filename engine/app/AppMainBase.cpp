/*
 * Binds a main object to the calling thread's application entry and forwards closing, running and
 * quit-on-destroy queries to that application. Before Run has fetched the application, these
 * answer false or do nothing.
 */
#include "engine/app/AppMainBase.h"

#include "engine/Timer.h"
#include "engine/app/AppManager.h"
#include "engine/app/AppWindowBase.h"

CAppMainBase::CAppMainBase() {
    CAppManager::Instance()->AttachMain(this);
}

CAppMainBase::~CAppMainBase() {
    CAppManager::Instance()->DetachMain(this);
}

void CAppMainBase::Run() {
    m_app = CAppManager::Instance()->GetMyApp();
    MainLoop();
}

void CAppMainBase::WaitMs(uint32_t ms) {
    CTimer timer;
    // With no application, IsRunning is false and the loop never starts. Otherwise the loop waits
    // in 10 ms thread waits, and because the application's IsRunning pumps messages, a stop
    // request ends the wait early.
    while (IsRunning() && timer.Get() < ms) {
        m_app->GetThread()->Wait(10);
    }
}

void CAppMainBase::Close() {
    if (m_app != nullptr) {
        m_app->Close();
    }
}

bool CAppMainBase::IsRunning() {
    return m_app != nullptr && m_app->IsRunning();
}

bool CAppMainBase::GetQuitOnDestroy() {
    return m_app != nullptr && m_app->GetQuitOnDestroy();
}

void CAppMainBase::SetQuitOnDestroy(bool quit) {
    if (m_app != nullptr) {
        m_app->SetQuitOnDestroy(quit);
    }
}
