#include "platform/net/HttpTransfer.h"

#include <curl/curl.h>

#include <chrono>

#include "platform/net/CurlGlobal.h"
#include "platform/net/HostName.h"

namespace platform::net {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr long kTooManyRequests = 429;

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

// The headers every request carries: curl's own Accept and Expect left out, so that the
// request holds only what the caller asked for.
curl_slist* HeaderList(const HttpRequest& request, bool& valid) {
    curl_slist* list = nullptr;
    valid = true;
    for (const char* line : {"Accept:", "Expect:"}) {
        list = curl_slist_append(list, line);
    }
    for (const std::string& line : request.headers) {
        if (!IsHeaderLine(line)) {
            valid = false;
        }
        list = curl_slist_append(list, line.c_str());
    }
    return list;
}

// One part of a URL as curl reads it; empty when it has none.
std::string UrlPart(CURLU* url, CURLUPart part, unsigned flags) {
    char* text = nullptr;
    std::string value;
    if (curl_url_get(url, part, &text, flags) == CURLUE_OK && text != nullptr) {
        value = text;
    }
    curl_free(text);
    return value;
}

// True when `location` has the request's scheme, host and port, and no user name.
bool IsSameOrigin(const char* location, const HttpRequest& request) {
    CURLU* url = curl_url();
    if (url == nullptr) {
        return false;
    }
    bool same = false;
    if (curl_url_set(url, CURLUPART_URL, location, 0) == CURLUE_OK) {
        same = UrlPart(url, CURLUPART_SCHEME, 0) == (request.secure ? "https" : "http") &&
               curl_strequal(UrlPart(url, CURLUPART_HOST, 0).c_str(),
                             std::string(request.host).c_str()) != 0 &&
               UrlPart(url, CURLUPART_PORT, CURLU_DEFAULT_PORT) == std::to_string(request.port) &&
               UrlPart(url, CURLUPART_USER, 0).empty();
    }
    curl_url_cleanup(url);
    return same;
}

}  // namespace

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
    EnsureCurl();
    CURLSH* share = curl_share_init();
    if (share != nullptr) {
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        curl_share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    }
    m_share = share;
}

HttpSession::~HttpSession() {
    if (m_share != nullptr) {
        curl_share_cleanup(static_cast<CURLSH*>(m_share));
    }
}

HttpConnection::HttpConnection(HttpSession& session) : m_share(session.m_share) {
    EnsureCurl();
    if (m_share != nullptr) {
        m_handle = curl_easy_init();
    }
}

HttpConnection::~HttpConnection() {
    if (m_handle != nullptr) {
        curl_easy_cleanup(static_cast<CURL*>(m_handle));
    }
}

int HttpConnection::Perform(const HttpRequest& request, std::string& reply) {
    reply.clear();
    m_status = 0;
    const std::string url = HttpRequestUrl(request);
    if (m_handle == nullptr || url.empty() || !IsVerb(request.verb)) {
        return HTTP_REFUSED;
    }
    bool headersValid = false;
    curl_slist* headers = HeaderList(request, headersValid);
    if (!headersValid) {
        curl_slist_free_all(headers);
        return HTTP_REFUSED;
    }

    CURL* curl = static_cast<CURL*>(m_handle);
    // A reset keeps the open connections and caches; every option is set anew below.
    curl_easy_reset(curl);
    Transfer transfer{&reply, request.maxReplyBytes, &request.onData};
    const std::string verb(request.verb);
    curl_easy_setopt(curl, CURLOPT_SHARE, static_cast<CURLSH*>(m_share));
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Redirects are followed below, where their target can be checked first.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteReply);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(request.maxReplyBytes));
    if (request.body != nullptr) {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(request.body->size()));
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body->data());
        if (verb != "POST") {
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, verb.c_str());
        }
    } else {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        if (verb != "GET") {
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, verb.c_str());
        }
    }

    // The time-out covers the whole transfer, redirects included.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(request.timeoutMs);
    std::string location;
    int outcome = HTTP_DONE;
    long status = 0;
    for (int redirects = 0;; ++redirects) {
        if (request.timeoutMs > 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long>(left, 1)));
        }
        reply.clear();
        const CURLcode code = curl_easy_perform(curl);
        status = 0;
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
        if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            outcome = HTTP_TOO_LARGE;
            break;
        }
        if (code != CURLE_OK) {
            outcome = status != 0 ? HTTP_READ_FAILED : HTTP_SEND_FAILED;
            break;
        }
        char* target = nullptr;
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &target);
        if (status < 300 || status > 399 || target == nullptr || redirects >= kMaxRedirects ||
            !IsSameOrigin(target, request)) {
            m_status = status;
            outcome = status >= 500 || status == kTooManyRequests ? HTTP_BAD_STATUS : HTTP_DONE;
            break;
        }
        location = target;
        curl_easy_setopt(curl, CURLOPT_URL, location.c_str());
        // As browsers do: 303 always, 301 and 302 after a POST, go on with a plain GET.
        if (status == 303 || ((status == 301 || status == 302) && verb == "POST")) {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
            curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, nullptr);
        }
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    return outcome;
}

}  // namespace platform::net
