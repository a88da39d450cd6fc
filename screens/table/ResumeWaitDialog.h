#pragma once

#include <cstdint>
#include <memory>

#include "app/TaskObject.h"

class CButtonSized;
class CTextFastPlane;

// The notice over the table while play waits for the game state, with a button (or Esc) that
// ends the program.
class CResumeWaitDialog : public CTaskObject {
public:
    CResumeWaitDialog();
    ~CResumeWaitDialog() override;

    void PreDraw() override;
    void Update() override;

    CTextFastPlane* GetTitlePlane() const { return m_title.get(); }
    CTextFastPlane* GetMessagePlane() const { return m_message.get(); }

private:
    CButtonSized* m_endButton = nullptr;
    uint8_t m_pressed = 0;
    uint8_t m_hovered = 0;
    std::unique_ptr<CTextFastPlane> m_title;
    std::unique_ptr<CTextFastPlane> m_message;
};

// The same notice with the table background repainted and the short in-game menu beside it.
class CResumeWaitMenuDialog : public CTaskObject {
public:
    CResumeWaitMenuDialog();
    ~CResumeWaitMenuDialog() override;

    void PreDraw() override;

    CTextFastPlane* GetTitlePlane() const { return m_title.get(); }
    CTextFastPlane* GetMessagePlane() const { return m_message.get(); }

private:
    std::unique_ptr<CTextFastPlane> m_title;
    std::unique_ptr<CTextFastPlane> m_message;
};

// The notice's box and its two texts centred on the table area.
void DrawResumeNotice(CTaskObject* task, CTextFastPlane& title, CTextFastPlane& message,
                      int messageY);
