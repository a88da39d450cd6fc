#pragma once

#include <cstdint>

// Fixed-point trigonometry for rotation and circular motion.
struct TrigTables {
    // cos(i * 2pi / 512) in 16.16, truncated toward zero: 512 steps per turn.
    int32_t cosine[512];
    // atan(i / 256) in units of 1/65536 turn (a right angle is 16384), truncated toward zero.
    int16_t arctangent[256];
};

// Fills both tables in index order, cosines first.
void BuildTrigTables(TrigTables& tables);

// The process-wide tables, filled during static initialisation (or by the first caller
// that runs before that).
const TrigTables& GetTrigTables();
