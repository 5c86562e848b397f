/*
 * Keeps the host's placement of the view, then redraws that area with the edges reordered left,
 * top, right, bottom.
 */
#include "hosts/protools/EffectView.h"

#include "hosts/protools/EffectCustomUI.h"

void CBRVEffectView::setCustomUI(void* ui)
{
    customUI = static_cast<IEffectCustomUI*>(ui);
}

void CBRVEffectView::setRect(int16_t t, int16_t l, int16_t b, int16_t r)
{
    CCustomView::setRect(t, l, b, r);
    if (customUI)
        customUI->redraw(l, t, r, b);
}
