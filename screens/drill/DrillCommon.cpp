#include "screens/drill/DrillCommon.h"

#include "app/GameApp.h"
#include "app/SpriteRenderer.h"
#include "app/Widgets.h"

void CopyToBackground(CGameApp* app, int set, int index, int sub, int x, int y) {
    CFastPlane* picture = app->GetImageManager().Get(set, index, sub);
    if (picture == nullptr) return;
    CSpriteRenderer& renderer = app->GetSpriteRenderer();
    renderer.background.BltPlane(picture, x, y);
    renderer.fullRefresh = 1;
}

CFontTextWidget::Options FontTextOptions(int fontSize, int face, int layer, int lineHeight) {
    CFontTextWidget::Options options;
    options.layer = layer;
    options.fontSize = fontSize;
    options.faceIndex = face;
    options.lineHeight = lineHeight;
    return options;
}

CFontTextWidget* AddFontText(CTaskObject* parent, const std::string& text, int x, int y,
                             int fontSize, int face, int layer, int lineHeight) {
    return CTaskObject::AttachTo(
        parent,
        new CFontTextWidget(text, x, y, FontTextOptions(fontSize, face, layer, lineHeight)));
}
