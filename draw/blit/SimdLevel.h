#pragma once

// The widest vector instructions the fast rows may use. SSE2 is part of every x86-64
// processor; AVX2 rows are taken only where the processor has AVX2, asked once at run time.
// Tests lower the level to hold the rows of each level to the generic path.
enum class SimdLevel { SSE2 = 0, AVX2 = 1 };

// The level the fast rows use now: the processor's own unless lowered.
SimdLevel BlitSimdLevel();
// Sets the level, capped at the processor's.
void SetBlitSimdLevel(SimdLevel level);
// What the processor offers.
SimdLevel ProcessorSimdLevel();
