/*
 * Draws a row of LEDs in two layers, the off bitmap across the full width first and the on bitmap
 * over it from the right edge leftwards. Both constructors take a reference on each bitmap that is
 * not null and the destructor gives it back, so a copy and its source can be destroyed in either
 * order.
 */
#include "gui/ToneMeter.h"

#include <cmath>
#include <cstring>

CToneMeter::CToneMeter(const CRect& size, CBitmap* onBitmap, CBitmap* offBitmap, int32_t nbLed,
                       int32_t style)
    : CControl(size, nullptr, 0, nullptr),
      onBitmap(onBitmap),
      offBitmap(offBitmap),
      // The lit width is divided by the LED count.
      nbLed(nbLed < 1 ? 1 : nbLed),
      style(style),
      decreaseValue(0.1f),
      rectOn(size),
      rectOff(size)
{
    rectOn.normalize();
    rectOff.normalize();
    if (onBitmap)
        onBitmap->remember();
    if (offBitmap)
        offBitmap->remember();
}

CToneMeter::CToneMeter(const CToneMeter& other)
    : CControl(other),
      onBitmap(other.onBitmap),
      offBitmap(other.offBitmap),
      nbLed(other.nbLed),
      style(other.style),
      decreaseValue(other.decreaseValue),
      rectOn(other.rectOn),
      rectOff(other.rectOff)
{
    if (onBitmap)
        onBitmap->remember();
    if (offBitmap)
        offBitmap->remember();
}

CToneMeter::~CToneMeter()
{
    if (onBitmap)
        onBitmap->forget();
    if (offBitmap)
        offBitmap->forget();
}

bool CToneMeter::isTypeOf(const char* name) const
{
    return (name && std::strcmp(name, "CToneMeter") == 0) || CControl::isTypeOf(name);
}

void CToneMeter::draw(CDrawContext* context)
{
    if (!onBitmap)
        return;
    // With a 120-pixel on bitmap and 12 LEDs, 3 steps give 120 * 0.25 = 30 lit pixels, so rectOn
    // starts 30 pixels left of the right edge. The double cast prevents integer division.
    const int32_t k = fallingMeterSteps(decreaseValue, nbLed);
    int32_t litWidth = int32_t(onBitmap->getWidth() * (double(k) / nbLed));
    rectOff.left = size.left;
    rectOff.right = size.right;
    // Whole pixels; an absurd rectangle is held in range before converting.
    rectOn.left = CCoord(PixelOf(std::trunc(size.right - litWidth)));
    if (offBitmap)
        offBitmap->draw(context, rectOff, CPoint(0, 0), 1.f);
    onBitmap->draw(context, rectOn, CPoint(0, 0), 1.f);
}
