#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>

#include "online/MessageQueue.h"

// The server side of the session opening: gives each new connection its own message queue,
// answers a session request with a fresh session id, and merges the queue of a client that
// returns with an id into its session's queue, so a session outlives its connections.
// Session ids are drawn from an unpredictable source, so no connection can name a session it
// was not given; a connection may only return to a session this table handed out and that no
// other live connection holds. The anonymous connections and the sessions are each bounded;
// the oldest give way.
class CSessionTable {
public:
    static constexpr std::size_t kMaxConnections = 1024;
    static constexpr std::size_t kMaxSessions = 1024;
    // A record still incomplete this long after its first byte is dropped: the client's
    // exchange has given up on it by then.
    static constexpr uint32_t kRecordTimeoutMs = 3000;

    // Fills a 32-bit value with unpredictable bits; false when it cannot.
    using IdSource = std::function<bool(uint32_t&)>;
    // Draws ids from the system's unpredictable source, or from `source` (tests).
    explicit CSessionTable(IdSource source = IdSource());

    // A fresh session id: every byte 0x20..0xFF, never "****" (no id), never one that names
    // a session of this table. 0 when the source gives none.
    uint32_t NextSessionId();
    // Feeds the bytes of one connection into its queue and returns that queue (its
    // session's once bound), or null when the connection is refused: it presents an id this
    // table did not hand out, or one another live connection holds, or no id could be drawn.
    // A refused connection keeps nothing here; the caller closes it.
    CMessageQueue* Dispatch(uint32_t handle, const void* bytes, std::size_t n);
    // Empties the byte buffers of the connection's queue.
    void ResetConnection(uint32_t handle);
    // The connection has ended: its session (if any) waits for the client to return on
    // another connection; an anonymous connection's queue goes.
    void CloseConnection(uint32_t handle);

    std::size_t SessionCount() const { return m_sessionQueues.size(); }
    std::size_t ConnectionCount() const { return m_connectionQueues.size(); }
    // The session a connection is bound to; 0 when none.
    uint32_t SessionOf(uint32_t handle) const;

private:
    CMessageQueue* FindQueue(uint32_t handle, bool& anonymous);
    void UnbindHandle(uint32_t handle);
    void DropConnectionEntries(uint32_t handle);
    // Drops an anonymous connection: its entries and its queue.
    void DropConnection(uint32_t handle);
    void Bind(uint32_t handle, uint32_t sessionId);
    // Makes room for one more session, dropping the oldest.
    void MakeRoomForSession();
    CMessageQueue* AddSession(uint32_t sessionId, std::unique_ptr<CMessageQueue> queue);

    IdSource m_idSource;
    int32_t m_nextConnectionNumber = 0;
    std::map<uint32_t, uint32_t> m_handleToSession;
    std::map<uint32_t, uint32_t> m_sessionToHandle;
    std::map<uint32_t, int32_t> m_handleToConnection;
    std::map<int32_t, uint32_t> m_connectionToHandle;
    std::map<uint32_t, std::unique_ptr<CMessageQueue>> m_sessionQueues;
    std::map<int32_t, std::unique_ptr<CMessageQueue>> m_connectionQueues;
    std::deque<uint32_t> m_sessionAge;  // session ids, oldest first
};
