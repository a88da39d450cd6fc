#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "draw/DeviceContext.h"
#include "draw/SurfaceInfo.h"
#include "engine/OwningPtr.h"

// A surface that text and pictures the engine cannot decode are drawn into through a
// drawing context, with a surface info over the same pixels so it can then be blitted.
// Rows run top-down; the pitch is the row rounded up to 4 bytes.
class CDIBSurface {
public:
    CDIBSurface();
    CDIBSurface(const CDIBSurface&) = delete;
    CDIBSurface& operator=(const CDIBSurface&) = delete;
    virtual ~CDIBSurface();

    // Reads a picture file and draws it: 0; 1 not recognised, 2 no size, 3 surface not made,
    // 4 not drawn.
    virtual int Load(const std::string& fileName, int bitsPerPixel);
    // Copies a rectangle of another context: 0; 1 no rectangle or no surface.
    virtual int CaptureFromDC(HDC source, const RECT* rect, int bitsPerPixel);
    virtual int SaveBMP(const std::string& fileName, const RECT* rect = nullptr);
    // 0; 1 for a size of 0 or less or memory that cannot be had. Alpha forces 32 bits. The
    // surface starts as zero bytes (transparent black).
    virtual int Create(int width, int height, int bitsPerPixel, bool alpha);
    virtual int Clear(const RECT* rect = nullptr);
    virtual int Release();
    virtual HDC GetDC() { return m_pixels != nullptr ? &m_context : nullptr; }
    // 1 when there is no surface, else 0.
    virtual int GetSize(int& width, int& height);
    virtual uint8_t* GetPixels() { return m_pixels; }
    virtual CSurfaceInfo* GetSurfaceInfo() { return m_surfaceInfo.GetRaw(); }

private:
    // Zeroed as it is made (platform::AllocatePixelMemory): not written over with zeros again
    // before anything is drawn on it.
    uint8_t* m_pixels = nullptr;
    size_t m_bytes = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_bitsPerPixel = 0;
    DeviceContext m_context;
    COwningPtr<CSurfaceInfo> m_surfaceInfo;
};
