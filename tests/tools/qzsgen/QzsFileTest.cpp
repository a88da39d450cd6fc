/*
 * Checks the generated problem file qzs.dat, which is loaded once per suite from the working
 * directory into a shared byte vector. Each 48-byte record is read two ways: ReadRaw pulls tiles,
 * melds and indicators straight from fixed offsets for LegalityFault to judge, while CQuestionHand
 * decodes the same bytes and evaluates the hand. Records that pass every check are tallied into
 * one of two pools split at PROBLEM_FIRST_POOL_SIZE, and the pool figures are then bounded. A
 * second test reruns the generator with the same seed and expects an identical file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "data/QuestionHand.h"
#include "mahjong/HandResult.h"

namespace {

using Record = std::array<std::uint8_t, 48>;

// Returns the whole file, or an empty vector when it cannot be opened.
std::vector<std::uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                     std::istreambuf_iterator<char>());
}

// What one record says, read straight from its bytes (not through the decoder).
struct RawHand {
    std::vector<int> concealed;
    std::vector<std::vector<int>> melds;
    std::vector<int> sources;
    std::vector<int> dora;
    std::vector<int> ura;
};

// Layout as read here: byte 0 winning tile, 1 riichi, 2 to 17 concealed tiles, 18 to 33 four meld
// slots of four bytes, 34 two source bits per meld, 35 situation flags, 36 and 37 winds, 38 to 42
// dora and 43 to 47 ura indicators; 0xFF marks an empty slot.
RawHand ReadRaw(const Record& r) {
    RawHand raw;
    for (int i = 2; i < 18; ++i) {
        if (r[i] != 0xFF) {
            raw.concealed.push_back(r[i]);
        }
    }
    // Melds stop at the first slot whose first byte is 0xFF; a three-tile meld leaves its fourth
    // byte empty.
    for (int s = 0; s < 4 && r[18 + 4 * s] != 0xFF; ++s) {
        std::vector<int> meld;
        for (int i = 0; i < 4; ++i) {
            if (r[18 + 4 * s + i] != 0xFF) {
                meld.push_back(r[18 + 4 * s + i]);
            }
        }
        raw.melds.push_back(meld);
        // Meld s takes bits 2s and 2s+1 of byte 34; LegalityFault treats source 0 as a meld that
        // was not called.
        raw.sources.push_back((r[34] >> (2 * s)) & 3);
    }
    for (int i = 0; i < 5; ++i) {
        if (r[38 + i] != 0xFF) raw.dora.push_back(r[38 + i]);
        if (r[43 + i] != 0xFF) raw.ura.push_back(r[43 + i]);
    }
    return raw;
}

// Returns an empty text when the record is a legal hand in a legal situation, else why not.
std::string LegalityFault(const Record& r, const RawHand& raw) {
    // seen counts each full byte value, so a physical tile may appear only once; kinds counts the
    // low six bits, so copies of one kind add up.
    std::array<int, 256> seen{};
    std::array<int, 34> kinds{};
    auto use = [&](int tile) {
        ++seen[tile];
        if ((tile & 63) < 34) ++kinds[tile & 63];
    };
    for (int t : raw.concealed) use(t);
    for (const auto& meld : raw.melds)
        for (int t : meld) use(t);
    for (int t : raw.dora) use(t);
    for (int t : raw.ura) use(t);
    for (int tile = 0; tile < 256; ++tile) {
        if (seen[tile] > 1) return "a physical tile used twice";
        if (seen[tile] && (tile & 63) >= 34) return "a tile outside kinds 0..33";
    }
    for (int k = 0; k < 34; ++k) {
        if (kinds[k] > 4) return "more than four of a kind";
    }
    int tiles = static_cast<int>(raw.concealed.size());
    int quads = 0;
    bool open = false;
    // Every meld adds three tiles even when it is a quad, so two melds and eight concealed tiles
    // make the required fourteen.
    for (std::size_t m = 0; m < raw.melds.size(); ++m) {
        const auto& meld = raw.melds[m];
        if (meld.size() == 4) {
            ++quads;
            for (int t : meld)
                if ((t & 63) != (meld[0] & 63)) return "a quad of mixed kinds";
        } else if (meld.size() == 3) {
            if (raw.sources[m] == 0) return "a declared three-tile meld that was not called";
            std::array<int, 3> k = {meld[0] & 63, meld[1] & 63, meld[2] & 63};
            std::sort(k.begin(), k.end());
            const bool triplet = k[0] == k[2];
            // A run needs a kind below 27, all three in one block of nine and consecutive; kinds
            // 7, 8, 9 fail because 7/9 is 0 but 9/9 is 1.
            const bool run =
                k[0] < 27 && k[0] / 9 == k[2] / 9 && k[1] == k[0] + 1 && k[2] == k[0] + 2;
            if (!triplet && !run) return "a meld that is no triplet or run";
        } else {
            return "a meld of fewer than three tiles";
        }
        open = open || raw.sources[m] != 0;
        tiles += 3;
    }
    if (tiles != 14) return "not fourteen tiles";
    if (std::find(raw.concealed.begin(), raw.concealed.end(), r[0]) == raw.concealed.end()) {
        return "winning tile not among the concealed tiles";
    }
    const int riichi = r[1];
    const std::uint8_t flags = r[35];
    const bool ippatsu = flags & 1, tsumo = flags & 2, chankan = flags & 4, rinshan = flags & 8;
    const bool houtei = flags & 16, haitei = flags & 32, firstTurn = flags & 64;
    if (riichi > 2) return "riichi byte outside 0..2";
    if (riichi && open) return "riichi with an open hand";
    if (ippatsu && !riichi) return "ippatsu without riichi";
    if (haitei && !tsumo) return "haitei without tsumo";
    if (houtei && tsumo) return "houtei with tsumo";
    if (rinshan && (!tsumo || quads == 0)) return "rinshan without tsumo after a quad";
    if (chankan && tsumo) return "chankan with tsumo";
    if (firstTurn && !raw.melds.empty()) return "first-turn win after a call";
    // The booleans add as 0 or 1, so this counts how many of the five situations are set.
    if (chankan + rinshan + houtei + haitei + firstTurn > 1)
        return "two last-tile situations at once";
    // The robbed kind must appear exactly once among all tiles used, indicators included.
    if (chankan && kinds[r[0] & 63] != 1)
        return "robbed quad whose kind is held or shown elsewhere";
    if (r[36] < 27 || r[36] > 30 || r[37] < 27 || r[37] > 30) return "wind outside East..North";
    if (raw.dora.empty()) return "no dora indicator";
    if (raw.ura.size() != raw.dora.size()) return "ura indicators not as many as dora indicators";
    // One indicator plus one per quad: a hand with two quads needs three dora and three ura
    // indicators.
    if (static_cast<int>(raw.dora.size()) != 1 + quads)
        return "indicators not one plus one per quad";
    return "";
}

// Tallies of the records that passed, per pool; Print writes them to stdout so the mix can be
// inspected.
struct PoolFigures {
    int records = 0;
    std::map<int, int> classes;
    std::map<int, int> fu;
    int closed = 0, tsumo = 0, dealer = 0, riichi = 0, red = 0, quads = 0, yakuman = 0;
    long fuSum = 0, hanSum = 0;

    void Print(const char* name) const {
        std::printf(
            "%s: %d records; closed %d, tsumo %d, dealer %d, riichi %d, red five %d, quad %d\n",
            name, records, closed, tsumo, dealer, riichi, red, quads);
        std::printf("  score classes:");
        for (const auto& [c, n] : classes) std::printf(" %d:%d", c, n);
        std::printf("\n  fu:");
        for (const auto& [f, n] : fu) std::printf(" %d:%d", f, n);
        std::printf("\n  mean fu %.1f, mean han %.2f\n", double(fuSum) / records,
                    double(hanSum) / records);
    }
};

class QzsFile : public testing::Test {
protected:
    static void SetUpTestSuite() { s_bytes = ReadFile("qzs.dat"); }
    static std::vector<std::uint8_t> s_bytes;
};

std::vector<std::uint8_t> QzsFile::s_bytes;

TEST_F(QzsFile, EveryRecordIsALegalScoredHandAndThePoolsAreMixed) {
    ASSERT_FALSE(s_bytes.empty()) << "qzs.dat is missing from the working directory";
    ASSERT_EQ(0u, s_bytes.size() % 48);
    const int count = static_cast<int>(s_bytes.size() / 48);
    // At least 10000 records beyond the first pool, so the second pool can meet its own minimum.
    ASSERT_GE(count, PROBLEM_FIRST_POOL_SIZE + 10000);

    PoolFigures pools[2];
    int faults = 0;
    for (int i = 0; i < count; ++i) {
        Record r;
        std::copy(s_bytes.begin() + 48 * i, s_bytes.begin() + 48 * i + 48, r.begin());
        const RawHand raw = ReadRaw(r);
        const std::string fault = LegalityFault(r, raw);
        CQuestionHand hand;
        CHandResult result;
        const int decoded = hand.LoadProblemRecord(r.data());
        // Evaluate runs only on a decoded record; -1 marks that it was skipped.
        const int evaluated = decoded == PROBLEM_OK ? hand.Evaluate(result) : -1;
        const bool yaku = (result.yaku >> 4) != 0 && result.han > 0;
        const bool scored = result.scalias >= 1 && result.scalias <= 28 && result.scalias != 16;
        // A record faults on any legality problem, a decode or evaluation failure, no yaku, a
        // score class outside 1 to 28 or equal to 16, or more than 110 fu.
        if (!fault.empty() || decoded != PROBLEM_OK || evaluated != 0 || !yaku || !scored ||
            result.fu > 110) {
            // Only the first ten faults are reported in detail, but all are counted and none are
            // tallied.
            if (++faults <= 10) {
                ADD_FAILURE() << "record " << i << ": " << (fault.empty() ? "" : fault)
                              << " decoded " << decoded << " evaluated " << evaluated << " class "
                              << result.scalias << " fu " << result.fu;
            }
            continue;
        }
        PoolFigures& pool = pools[i < PROBLEM_FIRST_POOL_SIZE ? 0 : 1];
        ++pool.records;
        ++pool.classes[result.scalias];
        ++pool.fu[result.fu];
        pool.fuSum += result.fu;
        pool.hanSum += result.han;
        bool open = false;
        for (int source : raw.sources) open = open || source != 0;
        bool red = false;
        // Tile values 4, 13 and 22 count as red; indicators are not checked.
        for (int t : raw.concealed) red = red || t == 4 || t == 13 || t == 22;
        for (const auto& meld : raw.melds)
            for (int t : meld) red = red || t == 4 || t == 13 || t == 22;
        bool quad = false;
        for (const auto& meld : raw.melds) quad = quad || meld.size() == 4;
        pool.closed += open ? 0 : 1;
        pool.tsumo += (r[35] & 2) ? 1 : 0;
        // Byte 37 equal to 27 counts as dealer, and score class 21 or above counts as yakuman.
        pool.dealer += r[37] == 27 ? 1 : 0;
        pool.riichi += r[1] != 0 ? 1 : 0;
        pool.red += red ? 1 : 0;
        pool.quads += quad ? 1 : 0;
        pool.yakuman += result.scalias >= 21 ? 1 : 0;
    }
    EXPECT_EQ(0, faults);
    pools[0].Print("first pool");
    pools[1].Print("second pool");

    // The first pool: every score class below yakuman that a hand can reach is there in
    // numbers; closed and open, ron and tsumo, dealer and child, riichi, red fives and quads
    // all appear as in play; yakuman stay rare.
    const PoolFigures& first = pools[0];
    // Faulty records are never tallied, so this also proves that the first pool had none.
    ASSERT_EQ(PROBLEM_FIRST_POOL_SIZE, first.records);
    // Classes 9 and 16 are not required here; a class with no hands reads as 0.
    for (int scoreClass : {1, 2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13, 14, 15, 17, 18, 19, 20}) {
        const auto it = first.classes.find(scoreClass);
        EXPECT_GE(it == first.classes.end() ? 0 : it->second, 100) << "score class " << scoreClass;
    }
    const double n = first.records;
    EXPECT_GT(first.closed / n, 0.3);
    EXPECT_LT(first.closed / n, 0.8);
    EXPECT_GT(first.tsumo / n, 0.2);
    EXPECT_LT(first.tsumo / n, 0.6);
    EXPECT_GT(first.dealer / n, 0.15);
    EXPECT_GT(first.riichi / n, 0.2);
    EXPECT_GT(first.red / n, 0.1);
    EXPECT_GT(first.quads / n, 0.02);
    EXPECT_GT(first.yakuman, 0);
    EXPECT_LT(first.yakuman / n, 0.01);

    // The second pool is harder: more fu and more quads than the first.
    const PoolFigures& second = pools[1];
    EXPECT_GE(second.records, 10000);
    // The second pool's mean fu must beat the first's by more than 5, and its quad rate must
    // exceed twice the first's.
    EXPECT_GT(double(second.fuSum) / second.records, double(first.fuSum) / first.records + 5);
    EXPECT_GT(second.quads / double(second.records), 2 * first.quads / n);
}

TEST_F(QzsFile, TheSameSeedWritesTheSameFile) {
    const std::string copy = testing::TempDir() + "qzs_again.dat";
    // Runs the generator with the build's seed into a temporary file, discarding its stdout.
    const std::string command =
        std::string(QZSGEN_PATH) + " " + copy + " " + QZS_SEED + " > /dev/null";
    ASSERT_EQ(0, std::system(command.c_str()));
    // Every user of an installed copy reads it.
    struct stat info {};
    ASSERT_EQ(stat(copy.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    const std::vector<std::uint8_t> again = ReadFile(copy);
    // The copy is removed before the comparison, so a mismatch leaves no file behind.
    std::remove(copy.c_str());
    EXPECT_TRUE(again == s_bytes) << "qzsgen gave a different file for seed " << QZS_SEED;
}

}  // namespace
