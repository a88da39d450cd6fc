#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/MessageQueue.h"
#include "online/SessionTable.h"

namespace {

const std::string kSessionRequest("\x10\x10\x10\x10\0", 5);

std::string Message(const std::string& session, unsigned number, const std::string& payload) {
    return session + "p" + std::to_string(number) + "$" + std::to_string(payload.size()) + "$" +
           payload + std::string(1, '\0');
}

// The four bytes of an id, lowest first.
std::string IdText(uint32_t id) {
    return std::string{static_cast<char>(id), static_cast<char>(id >> 8),
                       static_cast<char>(id >> 16), static_cast<char>(id >> 24)};
}

CMessageQueue* Dispatch(CSessionTable& table, uint32_t handle, const std::string& bytes) {
    return table.Dispatch(handle, bytes.data(), bytes.size());
}

TEST(SessionTable, IdsCountInBase224FromTheLowestByte) {
    // clang-format off
    struct Case { uint32_t counter; uint32_t next; };
    const Case cases[] = {
        {0x20202020, 0x20202021},
        {0x202020FF, 0x20202120},
        {0x2020FFFF, 0x20212020},
        {0xFFFFFFFF, 0x20202020},
        {0x2A2A2A29, 0x2A2A2A2B},  // "****" means no id and is passed over
    };
    // clang-format on
    for (const Case& c : cases) {
        CSessionTable table(c.counter);
        EXPECT_EQ(table.NextSessionId(), c.counter);
        EXPECT_EQ(table.NextSessionId(), c.next);
    }
    // Every byte of every id stays at 0x20 or above.
    CSessionTable table(0x20202020);
    for (int i = 0; i < 100000; ++i) {
        const uint32_t id = table.NextSessionId();
        for (int shift = 0; shift < 32; shift += 8) {
            ASSERT_GE((id >> shift) & 0xFF, 0x20u) << std::hex << id;
        }
    }
}

TEST(SessionTable, ASessionRequestBindsTheConnectionToAFreshId) {
    CSessionTable table;
    CMessageQueue* queue = Dispatch(table, 7, std::string(3, '\0') + kSessionRequest);
    ASSERT_NE(queue, nullptr);
    const uint32_t id = table.SessionOf(7);
    EXPECT_EQ(id, CSessionTable::kFirstSessionId);
    EXPECT_EQ(table.SessionCount(), 1u);
    EXPECT_EQ(table.ConnectionCount(), 0u);
    EXPECT_EQ(Dispatch(table, 7, Message(IdText(id), 0, "hi")), queue);
    uint8_t out[16];
    ASSERT_EQ(queue->Encode(out, sizeof out, false), 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 5), IdText(id) + std::string(1, '\0'));
    ASSERT_TRUE(queue->HasReply());
}

TEST(SessionTable, AReturningClientIsMergedIntoItsSession) {
    CSessionTable table;
    CMessageQueue* session = Dispatch(table, 1, kSessionRequest);
    const std::string id = IdText(table.SessionOf(1));
    Dispatch(table, 1, Message(id, 0, "zero"));

    // The new connection's first read ends on a record boundary.
    EXPECT_EQ(Dispatch(table, 2, Message(id, 1, "one")), session);
    EXPECT_EQ(table.SessionOf(2), table.SessionOf(1));
    EXPECT_EQ(table.ConnectionCount(), 0u);
    // And a third one's first read stops inside a record.
    EXPECT_EQ(Dispatch(table, 3, id + "p2$3$tw"), session);
    EXPECT_EQ(Dispatch(table, 3, std::string("o") + std::string(1, '\0')), session);
    std::vector<std::string> replies;
    while (session->HasReply()) {
        replies.emplace_back();
        session->TakeReply(replies.back());
    }
    EXPECT_EQ(replies, (std::vector<std::string>{"zero", "one", "two"}));

    // An id the table does not hold yet becomes a session of its own.
    CMessageQueue* unknown = Dispatch(table, 4, Message("QRST", 0, "x"));
    EXPECT_NE(unknown, session);
    EXPECT_EQ(table.SessionOf(4), 0x54535251u);
    EXPECT_EQ(table.SessionCount(), 2u);
}

TEST(SessionTable, ConnectionsWithoutAnIdStayAnonymousAndCanBeReset) {
    CSessionTable table;
    CMessageQueue* queue = Dispatch(table, 9, "****p0$1$");
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(table.SessionOf(9), 0u);
    EXPECT_EQ(table.ConnectionCount(), 1u);
    EXPECT_GT(queue->IncomingBytes(), 0u);
    table.ResetConnection(9);
    EXPECT_EQ(queue->IncomingBytes(), 0u);
    EXPECT_EQ(Dispatch(table, 9, std::string(1, '\0')), queue);
}

TEST(SessionTable, ConnectionsAndSessionsAreBounded) {
    CSessionTable table;
    for (uint32_t handle = 0; handle < CSessionTable::kMaxConnections + 50; ++handle) {
        ASSERT_NE(Dispatch(table, handle, std::string(1, '\0')), nullptr);
    }
    EXPECT_EQ(table.ConnectionCount(), CSessionTable::kMaxConnections);

    CSessionTable sessions;
    for (uint32_t handle = 0; handle < CSessionTable::kMaxSessions + 50; ++handle) {
        ASSERT_NE(Dispatch(sessions, handle, kSessionRequest), nullptr);
    }
    EXPECT_EQ(sessions.SessionCount(), CSessionTable::kMaxSessions);
    // The oldest sessions gave way.
    EXPECT_EQ(sessions.SessionOf(0), 0u);
    EXPECT_NE(sessions.SessionOf(CSessionTable::kMaxSessions + 49), 0u);
}

}  // namespace
