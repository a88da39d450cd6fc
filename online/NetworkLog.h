#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The proxy link's failure log, "networklog.log" in the user's state folder. Each record is
// the local time as asctime writes it (with its own line end), ": [", this process's id,
// "] ", the message and a line end. Messages never hold addresses, bodies or credentials.
//
// A writer thread of the log's own puts the records in the file, so no caller waits for the
// disk or for another process that holds the file's lock: a call formats its record (with
// the time of the call), hands it over and returns. The records land whole, or not at all on
// a disk that refuses them, and in the order they were given, as soon as the disk and the
// file's lock allow. The writer keeps at most kNetworkLogRecordsKept records (and
// kNetworkLogBytesKept bytes) not landed yet; past that a record is dropped, and a record of
// the log's own, "Dropped <n> records while the log was busy.", lands in the place of those
// dropped; a record larger than kNetworkLogBytesKept on its own is dropped with the note
// "Dropped <n> records too long for the log.". At the program's end what is kept gets
// kNetworkLogEndWaitMs to land; what has not landed by then is dropped, and the end goes on.
//
// A process forked from one that logs has a log of its own, as a new process has: its first
// record starts its own writer, whatever the parent's threads were doing at the fork, and the
// records the parent had not landed stay the parent's to land.
inline constexpr std::size_t kNetworkLogRecordsKept = 256;
inline constexpr std::size_t kNetworkLogBytesKept = 64 * 1024;
inline constexpr uint32_t kNetworkLogEndWaitMs = 400;

void WriteNetworkLog(const char* message);

// Waits, at most `timeoutMs`, until every record given before the call has been dealt with:
// landed, or refused by the file (a record the file refuses is skipped, as the operation
// that logged it goes on either way), and the record of those dropped has landed. True when
// they have.
bool FlushNetworkLog(uint32_t timeoutMs);

// Where the records go; empty when the user has no state folder.
std::string NetworkLogPath();
