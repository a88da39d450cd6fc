// Reads outside bytes as the proxy's request record and as a reply record, the way the proxy
// program and the link read the shared mapping; a request that reads must write back to the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "online/ProxyRecords.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ProxyRequest request;
    if (ReadProxyRequest(data, size, request)) {
        std::vector<uint8_t> written(size);
        const size_t length = WriteProxyRequest(request, written.data(), written.size());
        ProxyRequest again;
        if (length == 0 || length > size || !ReadProxyRequest(written.data(), length, again) ||
            again.pumpMessages != request.pumpMessages || again.objectName != request.objectName ||
            again.port != request.port || again.extraHeaders != request.extraHeaders ||
            again.verb != request.verb || again.body != request.body ||
            again.secure != request.secure) {
            __builtin_trap();
        }
    }
    std::string_view reply;
    if (ReadProxyReply(data, size, reply) == PROXY_REPLY_OK) {
        if (reply.data() + reply.size() > reinterpret_cast<const char*>(data) + size) {
            __builtin_trap();
        }
    }
    return 0;
}
