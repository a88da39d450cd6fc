/*
 * Keeps a recorded game's actions and replays them in an order that respects every seat's queue;
 * it also parses hand text into tile kinds. AddAction stores an action once, marks it pending and
 * queues its index for each seat it involves. NextAction takes the lowest pending index that
 * FindCandidate allows and copies it out, but leaves it at its seats' queue fronts, so the caller
 * must pass it to RemoveAction before those seats can move on. Type-4 and type-7 actions are
 * tracked apart, so a type-4 action waits behind an earlier type-7 one that is still recorded.
 */
#include "mahjong/GameRecord.h"

#include <algorithm>

namespace {

struct HandCharacter {
    unsigned char lead;
    unsigned char trail;
    int kind;
};

// Shift-JIS codes of the tile characters.
const HandCharacter kHandCharacters[] = {
    {0x88, 0xEA, 0},  // 一
    {0x93, 0xF1, 1},  // 二
    {0x8E, 0x4F, 2},  // 三
    {0x8E, 0x6C, 3},  // 四
    {0x8C, 0xDC, 4},  // 五
    {0x98, 0x5A, 5},  // 六
    {0x8E, 0xB5, 6},  // 七
    {0x94, 0xAA, 7},  // 八
    {0x8B, 0xE3, 8},  // 九
    {0x87, 0x40, 9},  // ①
    {0x87, 0x41, 10},  // ②
    {0x87, 0x42, 11},  // ③
    {0x87, 0x43, 12},  // ④
    {0x87, 0x44, 13},  // ⑤
    {0x87, 0x45, 14},  // ⑥
    {0x87, 0x46, 15},  // ⑦
    {0x87, 0x47, 16},  // ⑧
    {0x87, 0x48, 17},  // ⑨
    {0x82, 0x50, 18},  // １
    {0x82, 0x51, 19},  // ２
    {0x82, 0x52, 20},  // ３
    {0x82, 0x53, 21},  // ４
    {0x82, 0x54, 22},  // ５
    {0x82, 0x55, 23},  // ６
    {0x82, 0x56, 24},  // ７
    {0x82, 0x57, 25},  // ８
    {0x82, 0x58, 26},  // ９
    {0x93, 0x8C, 27},  // 東
    {0x93, 0xEC, 28},  // 南
    {0x90, 0xBC, 29},  // 西
    {0x96, 0x6B, 30},  // 北
    {0x94, 0x92, 31},  // 白
    {0xE1, 0xA2, 32},  // 發
    {0x94, 0xAD, 32},  // 発
    {0x92, 0x86, 33},  // 中
};

}  // namespace

void ParseHandText(std::vector<int>& kinds, const std::string& text)
{
    size_t i = 0;
    // Each character is a two-byte pair looked up in kHandCharacters; reading stops at the end or
    // at a 0 byte, and a lone trailing byte is dropped.
    while (i < text.size() && text[i] != '\0') {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        if (i + 1 >= text.size()) break;
        const auto lead = static_cast<unsigned char>(text[i]);
        const auto trail = static_cast<unsigned char>(text[i + 1]);
        int kind = 255;
        for (const HandCharacter& c : kHandCharacters) {
            if (c.lead == lead && c.trail == trail) kind = c.kind;
        }
        kinds.push_back(kind);
        i += 2;
    }
}

// Only the first texts array is cleared; seatLists, extraLists and the other texts keep their
// contents.
void CGameRecordData::Reset()
{
    entries.clear();
    for (std::string& text : texts[0]) text.clear();
    numbers[0].fill(0);
    numbers[1].fill(0);
    number = 0;
    actions.clear();
}

CGameRecord::CGameRecord() { Reset(); }

void CGameRecord::Reset()
{
    for (auto& queue : seatQueues) queue.clear();
    seatFronts.fill(-1);
    pending.clear();
    taken.clear();
    type7Actions.clear();
    type4Count = 0;
    data.Reset();
}

int CGameRecord::AddAction(const GameAction& action)
{
    const int index = static_cast<int>(data.actions.size());
    data.actions.push_back(action);
    pending.insert(index);
    const int type = action.Type();
    // A type outside 1..19 is stored and pending but queued for no seat, and FindCandidate looks
    // only at queue fronts, so NextAction never returns it.
    if (type <= 0 || type >= 20) return index;
    std::vector<int> seats;
    const int seat = action.Seat();
    const int second = action.SecondSeat();
    switch (type) {
        case 1: case 6: case 10: case 11: case 12:
            seats.push_back(seat);
            break;
        // Types 2 and 3 go to currentSeat instead of their own seat, and to no seat when
        // currentSeat is outside 0..3.
        case 2: case 3:
            if (currentSeat >= 0 && currentSeat <= 3) seats.push_back(currentSeat);
            break;
        case 4:
            seats.push_back(seat);
            ++type4Count;
            break;
        case 7:
            seats.push_back(seat);
            type7Actions.insert(index);
            break;
        case 13: case 14: case 15:
            seats.push_back(seat);
            if (seat <= 3 && second <= 3) seats.push_back(second);
            break;
        default:
            seats = {0, 1, 2, 3};
            break;
    }
    // For other types, an own seat above 3 cancels the queueing, even for the types meant for all
    // four seats; the action stays stored and pending.
    if (type != 2 && type != 3 && seat > 3) return index;
    for (int s : seats) {
        seatQueues[s].push_back(index);
        if (seatQueues[s].size() == 1) seatFronts[s] = index;
    }
    return index;
}

void CGameRecord::RemoveAction(int index)
{
    if (index == -1) return;
    if (index == -2) {
        Reset();
        return;
    }
    if (index < 0 || index >= static_cast<int>(data.actions.size())) return;
    const int type = data.actions[index].Type();
    if (type == 4) --type4Count;
    if (type == 7) type7Actions.erase(index);
    taken.erase(index);
    // The index is popped only from the queues it heads; pending is not touched here.
    for (int s = 0; s < 4; ++s) {
        if (seatFronts[s] != index) continue;
        seatQueues[s].pop_front();
        seatFronts[s] = seatQueues[s].empty() ? -1 : seatQueues[s].front();
    }
}

int CGameRecord::FindCandidate() const
{
    int best = -1;
    for (int s = 0; s < 4; ++s) {
        const int a = seatFronts[s];
        // A seat's front is a candidate only when it is pending and below the best so far. It is
        // held back while another seat's earlier front still has it queued: with seat 0 queued [5]
        // and seat 1 queued [3, 5], index 3 comes first.
        if (a < 0 || !pending.count(a) || (best >= 0 && a >= best)) continue;
        bool blocked = false;
        for (int o = 0; o < 4 && !blocked; ++o) {
            if (seatFronts[o] >= 0 && seatFronts[o] < a) {
                blocked = std::find(seatQueues[o].begin(), seatQueues[o].end(), a) != seatQueues[o].end();
            }
        }
        if (!blocked && data.actions[a].Type() == 4 && !type7Actions.empty() && *type7Actions.begin() < a) {
            blocked = true;
        }
        if (!blocked) best = a;
    }
    return best;
}

int CGameRecord::NextAction(int32_t* out)
{
    for (;;) {
        if (pending.empty()) return -1;
        const int candidate = FindCandidate();
        if (candidate < 0) return -1;
        pending.erase(candidate);
        taken.insert(candidate);
        const GameAction& action = data.actions[candidate];
        // All fourteen values are copied, so out needs room for fourteen.
        std::copy(action.values.begin(), action.values.end(), out);
        if (action.Type() != 1) return candidate;
        const std::deque<int>& queue = seatQueues[action.Seat() & 3];
        const int n = static_cast<int>(queue.size());
        if (lookahead >= n) return candidate;
        // A type-1 candidate is removed and skipped when its seat's queue opens with more than
        // lookahead type-1 actions followed by something else: with lookahead 8, ten type-1
        // entries and then a type-2 drop it. Its values are still left in out until the next copy.
        int head = 0;
        while (head < n && data.actions[queue[head]].Type() == 1) ++head;
        if (lookahead >= head || head == n) return candidate;
        RemoveAction(candidate);
    }
}

CGameRecord& GlobalGameRecord()
{
    static CGameRecord record;
    return record;
}
