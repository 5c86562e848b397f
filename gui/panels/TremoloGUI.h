#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The tremolo's panel: large tempo and depth knobs left and right with the
// wave-shape selector between them, note-value menu and tap switch.
class CBRVTremoloGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVTremoloGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                   CBRVStompBoxGUIContainer* container, int effectId);

    // Snaps the wave-shape selector onto its five shapes.
    void onControlChanged(CControl* control) override;
};
