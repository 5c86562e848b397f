/*
 * Creates extra controls directly in a panel's set and snaps rotary selectors to their positions.
 * Each Add function takes the container from the set, places the control by layout entry and
 * bitmap, and hands it over under its tag.
 */
#include "gui/panels/ModulationPanelParts.h"

namespace brv {

void AddKnob(CBRVStompBoxCtrlBaseSet& set, CControlListener* listener, int32_t tag, int32_t entry,
             bool large)
{
    CBRVStompBoxGUIContainer* container = set.getContainer();
    // The body and handle images belong together: 301 goes with 303 for the large knob, 300 with
    // 302 for the small one.
    const int32_t body = large ? 301 : 300;
    const int32_t handle = large ? 303 : 302;
    set.addControl(tag, new CKnob(container->placeControl(entry, body, 1), listener, tag,
                                  container->getBitmap(body), container->getBitmap(handle),
                                  CPoint(0, 0), 0));
}

void AddSelector(CBRVStompBoxCtrlBaseSet& set, CControlListener* listener, int32_t tag,
                 int32_t entry, int32_t bitmapId, int32_t frames, CCoord frameHeight)
{
    CBRVStompBoxGUIContainer* container = set.getContainer();
    set.addControl(tag, new CAnimKnob(container->placeControl(entry, bitmapId, frames), listener, tag,
                                      frames, frameHeight, container->getBitmap(bitmapId),
                                      CPoint(0, 0)));
}

void AddSlideSwitch(CBRVStompBoxCtrlBaseSet& set, CControlListener* listener, int32_t tag,
                    int32_t entry, int32_t bitmapId, int32_t frames)
{
    CBRVStompBoxGUIContainer* container = set.getContainer();
    CBitmap* bitmap = container->getBitmap(bitmapId);
    // The strip's images are stacked, so one is the total height divided by frames, which must not
    // be zero. A strip 60 high with 3 frames gives 20.
    const CCoord frameHeight = bitmap ? bitmap->getHeight() / frames : 0;
    set.addControl(tag, new CHorizontalSwitch(container->placeControl(entry, bitmapId, frames), listener,
                                              tag, frames, frameHeight, frames, bitmap, CPoint(0, 0)));
}

void SnapSelector(CControl* selector, int32_t positions, float nudge)
{
    const int32_t last = positions - 1;
    // Scales the travel so that each third is last units long. With 4 positions, 0.5 becomes 4.5;
    // taking off the first third's 3 leaves 1.5, so k is 1 and the value (1 + nudge) / 3. At least
    // two positions are needed, since last is a divisor.
    const float x = selector->getValue() * float(3 * last);
    const float above = x > float(last) ? x - float(last) : 0.f;
    int32_t k = int32_t(above);
    if (k > last)
        k = last;
    selector->setValue((float(k) + nudge) / float(last));
}

} // namespace brv
