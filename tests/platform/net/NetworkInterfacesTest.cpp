#include <gtest/gtest.h>

#include "platform/net/NetworkInterfaces.h"

namespace {

TEST(NetworkInterfaces, ListsTheLoopbackAsANonEthernetRow) {
    // Every Linux machine, containers included, has the loopback interface: a row that is not
    // Ethernet, with a six-byte all-zero address.
    const std::vector<platform::net::InterfaceRow> rows = platform::net::ReadInterfaceRows();
    ASSERT_FALSE(rows.empty());
    bool sawLoopback = false;
    for (const platform::net::InterfaceRow& row : rows) {
        EXPECT_LE(row.hardwareAddress.size(), 8u);
        if (!row.ethernet && row.hardwareAddress == std::vector<uint8_t>(6, 0)) {
            sawLoopback = true;
        }
    }
    EXPECT_TRUE(sawLoopback);
}

}  // namespace
