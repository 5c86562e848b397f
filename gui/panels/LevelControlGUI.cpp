#include "gui/panels/LevelControlGUI.h"

#include "dsp/drive_eq_dynamics/LevelControlDSP.h"
#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/PanelParts.h"

#include <cmath>

using namespace brv;

namespace {

enum {
    kGainPlace = 7,
    kLeftPlace = 2,
    kRightPlace = 3,
    kModePlace = 22,
    kFirstMeterPlace = 33,   // input left, input right, output left, output right
};

// 41 segments of about 1.46 dB; a falling level drops by at most 0.3 of the
// range per redraw, a rising one shows at once.
constexpr int32_t kMeterSegments = 41;
constexpr float kMeterFall = 0.3f;

} // namespace

CBRVLevelControlGUI::CBRVLevelControlGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                         CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    addControl(PanelTag(2), MakeLargeKnob(container, listener, PanelTag(2), kGainPlace));
    // The pan knobs move up beside the gain knob.
    addControl(PanelTag(3), MakeSmallKnob(container, listener, PanelTag(3), kLeftPlace, 22, -18));
    addControl(PanelTag(4), MakeSmallKnob(container, listener, PanelTag(4), kRightPlace, 29, -18));
    addControl(PanelTag(5), MakeSlideSwitch(container, listener, PanelTag(5), kModePlace, 400, 2, 27));

    const int32_t firstMeterTag = getMaxTag() + 1;
    for (int i = 0; i < 4; ++i) {
        meterTags[i] = firstMeterTag + i;
        auto* meter = new CVuMeter(container->placeControl(kFirstMeterPlace + i, 202, 1), container->getBitmap(203),
                                   container->getBitmap(202), kMeterSegments, kVertical);
        meter->setDecreaseStepValue(kMeterFall);
        // The shown level starts empty; left at the toolkit's 1 the meters
        // would open full and fall.
        meter->setOldValue(0.f);
        // Its own tag rather than 0, which is the footswitch's in a VST plug-in.
        meter->setTag(meterTags[i]);
        addControl(meterTags[i], meter);
        meters[i] = meter;
    }

    initControlsFromParameters();
}

float CBRVLevelControlGUI::MeterValue(float peak)
{
    if (!(peak > 0))
        return 0.f;
    const float decibels = float(std::log10(double(peak)));
    return float((20.0 * double(decibels) + 60.0) / 60.0);
}

void CBRVLevelControlGUI::idleUpdate()
{
    auto* level = dynamic_cast<CBRVLevelControlDSP*>(algorithm);
    float peaks[4];
    if (!level || !level->GetMeterPeaks(peaks))
        return;
    for (int i = 0; i < 4; ++i)
        meters[i]->setValue(MeterValue(peaks[i]));
}

BRV_PANEL_CREATOR(CBRVLevelControlGUI)
