#pragma once
#include "gui/StompBoxCtrlBaseSet.h"

// The tempo-synchronised delay's panel: effect level and stereo knobs in the
// common row, tempo and decay raised between them, the mono/stereo slide,
// note-value menu and tap switch. Its display tells the balance or stereo
// width, the room effect at the fastest tempo and the looper's state, which
// the LED follows as well.
class CBRVBPMDelayGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVBPMDelayGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                    CBRVStompBoxGUIContainer* container, int effectId);

    void updateInfoText(int32_t index, float value) override;
};
