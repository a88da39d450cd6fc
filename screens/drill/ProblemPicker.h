#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/QuestionHand.h"

class CHandResult;

// Draws the 15 record indices of a test from a file of recordCount records (at least
// PROBLEM_MIN_RECORDS): 10 from the first pool, 5 from the second in a random order, later
// records of the second pool asked more often. A record already in the set is drawn again, so
// a test asks each hand once.
std::vector<int> DrawProblemSet(int recordCount);

// Reads record `index` of the problem file into the hand. A record that cannot be read or
// decoded, or that lacks a dora indicator or the ura indicator of one, is refused: false, and
// the hand is left as it was.
bool LoadQuestion(const std::string& path, int index, CQuestionHand& hand);

// What the player should type for the hand: 100 x the payment of its score class.
int CorrectAnswer(const CHandResult& result);
