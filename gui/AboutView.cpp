/*
 * Draws the picture with its text and reports a left click through the control listener. The
 * constructor sets the default notice, font and colour; product name and version stay empty until
 * set, and draw reads them all afresh each time.
 */
#include "gui/AboutView.h"

#include "gui/EditorSettings.h"

#include <cstdio>
#include <cstring>

const char* const kBRVLegalNotice = BRV_LEGAL_NOTICE;

CAboutView::CAboutView(const CRect& size, CControlListener* listener, CBitmap* background,
                       const CPoint& backgroundOffset, const CPoint& textOrigin)
    : CControl(size, listener, 0, nullptr),
      viewRect(size),
      textOrigin(textOrigin),
      notice(kBRVLegalNotice),
      font(kNormalFont),
      textColor(243, 243, 243, 255),
      backgroundOffset(backgroundOffset)
{
    setBackground(background);
}

bool CAboutView::isTypeOf(const char* name) const
{
    return (name && std::strcmp(name, "CAboutView") == 0) || CControl::isTypeOf(name);
}

void CAboutView::draw(CDrawContext* context)
{
    if (pBackground)
        pBackground->draw(context, size, backgroundOffset, alphaValue);
    // The box is as wide as the view but starts at textOrigin, which shifts the centred text by
    // textOrigin.x. Boxes are 18 high and step by 14, so neighbours overlap by 4.
    CRect line(viewRect.left + textOrigin.x, viewRect.top + textOrigin.y, 0, 0);
    line.right = line.left + getWidth();
    line.bottom = line.top + 18;
    context->setFontColor(textColor);
    context->setFont(font, 0, -1);
    // The lines are short: a longer text is cut, never overrun.
    char text[256];
    std::snprintf(text, sizeof text, "%s", productName.c_str());
    context->drawString(text, line, kCenterText, true);
    line.offset(0, 14);
    std::snprintf(text, sizeof text, "Version: %s ", version.c_str());
    context->drawString(text, line, kCenterText, true);
    line.offset(0, 14);
    std::snprintf(text, sizeof text, "%s ", notice.c_str());
    context->drawString(text, line, kCenterText, true);
    setDirty(false);
}

CMouseEventResult CAboutView::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (buttons.getButtonState() != kLButton)
        return kMouseEventNotHandled;
    // The value itself stays unchanged; the call is purely the click signal. No member is touched
    // after it, which matters because the listener closes the box.
    if (listener)
        listener->valueChanged(this);
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}
