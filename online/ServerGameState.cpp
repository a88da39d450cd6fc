/*
 * Decodes the server's game-state message, a coded map of keys to values, into a CTableState and
 * the local seat number. ReadServerGameStateText builds a MessageDict from the text and reads it
 * through a StateReader, whose Seat() appends a seat number to each key and whose Table() reads
 * keys as spelt. The seat number and every seat's meld count are checked first, so a refused
 * message returns before the table or localSeat is written. After that come the rules and referee,
 * the observer, each seat's discards, statistics and meld logs, and last the local seat's
 * controller. ReadServerGameState takes the text from SharedMessageText up to its first zero byte.
 */
#include "online/ServerGameState.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cstring>
#include <string>
#include <vector>

#include "data/BitCodec.h"
#include "data/HandMessage.h"
#include "data/KanjiCode.h"
#include "data/TableMessages.h"
#include "mahjong/TableState.h"
#include "mahjong/Tile.h"

// ReadServerGameState reads this only up to its first zero byte, and refuses it when no zero lies
// within kSharedMessageTextBytes.
char SharedMessageText[kSharedMessageTextBytes];

namespace {

// Bounds the "userno" check and every per-seat loop below.
constexpr int kSeatCount = 4;

// Reads the values of one message into fields; keys carry the seat suffix where asked.
class StateReader {
public:
    // Holds a reference to the dictionary, which must outlive the reader.
    explicit StateReader(MessageDict& dict) : m_dict(dict) {}

    // The seat whose keys the next reads take ("" after Table()).
    void Seat(int seat) { m_suffix = IntToText(seat); }
    // Keys read after this take no suffix; every function that reads table-wide keys calls it
    // first, so no seat suffix carries over.
    void Table() { m_suffix.clear(); }

    // Every typed reader goes through here, so the current seat suffix reaches all of them; only
    // RecordAt bypasses it.
    const std::string& Value(const char* key) { return m_dict[key + m_suffix]; }
    // A record under a key that is spelt out whole.
    void RecordAt(const std::string& fullKey, CMessageRecord& record) {
        // Used for meld keys, whose index follows the seat number, so they cannot be formed by
        // appending a suffix.
        BitCodec::GetRecord(m_dict[fullKey], 0, record);
    }

    void Int(const char* key, int32_t& field) { BitCodec::GetInt32(Value(key), 0, field); }
    // The wire value is unsigned but the field signed: values above INT32_MAX come out negative.
    void UInt(const char* key, int32_t& field) {
        uint32_t value = 0;
        BitCodec::GetUInt(Value(key), 0, value);
        field = static_cast<int32_t>(value);
    }
    void Bool(const char* key, bool& field) { BitCodec::GetBool(Value(key), 0, field); }
    // Same reinterpretation for bytes: a wire value of -1 is stored as 255.
    void Int8(const char* key, uint8_t& field) {
        int8_t value = 0;
        BitCodec::GetInt8(Value(key), 0, value);
        field = static_cast<uint8_t>(value);
    }
    void Text(const char* key, std::string& field) { BitCodec::GetString(Value(key), 0, field); }
    // EUC-JP on the wire, Shift-JIS in the table.
    void EucText(const char* key, std::string& field) {
        Text(key, field);
        // Target code first, source second: the text arrives in EUC-JP and is stored as Shift-JIS.
        ConvertKanjiCode(field, KANJI_SJIS, KANJI_EUC);
    }
    template <std::size_t N>
    void Ints(const char* key, int32_t (&field)[N]) {
        BitCodec::GetInt32Array(Value(key), 0, field, N);
    }
    template <std::size_t N>
    void Ints(const char* key, std::array<int32_t, N>& field) {
        BitCodec::GetInt32Array(Value(key), 0, field.data(), N);
    }
    template <std::size_t N>
    void Bools(const char* key, bool (&field)[N]) {
        BitCodec::GetBoolArray(Value(key), 0, field, N);
    }
    // Signed bytes on the wire into the byte fields (an absent key keeps them).
    void Int8s(const char* key, uint8_t* field, std::size_t count) {
        // The vector starts as a copy of the field's current bytes, so whatever GetInt8Array
        // leaves unwritten is copied back unchanged.
        std::vector<int8_t> values(field, field + count);
        BitCodec::GetInt8Array(Value(key), 0, values.data(), count);
        std::transform(values.begin(), values.end(), field,
                       [](int8_t value) { return static_cast<uint8_t>(value); });
    }
    void Kinds(const char* key, std::bitset<kTileKindCount>& field) {
        BitCodec::GetTileBitset(Value(key), 0, field);
    }
    // The list is rebuilt from the message's values.
    void List(const char* key, std::vector<int32_t>& field) {
        // Cleared first so the list holds only what this message carries.
        field.clear();
        BitCodec::GetIntVector(Value(key), 0, field);
    }
    void Record(const char* key, CMessageRecord& record) {
        BitCodec::GetRecord(Value(key), 0, record);
    }
    void Position(const char* key, CWallPosition& field) {
        // The record is decoded into a wrapper seeded with the current position, then copied back
        // into the field.
        CWallPositionMessage message(field);
        Record(key, message);
        field = message.position;
    }

private:
    MessageDict& m_dict;
    std::string m_suffix;
};

// "tp_furo" + seat + "max" holds a seat's meld count, "tp_furo" + seat + j its meld j.
std::string MeldCountKey(int seat) {
    return "tp_furo" + IntToText(seat) + "max";
}

std::string MeldKey(int seat, int index) {
    // The index follows the seat number, so seat 1, meld 2 gives "tp_furo1" then "2".
    return "tp_furo" + IntToText(seat) + UIntToText(static_cast<unsigned>(index));
}

void ReadTableAndReferee(StateReader& in, CTableState& table) {
    in.Table();
    in.Text("rp_ct", table.rp_ct);
    in.Int("rp_ld", table.rp_ld);
    in.Int("rp_lt", table.rp_lt);
    in.Int("rp_ls", table.rp_ls);
    in.Int("rp_ll", table.rp_ll);
    in.Int("rp_pl", table.rp_pl);
    in.Int("rp_py", table.rp_py);
    in.Int("rp_bk", table.rp_bk);
    in.Int("rp_dm", table.rp_dm);

    CReferee& referee = table.referee;
    in.Int("gp_oya", referee.dealer);
    in.Bool("gp_iren", referee.dealerContinues);
    in.Bool("gp_itmo", referee.tsumo);
    in.Bool("gp_ihti", referee.haitei);
    in.Bool("gp_ihot", referee.houtei);
    in.Bool("gp_ifst", referee.firstTurn);
    in.Bool("gp_irin", referee.rinshan);
    in.Bool("gp_icnk", referee.chankan);
    in.Int("gp_lren", referee.roundWind);
    in.Int("gp_loya", referee.honba);
    in.Int("gp_lbak", referee.handNumber);
    in.Int("gp_lp", referee.roundIndex);
    in.Int("gp_rbs", referee.poolSticks);
    in.Int("gp_rbn", referee.handSticks);
    in.Bool("gp_rho", referee.lastTileDrawn);
    in.Int("gp_d0", referee.dice[0]);
    in.Int("gp_d1", referee.dice[1]);
    in.Int("gp_cf", referee.fourWindsCount);
    // The integer flag travels as a bool: it seeds the read, and whatever is read is stored back
    // as 0 or 1.
    bool yakumanFlag = referee.flag != 0;
    in.Bool("gp_yms", yakumanFlag);
    referee.flag = yakumanFlag ? 1 : 0;
    // Passed through an int32 temporary, so only a 32-bit signed value reaches startTime.
    int32_t startTime = static_cast<int32_t>(referee.startTime);
    in.Int("gp_btm", startTime);
    referee.startTime = startTime;
    // Unsigned on the wire into signed fields, through UInt.
    in.UInt("gp_tid", referee.recordValues[0]);
    in.UInt("gp_gid", referee.recordValues[1]);
    in.Ints("gp_oyj", referee.seatOrder);
    in.Kinds("gp_lkp", referee.visibleKinds);
}

void ReadObserver(StateReader& in, CTableObserver& observer) {
    in.Table();
    in.Int("yp_crest", observer.liveTiles);
    in.Int("yp_rin", observer.replacementDraws);
    in.Int("yp_ckan", observer.kanCount);
    in.Int("yp_lkan", observer.firstKanSeat);
    in.Bool("yp_fkan", observer.kansBySeveralSeats);
    in.List("yp_flag", observer.wallMarks);
    in.List("yp_dora", observer.doraShown);
    in.Position("yp_pt", observer.drawPosition);
    in.Position("yp_pw", observer.breakPosition);
}

void ReadDiscards(StateReader& in, CSeatDiscards& discards) {
    // Called after Seat(i), so each key takes that seat's number, and "kp_p1" for seat 2 is read
    // as "kp_p12".
    in.Bool("kp_ngm", discards.nagashiPossible);
    in.List("kp_p1", discards.allDiscards);
    in.List("kp_f1", discards.discardStates);
    in.List("kp_p2", discards.shownDiscards);
    in.List("kp_f2", discards.shownStates);
}

void ReadStats(StateReader& in, CSeatStats& stats) {
    in.Int("up_h0", stats.weights[0]);
    in.Int("up_h1", stats.weights[1]);
    in.Int("up_h2", stats.weights[2]);
    in.Int("up_h3", stats.weights[3]);
    in.Int("up_ssc", stats.handStartPoints);
    in.Int("up_hsc", stats.points);
    in.Int("up_dsc", stats.handDelta);
    in.UInt("up_uid", stats.recordValue);
    in.EucText("up_unm", stats.name);
    in.EucText("up_area", stats.area);
    std::string profile;
    in.Text("up_prof", profile);
    // Line breaks travel as byte 7 in the profile; they are restored before the code conversion,
    // and the result goes to title.
    std::replace(profile.begin(), profile.end(), '\x07', '\n');
    stats.title = ConvertedKanjiCode(profile, KANJI_SJIS, KANJI_EUC);
    in.Int("up_lvl", stats.level);
    in.Int("up_exp", stats.exp);
    in.Int("up_mdl", stats.medals);
    in.Int("up_blt", stats.belts);
    in.Int("up_hata", stats.flags);
    in.Int("up_nlvl", stats.levelAfter);
    in.Int("up_nexp", stats.expAfter);
    in.Int("up_aexp", stats.expGained);
    in.Int("up_bexp", stats.expNeeded);
    in.Int("up_rnk", stats.placing);
    in.Int("up_brnk", stats.placingBeforeLast);
    in.Int("up_dcnt", stats.drawPhase);
    in.Int("up_rtt", stats.thinkTime);
    in.Int("up_sys", stats.yakumanPoints);
    in.Int("up_wseq", stats.winStreak);
    in.Int("up_lseq", stats.loseStreak);
    in.Int("up_mwseq", stats.maxWinStreak);
    in.Int("up_mlseq", stats.maxLoseStreak);
    in.Int("up_wsq2", stats.winStreak2);
    in.Int("up_lsq2", stats.loseStreak2);
    in.Int("up_mwsq2", stats.maxWinStreak2);
    in.Int("up_mlsq2", stats.maxLoseStreak2);
    in.Int("up_mflg", stats.sex);
    in.Int("up_jun", stats.turns);
    in.Int("up_oyj", stats.orderIndex);
    in.Int("up_boyj", stats.spare2);
    in.Int("up_nxt", stats.nextSeat);
    in.Int("up_toi", stats.oppositeSeat);
    in.Int("up_prv", stats.previousSeat);
    in.Ints("up_i2r", stats.relPos);
    in.Ints("up_r2i", stats.seatAt);
}

// The caller has checked meldCount against kMaxMeldsPerSeat, so one call appends at most that many
// melds.
void ReadMeldLog(StateReader& in, CSeatMeldLog& log, int seat, int meldCount) {
    in.Int("tp_psz", log.handCount);
    in.Bool("tp_mzn", log.noCall);
    in.Int("tp_jkz", log.seatWind);
    in.Int("tp_rlv", log.reach);
    in.Int("tp_rps", log.reachDiscardIndex);
    in.Bool("tp_trc", log.reachStickPending);
    in.Bool("tp_ri0", log.drewInIppatsu);
    in.Bool("tp_ri1", log.reachThisTurn);
    in.Int("tp_ftn", log.pendingKind);
    in.Bool("tp_iip", log.ippatsu);
    in.Bool("tp_ioy", log.isDealer);
    in.Bool("tp_flp", log.pao);
    in.Int("tp_ptg", log.paoSeat);
    in.Int("tp_prc", log.trailing[0]);
    in.Int("tp_rit", log.trailing[1]);
    in.Int("tp_rif", log.trailing[2]);
    in.Kinds("tp_fsh", log.tempFuritenKinds);
    in.Kinds("tp_fln", log.ownDiscardKinds);
    // The melds add to those already in the list.
    for (int j = 0; j < meldCount; ++j) {
        // Each meld starts from a default CMentsu; a meld whose record the message lacks is
        // appended as whatever the decode leaves.
        CMentsuMessage meld{CMentsu()};
        in.RecordAt(MeldKey(seat, j), meld);
        log.meldList.push_back(meld.meld);
    }
}

void ReadController(StateReader& in, CComController& controller) {
    in.Int("ts_snm", controller.regularShanten);
    in.Int("ts_spr", controller.sevenPairsShanten);
    in.Int("ts_skk", controller.orphansShanten);
    in.UInt("ts_tsm", controller.counters[0]);
    in.UInt("ts_dsm", controller.counters[1]);
    in.Int("ts_tcn", controller.drawCount);
    in.UInt("ts_cbt", controller.actions);
    in.Bool("ts_nfl", controller.reachFuriten);
    in.Bool("ts_nfs", controller.tempFuriten);
    // Stored in the meld log the controller is bound to.
    in.Int("ts_nmd", controller.meldLog->mode);
    in.Int8s("ts_ppr", controller.kindPresent.data(), controller.kindPresent.size());
    in.Kinds("ts_noc", controller.noDiscardKinds);
    in.Kinds("ts_cnc", controller.reachDiscards);
    in.List("ts_pai", controller.hand);
    // Same seed, decode and copy-back pattern as Position.
    CHandResultMessage result(controller.result);
    in.Record("ts_fix", result);
    controller.result = result.result;

    CComPlayer& player = controller.player;
    in.Int8("ti_md3", player.tileCount);
    in.Int("ti_at", player.ti_at);
    in.Int("ti_ad", player.ti_ad);
    in.Bool("ti_ap", player.ti_ap);
    in.Int("ti_svc", player.lastSuit);
    in.Int("ti_svp", player.lastDrawnKind);
    in.Int("ti_svm", player.classBeforeDraw);
    in.Int("ti_m3s", player.shapeClass);
    in.Int8s("ti_cm3", player.suitRemainders, 4);
    in.Ints("ti_ct", player.ti_ct);
    in.Ints("ti_cd", player.ti_cd);
    in.Bools("ti_cp", player.ti_cp);
    in.Ints("ti_lcs", player.suitCounts);
    in.Ints("ti_sum", player.kindCounts);
    in.Ints("ti_frn", player.ti_frn);
    in.Int8s("ti_nkf", player.kindFlags.data(), player.kindFlags.size());
    // Goes through in.Value so the seat suffix applies, but decodes with BitCodec directly since
    // the reader has no four-bit-set helper.
    BitCodec::GetBitset4(in.Value("ti_tgc"), 0, player.ti_tgc);
    in.Kinds("ti_crn", player.winningTiles);
    in.Kinds("ti_ark", player.reachKanKinds);
}

}  // namespace

int ReadServerGameStateText(std::string_view text, CTableState& table, int& localSeat) {
    MessageDict dict;
    // The view is copied into a std::string for GetStringMap.
    BitCodec::GetStringMap(std::string(text), 0, dict);
    StateReader in(dict);

    // Everything that decides where values go is checked before anything is written.
    int32_t seat = 0;
    // Read with no suffix, since no Seat call has been made yet.
    in.Int("userno", seat);
    if (seat < 0 || seat >= kSeatCount) {
        return STATE_BAD_SEAT;
    }
    std::array<int32_t, kSeatCount> meldCounts{};
    for (int i = 0; i < kSeatCount; ++i) {
        // Read straight from the dictionary because "max" follows the seat number and no suffix
        // can form the key.
        BitCodec::GetInt32(dict[MeldCountKey(i)], 0, meldCounts[i]);
        // A count of 5 or -1 returns here, before anything in the table has changed.
        if (meldCounts[i] < 0 || meldCounts[i] > kMaxMeldsPerSeat) {
            return STATE_BAD_MELD_COUNT;
        }
    }

    // From here on the table is written; no later step refuses the message.
    localSeat = seat;
    table.mode = seat;
    // Created before the reads so ReadController fills a fresh controller; the result is
    // dereferenced without a null check.
    CComController& controller = *table.CreateSeatController(seat);
    ReadTableAndReferee(in, table);
    ReadObserver(in, table.observer);
    // Discards, statistics and meld logs are read in separate passes over the seats, each setting
    // its seat suffix anew.
    for (int i = 0; i < kSeatCount; ++i) {
        in.Seat(i);
        ReadDiscards(in, table.discards[i]);
    }
    for (int i = 0; i < kSeatCount; ++i) {
        in.Seat(i);
        ReadStats(in, table.stats[i]);
    }
    for (int i = 0; i < kSeatCount; ++i) {
        in.Seat(i);
        ReadMeldLog(in, table.melds[i], i, meldCounts[i]);
    }
    // Only the local seat's controller is read, under that seat's suffix.
    in.Seat(seat);
    ReadController(in, controller);
    return STATE_READ;
}

int ReadServerGameState(CTableState& table, int& localSeat) {
    // The search stays within the buffer, so text with no terminator is refused instead of read
    // past the end.
    const void* end = std::memchr(SharedMessageText, 0, kSharedMessageTextBytes);
    if (end == nullptr) {
        return STATE_NOT_TERMINATED;
    }
    // The length stops before the zero byte, so the terminator is not handed to the decoder.
    const auto length = static_cast<std::size_t>(static_cast<const char*>(end) - SharedMessageText);
    return ReadServerGameStateText(std::string_view(SharedMessageText, length), table, localSeat);
}
