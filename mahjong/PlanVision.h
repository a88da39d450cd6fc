#pragma once

#include <array>
#include <span>
#include <vector>

#include "mahjong/Mentsu.h"
#include "mahjong/Tile.h"

// Shift-JIS names of the hand plans that PlanVision writes into the table's status text.
extern const char* const kPlanFlushCharacters;
extern const char* const kPlanFlushCircles;
extern const char* const kPlanFlushBamboos;
extern const char* const kPlanSets;
extern const char* const kPlanOrphans;
extern const char* const kPlanSevenPairs;
extern const char* const kPlanReadyExchange;
extern const char* const kPlanMixedTriple;

// Chooses a hand plan for a CPU seat and scores each concealed tile for discarding under it
// (appended in hand order; the lowest goes first). visibleCounts: per kind the tiles the
// seat can see, its own included.
void PlanVision(std::vector<int>& scores, const std::vector<Tile>& hand,
                std::span<const CMentsu> melds, int roundWind, int seatWind,
                std::span<const Tile> doraIndicators, int liveTiles,
                std::span<const Tile> ownDiscards,
                const std::array<int, kTileKindCount>& visibleCounts);
