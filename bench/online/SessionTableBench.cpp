// A newcomer's read that the session table refuses at its bound on bytes, in the two worst
// cases the bounds allow: the bound filled by the queues kept for connections let go that the
// server never closes (some 160,000), and by the most live queues there can be with a place
// left for the newcomer (1,024 sessions and 1,023 anonymous connections, each with an
// unfinished record). The peer is the same read taken by a table with room. The goal: a
// refusal at the bound of kept queues within 10x the peer, whatever their number (one that
// looked at every kept queue took 55 ms, some 3,000x). The refusal at the bound of live queues
// looks at each of them (their bytes may have changed) and for a session without a
// connection: it is printed beside, bounded by the counts of sessions and connections.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "bench/PeerReporter.h"
#include "online/MessageQueue.h"
#include "online/SessionTable.h"
#include "platform/Clock.h"

namespace {

const std::string kSessionRequest("\x10\x10\x10\x10\0", 5);
const std::string kFiller(1, '\0');

CMessageQueue* Dispatch(CSessionTable& table, uint32_t handle, const std::string& bytes) {
    return table.Dispatch(handle, bytes.data(), bytes.size());
}

std::string IdText(uint32_t id) {
    return std::string{static_cast<char>(id), static_cast<char>(id >> 8),
                       static_cast<char>(id >> 16), static_cast<char>(id >> 24)};
}

// The live records stay unfinished for as long as the runs take.
platform::ManualClock& StillClock() {
    static platform::ManualClock clock(1000);
    return clock;
}

// How many connections were let go to fill the bound below.
uint32_t keptQueues = 0;

// One client takes its session over on a new connection again and again, until the table
// refuses it.
CSessionTable& BoundOfKeptQueues() {
    static const std::unique_ptr<CSessionTable> table = [] {
        auto made = std::make_unique<CSessionTable>();
        Dispatch(*made, 0, kSessionRequest);
        const std::string takeOver = IdText(made->SessionOf(0)) + "p0$1$m" + kFiller;
        uint32_t handle = 1;
        while (Dispatch(*made, handle, takeOver) != nullptr) {
            ++handle;
        }
        keptQueues = handle - 1;
        return made;
    }();
    return *table;
}

// Every session and every anonymous connection holds an unfinished record, together all but
// a few KiB of the bound; one place for a connection is left, so that a newcomer needs room.
CSessionTable& BoundOfLiveQueues() {
    static const std::unique_ptr<CSessionTable> table = [] {
        auto made = std::make_unique<CSessionTable>();
        const uint32_t queues = CSessionTable::kMaxSessions + CSessionTable::kMaxConnections - 1;
        const std::string head = "****p0$900000$";
        const std::string record =
            head + std::string((CSessionTable::kMaxHeldBytes - (2 << 20)) / queues, 'r');
        uint32_t handle = 0;
        for (; handle < CSessionTable::kMaxSessions; ++handle) {
            Dispatch(*made, handle, kSessionRequest);
        }
        for (handle = 0; handle + 1 < queues; ++handle) {
            Dispatch(*made, handle, record);
        }
        const std::size_t room = CSessionTable::kMaxHeldBytes - made->HeldBytes();
        Dispatch(*made, handle, head + std::string(room - 4096, 'r'));
        return made;
    }();
    return *table;
}

// A newcomer's first read: the session request and 8 KiB of a first message.
const std::string& NewcomersRead() {
    static const std::string read = kSessionRequest + "****p0$900000$" + std::string(8192, 'n');
    return read;
}

void RefuseNewcomers(benchmark::State& state, CSessionTable& table) {
    uint32_t handle = 1u << 30;
    for (auto _ : state) {
        if (Dispatch(table, handle++, NewcomersRead()) != nullptr) {
            state.SkipWithError("a newcomer was served at the bound");
            return;
        }
    }
}

void BM_RefusedAtABoundOfKeptQueues(benchmark::State& state) {
    RefuseNewcomers(state, BoundOfKeptQueues());
}
BENCHMARK(BM_RefusedAtABoundOfKeptQueues);

void BM_RefusedAtABoundOfLiveQueues(benchmark::State& state) {
    RefuseNewcomers(state, BoundOfLiveQueues());
}
BENCHMARK(BM_RefusedAtABoundOfLiveQueues);

void BM_DispatchWithRoom(benchmark::State& state) {
    CSessionTable table;
    Dispatch(table, 0, kSessionRequest);
    uint32_t handle = 1;
    for (auto _ : state) {
        if (Dispatch(table, handle, NewcomersRead()) == nullptr) {
            state.SkipWithError("a connection was refused with room");
            return;
        }
        table.CloseConnection(handle++);
    }
}
BENCHMARK(BM_DispatchWithRoom);

}  // namespace

int main(int argc, char** argv) {
    CPeerReporter reporter;
    if (!reporter.Initialize(&argc, argv)) return 1;
    platform::SetClock(&StillClock());
    // Filled before any run, so that the runs time the refusals alone.
    BoundOfKeptQueues();
    BoundOfLiveQueues();
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    platform::SetClock(nullptr);
    const double peer = reporter.TimeOf("BM_DispatchWithRoom");
    const double kept = reporter.TimeOf("BM_RefusedAtABoundOfKeptQueues");
    const double live = reporter.TimeOf("BM_RefusedAtABoundOfLiveQueues");
    if (peer > 0 && kept > 0 && live > 0) {
        std::printf(
            "A refusal at the bound: of %u kept queues %.1fx (goal at most 10x), of live queues "
            "%.1fx a Dispatch with room\n",
            keptQueues, kept / peer, live / peer);
    }
    return 0;
}
