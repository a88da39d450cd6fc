/*
 * Keeps one seat's points, its view of the seat order and a table of named statistics. Key texts
 * map to indexes of values through a map built once from kStatKeys; the empty key or an unknown
 * key lands on the spare entry kStatEmptyKey. Table events move points (the reach stick) and turn
 * counts in any game, while the counters change only when Live() holds. OnWin credits the first
 * winner in turn order, and OnGameEnd settles placing flags, streaks, experience and level.
 */
#include "mahjong/SeatStats.h"

#include <cstdlib>
#include <map>

#include "mahjong/ComController.h"
#include "mahjong/Scoring.h"
#include "mahjong/TableState.h"

namespace {

// A key's position here is its index in values. The yaku keys 67..107 follow kYakuKeys entry by
// entry, followed by the fanpai total at 108 and the yakuman total at 109.
const char* const kStatKeys[kStatKeyCount] = {
    "a_rank1_total", "a_rank2_total", "a_rank3_total", "a_rank4_total", "a_score_total",
    "a2_score_total", "a_abscore_total", "a_abscore_num", "a2_abscore_total", "a2_abscore_num",
    "a_hanchan_total", "a_kyoku_total", "a_mouda_total", "a_level", "a_exp_total",
    "a_max_chain_win", "a_max_chain_lose", "a_now_chain", "a2_max_chain_win", "a2_max_chain_lose",
    "a2_now_chain", "a_hata_total", "a_uchikomi_total", "a_reach_total", "a_naki_total",
    "a_agari_total", "a_yakuman_total", "a_han_total", "a_agarijun_total", "a_frtn_tsumo",
    "a_r_genbutsu_total", "a_r_no_genbu_total", "a_atariget_total", "a_atarihold_total",
    "a_kan_total", "a_last_makuri_total", "a_first_oya_top_total", "a_last_oya_top_total",
    "a_dora_total", "a_dora_tsumo_total", "a_dora_ron_total", "a_dora_r_total",
    "a_dora_r_tsumo_total", "a_dora_r_ron_total", "a_dahai_time_total", "a_think_time_total",
    "a2_rank1_total", "a2_rank2_total", "a2_rank3_total", "a2_rank4_total", "a2_hanchan_total",
    "a2_kyoku_total", "a2_last_makuri_total", "a2_first_oya_top_total", "a2_last_oya_top_total",
    "a_daten_total", "a_daten_num", "a_daten_dama_total", "a_daten_dama_num", "a_daten_naki_total",
    "a_daten_naki_num", "a_daten_reach_total", "a_daten_reach_num", "a_daten_ron_total",
    "a_daten_ron_num", "a_daten_tsumo_total", "a_daten_tsumo_num",
    // Yaku counts, 67..108.
    "c_nagaman_total", "c_pinfu_total", "c_tanyao_total", "c_ipeiko_total", "c_reach_total",
    "c_ippatsu_total", "c_tsumo_total", "c_haitei_total", "c_rinshan_total", "c_chankan_total",
    "c_chitoi_total", "c_chanta_total", "c_ittsuu_total", "c_sansyoku_total", "c_sandoko_total",
    "c_sananko_total", "c_sankantsu_total", "c_honroto_total", "c_toitoi_total", "c_wreach_total",
    "c_syosangen_total", "c_honitsu_total", "c_junchan_total", "c_ryanpeiko_total",
    "c_chinitsu_total", "c_suanko_total", "c_daisangen_total", "c_kokusi_total", "c_syosushi_total",
    "c_daisushi_total", "c_chinroto_total", "c_tsuitsu_total", "c_ryuitsu_total", "c_tenho_total",
    "c_renho_total", "c_chiho_total", "c_sukantsu_total", "c_churen_total", "c_suanko1_total",
    "c_kokusi13_total", "c_churen9_total", "c_fanpai_total", "c_yakuman_total"};

// Yaku count keys and their bits, in key order from 67; haitei takes either bit.
struct YakuKey {
    int bit;
    int bit2;
};
// There are 41 entries, one per key from 67 up to kFanpaiKey; reordering either list shifts the
// counts that OnWin makes.
const YakuKey kYakuKeys[] = {{YAKU_NAGASHI_MANGAN, -1},  {YAKU_PINFU, -1},
                             {YAKU_TANYAO, -1},          {YAKU_IIPEIKOU, -1},
                             {YAKU_RIICHI, -1},          {YAKU_IPPATSU, -1},
                             {YAKU_MENZEN_TSUMO, -1},    {YAKU_HAITEI, YAKU_HOUTEI},
                             {YAKU_RINSHAN, -1},         {YAKU_CHANKAN, -1},
                             {YAKU_CHIITOITSU, -1},      {YAKU_CHANTA, -1},
                             {YAKU_ITTSU, -1},           {YAKU_SANSHOKU, -1},
                             {YAKU_SANSHOKU_DOUKOU, -1}, {YAKU_SANANKOU, -1},
                             {YAKU_SANKANTSU, -1},       {YAKU_HONROUTOU, -1},
                             {YAKU_TOITOI, -1},          {YAKU_DOUBLE_RIICHI, -1},
                             {YAKU_SHOUSANGEN, -1},      {YAKU_HONITSU, -1},
                             {YAKU_JUNCHAN, -1},         {YAKU_RYANPEIKOU, -1},
                             {YAKU_CHINITSU, -1},        {YAKU_SUUANKOU, -1},
                             {YAKU_DAISANGEN, -1},       {YAKU_THIRTEEN_ORPHANS, -1},
                             {YAKU_SHOUSUUSHII, -1},     {YAKU_DAISUUSHII, -1},
                             {YAKU_CHINROUTOU, -1},      {YAKU_TSUUIISOU, -1},
                             {YAKU_RYUUIISOU, -1},       {YAKU_TENHOU, -1},
                             {YAKU_RENHOU, -1},          {YAKU_CHIIHOU, -1},
                             {YAKU_SUUKANTSU, -1},       {YAKU_NINE_GATES, -1},
                             {YAKU_SUUANKOU_TANKI, -1},  {YAKU_THIRTEEN_ORPHANS_13_SIDED, -1},
                             {YAKU_PURE_NINE_GATES, -1}};
constexpr int kFirstYakuKey = 67;
constexpr int kFanpaiKey = 108;

const std::map<std::string, int>& KeyIndex() {
    // A function-local static, so the map is built on first use and shared afterwards.
    static const std::map<std::string, int> index = [] {
        std::map<std::string, int> built;
        for (int i = 0; i < kStatKeyCount; ++i) built.emplace(kStatKeys[i], i);
        built.emplace("", kStatEmptyKey);
        return built;
    }();
    return index;
}

}  // namespace

const char* StatKeyText(int index) {
    return index >= 0 && index < kStatKeyCount ? kStatKeys[index] : "";
}

int StatKeyIndex(const std::string& key) {
    const auto& index = KeyIndex();
    const auto found = index.find(key);
    return found == index.end() ? kStatEmptyKey : found->second;
}

bool CSeatStats::Live() const {
    return table->mode < 0;
}

void CSeatStats::OnGameStart() {
    // Points start at 250, that is 25,000 in units of 100; placing starts as the seat's order
    // index.
    placing = placingBeforeLast = orderIndex;
    weights[0] = 10;
    weights[1] = 4;
    weights[2] = 2;
    weights[3] = 1;
    points = 250;
    handDelta = 0;
    turns = 0;
    thinkTime = table->rp_lt;
    yakumanPoints = 0;
    if (Live()) {
        values.fill(0);
        // rp_bk <= 1 picks the a_ family, the same test as oneRound in OnGameEnd.
        AddValue(table->rp_bk <= 1 ? "a_hanchan_total" : "a2_hanchan_total", 1);
    }
}

void CSeatStats::OnHandBegin() {
    turns = 0;
    if (Live()) AddValue(table->rp_bk <= 1 ? "a_kyoku_total" : "a2_kyoku_total", 1);
}

void CSeatStats::OnRoundStart() {
    auto indexOf = [&](int s) {
        for (int i = 0; i < 4; ++i) {
            if (table->referee.seatOrder[i] == s) return i;
        }
        return 4;
    };
    orderIndex = indexOf(seat);
    for (int s = 0; s < 4; ++s) {
        // Position of seat s counted from this seat. With orderIndex 2 and s at index 0, (0 - 2) %
        // 4 = -2, and adding 4 gives 2, so s sits opposite; seatAt is the reverse lookup.
        const int position = ((indexOf(s) - orderIndex) % 4 + 4) % 4;
        relPos[s] = position;
        seatAt[position] = s;
    }
    nextSeat = seatAt[1];
    oppositeSeat = seatAt[2];
    previousSeat = seatAt[3];
}

void CSeatStats::OnDealCount(int, bool, int) {
    handStartPoints = points;
}

void CSeatStats::OnDeal(int, bool mine, const std::vector<Tile>& tiles) {
    handStartPoints = points;
    // A 14-tile deal to this seat counts as its first turn.
    if (mine && tiles.size() == 14) turns = 1;
}

void CSeatStats::ReachStands() {
    // The reach stick is paid only when another seat draws or calls while the flag is still set:
    // 10 units, which is 1,000 points.
    if (!table->melds[seat].reachStickPending) return;
    if (Live()) AddValue("a_reach_total", 1);
    points -= 10;
}

void CSeatStats::OnDraw(int, bool mine, Tile) {
    if (mine) {
        ++turns;
    } else {
        ReachStands();
    }
}

void CSeatStats::OnDiscard(int, bool mine, int, Tile) {
    if (mine && Live()) AddValue("a_mouda_total", 1);
}

void CSeatStats::CountCall(bool kan) {
    if (!Live()) return;
    AddValue("a_naki_total", 1);
    if (kan) AddValue("a_kan_total", 1);
}

void CSeatStats::OnPon(int, bool mine, Tile, int, const Tile*) {
    if (mine) {
        CountCall(false);
        // A pon or chi counts as a turn, like a draw; OnChi shares this path.
        ++turns;
    } else {
        ReachStands();
    }
}

void CSeatStats::OnChi(int s, bool mine, Tile called, int spare, const Tile* two) {
    OnPon(s, mine, called, spare, two);
}

void CSeatStats::OnClosedKan(int, bool mine, int, const Tile*) {
    if (mine) CountCall(true);
}

void CSeatStats::OnAddedKan(int, bool mine, int, Tile) {
    if (mine) CountCall(true);
}

void CSeatStats::OnOpenKan(int, bool mine, Tile, int, const Tile*) {
    if (mine) {
        CountCall(true);
    } else {
        ReachStands();
    }
}

void CSeatStats::OnWin(const std::vector<int>& winners, bool) {
    if (!Live() || winners.empty()) return;
    // The same first winner as the settlement's: the first in turn from the discarder.
    const std::vector<int> ordered = table->referee.WinnersInTurnOrder(winners);
    if (ordered.empty()) return;
    const int w = ordered[0];
    // Only the first winner's statistics count. Other winners count nothing, and the discarder of
    // a ron counts a deal-in.
    if (seat != w) {
        if (seat == table->referee.discarder && !table->referee.tsumo)
            AddValue("a_uchikomi_total", 1);
        return;
    }
    const CComController* controller = table->controllers[w].get();
    if (controller == nullptr) return;
    const CHandResult& r = controller->result;
    const bool inReach = table->melds[seat].reach != 0;
    AddValue("a_han_total", r.han);
    AddValue("a_agari_total", 1);
    AddValue("a_agarijun_total", turns);
    if (r.i_ykm) {
        // Yakuman han come in steps of 13, so 26 han count two.
        AddValue("a_yakuman_total", r.han / 13);
        AddValue("c_yakuman_total", r.han / 13);
    }
    const int d = r.dora + r.ura + r.aka;
    AddValue("a_dora_total", d);
    if (inReach) AddValue("a_dora_r_total", d);
    Tile winTile = table->referee.lastTile;
    // Falls back to the last tile of the hand when the referee holds none.
    if (winTile == kNoTile && !controller->hand.empty()) winTile = controller->hand.back();
    if (winTile != kNoTile) {
        // The win tile counts as a dora when it is red, or when a shown indicator points at its
        // kind; ura indicators count only in reach.
        bool counts = IsRedFive(winTile);
        if (const CWallState* wall = table->wall.get()) {
            auto points = [&](const std::vector<Tile>& list) {
                for (Tile indicator : ShownIndicators(list, table->observer.kanCount)) {
                    if (KindOf(indicator) == IndicatorOf(KindOf(winTile))) return true;
                }
                return false;
            };
            counts =
                counts || points(wall->doraIndicators) || (inReach && points(wall->uraIndicators));
        }
        if (counts) {
            // A winner who is also the referee's discarder is treated as having drawn the tile.
            const bool selfDraw = seat == table->referee.discarder;
            AddValue(selfDraw ? "a_dora_tsumo_total" : "a_dora_ron_total", 1);
            if (inReach) AddValue(selfDraw ? "a_dora_r_tsumo_total" : "a_dora_r_ron_total", 1);
        }
        // Counts a self-drawn win on a kind the seat had discarded itself.
        if (r.i_tsm && table->melds[seat].ownDiscardKinds.test(KindOf(winTile) % kTileKindCount)) {
            AddValue("a_frtn_tsumo", 1);
        }
    }
    // Walks keys 67..107 in step with kYakuKeys; the haitei key also counts houtei.
    int key = kFirstYakuKey;
    for (const YakuKey& yaku : kYakuKeys) {
        const bool set = (r.yaku & YakuBit(yaku.bit)) != 0 ||
                         (yaku.bit2 >= 0 && (r.yaku & YakuBit(yaku.bit2)) != 0);
        if (set) ++values[key];
        ++key;
    }
    // Covers bits 17..27. A double wind adds 2 and a single wind or dragon adds 1, so double east
    // plus red adds 3.
    for (int bit = YAKU_DOUBLE_EAST; bit <= YAKU_RED; ++bit) {
        if (r.yaku & YakuBit(bit)) values[kFanpaiKey] += bit <= YAKU_DOUBLE_NORTH ? 2 : 1;
    }
}

void CSeatStats::OnGameEnd() {
    const bool oneRound = table->rp_bk <= 1;
    static const int kFlagsShort[4] = {3, 1, -2, -3};
    const int p = placing & 3;
    // Placing 0..3 gives +3, +1, -2 or -3 flags, doubled outside a one-round game, and the total
    // never drops below 0. One flag and fourth place in a long game gives 1 - 6, held at 0.
    flags += kFlagsShort[p] * (oneRound ? 1 : 2);
    if (flags < 0) flags = 0;
    int& win = oneRound ? winStreak : winStreak2;
    int& lose = oneRound ? loseStreak : loseStreak2;
    int& maxWin = oneRound ? maxWinStreak : maxWinStreak2;
    int& maxLose = oneRound ? maxLoseStreak : maxLoseStreak2;
    // First place extends the win streak and last place the lose streak; any middle place clears
    // both.
    if (p == 0) {
        ++win;
        lose = 0;
        maxWin = std::max(maxWin, win);
    } else if (p == 3) {
        win = 0;
        ++lose;
        maxLose = std::max(maxLose, lose);
    } else {
        win = 0;
        lose = 0;
    }
    static const int kPlacingBase[4] = {30, 10, -10, -30};
    // For example, first place with no yakuman points, win streak 1 and 300 points gives 30 + 0 +
    // 10 + 10 + 30 = 80.
    int e = kPlacingBase[p] + (yakumanPoints * 5) / 16 + 10 * win + 10 + points / 10;
    if (e < 0) e = 0;
    int s = 0;
    for (const auto& other : table->stats) s += other.level;
    if (s <= 0) s = 1;
    // Scales by the sum of the four levels as a percentage, rounding up: a sum of 250 gives 80 * 2
    // + (80 * 50 + 99) / 100 = 200. A result of 0 or less becomes 1.
    e = e * (s / 100) + (e * (s % 100) + 99) / 100;
    if (e <= 0) e = 1;
    // The time bank left then adds e * thinkTime / 128: 200 with 15 seconds gives 200 + 23 = 223.
    e = e + (e * thinkTime) / 128;
    if (!oneRound) e *= 2;
    expGained = e;
    expAfter = exp + e;
    levelAfter = level;
    // Carries leftover experience across level-ups; level 7 needs 14 * 7 + 1 = 99.
    while (expAfter >= ExperienceForLevel(levelAfter)) {
        expAfter -= ExperienceForLevel(levelAfter);
        ++levelAfter;
    }
    expNeeded = ExperienceForLevel(levelAfter);
    // The results above are filled in every game; the statistics below only in a live one.
    if (!Live()) return;
    SetValue("a_exp_total", expAfter);
    SetValue("a_level", levelAfter);
    SetValue("a_max_chain_win", maxWinStreak);
    SetValue("a_max_chain_lose", maxLoseStreak);
    SetValue("a_now_chain", winStreak > 0 ? winStreak : -loseStreak);
    SetValue("a2_max_chain_win", maxWinStreak2);
    SetValue("a2_max_chain_lose", maxLoseStreak2);
    SetValue("a2_now_chain", winStreak2 > 0 ? winStreak2 : -loseStreak2);
    SetValue("a_hata_total", flags);
    // Indexes 0..3, or 46..49, are the rank counts for first to fourth place.
    values[(oneRound ? 0 : 46) + p] += 1;
    if (p == 0) {
        // For a first place, keys 35..37 (or 52..54) count three cases: placingBeforeLast was not
        // 0, the seat is seatOrder[0], and the seat is seatOrder[3].
        const int base = oneRound ? 35 : 52;
        if (placingBeforeLast != 0) ++values[base];
        if (table->referee.seatOrder[0] == seat) ++values[base + 1];
        if (table->referee.seatOrder[3] == seat) ++values[base + 2];
    }
    AddValue(oneRound ? "a_score_total" : "a2_score_total", points);
    // Distance from the 250 starting points.
    AddValue(oneRound ? "a_abscore_total" : "a2_abscore_total", std::abs(points - 250));
    AddValue(oneRound ? "a_abscore_num" : "a2_abscore_num", 1);
    // Time bank spent: the starting bank minus what is left.
    AddValue("a_think_time_total", table->rp_lt - thinkTime);
    if (const CComController* controller = table->controllers[seat].get()) {
        AddValue("a_dahai_time_total", controller->counters[1]);
    }
}
