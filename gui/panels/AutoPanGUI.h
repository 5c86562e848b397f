#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The auto pan's panel: the wave-shape selector in the first knob's place,
// then tempo, centre and stereo knobs, note-value menu and tap switch.
class CBRVAutoPanGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVAutoPanGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                   CBRVStompBoxGUIContainer* container, int effectId);

    // Snaps the wave-shape selector onto its five shapes.
    void onControlChanged(CControl* control) override;
};
