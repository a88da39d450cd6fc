#pragma once

#include <type_traits>

#include "draw/blit/BlitRecords.h"

struct BlitPosition;
struct SurfaceView;

// The record type a routine takes: NoParam for (source, destination, position), else the type
// of its third argument.
template <class F>
struct RoutineRecord;
template <>
struct RoutineRecord<int (*)(const SurfaceView&, const SurfaceView&, BlitPosition*)> {
    using Type = NoParam;
};
template <class R>
struct RoutineRecord<int (*)(const SurfaceView&, const SurfaceView&, R, BlitPosition*)> {
    using Type = R;
};

// The forwarding function of a routine: builds the routine's record from the dispatch's
// arguments and returns the routine's result unchanged.
template <auto Routine>
int Fwd(const SurfaceView& source, const SurfaceView& destination, const BlitArguments& arguments,
        BlitPosition* position) {
    using Record = typename RoutineRecord<decltype(Routine)>::Type;
    if constexpr (std::is_same_v<Record, NoParam>) {
        return Routine(source, destination, position);
    } else {
        return Routine(source, destination, MakeRecord<Record>(arguments), position);
    }
}
