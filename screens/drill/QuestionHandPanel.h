#pragma once

#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "app/TaskObject.h"
#include "mahjong/Mentsu.h"

class CQuestionHand;

// Lays the question's winning hand out on the table and brings it in: the tiles fly in face
// down one after the other, turn face up together, then the winning tile is slammed down
// beside the hand. The question scene waits on the phase.
//
// The row starts at the origin the scene gives, a closed hand filling the felt to its right
// edge; a hand whose melds would carry the row past it onto the frame lays its melds with the
// small tiles instead, standing on the same line as the concealed ones.
class CQuestionHandPanel : public CTaskObject {
public:
    enum Phase : int32_t {
        PHASE_FLYING = 0,
        PHASE_PAUSE = 1,
        PHASE_FACES_UP = 2,  // the keypad shows from here
        PHASE_WINNING_TILE = 3,
        PHASE_LANDED = 4,  // the answer clock starts here
    };
    static constexpr int LAYER = 44;
    static constexpr int kBandLayer = 39;
    // Room for the row from the origin: what a closed hand of 14 tiles takes.
    static constexpr int kRowRoom = 13 * 48 + 9 + 48 + 9;

    explicit CQuestionHandPanel(const CQuestionHand& hand);
    void Update() override;
    void Draw() override;
    // Queues one tile face at its top-left corner; a called tile lies turned and 62 lower.
    // Small tiles are the 30 x 40 faces.
    void DrawTile(int tile, int x, int y, int angle, int alpha, bool small);

    using Point = std::pair<int32_t, int32_t>;

    std::vector<int> tiles;
    std::deque<CMentsu> melds;
    int winningTile;
    int32_t originX = 0;
    int32_t originY = 0;
    int32_t phase = PHASE_FLYING;
    int32_t counter = 0;
    std::vector<Point> targets;
    std::vector<Point> starts;
    std::vector<Point> current;
    std::vector<bool> moving;
    std::vector<double> fade;
    int32_t winningIndex = 0;
    // Width of the row; the dark band behind it is 8 narrower.
    int32_t rowWidth = 0;
    // The melds are laid with the small tiles (the row would not fit with the large ones).
    bool smallMelds = false;
};

// The fade of a flying tile d frames into its flight: 0 before, 0.05 d squared up to 1.
double HandFadeFactor(int d);
