#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/net/HttpTransfer.h"
#include "tests/online/LoopbackHttpServer.h"

namespace {

using platform::net::HttpConnection;
using platform::net::HttpRequest;
using platform::net::HttpSession;

class HttpTransfer : public testing::Test {
protected:
    HttpRequest Request(const char* target) {
        HttpRequest request;
        request.host = "127.0.0.1";
        request.port = m_server.Port();
        request.target = target;
        request.maxReplyBytes = 1 << 22;
        request.timeoutMs = 10000;
        return request;
    }
    std::string HostLine() { return "Host: 127.0.0.1:" + std::to_string(m_server.Port()) + "\r\n"; }

    LoopbackHttpServer m_server;
    HttpSession m_session;
    HttpConnection m_connection{m_session};
    std::string m_reply;
};

TEST_F(HttpTransfer, SendsExactlyTheRequestAskedFor) {
    HttpRequest get = Request("/s.cgi?ua=1");
    ASSERT_EQ(m_connection.Perform(get, m_reply), platform::net::HTTP_DONE);
    EXPECT_EQ(m_reply, "ok");

    HttpRequest post = Request("form.cgi");
    const std::string body = "ua%2B.";
    post.verb = "POST";
    post.headers = {"X-Extra: 1", "content-type: application/x-www-form-urlencoded"};
    post.body = &body;
    ASSERT_EQ(m_connection.Perform(post, m_reply), platform::net::HTTP_DONE);

    const std::vector<RecordedRequest> seen = m_server.Requests();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].head, "GET /s.cgi?ua=1 HTTP/1.1\r\n" + HostLine() + "\r\n");
    EXPECT_EQ(seen[1].head, "POST /form.cgi HTTP/1.1\r\n" + HostLine() +
                                "X-Extra: 1\r\n"
                                "content-type: application/x-www-form-urlencoded\r\n"
                                "Content-Length: 6\r\n\r\n");
    EXPECT_EQ(seen[1].body, body);
}

TEST_F(HttpTransfer, RepliesOfEverySizeArriveWhole) {
    // clang-format off
    const std::vector<std::string> bodies = {"", std::string(4096, 'a'), std::string(1 << 20, 'b'), std::string("x\0y", 3)};
    // clang-format on
    for (const std::string& body : bodies) {
        m_server.Script({ScriptedReply::Answer(body)});
        ASSERT_EQ(m_connection.Perform(Request("/"), m_reply), platform::net::HTTP_DONE);
        EXPECT_EQ(m_reply, body) << body.size();
    }
}

TEST_F(HttpTransfer, EveryFailureHasItsOutcome) {
    HttpRequest capped = Request("/");
    capped.maxReplyBytes = 4096;
    m_server.Script({ScriptedReply::Answer(std::string(4097, 'c'))});
    EXPECT_EQ(m_connection.Perform(capped, m_reply), platform::net::HTTP_TOO_LARGE);
    m_server.Script({ScriptedReply::Answer(std::string(4096, 'c'))});
    EXPECT_EQ(m_connection.Perform(capped, m_reply), platform::net::HTTP_DONE);

    // A whole answer is done whatever its status, but for those that ask to try later.
    // clang-format off
    struct Status { int status; int outcome; };
    const Status statuses[] = {
        {500, platform::net::HTTP_BAD_STATUS}, {503, platform::net::HTTP_BAD_STATUS},
        {429, platform::net::HTTP_BAD_STATUS}, {404, platform::net::HTTP_DONE},
        {403, platform::net::HTTP_DONE}, {302, platform::net::HTTP_DONE},
    };
    // clang-format on
    for (const Status& s : statuses) {
        m_server.Script({ScriptedReply::Answer("page", s.status)});
        EXPECT_EQ(m_connection.Perform(Request("/"), m_reply), s.outcome) << s.status;
        EXPECT_EQ(m_connection.Status(), s.status);
        EXPECT_EQ(m_reply, "page");
    }

    // On a fresh connection (a reused one that dies is tried once more by the transfer).
    HttpConnection fresh(m_session);
    m_server.Script({ScriptedReply::Close()});
    EXPECT_EQ(fresh.Perform(Request("/"), m_reply), platform::net::HTTP_SEND_FAILED);

    // A reply that promises more than it brings breaks off in the body.
    m_server.Script({ScriptedReply::Raw("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf")});
    EXPECT_EQ(m_connection.Perform(Request("/"), m_reply), platform::net::HTTP_READ_FAILED);
    EXPECT_EQ(m_reply, "half");

    // A head that never ended was read as a whole answer with status 200 and no body.
    for (const char* cut : {"HTTP/1.1 200 OK\r\n", "HTTP/1.1 200 OK\r\nX-A: 1\r\n"}) {
        m_server.Script({ScriptedReply::Raw(cut)});
        EXPECT_EQ(m_connection.Perform(Request("/"), m_reply), platform::net::HTTP_READ_FAILED)
            << cut;
        EXPECT_EQ(m_connection.Status(), 0) << cut;
    }
    // A head that ended, and a body that ends with the connection, is whole.
    m_server.Script({ScriptedReply::Raw("HTTP/1.1 200 OK\r\n\r\nto the end")});
    EXPECT_EQ(m_connection.Perform(Request("/"), m_reply), platform::net::HTTP_DONE);
    EXPECT_EQ(m_reply, "to the end");
}

// A request not safe to repeat whose redirect had come whole was sent again by the transfer
// library when the next hop's kept connection turned out to have ended: each hop forgot that
// an answer had begun.
TEST_F(HttpTransfer, ARequestNotSafeToRepeatIsNotSentAgainOnceAnyHopAnswered) {
    // clang-format off
    struct Case { int status; bool repeatable; int outcome; std::size_t requests; };
    const Case cases[] = {
        {302, false, platform::net::HTTP_READ_FAILED, 2},
        {307, false, platform::net::HTTP_READ_FAILED, 2},
        {307, true,  platform::net::HTTP_DONE,        3},
    };
    // clang-format on
    const std::string body = "u=1";
    for (const Case& c : cases) {
        HttpConnection connection(m_session);
        ScriptedReply moved = ScriptedReply::Answer("", c.status);
        moved.extraHeaders = "Location: /next\r\n";
        m_server.Script({moved, ScriptedReply::Close(), ScriptedReply::Answer("arrived")});
        const std::size_t before = m_server.RequestCount();
        HttpRequest post = Request("/start");
        post.verb = "POST";
        post.body = &body;
        post.repeatable = c.repeatable;
        EXPECT_EQ(connection.Perform(post, m_reply), c.outcome) << c.status << c.repeatable;
        EXPECT_EQ(m_server.RequestCount() - before, c.requests) << c.status << c.repeatable;
        m_server.Script({});
    }
}

TEST_F(HttpTransfer, RefusesRequestsThatCouldSplitOrLeaveTheirLine) {
    // clang-format off
    struct Case { const char* name; const char* host; const char* verb; std::vector<std::string> headers; };
    const std::vector<Case> cases = {
        {"HostWithSpace", "127.0.0.1 x", "GET", {}},
        {"HostWithSlash", "127.0.0.1/x", "GET", {}},
        {"VerbWithSpace", "127.0.0.1", "GET /x HTTP/1.0\r\n", {}},
        {"HeaderWithLineBreak", "127.0.0.1", "GET", {"X-A: 1\r\nX-B: 2"}},
        {"HeaderWithoutName", "127.0.0.1", "GET", {": 1"}},
        {"HeaderNameWithSpace", "127.0.0.1", "GET", {"X A: 1"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        HttpRequest request = Request("/");
        request.host = c.host;
        request.verb = c.verb;
        request.headers = c.headers;
        EXPECT_EQ(m_connection.Perform(request, m_reply), platform::net::HTTP_REFUSED) << c.name;
    }
    EXPECT_EQ(m_server.RequestCount(), 0u);

    // Bytes that would end the request line travel percent-encoded.
    ASSERT_EQ(m_connection.Perform(Request("/a b\r\nX-Evil: 1#frag"), m_reply),
              platform::net::HTTP_DONE);
    ASSERT_EQ(m_server.RequestCount(), 1u);
    EXPECT_EQ(m_server.Requests()[0].target, "/a%20b%0D%0AX-Evil:%201%23frag");
}

TEST_F(HttpTransfer, RedirectsStayOnTheirOrigin) {
    const std::string self = "http://127.0.0.1:" + std::to_string(m_server.Port());
    ScriptedReply moved = ScriptedReply::Answer("", 302);
    moved.extraHeaders = "Location: " + self + "/moved\r\n";
    m_server.Script({moved, ScriptedReply::Answer("arrived")});
    ASSERT_EQ(m_connection.Perform(Request("/start"), m_reply), platform::net::HTTP_DONE);
    EXPECT_EQ(m_reply, "arrived");

    // Anywhere else, the redirect is the answer: another scheme, another host on the same
    // port (127.0.0.2 is loopback too), another port.
    LoopbackHttpServer otherHost("127.0.0.2", m_server.Port());
    ASSERT_EQ(otherHost.Port(), m_server.Port());
    LoopbackHttpServer otherPort;
    // clang-format off
    const std::vector<std::string> elsewhere = {
        "file:///etc/passwd",
        "https://127.0.0.1:" + std::to_string(m_server.Port()) + "/moved",
        "http://127.0.0.2:" + std::to_string(m_server.Port()) + "/moved",
        "http://127.0.0.1:" + std::to_string(otherPort.Port()) + "/moved",
    };
    // clang-format on
    for (const std::string& location : elsewhere) {
        ScriptedReply away = ScriptedReply::Answer("away", 302);
        away.extraHeaders = "Location: " + location + "\r\n";
        m_server.Script({away});
        EXPECT_EQ(m_connection.Perform(Request("/start"), m_reply), platform::net::HTTP_DONE)
            << location;
        EXPECT_EQ(m_connection.Status(), 302) << location;
        EXPECT_EQ(m_reply, "away") << location;
    }
    EXPECT_EQ(otherHost.RequestCount(), 0u);
    EXPECT_EQ(otherPort.RequestCount(), 0u);
}

TEST_F(HttpTransfer, SecureRequestsNeedAVerifiedServer) {
    // The loopback server speaks no TLS: a secure request cannot pass its handshake.
    HttpRequest secure = Request("/");
    secure.secure = true;
    EXPECT_EQ(m_connection.Perform(secure, m_reply), platform::net::HTTP_SEND_FAILED);
    EXPECT_EQ(platform::net::HttpRequestUrl(secure),
              "https://127.0.0.1:" + std::to_string(m_server.Port()) + "/");
}

TEST(HttpTransferText, PercentEncodingKeepsOnlyItsSet) {
    EXPECT_EQ(
        platform::net::PercentEncoded("aZ09-._~+/ =&%\x01\xff", platform::net::KEEP_UNRESERVED),
        "aZ09-._~%2B%2F%20%3D%26%25%01%FF");
    EXPECT_EQ(platform::net::PercentEncoded("/a?b=c+d&e#f g", platform::net::KEEP_PRINTABLE),
              "/a?b=c+d&e%23f%20g");
}

}  // namespace
