/*
 * Checks the tables from GetTrigTables: a 512-entry cosine table at fixed indices and through its
 * symmetries, a 256-entry arctangent table that rises strictly, and BuildTrigTables reproducing
 * the shared record.
 */
#include <gtest/gtest.h>

#include "engine/TrigTables.h"

namespace {

TEST(TrigTablesTest, EdgeEntries) {
    const TrigTables& tables = GetTrigTables();
    const struct {
        int index;
        int32_t value;
    } cosines[] = {{0, 65536}, {64, 46340}, {128, 0}, {256, -65536}, {384, 0}, {511, 65531}};
    for (const auto& row : cosines) EXPECT_EQ(tables.cosine[row.index], row.value) << row.index;
    const struct {
        int index;
        int16_t value;
    } arctangents[] = {{0, 0}, {1, 40}, {128, 4836}, {255, 8171}};
    for (const auto& row : arctangents)
        EXPECT_EQ(tables.arctangent[row.index], row.value) << row.index;
}

TEST(TrigTablesTest, ShapeOfTheCurves) {
    const TrigTables& tables = GetTrigTables();
    for (int i = 1; i < 512; ++i) {
        // Even about zero and odd about a quarter turn; truncation toward zero keeps both exact.
        EXPECT_EQ(tables.cosine[i], tables.cosine[512 - i]) << i;
        if (i < 128) {
            EXPECT_EQ(tables.cosine[128 - i], -tables.cosine[128 + i]) << i;
        }
    }
    for (int i = 1; i < 256; ++i) EXPECT_GT(tables.arctangent[i], tables.arctangent[i - 1]) << i;
    EXPECT_LT(tables.arctangent[255], 8192);  // below an eighth of a turn
}

TEST(TrigTablesTest, BuildFillsAFreshRecordTheSameWay) {
    // Value-initialised, so any entry that the build skips stays zero and mismatches.
    TrigTables fresh{};
    BuildTrigTables(fresh);
    const TrigTables& shared = GetTrigTables();
    for (int i = 0; i < 512; ++i) ASSERT_EQ(fresh.cosine[i], shared.cosine[i]);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(fresh.arctangent[i], shared.arctangent[i]);
}

}  // namespace
