/*
 * Checks how CPUID feature bits become a capability level and that a level is measured only once.
 * The table test feeds CpuLevelFromFeatures fixed probe results. The second test checks that this
 * machine lands on one of the levels the table produces. The last test uses a counting probe to
 * show that a CCpuCapability record keeps its first result, and that the process-wide instance
 * matches a fresh probe of this processor.
 */
#include <gtest/gtest.h>

#include "engine/CpuCapability.h"

namespace {

TEST(CpuCapabilityTest, LevelFromFeatureBits) {
    // These are the standard CPUID leaf 1 EDX bit positions for CMOV, MMX, SSE and SSE2.
    constexpr uint32_t cmov = 1u << 15;
    constexpr uint32_t mmx = 1u << 23;
    constexpr uint32_t sse = 1u << 25;
    constexpr uint32_t sse2 = 1u << 26;
    const struct {
        const char* what;
        CpuIdResult probe;
        int level;
    } rows[] = {
        {"no CPUID", {false, mmx | sse | sse2}, 1},
        {"CPUID only", {true, 0}, 2},
        {"CMOV without MMX", {true, cmov}, 3},
        {"SSE without MMX counts for nothing", {true, sse | sse2}, 2},
        {"MMX", {true, mmx}, 4},
        {"MMX and CMOV", {true, mmx | cmov}, 4},
        {"MMX and SSE", {true, mmx | sse}, 12},
        {"MMX and SSE2 without SSE", {true, mmx | sse2}, 20},
        {"MMX, SSE and SSE2", {true, mmx | sse | sse2 | cmov}, 28},
    };
    // The levels add up: MMX gives 4, SSE adds 8 and SSE2 adds 16, so MMX, SSE and SSE2 give 4 + 8
    // + 16 = 28. CMOV counts only without MMX, and SSE bits count only with MMX.
    for (const auto& row : rows) EXPECT_EQ(CpuLevelFromFeatures(row.probe), row.level) << row.what;
}

TEST(CpuCapabilityTest, ThisProcessorIsOneOfTheLevels) {
    const int level = CpuLevelFromFeatures(ProbeCpuId());
    // These seven values are exactly the levels the table above produces.
    EXPECT_TRUE(level == 1 || level == 2 || level == 3 || level == 4 || level == 12 ||
                level == 20 || level == 28)
        << level;
}

}  // namespace

namespace {

int probeCalls = 0;

CpuIdResult CountingProbe() {
    ++probeCalls;
    return CpuIdResult{true, (1u << 23) | (1u << 26)};
}

TEST(CpuCapabilityTest, LevelIsMeasuredOnceAndKept) {
    CCpuCapability record;
    probeCalls = 0;
    // MMX plus SSE2 gives 4 + 16 = 20. The second call returns the kept value without probing, so
    // the count stays 1.
    EXPECT_EQ(record.GetLevel(CountingProbe), 20);
    EXPECT_EQ(record.GetLevel(CountingProbe), 20);
    EXPECT_EQ(probeCalls, 1);
    EXPECT_EQ(CpuCapabilityLevel(), CpuLevelFromFeatures(ProbeCpuId()));
    // The count is still 1 after this line, so the instance's level is also kept and the counting
    // probe passed here is never called.
    EXPECT_EQ(CpuCapabilityLevel(), CCpuCapability::Instance()->GetLevel(CountingProbe));
    EXPECT_EQ(probeCalls, 1);
}

}  // namespace
