/*
 * Tests CFastPlane::PolygonBlit, which maps a source quadrilateral onto a destination one, by
 * hanging a LockLog on each plane so every lock and unlock shows in a string. Operations 0, 1 and
 * 10 must draw exactly what the reference walk and pixel rule give, locking the destination and
 * then the source and unlocking in reverse order. Every other code is refused with 1 before any
 * lock. Further cases cover type pairs with no routine, a null record, a lock that fails, invalid
 * planes and a plane blitted onto itself, each checking the log and that no lock is left held.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "draw/FastPlane.h"
#include "draw/PolygonBlit.h"
#include "draw/blit/BlendTables.h"
#include "engine/Exception.h"
#include "tests/draw/blit/PolygonReference.h"
#include "tests/draw/blit/TestPixels.h"

namespace {

using korubeniGameSDK3rd::KTL::CRuntimeException;

// Logs every lock and unlock of its surface as two letters: 'L' or 'U', then the surface's tag.
class LockLog : public CSurfaceLockFunctor {
public:
    // The log is held by reference and must outlive the functor; a nonzero lockResult makes every
    // Lock report failure.
    LockLog(std::string& log, char tag, int lockResult = 0)
        : m_log(log), m_tag(tag), m_lockResult(lockResult) {}
    int Lock() override {
        // The entry is written before the result is returned, so a refused lock still shows, as in
        // "Lr".
        m_log += {'L', m_tag};
        return m_lockResult;
    }
    int Unlock() override {
        m_log += {'U', m_tag};
        return 0;
    }

private:
    std::string& m_log;
    char m_tag;
    int m_lockResult;
};

// A plane of the type filled with bytes of the seed, its locks logged under the tag.
struct LoggedPlane {
    // Fills only the kSize pixels of each row through GetPixels; the seed makes the bytes
    // repeatable.
    LoggedPlane(int type, std::string& log, char tag, unsigned seed, int lockResult = 0) {
        plane.CreateSurface(kSize, kSize, static_cast<SurfaceType>(type));
        CSurfaceInfo* info = plane.GetSurfaceInfo();
        info->SetLockFunctor(COwningPtr<CSurfaceLockFunctor>(new LockLog(log, tag, lockResult)));
        std::mt19937 random(seed);
        for (int y = 0; y < kSize; ++y) {
            for (int i = 0; i < kSize * info->GetBytesPerPixel(); ++i) {
                Pixel(0, y)[i] = static_cast<uint8_t>(random());
            }
        }
    }
    uint8_t* Pixel(int x, int y) {
        CSurfaceInfo* info = plane.GetSurfaceInfo();
        return info->GetPixels() + static_cast<ptrdiff_t>(y) * info->GetPitch() +
               x * info->GetBytesPerPixel();
    }
    // Covers pitch * kSize bytes, padding included, so a write anywhere in the rows shows up.
    std::vector<uint8_t> Bytes() {
        CSurfaceInfo* info = plane.GetSurfaceInfo();
        return {info->GetPixels(), info->GetPixels() + ptrdiff_t{info->GetPitch()} * kSize};
    }
    static constexpr int kSize = 8;
    CFastPlane plane;
};

// A quadrilateral inside the 8 x 8 destination that takes the source turned a quarter.
const PolygonPoint kDestinationPoints[] = {{1, 0}, {7, 2}, {6, 7}, {0, 6}};
const PolygonPoint kSourcePoints[] = {{7, 0}, {7, 7}, {0, 7}, {0, 0}};

// The record points into the static arrays, so copies of it stay valid.
PolygonBlitRecord Quadrilateral() {
    PolygonBlitRecord record;
    record.sourcePoints = kSourcePoints;
    record.destPoints = kDestinationPoints;
    record.count = 4;
    return record;
}

class PolygonBlitTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
};

TEST_F(PolygonBlitTest, OtherOperationsAreRefusedWithoutALock) {
    std::string log;
    LoggedPlane destination(ARGB8888, log, 'd', 1), source(ARGB8888, log, 's', 2);
    const std::vector<uint8_t> before = destination.Bytes();
    const PolygonBlitRecord record = Quadrilateral();
    // Every code from -1 to 20 but 0, 1 and 10 returns 1, and the empty log shows none of them
    // locked a plane.
    for (int op = -1; op <= 20; ++op) {
        if (op == 0 || op == 1 || op == 10) continue;
        EXPECT_EQ(destination.plane.PolygonBlit(op, &source.plane, &record, nullptr), 1) << op;
    }
    EXPECT_EQ(log, "");
    EXPECT_EQ(destination.Bytes(), before);
}

TEST_F(PolygonBlitTest, EachAcceptedOperationDrawsLikeTheReferenceAndUnlocksTheSourceFirst) {
    // clang-format off
    struct Case { int op; int destinationType; int sourceType; };
    const Case cases[] = {
        {0, RGB565, RGB565}, {0, RGB555, RGB555}, {0, ARGB8888, XRGB8888}, {0, RGB888, ARGB8888},
        {1, ARGB8888, ARGB8888}, {1, XRGB8888, XRGB8888}, {1, RGB565, ARGB4565},
        {10, ARGB8888, ARGB8888}, {10, XBGR8888, ABGR8888}, {10, ARGB4555, RGB555},
    };
    // clang-format on
    const PolygonBlitRecord record = Quadrilateral();
    constexpr int kSize = LoggedPlane::kSize;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "op " << c.op << " " << TypeName(c.destinationType)
                                        << " from " << TypeName(c.sourceType));
        std::string log;
        LoggedPlane destination(c.destinationType, log, 'd', c.op * 100 + c.destinationType),
            source(c.sourceType, log, 's', c.sourceType);
        // Key the colour of source pixel (2, 3) and give source column 3 that colour too, under
        // other alphas on odd rows (and a fourth byte, which keeps an X type from matching).
        uint32_t key = 0;
        // GetPixel reads the source's pixel at (2, 3) into key; its top byte is then dropped so
        // the key holds colour alone.
        ASSERT_EQ(source.plane.GetSurfaceInfo()->GetPixel(2, 3, &key), 0);
        key &= 0xFFFFFF;
        source.plane.SetColorKey(key);
        const int sourceBytes = source.plane.GetSurfaceInfo()->GetBytesPerPixel();
        for (int y = 0; y < kSize; ++y) {
            std::memcpy(source.Pixel(3, y), source.Pixel(2, 3), sourceBytes);
            if (sourceBytes == 4) {
                // Cell types keep alpha in byte 2, the others in byte 3.
                source.Pixel(3, y)[reference::IsCellType(c.sourceType) ? 2 : 3] =
                    y % 2 == 0 ? 0 : static_cast<uint8_t>(y * 17);
            }
        }
        std::vector<uint8_t> expected = destination.Bytes();
        const int pitch = destination.plane.GetSurfaceInfo()->GetPitch();
        const int bytes = destination.plane.GetSurfaceInfo()->GetBytesPerPixel();
        // PolygonVisits lists each destination pixel the walk draws with the source pixel it
        // samples; applying PolygonPixel to each, in order, on a copy gives the expected bytes.
        const auto visits = reference::PolygonVisits(record, kSize, kSize, kSize, kSize);
        ASSERT_FALSE(visits.empty());
        // keyed counts the visits whose source pixel shows the key.
        int keyed = 0;
        for (const reference::Visit& visit : visits) {
            keyed += reference::ShowsKey(c.sourceType, source.Pixel(visit.u, visit.v), key);
            reference::PolygonPixel(c.op, c.destinationType, c.sourceType,
                                    expected.data() + visit.y * pitch + visit.x * bytes,
                                    source.Pixel(visit.u, visit.v), key);
        }
        if (c.op == 1) {
            // Some pixels are skipped, the most are drawn.
            EXPECT_GT(keyed, 0);
            EXPECT_LT(keyed, static_cast<int>(visits.size()) / 2);
        }
        // Clears the log so only the blit's own locks are compared.
        log.clear();
        EXPECT_EQ(destination.plane.PolygonBlit(c.op, &source.plane, &record, nullptr), 0);
        EXPECT_EQ(destination.Bytes(), expected);
        // The destination locks before the source, and the source unlocks before the destination.
        EXPECT_EQ(log, "LdLsUsUd");
        EXPECT_FALSE(destination.plane.GetSurfaceInfo()->IsLocked());
        EXPECT_FALSE(source.plane.GetSurfaceInfo()->IsLocked());
    }
}

TEST_F(PolygonBlitTest, PairsWithoutARoutineAndANullRecordLockAndUnlockBoth) {
    // clang-format off
    struct Case { const char* name; int destinationType; int sourceType; bool record; int result; };
    // RGB555 from RGB565 has no routine and gives 2; a null record gives 0 and draws nothing; both
    // still lock and unlock the two planes, for each of the three accepted codes.
    const Case cases[] = {
        {"different types without a routine", RGB555, RGB565, true, 2},
        {"a null record", ARGB8888, ARGB8888, false, 0},
    };
    // clang-format on
    const PolygonBlitRecord record = Quadrilateral();
    for (const Case& c : cases) {
        std::string log;
        LoggedPlane destination(c.destinationType, log, 'd', 5), source(c.sourceType, log, 's', 6);
        const std::vector<uint8_t> before = destination.Bytes();
        for (const int op : {0, 1, 10}) {
            log.clear();
            EXPECT_EQ(destination.plane.PolygonBlit(op, &source.plane, c.record ? &record : nullptr,
                                                    nullptr),
                      c.result)
                << c.name << ", op " << op;
            EXPECT_EQ(log, "LdLsUsUd") << c.name << ", op " << op;
        }
        EXPECT_EQ(destination.Bytes(), before) << c.name;
    }
}

TEST_F(PolygonBlitTest, ASurfaceThatCannotBeLockedGivesOne) {
    const PolygonBlitRecord record = Quadrilateral();
    std::string log;
    // The refusing plane's Lock returns 3.
    LoggedPlane refusing(ARGB8888, log, 'r', 7, 3), plain(ARGB8888, log, 'p', 8);
    EXPECT_EQ(refusing.plane.PolygonBlit(0, &plain.plane, &record, nullptr), 1);
    // Only the refused lock is logged; PolygonBlit gives 1 with no unlock.
    EXPECT_EQ(log, "Lr");
    log.clear();
    // The destination is let go again when the source refuses.
    EXPECT_EQ(plain.plane.PolygonBlit(0, &refusing.plane, &record, nullptr), 1);
    EXPECT_EQ(log, "LpLrUp");
    log.clear();
    CFastPlane empty;
    // Creation by SURFACE_RESERVED fails with 1, and each blit below that uses this plane, or a
    // null source, is refused.
    ASSERT_EQ(empty.CreateSurfaceByType(8, 8, SURFACE_RESERVED), 1);
    EXPECT_EQ(empty.PolygonBlit(0, &plain.plane, &record, nullptr), 1);
    EXPECT_EQ(plain.plane.PolygonBlit(0, &empty, &record, nullptr), 1);
    EXPECT_EQ(plain.plane.PolygonBlit(0, nullptr, &record, nullptr), 1);
    // Across the three calls, plain is locked and unlocked once only.
    EXPECT_EQ(log, "LpUp");
    EXPECT_FALSE(plain.plane.GetSurfaceInfo()->IsLocked());
}

TEST_F(PolygonBlitTest, ASelfBlitThrowsOnTheSecondLockAndLeavesThePlaneUnlocked) {
    std::string log;
    LoggedPlane plane(ARGB8888, log, 'd', 9);
    const std::vector<uint8_t> before = plane.Bytes();
    const PolygonBlitRecord record = Quadrilateral();
    try {
        // The source is the destination, so the second Lock of the same surface throws
        // CRuntimeException.
        plane.plane.PolygonBlit(0, &plane.plane, &record, nullptr);
        FAIL() << "no exception";
    } catch (const CRuntimeException& e) {
        EXPECT_EQ(e.GetMessage(), "２重Lock(CSurfaceInfo::Lock)");
    }
    // The destination's unlock is logged before the exception leaves, and no byte is drawn.
    EXPECT_EQ(log, "LdUd");
    EXPECT_FALSE(plane.plane.GetSurfaceInfo()->IsLocked());
    EXPECT_EQ(plane.Bytes(), before);
}

}  // namespace
