#pragma once

#include <cstdint>
#include <memory>

#include "app/TaskObject.h"

class CTextFastPlane;

// One placing's row of the post-match screen: the experience gain counted up from 0 in a
// signed six-place number, and the grid of flags the four placings win or lose beside the
// rows. On the player's own row the end of the count adds the distance to the next level and,
// after a level gained, the level-up banner.
class CExperienceRow : public CTaskObject {
public:
    static constexpr int kCountUpdates = 30;
    static constexpr int kMaxIcons = 9;

    CExperienceRow(int x, int y, int gain, bool ownRow);
    ~CExperienceRow() override;

    // Sets the target again, stepping by the seat's think-time value (or 30) updates; the step
    // is at least 1, so the count always ends.
    void SetGain(int gain);

    void Update() override;
    void Draw() override;

    int GetShown() const { return m_shown; }
    int GetStep() const { return m_step; }
    int GetTarget() const { return m_target; }
    int GetIconCount() const { return m_iconCount; }
    CTextFastPlane* GetPlane() const { return m_plane.get(); }

private:
    void Render();
    void ShowNextLevel();

    std::unique_ptr<CTextFastPlane> m_plane;
    int32_t m_x;
    int32_t m_y;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_shown = 0;
    int32_t m_step = 1;
    int32_t m_target;
    int32_t m_drawToggle = 0;
    int32_t m_iconCount = 0;
    bool m_ownRow;
};
