// Lays out any bytes as markup text (the texts come from the parameter archive) and queues
// the result; with a font that renders nothing, so the parsing and layout are what runs.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/MarkupText.h"
#include "app/SpriteRenderer.h"
#include "platform/text/TextRaster.h"

namespace {

class BlankFont : public platform::TextFont {
public:
    explicit BlankFont(int height) : m_height(height) {}
    void Measure(std::string_view line, int& width, int& height) override {
        width = static_cast<int>(line.size() % 64);
        height = m_height % 64;
    }
    void Draw(const platform::PixelTarget&, int, int, std::string_view, uint32_t,
              const uint32_t*) override {}

private:
    int m_height;
};

class BlankRaster : public platform::TextRaster {
public:
    std::unique_ptr<platform::TextFont> CreateFont(const platform::FontRequest& request) override {
        return std::make_unique<BlankFont>(request.height);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static CSpriteRenderer* renderer = [] {
        platform::SetTextRaster(std::make_unique<BlankRaster>());
        auto* made = new CSpriteRenderer;
        made->SetScreenSize(64, 64);
        return made;
    }();
    if (size > 4096) return 0;
    CMarkupText text(std::string(reinterpret_cast<const char*>(data), size), 300);
    text.Draw(*renderer, 0, 0, 1);
    renderer->Render();
    return 0;
}
