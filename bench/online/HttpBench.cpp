// A 4 KB request and its 4 KB reply on loopback, through CHttp and, as the peer, through a
// plain libcurl handle kept between requests, both to the same server. The goal: CHttp at
// 0.8 of the peer's speed or better.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "online/Http.h"
#include "tests/online/LoopbackHttpServer.h"

namespace {

constexpr std::size_t kMessageBytes = 4096;

struct Bench {
    LoopbackHttpServer server;
    std::string body = std::string(kMessageBytes, 'q');
    std::string url;
    Bench() {
        server.SetDefault(ScriptedReply::Answer(std::string(kMessageBytes, 'r')));
        url = "http://127.0.0.1:" + std::to_string(server.Port()) + "/bench";
    }
};

Bench& Setup() {
    static Bench bench;
    return bench;
}

size_t Append(char* data, size_t size, size_t count, void* reply) {
    static_cast<std::string*>(reply)->append(data, size * count);
    return size * count;
}

// A plain libcurl client: one handle, the same request each time.
class PlainCurl {
public:
    PlainCurl() : m_easy(curl_easy_init()) {
        Bench& bench = Setup();
        m_headers = curl_slist_append(nullptr, "content-type: application/x-www-form-urlencoded");
        curl_easy_setopt(m_easy, CURLOPT_URL, bench.url.c_str());
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDS, bench.body.c_str());
        curl_easy_setopt(m_easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(bench.body.size()));
        curl_easy_setopt(m_easy, CURLOPT_HTTPHEADER, m_headers);
        curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, Append);
        curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, &m_reply);
    }
    ~PlainCurl() {
        curl_easy_cleanup(m_easy);
        curl_slist_free_all(m_headers);
    }
    bool Run() {
        m_reply.clear();
        return curl_easy_perform(m_easy) == CURLE_OK && m_reply.size() == kMessageBytes;
    }

private:
    CURL* m_easy;
    curl_slist* m_headers;
    std::string m_reply;
};

bool ThroughChttp(std::string& reply) {
    Bench& bench = Setup();
    return CHttp::Instance("127.0.0.1")
                   ->Request(false, reply, "/bench", bench.server.Port(), nullptr, "POST",
                             bench.body.c_str(), false, MessagePump()) == 0 &&
           reply.size() == kMessageBytes;
}

// Wall seconds per round trip of the last run of each client.
double chttpSeconds = 0;
double plainCurlSeconds = 0;

template <typename Request>
void TimeRoundTrips(benchmark::State& state, Request request, double& secondsPerRoundTrip) {
    if (!request()) {
        state.SkipWithError("the request failed");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!request()) {
            state.SkipWithError("the request failed");
            return;
        }
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    secondsPerRoundTrip = spent.count() / static_cast<double>(state.iterations());
    state.counters["connections"] = static_cast<double>(Setup().server.ConnectionCount());
}

void ChttpRoundTrip(benchmark::State& state) {
    std::string reply;
    TimeRoundTrips(
        state, [&reply] { return ThroughChttp(reply); }, chttpSeconds);
    const HttpFailureCounters& failures = CHttp::FailureCounters();
    state.counters["retried"] =
        failures.SendFailures + failures.ReadFailures + failures.StatusFailures;
}
BENCHMARK(ChttpRoundTrip)->Unit(benchmark::kMicrosecond)->MinTime(2);

void PlainCurlPeer(benchmark::State& state) {
    PlainCurl curl;
    TimeRoundTrips(
        state, [&curl] { return curl.Run(); }, plainCurlSeconds);
}
BENCHMARK(PlainCurlPeer)->Unit(benchmark::kMicrosecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (chttpSeconds > 0 && plainCurlSeconds > 0) {
        std::printf("4 KB round trip: CHttp %.1f us, plain libcurl %.1f us, speed ratio %.2f\n",
                    chttpSeconds * 1e6, plainCurlSeconds * 1e6, plainCurlSeconds / chttpSeconds);
    }
    return 0;
}
