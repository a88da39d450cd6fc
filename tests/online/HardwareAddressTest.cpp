/*
 * Tests how AppendHardwareAddresses turns interface rows into twelve-digit lowercase hex texts,
 * with its skip rules and fallbacks, and that ReadHardwareAddresses gives well-formed texts on the
 * running machine.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "online/HardwareAddress.h"

namespace {

using platform::net::InterfaceRow;

InterfaceRow Row(bool ethernet, std::vector<uint8_t> bytes) {
    return InterfaceRow{ethernet, std::move(bytes)};
}

TEST(HardwareAddresses, OneTextPerEthernetRowWithItsFallbacks) {
    // clang-format off
    struct Case { const char* name; std::vector<InterfaceRow> rows; std::vector<std::string> before; std::vector<std::string> after; };
    // Only Ethernet rows count, and only their first six bytes, so the eight-byte row gives
    // 001b21030405. All-zero rows and rows under six bytes are skipped. Rows starting with the
    // bytes D, E, S, T are used only when no other row qualifies, and then only the last of them.
    // The all-zero text is added only to a list still empty.
    const std::vector<Case> cases = {
        {"EthernetRowsInOrder", {Row(true, {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}), Row(false, {1, 2, 3, 4, 5, 6}), Row(true, {0, 0x1B, 0x21, 3, 4, 5, 6, 7})}, {}, {"aabbccddeeff", "001b21030405"}},
        {"ZerosAndShortAddressesSkipped", {Row(true, {0, 0, 0, 0, 0, 0}), Row(true, {1, 2, 3, 4}), Row(true, {}), Row(true, {9, 8, 7, 6, 5, 4})}, {}, {"090807060504"}},
        {"OnlyPseudoRowsGiveTheLastOne", {Row(true, {'D', 'E', 'S', 'T', 0, 1}), Row(true, {'D', 'E', 'S', 'T', 0, 0x2A})}, {}, {"44455354002a"}},
        {"PseudoRowBesideARealOne", {Row(true, {'D', 'E', 'S', 'T', 0, 1}), Row(true, {2, 2, 2, 2, 2, 2})}, {}, {"020202020202"}},
        {"NothingFound", {Row(false, {0, 0, 0, 0, 0, 0})}, {}, {"000000000000"}},
        {"AFilledListGetsNoFallback", {}, {"given"}, {"given"}},
    };
    // clang-format on
    for (const Case& c : cases) {
        std::vector<std::string> list = c.before;
        AppendHardwareAddresses(c.rows, list);
        EXPECT_EQ(list, c.after) << c.name;
    }
}

TEST(HardwareAddresses, TheMachinesAddressesAreTwelveHexDigits) {
    std::vector<std::string> list;
    ReadHardwareAddresses(list);
    // The list is never empty here, since the all-zero text is appended when no row qualifies.
    ASSERT_FALSE(list.empty());
    for (const std::string& address : list) {
        EXPECT_EQ(address.size(), 12u);
        EXPECT_EQ(address.find_first_not_of("0123456789abcdef"), std::string::npos) << address;
    }
}

}  // namespace
