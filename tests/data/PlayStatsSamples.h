#pragma once

#include "data/PlayStats.h"

// A valid totals record of seven finished sets: the refusal tests and the fuzz seeds start
// from it.
inline PlayStatsRecord SevenSets() {
    PlayStatsRecord totals;
    totals.gradeCount[3] = 7;
    totals.playCount = 7;
    totals.answered = 105;
    totals.answerTimeMs = 900000;
    totals.correct = 60;
    totals.correctTimeMs = 500000;
    totals.bucket[2] = {40, 30};
    totals.bestSetRate = 0.8f;
    totals.bestTimeMs = 3000;
    return totals;
}
