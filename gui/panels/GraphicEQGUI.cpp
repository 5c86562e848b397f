#include "gui/panels/GraphicEQGUI.h"

#include "gui/ControlTags.h"

using namespace brv;

namespace {

enum {
    kFirstSliderPlace = 23,   // the first band's fader
    kSliderStepPlace = 24,    // its left: how far each next fader lies
    kTrackBitmap = 450,
    kHandleBitmap = 451,
    kBandCount = 7,
    kOutputGap = 5,           // sets the output fader apart from the bands
};

} // namespace

CBRVGraphicEQGUI::CBRVGraphicEQGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                   CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    for (int32_t knob = 2; knob <= 5; ++knob)
        removeControl(PanelTag(knob));

    CBitmap* track = container->getBitmap(kTrackBitmap);
    CBitmap* handle = container->getBitmap(kHandleBitmap);
    const CRect first = container->placeControl(kFirstSliderPlace, kTrackBitmap, 1);
    const CCoord step = container->layoutGrid->getLayoutRect(kSliderStepPlace).left;
    // The handle's top travels over the track, from its top down to where the
    // handle's bottom meets the track's.
    const CCoord minPos = first.top;
    const CCoord maxPos = first.top + first.getHeight() - (handle ? handle->getHeight() : 0);

    for (int32_t slider = 0; slider <= kBandCount; ++slider) {
        const int32_t tag = PanelTag(2 + slider);
        CCoord shift = step * slider;
        if (slider == kBandCount)
            shift += kOutputGap;
        size = first;
        size.offset(shift, 0);
        addControl(tag, new CVerticalSlider(size, listener, tag, minPos, maxPos, handle, track,
                                            CPoint(0, 0), kBottom));
    }

    initControlsFromParameters();
}
