#pragma once
// What the panel tests build on: a panel as the editor makes it for an effect
// id, the frame that shows it, and probes of bitmap pixels.
#include "core/DSPAlgInterface.h"
#include "gui/BitmapIds.h"
#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/StompBoxCtrlBaseSet.h"
#include "gui/StompBoxGUIContainer.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <set>
#include <utility>
#include <vector>

namespace panel_test {

template <class T>
bool Is(const CControl* control)
{
    return dynamic_cast<const T*>(control) != nullptr;
}

// Keeps every control that reported a change, in order.
struct Recorder : CControlListener {
    std::vector<CControl*> changes;
    void valueChanged(CControl* control) override { changes.push_back(control); }
};

// The tags of the controls a set holds.
inline std::set<int32_t> Tags(CBRVCtrlSetInterface* set)
{
    std::set<int32_t> tags;
    set->resetControlCursor();
    int32_t tag = 0;
    while (set->getNextControl(tag))
        tags.insert(tag);
    return tags;
}

// Pro Tools tags in the build's numbering.
inline std::set<int32_t> PanelTags(std::initializer_list<int32_t> proToolsTags)
{
    std::set<int32_t> tags;
    for (int32_t t : proToolsTags)
        tags.insert(brv::PanelTag(t));
    return tags;
}

// A panel's controls in a frame of the editor's size, over its background.
struct PanelFrame {
    explicit PanelFrame(CBRVStompBoxCtrlBaseSet* panel)
        : frame(CRect(0, 0, brv::kPanelWidth, brv::kPanelHeight), nullptr, nullptr)
    {
        frame.setBackground(panel->getBackground());
        AttachControls(panel, &frame);
    }
    ~PanelFrame() { frame.removeAll(); }

    CFrame frame;
};

// A panel from the factory on `alg`, over the bitmaps that the VST plug-in of
// `bitmapsOf` loads (the panel's own when 0).
struct PanelFixture {
    PanelFixture(int effectId, std::unique_ptr<CBRVDSPAlgInterface> algorithm, int bitmapsOf = 0)
        : alg(std::move(algorithm)), container(bitmapsOf ? bitmapsOf : effectId)
    {
        container.loadBitmaps();
        panel.reset(CreatePedalPanel(effectId, alg.get(), &listener, &container));
    }
    CControl* control(int32_t proToolsTag) const { return panel->getControl(brv::PanelTag(proToolsTag)); }
    // The panel as the editor shows it; the frame is made on the first call.
    const CDrawContext& render()
    {
        if (!shown)
            shown = std::make_unique<PanelFrame>(panel.get());
        return shown->frame.render();
    }

    std::unique_ptr<CBRVDSPAlgInterface> alg;
    CBRVStompBoxGUIContainer container;
    Recorder listener;
    std::unique_ptr<CBRVStompBoxCtrlBaseSet> panel;
    std::unique_ptr<PanelFrame> shown;   // before the panel goes, its controls leave the frame
};

// The straight colour of pixel (x, y) of a bitmap.
inline CColor BitmapPixel(const CBitmap* bitmap, int x, int y)
{
    const uint8_t* p = bitmap->getPixels() + (size_t(y) * size_t(bitmap->getWidth()) + size_t(x)) * 4;
    if (p[3] == 0)
        return CColor(0, 0, 0, 0);
    auto straight = [&](uint8_t c) { return uint8_t(std::lround(c * 255.0 / p[3])); };
    return CColor(straight(p[0]), straight(p[1]), straight(p[2]), p[3]);
}

// The colour of an opaque bitmap pixel, or a transparent black for any other
// (stored premultiplied, so only opaque ones read straight).
inline CColor OpaquePixel(const CBitmap* bitmap, int x, int y)
{
    const uint8_t* p = bitmap->getPixels() + (size_t(y) * size_t(bitmap->getWidth()) + size_t(x)) * 4;
    return p[3] == 255 ? CColor(p[0], p[1], p[2], 255) : CColor(0, 0, 0, 0);
}

// Red, green and blue each within `tolerance`; alpha is not compared.
inline bool Near(const CColor& a, const CColor& b, int tolerance = 2)
{
    return std::abs(a.red - b.red) <= tolerance && std::abs(a.green - b.green) <= tolerance &&
           std::abs(a.blue - b.blue) <= tolerance;
}

} // namespace panel_test
