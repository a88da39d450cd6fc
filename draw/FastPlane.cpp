/*
 * Implements drawing planes. CSurfaceBase forwards blits, effects, colour keys, image loading and
 * saving to its CSurfaceInfo, and CFastPlane gives it pixel memory tied to a display. A plane
 * finds its display through an explicit owner or the thread's current one. It registers with that
 * display whenever it gets pixels and unregisters on release, so that after a mode change
 * EndChangeDisplay can call Restore. Restore keeps a plane whose type still suits the screen;
 * otherwise it copies the contents back, reloads the file or recreates the plane empty. The
 * m_restoring flag keeps the display's list unchanged while a plane rebuilds itself.
 */
#include "draw/FastPlane.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "data/DataFile.h"
#include "draw/DIBSurface.h"
#include "draw/DirectDrawSurfaceManager.h"
#include "draw/DrawHolder.h"
#include "draw/FastDraw.h"
#include "draw/ImageLoader.h"
#include "draw/PlaneEffects.h"
#include "draw/PolygonBlit.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/ClipBlit.h"
#include "engine/ErrorOutput.h"
#include "platform/EndSignals.h"
#include "platform/video/MessageBox.h"
#include "platform/video/Presenter.h"

namespace {

constexpr const char* kNotDefined = "#notdefined#";

// These are the two type ranges CFastPlane allocates memory for; MakeMemoryPlane refuses any other
// type.
bool IsPlaneType(int type) {
    return (type >= RGB565 && type <= XBGR8888) || (type >= ARGB4565 && type <= ABGR8888);
}

// The alpha type a plane takes on a screen of type t; SURFACE_NONE for a screen without one.
int ScreenAlphaPartner(int screenType) {
    return screenType >= Palette8 && screenType <= XBGR8888 ? GetAlphaType(screenType)
                                                            : SURFACE_NONE;
}

// Planes larger than this many bytes are refused rather than attempted.
constexpr int64_t kMaxPlaneBytes = int64_t{1} << 31;

}  // namespace

// Ends the process with std::_Exit after the box, skipping destructors and atexit handlers, so
// callers treat it as never returning.
void OutOfMemoryBox() {
    platform::ShowMessageBox(
        "続行不能",
        "メモリが不足しているため、\nゲームを続行できません。\n\n・Windowsを再起動する\n・"
        "同時に起動しているソフトを減らす\n・仮想メモリの設定を変更する\n等の対策により、"
        "改善される可能性があります。",
        platform::MESSAGE_BOX_PLAIN);
    std::_Exit(1);
}

// ---------------------------------------------------------------------------------------------
// CSurfaceBase

CSurfaceBase::CSurfaceBase() : m_surfaceInfo(new CSurfaceInfo) {}

CSurfaceBase::~CSurfaceBase() = default;

int CSurfaceBase::Blt(int op, CSurfaceInfo* source, BlitPosition* position,
                      EffectRates* parameter) {
    return m_surfaceInfo->EffectBlit(op, source, position, parameter);
}

int CSurfaceBase::Effect(int op, const RECT* rect, const void* parameter) {
    return m_surfaceInfo->Effect(op, rect, parameter);
}

int CSurfaceBase::Fade(uint8_t rate, const RECT* rect) {
    const int wide = rate;
    return Effect(static_cast<int>(PlaneEffectOp::Fade), rect, &wide);
}

int CSurfaceBase::AddColor(uint32_t colour, const RECT* rect) {
    return Effect(static_cast<int>(PlaneEffectOp::AddColor), rect, &colour);
}

int CSurfaceBase::SubColor(uint32_t colour, const RECT* rect) {
    return Effect(static_cast<int>(PlaneEffectOp::SubColor), rect, &colour);
}

int CSurfaceBase::Mosaic(int size, const RECT* rect) {
    return Effect(static_cast<int>(PlaneEffectOp::Mosaic), rect, &size);
}

int CSurfaceBase::Negate(const RECT* rect) {
    return Effect(static_cast<int>(PlaneEffectOp::Negate), rect, nullptr);
}

int CSurfaceBase::PolygonBlit(int op, CSurfaceBase* source, const PolygonBlitRecord* polygon,
                              void* parameter) {
    return ::PolygonBlit(m_surfaceInfo.Get(), op, source, polygon, parameter);
}

int CSurfaceBase::SetColorKey(uint32_t colour) {
    // A key set by value turns off key-by-position, so a later UpdateColorKey keeps this value
    // instead of rereading a pixel.
    m_keyByPosition = 0;
    m_keyValue = colour;
    m_surfaceInfo->SetColorKey(GetColorKey());
    return 0;
}

uint32_t CSurfaceBase::GetColorKey() {
    return m_keyValue;
}

// The key follows the pixel at (x, y) and is reread by UpdateColorKey after the contents change.
// The position is stored even when GetPixel fails, and that failure is returned.
int CSurfaceBase::SetColorKeyPos(int x, int y) {
    m_keyX = x;
    m_keyY = y;
    m_keyByPosition = 1;
    uint32_t value = 0;
    const int result = m_surfaceInfo->GetPixel(x, y, &value);
    m_keyValue = value;
    m_surfaceInfo->SetColorKey(m_keyValue);
    return result;
}

int CSurfaceBase::SetColorKeyRGB(int r, int g, int b) {
    // Packs the channels as 0xRRGGBB: r 255, g 0, b 128 gives 0xFF0080.
    return SetColorKey(static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 |
                       static_cast<uint32_t>(b));
}

int CSurfaceBase::UpdateColorKey() {
    int result = 0;
    if (m_keyByPosition) {
        uint32_t value = 0;
        result = m_surfaceInfo->GetPixel(m_keyX, m_keyY, &value);
        m_keyValue = value;
    }
    m_surfaceInfo->SetColorKey(m_keyValue);
    return result;
}

int CSurfaceBase::ResetColorKey() {
    // The reset key is the pixel at (0, 0), but it is only recorded here; the next UpdateColorKey
    // reads it and passes it to the surface.
    m_keyByPosition = 1;
    m_keyX = 0;
    m_keyY = 0;
    m_keyValue = 0;
    return 0;
}

int CSurfaceBase::GetSurfaceType() {
    return m_surfaceInfo->GetType();
}

// Returns -1 when the file is not read, -2 when the format is unknown, -3 when the plane is not
// made, -4 when the 24-bit surface is not made, and -5 when loading is called off or the loader
// cannot draw. Otherwise it returns the result of decoding or of the final copy. Decoding straight
// into the locked plane is tried first; if locking or decoding fails, the loader draws into a
// 24-bit DIB that is then copied in.
int CSurfaceBase::LoadImage(const std::string& fileName, int type) {
    // A picture called off (the run ends) is not read, takes no memory and is not drawn
    // another way.
    const auto calledOff = [this] {
        if (!platform::IsWorkCalledOff()) return false;
        Release();
        return true;
    };
    if (calledOff()) {
        return -5;
    }
    COwningPtr<CImageLoader> loader = ImageLoaderFactory::Holder()->Create();
    CDataFile file;
    if (file.Read(fileName) != READ_OK) {
        return -1;
    }
    if (loader->Detect(&file) != 0) {
        return -2;
    }
    // A picture with alpha gets the alpha form of the requested type.
    if (loader->HasAlpha()) {
        type = GetAlphaType(type);
    }
    int width = 0, height = 0;
    loader->GetSize(width, height);
    if (calledOff()) {
        return -5;
    }
    // Pixels start unset because decoding writes them; the fallback path zeroes them first.
    if (CreatePictureSurface(width, height, type) != 0) {
        return -3;
    }
    CSurfaceInfo* info = m_surfaceInfo.Get();
    if (info->Lock() == 0) {
        int decoded;
        {
            // The guard unlocks before the result is checked, so the fallback path below works on
            // an unlocked plane.
            SurfaceLockGuard guard(info);
            decoded = loader->Decode(info);
        }
        if (decoded == 0) {
            return 0;
        }
    }
    if (calledOff()) {
        return -5;
    }
    // The decoder may have stopped part way: the plane starts from zero, as a new one does.
    if (info->GetPixels() != nullptr) {
        std::memset(info->GetPixels(), 0,
                    static_cast<size_t>(info->GetPitch()) * info->GetHeight());
    }
    CDIBSurface picture;
    if (picture.Create(width, height, 24, false) != 0) {
        return -4;
    }
    if (loader->Draw(picture.GetDC()) != 0) {
        // A failed draw clears the plane with Clear, unless loading was called off, in which case
        // calledOff has just released it.
        if (!calledOff()) Clear(nullptr);
        return -5;
    }
    if (calledOff()) {
        return -5;
    }
    BlitPosition whole;
    // Goes through the Copy pair of the DIB's type and the plane's type, so the result codes are
    // EffectBlit's.
    return info->EffectBlit(static_cast<int>(BlitEffect::Copy), picture.GetSurfaceInfo(), &whole,
                            nullptr);
}

int CSurfaceBase::Clear(const RECT* rect) {
    return Effect(static_cast<int>(PlaneEffectOp::Fill), rect, nullptr);
}

void CSurfaceBase::SetFillColor(uint32_t colour) {
    m_surfaceInfo->SetFillColor(colour);
}

uint32_t CSurfaceBase::GetFillColor() {
    return m_surfaceInfo->GetFillColor();
}

int CSurfaceBase::Load(const std::string&) {
    return 0;
}

int CSurfaceBase::SaveBMP(const std::string& fileName, const RECT* rect) {
    return m_surfaceInfo->SaveBMP(fileName.c_str(), rect);
}

int CSurfaceBase::SaveKga(const std::string& fileName, const RECT* rect, bool compress) {
    return m_surfaceInfo->SaveKga(fileName.c_str(), rect, compress);
}

int CSurfaceBase::Release() {
    return 0;
}

int CSurfaceBase::BltPlane(CSurfaceBase* source, int x, int y, const int* size,
                           const RECT* sourceRect, const RECT* clip, int anchor) {
    // position points at these locals, which stay alive for the Blt call below.
    const int32_t point[2] = {x, y};
    BlitPosition position;
    position.point = point;
    position.size = size;
    position.sourceRect = sourceRect;
    position.clipRect = clip;
    position.anchor = anchor;
    return Blt(static_cast<int>(BlitEffect::Copy), source->GetSurfaceInfo(), &position, nullptr);
}

// ---------------------------------------------------------------------------------------------
// CFastPlane

CFastPlane::CFastPlane(CFastDraw* owner) : m_owner(owner) {
    // Every plane starts keyed by the pixel at (0, 0). A plane with an owner joins that display's
    // owned list, which the display's destructor uses to detach it.
    ResetColorKey();
    if (m_owner != nullptr) {
        m_owner->AddOwnedPlane(this);
    }
}

CFastPlane::~CFastPlane() {
    // Release runs while m_owner still names the display, so the plane leaves the restore list
    // before it leaves the owned list.
    CFastPlane::Release();
    if (m_owner != nullptr) {
        m_owner->RemoveOwnedPlane(this);
    }
}

CFastDraw* CFastPlane::GetOwner() {
    // A plane made with a null owner follows whichever display is current on the calling thread at
    // each call. A plane whose owner was destroyed gets null from then on instead.
    if (m_owner != nullptr) {
        return m_owner;
    }
    if (m_ownerGone) {
        return nullptr;
    }
    CThreadLocal<CFastDraw*>& current = CurrentDrawHolder();
    return current.IsUnset() ? nullptr : current.Get();
}

void CFastPlane::DetachOwner() {
    m_owner = nullptr;
    m_ownerGone = true;
}

int CFastPlane::GetSize(int& width, int& height) {
    width = m_width;
    height = m_height;
    // The size is filled in even when the surface is invalid. The primary plane is always invalid,
    // so callers reading its size ignore the result.
    return m_surfaceInfo->IsValid() ? 0 : 1;
}

int CFastPlane::Resize(int width, int height) {
    // The same size keeps the plane and its pixels; any other size makes a new plane cleared by
    // InnerCreate.
    if (width == m_width && height == m_height) {
        return 0;
    }
    return CreateSurface(width, height, false);
}

int CFastPlane::ScreenType() {
    CFastDraw* owner = GetOwner();
    // A plane with no display sees SURFACE_NONE as the screen type.
    return owner != nullptr ? owner->GetPrimaryPlane()->GetSurfaceType() : SURFACE_NONE;
}

void CFastPlane::FreePixels() {
    if (m_painting) {
        m_painting = false;
    }
    if (m_pixels != nullptr) {
        if (!IsPlaneType(m_surfaceInfo->GetType())) {
            ErrorOut("CFastPlane::Releaseで不明サーフェースのリリース");
        }
        std::free(m_pixels);
        m_pixels = nullptr;
    }
    // The type is kept while the memory goes, so Restore still knows what kind of plane this was.
    // A plane never given a type stays SURFACE_NONE, and Restore skips it.
    m_surfaceInfo->SetMemory(nullptr, 0, SIZE{0, 0}, m_surfaceInfo->GetType());
    m_surfaceInfo->SetValid(false);
}

void CFastPlane::Register() {
    // While Restore rebuilds this plane, the plane stays in the list it is already in, so the
    // display's list does not change for it.
    if (m_restoring) {
        return;
    }
    if (CFastDraw* owner = GetOwner()) {
        owner->RegisterPlane(this);
    }
}

int CFastPlane::MakeMemoryPlane(int width, int height, int type, PixelStart start,
                                int storedWidth) {
    // The size is recorded even when the plane is then refused.
    m_width = width;
    m_height = height;
    if (!IsPlaneType(type) || width < 0 || height < 0) {
        return 1;
    }
    // A plane made again gives back its old pixels; its list entry stays the one it has.
    FreePixels();
    const int bytes = BytesPerPixelOf(type);
    // Each row is the stored width times the bytes per pixel. DIB-style RGB555 rows are rounded up
    // to four bytes: 101 pixels give 202 bytes, which round to 204.
    int64_t pitch = int64_t{storedWidth} * bytes;
    if (type == RGB555 && m_dibWanted) {
        pitch = (pitch + 3) & ~int64_t{3};
    }
    // The size is computed in 64 bits, so a huge width times height is refused instead of
    // wrapping.
    const int64_t size = pitch * height;
    if (size > kMaxPlaneBytes) {
        return 1;
    }
    // calloc: a large plane gets pages that are zero already instead of being written over.
    const size_t allocated = static_cast<size_t>(size) + 1;
    // PIXELS_UNSET takes malloc's block as it comes, PIXELS_ZERO relies on calloc, and
    // PIXELS_FILL_COLOUR also uses calloc and is then cleared with Clear.
    m_pixels = static_cast<uint8_t*>(start == PIXELS_UNSET ? std::malloc(allocated)
                                                           : std::calloc(allocated, 1));
    if (m_pixels == nullptr) {
        return 1;
    }
    m_surfaceInfo->SetMemory(m_pixels, static_cast<int32_t>(pitch), SIZE{width, height}, type);
    // Types from ARGB4565 onwards count as alpha planes.
    m_alpha = type >= ARGB4565 ? 1 : 0;
    if (start == PIXELS_FILL_COLOUR) {
        Clear(nullptr);
    }
    Register();
    return 0;
}

int CFastPlane::CreateSurfaceByType(int width, int height, int type) {
    m_screenSurface = 0;
    return MakeMemoryPlane(width, height, type, PIXELS_ZERO, width);
}

int CFastPlane::CreatePictureSurface(int width, int height, int type) {
    m_screenSurface = 0;
    return MakeMemoryPlane(width, height, type, PIXELS_UNSET, width);
}

// Chooses the plane's type from the screen. An alpha plane takes the screen's alpha partner. On an
// 8-bit screen, an ordinary plane is RGB555 unless it asks for the screen's format. A plane larger
// than the primary is a plain memory plane of the screen type, and otherwise it becomes a screen
// surface that Restore checks for loss. Release runs first, so every failure leaves the plane
// empty.
int CFastPlane::InnerCreate(int width, int height, bool alpha, bool screenFormat) {
    Release();
    if (width <= 0 || height <= 0) {
        return 1;
    }
    CFastDraw* owner = GetOwner();
    if (owner == nullptr) {
        // Without a display there is no screen type to follow.
        return 1;
    }
    const int screen = ScreenType();
    if (alpha) {
        const int type = ScreenAlphaPartner(screen);
        if (type != SURFACE_NONE) {
            return MakeMemoryPlane(width, height, type, PIXELS_FILL_COLOUR, width);
        }
        // A screen without a known format: the plane stays empty but is kept for restoring.
        m_alpha = 1;
        Register();
        return 0;
    }
    if (screen == Palette8) {
        if (!screenFormat) {
            return MakeMemoryPlane(width, height, RGB555, PIXELS_FILL_COLOUR, width);
        }
        m_screenFormat = 1;
    } else if (screenFormat) {
        m_screenFormat = 1;
    }
    if (BytesPerPixelOf(screen) == 0) {
        return 1;
    }
    int primaryWidth = 0, primaryHeight = 0;
    owner->GetPrimaryPlane()->GetSize(primaryWidth, primaryHeight);
    // While the primary plane is released (Release zeroes its size), every plane counts as larger
    // and gets a memory plane.
    if (primaryWidth < width || primaryHeight < height) {
        return MakeMemoryPlane(width, height, screen, PIXELS_FILL_COLOUR, width);
    }
    // Without a presenter the size is kept for a later Restore, but no pixels are made.
    if (!owner->HasPresenter()) {
        m_width = width;
        m_height = height;
        return 1;
    }
    // A surface of the screen's own format; 24-bit screen rows keep an even pixel count.
    const int storedWidth = BytesPerPixelOf(screen) == 3 && (width & 1) ? width + 1 : width;
    // A 24-bit plane 101 pixels wide is stored 102 wide, a pitch of 306 bytes. Running out of
    // memory here ends the process.
    if (MakeMemoryPlane(width, height, screen, PIXELS_FILL_COLOUR, storedWidth) != 0) {
        OutOfMemoryBox();
    }
    m_screenSurface = 1;
    m_alpha = 0;
    return 0;
}

int CFastPlane::CreateSurface(int width, int height, bool alpha) {
    ResetColorKey();
    // m_alphaWanted makes every plane created this way an alpha plane. The key is reset before
    // creation and updated after it, and it stays reset on failure.
    const int result = InnerCreate(width, height, alpha || m_alphaWanted, false);
    if (result != 0) {
        return result;
    }
    UpdateColorKey();
    return 0;
}

int CFastPlane::Release() {
    FreePixels();
    m_screenSurface = 0;
    m_fileName.clear();
    m_width = 0;
    m_height = 0;
    // During Restore the plane stays registered, so its rebuild leaves the display's list as it
    // is.
    if (!m_restoring) {
        if (CFastDraw* owner = GetOwner()) {
            owner->UnregisterPlane(this);
        }
    }
    return 0;
}

int CFastPlane::Load(const std::string& fileName) {
    // The file name is stored even when loading fails, so a later Restore tries the file again.
    Release();
    ResetColorKey();
    const int result = ReloadFromFile(fileName);
    m_fileName = fileName;
    return result;
}

int CFastPlane::ReloadFromFile(const std::string& fileName) {
    // Release clears m_fileName, so the name and the key settings are saved and put back. Restore
    // calls this with m_fileName itself.
    const std::string storedName = m_fileName;
    const uint8_t keyByPosition = m_keyByPosition;
    const int32_t keyX = m_keyX, keyY = m_keyY;
    const uint32_t keyValue = m_keyValue;
    Release();
    m_fileName = storedName;
    m_keyByPosition = keyByPosition;
    m_keyX = keyX;
    m_keyY = keyY;
    m_keyValue = keyValue;
    // The kNotDefined name leaves the plane released and returns success.
    if (fileName == kNotDefined) {
        return 0;
    }
    // Pictures load as ARGB8888, or as its alpha form when the picture has alpha.
    const int result = LoadImage(fileName, ARGB8888);
    if (result != 0) {
        return result;
    }
    UpdateColorKey();
    return 0;
}

int CFastPlane::TakePicture(CFastPlane& other) {
    if (&other == this) return 0;
    // This plane is released before other is checked, so a refused take still leaves it empty.
    Release();
    const CSurfaceInfo* from = other.GetSurfaceInfo();
    if (other.m_pixels == nullptr || !from->IsValid()) return 1;
    // The pixels are taken before other.Release, so other's release does not free them.
    m_pixels = std::exchange(other.m_pixels, nullptr);
    m_width = other.m_width;
    m_height = other.m_height;
    m_alpha = other.m_alpha;
    m_fileName = other.m_fileName;
    m_keyByPosition = other.m_keyByPosition;
    m_keyX = other.m_keyX;
    m_keyY = other.m_keyY;
    m_keyValue = other.m_keyValue;
    // The description takes other's pitch and type. m_screenSurface stays 0 after Release, so the
    // result counts as a memory plane.
    m_surfaceInfo->SetMemory(m_pixels, from->GetPitch(), SIZE{m_width, m_height}, from->GetType());
    other.Release();
    UpdateColorKey();
    Register();
    return 0;
}

COwningPtr<CSurfaceBase> CFastPlane::Clone() {
    // The clone shares the owner but starts empty, with the default key.
    return COwningPtr<CSurfaceBase>(new CFastPlane(GetOwner()));
}

int CFastPlane::SetSystemMemory(bool systemMemory) {
    // Only the flag is recorded.
    m_systemMemory = systemMemory ? 1 : 0;
    return 0;
}

int CFastPlane::Restore() {
    // m_restoring is set for the whole call and cleared on every return by the scope's destructor.
    struct RestoringScope {
        explicit RestoringScope(uint8_t& flag) : flag(flag) { flag = 1; }
        ~RestoringScope() { flag = 0; }
        uint8_t& flag;
    } scope(m_restoring);

    const int type = m_surfaceInfo->GetType();
    if (type == SURFACE_NONE) {
        return 0;
    }
    CFastDraw* owner = GetOwner();
    // Only a screen surface whose presenter reports loss is rebuilt regardless of its type.
    const bool lost = m_screenSurface && owner != nullptr && owner->HasPresenter() &&
                      owner->GetPresenter()->IsLost();
    if (!lost) {
        const int screen = ScreenType();
        // With a screen type outside Palette8 to XBGR8888 there is nothing to match, and the plane
        // is left alone.
        if (screen < Palette8 || screen > XBGR8888) {
            return 0;
        }
        bool keep = false;
        // A plane is kept when its type still suits the screen. On an RGB565 screen an RGB555
        // plane is not kept and is rebuilt. An ARGB8888 plane is kept on every screen the default
        // branch handles.
        switch (screen) {
            case Palette8:
                keep = (type == Palette8 && m_screenFormat) || type == RGB555 || type == ARGB4555;
                break;
            case RGB565:
                keep = type == RGB565 || type == ARGB4565;
                break;
            case RGB555:
                keep = type == RGB555 || type == ARGB4555;
                break;
            default:
                keep = type == screen || type == ARGB8888;
                break;
        }
        if (keep) {
            return 0;
        }
    }
    const int width = m_width, height = m_height;
    const bool alpha = IsAlpha();
    const bool screenFormat = m_screenFormat != 0;
    // A plane that keeps its contents is copied into a temporary plane, recreated and copied back.
    // The temporary has no owner, so it uses the thread's current display and sits in that
    // display's list until destroyed, which is why EndChangeDisplay walks a copy of the list.
    if (m_keepContents) {
        // A plane with no size has nothing to keep.
        if (width == 0 || height == 0) {
            UpdateColorKey();
            return 0;
        }
        int copiedBack = 1;
        int copied;
        {
            CFastPlane temporary(nullptr);
            if (temporary.CreateSurface(width, height, alpha) != 0) {
                OutOfMemoryBox();
            }
            copied = temporary.BltPlane(this, 0, 0);
            if (copied == 0) {
                InnerCreate(width, height, alpha, screenFormat);
                copiedBack = BltPlane(&temporary, 0, 0);
            }
        }
        // If either copy fails, the plane falls back to reloading its file or recreating itself
        // empty.
        if (copied == 0 && copiedBack == 0) {
            UpdateColorKey();
            return 0;
        }
    }
    int result = 0;
    if (!m_fileName.empty()) {
        result = ReloadFromFile(m_fileName);
    } else if (width != 0 && height != 0) {
        InnerCreate(width, height, alpha, screenFormat);
    }
    UpdateColorKey();
    // OnRestore's result is ORed in, so a nonzero result from either the reload or OnRestore
    // shows.
    return result | OnRestore();
}

int CFastPlane::CreatePrimary(int width, int height) {
    // The primary flag is set first and survives the Release.
    m_primary = 1;
    Release();
    ResetColorKey();
    CFastDraw* owner = GetOwner();
    if (owner == nullptr || !owner->HasPresenter()) {
        return 1;
    }
    platform::PresenterFormat format;
    // A presenter that cannot describe its format ends the process.
    if (!owner->GetPresenter()->GetFormat(format)) {
        ErrorOut("CFastPlane::CreatePrimaryに失敗");
        OutOfMemoryBox();
    }
    // A zero width or height takes the display's stored size.
    if (width == 0 || height == 0) {
        owner->GetSize(width, height);
    }
    m_width = width;
    m_height = height;
    const SurfacePixelFormat described{true, format.bitCount, format.redMask, format.greenMask,
                                       format.blueMask};
    // The plane type is derived from the presenter's bit count and colour masks.
    const int type = CDirectDrawSurfaceManager::GetSurfaceType(&described);
    // The screen itself is never locked: its description stays without pixels.
    m_surfaceInfo->SetMemory(nullptr, 0, SIZE{width, height}, type);
    m_surfaceInfo->SetValid(false);
    if (type == Palette8) {
        // An 8-bit screen marks its primary as being in screen format.
        m_screenFormat = 1;
    }
    UpdateColorKey();
    return 0;
}

int CFastPlane::CreateSecondary(CFastPlane* primary) {
    Release();
    ResetColorKey();
    CFastDraw* owner = GetOwner();
    if (owner == nullptr || !owner->HasPresenter()) {
        return 1;
    }
    int width = 0, height = 0;
    // The primary's GetSize result is ignored: the primary is never valid, but its size is set.
    primary->GetSize(width, height);
    // A back plane that cannot be made ends the process.
    if (InnerCreate(width, height, false, false) != 0) {
        OutOfMemoryBox();
    }
    UpdateColorKey();
    return 0;
}

HDC CFastPlane::BeginPaint() {
    // Paint pairs do not nest: a second BeginPaint without an EndPaint gets null.
    if (m_painting) {
        ErrorOut("CFastPlane::EndPaintが呼び出されていないのにBeginPaintが呼び出された");
        return nullptr;
    }
    const int bytes = m_surfaceInfo->GetBytesPerPixel();
    // Only a valid plane of 3 or 4 bytes per pixel, with a type below ARGB4565, gives a context.
    if (!m_surfaceInfo->IsValid() || (bytes != 3 && bytes != 4) ||
        m_surfaceInfo->GetType() >= ARGB4565) {
        return nullptr;
    }
    // The handle returned is the address of m_context, which describes the plane's own pixels.
    // FreePixels ends the paint state if the plane is released while painting.
    m_context.pixels = m_surfaceInfo->GetPixels();
    m_context.pitch = m_surfaceInfo->GetPitch();
    m_context.width = m_surfaceInfo->GetWidth();
    m_context.height = m_surfaceInfo->GetHeight();
    m_context.bytesPerPixel = bytes;
    m_painting = true;
    return &m_context;
}

void CFastPlane::EndPaint() {
    if (!m_painting) {
        ErrorOut("CFastPlane::BeginPaintが呼び出されていないのにEndPaintが呼び出された");
        return;
    }
    m_painting = false;
}
