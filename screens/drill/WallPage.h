#pragma once

#include <cstdint>
#include <vector>

#include "app/TaskObject.h"

class CWallView;

// The wall tab of the result window: what the wall holds for the player, listed beside the
// marked wall view (winning kinds, own future draws, the next draws, the replacement tiles,
// the indicators turned so far and the rest of the dead wall).
class CWallPage : public CTaskObject {
public:
    // The positions (indexes of the wall view's codes) of each list; -1 stands for a place
    // left empty.
    struct Lists {
        std::vector<int> ownDraws;
        std::vector<int> nextDraws;
        std::vector<int> replacements;
        std::vector<int> indicators;    // dora, ura, dora, ura ...
        std::vector<int> deadWallRest;  // pairs, the first of a pair -1 when left out
    };

    CWallPage(const CWallView& wallView, const uint32_t (&winningKinds)[2]);
    void Draw() override;

    // The lists for a wall view with p tiles drawn, K kans and D indicators, seen from seat s.
    static Lists ListsOf(int drawn, int kans, int indicators, int seat);
};
