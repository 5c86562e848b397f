/*
 * Turns mouse and wheel input into values of bitmap-drawn controls, and those values back into
 * pictures. Drawing mostly starts from the value's place in its range, which picks a strip image
 * or positions a handle. Input runs the other way: a handler works out a value, gives it to
 * setValue and calls valueChanged, usually between beginEdit and endEdit, so that a drag is one
 * gesture from press to release. Knobs and sliders decline moves and releases unless a press has
 * set their dragging flag. Handles, meter images and the splash view are shared through reference
 * counts.
 */
#include "platform/vstgui/Controls.h"

#include <cmath>

namespace {

const double kPi = 3.14159265358979323846;

// The place (0 to 1) of the value in the control's range.
double Normalized(const CControl& c)
{
    // Computed in double so that subtracting float limits loses nothing. An empty or reversed
    // range counts as place 0, which avoids dividing by zero; for -1 to 1, the value 0.5 gives 1.5
    // / 2 = 0.75.
    double range = double(c.getMax()) - double(c.getMin());
    if (!(range > 0))
        return 0;
    double n = (double(c.getValue()) - double(c.getMin())) / range;
    return n < 0 ? 0 : (n > 1 ? 1 : n);
}

// The image of a strip of `count` that shows the value.
int ImageIndex(const CControl& c, int32_t count)
{
    if (count <= 1)
        return 0;
    // Rounds to the nearest image, so the first and last images each cover half as much of the
    // range as an inner one. With 5 images, place 0.6 gives 2.4 + 0.5, cut to image 2.
    return int(Normalized(c) * double(count - 1) + 0.5);
}

// Null is accepted here and in Release because a control may have no handle or meter image. Each
// Retain in a constructor is paired with a Release in the destructor.
void Retain(CBitmap* b)
{
    if (b)
        b->remember();
}

void Release(CBitmap* b)
{
    if (b)
        b->forget();
}

// A notch of the wheel moves a knob or fader by a hundredth of its range (a
// thousandth with Shift), reported as a gesture of its own.
bool WheelStep(CControl& c, float distance, const CButtonState& buttons)
{
    const double step = ((buttons & kShift) ? 0.001 : 0.01) * (double(c.getMax()) - double(c.getMin()));
    const float old = c.getValue();
    c.setValue(float(double(old) + double(distance) * step));
    // The value is read back after setValue, so a notch that changes nothing opens no gesture and
    // reports nothing. The wheel event still counts as handled.
    if (c.getValue() == old)
        return true;
    c.beginEdit();
    c.valueChanged();
    c.endEdit();
    return true;
}

} // namespace

// ---- CKnob

CKnob::CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
             CBitmap* handle, const CPoint& offset, int32_t drawStyle)
    : CControl(size, listener, tag, background), pHandle(handle), offset(offset),
      drawStyle(drawStyle), dragging(false), dragFine(false), dragStartY(0), dragStartValue(0)
{
    Retain(pHandle);
}

// The copy shares the handle bitmap and takes a reference of its own, since its destructor will
// drop one. It starts with no drag, because the open gesture belongs to the knob that was pressed.
CKnob::CKnob(const CKnob& o)
    : CControl(o), pHandle(o.pHandle), offset(o.offset), drawStyle(o.drawStyle), dragging(false),
      dragFine(false), dragStartY(0), dragStartValue(0)
{
    Retain(pHandle);
}

CKnob::~CKnob()
{
    Release(pHandle);
}

// The radius keeps the handle inside the shorter side: a 10 x 10 handle in a 40 x 40 knob at the
// origin circles at 15 around (20, 20). At the middle of the range the angle is 90 degrees, so the
// corner is (15, 0). The sine is subtracted because y grows downwards.
CPoint CKnob::getHandlePosition() const
{
    double hw = pHandle ? pHandle->getWidth() : 0, hh = pHandle ? pHandle->getHeight() : 0;
    double w = size.getWidth(), h = size.getHeight();
    double radius = ((w < h ? w : h) - (hw > hh ? hw : hh)) / 2;
    // A handle larger than the knob would give a negative radius and move opposite to the value;
    // at 0 it stays centred.
    if (radius < 0)
        radius = 0;
    // 270 degrees of travel, from 225 (lower left) clockwise to -45 (lower right).
    double angle = (225.0 - 270.0 * Normalized(*this)) * kPi / 180.0;
    double cx = size.left + w / 2, cy = size.top + h / 2;
    return CPoint(PixelOf(cx + radius * std::cos(angle) - hw / 2),
                  PixelOf(cy - radius * std::sin(angle) - hh / 2));
}

void CKnob::draw(CDrawContext* context)
{
    if (pBackground)
        pBackground->draw(context, size, offset, alphaValue);
    if (pHandle) {
        CPoint p = getHandlePosition();
        CRect r(p.x, p.y, p.x + pHandle->getWidth(), p.y + pHandle->getHeight());
        pHandle->draw(context, r, CPoint(0, 0), alphaValue);
    }
}

CMouseEventResult CKnob::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // A double click is a complete gesture: it opens and closes its edit here and leaves dragging
    // unset, as the result asks for no move or release.
    if (buttons.isDoubleClick()) {
        beginEdit();
        setValue(defaultValue);
        valueChanged();
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    beginEdit();
    dragging = true;
    dragFine = (buttons & kShift) != 0;
    // Moves are measured from this starting point and value rather than from the previous move, so
    // rounding errors do not add up during a long drag.
    dragStartY = where.y;
    dragStartValue = value;
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseMoved(CPoint& where, const CButtonState& buttons)
{
    if (!dragging)
        return kMouseEventNotHandled;
    bool fine = (buttons & kShift) != 0;
    // Pressing or letting go of Shift mid-drag goes on from where the knob is.
    if (fine != dragFine) {
        // Without a new starting point the whole distance would be rescaled: 100 pixels that had
        // raised a 0 to 1 knob from 0 to 0.5 would suddenly count as 0.05.
        dragFine = fine;
        dragStartY = where.y;
        dragStartValue = value;
    }
    // With a range of 0 to 1, 50 pixels up add 0.25, or 0.025 with Shift. The start minus the
    // current y is positive when the mouse goes up.
    double perPixel = (fine ? 1.0 / 2000.0 : 1.0 / 200.0) * (double(vmax) - double(vmin));
    double v = double(dragStartValue) + (dragStartY - where.y) * perPixel;
    float old = value;
    setValue(float(v));
    if (value != old)
        valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult CKnob::onMouseUp(CPoint&, const CButtonState&)
{
    // A release without a drag, such as one after a double click, must not call endEdit a second
    // time.
    if (!dragging)
        return kMouseEventNotHandled;
    dragging = false;
    endEdit();
    return kMouseEventHandled;
}

bool CKnob::onWheel(const CPoint&, float distance, const CButtonState& buttons)
{
    return WheelStep(*this, distance, buttons);
}

// ---- CAnimKnob

CAnimKnob::CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag,
                     int32_t subPixmaps, CCoord heightOfOneImage, CBitmap* background,
                     const CPoint& offset)
    : CKnob(size, listener, tag, background, nullptr, offset), subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage)
{
}

// The strip image stands for body and handle together, which is why the constructor passes a null
// handle. Mouse and wheel handling stay those of CKnob.
void CAnimKnob::draw(CDrawContext* context)
{
    if (pBackground) {
        // Steps down the strip by whole images: image 2 of height 40 starts 80 below the offset.
        CPoint from(offset.x, offset.y + heightOfOneImage * ImageIndex(*this, subPixmaps));
        pBackground->draw(context, size, from, alphaValue);
    }
}

// ---- Two-image buttons

CTwoImageButton::CTwoImageButton(const CRect& size, CControlListener* listener, int32_t tag,
                                 CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CControl(size, listener, tag, background), heightOfOneImage(heightOfOneImage), offset(offset)
{
}

void CTwoImageButton::draw(CDrawContext* context)
{
    // Only a value exactly equal to the maximum shows the second image; anything between the
    // limits still shows the first.
    if (pBackground)
        pBackground->draw(context, size,
                          CPoint(offset.x, offset.y + (value == vmax ? heightOfOneImage : 0)),
                          alphaValue);
}

CMouseEventResult CTwoImageButton::toggle(const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    beginEdit();
    // A value between the limits goes to the maximum, matching the first image that draw shows for
    // it.
    setValue(value == vmax ? vmin : vmax);
    valueChanged();
    endEdit();
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

// The control's own height serves as the image height, so the strip's second image has to begin
// exactly that far down.
COnOffButton::COnOffButton(const CRect& size, CControlListener* listener, int32_t tag,
                           CBitmap* background, int32_t style)
    : CTwoImageButton(size, listener, tag, size.getHeight(), background, CPoint(0, 0)), style(style)
{
}

CKickButton::CKickButton(const CRect& size, CControlListener* listener, int32_t tag,
                         CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CTwoImageButton(size, listener, tag, heightOfOneImage, background, offset)
{
}

CMouseEventResult CKickButton::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // The gesture stays open after the press; onMouseUp closes it.
    beginEdit();
    setValue(vmax);
    valueChanged();
    return kMouseEventHandled;
}

CMouseEventResult CKickButton::onMouseUp(CPoint&, const CButtonState&)
{
    // The return to the minimum is reported before endEdit, so press and release reach the
    // listener as two changes within one gesture.
    setValue(vmin);
    valueChanged();
    endEdit();
    return kMouseEventHandled;
}

CMovieButton::CMovieButton(const CRect& size, CControlListener* listener, int32_t tag,
                           CCoord heightOfOneImage, CBitmap* background, const CPoint& offset)
    : CTwoImageButton(size, listener, tag, heightOfOneImage, background, offset)
{
}

// ---- CMovieBitmap

CMovieBitmap::CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag,
                           int32_t subPixmaps, CCoord heightOfOneImage, CBitmap* background,
                           const CPoint& offset)
    : CControl(size, listener, tag, background), subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage), offset(offset)
{
    setMouseEnabled(false);
}

void CMovieBitmap::draw(CDrawContext* context)
{
    if (pBackground)
        pBackground->draw(
            context, size,
            CPoint(offset.x, offset.y + heightOfOneImage * ImageIndex(*this, subPixmaps)),
            alphaValue);
}

// ---- switches

CSwitchBase::CSwitchBase(const CRect& size, CControlListener* listener, int32_t tag,
                         int32_t subPixmaps, CCoord heightOfOneImage, int32_t positions,
                         CBitmap* background, const CPoint& offset, bool horizontal)
    : CControl(size, listener, tag, background), subPixmaps(subPixmaps),
      heightOfOneImage(heightOfOneImage), positions(positions < 1 ? 1 : positions),
      offset(offset), horizontal(horizontal)
{
}

void CSwitchBase::draw(CDrawContext* context)
{
    if (pBackground)
        pBackground->draw(
            context, size,
            CPoint(offset.x, offset.y + heightOfOneImage * ImageIndex(*this, subPixmaps)),
            alphaValue);
}

// Maps the mouse to a position, then the position to a value. The image is not chosen here: draw
// derives it from the value and subPixmaps, so the number of images may differ from the number of
// positions.
void CSwitchBase::pick(const CPoint& where, bool always)
{
    double extent = horizontal ? size.getWidth() : size.getHeight();
    double along = horizontal ? where.x - size.left : where.y - size.top;
    // A control without extent takes position 0 instead of dividing by zero. On a 90 pixel wide
    // switch with 3 positions, a press 50 pixels in passes 1.67 to IndexOf.
    int p = extent > 0 ? IndexOf(along * positions / extent, 0, positions - 1) : 0;
    // The first position is the minimum and the last the maximum: over 0 to 1, position 1 of 3
    // gives 0.5. A single position has no steps to divide by and gives the minimum.
    float v = positions > 1 ? float(vmin + (double(vmax) - vmin) * p / (positions - 1)) : vmin;
    float old = value;
    setValue(v);
    if (always || value != old)
        valueChanged();
}

CMouseEventResult CSwitchBase::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    beginEdit();
    // A press is reported even when it picks the position already set; the moves that follow
    // report only a changed value.
    pick(where, true);
    return kMouseEventHandled;
}

CMouseEventResult CSwitchBase::onMouseMoved(CPoint& where, const CButtonState&)
{
    pick(where, false);
    return kMouseEventHandled;
}

CMouseEventResult CSwitchBase::onMouseUp(CPoint&, const CButtonState&)
{
    endEdit();
    return kMouseEventHandled;
}

CHorizontalSwitch::CHorizontalSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                                     int32_t subPixmaps, CCoord heightOfOneImage,
                                     int32_t iMaxPositions, CBitmap* background,
                                     const CPoint& offset)
    : CSwitchBase(size, listener, tag, subPixmaps, heightOfOneImage, iMaxPositions, background,
                  offset, true)
{
}

CVerticalSwitch::CVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                                 int32_t subPixmaps, CCoord heightOfOneImage,
                                 int32_t iMaxPositions, CBitmap* background, const CPoint& offset)
    : CSwitchBase(size, listener, tag, subPixmaps, heightOfOneImage, iMaxPositions, background,
                  offset, false)
{
}

// ---- sliders

CSlider::CSlider(const CRect& size, CControlListener* listener, int32_t tag, CCoord iMinPos,
                 CCoord iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
                 int32_t style, bool horizontal)
    : CControl(size, listener, tag, background), minPos(iMinPos), maxPos(iMaxPos),
      pHandle(handle), offset(offset), style(style), horizontal(horizontal), dragging(false),
      grab(0)
{
    Retain(pHandle);
}

CSlider::~CSlider()
{
    Release(pHandle);
}

// minPos and maxPos are used as panel coordinates along the travel, without adding the control's
// own origin; only the cross direction is centred within size.
CRect CSlider::getHandleRect() const
{
    double hw = pHandle ? pHandle->getWidth() : 0, hh = pHandle ? pHandle->getHeight() : 0;
    double n = Normalized(*this);
    // The start is the left or the top, so kLeft puts the minimum there while kBottom takes it
    // away. A vertical fader with kBottom, travelling 10 to 110, has its handle's top at 110 - 25
    // = 85 for place 0.25.
    bool minAtStart = horizontal ? (style & kLeft) != 0 : (style & kBottom) == 0;
    double lead = minAtStart ? minPos + n * (maxPos - minPos) : maxPos - n * (maxPos - minPos);
    if (horizontal) {
        double top = size.top + std::floor((size.getHeight() - hh) / 2);
        return CRect(PixelOf(lead), top, PixelOf(lead) + hw, top + hh);
    }
    double left = size.left + std::floor((size.getWidth() - hw) / 2);
    return CRect(left, PixelOf(lead), left + hw, PixelOf(lead) + hh);
}

void CSlider::draw(CDrawContext* context)
{
    if (pBackground)
        pBackground->draw(context, size, offset, alphaValue);
    if (pHandle)
        pHandle->draw(context, getHandleRect(), CPoint(0, 0), alphaValue);
}

// The inverse of getHandleRect, with the same minAtStart rule; the two must change together or the
// handle would leave the mouse. In the fader travelling 10 to 110 with kBottom, a lead of 85 gives
// 0.75, turned round to 0.25.
void CSlider::moveHandleTo(CCoord lead)
{
    // With no travel there is no place to compute, so the value stays as it is.
    double travel = maxPos - minPos;
    if (!(travel != 0))
        return;
    double n = (lead - minPos) / travel;
    bool minAtStart = horizontal ? (style & kLeft) != 0 : (style & kBottom) == 0;
    if (!minAtStart)
        n = 1 - n;
    float old = value;
    setValue(float(vmin + n * (double(vmax) - vmin)));
    if (value != old)
        valueChanged();
}

CMouseEventResult CSlider::onMouseDown(CPoint& where, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    // Opened before the double click test because both paths need it: the double click closes it
    // at once, a drag leaves that to onMouseUp.
    beginEdit();
    if (buttons.isDoubleClick()) {
        setValue(defaultValue);
        valueChanged();
        endEdit();
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
    CRect handle = getHandleRect();
    double at = horizontal ? where.x : where.y;
    double lead = horizontal ? handle.left : handle.top;
    if (handle.pointInside(where)) {
        // Remembers how far into the handle the press was, so that it does not jump. With the top
        // at 85, a press at 92 keeps 7, and a move to 102 puts the top at 95.
        grab = at - lead;
    } else {
        // Half the handle's length centres it on the mouse: a 20 pixel handle pressed for at 50
        // gets its leading edge at 40, and the drag goes on with that distance.
        grab = (horizontal ? handle.getWidth() : handle.getHeight()) / 2;
        moveHandleTo(at - grab);
    }
    dragging = true;
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseMoved(CPoint& where, const CButtonState&)
{
    if (!dragging)
        return kMouseEventNotHandled;
    moveHandleTo((horizontal ? where.x : where.y) - grab);
    return kMouseEventHandled;
}

CMouseEventResult CSlider::onMouseUp(CPoint&, const CButtonState&)
{
    if (!dragging)
        return kMouseEventNotHandled;
    dragging = false;
    endEdit();
    return kMouseEventHandled;
}

bool CSlider::onWheel(const CPoint&, float distance, const CButtonState& buttons)
{
    return WheelStep(*this, distance, buttons);
}

CVerticalSlider::CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag,
                                 CCoord iMinPos, CCoord iMaxPos, CBitmap* handle,
                                 CBitmap* background, const CPoint& offset, int32_t style)
    : CSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset, style, false)
{
}

CHorizontalSlider::CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag,
                                     CCoord iMinPos, CCoord iMaxPos, CBitmap* handle,
                                     CBitmap* background, const CPoint& offset, int32_t style)
    : CSlider(size, listener, tag, iMinPos, iMaxPos, handle, background, offset, style, true)
{
}

// ---- CVuMeter

CVuMeter::CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed,
                   int32_t style)
    : CControl(size), onBitmap(onBitmap), offBitmap(offBitmap), nbLed(nbLed < 1 ? 1 : nbLed),
      style(style), decreaseValue(0.1f)
{
    Retain(onBitmap);
    Retain(offBitmap);
    setMouseEnabled(false);
}

CVuMeter::CVuMeter(const CVuMeter& o)
    : CControl(o), onBitmap(o.onBitmap), offBitmap(o.offBitmap), nbLed(o.nbLed), style(o.style),
      decreaseValue(o.decreaseValue)
{
    // The copy needs references of its own, as both meters release the same bitmaps when
    // destroyed.
    Retain(onBitmap);
    Retain(offBitmap);
}

CVuMeter::~CVuMeter()
{
    Release(onBitmap);
    Release(offBitmap);
}

void CVuMeter::draw(CDrawContext* context)
{
    const int k = fallingMeterSteps(decreaseValue, nbLed);
    bool across = (style & kHorizontal) != 0;
    int extent = PixelOf(across ? size.getWidth() : size.getHeight());
    // Multiplying before dividing spreads the rounding over the meter: 5 of 12 steps on 100 pixels
    // light 41, whereas a whole-pixel step of 8 would light 40. nbLed is at least 1, so the
    // division holds.
    int lit = int(double(extent) * k / nbLed);
    // The two rectangles meet at the lit edge without overlapping, so a translucent meter blends
    // no pixel twice. The offsets keep both bitmaps in register with the control: with 41 of 100
    // pixels lit from the bottom, the lit bitmap is read from row 59.
    CRect on = size, off = size;
    CPoint offOffset(0, 0), onOffset(0, 0);
    if (across) {
        on.right = on.left + lit;
        off.left = on.right;
        offOffset.x = lit;
    } else {
        on.top = on.bottom - lit;
        off.bottom = on.top;
        onOffset.y = extent - lit;
    }
    if (offBitmap)
        offBitmap->draw(context, off, offOffset, alphaValue);
    if (onBitmap)
        onBitmap->draw(context, on, onOffset, alphaValue);
}

// ---- CSplashScreen

CSplashScreen::CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag,
                             CView* splashView)
    : CControl(size, listener, tag), splashView(splashView)
{
    // This reference lasts as long as the control, so the view survives being shown and removed
    // repeatedly.
    if (splashView)
        splashView->remember();
}

CSplashScreen::~CSplashScreen()
{
    if (splashView)
        splashView->forget();
}

CMouseEventResult CSplashScreen::onMouseDown(CPoint&, const CButtonState& buttons)
{
    if (!buttons.isLeftButton())
        return kMouseEventNotHandled;
    setValue(vmax);
    CFrame* frame = getFrame();
    // A modal view already showing is left in place, and no extra reference is taken then. The
    // press sets the value without calling valueChanged, so the listener is not told at this
    // point.
    if (frame && splashView && !frame->getModalView()) {
        // The frame's reference, dropped when the view is removed from it.
        splashView->remember();
        frame->setModalView(splashView);
    }
    return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
}

void CSplashScreen::valueChanged(CControl*)
{
    // The value drops first, so the listener already reads the minimum when it is told. Nothing
    // here removes the splash view from the frame.
    setValue(vmin);
    CControl::valueChanged();
}
