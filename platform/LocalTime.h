#pragma once

#include <ctime>

namespace platform {

// Local time for a handler of fatal signals. localtime_r takes the C library's time-zone lock
// and reads the zone's file the first time it runs, allocating: a handler that interrupted a
// thread inside either, or inside the allocator, would wait for ever. PrepareLocalTime asks the
// C library for the zone's readings of time (its offset from UTC, its summer time and the leap
// seconds a zone of the "right" kind counts), from `from` over kLocalTimeSpanDays ahead, each
// change found to the second; LocalTimeOf then turns a time into the local calendar time by
// arithmetic alone. KeepLocalTimeAhead, called as time goes on, prepares the span again before
// the running time leaves it. Before the span the reading at its start holds, after it the
// last one; before any PrepareLocalTime, UTC.
inline constexpr int kLocalTimeSpanDays = 400;
// Before the threads that may fault start; again (a later start in the same process) swaps
// in the new readings whole. A handler reading the old ones at that moment keeps them, and the
// span then stays as it was.
void PrepareLocalTime(std::time_t from);
// Prepares the span again from `now` when `now` lies before it or past its middle, so that the
// span reaches half of kLocalTimeSpanDays ahead of every `now` given; otherwise no call into
// the C library. Not in a signal handler: it asks the C library.
void KeepLocalTimeAhead(std::time_t now);
// As localtime_r for times in the prepared span: the calendar fields (a leap second as second
// 60), tm_wday, tm_yday, tm_isdst and tm_gmtoff (tm_zone stays null). Async-signal-safe: no
// lock, no allocation, no system call.
void LocalTimeOf(std::time_t time, std::tm& local);

}  // namespace platform
