// Messages through the record protocol: one side encodes, the other feeds, takes the reply
// and acknowledges it, which the first side feeds in turn. The goal is 200,000 messages a
// second on one core; the peer is the least any framing costs: the same bytes appended to
// a buffer, cut at their zero byte and copied out. Below, the cost of feeding a long record
// a byte at a time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>

#include "online/MessageQueue.h"

namespace {

constexpr double kTargetMessagesPerSecond = 200000;

const std::string& Payload() {
    static const std::string payload(64, 'm');
    return payload;
}

void QueueRoundTrip(benchmark::State& state) {
    CMessageQueue sender;
    CMessageQueue receiver;
    uint8_t wire[4096];
    std::string reply;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        sender.AppendOutgoing(Payload().data(), Payload().size());
        sender.QueueOutgoing();
        receiver.Feed(wire, sender.Encode(wire, sizeof wire, true));
        if (!receiver.HasReply()) {
            state.SkipWithError("no reply decoded");
            break;
        }
        receiver.TakeReply(reply);
        if (reply != Payload()) {
            state.SkipWithError("the reply differs from the message");
            break;
        }
        sender.Feed(wire, receiver.Encode(wire, sizeof wire, true));
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    if (sender.PendingCount() > 1) {
        state.SkipWithError("acknowledgements were lost");
    }
    const double perSecond = static_cast<double>(state.iterations()) / spent.count();
    state.SetItemsProcessed(state.iterations());
    state.counters["messages_per_second"] = perSecond;
    state.counters["vs_target"] = perSecond / kTargetMessagesPerSecond;
}
BENCHMARK(QueueRoundTrip);

void PlainCopyPeer(benchmark::State& state) {
    std::string buffer;
    std::string reply;
    for (auto _ : state) {
        buffer.append(Payload());
        buffer.push_back('\0');
        const std::size_t end = buffer.find('\0');
        reply.assign(buffer, 0, end);
        buffer.erase(0, end + 1);
        benchmark::DoNotOptimize(reply.data());
    }
    if (reply != Payload()) {
        state.SkipWithError("the copy differs");
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PlainCopyPeer);

// A record fed one byte at a time, as a slow or hostile peer delivers it. Feeding must cost
// time in proportion to the bytes: the goal is a per-byte cost for a 1 MiB record within 2x
// that of a 64 KiB record (a queue that searched the whole record again on every call was
// 16x, and took 7 s for the megabyte).
double perByteSeconds[2] = {0, 0};

void FeedBytewise(benchmark::State& state) {
    const std::size_t payloadBytes = static_cast<std::size_t>(state.range(0));
    const std::string record = "ABCDp0$" + std::to_string(payloadBytes) + "$" +
                               std::string(payloadBytes, 'f') + std::string(1, '\0');
    std::string reply;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        CMessageQueue queue;
        for (const char c : record) {
            queue.Feed(&c, 1);
        }
        queue.TakeReply(reply);
        if (reply.size() != payloadBytes) {
            state.SkipWithError("the record was not decoded");
            return;
        }
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double perByte = spent.count() / static_cast<double>(state.iterations()) /
                           static_cast<double>(record.size());
    perByteSeconds[payloadBytes > (64 << 10) ? 1 : 0] = perByte;
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(record.size()));
    if (perByteSeconds[0] > 0 && perByteSeconds[1] > 0) {
        state.counters["megabyte_vs_64k_per_byte"] = perByteSeconds[1] / perByteSeconds[0];
    }
}
BENCHMARK(FeedBytewise)->Arg(64 << 10)->Arg((1 << 20) - 64)->Unit(benchmark::kMillisecond);

}  // namespace
