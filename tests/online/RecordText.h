#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/BitCodec.h"
#include "online/MessageQueue.h"

// The records of the online protocol as the wire format spells them, written here
// independently of the queue, and the replies a queue holds.

inline std::string Message(const std::string& session, unsigned number,
                           const std::string& payload) {
    return session + "p" + std::to_string(number) + "$" + std::to_string(payload.size()) + "$" +
           payload + std::string(1, '\0');
}

inline std::string Acknowledgement(const std::string& session,
                                   const std::vector<int32_t>& numbers) {
    std::string list;
    BitCodec::PutIntVector(list, numbers);
    return session + "a0$" + std::to_string(list.size()) + "$" + list + std::string(1, '\0');
}

// The four bytes of an id, lowest first.
inline std::string IdText(uint32_t id) {
    return std::string{static_cast<char>(id), static_cast<char>(id >> 8),
                       static_cast<char>(id >> 16), static_cast<char>(id >> 24)};
}

// Every reply the queue can hand out now, in order.
inline std::vector<std::string> TakeAll(CMessageQueue& queue) {
    std::vector<std::string> replies;
    while (queue.HasReply()) {
        replies.emplace_back();
        queue.TakeReply(replies.back());
    }
    return replies;
}
