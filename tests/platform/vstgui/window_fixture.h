#pragma once
// A frame of a few controls shown in a window, for the window tests: the
// same panel offscreen and on an X server.
#include "platform/vstgui/Controls.h"
#include "platform/vstgui/PlatformWindow.h"
#include "platform/vstgui/TextControls.h"
#include "toolkit_fixture.h"

namespace window_test {

using toolkit_test::Recorder;

constexpr int kWidth = 185, kHeight = 320;
const CColor kPanel(30, 60, 90, 255);

enum Tag { kKnobTag = 1, kButtonTag = 2, kEditTag = 3, kSliderTag = 4 };
const CRect kKnobRect(10, 10, 55, 55);
const CRect kButtonRect(70, 10, 110, 30);
const CRect kSliderRect(130, 10, 148, 90);
const CRect kEditRect(10, 100, 170, 120);

// A knob, an on/off button, a fader and a text field on a coloured panel,
// in a frame made with the given parent window.
struct WindowPanel {
    Recorder recorder;
    CFrame* frame;
    CKnob* knob;
    COnOffButton* button;
    CVerticalSlider* slider;
    CTextEdit* edit;

    explicit WindowPanel(void* parent)
        : frame(new CFrame(CRect(0, 0, kWidth, kHeight), parent, &recorder))
    {
        CBitmap* background = toolkit_test::SolidBitmap(kWidth, kHeight, kPanel);
        CBitmap* body = toolkit_test::SolidBitmap(45, 45, CColor(40, 40, 40, 255));
        CBitmap* handle = toolkit_test::SolidBitmap(7, 7, CColor(250, 20, 200, 255));
        CBitmap* strip = toolkit_test::StripBitmap(40, 20, 2);
        CBitmap* lever = toolkit_test::SolidBitmap(18, 10, CColor(200, 200, 40, 255));
        frame->setBackground(background);
        knob = new CKnob(kKnobRect, &recorder, kKnobTag, body, handle);
        button = new COnOffButton(kButtonRect, &recorder, kButtonTag, strip);
        slider = new CVerticalSlider(kSliderRect, &recorder, kSliderTag, 10, 80, lever, nullptr);
        edit = new CTextEdit(kEditRect, &recorder, kEditTag, "Pedal");
        knob->setValue(0.5f);
        for (CView* v : {static_cast<CView*>(knob), static_cast<CView*>(button),
                         static_cast<CView*>(slider), static_cast<CView*>(edit)})
            frame->addView(v);
        for (CBitmap* b : {background, body, handle, strip, lever})
            b->forget();
    }
    ~WindowPanel()
    {
        if (frame)
            frame->forget();
    }
    WindowPanel(const WindowPanel&) = delete;
    WindowPanel& operator=(const WindowPanel&) = delete;
};

inline CPoint Centre(const CRect& r)
{
    return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

} // namespace window_test
