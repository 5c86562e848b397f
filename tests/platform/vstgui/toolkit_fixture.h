#pragma once
// Helpers of the toolkit tests: bitmaps made in memory, a glyph atlas of
// solid blocks, and a listener and editor that record what they are told.
#include "platform/vstgui/Bitmap.h"
#include "platform/vstgui/View.h"
#include "resources/Resources.h"

#include <string>
#include <vector>

namespace toolkit_test {

// width x height of one opaque colour.
inline CBitmap* SolidBitmap(int width, int height, CColor c)
{
    std::vector<uint8_t> px(size_t(width) * size_t(height) * 4);
    for (size_t i = 0; i < px.size(); i += 4) {
        px[i] = c.red; px[i + 1] = c.green; px[i + 2] = c.blue; px[i + 3] = c.alpha;
    }
    return new CBitmap(width, height, px.data());
}

// A strip of `frames` images of width x height each, image k filled with
// StripColour(k).
inline CColor StripColour(int k)
{
    return CColor(uint8_t(20 + 20 * k), uint8_t(200 - 15 * k), uint8_t(7 * k), 255);
}

inline CBitmap* StripBitmap(int width, int height, int frames)
{
    std::vector<uint8_t> px(size_t(width) * size_t(height) * size_t(frames) * 4);
    for (int y = 0; y < height * frames; ++y)
        for (int x = 0; x < width; ++x) {
            CColor c = StripColour(y / height);
            uint8_t* p = &px[(size_t(y) * size_t(width) + size_t(x)) * 4];
            p[0] = c.red; p[1] = c.green; p[2] = c.blue; p[3] = 255;
        }
    return new CBitmap(width, height * frames, px.data());
}

// Every glyph a solid 5 x 7 block on the baseline, advancing 6 pixels;
// ascent 7, descent 2.
struct BlockAtlas {
    std::vector<uint8_t> png;
    std::vector<brv::Glyph> glyphs;
    brv::GlyphAtlas atlas;

    BlockAtlas()
    {
        const int w = brv::kGlyphCount * 6, h = 8;
        std::vector<uint8_t> px(size_t(w) * h * 4, 255);
        png = EncodePng(w, h, px.data());
        for (int i = 0; i < brv::kGlyphCount; ++i)
            glyphs.push_back(brv::Glyph{uint16_t(i * 6), 0, 5, 7, 0, 7, 6});
        atlas = brv::GlyphAtlas{11, 7, 2, 10, brv::ResourceData{png.data(), png.size()},
                                glyphs.data(), false};
    }
};

struct Recorder : CControlListener, CFrameEditor {
    std::vector<std::string> events;

    void valueChanged(CControl* c) override
    {
        events.push_back("changed " + std::to_string(c->getTag()) + " " + std::to_string(c->getValue()));
    }
    void beginEdit(int32_t index) override { events.push_back("begin " + std::to_string(index)); }
    void endEdit(int32_t index) override { events.push_back("end " + std::to_string(index)); }
    void clear() { events.clear(); }
};

// A 185 x 320 frame with a recorder as its editor; mouse and keys go in as a
// window back end would send them.
struct Panel {
    Recorder recorder;
    CFrame* frame;

    Panel() : frame(new CFrame(CRect(0, 0, 185, 320), nullptr, &recorder)) {}
    ~Panel() { frame->forget(); }

    CMouseEventResult down(double x, double y, int32_t buttons = kLButton)
    {
        CPoint p(x, y);
        return frame->onMouseDown(p, CButtonState(buttons));
    }
    CMouseEventResult move(double x, double y, int32_t buttons = kLButton)
    {
        CPoint p(x, y);
        return frame->onMouseMoved(p, CButtonState(buttons));
    }
    CMouseEventResult up(double x, double y, int32_t buttons = kLButton)
    {
        CPoint p(x, y);
        return frame->onMouseUp(p, CButtonState(buttons));
    }
    void click(double x, double y, int32_t buttons = kLButton)
    {
        down(x, y, buttons);
        up(x, y, buttons);
    }
    bool key(int32_t code, const char* text = nullptr) { return frame->onKeyDown(code, text); }
    CColor pixel(int x, int y) { return frame->getBackBuffer().getPixel(x, y); }
};

} // namespace toolkit_test
