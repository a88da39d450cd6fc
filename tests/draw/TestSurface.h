#pragma once

#include "draw/SurfaceInfo.h"
#include "tests/draw/blit/TestPixels.h"

// Guarded test pixels behind a surface info, for tests that go through the drawing layer.
class TestSurface : public TestPixels {
public:
    TestSurface(int width, int height, int type, int extraPitch = 0)
        : TestPixels(width, height, type, extraPitch) {
        m_info.SetMemory(Pixel(0, 0), Pitch(), SIZE{width, height}, type);
    }

    CSurfaceInfo& Info() { return m_info; }
    CSurfaceInfo* operator->() { return &m_info; }

private:
    CSurfaceInfo m_info;
};
