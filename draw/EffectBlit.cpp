/*
 * Runs an effect blit from one surface info onto another. EffectBlit checks the operation code and
 * the rate block, then hands over to a named dispatcher or straight to RunLocked. RunLocked locks
 * both surfaces and asks Select which routine of the destination and source type pair to run. It
 * then fills in the colour key for keyed operations and calls the routine. Select turns the pair's
 * table cell into run, skip (0 with nothing drawn) or unsupported (2), and the MMX choice is made
 * again on each blit.
 */
#include "draw/EffectBlit.h"

#include "draw/SurfaceInfo.h"
#include "draw/blit/BlitPairTable.h"
#include "draw/blit/SurfaceView.h"
#include "engine/CpuCapability.h"

namespace {

// SKIP is a success with nothing drawn; UNSUPPORTED becomes return code 2.
enum class Selection { RUN, SKIP, UNSUPPORTED };

// Whether operation 0 has any routine for a source type; other sources draw nothing.
bool IsCopyableSource(int source) {
    for (int destination = 0; destination < kSurfaceTypeCount; ++destination) {
        if (FindBlitCell(static_cast<int>(BlitEffect::Copy), destination, source).listed) {
            return true;
        }
    }
    return false;
}

// The one cell with two routines, the blend at a rate between XRGB8888 surfaces, runs its MMX
// form when the processor has MMX (every x86-64 processor has), else its plain form. The
// processor is asked on every such blit; its capability record keeps the answer.
BlitRoutine SelectBlendRateXRGB8888(const BlitCellLookup& cell) {
    return (CpuCapabilityLevel() & CPU_MMX) != 0 ? cell.routine : cell.withoutMmx;
}

// The routine is picked before the switch, so every RUN case has it, and only a cell with a
// withoutMmx form goes through the MMX check. For Copy, a source type that no destination lists is
// skipped outright and returns 0. A listed source with an unlisted destination is unsupported.
// AlphaBlend never skips. Any other unlisted operation is skipped when both types are equal and
// unsupported otherwise.
Selection Select(int op, int destination, int source, BlitRoutine& routine) {
    const BlitCellLookup cell = FindBlitCell(op, destination, source);
    routine = cell.withoutMmx != nullptr ? SelectBlendRateXRGB8888(cell) : cell.routine;
    switch (static_cast<BlitEffect>(op)) {
        case BlitEffect::Copy:
            if (!IsCopyableSource(source)) {
                return Selection::SKIP;
            }
            return cell.listed ? Selection::RUN : Selection::UNSUPPORTED;
        case BlitEffect::AlphaBlend:
            return cell.listed ? Selection::RUN : Selection::UNSUPPORTED;
        default:
            if (cell.listed) {
                return Selection::RUN;
            }
            return destination == source ? Selection::SKIP : Selection::UNSUPPORTED;
    }
}

bool IsKeyed(int op) {
    switch (static_cast<BlitEffect>(op)) {
        case BlitEffect::ColorKey:
        case BlitEffect::AddColorKey:
        case BlitEffect::SubColorKey:
        case BlitEffect::AddRateColorKey:
        case BlitEffect::SubRateColorKey:
        case BlitEffect::BlendRateColorKey:
        case BlitEffect::BlendTwoRatesColorKey:
            return true;
        default:
            return false;
    }
}

// The locking frame shared by every operation: guards unlock the source, then the
// destination, on every exit, an exception included.
int RunLocked(int op, CSurfaceInfo* source, CSurfaceInfo* destination, BlitPosition* position,
              BlitArguments arguments) {
    // Null arguments are refused before anything is locked.
    if (source == nullptr || destination == nullptr || position == nullptr) {
        return 1;
    }
    // The destination is locked first. If the source lock then fails, destinationGuard still
    // unlocks the destination on that return.
    if (destination->Lock() != 0) {
        return 1;
    }
    SurfaceLockGuard destinationGuard(destination);
    if (source->Lock() != 0) {
        return 1;
    }
    // Guards are destroyed in reverse order, so the source unlocks before the destination.
    SurfaceLockGuard sourceGuard(source);
    BlitRoutine routine = nullptr;
    switch (Select(op, destination->GetType(), source->GetType(), routine)) {
        case Selection::SKIP:
            return 0;
        case Selection::UNSUPPORTED:
            return 2;
        case Selection::RUN:
            break;
    }
    // Keyed operations take their key from the source view, replacing whatever key the caller's
    // arguments held.
    if (IsKeyed(op)) {
        arguments.key = SourceKeyPixel(source->GetView());
    }
    routine(source->GetView(), destination->GetView(), arguments, position);
    return 0;
}

int OpCode(BlitEffect op) {
    return static_cast<int>(op);
}

}  // namespace

// The dispatchers leave the arguments' first field 0. Rate operations pass their rate in the
// second field, and BlendTwoRates passes its second rate in the third.
int DispatchCopy(CSurfaceInfo* source, CSurfaceInfo* destination, BlitPosition* position, NoParam) {
    return RunLocked(OpCode(BlitEffect::Copy), source, destination, position, {});
}

int DispatchAdd(CSurfaceInfo* source, CSurfaceInfo* destination, BlitPosition* position, NoParam) {
    return RunLocked(OpCode(BlitEffect::Add), source, destination, position, {});
}

int DispatchSub(CSurfaceInfo* source, CSurfaceInfo* destination, BlitPosition* position, NoParam) {
    return RunLocked(OpCode(BlitEffect::Sub), source, destination, position, {});
}

int DispatchAddRate(CSurfaceInfo* source, CSurfaceInfo* destination, BlitPosition* position,
                    RateParam record) {
    return RunLocked(OpCode(BlitEffect::AddRate), source, destination, position,
                     {0, record.rate, 0});
}

int DispatchSubRate(CSurfaceInfo* source, CSurfaceInfo* destination, BlitPosition* position,
                    RateParam record) {
    return RunLocked(OpCode(BlitEffect::SubRate), source, destination, position,
                     {0, record.rate, 0});
}

int DispatchAlphaBlend(CSurfaceInfo* source, CSurfaceInfo* destination, BlitPosition* position,
                       NoParam) {
    return RunLocked(OpCode(BlitEffect::AlphaBlend), source, destination, position, {});
}

int DispatchBlendRate(CSurfaceInfo* source, CSurfaceInfo* destination, BlitPosition* position,
                      RateParam record) {
    return RunLocked(OpCode(BlitEffect::BlendRate), source, destination, position,
                     {0, record.rate, 0});
}

int DispatchBlendTwoRates(CSurfaceInfo* source, CSurfaceInfo* destination, BlitPosition* position,
                          TwoRatesParam record) {
    return RunLocked(OpCode(BlitEffect::BlendTwoRates), source, destination, position,
                     {0, record.rate1, record.rate2});
}

int CSurfaceInfo::EffectBlit(int op, CSurfaceInfo* source, BlitPosition* position,
                             EffectRates* rates) {
    // Casting to unsigned turns a negative code huge, so it is refused along with the codes above
    // 17. Codes 11 to 13 are refused too, with the same 1 that a lock failure gives.
    const auto code = static_cast<uint32_t>(op);
    if (code > 17 || (code >= 11 && code <= 13)) {
        return 1;
    }
    const auto effect = static_cast<BlitEffect>(op);
    // Only the low byte of each rate is passed: a rate of 300 (0x12C) becomes 44 (0x2C), and -1
    // becomes 255.
    const auto low = [](int32_t value) { return static_cast<uint8_t>(value & 0xFF); };
    // Codes 6 to 9 and 14 to 17 read the rate block; only these require rates to be non-null.
    const bool readsRate = (code >= 6 && code <= 9) || code >= 14;
    // A rate operation without its parameter block is refused rather than read through null.
    if (readsRate && rates == nullptr) {
        return 1;
    }
    switch (effect) {
        case BlitEffect::Copy:
            return DispatchCopy(source, this, position, {});
        case BlitEffect::Add:
            return DispatchAdd(source, this, position, {});
        case BlitEffect::Sub:
            return DispatchSub(source, this, position, {});
        case BlitEffect::AddRate:
            return DispatchAddRate(source, this, position, {low(rates->rate)});
        case BlitEffect::SubRate:
            return DispatchSubRate(source, this, position, {low(rates->rate)});
        case BlitEffect::AlphaBlend:
            return DispatchAlphaBlend(source, this, position, {});
        case BlitEffect::BlendRate:
            return DispatchBlendRate(source, this, position, {low(rates->rate)});
        case BlitEffect::BlendTwoRates:
            return DispatchBlendTwoRates(source, this, position,
                                         {low(rates->rate), low(rates->rate2)});
        // Codes without a named dispatcher go straight to RunLocked. Their rates are copied only
        // for codes that read them; otherwise the arguments stay default.
        default: {
            BlitArguments arguments;
            if (readsRate) {
                arguments.rate = low(rates->rate);
                arguments.rate2 = low(rates->rate2);
            }
            return RunLocked(op, source, this, position, arguments);
        }
    }
}
