// A 4 KB request and its 4 KB reply on loopback, through CHttp and through a plain libcurl
// handle kept between requests, both to the same server, taking turns at going first in every
// iteration. libcurl is the library CHttp stands on, so the plain handle is a floor (the most
// CHttp could reach), not an outside peer: no other in-process HTTP client is packaged. The
// goal: CHttp at 0.8 of the floor's speed or better ("floor_ratio" = floor time / CHttp time).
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

// Wall seconds per round trip of each client in the last run.
double chttpSeconds = 0;
double plainCurlSeconds = 0;

// One round trip, timed; false when it failed.
template <typename Request>
bool Timed(const Request& request, double& seconds) {
    const auto start = std::chrono::steady_clock::now();
    const bool done = request();
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return done;
}

void BM_ChttpAgainstPlainCurlFloor(benchmark::State& state) {
    std::string reply;
    PlainCurl curl;
    const auto chttp = [&reply] { return ThroughChttp(reply); };
    const auto plain = [&curl] { return curl.Run(); };
    if (!chttp() || !plain()) {
        state.SkipWithError("the request failed");
        return;
    }
    double ours = 0, lower = 0;
    bool chttpFirst = true;
    for (auto _ : state) {
        const double before = ours;
        const bool done = chttpFirst ? Timed(chttp, ours) && Timed(plain, lower)
                                     : Timed(plain, lower) && Timed(chttp, ours);
        if (!done) {
            state.SkipWithError("the request failed");
            return;
        }
        chttpFirst = !chttpFirst;
        state.SetIterationTime(ours - before);
    }
    const double rounds = static_cast<double>(state.iterations());
    chttpSeconds = ours / rounds;
    plainCurlSeconds = lower / rounds;
    state.counters["floor_ratio"] = lower / ours;
    state.counters["connections"] = static_cast<double>(Setup().server.ConnectionCount());
    const HttpFailureCounters& failures = CHttp::FailureCounters();
    state.counters["retried"] =
        failures.SendFailures + failures.ReadFailures + failures.StatusFailures;
}
BENCHMARK(BM_ChttpAgainstPlainCurlFloor)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (chttpSeconds > 0 && plainCurlSeconds > 0) {
        std::printf("4 KB round trip: CHttp %.1f us, plain libcurl (floor) %.1f us, floor ratio "
                    "%.2f (goal at least 0.8)\n",
                    chttpSeconds * 1e6, plainCurlSeconds * 1e6, plainCurlSeconds / chttpSeconds);
    }
    return 0;
}
