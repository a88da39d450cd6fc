// qzsgen: writes the problem file "qzs.dat" from a seed.
//
//   qzsgen OUTPUT [SEED]
//
// The first 49,554 records are the first pool: a broad mix of winning hands whose score
// classes follow fixed shares. The rest, the second pool, holds harder hands (many fu parts,
// quads, high han, several readings), easiest first. The same seed gives the same file.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "data/QuestionHand.h"
#include "mahjong/Scoring.h"
#include "platform/Files.h"
#include "tools/qzsgen/ProblemGenerator.h"

namespace {

constexpr int kSecondPoolSize = 12000;
constexpr int kWorkers = 2;
// The second pool takes hands at least this hard.
constexpr int kSecondPoolDifficulty = 5;
constexpr int kSecondPoolYakumanLimit = 200;

// Records of the first pool by score class (class 1 takes what is left). The classes that
// only many fu reach (1 han 70 and 90 fu, 2 han 70 to 110 fu) are rare in play and rare
// here; 1 han 110 fu needs more fu than one han leaves room for, and 16 is never produced.
constexpr std::array<int, SCORE_CLASS_COUNT> kFirstPoolWeights = {
    0,  // 0 no value: never
    0,  // 1: the rest
    5000, 2400, 5800, 400, 3800, 150,  2700, 0,    3300, 700,
    3300, 250,  1800, 150, 0,    7400, 3100, 1600, 700,  // mangan .. sanbaiman
    140,  10,   0,    0,   0,    0,    0,    0,          // yakuman
};

constexpr std::array<int, STYLE_COUNT> kStyleWeights = {
    300,  // common
    140,  // all simples
    80,   // flush
    140,  // value triplet
    40,   // all triplets
    50,   // outside
    40,   // three colours
    40,   // straight
    40,   // twin sequences
    90,   // high fu
    40,   // seven pairs
    1,    // thirteen orphans
    20,   // honours
};

struct Share {
    std::array<int, SCORE_CLASS_COUNT> firstPool{};
    int secondPool = 0;
    int secondPoolYakuman = 0;
};

struct Accepted {
    std::array<std::uint8_t, PROBLEM_RECORD_SIZE> record;
    int scoreClass;
    int fu;
    int difficulty;
};

struct WorkerOutput {
    std::vector<Accepted> firstPool;
    std::vector<Accepted> secondPool;
    long attempts = 0;
};

// Picks styles by their weight times how often they have lately given a hand that is still
// wanted, so that the rare classes do not cost millions of deals.
class CStylePicker {
public:
    CStylePicker() {
        for (auto& row : m_hits) {
            row.fill(1);
        }
        m_deals.fill(SCORE_CLASS_COUNT);
        m_hard.fill(1);
    }

    HandStyle Pick(CSeededRandom& random, const Share& share) {
        // The weights change slowly; they are worked out again every few deals.
        if (m_sinceUpdate++ % 32 == 0) {
            Update(share);
        }
        double pick = static_cast<double>(random.Next() >> 11) / 9007199254740992.0 * m_total;
        for (int style = 0; style < STYLE_COUNT; ++style) {
            if (pick < m_weight[style]) {
                return static_cast<HandStyle>(style);
            }
            pick -= m_weight[style];
        }
        return STYLE_COMMON;
    }

    void Dealt(HandStyle style, int scoreClass, bool hard) {
        ++m_deals[style];
        if (scoreClass > 0) {
            ++m_hits[style][scoreClass];
        }
        m_hard[style] += hard ? 1 : 0;
    }

private:
    void Update(const Share& share) {
        m_total = 0;
        for (int style = 0; style < STYLE_COUNT; ++style) {
            double useful = 0;
            for (int c = 0; c < SCORE_CLASS_COUNT; ++c) {
                useful += share.firstPool[c] > 0 ? m_hits[style][c] : 0;
            }
            useful += share.secondPool > 0 ? m_hard[style] : 0;
            m_weight[style] = kStyleWeights[style] * useful / m_deals[style];
            m_total += m_weight[style];
        }
    }

    std::array<double, STYLE_COUNT> m_weight{};
    double m_total = 0;
    int m_sinceUpdate = 0;
    std::array<std::array<double, SCORE_CLASS_COUNT>, STYLE_COUNT> m_hits{};
    std::array<double, STYLE_COUNT> m_deals{};
    std::array<double, STYLE_COUNT> m_hard{};
};

void RunWorker(std::uint64_t seed, Share share, WorkerOutput& out) {
    CSeededRandom random(seed);
    int firstLeft = 0;
    for (int count : share.firstPool) {
        firstLeft += count;
    }
    // After this many tries a class that will not fill takes any hand of another class.
    const long relaxAfter = 40L * (firstLeft + share.secondPool) + 200000;
    ProblemCandidate candidate;
    CStylePicker picker;
    while (firstLeft > 0 || share.secondPool > 0) {
        ++out.attempts;
        const HandStyle style = picker.Pick(random, share);
        if (!GenerateProblem(random, style, candidate)) {
            picker.Dealt(style, 0, false);
            continue;
        }
        const int scoreClass = candidate.result.scalias;
        const Accepted accepted{candidate.record, scoreClass, candidate.result.fu,
                                ProblemDifficulty(candidate)};
        picker.Dealt(style, scoreClass,
                     accepted.difficulty >= kSecondPoolDifficulty && scoreClass < SCORE_YAKUMAN);
        if (share.firstPool[scoreClass] > 0 ||
            (out.attempts > relaxAfter && firstLeft > 0 && scoreClass < SCORE_YAKUMAN)) {
            if (share.firstPool[scoreClass] > 0) {
                --share.firstPool[scoreClass];
            } else {
                // Take the place of the class that would not fill.
                for (int& left : share.firstPool) {
                    if (left > 0) {
                        --left;
                        break;
                    }
                }
            }
            --firstLeft;
            out.firstPool.push_back(accepted);
            continue;
        }
        const bool yakuman = scoreClass >= SCORE_YAKUMAN;
        if (share.secondPool > 0 && accepted.difficulty >= kSecondPoolDifficulty &&
            (!yakuman || share.secondPoolYakuman > 0)) {
            --share.secondPool;
            share.secondPoolYakuman -= yakuman ? 1 : 0;
            out.secondPool.push_back(accepted);
        }
    }
}

std::array<int, SCORE_CLASS_COUNT> FirstPoolQuotas() {
    std::array<int, SCORE_CLASS_COUNT> quotas = kFirstPoolWeights;
    int used = 0;
    for (int count : quotas) {
        used += count;
    }
    quotas[1] = PROBLEM_FIRST_POOL_SIZE - used;
    return quotas;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: qzsgen OUTPUT [SEED]\n");
        return 2;
    }
    const std::string output = argv[1];
    const std::uint64_t seed = argc == 3 ? std::strtoull(argv[2], nullptr, 10) : 20261214u;

    const std::array<int, SCORE_CLASS_COUNT> quotas = FirstPoolQuotas();
    std::array<Share, kWorkers> shares{};
    for (int c = 0; c < SCORE_CLASS_COUNT; ++c) {
        for (int w = 0; w < kWorkers; ++w) {
            shares[w].firstPool[c] = quotas[c] / kWorkers + (w < quotas[c] % kWorkers ? 1 : 0);
        }
    }
    for (int w = 0; w < kWorkers; ++w) {
        shares[w].secondPool =
            kSecondPoolSize / kWorkers + (w < kSecondPoolSize % kWorkers ? 1 : 0);
        shares[w].secondPoolYakuman = kSecondPoolYakumanLimit / kWorkers;
    }
    std::array<WorkerOutput, kWorkers> outputs;
    std::vector<std::thread> threads;
    for (int w = 0; w < kWorkers; ++w) {
        threads.emplace_back(RunWorker, seed * 1000003u + static_cast<std::uint64_t>(w), shares[w],
                             std::ref(outputs[w]));
    }
    for (std::thread& thread : threads) {
        thread.join();
    }

    std::vector<Accepted> firstPool;
    std::vector<Accepted> secondPool;
    long attempts = 0;
    for (const WorkerOutput& out : outputs) {
        firstPool.insert(firstPool.end(), out.firstPool.begin(), out.firstPool.end());
        secondPool.insert(secondPool.end(), out.secondPool.begin(), out.secondPool.end());
        attempts += out.attempts;
    }
    // The first pool in random order; the second from easier to harder, since the drill
    // asks later records of it more often.
    CSeededRandom shuffle(seed ^ 0x5DEECE66Dull);
    for (int i = static_cast<int>(firstPool.size()) - 1; i > 0; --i) {
        std::swap(firstPool[i], firstPool[shuffle.Below(i + 1)]);
    }
    std::stable_sort(
        secondPool.begin(), secondPool.end(),
        [](const Accepted& a, const Accepted& b) { return a.difficulty < b.difficulty; });

    std::vector<std::uint8_t> image;
    image.reserve((firstPool.size() + secondPool.size()) * PROBLEM_RECORD_SIZE);
    for (const std::vector<Accepted>* pool : {&firstPool, &secondPool}) {
        for (const Accepted& accepted : *pool) {
            image.insert(image.end(), accepted.record.begin(), accepted.record.end());
        }
    }
    // Data files are read by every user of an installed copy.
    if (platform::ReplaceFile(platform::FromNativePath(output), image.data(), image.size(), nullptr,
                              platform::READABLE_BY_ALL) != platform::REPLACE_OK) {
        std::fprintf(stderr, "qzsgen: cannot write %s\n", output.c_str());
        return 1;
    }
    std::printf("qzsgen: %zu + %zu records from %ld dealt hands\n", firstPool.size(),
                secondPool.size(), attempts);
    return 0;
}
