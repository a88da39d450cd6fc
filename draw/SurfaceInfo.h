#pragma once

#include <cstdint>

#include "draw/blit/Rect.h"
#include "draw/blit/SurfaceType.h"
#include "draw/blit/SurfaceView.h"
#include "engine/OwningPtr.h"

struct BlitPosition;
struct EffectRates;

// Hook run when a surface is locked or unlocked; the default does nothing.
class CSurfaceLockFunctor {
public:
    virtual ~CSurfaceLockFunctor() = default;
    virtual int Lock() { return 0; }
    virtual int Unlock() { return 0; }
};

// A surface of the drawing layer: its pixels, locking and file output. Every blit, effect and
// decoder works through it; the blit routines below it see only its SurfaceView.
class CSurfaceInfo {
public:
    CSurfaceInfo();
    CSurfaceInfo(const CSurfaceInfo&) = delete;
    CSurfaceInfo& operator=(const CSurfaceInfo&) = delete;
    virtual ~CSurfaceInfo();

    // -1 when no pixels are attached; a second Lock or an Unlock without Lock throws.
    virtual int Lock();
    virtual int Unlock();
    // Write the clamped rectangle (null: everything) as a 24-bit BMP or a kga file.
    // -1 for an empty rectangle, else the file write's result.
    virtual int SaveBMP(const char* fileName, const RECT* rect);
    virtual int SaveKga(const char* fileName, const RECT* rect, bool compress);

    void SetMemory(uint8_t* pixels, int32_t pitch, const SIZE& size, int type);
    // 0 and 0xAARRGGBB in argb; -1 outside the surface; -2 for a type without a decoding.
    int GetPixel(int x, int y, uint32_t* argb);
    int GetBytesPerPixel() const { return BytesPerPixelOf(m_view.type); }
    // r (or the whole surface) with its edges pulled inside the surface; edges are not ordered.
    void ClampRect(RECT* out, const RECT* rect) const;
    CSurfaceLockFunctor* GetLockFunctor() const { return m_lockFunctor.GetRaw(); }
    // An empty pointer puts the default functor back.
    void SetLockFunctor(const COwningPtr<CSurfaceLockFunctor>& functor);

    // Draws source onto this surface with one of the blit operations (BlitEffect).
    // 0 drawn (or silently skipped), 1 refused or a lock failed, 2 no routine for the pair.
    // Defined beside the dispatch it runs, in EffectBlit.cpp.
    int EffectBlit(int op, CSurfaceInfo* source, BlitPosition* position, EffectRates* rates);
    // In-place effect over a rectangle (PlaneEffectOp); 1 for an unknown op or a lock failure.
    // Defined beside the effects, in PlaneEffects.cpp.
    int Effect(int op, const RECT* rect, const void* parameter);

    bool IsValid() const { return m_valid != 0; }
    void SetValid(bool valid) { m_valid = valid ? 1 : 0; }
    bool IsLocked() const { return m_locked != 0; }
    // What the blit routines read and write of this surface.
    const SurfaceView& GetView() const { return m_view; }
    uint8_t* GetPixels() const { return m_view.pixels; }
    int32_t GetPitch() const { return m_view.pitch; }
    int32_t GetWidth() const { return m_view.width; }
    int32_t GetHeight() const { return m_view.height; }
    int GetType() const { return m_view.type; }
    uint32_t GetColorKey() const { return m_view.colorKey; }
    void SetColorKey(uint32_t key) { m_view.colorKey = key; }
    uint32_t GetFillColor() const { return m_fillColor; }
    void SetFillColor(uint32_t colour) { m_fillColor = colour; }

private:
    uint8_t m_valid = 0;
    uint8_t m_locked = 0;
    SurfaceView m_view;
    uint32_t m_fillColor = 0;
    COwningPtr<CSurfaceLockFunctor> m_lockFunctor;
};

// Unlocks its surface on every exit from the scope, an exception included.
struct SurfaceLockGuard {
    explicit SurfaceLockGuard(CSurfaceInfo* info) : surface(info) {}
    SurfaceLockGuard(const SurfaceLockGuard&) = delete;
    SurfaceLockGuard& operator=(const SurfaceLockGuard&) = delete;
    ~SurfaceLockGuard() { surface->Unlock(); }
    CSurfaceInfo* surface;
};
