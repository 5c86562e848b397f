#pragma once
// The parametric equaliser's panel: gain, frequency and Q knobs, a six-way
// filter-type selector, and display lines that say what gain and Q mean for
// the chosen type. User-interface thread only.
#include "gui/StompBoxCtrlBaseSet.h"

class CBRVParametricEQGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVParametricEQGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                        CBRVStompBoxGUIContainer* container, int effectId);

    // The gain as the filter applies it, or the Q as slope, bandwidth or Q.
    void updateInfoText(int32_t index, float value) override;
    // Snaps the filter-type selector to one of its six types.
    void onControlChanged(CControl* control) override;
};
