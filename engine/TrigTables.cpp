/*
 * Builds fixed-point cosine and arctangent tables once and hands out one shared copy; a
 * namespace-scope reference forces the build during static initialisation.
 */
#include "engine/TrigTables.h"

#include <cmath>
#include <numbers>

void BuildTrigTables(TrigTables& tables) {
    for (int i = 0; i < 512; ++i) {
        // Example: i = 128 is a quarter turn, whose tiny floating cosine truncates to 0.
        tables.cosine[i] =
            static_cast<int32_t>(std::cos(i * 2.0 * std::numbers::pi / 512.0) * 65536.0);
    }
    for (int i = 0; i < 256; ++i) {
        // i / 256 stays below 1, so entries stay below an eighth turn (8192).
        tables.arctangent[i] =
            static_cast<int16_t>(std::atan(i / 256.0) * 32768.0 / std::numbers::pi);
    }
}

const TrigTables& GetTrigTables() {
    // The function-local static builds the tables exactly once, whichever caller comes first.
    static const TrigTables tables = [] {
        TrigTables built;
        BuildTrigTables(built);
        return built;
    }();
    return tables;
}

namespace {

// Fills the tables before the program's entry, as the engine promises.
const TrigTables& filledAtStart = GetTrigTables();

}  // namespace
