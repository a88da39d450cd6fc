// A 4 KB request and its 4 KB reply on loopback, through CHttp and, as the peer, through a
// plain libcurl handle kept between requests, both to the same server. The goal: CHttp at
// 0.8 of the peer's speed or better.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <chrono>
#include <string>

#include "online/Http.h"
#include "tests/online/LoopbackHttpServer.h"

namespace {

constexpr std::size_t kMessageBytes = 4096;
constexpr int kPeerRounds = 300;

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

// Seconds per round trip of the peer, measured once.
double PeerSeconds() {
    static const double seconds = [] {
        PlainCurl curl;
        curl.Run();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kPeerRounds; ++i) {
            curl.Run();
        }
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        return spent.count() / kPeerRounds;
    }();
    return seconds;
}

void ChttpRoundTrip(benchmark::State& state) {
    std::string reply;
    if (!ThroughChttp(reply)) {
        state.SkipWithError("the request failed");
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (!ThroughChttp(reply)) {
            state.SkipWithError("the request failed");
            break;
        }
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double own = spent.count() / static_cast<double>(state.iterations());
    state.counters["round_trip_us"] = own * 1e6;
    state.counters["plain_curl_us"] = PeerSeconds() * 1e6;
    state.counters["speed_vs_curl"] = PeerSeconds() / own;
}
BENCHMARK(ChttpRoundTrip)->Unit(benchmark::kMicrosecond);

void PlainCurlPeer(benchmark::State& state) {
    PlainCurl curl;
    for (auto _ : state) {
        if (!curl.Run()) {
            state.SkipWithError("the request failed");
            break;
        }
    }
}
BENCHMARK(PlainCurlPeer)->Unit(benchmark::kMicrosecond);

}  // namespace
