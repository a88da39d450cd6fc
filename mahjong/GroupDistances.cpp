/*
 * Computes, for one group of tile kinds, the fewest missing tiles for each count of melds with or
 * without a pair, by a dynamic program over the kinds in order. FirstGroupDistanceStates seeds the
 * start and StepGroupDistances carries every reachable state across one kind. PackGroupDistances
 * reads the finished states into one 64-bit value, and ComputeGroupDistances chains these steps,
 * alternating two state buffers.
 */
#include "mahjong/GroupDistances.h"

#include <algorithm>

#include "mahjong/Tile.h"

namespace {

constexpr int kMeldsMax = 4;
constexpr int kTilesOfAKind = 4;

}  // namespace

GroupDistanceStates FirstGroupDistanceStates() {
    GroupDistanceStates states;
    // sizeof gives the element count because each cost is one byte; every state starts
    // unreachable.
    std::fill(&states.cost[0][0][0][0], &states.cost[0][0][0][0] + sizeof states.cost,
              kGroupDistanceFar);
    states.cost[0][0][0][0] = 0;
    return states;
}

void StepGroupDistances(const GroupDistanceStates& from, int held, bool sequenceMayStart,
                        GroupDistanceStates& to) {
    std::fill(&to.cost[0][0][0][0], &to.cost[0][0][0][0] + sizeof to.cost, kGroupDistanceFar);
    const int maxStart = sequenceMayStart ? kTilesOfAKind : 0;
    for (int melds = 0; melds <= kMeldsMax; ++melds) {
        for (int pair = 0; pair <= 1; ++pair) {
            for (int back2 = 0; back2 <= kTilesOfAKind; ++back2) {
                for (int back1 = 0; back1 + back2 <= kTilesOfAKind; ++back1) {
                    const int cost = from.cost[melds][pair][back1][back2];
                    if (cost >= kGroupDistanceFar) {
                        continue;
                    }
                    for (int triplet = 0; triplet <= 1; ++triplet) {
                        for (int head = 0; head <= 1 - pair; ++head) {
                            for (int start = 0; start <= maxStart; ++start) {
                                // This kind supplies three tiles per triplet, two for the pair,
                                // one per sequence starting here and one per sequence started one
                                // or two kinds back; with held 1 and one sequence open at each
                                // distance, used is 2 and one tile is missing.
                                const int used = 3 * triplet + 2 * head + start + back1 + back2;
                                const int total = melds + triplet + start;
                                if (used > kTilesOfAKind || total > kMeldsMax) {
                                    // used and total only grow with start, so no larger start fits
                                    // once one fails.
                                    break;
                                }
                                const int lack = used > held ? used - held : 0;
                                std::uint8_t& slot = to.cost[total][pair + head][start][back1];
                                slot = static_cast<std::uint8_t>(std::min(int{slot}, cost + lack));
                            }
                        }
                    }
                }
            }
        }
    }
}

std::uint64_t PackGroupDistances(const GroupDistanceStates& states) {
    std::uint64_t packed = 0;
    for (int melds = 0; melds <= kMeldsMax; ++melds) {
        for (int pair = 0; pair <= 1; ++pair) {
            // Only states with no sequence left open count; costs are at most 15, e.g. two melds
            // and a pair sit at bit 20.
            const std::uint64_t value = states.cost[melds][pair][0][0];
            packed |= value << (4 * (2 * melds + pair));
        }
    }
    return packed;
}

std::uint64_t ComputeGroupDistances(const int* counts, int kinds, bool sequences) {
    GroupDistanceStates states[2] = {FirstGroupDistanceStates(), {}};
    for (int kind = 0; kind < kinds; ++kind) {
        // With kinds 0, the start state is packed as is: 0 for no melds and no pair, 15 for
        // everything else.
        StepGroupDistances(states[kind & 1], counts[kind],
                           sequences && kind <= kLastSequenceStart, states[(kind + 1) & 1]);
    }
    return PackGroupDistances(states[kinds & 1]);
}
