#pragma once
// The guitar power amp's panel: "Volume" and "Presence" knobs, the
// tube-type lever, and a picture of the amplifier head that lights up while
// the pedal is on.
#include "gui/StompBoxCtrlBaseSet.h"

#include <cstdint>

class CBRVPowerAmpGuitarGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVPowerAmpGuitarGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                          CBRVStompBoxGUIContainer* container, int effectId);

    // The footswitch: the picture follows the LED the editor has just set.
    void updateInfoText(int32_t index, float value) override;

    int32_t getPictureTag() const { return pictureTag; }

private:
    // Above every tag of the common frame: the picture is no parameter.
    int32_t pictureTag;
};
