// Messages through the record protocol: one side encodes, the other feeds, takes the reply
// and acknowledges it, which the first side feeds in turn. The goal is 200,000 messages a
// second on one core; the peer is the least any framing costs: the same bytes appended to
// a buffer, cut at their zero byte and copied out.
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

}  // namespace
