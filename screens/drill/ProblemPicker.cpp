#include "screens/drill/ProblemPicker.h"

#include <algorithm>
#include <cstdint>

#include "data/QuestionHand.h"
#include "engine/ErrorOutput.h"
#include "mahjong/HandResult.h"
#include "mahjong/Scoring.h"
#include "platform/Random.h"

namespace {

constexpr int kPercent = 100;
constexpr int kHalvingChoices = 3;
// Draws of a record already in the set before a repeat is let through (a pool too small to
// give different records would otherwise never end the draw).
constexpr int kRepeatRedraws = 64;

// An index in start .. start + n - 1 that the set does not hold yet, when one turns up.
int DrawNew(const std::vector<int>& set, int start, int n) {
    int index = start + platform::RandomBelow(n);
    for (int i = 0; i < kRepeatRedraws && std::find(set.begin(), set.end(), index) != set.end();
         ++i) {
        index = start + platform::RandomBelow(n);
    }
    return index;
}

}  // namespace

std::vector<int> DrawProblemSet(int recordCount) {
    std::vector<int> set;
    int first = 0;
    int second = 0;
    while (static_cast<int>(set.size()) < kQuestionsPerTest) {
        const int d = platform::Rand() % kPercent;
        const double share = static_cast<double>(kFirstPoolQuestions - first) /
                             static_cast<double>(kQuestionsPerTest - first - second);
        if (share > d * 0.01) {
            set.push_back(DrawNew(set, 0, PROBLEM_FIRST_POOL_SIZE));
            ++first;
            continue;
        }
        // The second pool: from its start, its midpoint or its three-quarter point.
        int start = PROBLEM_FIRST_POOL_SIZE;
        int length = recordCount - PROBLEM_FIRST_POOL_SIZE;
        if ((platform::Rand() & 2) != 0) {
            for (int n = platform::Rand() % kHalvingChoices; n > 0; --n) {
                length /= 2;
                start += length;
            }
        }
        set.push_back(DrawNew(set, start, recordCount - start));
        ++second;
    }
    return set;
}

bool LoadQuestion(const std::string& path, int index, CQuestionHand& hand) {
    std::uint8_t record[PROBLEM_RECORD_SIZE];
    if (!ReadProblemRecord(path, index, record)) {
        ErrorOut("LoadQuestionに失敗 読めない問題(%d)", index);
        return false;
    }
    CQuestionHand decoded;
    if (decoded.LoadProblemRecord(record) != PROBLEM_OK) return false;
    // The wall shows each dora indicator with the ura indicator beneath it.
    if (!decoded.HasWallIndicators()) {
        ErrorOut("LoadQuestionに失敗 ドラ表示牌のない問題(%d)", index);
        return false;
    }
    hand = decoded;
    return true;
}

int CorrectAnswer(const CHandResult& result) {
    return 100 * PaymentForScoreId(result.scalias, result.i_tsm != 0, result.i_oya != 0);
}
