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
// was not given; a connection may only return to a session this table handed out. A client
// that returns while the table still holds its old connection (the server has not seen the
// drop yet) takes its session over, and the old connection is closed.
// The queue Dispatch returned stays valid while its connection is live: the anonymous
// connections, the sessions and the bytes all queues hold are bounded, and at a bound only a
// session without a connection gives way (the oldest); otherwise the new connection, or the
// data that would pass the bound, is refused.
class CSessionTable {
public:
    static constexpr std::size_t kMaxConnections = 1024;
    static constexpr std::size_t kMaxSessions = 1024;
    // Bound of the bytes all queues hold together (CMessageQueue::HeldBytes).
    static constexpr std::size_t kMaxHeldBytes = std::size_t{64} << 20;
    // A record still incomplete this long after its first byte is dropped: the client's
    // exchange has given up on it by then. Connections are looked over for such records at
    // most every kSweepIntervalMs, by any Dispatch.
    static constexpr uint32_t kRecordTimeoutMs = 3000;
    static constexpr uint32_t kSweepIntervalMs = 250;

    // Closes a connection of the server's (by its handle) that the table has let go.
    using ConnectionCloser = std::function<void(uint32_t handle)>;

    // Fills a 32-bit value with unpredictable bits; false when it cannot.
    using IdSource = std::function<bool(uint32_t&)>;
    // Draws ids from the system's unpredictable source, or from `source` (tests).
    explicit CSessionTable(IdSource source = IdSource());

    // A fresh session id: every byte 0x20..0xFF, never "****" (no id), never one that names
    // a session of this table. 0 when the source gives none.
    uint32_t NextSessionId();
    // Called with the handle of a connection whose session a returning client took over.
    void SetConnectionCloser(ConnectionCloser closer) { m_closer = std::move(closer); }

    // Feeds the bytes of one connection into its queue and returns that queue (its
    // session's once bound), or null when the connection is refused: it presents an id this
    // table did not hand out, no id could be drawn, or a bound leaves no room for it or its
    // data. A refused connection is let go (its session, if any, waits for the client to
    // return); the caller closes it.
    CMessageQueue* Dispatch(uint32_t handle, const void* bytes, std::size_t n);
    // Empties the byte buffers of the connection's queue.
    void ResetConnection(uint32_t handle);
    // The connection has ended: its session (if any) waits for the client to return on
    // another connection; an anonymous connection's queue goes.
    void CloseConnection(uint32_t handle);

    std::size_t SessionCount() const { return m_sessionQueues.size(); }
    std::size_t ConnectionCount() const { return m_connectionQueues.size(); }
    // The bytes all queues hold, counted afresh.
    std::size_t HeldBytes() const;
    // The session a connection is bound to; 0 when none.
    uint32_t SessionOf(uint32_t handle) const;

private:
    CMessageQueue* FindQueue(uint32_t handle, bool& anonymous);
    void UnbindHandle(uint32_t handle);
    void DropConnectionEntries(uint32_t handle);
    // Drops an anonymous connection: its entries and its queue.
    void DropConnection(uint32_t handle);
    void Bind(uint32_t handle, uint32_t sessionId);
    // Makes room for one more session by dropping the oldest one without a connection; false
    // when every session has one.
    bool MakeRoomForSession();
    // Drops a session without a connection, and its queue.
    void DropSession(uint32_t sessionId);
    // Drops the oldest session without a connection; false when there is none.
    bool DropOldestFreeSession();
    // Null (the queue is dropped) when there is no room for another session.
    CMessageQueue* AddSession(uint32_t sessionId, std::unique_ptr<CMessageQueue> queue);
    // Keeps the table's count of held bytes true for one queue, or forgets it.
    void Recount(const CMessageQueue* queue);
    void Forget(const CMessageQueue* queue);
    // Drops the records that have been incomplete past kRecordTimeoutMs.
    void SweepSilentRecords();
    // Frees what may go until `more` bytes fit in the bound; false when they cannot.
    bool MakeRoomForBytes(std::size_t more);
    // Lets a connection go that the table refuses.
    void Refuse(uint32_t handle);

    IdSource m_idSource;
    int32_t m_nextConnectionNumber = 0;
    std::map<uint32_t, uint32_t> m_handleToSession;
    std::map<uint32_t, uint32_t> m_sessionToHandle;
    std::map<uint32_t, int32_t> m_handleToConnection;
    std::map<int32_t, uint32_t> m_connectionToHandle;
    std::map<uint32_t, std::unique_ptr<CMessageQueue>> m_sessionQueues;
    std::map<int32_t, std::unique_ptr<CMessageQueue>> m_connectionQueues;
    std::deque<uint32_t> m_sessionAge;  // session ids, oldest first
    std::map<const CMessageQueue*, std::size_t> m_heldBy;  // as last counted
    std::size_t m_held = 0;                                // their sum
    uint32_t m_lastSweepMs = 0;
    ConnectionCloser m_closer;
};
