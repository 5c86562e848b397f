#pragma once
// The toolkit's bitmap controls: knobs, buttons, movie strips, switches,
// sliders, the level meter and the splash screen. Strips hold their images
// stacked vertically; a value picks an image in proportion to its place in
// the control's range.
#include "platform/vstgui/View.h"

// A knob: the background is the body, the handle bitmap is drawn centred on
// an arc from lower left (minimum) over the top to lower right (maximum).
// Dragging up raises the value (200 pixels for the whole range, 2000 with
// Shift); a double click returns it to its default. A notch of the wheel
// moves it by a hundredth of the range (a thousandth with Shift).
class CKnob : public CControl {
public:
    CKnob(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
          CBitmap* handle, const CPoint& offset = CPoint(0, 0), int32_t drawStyle = 0);
    CKnob(const CKnob& other);
    ~CKnob() override;

    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;

    // Where the handle's top-left corner goes for the current value.
    CPoint getHandlePosition() const;
    CBitmap* getHandleBitmap() const { return pHandle; }

protected:
    CBitmap* pHandle;
    CPoint offset;
    int32_t drawStyle;
    bool dragging;
    bool dragFine;
    CCoord dragStartY;
    float dragStartValue;
};

// A knob shown as one image of a strip.
class CAnimKnob : public CKnob {
public:
    CAnimKnob(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
              CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));

    void draw(CDrawContext* context) override;

private:
    int32_t subPixmaps;
    CCoord heightOfOneImage;
};

// The buttons below: a strip of two images, the second shown at the maximum.
class CTwoImageButton : public CControl {
public:
    void draw(CDrawContext* context) override;

protected:
    CTwoImageButton(const CRect& size, CControlListener* listener, int32_t tag,
                    CCoord heightOfOneImage, CBitmap* background, const CPoint& offset);
    // A left press flips between minimum and maximum, reported at once.
    CMouseEventResult toggle(const CButtonState& buttons);

    CCoord heightOfOneImage;
    CPoint offset;
};

// Flips between minimum and maximum at each press; images of the control's
// height (off, on).
class COnOffButton : public CTwoImageButton {
public:
    COnOffButton(const CRect& size, CControlListener* listener, int32_t tag, CBitmap* background,
                 int32_t style = 0);

    CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override { return toggle(buttons); }

private:
    int32_t style;
};

// The maximum while pressed, reported at the press, and the minimum again,
// reported at the release.
class CKickButton : public CTwoImageButton {
public:
    CKickButton(const CRect& size, CControlListener* listener, int32_t tag,
                CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
};

// An on/off button on a strip of two images.
class CMovieButton : public CTwoImageButton {
public:
    CMovieButton(const CRect& size, CControlListener* listener, int32_t tag,
                 CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));

    CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override { return toggle(buttons); }
};

// Shows one image of a strip; takes no mouse.
class CMovieBitmap : public CControl {
public:
    CMovieBitmap(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                 CCoord heightOfOneImage, CBitmap* background, const CPoint& offset = CPoint(0, 0));

    void draw(CDrawContext* context) override;

private:
    int32_t subPixmaps;
    CCoord heightOfOneImage;
    CPoint offset;
};

// A switch of n positions side by side (or one above the other): a press or
// drag picks the position under the mouse; position p of n is the value
// p / (n - 1) of the range.
class CSwitchBase : public CControl {
public:
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;

protected:
    CSwitchBase(const CRect& size, CControlListener* listener, int32_t tag, int32_t subPixmaps,
                CCoord heightOfOneImage, int32_t positions, CBitmap* background,
                const CPoint& offset, bool horizontal);
    void pick(const CPoint& where, bool always);

    int32_t subPixmaps;
    CCoord heightOfOneImage;
    int32_t positions;
    CPoint offset;
    bool horizontal;
};

class CHorizontalSwitch : public CSwitchBase {
public:
    CHorizontalSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                      int32_t subPixmaps, CCoord heightOfOneImage, int32_t iMaxPositions,
                      CBitmap* background, const CPoint& offset = CPoint(0, 0));
};

class CVerticalSwitch : public CSwitchBase {
public:
    CVerticalSwitch(const CRect& size, CControlListener* listener, int32_t tag,
                    int32_t subPixmaps, CCoord heightOfOneImage, int32_t iMaxPositions,
                    CBitmap* background, const CPoint& offset = CPoint(0, 0));
};

// A fader: the handle's leading edge (top, or left) travels between two panel
// coordinates, iMinPos and iMaxPos. kBottom puts the minimum at the bottom of
// a vertical fader, kLeft at the left of a horizontal one; otherwise at the
// top, or at the right. Pressing off the handle brings the handle's centre to
// the mouse; a drag then moves it; a double click gives the default value.
// The wheel moves it as it moves a knob.
class CSlider : public CControl {
public:
    void draw(CDrawContext* context) override;
    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseMoved(CPoint& where, const CButtonState& buttons) override;
    CMouseEventResult onMouseUp(CPoint& where, const CButtonState& buttons) override;
    bool onWheel(const CPoint& where, float distance, const CButtonState& buttons) override;
    ~CSlider() override;

    // The handle's rectangle for the current value, in panel coordinates.
    CRect getHandleRect() const;

protected:
    CSlider(const CRect& size, CControlListener* listener, int32_t tag, CCoord iMinPos,
            CCoord iMaxPos, CBitmap* handle, CBitmap* background, const CPoint& offset,
            int32_t style, bool horizontal);
    void moveHandleTo(CCoord leading);

    CCoord minPos, maxPos;
    CBitmap* pHandle;
    CPoint offset;
    int32_t style;
    bool horizontal;
    bool dragging;
    CCoord grab;
};

class CVerticalSlider : public CSlider {
public:
    CVerticalSlider(const CRect& size, CControlListener* listener, int32_t tag, CCoord iMinPos,
                    CCoord iMaxPos, CBitmap* handle, CBitmap* background,
                    const CPoint& offset = CPoint(0, 0), int32_t style = kBottom);
};

class CHorizontalSlider : public CSlider {
public:
    CHorizontalSlider(const CRect& size, CControlListener* listener, int32_t tag, CCoord iMinPos,
                      CCoord iMaxPos, CBitmap* handle, CBitmap* background,
                      const CPoint& offset = CPoint(0, 0), int32_t style = kLeft);
};

// A level meter of nbLed steps, lit from the bottom (kVertical) or from the
// left (kHorizontal). The shown level is the old value: each redraw lowers it
// by the decrease step (0.1 at first) until it meets the value, and a higher
// value shows at once. It takes no mouse.
class CVuMeter : public CControl {
public:
    CVuMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed,
             int32_t style = kVertical);
    CVuMeter(const CVuMeter& other);
    ~CVuMeter() override;

    virtual void setDecreaseStepValue(float value) { decreaseValue = value; }
    float getDecreaseStepValue() const { return decreaseValue; }
    // Fewer than one LED counts as one.
    int32_t getNbLed() const { return nbLed; }

    void draw(CDrawContext* context) override;
    // Leaves the shown level alone.
    void setDirty(bool state = true) override { CView::setDirty(state); }
    CView* newCopy() const override { return new CVuMeter(*this); }

private:
    CBitmap* onBitmap;
    CBitmap* offBitmap;
    int32_t nbLed;
    int32_t style;
    float decreaseValue;
};

// A control that shows another view over the panel. A left press sets it to
// its maximum and, when it is in a frame, makes the splash view the frame's
// modal view. A change that the splash view reports to it sets it back to the
// minimum and reports it to the splash screen's listener.
class CSplashScreen : public CControl, public CControlListener {
public:
    CSplashScreen(const CRect& size, CControlListener* listener, int32_t tag, CView* splashView);
    ~CSplashScreen() override;

    CMouseEventResult onMouseDown(CPoint& where, const CButtonState& buttons) override;
    using CControl::valueChanged;
    void valueChanged(CControl* control) override;
    void draw(CDrawContext*) override {}
    CView* getSplashView() const { return splashView; }

private:
    CView* splashView;
};
