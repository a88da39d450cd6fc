#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "app/TaskObject.h"
#include "mahjong/HandResult.h"

class CTextFastPlane;
class CWallView;

// The first tab of the result window for a won hand: the yaku one line at a time with their
// han and a running total, then fu and han, the points, honba and deposits, the total and the
// limit class; above it the dora and ura-dora indicators of the wall view. A hand without a
// yaku shows the one line 役なし and 0点: its dora count nothing.
class CResultPage : public CTaskObject {
public:
    static constexpr int kFirstWait = 10;
    static constexpr int kLineWait = 10;
    static constexpr int kScoreWait = 20;

    // tsumo: whether the hand is shown as won by tsumo (ShownAsTsumo).
    CResultPage(const CHandResult& result, const CWallView& wallView, bool tsumo);
    ~CResultPage() override;
    void Update() override;
    void Draw() override;

    // Adds the next yaku line (or part of a yakuman name): false when nothing is left.
    bool AddNextLine();
    // The score lines, the total and the class once every line is out.
    void ShowScore();

    uint8_t finished = 0;
    uint8_t headBumpPending;
    bool tsumo;
    bool noYaku;
    int32_t points = 0;
    int32_t fuShown;
    int32_t hanTotal = 0;
    int32_t total = 0;
    int32_t honba;
    int32_t depositPoints;
    int32_t steps = 0;
    int32_t countdown = kFirstWait;
    int32_t typed = 0;
    std::deque<int> yakuQueue;
    std::string listText;
    CHandResult result;
    std::unique_ptr<CTextFastPlane> listPlane;
    std::unique_ptr<CTextFastPlane> scorePlane;
    std::unique_ptr<CTextFastPlane> totalPlane;
    std::unique_ptr<CTextFastPlane> classPlane;
    // The score text last shown (what the score plane holds).
    std::string scoreText;
    std::string totalText;
    std::string classText;
    int32_t classIndex = 0;
    // Where the class line's top is drawn (lower than the line's place when it is set smaller).
    int32_t classY;

private:
    void Show(CTextFastPlane& plane, const std::string& text);
    void FitClassLine();
};

// Blanks that right-align a number n in a field of width characters ("" when it fills it).
std::string PadNumber(int n, int width);

// The limit-class index of the result page (MANGAN_NAME): 1 a mangan's payment, 2 to 5 by
// han, 6 a yakuman hand, 0 otherwise.
int ResultClassIndex(const CHandResult& result, int points);
