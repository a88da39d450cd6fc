/*
 * Turns EDX of CPUID function 1 into the engine's feature-level bits. A singleton caches the level
 * and measures it on the first GetLevel call; CpuCapabilityLevel probes directly when no instance
 * exists.
 */
#include "engine/CpuCapability.h"

#include "engine/Singleton.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

int CpuLevelFromFeatures(const CpuIdResult& probe) {
    if (!probe.hasCpuid) return CPU_NO_CPUID;
    constexpr uint32_t kCmov = 1u << 15;
    constexpr uint32_t kMmx = 1u << 23;
    constexpr uint32_t kSse = 1u << 25;
    constexpr uint32_t kSse2 = 1u << 26;
    // Without MMX the SSE bits are not consulted; for example, EDX with only CMOV set gives 2 | 1
    // = 3.
    if ((probe.edx & kMmx) == 0) return CPU_CPUID | ((probe.edx & kCmov) != 0 ? CPU_CMOV : 0);
    // With MMX the CPUID and CMOV bits are dropped: MMX, SSE and SSE2 together give 4 | 8 | 16 =
    // 28.
    int level = CPU_MMX;
    if ((probe.edx & kSse) != 0) level |= CPU_SSE;
    if ((probe.edx & kSse2) != 0) level |= CPU_SSE2;
    return level;
}

CpuIdResult ProbeCpuId() {
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0;
    unsigned ebx = 0;
    unsigned ecx = 0;
    unsigned edx = 0;
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return CpuIdResult{false, 0};
    return CpuIdResult{true, edx};
#else
    return CpuIdResult{false, 0};
#endif
}

CCpuCapability* CCpuCapability::Instance() {
    return CSingleton<CCpuCapability>::Instance();
}

void CCpuCapability::Destroy() {
    CSingleton<CCpuCapability>::Destroy();
}

int CCpuCapability::GetLevel(CpuIdResult (*probe)()) {
    // Every level is at least 1, so 0 marks only the unmeasured state and the probe runs once.
    if (m_level == 0) {
        m_level = CpuLevelFromFeatures(probe());
    }
    return m_level;
}

int CpuCapabilityLevel() {
    CCpuCapability* record = CCpuCapability::Instance();
    return record != nullptr ? record->GetLevel() : CpuLevelFromFeatures(ProbeCpuId());
}
