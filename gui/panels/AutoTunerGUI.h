#pragma once
// The auto tuner's panel: flat, in-tune and sharp lamps, a deviation bar of
// 12 LEDs each side of a centre LED, the note and frequency found, and two
// buttons stepping the reference pitch. The display shows the reference
// pitch after every parameter change. User-interface thread only.
#include "gui/StompBoxCtrlBaseSet.h"
#include "gui/ToneMeter.h"

class CBRVAutoTunerDSP;
struct TunerReading;

class CBRVAutoTunerGUI : public CBRVStompBoxCtrlBaseSet {
public:
    CBRVAutoTunerGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                     CBRVStompBoxGUIContainer* container, int effectId);

    // Shows the algorithm's last reading.
    void idleUpdate() override;
    // Note, frequency, lamps and bars for a reading; all dark and empty
    // while bypassed.
    void showReading(const TunerReading& reading, bool bypassed);
    // The reference pitch, whatever changed.
    void updateInfoText(int32_t index, float value) override;

private:
    CBRVAutoTunerDSP* tuner;   // null when the panel was given no tuner
    CTextEdit* noteText;
    CTextEdit* frequencyText;
    CVuMeter* flatLamp;
    CVuMeter* sharpLamp;
    CVuMeter* inTuneLamp;
    CToneMeter* flatBar;
    CVuMeter* centreLed;
    CVuMeter* sharpBar;
};
