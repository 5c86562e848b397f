#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The reverb's panel: mix, decay and colour knobs and the room selector in
// the fourth knob's place.
class CBRVReverbGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVReverbGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                  CBRVStompBoxGUIContainer* container, int effectId);

    // Snaps the room selector onto its seven rooms.
    void onControlChanged(CControl* control) override;
};
