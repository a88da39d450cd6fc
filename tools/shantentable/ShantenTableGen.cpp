// Writes the C++ source of the shanten table: the distances of every group of at most
// kTabledGroupTilesMax tiles, walked kind by kind with the walk of each prefix shared by every
// group that starts with it, stored as one-byte ids into the list of distinct distances.
//
//   shantentable OUTPUT.cpp

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "mahjong/GroupDistances.h"
#include "mahjong/ShantenTable.h"
#include "mahjong/Tile.h"

namespace {

constexpr int kTilesOfAKind = 4;
constexpr int kBase = kTilesOfAKind + 1;
constexpr int kBytesPerLine = 64;

class CTableMaker {
public:
    // Ids of every group of `kinds` kinds; 0 for the groups over the tile limit.
    std::vector<unsigned char> Ids(int kinds, bool sequences, int indexCount) {
        std::vector<unsigned char> ids(static_cast<size_t>(indexCount), 0);
        m_kinds = kinds;
        m_sequences = sequences;
        m_ids = &ids;
        Walk(FirstGroupDistanceStates(), 0, kTabledGroupTilesMax, 0, 1);
        return ids;
    }

    // The distinct distances by id, id 0 unused; false when they do not fit the id range.
    bool Values(std::vector<std::uint64_t>& values) const {
        values.assign(kGroupDistanceIdCount, 0);
        for (const auto& [packed, id] : m_idOf) values[static_cast<size_t>(id)] = packed;
        return m_overflow == false;
    }

private:
    void Walk(const GroupDistanceStates& states, int kind, int tilesLeft, int index, int weight) {
        if (kind == m_kinds) {
            (*m_ids)[static_cast<size_t>(index)] = IdOf(PackGroupDistances(states));
            return;
        }
        GroupDistanceStates next;
        for (int held = 0; held <= kTilesOfAKind && held <= tilesLeft; ++held) {
            StepGroupDistances(states, held, m_sequences && kind <= kLastSequenceStart, next);
            Walk(next, kind + 1, tilesLeft - held, index + held * weight, weight * kBase);
        }
    }

    unsigned char IdOf(std::uint64_t packed) {
        auto found = m_idOf.find(packed);
        if (found == m_idOf.end()) {
            const int id = static_cast<int>(m_idOf.size()) + 1;
            if (id >= kGroupDistanceIdCount) {
                m_overflow = true;
                return 0;
            }
            found = m_idOf.emplace(packed, id).first;
        }
        return static_cast<unsigned char>(found->second);
    }

    int m_kinds = 0;
    bool m_sequences = false;
    std::vector<unsigned char>* m_ids = nullptr;
    std::map<std::uint64_t, int> m_idOf;
    bool m_overflow = false;
};

// The bytes as one string literal of three-digit octal escapes, a line of them at a time.
bool WriteIds(std::FILE* out, const char* name, const char* size,
              const std::vector<unsigned char>& ids) {
    if (std::fprintf(out, "alignas(64) const unsigned char %s[%s + 1] =\n", name, size) < 0) {
        return false;
    }
    for (size_t at = 0; at < ids.size(); at += kBytesPerLine) {
        std::string line = "    \"";
        for (size_t i = at; i < ids.size() && i < at + kBytesPerLine; ++i) {
            char escape[5];
            std::snprintf(escape, sizeof escape, "\\%03o", ids[i]);
            line += escape;
        }
        line += "\"\n";
        if (std::fputs(line.c_str(), out) < 0) return false;
    }
    return std::fputs("    ;\n\n", out) >= 0;
}

bool WriteSource(std::FILE* out, const std::vector<unsigned char>& suits,
                 const std::vector<unsigned char>& honours,
                 const std::vector<std::uint64_t>& values) {
    if (std::fputs("// Made by the shantentable tool at build time.\n"
                   "#include \"mahjong/ShantenTable.h\"\n\n",
                   out) < 0 ||
        !WriteIds(out, "kSuitDistanceIds", "kSuitIndexCount", suits) ||
        !WriteIds(out, "kHonourDistanceIds", "kHonourIndexCount", honours) ||
        std::fputs("const std::uint64_t kGroupDistanceValues[kGroupDistanceIdCount] = {\n", out) <
            0) {
        return false;
    }
    for (std::uint64_t value : values) {
        if (std::fprintf(out, "    0x%016" PRIx64 "u,\n", value) < 0) return false;
    }
    return std::fputs("};\n", out) >= 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: shantentable OUTPUT.cpp\n");
        return 2;
    }
    CTableMaker maker;
    const std::vector<unsigned char> suits = maker.Ids(kSuitKindCount, true, kSuitIndexCount);
    const std::vector<unsigned char> honours =
        maker.Ids(kHonourKindCount, false, kHonourIndexCount);
    std::vector<std::uint64_t> values;
    if (!maker.Values(values)) {
        std::fprintf(stderr, "shantentable: more distinct distances than one-byte ids\n");
        return 1;
    }
    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::fprintf(stderr, "shantentable: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    const bool written = WriteSource(out, suits, honours, values);
    if (std::fclose(out) != 0 || !written) {
        std::fprintf(stderr, "shantentable: cannot write %s\n", argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
