#pragma once

#include <cstdint>

// Processor feature levels: 1 no CPUID; 2 CPUID without MMX (3 with CMOV); 4 MMX, plus 8
// with SSE and 16 with SSE2. Consumers test the value 4 for MMX.
enum CpuCapabilityBits : int {
    CPU_NO_CPUID = 1,
    CPU_CPUID = 2,
    CPU_CMOV = 1,
    CPU_MMX = 4,
    CPU_SSE = 8,
    CPU_SSE2 = 16,
};

// What the processor reports: whether CPUID exists and EDX of CPUID function 1.
struct CpuIdResult {
    bool hasCpuid;
    uint32_t edx;
};

// The level for a probe result.
int CpuLevelFromFeatures(const CpuIdResult& probe);

// Asks this processor.
CpuIdResult ProbeCpuId();

// The measured level, kept once measured (singleton).
class CCpuCapability {
public:
    static CCpuCapability* Instance();
    static void Destroy();
    virtual ~CCpuCapability() = default;

    // The kept level; the first call measures it with the probe.
    virtual int GetLevel(CpuIdResult (*probe)() = ProbeCpuId);

private:
    int m_level = 0;
};

// The processor's feature level; bit 2 (value 4) tells MMX.
int CpuCapabilityLevel();
