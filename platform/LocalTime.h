#pragma once

#include <ctime>

namespace platform {

// Local time for a handler of fatal signals. localtime_r takes the C library's time-zone lock
// and reads the zone's file the first time it runs, allocating: a handler that interrupted a
// thread inside either, or inside the allocator, would wait for ever. PrepareLocalTime asks the
// C library once for the zone's offsets from UTC, from `from` over kLocalTimeSpanDays ahead
// (each change of offset found to the second); LocalTimeOf then turns a time into the local
// calendar time by arithmetic alone. Before the span the offset at its start holds, after it
// the last one; before any PrepareLocalTime, UTC.
inline constexpr int kLocalTimeSpanDays = 400;
// Before the threads that may fault start; again (a later start in the same process) swaps
// in the new offsets whole.
void PrepareLocalTime(std::time_t from);
// As localtime_r for times in the prepared span: the calendar fields, tm_wday, tm_yday,
// tm_isdst and tm_gmtoff (tm_zone stays null). Async-signal-safe: no lock, no allocation, no
// system call.
void LocalTimeOf(std::time_t time, std::tm& local);

}  // namespace platform
