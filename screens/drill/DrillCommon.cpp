#include "screens/drill/DrillCommon.h"

#include <map>
#include <memory>
#include <tuple>

#include "app/GameApp.h"
#include "app/SpriteRenderer.h"
#include "app/Widgets.h"
#include "draw/TextFastPlane.h"

void CopyToBackground(CGameApp* app, int set, int index, int sub, int x, int y) {
    CFastPlane* picture = app->GetImageManager().Get(set, index, sub);
    if (picture == nullptr) return;
    CSpriteRenderer& renderer = app->GetSpriteRenderer();
    renderer.background.BltPlane(picture, x, y);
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

// A rendered plane drawn at its place.
class CPlaneWidget : public CTaskObject {
public:
    CPlaneWidget(CTextFastPlane* plane, int x, int y, int layer)
        : m_plane(plane), m_x(x), m_y(y), m_layer(layer) {}
    void Draw() override {
        GetOwner()->GetSpriteRenderer().AddRotatedSprite(m_plane, m_x, m_y, 0, m_layer, 1);
    }

private:
    CTextFastPlane* m_plane;
    int32_t m_x;
    int32_t m_y;
    int32_t m_layer;
};

}  // namespace

CFontTextWidget* AddFontText(CTaskObject* parent, const std::string& text, int x, int y,
                             int fontSize, int face, int layer, int lineHeight) {
    return CTaskObject::AttachTo(
        parent,
        new CFontTextWidget(text, x, y, FontTextOptions(fontSize, face, layer, lineHeight)));
}

CTaskObject* AddSharedText(CTaskObject* parent, const std::string& text, int x, int y, int fontSize,
                           int face, int layer, int lineHeight) {
    // The rendered texts by what makes their picture; the widgets are never attached, they
    // only hold the planes.
    using Key = std::tuple<std::string, int, int, int>;
    static std::map<Key, std::unique_ptr<CFontTextWidget>> rendered;
    std::unique_ptr<CFontTextWidget>& shared = rendered[Key(text, fontSize, face, lineHeight)];
    if (shared == nullptr) {
        shared = std::make_unique<CFontTextWidget>(
            text, 0, 0, FontTextOptions(fontSize, face, layer, lineHeight));
    }
    return CTaskObject::AttachTo(parent, new CPlaneWidget(shared->GetPlane(), x, y, layer));
}
