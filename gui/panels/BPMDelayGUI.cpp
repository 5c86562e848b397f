#include "gui/panels/BPMDelayGUI.h"

#include "core/ParRelations.h"
#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/PanelParts.h"

#include <string>

using namespace brv;

namespace {

constexpr int32_t kTempoKey = PanelTag(3);
constexpr int32_t kDecayKey = PanelTag(4);
constexpr int32_t kStereoKey = PanelTag(5);
constexpr int32_t kModeKey = PanelTag(6);
constexpr int32_t kTapKey = PanelTag(8);

// LED images: dark red, lit red, lit amber, lit green.
constexpr float kLedDark = 0.f;
constexpr float kLedLitRed = 1.f / 9;
constexpr float kLedLitAmber = 1.f / 3;
constexpr float kLedLitGreen = 5.f / 9;

enum { kLoopNormal, kLoopBypassing, kLoopSampling, kLoopPlaying };

double Normalized(CBRVDSPAlgInterface* algorithm, int32_t key)
{
    CParameter* parameter = algorithm->GetParameter(key);
    return parameter ? parameter->GetNormalized() : 0.0;
}

// Mono: where the single echo sits; stereo: how far the ping-pong spreads.
std::string StereoText(CBRVDSPAlgInterface* algorithm)
{
    CParameter* stereo = algorithm->GetParameter(kStereoKey);
    if (!stereo)
        return {};
    const double v = stereo->GetValue();
    if (Normalized(algorithm, kModeKey) == 0.0) {
        if (v < 47)
            return "Balance: " + FixedText(100 - v, 1) + " % Left";
        if (v > 53)
            return "Balance: " + FixedText(v, 1) + " % Right";
        return "Balance: Center";
    }
    if (v > 0)
        return "Stereo: " + FixedText(stereo->GetNormalized() * 100, 0) + " %";
    return "Single Delay";
}

} // namespace

CBRVBPMDelayGUI::CBRVBPMDelayGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                 CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    // Tempo and decay sit raised between effect level and stereo.
    addControl(kTempoKey, MakeSmallKnob(container, listener, kTempoKey, 5));
    addControl(kDecayKey, MakeSmallKnob(container, listener, kDecayKey, 6));
    addControl(kModeKey, MakeSlideSwitch(container, listener, kModeKey, 22, 400, 2));
    addTapButton(listener, kTapKey);
    addSyncDivisionMenu(listener, PanelTag(7));
    initControlsFromParameters();
}

void CBRVBPMDelayGUI::updateInfoText(int32_t index, float value)
{
    if (!algorithm)
        return;
    CControl* led = getControl(kLedTag);
    auto light = [&](float image) {
        if (led)
            led->setValue(image);
    };

    if (index == kStereoKey) {
        ShowOnDisplay(this, StereoText(algorithm));
    } else if (index == kTempoKey) {
        // At the fastest tempo the delay turns into a short room.
        if (value == 1.0f)
            ShowOnDisplay(this, "Room Effect Mode");
    } else if (index == kDecayKey) {
        if (Normalized(algorithm, kDecayKey) == 1.0) {
            // The looper's hold: the footswitch now steps the looper, and
            // the algorithm has switched tapping off.
            light(kLedDark);
            ShowOnDisplay(this, "Decay: Hold (Bypassing)");
            if (CControl* tap = getControl(kTapKey))
                tap->setValue(0.f);
        } else if (Normalized(algorithm, kTapKey) == 0.0) {
            light(algorithm->IsBypassed() ? kLedDark : kLedLitRed);
        }
    } else if (index == kFootswitchTag) {
        // The algorithm has stepped the looper and set its bypass flag for
        // the mode already; the panel only shows the mode.
        auto* looper = dynamic_cast<CBRVBPMParRelations*>(algorithm);
        switch (looper ? looper->GetLoopMode() : kLoopNormal) {
        case kLoopBypassing:
            light(kLedDark);
            ShowOnDisplay(this, "Decay: Hold (Bypassing)");
            break;
        case kLoopSampling:
            light(kLedLitAmber);
            ShowOnDisplay(this, "Hold Mode: Sampling");
            break;
        case kLoopPlaying:
            light(kLedLitGreen);
            ShowOnDisplay(this, "Hold Mode: Playing");
            break;
        default:
            break;
        }
    }
}

BRV_PANEL_CREATOR(CBRVBPMDelayGUI)
