#include "gui/panels/DynamicsControls.h"

#include "gui/ControlTags.h"

#include <charconv>

namespace brv {

CRect PlaceAt(const CBRVStompBoxGUIContainer* container, int32_t entry, int32_t bitmapId, int frames,
              CCoord dx, CCoord dy)
{
    CRect rect = container->placeControl(entry, bitmapId, frames);
    rect.offset(dx, dy);
    return rect;
}

CKnob* MakeSmallKnob(const CBRVStompBoxGUIContainer* container, CControlListener* listener, int32_t tag,
                     int32_t entry, CCoord dx, CCoord dy)
{
    return new CKnob(PlaceAt(container, entry, 300, 1, dx, dy), listener, tag, container->getBitmap(300),
                     container->getBitmap(302), CPoint(0, 0), 0);
}

CKnob* MakeLargeKnob(const CBRVStompBoxGUIContainer* container, CControlListener* listener, int32_t tag,
                     int32_t entry)
{
    return new CKnob(PlaceAt(container, entry, 301, 1), listener, tag, container->getBitmap(301),
                     container->getBitmap(303), CPoint(0, 0), 0);
}

CHorizontalSwitch* MakeSlideSwitch(const CBRVStompBoxGUIContainer* container, CControlListener* listener,
                                   int32_t tag, int32_t entry, CCoord dx)
{
    CBitmap* bitmap = container->getBitmap(400);
    return new CHorizontalSwitch(PlaceAt(container, entry, 400, 2, dx), listener, tag, 2,
                                 bitmap ? bitmap->getHeight() / 2 : 0, 2, bitmap, CPoint(0, 0));
}

CMovieBitmap* MakeActivityLed(const CBRVStompBoxGUIContainer* container, CControlListener* listener,
                              int32_t tag, const CPoint& where)
{
    CBitmap* bitmap = container->getBitmap(200);
    const CCoord width = bitmap ? bitmap->getWidth() : 0;
    const CCoord height = bitmap ? bitmap->getHeight() / 10 : 0;
    auto* led = new CMovieBitmap(CRect(where.x, where.y, where.x + width, where.y + height), listener, tag,
                                 10, height, bitmap, CPoint(0, 0));
    led->setValue(kActivityIdle);
    // A lamp: a click on it changes nothing.
    led->setMouseEnabled(false);
    return led;
}

void FollowActivity(CBRVCtrlSetInterface* set, int32_t ledTag, bool active, bool& lastActivity,
                    float& ledValue)
{
    if (active == lastActivity)
        return;
    lastActivity = active;
    ledValue = active ? kActivityLit : kActivityIdle;
    if (CControl* led = set->getControl(ledTag)) {
        led->setValue(ledValue);
        led->invalid();
    }
}

std::string RatioText(const std::string& name, float ratio, bool finite)
{
    std::string text = " " + name + ": ";
    if (!finite)
        return text + "Inf : 1 ";
    char digits[64];
    auto result = std::to_chars(digits, digits + sizeof digits, double(ratio), std::chars_format::fixed, 2);
    if (result.ec == std::errc())
        text.append(digits, result.ptr);
    return text + " : 1";
}

void ShowOnDisplay(CBRVCtrlSetInterface* set, const std::string& text)
{
    if (auto* display = dynamic_cast<CTextLabel*>(set->getControl(kDisplayTag)))
        display->setText(text.c_str());
}

} // namespace brv
