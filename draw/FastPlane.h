#pragma once

#include <cstdint>
#include <string>

#include "draw/DeviceContext.h"
#include "draw/SurfaceInfo.h"
#include "draw/blit/Rect.h"
#include "draw/blit/SurfaceType.h"
#include "engine/OwningPtr.h"

class CFastDraw;
struct BlitPosition;
struct EffectRates;
struct PolygonBlitRecord;

// The abstract plane: owns the plane's surface info and colour key, and hands blits and
// effects to the effect blit and the plane effects.
class CSurfaceBase {
public:
    CSurfaceBase();
    CSurfaceBase(const CSurfaceBase&) = delete;
    CSurfaceBase& operator=(const CSurfaceBase&) = delete;
    virtual ~CSurfaceBase();

    virtual int GetPlaneKind() = 0;
    // CSurfaceInfo::EffectBlit onto this plane.
    virtual int Blt(int op, CSurfaceInfo* source, BlitPosition* position, EffectRates* parameter);
    // CSurfaceInfo::Effect on this plane (PlaneEffectOp).
    virtual int Effect(int op, const RECT* rect, const void* parameter);
    virtual int Fade(uint8_t rate, const RECT* rect);
    virtual int AddColor(uint32_t colour, const RECT* rect);
    virtual int SubColor(uint32_t colour, const RECT* rect);
    virtual int Mosaic(int size, const RECT* rect);
    virtual int Negate(const RECT* rect);
    virtual int PolygonBlit(int op, CSurfaceBase* source, const PolygonBlitRecord* polygon,
                            void* parameter);
    // Keys by colour (0x00RRGGBB); 0.
    virtual int SetColorKey(uint32_t colour);
    virtual uint32_t GetColorKey();
    // Keys by the colour of pixel (x, y), also after every reload; GetPixel's result.
    virtual int SetColorKeyPos(int x, int y);
    virtual int SetColorKeyRGB(int r, int g, int b);
    // 0 with the plane's size when it has pixels, 1 (and the size fields) otherwise.
    virtual int GetSize(int& width, int& height) = 0;
    virtual int Resize(int width, int height) = 0;
    virtual int GetSurfaceType();
    // A memory plane of the type (3..8, 10..13), pixels not cleared; 1 for any other type.
    virtual int CreateSurfaceByType(int width, int height, int type) = 0;
    // Decodes a picture file into this plane as `type` (its alpha partner for pictures with
    // alpha): 0; -1 unreadable, -2 unknown format, -3 plane not made, -4 drawing surface not
    // made, -5 the picture could not be drawn (the plane is cleared), or its work was called
    // off (platform::IsWorkCalledOff: the run is about to end; the plane is released).
    virtual int LoadImage(const std::string& fileName, int type);
    // Fills with the fill colour.
    virtual int Clear(const RECT* rect = nullptr);
    virtual void SetFillColor(uint32_t colour);
    virtual uint32_t GetFillColor();
    virtual int Load(const std::string& fileName);
    virtual int SaveBMP(const std::string& fileName, const RECT* rect = nullptr);
    virtual int SaveKga(const std::string& fileName, const RECT* rect = nullptr,
                        bool compress = false);
    virtual int Release();
    virtual const CSurfaceInfo* GetSurfaceInfo() const { return m_surfaceInfo.GetRaw(); }
    virtual CSurfaceInfo* GetSurfaceInfo() { return m_surfaceInfo.GetRaw(); }
    // A new empty plane of the same display.
    virtual COwningPtr<CSurfaceBase> Clone() = 0;

    // A plain copy of the source plane (with conversion) at (x, y).
    int BltPlane(CSurfaceBase* source, int x, int y, const int* size = nullptr,
                 const RECT* sourceRect = nullptr, const RECT* clip = nullptr, int anchor = 0);
    // Reads a positional key's pixel again and hands the key to the surface info.
    int UpdateColorKey();
    // Key by position at (0, 0), value 0.
    int ResetColorKey();

protected:
    // A plane for a picture the decoder is about to write whole: its pixels need not start
    // cleared. CreateSurfaceByType unless the plane can skip the clearing.
    virtual int CreatePictureSurface(int width, int height, int type) {
        return CreateSurfaceByType(width, height, type);
    }

    COwningPtr<CSurfaceInfo> m_surfaceInfo;
    COwningPtr<CSurfaceInfo> m_spare;
    uint8_t m_keyByPosition = 0;
    int32_t m_keyX = 0;
    int32_t m_keyY = 0;
    uint32_t m_keyValue = 0;
};

// The plane every screen draws with. Pixels live in one allocation whose rows are back to
// back (pitch = width x bytes per pixel); a plane of the screen's format is the stand-in for a
// system-memory screen surface, which a display change may re-create.
class CFastPlane : public CSurfaceBase {
public:
    // A null owner means the calling thread's display, looked up on each use.
    explicit CFastPlane(CFastDraw* owner = nullptr);
    ~CFastPlane() override;

    int GetPlaneKind() override { return 1; }
    int GetSize(int& width, int& height) override;
    int Resize(int width, int height) override;
    int CreateSurfaceByType(int width, int height, int type) override;
    int Load(const std::string& fileName) override;
    int Release() override;
    COwningPtr<CSurfaceBase> Clone() override;

    // A plane of the screen's format, or of its alpha partner when alpha is asked (or the
    // alpha-wanted flag is set): 0, else 1 (no display, a zero size).
    virtual int CreateSurface(int width, int height, bool alpha = false);
    // The same name with a surface type, as the screens call it: CreateSurfaceByType.
    int CreateSurface(int width, int height, SurfaceType type) {
        return CreateSurfaceByType(width, height, type);
    }
    // A plain integer would silently pick the bool form: name the SurfaceType.
    int CreateSurface(int width, int height, int type) = delete;
    virtual int ReservedOp(int, int) { return 0; }
    virtual bool IsAlpha() { return m_alpha != 0; }
    // Brings the plane back in line with the screen after a display change.
    virtual int Restore();
    // Runs at the end of Restore; text planes render again.
    virtual int OnRestore() { return 0; }
    // Loads the file again as ARGB8888 keeping the file name and the key; "#notdefined#"
    // leaves the plane empty.
    virtual int ReloadFromFile(const std::string& fileName);
    virtual int InnerCreate(int width, int height, bool alpha, bool screenFormat);

    // The display's own planes.
    int CreatePrimary(int width, int height);
    int CreateSecondary(CFastPlane* primary);

    int SetSystemMemory(bool systemMemory);
    void SetAlphaWanted(bool wanted) { m_alphaWanted = wanted ? 1 : 0; }
    void SetKeepContents(bool keep) { m_keepContents = keep ? 1 : 0; }
    void SetDibWanted(bool wanted) { m_dibWanted = wanted ? 1 : 0; }
    bool IsScreenSurface() const { return m_screenSurface != 0; }
    bool IsPrimary() const { return m_primary != 0; }
    const std::string& GetFileName() const { return m_fileName; }

    // A drawing context on the plane's pixels (24 or 32 bits only); null when none can be had
    // or one is already out. EndPaint gives it back.
    HDC BeginPaint();
    void EndPaint();

    // Takes over the other plane's picture (pixels, size, type, file name and colour key) and
    // registers with this plane's display; the other is left empty. A picture decoded where no
    // display is current (another thread) comes to a display this way. 0; 1 when the other
    // holds no picture (this one is then empty too).
    int TakePicture(CFastPlane& other);

    // The owner, else the calling thread's current display, else null.
    CFastDraw* GetOwner();
    // The plane's display goes away: from then on the plane has none.
    void DetachOwner();

protected:
    int CreatePictureSurface(int width, int height, int type) override;

private:
    // What the pixels of a new memory plane hold.
    enum PixelStart : uint8_t { PIXELS_ZERO, PIXELS_FILL_COLOUR, PIXELS_UNSET };
    // A memory plane; storedWidth >= width pixels per row.
    int MakeMemoryPlane(int width, int height, int type, PixelStart start, int storedWidth);
    void FreePixels();
    void Register();
    int ScreenType();

    uint8_t* m_pixels = nullptr;
    DeviceContext m_context;
    bool m_painting = false;
    int32_t m_width = 0;
    int32_t m_height = 0;
    std::string m_fileName;
    uint8_t m_systemMemory = 1;
    uint8_t m_alpha = 0;
    uint8_t m_alphaWanted = 0;
    uint8_t m_keepContents = 0;
    uint8_t m_screenFormat = 0;
    uint8_t m_dibWanted = 0;
    uint8_t m_primary = 0;
    uint8_t m_screenSurface = 0;
    CFastDraw* m_owner = nullptr;
    bool m_ownerGone = false;
    uint8_t m_restoring = 0;
};

// Ends the program with the out-of-memory box (exit code 1): a plane the program cannot live
// without could not be made.
[[noreturn]] void OutOfMemoryBox();
