#include "platform/net/HttpTransfer.h"

#include <curl/curl.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <map>

#include "platform/net/CurlGlobal.h"
#include "platform/net/HostName.h"

namespace platform::net {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr long kTooManyRequests = 429;

std::atomic<std::size_t> g_liveSessions{0};

bool IsTokenCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

bool IsVerb(std::string_view verb) {
    if (verb.empty() || verb.size() > 16) {
        return false;
    }
    for (const char c : verb) {
        if (!IsTokenCharacter(c)) {
            return false;
        }
    }
    return true;
}

// "Name: value" with a plain name and no line break anywhere.
bool IsHeaderLine(const std::string& line) {
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string::npos) {
        return false;
    }
    for (std::size_t i = 0; i < colon; ++i) {
        if (!IsTokenCharacter(line[i])) {
            return false;
        }
    }
    return line.find_first_of("\r\n", colon) == std::string::npos &&
           line.find('\0') == std::string::npos;
}

struct Transfer {
    std::string* reply;
    std::size_t limit;
    const std::function<void()>* onData;
    bool tooLarge = false;
    bool headEnded = false;  // the empty line after the final head came
};

size_t WriteReply(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    if (bytes > transfer->limit - transfer->reply->size()) {
        transfer->tooLarge = true;
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    transfer->reply->append(data, bytes);
    if (*transfer->onData) {
        (*transfer->onData)();
    }
    return bytes;
}

// Each line of an answer's head. The library takes a head cut before its empty line for a
// whole answer without a body, so the end is looked for here; an interim (1xx) answer's head
// comes first and ends too, so each status line starts the watch again.
size_t ReadHeadLine(char* data, size_t size, size_t count, void* context) {
    auto* transfer = static_cast<Transfer*>(context);
    const size_t bytes = size * count;
    const std::string_view line(data, bytes);
    if (line == "\r\n" || line == "\n") {
        transfer->headEnded = true;
    } else if (line.starts_with("HTTP/")) {
        transfer->headEnded = false;
    }
    return bytes;
}

// The headers every request carries: curl's own Accept and Expect left out, so that the
// request holds only what the caller asked for.
curl_slist* HeaderList(const HttpRequest& request, bool& valid) {
    curl_slist* list = nullptr;
    valid = true;
    for (const char* line : {"Accept:", "Expect:"}) {
        list = Curl().slist_append(list, line);
    }
    for (const std::string& line : request.headers) {
        if (!IsHeaderLine(line)) {
            valid = false;
        }
        list = Curl().slist_append(list, line.c_str());
    }
    return list;
}

// One part of a URL as curl reads it; empty when it has none.
std::string UrlPart(CURLU* url, CURLUPart part, unsigned flags) {
    char* text = nullptr;
    std::string value;
    if (Curl().url_get(url, part, &text, flags) == CURLUE_OK && text != nullptr) {
        value = text;
    }
    Curl().free(text);
    return value;
}

// True when `location` has the request's scheme, host and port, and no user name.
bool IsSameOrigin(const char* location, const HttpRequest& request) {
    CURLU* url = Curl().url();
    if (url == nullptr) {
        return false;
    }
    bool same = false;
    if (Curl().url_set(url, CURLUPART_URL, location, 0) == CURLUE_OK) {
        same = UrlPart(url, CURLUPART_SCHEME, 0) == (request.secure ? "https" : "http") &&
               Curl().strequal(UrlPart(url, CURLUPART_HOST, 0).c_str(),
                               std::string(request.host).c_str()) != 0 &&
               UrlPart(url, CURLUPART_PORT, CURLU_DEFAULT_PORT) == std::to_string(request.port) &&
               UrlPart(url, CURLUPART_USER, 0).empty();
    }
    Curl().url_cleanup(url);
    return same;
}

}  // namespace

struct HttpConnection::Sockets {
    // The segments with data each open socket had received before the request now sent on
    // it (by the end of the last transfer, or once a new one was ready to send).
    std::map<int, uint32_t> receivedBefore;
    int opened = -1;  // the socket this transfer opened; -1 none
    bool answerBegan = false;
    int sends = 0;  // of this transfer
    bool repeatable = true;

    // The segments with data a socket has received (TLS records included; the end of the
    // connection carries none); false when that cannot be told.
    static bool Received(int socket, uint32_t& segments) {
        tcp_info info{};
        socklen_t size = sizeof info;
        if (getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &size) != 0 ||
            size < offsetof(tcp_info, tcpi_data_segs_in) + sizeof info.tcpi_data_segs_in) {
            return false;
        }
        segments = info.tcpi_data_segs_in;
        return true;
    }
    // Whether a byte has come on the socket since the request was sent on it; when that
    // cannot be told, one may have.
    bool AnswerCame(int socket) {
        uint32_t segments = 0;
        if (!Received(socket, segments)) {
            return true;
        }
        const auto before = receivedBefore.find(socket);
        return segments != (before != receivedBefore.end() ? before->second : 0);
    }
    void MarkSent(int socket) {
        uint32_t segments = 0;
        receivedBefore[socket] = Received(socket, segments) ? segments : 0;
    }

    static int OnOpened(void* context, curl_socket_t socket, curlsocktype) {
        static_cast<Sockets*>(context)->opened = socket;
        return CURL_SOCKOPT_OK;
    }
    static int OnClose(void* context, curl_socket_t socket) {
        auto* sockets = static_cast<Sockets*>(context);
        if (sockets->AnswerCame(socket)) {
            sockets->answerBegan = true;
        }
        sockets->receivedBefore.erase(socket);
        if (sockets->opened == socket) {
            sockets->opened = -1;
        }
        return close(socket);
    }
    // Before each send of the request, also the transfer library's own on a fresh connection
    // when a kept one turned out to have ended.
    static int OnReadyToSend(void* context, char*, char*, int, int) {
        auto* sockets = static_cast<Sockets*>(context);
        if (sockets->sends++ > 0 && !sockets->repeatable && sockets->answerBegan) {
            return CURL_PREREQFUNC_ABORT;
        }
        // What a new connection received before it could send (a TLS handshake) is no answer.
        if (sockets->opened >= 0) {
            sockets->MarkSent(sockets->opened);
        }
        return CURL_PREREQFUNC_OK;
    }
};

std::string PercentEncoded(std::string_view text, PercentKeep keep) {
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool kept = keep == KEEP_PRINTABLE ? byte > 0x20 && byte < 0x7F && c != '#'
                                                 : IsTokenCharacter(c) || c == '~';
        if (kept) {
            encoded.push_back(c);
        } else {
            encoded.push_back('%');
            encoded.push_back(kHexDigits[byte >> 4]);
            encoded.push_back(kHexDigits[byte & 15]);
        }
    }
    return encoded;
}

std::string HttpRequestUrl(const HttpRequest& request) {
    if (!IsHostName(request.host)) {
        return std::string();
    }
    std::string url = request.secure ? "https://" : "http://";
    url.append(request.host).append(":").append(std::to_string(request.port));
    if (request.target.empty() || request.target[0] != '/') {
        url.push_back('/');
    }
    return url + PercentEncoded(request.target, KEEP_PRINTABLE);
}

HttpSession::HttpSession() {
    // Without the library no share is made, and no connection of the session makes a handle.
    CURLSH* share = EnsureCurl() != nullptr ? Curl().share_init() : nullptr;
    if (share != nullptr) {
        Curl().share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        Curl().share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        ++g_liveSessions;
    }
    m_share = share;
}

HttpSession::~HttpSession() {
    // The library refuses to free a share that a connection still uses.
    if (m_share != nullptr && Curl().share_cleanup(static_cast<CURLSH*>(m_share)) == CURLSHE_OK) {
        --g_liveSessions;
    }
}

std::size_t HttpSession::LiveCount() {
    return g_liveSessions.load();
}

HttpConnection::HttpConnection(HttpSession& session)
    : m_share(session.m_share), m_sockets(std::make_unique<Sockets>()) {
    if (m_share != nullptr) {
        m_handle = Curl().easy_init();
    }
}

HttpConnection::~HttpConnection() {
    if (m_handle != nullptr) {
        Curl().easy_cleanup(static_cast<CURL*>(m_handle));
    }
}

int HttpConnection::Perform(const HttpRequest& request, std::string& reply) {
    reply.clear();
    m_status = 0;
    const std::string url = HttpRequestUrl(request);
    // A HEAD goes without a body: the transfer sends none on a request whose answer has none.
    if (m_handle == nullptr || url.empty() || !IsVerb(request.verb) ||
        (request.verb == "HEAD" && request.body != nullptr)) {
        return HTTP_REFUSED;
    }
    bool headersValid = false;
    curl_slist* headers = HeaderList(request, headersValid);
    if (!headersValid) {
        Curl().slist_free_all(headers);
        return HTTP_REFUSED;
    }

    CURL* curl = static_cast<CURL*>(m_handle);
    // A reset keeps the open connections and caches; every option is set anew below.
    Curl().easy_reset(curl);
    Transfer transfer{&reply, request.maxReplyBytes, &request.onData};
    const std::string verb(request.verb);
    Curl().easy_setopt(curl, CURLOPT_SHARE, static_cast<CURLSH*>(m_share));
    Curl().easy_setopt(curl, CURLOPT_URL, url.c_str());
    Curl().easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed below, where their target can be checked first.
    Curl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    Curl().easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    Curl().easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    Curl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteReply);
    Curl().easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    Curl().easy_setopt(curl, CURLOPT_HEADERFUNCTION, ReadHeadLine);
    Curl().easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    Curl().easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                       static_cast<curl_off_t>(request.maxReplyBytes));
    // A connection keeps the close callback it was made with, through later transfers.
    Sockets& sockets = *m_sockets;
    sockets.repeatable = request.repeatable;
    Curl().easy_setopt(curl, CURLOPT_SOCKOPTFUNCTION, &Sockets::OnOpened);
    Curl().easy_setopt(curl, CURLOPT_SOCKOPTDATA, &sockets);
    Curl().easy_setopt(curl, CURLOPT_CLOSESOCKETFUNCTION, &Sockets::OnClose);
    Curl().easy_setopt(curl, CURLOPT_CLOSESOCKETDATA, &sockets);
    Curl().easy_setopt(curl, CURLOPT_PREREQFUNCTION, &Sockets::OnReadyToSend);
    Curl().easy_setopt(curl, CURLOPT_PREREQDATA, &sockets);
    if (request.body != nullptr) {
        Curl().easy_setopt(curl, CURLOPT_POST, 1L);
        Curl().easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                           static_cast<curl_off_t>(request.body->size()));
        Curl().easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
        if (verb != "POST") {
            Curl().easy_setopt(curl, CURLOPT_CUSTOMREQUEST, verb.c_str());
        }
    } else if (verb == "HEAD") {
        // Its answer ends with its head, whatever length that announces.
        Curl().easy_setopt(curl, CURLOPT_NOBODY, 1L);
    } else {
        Curl().easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        if (verb != "GET") {
            Curl().easy_setopt(curl, CURLOPT_CUSTOMREQUEST, verb.c_str());
        }
    }

    // The time-out covers the whole transfer, redirects included.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(request.timeoutMs);
    std::string location;
    int outcome = HTTP_DONE;
    long status = 0;
    // An answer of any hop counts: the server may have acted on the request by then.
    sockets.answerBegan = false;
    for (int redirects = 0;; ++redirects) {
        if (request.timeoutMs > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            Curl().easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                               static_cast<long>(std::max<long>(left, 1)));
        }
        reply.clear();
        transfer.headEnded = false;
        sockets.opened = -1;
        sockets.sends = 0;
        const CURLcode code = Curl().easy_perform(curl);
        status = 0;
        Curl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        // The connection kept for the next transfer: what came on it so far is not its answer.
        curl_socket_t kept = CURL_SOCKET_BAD;
        if (Curl().easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &kept) == CURLE_OK &&
            kept != CURL_SOCKET_BAD) {
            if (sockets.AnswerCame(kept)) {
                sockets.answerBegan = true;
            }
            sockets.MarkSent(kept);
        }
        if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            outcome = HTTP_TOO_LARGE;
            break;
        }
        if (code != CURLE_OK) {
            // A status line, or any byte before it (the library reads a cut one as nothing).
            outcome = status != 0 || sockets.answerBegan ? HTTP_READ_FAILED : HTTP_SEND_FAILED;
            break;
        }
        if (!transfer.headEnded) {
            outcome = HTTP_READ_FAILED;
            break;
        }
        char* target = nullptr;
        Curl().easy_getinfo(curl, CURLINFO_REDIRECT_URL, &target);
        if (status < 300 || status > 399 || target == nullptr || redirects >= kMaxRedirects ||
            !IsSameOrigin(target, request)) {
            m_status = status;
            outcome = status >= 500 || status == kTooManyRequests ? HTTP_BAD_STATUS : HTTP_DONE;
            break;
        }
        location = target;
        Curl().easy_setopt(curl, CURLOPT_URL, location.c_str());
        // As browsers do: 303 always, 301 and 302 after a POST, go on with a plain GET; a HEAD
        // stays one, as it fetches nothing.
        if ((status == 303 && verb != "HEAD") ||
            ((status == 301 || status == 302) && verb == "POST")) {
            Curl().easy_setopt(curl, CURLOPT_HTTPGET, 1L);
            Curl().easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
        }
    }
    Curl().easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    Curl().slist_free_all(headers);
    return outcome;
}

}  // namespace platform::net
