/*
 * Shows a pitch reading on text fields, lamps and LED bars. The constructor takes out four knobs,
 * adds the step buttons and meters, and keeps pointers to the controls that change later. Each
 * idle pass fetches the reading and the bypass flag from the tuner, and showReading turns the
 * signed deviation into lamp and bar values. Parameter changes take a separate path, which puts
 * the reference pitch on the panel's display.
 */
#include "gui/panels/AutoTunerGUI.h"

#include "dsp/drive_eq_dynamics/AutoTunerDSP.h"
#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/PanelParts.h"

#include <cstring>
#include <initializer_list>

using namespace brv;

namespace {

enum {
    kNotePlace = 44,
    kInTunePlace = 45,
    kSharpLampPlace = 46,
    kFlatLampPlace = 47,
    kFrequencyPlace = 48,
    kLeftLabelPlace = 49,
    kRightLabelPlace = 50,
    kBarPlace = 51,
    kStepUpPlace = 39,
    kStepDownPlace = 40,
};

constexpr int32_t kA4Tag = PanelTag(2);
constexpr int32_t kBarLeds = 12;
// A full bar is a quarter tone: the deviation is 50 at the neighbouring note.
constexpr double kFullBarDeviation = 25;

// A lamp is a meter with a single LED. The decrease step of 1 spans the whole range, so it goes
// dark in one redraw instead of fading.
CVuMeter* Lamp(CBRVStompBoxGUIContainer* container, int32_t place, int32_t onId, int32_t offId)
{
    auto* lamp = new CVuMeter(container->placeControl(place, onId, 1), container->getBitmap(onId),
                              container->getBitmap(offId), 1, kVertical);
    lamp->setTransparency(true);
    lamp->setDecreaseStepValue(1.0f);
    return lamp;
}

// Background and frame both take the panel's colour, so just the text stands out, and the mouse is
// disabled because these fields are for display. Null text skips setText.
CTextEdit* Text(const CRect& size, CControlListener* listener, int32_t tag, CFontRef font,
                CHoriTxtAlign align, const char* text, const CColor& panelColor)
{
    auto* field = new CTextEdit(size, listener, tag, nullptr, nullptr, k3DIn | kShadowText);
    field->setFont(font);
    field->setFontColor(kWhiteCColor);
    field->setBackColor(panelColor);
    field->setFrameColor(panelColor);
    field->setShadowColor(kBlackCColor);
    field->setHoriAlign(align);
    field->setMouseEnabled(false);
    if (text)
        field->setText(text);
    return field;
}

// A bitmap that failed to load counts as zero width, which keeps the offset sums below valid.
CCoord Width(CBRVStompBoxGUIContainer* container, int32_t id)
{
    const CBitmap* bitmap = container->getBitmap(id);
    return bitmap ? bitmap->getWidth() : 0;
}

} // namespace

CBRVAutoTunerGUI::CBRVAutoTunerGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                   CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId),
      tuner(dynamic_cast<CBRVAutoTunerDSP*>(algorithm))
{
    // The tuner has no use for these knobs. Tag 2 still names the reference pitch parameter, read
    // in updateInfoText.
    for (int32_t knob = 2; knob <= 5; ++knob)
        removeControl(PanelTag(knob));

    CBitmap* bitmap = container->getBitmap(110);
    size = container->placeControl(kStepDownPlace, 110, 2);
    addControl(kTunerStepDownTag, new CKickButton(size, listener, kTunerStepDownTag, FrameHeight(bitmap, 2),
                                                  bitmap, zeroOffset));
    bitmap = container->getBitmap(109);
    size = container->placeControl(kStepUpPlace, 109, 2);
    addControl(kTunerStepUpTag, new CKickButton(size, listener, kTunerStepUpTag, FrameHeight(bitmap, 2),
                                                bitmap, zeroOffset));

    flatLamp = Lamp(container, kFlatLampPlace, 211, 210);
    addControl(kTunerFlatLampTag, flatLamp);
    sharpLamp = Lamp(container, kSharpLampPlace, 213, 212);
    addControl(kTunerSharpLampTag, sharpLamp);
    inTuneLamp = Lamp(container, kInTunePlace, 209, 208);
    addControl(kTunerInTuneLampTag, inTuneLamp);

    noteText = Text(container->placeControl(kNotePlace, 0, 1), listener, kTunerNoteTag, kNormalFontVeryBig,
                    kCenterText, nullptr, panelColor);
    addControl(kTunerNoteTag, noteText);
    frequencyText = Text(container->placeControl(kFrequencyPlace, 0, 1), listener, kTunerFrequencyTag,
                         kNormalFontSmall, kLeftText, "", panelColor);
    addControl(kTunerFrequencyTag, frequencyText);
    addControl(kTunerLeftLabelTag, Text(container->placeControl(kLeftLabelPlace, 0, 1), listener,
                                        kTunerLeftLabelTag, kNormalFontVerySmall, kLeftText, "-50 c",
                                        panelColor));
    addControl(kTunerRightLabelTag, Text(container->placeControl(kRightLabelPlace, 0, 1), listener,
                                         kTunerRightLabelTag, kNormalFontVerySmall, kLeftText, "+50 c",
                                         panelColor));

    // The bar row: flat bar, centre LED, then the sharp bar overlapping the
    // centre LED by one pixel.
    CBitmap* barOn = container->getBitmap(207);
    CBitmap* barOff = container->getBitmap(206);
    size = container->placeControl(kBarPlace, 207, 1);
    // The flat bar fills from right to left and the sharp bar, a plain CVuMeter, from left to
    // right, so both grow away from the centre LED.
    flatBar = new CToneMeter(size, barOn, barOff, kBarLeds, kHorizontal);
    flatBar->setDecreaseStepValue(1.0f);
    addControl(kTunerFlatBarTag, flatBar);

    const CCoord barWidth = Width(container, 207);
    const CCoord centreWidth = Width(container, 205);
    size = container->placeControl(kBarPlace, 205, 1);
    size.offset(barWidth, 0);
    centreLed = new CVuMeter(size, container->getBitmap(205), container->getBitmap(204), 1, kHorizontal);
    centreLed->setDecreaseStepValue(1.0f);
    addControl(kTunerCentreLedTag, centreLed);

    // Placed afresh from the bar's origin, not from the centre LED. With a 100-pixel bar and an
    // 11-pixel LED, the LED covers 100 to 110 and this bar starts at 110.
    size = container->placeControl(kBarPlace, 207, 1);
    size.offset(barWidth + centreWidth - 1, 0);
    sharpBar = new CVuMeter(size, barOn, barOff, kBarLeds, kHorizontal);
    sharpBar->setDecreaseStepValue(1.0f);
    addControl(kTunerSharpBarTag, sharpBar);

    initControlsFromParameters();
}

void CBRVAutoTunerGUI::idleUpdate()
{
    if (!tuner)
        return;
    // One snapshot per pass, so note, frequency and deviation belong together.
    showReading(tuner->GetReading(), tuner->IsBypassed());
}

void CBRVAutoTunerGUI::showReading(const TunerReading& reading, bool bypassed)
{
    if (bypassed) {
        noteText->setText("");
        frequencyText->setText("");
        // The element type is spelled out because the list mixes two meter classes, from which no
        // common type would be deduced.
        for (CControl* meter : std::initializer_list<CControl*>{flatBar, sharpBar, centreLed, flatLamp,
                                                                sharpLamp, inTuneLamp})
            meter->setValue(0);
        return;
    }

    // One byte longer than the source and zeroed, so a note that fills its whole array still ends
    // in a terminator.
    char note[sizeof reading.note + 1] = {};
    std::memcpy(note, reading.note, sizeof reading.note);
    noteText->setText(note);
    // Exactly zero means there is no frequency to show, so the field is blanked.
    if (reading.frequency == 0) {
        frequencyText->setText("");
    } else {
        frequencyText->setText((" " + FixedText(double(reading.frequency), 2) + " Hz").c_str());
    }

    // Deviations from -1 to 1 inclusive count as in tune and light both the lamp and the centre
    // LED. At -12.5 the flat lamp is lit and the flat bar gets 12.5 / 25 = 0.5, half its length,
    // while the sharp side stays at 0.
    const double d = reading.deviation;
    const bool sharp = d > 1;
    const bool flat = d < -1;
    // Neither comparison holds for a deviation that is not a number: in tune.
    flatBar->setValue(flat ? float(-d / kFullBarDeviation) : 0.0f);
    sharpBar->setValue(sharp ? float(d / kFullBarDeviation) : 0.0f);
    flatLamp->setValue(flat ? 1.0f : 0.0f);
    sharpLamp->setValue(sharp ? 1.0f : 0.0f);
    inTuneLamp->setValue(sharp || flat ? 0.0f : 1.0f);
    centreLed->setValue(sharp || flat ? 0.0f : 1.0f);
}

// Both arguments are ignored, so a change to another parameter also brings the reference pitch
// back. Without an algorithm or that parameter the display keeps its text.
void CBRVAutoTunerGUI::updateInfoText(int32_t, float)
{
    CParameter* a4 = algorithm ? algorithm->GetParameter(kA4Tag) : nullptr;
    if (a4)
        ShowOnDisplay(this, a4->GetValueText(true, true));
}

BRV_PANEL_CREATOR(CBRVAutoTunerGUI)
