/*
 * Makes the controls that panels place on top of the common frame, and holds small helpers for
 * parameters and the display. The Make functions find a rectangle through the container, fetch the
 * bitmaps and return a new control that is not yet in any set. The caller passes it to addControl,
 * whose control map then owns it. Nothing is kept here between calls.
 */
#include "gui/panels/PanelParts.h"

#include "core/DSPAlgInterface.h"
#include "gui/ControlTags.h"

#include <charconv>
#include <system_error>

namespace brv {

namespace {

// The offsets shift the rectangle after the layout has placed it. A dx of 22 and a dy of -18 move
// a control 22 to the right and 18 up from its entry.
CRect PlaceAt(const CBRVStompBoxGUIContainer* container, int32_t entry, int32_t bitmapId, int frames,
              CCoord dx = 0, CCoord dy = 0)
{
    CRect rect = container->placeControl(entry, bitmapId, frames);
    rect.offset(dx, dy);
    return rect;
}

// The body bitmap sets the knob's rectangle, so both sizes of knob differ only in the pair of
// bitmap ids passed in.
CKnob* MakeKnob(const CBRVStompBoxGUIContainer* container, CControlListener* listener, int32_t tag,
                int32_t entry, int32_t body, int32_t handle, CCoord dx, CCoord dy)
{
    return new CKnob(PlaceAt(container, entry, body, 1, dx, dy), listener, tag, container->getBitmap(body),
                     container->getBitmap(handle), CPoint(0, 0), 0);
}

} // namespace

CKnob* MakeSmallKnob(const CBRVStompBoxGUIContainer* container, CControlListener* listener, int32_t tag,
                     int32_t entry, CCoord dx, CCoord dy)
{
    return MakeKnob(container, listener, tag, entry, 300, 302, dx, dy);
}

CKnob* MakeLargeKnob(const CBRVStompBoxGUIContainer* container, CControlListener* listener, int32_t tag,
                     int32_t entry, CCoord dx, CCoord dy)
{
    return MakeKnob(container, listener, tag, entry, 301, 303, dx, dy);
}

CAnimKnob* MakeSelector(const CBRVStompBoxGUIContainer* container, CControlListener* listener, int32_t tag,
                        int32_t entry, int32_t bitmapId, int32_t frames, CCoord frameHeight)
{
    return new CAnimKnob(PlaceAt(container, entry, bitmapId, frames), listener, tag, frames, frameHeight,
                         container->getBitmap(bitmapId), CPoint(0, 0));
}

CHorizontalSwitch* MakeSlideSwitch(const CBRVStompBoxGUIContainer* container, CControlListener* listener,
                                   int32_t tag, int32_t entry, int32_t bitmapId, int32_t positions,
                                   CCoord dx)
{
    CBitmap* strip = container->getBitmap(bitmapId);
    // The number of positions doubles as the number of images in the strip, so the strip must hold
    // exactly one image per position.
    return new CHorizontalSwitch(PlaceAt(container, entry, bitmapId, positions, dx), listener, tag, positions,
                                 FrameHeight(strip, positions), positions, strip, CPoint(0, 0));
}

CVerticalSwitch* MakeLever(const CBRVStompBoxGUIContainer* container, CControlListener* listener,
                           int32_t tag, int32_t entry, int32_t bitmapId, int32_t positions)
{
    CBitmap* strip = container->getBitmap(bitmapId);
    return new CVerticalSwitch(PlaceAt(container, entry, bitmapId, positions), listener, tag, positions,
                               FrameHeight(strip, positions), positions, strip, CPoint(0, 0));
}

CMovieBitmap* MakeActivityLed(const CBRVStompBoxGUIContainer* container, CControlListener* listener,
                              int32_t tag, const CPoint& where)
{
    // The strip holds ten images, and the rectangle covers just one of them, with its top left
    // corner at where. Without the strip the width is 0.
    CBitmap* strip = container->getBitmap(200);
    const CCoord width = strip ? strip->getWidth() : 0;
    const CCoord height = FrameHeight(strip, 10);
    auto* led = new CMovieBitmap(CRect(where.x, where.y, where.x + width, where.y + height), listener, tag,
                                 10, height, strip, CPoint(0, 0));
    // Panels start with their remembered flag at false, and the lamp has to agree with that until
    // the first change.
    led->setValue(kActivityIdle);
    // A lamp: a click on it changes nothing.
    led->setMouseEnabled(false);
    return led;
}

void SnapSelector(CControl* selector, int32_t positions, float nudge)
{
    const int32_t last = positions - 1;
    // With 3 positions, last is 2 and the travel is 6 units long. A value of 0.6 gives 3.6, less
    // the first third 1.6, so k is 1 and the selector lands on (1 + nudge) / 2.
    const float x = selector->getValue() * float(3 * last);
    const float above = x > float(last) ? x - float(last) : 0.f;
    int32_t k = int32_t(above);
    // In the upper third the count runs past the last position, up to twice last at full travel,
    // so it is held there.
    if (k > last)
        k = last;
    selector->setValue((float(k) + nudge) / float(last));
}

// Null means there is nothing to show, either because another parameter changed or because there
// is no algorithm. Callers test for it before using the result.
CParameter* ChangedParameter(const CBRVDSPAlgInterface* algorithm, int32_t index, int32_t tag)
{
    return index == tag && algorithm ? algorithm->GetParameter(tag) : nullptr;
}

std::string FixedText(double v, int decimals)
{
    // The largest double has 309 digits before the dot, so a sign, the dot and up to 89 decimals
    // fit. More decimals can fail, and the result is then an empty string.
    char digits[400];
    // to_chars ignores the locale, so 8 with two decimals reads 8.00 even where a comma is usual.
    auto result = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, decimals);
    return result.ec == std::errc() ? std::string(digits, result.ptr) : std::string();
}

void ShowOnDisplay(CBRVCtrlSetInterface* set, const std::string& text)
{
    // The cast gives null for a missing control as well as for one of another type, so a panel
    // without a text display is passed over.
    if (auto* display = dynamic_cast<CTextLabel*>(set->getControl(kDisplayTag)))
        display->setText(text.c_str());
}

} // namespace brv
