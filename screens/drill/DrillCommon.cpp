/*
 * Helpers the drill's screens use to put pictures and text on screen. One copies an image-store
 * picture into the renderer's background; the others attach text widgets under a parent task
 * object. Shared texts go through CSharedPictures under a key built from font size, face and line
 * height plus the text. Equal texts are therefore rendered once and reused by every widget holding
 * the picture. PrepareSharedText fills that store ahead of use.
 */
#include "screens/drill/DrillCommon.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "app/Button.h"
#include "app/GameApp.h"
#include "app/SharedPictures.h"
#include "app/SpriteRenderer.h"
#include "app/Widgets.h"
#include "draw/TextFastPlane.h"

void CopyToBackground(CGameApp* app, int set, int index, int sub, int x, int y) {
    CFastPlane* picture = app->GetImageManager().Get(set, index, sub);
    if (picture == nullptr) return;
    CSpriteRenderer& renderer = app->GetSpriteRenderer();
    renderer.background.BltPlane(picture, x, y);
    // Flags the renderer to redraw everything, since the background under every sprite changed.
    renderer.fullRefresh = 1;
}

namespace {

CFontTextWidget::Options FontTextOptions(int fontSize, int face, int layer, int lineHeight) {
    CFontTextWidget::Options options;
    options.layer = layer;
    options.fontSize = fontSize;
    options.faceIndex = face;
    options.lineHeight = lineHeight;
    return options;
}

// A shared text picture drawn at its place.
class CPlaneWidget : public CTaskObject {
public:
    CPlaneWidget(std::shared_ptr<CTextFastPlane> plane, int x, int y, int layer)
        : m_plane(std::move(plane)), m_x(x), m_y(y), m_layer(layer) {}
    void Draw() override {
        GetOwner()->GetSpriteRenderer().AddRotatedSprite(m_plane.get(), m_x, m_y, 0, m_layer, 1);
    }

private:
    std::shared_ptr<CTextFastPlane> m_plane;
    int32_t m_x;
    int32_t m_y;
    int32_t m_layer;
};

// The shared picture of a text in a font; the layer is not part of the picture.
std::shared_ptr<CTextFastPlane> SharedTextPlane(const std::string& text, int fontSize, int face,
                                                int lineHeight) {
    // Layer 0 here: the layer belongs to the widget that draws the picture, so the same text on
    // different layers shares one picture.
    const CFontTextWidget::Options options = FontTextOptions(fontSize, face, 0, lineHeight);
    // Everything the picture depends on.
    const std::string key = CSharedPictures::KeyOf({fontSize, face, lineHeight}, text);
    // The render step runs only for a key with no picture yet; it captures text and options by
    // value.
    return CSharedPictures::Get<CTextFastPlane>(key, [text, options](CTextFastPlane& picture) {
        CFontTextWidget::RenderText(picture, text, options);
    });
}

}  // namespace

CFontTextWidget* AddFontText(CTaskObject* parent, const std::string& text, int x, int y,
                             int fontSize, int face, int layer, int lineHeight) {
    return CTaskObject::AttachTo(
        parent,
        new CFontTextWidget(text, x, y, FontTextOptions(fontSize, face, layer, lineHeight)));
}

CTaskObject* AddSharedText(CTaskObject* parent, const std::string& text, int x, int y, int fontSize,
                           int face, int layer, int lineHeight) {
    return CTaskObject::AttachTo(
        parent, new CPlaneWidget(SharedTextPlane(text, fontSize, face, lineHeight), x, y, layer));
}

CTaskObject* AddSharedTextWithin(CTaskObject* parent, const std::string& text, int x, int right,
                                 int y, int fontSize, int face, int layer, int lineHeight) {
    std::shared_ptr<CTextFastPlane> plane = SharedTextPlane(text, fontSize, face, lineHeight);
    int width = 0;
    int height = 0;
    // The picture's own width decides how far left it must go.
    PlaneSize(plane.get(), width, height);
    return CTaskObject::AttachTo(
        parent, new CPlaneWidget(std::move(plane), std::min(x, right - width), y, layer));
}

void PrepareSharedText(const std::string& text, int fontSize, int face, int lineHeight) {
    SharedTextPlane(text, fontSize, face, lineHeight);
}
