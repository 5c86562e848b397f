#pragma once
// The tuner's flat-side bar: a row of LEDs lit from the right edge towards
// the left as the level rises, the mirror image of the horizontal level
// meter. The shown level is the old value; each redraw lowers it by the
// decrease step until it meets the value. User-interface thread only.
#include "platform/vstgui/View.h"

class CToneMeter : public CControl {
public:
    // Fewer than one LED counts as one. The meter holds a reference of each
    // bitmap given.
    CToneMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed,
               int32_t style = 0);
    CToneMeter(const CToneMeter& other);
    ~CToneMeter() override;

    bool isTypeOf(const char* name) const override;
    CView* newCopy() const override { return new CToneMeter(*this); }
    // Allocates nothing; two blits at most.
    void draw(CDrawContext* context) override;
    // Leaves the shown level alone, which the control's version would reset.
    void setDirty(bool state = true) override { CView::setDirty(state); }

    virtual void setDecreaseStepValue(float value) { decreaseValue = value; }
    float getDecreaseStepValue() const { return decreaseValue; }
    int32_t getNbLed() const { return nbLed; }
    // Where the lit part was drawn last.
    const CRect& getOnRect() const { return rectOn; }

private:
    CBitmap* onBitmap;
    CBitmap* offBitmap;
    int32_t nbLed;
    int32_t style;
    float decreaseValue;
    CRect rectOn;
    CRect rectOff;
};
