/*
 * Checks that ReadServerGameState moves each key of a coded message into its field of CTableState.
 * Each test builds a MessageDict of BitCodec values, and Read codes it into the shared message
 * text, where the reader parses it. The IntKey tables pair each key with a reader lambda for its
 * field. FullMessage writes from those tables and ExpectInts checks through them, so a row added
 * to a table is both sent and checked. Seat-family keys get the seat appended by Key, and
 * SharedMessageText is global state that each read overwrites.
 */
#include <gtest/gtest.h>

#include <bitset>
#include <cstring>
#include <string>
#include <vector>

#include "data/BitCodec.h"
#include "data/HandMessage.h"
#include "data/TableMessages.h"
#include "mahjong/TableState.h"
#include "online/ServerGameState.h"
#include "tests/data/EncodingReference.h"

namespace {

// The seat sent as "userno". It is not 0, the seat an empty message yields, so a reader that
// ignored the key would show.
constexpr int kLocalSeat = 2;

// The message text of a dictionary, as the server codes it.
std::string Coded(const MessageDict& dict) {
    // PutStringMap codes the whole dictionary into the one text the reader parses.
    std::string text;
    BitCodec::PutStringMap(text, dict);
    return text;
}

// Copies the coded text and its terminating NUL (hence size + 1) into the shared buffer, then
// returns the reader's status and the seat it set. The EXPECT_LT keeps the text plus its NUL
// within kSharedMessageTextBytes.
int Read(CTableState& table, const MessageDict& dict, int& seat) {
    const std::string text = Coded(dict);
    EXPECT_LT(text.size(), kSharedMessageTextBytes);
    std::memcpy(SharedMessageText, text.c_str(), text.size() + 1);
    return ReadServerGameState(table, seat);
}

// Seat-family key names are the base plus the seat digit: Key("up_h", 3) gives "up_h3".
std::string Key(const char* base, int seat) {
    return base + std::to_string(seat);
}

using Reader = int64_t (*)(const CTableState&, int seat);

// Integer-valued fields by key; a seat-family key gets the seat as its suffix.
struct IntKey {
    // The base key; seat and local-seat tables have the seat appended before use.
    const char* key;
    // Every reader widens to int64_t, so signed, unsigned and bool fields all compare against one
    // expected type.
    Reader read;
};

// clang-format off
const IntKey kTableInts[] = {
    {"rp_ld", [](const CTableState& t, int) -> int64_t { return t.rp_ld; }},
    {"rp_lt", [](const CTableState& t, int) -> int64_t { return t.rp_lt; }},
    {"rp_ls", [](const CTableState& t, int) -> int64_t { return t.rp_ls; }},
    {"rp_ll", [](const CTableState& t, int) -> int64_t { return t.rp_ll; }},
    {"rp_pl", [](const CTableState& t, int) -> int64_t { return t.rp_pl; }},
    {"rp_py", [](const CTableState& t, int) -> int64_t { return t.rp_py; }},
    {"rp_bk", [](const CTableState& t, int) -> int64_t { return t.rp_bk; }},
    {"rp_dm", [](const CTableState& t, int) -> int64_t { return t.rp_dm; }},
    {"gp_oya", [](const CTableState& t, int) -> int64_t { return t.referee.dealer; }},
    {"gp_lren", [](const CTableState& t, int) -> int64_t { return t.referee.roundWind; }},
    {"gp_loya", [](const CTableState& t, int) -> int64_t { return t.referee.honba; }},
    {"gp_lbak", [](const CTableState& t, int) -> int64_t { return t.referee.handNumber; }},
    {"gp_lp", [](const CTableState& t, int) -> int64_t { return t.referee.roundIndex; }},
    {"gp_rbs", [](const CTableState& t, int) -> int64_t { return t.referee.poolSticks; }},
    {"gp_rbn", [](const CTableState& t, int) -> int64_t { return t.referee.handSticks; }},
    {"gp_d0", [](const CTableState& t, int) -> int64_t { return t.referee.dice[0]; }},
    {"gp_d1", [](const CTableState& t, int) -> int64_t { return t.referee.dice[1]; }},
    {"gp_cf", [](const CTableState& t, int) -> int64_t { return t.referee.fourWindsCount; }},
    {"gp_btm", [](const CTableState& t, int) -> int64_t { return t.referee.startTime; }},
    {"yp_crest", [](const CTableState& t, int) -> int64_t { return t.observer.liveTiles; }},
    {"yp_rin", [](const CTableState& t, int) -> int64_t { return t.observer.replacementDraws; }},
    {"yp_ckan", [](const CTableState& t, int) -> int64_t { return t.observer.kanCount; }},
    {"yp_lkan", [](const CTableState& t, int) -> int64_t { return t.observer.firstKanSeat; }},
};
// Read back through uint32_t, so a written value such as 0x80000000 compares equal instead of
// turning negative through a signed field.
const IntKey kTableUInts[] = {
    {"gp_tid", [](const CTableState& t, int) -> int64_t { return static_cast<uint32_t>(t.referee.recordValues[0]); }},
    {"gp_gid", [](const CTableState& t, int) -> int64_t { return static_cast<uint32_t>(t.referee.recordValues[1]); }},
};
// Bool fields, read as 0 or 1 and written alternately true and false by row.
const IntKey kTableBools[] = {
    {"gp_iren", [](const CTableState& t, int) -> int64_t { return t.referee.dealerContinues; }},
    {"gp_itmo", [](const CTableState& t, int) -> int64_t { return t.referee.tsumo; }},
    {"gp_ihti", [](const CTableState& t, int) -> int64_t { return t.referee.haitei; }},
    {"gp_ihot", [](const CTableState& t, int) -> int64_t { return t.referee.houtei; }},
    {"gp_ifst", [](const CTableState& t, int) -> int64_t { return t.referee.firstTurn; }},
    {"gp_irin", [](const CTableState& t, int) -> int64_t { return t.referee.rinshan; }},
    {"gp_icnk", [](const CTableState& t, int) -> int64_t { return t.referee.chankan; }},
    {"gp_rho", [](const CTableState& t, int) -> int64_t { return t.referee.lastTileDrawn; }},
    {"gp_yms", [](const CTableState& t, int) -> int64_t { return t.referee.flag; }},
    {"yp_fkan", [](const CTableState& t, int) -> int64_t { return t.observer.kansBySeveralSeats; }},
};
// Read with the seat index into stats, melds or discards. FullMessage writes each row for seats 0
// to 3 with a value that differs per seat.
const IntKey kSeatInts[] = {
    {"up_h0", [](const CTableState& t, int s) -> int64_t { return t.stats[s].weights[0]; }},
    {"up_h1", [](const CTableState& t, int s) -> int64_t { return t.stats[s].weights[1]; }},
    {"up_h2", [](const CTableState& t, int s) -> int64_t { return t.stats[s].weights[2]; }},
    {"up_h3", [](const CTableState& t, int s) -> int64_t { return t.stats[s].weights[3]; }},
    {"up_ssc", [](const CTableState& t, int s) -> int64_t { return t.stats[s].handStartPoints; }},
    {"up_hsc", [](const CTableState& t, int s) -> int64_t { return t.stats[s].points; }},
    {"up_dsc", [](const CTableState& t, int s) -> int64_t { return t.stats[s].handDelta; }},
    {"up_lvl", [](const CTableState& t, int s) -> int64_t { return t.stats[s].level; }},
    {"up_exp", [](const CTableState& t, int s) -> int64_t { return t.stats[s].exp; }},
    {"up_mdl", [](const CTableState& t, int s) -> int64_t { return t.stats[s].medals; }},
    {"up_blt", [](const CTableState& t, int s) -> int64_t { return t.stats[s].belts; }},
    {"up_hata", [](const CTableState& t, int s) -> int64_t { return t.stats[s].flags; }},
    {"up_nlvl", [](const CTableState& t, int s) -> int64_t { return t.stats[s].levelAfter; }},
    {"up_nexp", [](const CTableState& t, int s) -> int64_t { return t.stats[s].expAfter; }},
    {"up_aexp", [](const CTableState& t, int s) -> int64_t { return t.stats[s].expGained; }},
    {"up_bexp", [](const CTableState& t, int s) -> int64_t { return t.stats[s].expNeeded; }},
    {"up_rnk", [](const CTableState& t, int s) -> int64_t { return t.stats[s].placing; }},
    {"up_brnk", [](const CTableState& t, int s) -> int64_t { return t.stats[s].placingBeforeLast; }},
    {"up_dcnt", [](const CTableState& t, int s) -> int64_t { return t.stats[s].drawPhase; }},
    {"up_rtt", [](const CTableState& t, int s) -> int64_t { return t.stats[s].thinkTime; }},
    {"up_sys", [](const CTableState& t, int s) -> int64_t { return t.stats[s].yakumanPoints; }},
    {"up_wseq", [](const CTableState& t, int s) -> int64_t { return t.stats[s].winStreak; }},
    {"up_lseq", [](const CTableState& t, int s) -> int64_t { return t.stats[s].loseStreak; }},
    {"up_mwseq", [](const CTableState& t, int s) -> int64_t { return t.stats[s].maxWinStreak; }},
    {"up_mlseq", [](const CTableState& t, int s) -> int64_t { return t.stats[s].maxLoseStreak; }},
    {"up_wsq2", [](const CTableState& t, int s) -> int64_t { return t.stats[s].winStreak2; }},
    {"up_lsq2", [](const CTableState& t, int s) -> int64_t { return t.stats[s].loseStreak2; }},
    {"up_mwsq2", [](const CTableState& t, int s) -> int64_t { return t.stats[s].maxWinStreak2; }},
    {"up_mlsq2", [](const CTableState& t, int s) -> int64_t { return t.stats[s].maxLoseStreak2; }},
    {"up_mflg", [](const CTableState& t, int s) -> int64_t { return t.stats[s].sex; }},
    {"up_jun", [](const CTableState& t, int s) -> int64_t { return t.stats[s].turns; }},
    {"up_oyj", [](const CTableState& t, int s) -> int64_t { return t.stats[s].orderIndex; }},
    {"up_boyj", [](const CTableState& t, int s) -> int64_t { return t.stats[s].spare2; }},
    {"up_nxt", [](const CTableState& t, int s) -> int64_t { return t.stats[s].nextSeat; }},
    {"up_toi", [](const CTableState& t, int s) -> int64_t { return t.stats[s].oppositeSeat; }},
    {"up_prv", [](const CTableState& t, int s) -> int64_t { return t.stats[s].previousSeat; }},
    {"tp_psz", [](const CTableState& t, int s) -> int64_t { return t.melds[s].handCount; }},
    {"tp_jkz", [](const CTableState& t, int s) -> int64_t { return t.melds[s].seatWind; }},
    {"tp_rlv", [](const CTableState& t, int s) -> int64_t { return t.melds[s].reach; }},
    {"tp_rps", [](const CTableState& t, int s) -> int64_t { return t.melds[s].reachDiscardIndex; }},
    {"tp_ftn", [](const CTableState& t, int s) -> int64_t { return t.melds[s].pendingKind; }},
    {"tp_ptg", [](const CTableState& t, int s) -> int64_t { return t.melds[s].paoSeat; }},
    {"tp_prc", [](const CTableState& t, int s) -> int64_t { return t.melds[s].trailing[0]; }},
    {"tp_rit", [](const CTableState& t, int s) -> int64_t { return t.melds[s].trailing[1]; }},
    {"tp_rif", [](const CTableState& t, int s) -> int64_t { return t.melds[s].trailing[2]; }},
};
// FullMessage writes "up_uid" directly rather than looping this table, as 0xF0000000 plus the
// seat.
const IntKey kSeatUInts[] = {
    {"up_uid", [](const CTableState& t, int s) -> int64_t { return static_cast<uint32_t>(t.stats[s].recordValue); }},
};
// Expected value is (row + seat) % 2 == 0, so neighbouring rows and seats alternate.
const IntKey kSeatBools[] = {
    {"kp_ngm", [](const CTableState& t, int s) -> int64_t { return t.discards[s].nagashiPossible; }},
    {"tp_mzn", [](const CTableState& t, int s) -> int64_t { return t.melds[s].noCall; }},
    {"tp_trc", [](const CTableState& t, int s) -> int64_t { return t.melds[s].reachStickPending; }},
    {"tp_ri0", [](const CTableState& t, int s) -> int64_t { return t.melds[s].drewInIppatsu; }},
    {"tp_ri1", [](const CTableState& t, int s) -> int64_t { return t.melds[s].reachThisTurn; }},
    {"tp_iip", [](const CTableState& t, int s) -> int64_t { return t.melds[s].ippatsu; }},
    {"tp_ioy", [](const CTableState& t, int s) -> int64_t { return t.melds[s].isDealer; }},
    {"tp_flp", [](const CTableState& t, int s) -> int64_t { return t.melds[s].pao; }},
};
// Fields of the local seat's controller and CPU player.
const IntKey kLocalInts[] = {
    {"ts_snm", [](const CTableState& t, int s) -> int64_t { return t.controllers[s]->regularShanten; }},
    {"ts_spr", [](const CTableState& t, int s) -> int64_t { return t.controllers[s]->sevenPairsShanten; }},
    {"ts_skk", [](const CTableState& t, int s) -> int64_t { return t.controllers[s]->orphansShanten; }},
    {"ts_tcn", [](const CTableState& t, int s) -> int64_t { return t.controllers[s]->drawCount; }},
    {"ts_nmd", [](const CTableState& t, int s) -> int64_t { return t.melds[s].mode; }},
    {"ti_at", [](const CTableState& t, int s) -> int64_t { return t.controllers[s]->player.ti_at; }},
    {"ti_ad", [](const CTableState& t, int s) -> int64_t { return t.controllers[s]->player.ti_ad; }},
    {"ti_m3s", [](const CTableState& t, int s) -> int64_t { return t.controllers[s]->player.shapeClass; }},
    {"ti_svc", [](const CTableState& t, int s) -> int64_t { return t.controllers[s]->player.lastSuit; }},
    {"ti_svp", [](const CTableState& t, int s) -> int64_t { return t.controllers[s]->player.lastDrawnKind; }},
    {"ti_svm", [](const CTableState& t, int s) -> int64_t { return t.controllers[s]->player.classBeforeDraw; }},
};
// These reach through controllers[s], which exists only for the local seat. The test asserts it is
// non-null before these rows are read.
const IntKey kLocalUInts[] = {
    {"ts_tsm", [](const CTableState& t, int s) -> int64_t { return static_cast<uint32_t>(t.controllers[s]->counters[0]); }},
    {"ts_dsm", [](const CTableState& t, int s) -> int64_t { return static_cast<uint32_t>(t.controllers[s]->counters[1]); }},
    {"ts_cbt", [](const CTableState& t, int s) -> int64_t { return static_cast<uint32_t>(t.controllers[s]->actions); }},
};
// All written true, so a reader left at its default false shows.
const IntKey kLocalBools[] = {
    {"ts_nfl", [](const CTableState& t, int s) -> int64_t { return t.controllers[s]->reachFuriten; }},
    {"ts_nfs", [](const CTableState& t, int s) -> int64_t { return t.controllers[s]->tempFuriten; }},
    {"ti_ap", [](const CTableState& t, int s) -> int64_t { return t.controllers[s]->player.ti_ap; }},
};
// clang-format on

// A distinct value for every key and seat, so a swap of two fields shows.
int32_t ValueFor(std::size_t row, int seat) {
    // Rows step by 97 and seats by 13, and 3 * 13 = 39 < 97, so seats 0 to 3 never collide across
    // rows. Example: row 3, seat 2 gives -100000 + 291 + 26 = -99683. Seat 9, used for local keys,
    // adds 117 and still misses every seat 0 to 3 value.
    return -100000 + static_cast<int32_t>(row) * 97 + seat * 13;
}

// Consecutive values from first: Sequence(40, 5) is {40, 41, 42, 43, 44}; count 0 gives an empty
// vector.
std::vector<int32_t> Sequence(int32_t first, int count) {
    std::vector<int32_t> values;
    for (int i = 0; i < count; ++i) values.push_back(first + i);
    return values;
}

// Kind k is set when (7k + seed) % 3 == 0. Since 7k ≡ k mod 3, the pattern depends only on seed %
// 3. Example: seed 1 sets kinds 2, 5, 8, ...
std::bitset<34> KindSet(unsigned seed) {
    std::bitset<34> set;
    for (int k = 0; k < 34; ++k) set[k] = ((k * 7 + seed) % 3) == 0;
    return set;
}

// Writes every key family of the message, for the local seat 2.
MessageDict FullMessage() {
    // m[key] creates an empty entry, and each Put appends its coding into that string.
    MessageDict m;
    // Picks the local seat, which decides which ts_ and ti_ keys the reader takes.
    BitCodec::PutInt32(m["userno"], kLocalSeat);
    for (std::size_t r = 0; r < std::size(kTableInts); ++r)
        BitCodec::PutInt32(m[kTableInts[r].key], ValueFor(r, 0));
    // Values with the top bit set test the unsigned path: 0x80000000 for row 0, 0x80000001 for row
    // 1.
    for (std::size_t r = 0; r < std::size(kTableUInts); ++r)
        BitCodec::PutUInt(m[kTableUInts[r].key], 0x80000000u + r);
    for (std::size_t r = 0; r < std::size(kTableBools); ++r)
        BitCodec::PutBool(m[kTableBools[r].key], r % 2 == 0);
    BitCodec::PutString(m["rp_ct"], "rules");
    // A permutation, so a reversed or shifted copy into seatOrder shows.
    const int32_t order[4] = {3, 1, 0, 2};
    BitCodec::PutInt32Array(m["gp_oyj"], order, 4);
    BitCodec::PutTileBitset(m["gp_lkp"], KindSet(1));
    BitCodec::PutIntVector(m["yp_flag"], Sequence(40, 5));
    BitCodec::PutIntVector(m["yp_dora"], Sequence(50, 2));
    // The wall position's bool comes back as the field u: true reads as 1 and false as 0, checked
    // further down.
    BitCodec::PutRecord(m["yp_pt"], CWallPositionMessage(CWallPosition(1, 7, true)));
    BitCodec::PutRecord(m["yp_pw"], CWallPositionMessage(CWallPosition(3, 2, false)));
    for (int s = 0; s < 4; ++s) {
        for (std::size_t r = 0; r < std::size(kSeatInts); ++r)
            BitCodec::PutInt32(m[Key(kSeatInts[r].key, s)], ValueFor(r, s));
        // Gives each seat a distinct id with the top bits set.
        BitCodec::PutUInt(m[Key("up_uid", s)], 0xF0000000u + s);
        for (std::size_t r = 0; r < std::size(kSeatBools); ++r)
            BitCodec::PutBool(m[Key(kSeatBools[r].key, s)], (r + s) % 2 == 0);
        // Offsets of 100 per seat and bases 1, 11, 21, 31 keep all four discard lists of all seats
        // apart.
        BitCodec::PutIntVector(m[Key("kp_p1", s)], Sequence(100 * s + 1, 3));
        BitCodec::PutIntVector(m[Key("kp_f1", s)], Sequence(100 * s + 11, 3));
        BitCodec::PutIntVector(m[Key("kp_p2", s)], Sequence(100 * s + 21, 2));
        BitCodec::PutIntVector(m[Key("kp_f2", s)], Sequence(100 * s + 31, 2));
        // relPos and seatAt arrays get values that differ per seat and per slot, so swapped arrays
        // show.
        const int32_t rel[4] = {s, s + 10, s + 20, s + 30};
        const int32_t at[4] = {s + 40, s + 50, s + 60, s + 70};
        BitCodec::PutInt32Array(m[Key("up_i2r", s)], rel, 4);
        BitCodec::PutInt32Array(m[Key("up_r2i", s)], at, 4);
        BitCodec::PutTileBitset(m[Key("tp_fsh", s)], KindSet(s + 2));
        BitCodec::PutTileBitset(m[Key("tp_fln", s)], KindSet(s + 3));
    }
    // Seat 9 in ValueFor only separates these values from the seat families; the keys themselves
    // use kLocalSeat.
    for (std::size_t r = 0; r < std::size(kLocalInts); ++r)
        BitCodec::PutInt32(m[Key(kLocalInts[r].key, kLocalSeat)], ValueFor(r, 9));
    for (std::size_t r = 0; r < std::size(kLocalUInts); ++r)
        BitCodec::PutUInt(m[Key(kLocalUInts[r].key, kLocalSeat)], 0xC0000000u + r);
    for (std::size_t r = 0; r < std::size(kLocalBools); ++r)
        BitCodec::PutBool(m[Key(kLocalBools[r].key, kLocalSeat)], true);
    // A signed byte of -2; the test reads it back as tileCount 0xFE, its unsigned byte.
    BitCodec::PutInt8(m[Key("ti_md3", kLocalSeat)], -2);
    // The -1 comes back as 0xFF in suitRemainders.
    const int8_t remainders[4] = {1, -1, 2, 0};
    BitCodec::PutInt8Array(m[Key("ti_cm3", kLocalSeat)], remainders, 4);
    // One array serves three keys; the test checks a different slot of each.
    const int32_t four[4] = {4, 3, 2, 1};
    BitCodec::PutInt32Array(m[Key("ti_ct", kLocalSeat)], four, 4);
    BitCodec::PutInt32Array(m[Key("ti_cd", kLocalSeat)], four, 4);
    BitCodec::PutInt32Array(m[Key("ti_lcs", kLocalSeat)], four, 4);
    const bool flags[4] = {true, false, false, true};
    BitCodec::PutBoolArray(m[Key("ti_cp", kLocalSeat)], flags, 4);
    const std::vector<int32_t> counts = Sequence(0, 34);
    BitCodec::PutInt32Array(m[Key("ti_sum", kLocalSeat)], counts.data(), 10);  // the rest: 0
    BitCodec::PutInt32Array(m[Key("ti_frn", kLocalSeat)], counts.data(), 34);
    std::vector<int8_t> bytes;
    // Bytes from -17 to 16 cover both signs; kindFlags and kindPresent read them back as uint8_t.
    for (int k = 0; k < 34; ++k) bytes.push_back(static_cast<int8_t>(k - 17));
    BitCodec::PutInt8Array(m[Key("ti_nkf", kLocalSeat)], bytes.data(), 34);
    BitCodec::PutInt8Array(m[Key("ts_ppr", kLocalSeat)], bytes.data(), 34);
    BitCodec::PutBitset4(m[Key("ti_tgc", kLocalSeat)], std::bitset<4>(0b0101));
    BitCodec::PutTileBitset(m[Key("ts_noc", kLocalSeat)], KindSet(10));
    BitCodec::PutTileBitset(m[Key("ts_cnc", kLocalSeat)], KindSet(11));
    BitCodec::PutTileBitset(m[Key("ti_crn", kLocalSeat)], KindSet(12));
    BitCodec::PutTileBitset(m[Key("ti_ark", kLocalSeat)], KindSet(13));
    BitCodec::PutIntVector(m[Key("ts_pai", kLocalSeat)], Sequence(60, 13));
    // A hand result record whose fu, han and c_pai the test checks in the controller.
    CHandResult result;
    result.fu = 40;
    result.han = 3;
    result.c_pai = {1, 2, 3};
    BitCodec::PutRecord(m[Key("ts_fix", kLocalSeat)], CHandResultMessage(result));
    return m;
}

// Compares every row's reader with the expected function for one seat. The key and seat are
// streamed on failure, e.g. "up_h2". Captureless lambdas convert to the function pointer expected.
void ExpectInts(const CTableState& table, const IntKey* rows, std::size_t count, int seat,
                int64_t (*expected)(std::size_t row, int seat)) {
    for (std::size_t r = 0; r < count; ++r) {
        EXPECT_EQ(rows[r].read(table, seat), expected(r, seat)) << rows[r].key << seat;
    }
}

// Sends every key family at once, so a key read into the wrong field, or a field read from the
// wrong key, fails on its distinct value.
TEST(ServerGameState, EveryKeyFamilyLandsInItsField) {
    CTableState table;
    int seat = -1;
    ASSERT_EQ(Read(table, FullMessage(), seat), STATE_READ);
    EXPECT_EQ(seat, kLocalSeat);
    // The reader also stores the local seat in table.mode.
    EXPECT_EQ(table.mode, kLocalSeat);

    ExpectInts(table, kTableInts, std::size(kTableInts), 0,
               [](std::size_t r, int) -> int64_t { return ValueFor(r, 0); });
    ExpectInts(table, kTableUInts, std::size(kTableUInts), 0,
               [](std::size_t r, int) -> int64_t { return 0x80000000u + r; });
    ExpectInts(table, kTableBools, std::size(kTableBools), 0,
               [](std::size_t r, int) -> int64_t { return r % 2 == 0; });
    EXPECT_EQ(table.rp_ct, "rules");
    // seatOrder must hold the permutation in its written order.
    EXPECT_EQ(std::vector<int>(table.referee.seatOrder, table.referee.seatOrder + 4),
              (std::vector<int>{3, 1, 0, 2}));
    EXPECT_EQ(table.referee.visibleKinds, KindSet(1));
    EXPECT_EQ(table.observer.wallMarks, Sequence(40, 5));
    EXPECT_EQ(table.observer.doraShown, Sequence(50, 2));
    // drawPosition came from CWallPosition(1, 7, true): y 1, t 7 and the bool as u 1.
    EXPECT_EQ(table.observer.drawPosition.y, 1);
    EXPECT_EQ(table.observer.drawPosition.t, 7);
    EXPECT_EQ(table.observer.drawPosition.u, 1);
    EXPECT_EQ(table.observer.breakPosition.y, 3);
    EXPECT_EQ(table.observer.breakPosition.u, 0);

    for (int s = 0; s < 4; ++s) {
        ExpectInts(table, kSeatInts, std::size(kSeatInts), s,
                   [](std::size_t r, int s2) -> int64_t { return ValueFor(r, s2); });
        ExpectInts(table, kSeatUInts, std::size(kSeatUInts), s,
                   [](std::size_t, int s2) -> int64_t { return 0xF0000000u + s2; });
        ExpectInts(table, kSeatBools, std::size(kSeatBools), s,
                   [](std::size_t r, int s2) -> int64_t { return (r + s2) % 2 == 0; });
        EXPECT_EQ(table.discards[s].allDiscards, Sequence(100 * s + 1, 3));
        EXPECT_EQ(table.discards[s].discardStates, Sequence(100 * s + 11, 3));
        EXPECT_EQ(table.discards[s].shownDiscards, Sequence(100 * s + 21, 2));
        EXPECT_EQ(table.discards[s].shownStates, Sequence(100 * s + 31, 2));
        // Spot checks one slot of each per-seat array.
        EXPECT_EQ(table.stats[s].relPos[1], s + 10);
        EXPECT_EQ(table.stats[s].seatAt[3], s + 70);
        EXPECT_EQ(table.melds[s].tempFuritenKinds, KindSet(s + 2));
        EXPECT_EQ(table.melds[s].ownDiscardKinds, KindSet(s + 3));
    }

    // Only the local seat gets a controller; the other three seats stay null.
    ASSERT_NE(table.controllers[kLocalSeat], nullptr);
    for (int other : {0, 1, 3}) {
        EXPECT_EQ(table.controllers[other], nullptr);
    }
    ExpectInts(table, kLocalInts, std::size(kLocalInts), kLocalSeat,
               [](std::size_t r, int) -> int64_t { return ValueFor(r, 9); });
    ExpectInts(table, kLocalUInts, std::size(kLocalUInts), kLocalSeat,
               [](std::size_t r, int) -> int64_t { return 0xC0000000u + r; });
    ExpectInts(table, kLocalBools, std::size(kLocalBools), kLocalSeat,
               [](std::size_t, int) -> int64_t { return 1; });
    const CComController& controller = *table.controllers[kLocalSeat];
    const CComPlayer& player = controller.player;
    // The int8 -2 read as an unsigned byte.
    EXPECT_EQ(player.tileCount, 0xFE);
    EXPECT_EQ(std::vector<int>(player.suitRemainders, player.suitRemainders + 4),
              (std::vector<int>{1, 0xFF, 2, 0}));
    EXPECT_EQ(player.ti_ct[0], 4);
    EXPECT_EQ(player.ti_cd[3], 1);
    EXPECT_EQ(player.suitCounts[1], 3);
    EXPECT_TRUE(player.ti_cp[0] && !player.ti_cp[1] && player.ti_cp[3]);
    for (int k = 0; k < 34; ++k) {
        // Only 10 counts were sent for ti_sum, so kinds 10 to 33 read 0.
        EXPECT_EQ(player.kindCounts[k], k < 10 ? k : 0) << k;
        EXPECT_EQ(player.ti_frn[k], k);
        EXPECT_EQ(player.kindFlags[k], static_cast<uint8_t>(k - 17));
        EXPECT_EQ(controller.kindPresent[k], static_cast<uint8_t>(k - 17));
    }
    EXPECT_EQ(player.ti_tgc, std::bitset<4>(0b0101));
    EXPECT_EQ(controller.noDiscardKinds, KindSet(10));
    EXPECT_EQ(controller.reachDiscards, KindSet(11));
    EXPECT_EQ(player.winningTiles, KindSet(12));
    EXPECT_EQ(player.reachKanKinds, KindSet(13));
    EXPECT_EQ(controller.hand, Sequence(60, 13));
    EXPECT_EQ(controller.result.fu, 40);
    EXPECT_EQ(controller.result.han, 3);
    EXPECT_EQ(controller.result.c_pai, (std::vector<int>{1, 2, 3}));
}

// Fills a table with non-default values, then reads an empty text. The tests below show which
// kinds of field are reset and which are kept.
TEST(ServerGameState, AnEmptyMessageGivesTheDefaults) {
    CTableState table;
    table.referee.dealer = 3;
    table.referee.firstTurn = true;
    table.rp_ct = "old rules";
    table.observer.wallMarks = {1, 2};
    table.referee.seatOrder[0] = 3;
    table.referee.visibleKinds.set(5);
    table.observer.drawPosition = CWallPosition(2, 4, true);
    table.stats[3].name = "old";
    table.stats[1].relPos[2] = 9;
    // Gives seat 0 a controller with fu 70, so a controller reused rather than replaced would keep
    // it.
    CComController* old = table.CreateSeatController(0);
    old->result.fu = 70;
    int seat = -1;
    // A leading NUL makes the text an empty map; the seat then defaults to 0.
    SharedMessageText[0] = '\0';
    ASSERT_EQ(ReadServerGameState(table, seat), STATE_READ);
    EXPECT_EQ(seat, 0);
    // Ints, bools and texts to zero, false and empty; the rule integers too.
    EXPECT_EQ(table.referee.dealer, 0);
    EXPECT_FALSE(table.referee.firstTurn);
    EXPECT_EQ(table.rp_ld, 0);
    EXPECT_EQ(table.rp_ct, "");
    EXPECT_EQ(table.stats[3].name, "");
    EXPECT_TRUE(table.observer.wallMarks.empty());
    // Arrays, tile sets and records keep what they held.
    EXPECT_EQ(table.referee.seatOrder[0], 3);
    EXPECT_TRUE(table.referee.visibleKinds.test(5));
    EXPECT_EQ(table.observer.drawPosition.t, 4);
    EXPECT_EQ(table.stats[1].relPos[2], 9);
    // The seat-0 controller is a new one.
    ASSERT_NE(table.controllers[0], nullptr);
    EXPECT_EQ(table.controllers[0]->result.fu, 0);
}

// Only keys suffixed with the local seat reach the controller: ts_snm0 and ti_at3 are ignored, and
// no controller is made for seats 0 or 3.
TEST(ServerGameState, TheLocalSeatPicksTheControllerKeys) {
    CTableState table;
    MessageDict m;
    BitCodec::PutInt32(m["userno"], 2);
    BitCodec::PutInt32(m["ts_snm0"], 5);
    BitCodec::PutInt32(m["ts_snm2"], 9);
    BitCodec::PutInt32(m["ti_at3"], 4);
    int seat = -1;
    ASSERT_EQ(Read(table, m, seat), STATE_READ);
    EXPECT_EQ(table.controllers[2]->regularShanten, 9);
    EXPECT_EQ(table.controllers[2]->player.ti_at, 0);
    EXPECT_EQ(table.controllers[0], nullptr);
    EXPECT_EQ(table.controllers[3], nullptr);
}

// An existing meld stays first; the message's melds are appended after it.
TEST(ServerGameState, MeldsAreAddedAfterThoseAlreadyThere) {
    CTableState table;
    table.melds[1].meldList.push_back(CMentsu(0, 1, 2, 0));
    MessageDict m;
    // The count key decides how many tp_furo1N records are read, so only indices 0 and 1 are
    // taken.
    BitCodec::PutInt32(m["tp_furo1max"], 2);
    BitCodec::PutRecord(m["tp_furo10"], CMentsuMessage(CMentsu(9, 9, 9, 2)));
    BitCodec::PutRecord(m["tp_furo11"], CMentsuMessage(CMentsu(27, 27, 27, 27, 3)));
    BitCodec::PutRecord(m["tp_furo12"], CMentsuMessage(CMentsu(5, 6, 7, 1)));  // past the count
    int seat = -1;
    ASSERT_EQ(Read(table, m, seat), STATE_READ);
    ASSERT_EQ(table.melds[1].meldList.size(), 3u);
    EXPECT_EQ(table.melds[1].meldList[0], CMentsu(0, 1, 2, 0));
    EXPECT_EQ(table.melds[1].meldList[1], CMentsu(9, 9, 9, 2));
    EXPECT_EQ(table.melds[1].meldList[2], CMentsu(27, 27, 27, 27, 3));
    EXPECT_TRUE(table.melds[0].meldList.empty());
}

// Texts are sent in EUC-JP and compared with their Shift-JIS form after the read.
TEST(ServerGameState, TextsArriveInEucJpAndAreStoredInShiftJis) {
    CTableState table;
    MessageDict m;
    const std::string name = "\xe5\xb1\xb1\xe7\x94\xb0\xe5\xa4\xaa\xe9\x83\x8e";  // 山田太郎
    const std::string area = "\xe6\x9d\xb1\xe4\xba\xac";                          // 東京
    BitCodec::PutString(m["up_unm1"], FromUtf8(name, "EUC-JP"));
    BitCodec::PutString(m["up_area1"], FromUtf8(area, "EUC-JP"));
    // The byte \x07 in the profile comes back as a newline in the title, as the expectation below
    // spells.
    BitCodec::PutString(m["up_prof1"], FromUtf8("a\x07" + area, "EUC-JP"));
    int seat = -1;
    ASSERT_EQ(Read(table, m, seat), STATE_READ);
    EXPECT_EQ(table.stats[1].name, Sjis(name));
    EXPECT_EQ(table.stats[1].area, Sjis(area));
    EXPECT_EQ(table.stats[1].title, Sjis("a\n" + area));
}

// A seat outside 0 to 3, or a meld count above four or below zero, makes the reader refuse the
// whole message. The seat keeps -5, and rp_ld keeps a fresh table's 5 rather than the 77 sent. No
// controller is made.
TEST(ServerGameState, BadSeatsAndMeldCountsAreRefusedWhole) {
    // clang-format off
    struct Case { const char* name; const char* key; int32_t value; int result; };
    const Case cases[] = {
        {"SeatFour", "userno", 4, STATE_BAD_SEAT},
        {"NegativeSeat", "userno", -1, STATE_BAD_SEAT},
        {"HugeSeat", "userno", 0x7FFFFFFF, STATE_BAD_SEAT},
        {"HugeMeldCount", "tp_furo3max", 1000000000, STATE_BAD_MELD_COUNT},
        {"FiveMelds", "tp_furo0max", 5, STATE_BAD_MELD_COUNT},
        {"NegativeMeldCount", "tp_furo2max", -1, STATE_BAD_MELD_COUNT},
    };
    // clang-format on
    for (const Case& c : cases) {
        // A fresh table per case, so each refusal is checked against defaults only.
        CTableState table;
        MessageDict m;
        BitCodec::PutInt32(m[c.key], c.value);
        BitCodec::PutInt32(m["rp_ld"], 77);
        int seat = -5;
        EXPECT_EQ(Read(table, m, seat), c.result) << c.name;
        EXPECT_EQ(seat, -5) << c.name;
        EXPECT_EQ(table.rp_ld, 5) << c.name;
        for (int s = 0; s < 4; ++s) {
            EXPECT_EQ(table.controllers[s], nullptr) << c.name;
        }
    }
    // A buffer with no end is not read past.
    CTableState table;
    int seat = -5;
    // Fills the entire buffer with no NUL anywhere; the reader must report STATE_NOT_TERMINATED
    // and leave the seat alone.
    std::memset(SharedMessageText, 'A', kSharedMessageTextBytes);
    EXPECT_EQ(ReadServerGameState(table, seat), STATE_NOT_TERMINATED);
    EXPECT_EQ(seat, -5);
    // Restores an empty text in the shared buffer so a later read starts from a terminated
    // message.
    SharedMessageText[0] = '\0';
}

}  // namespace
