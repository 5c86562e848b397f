/*
 * Adds a six-image rotary selector to the common frame and words the display line for two of the
 * knobs. A turn of the selector goes through onControlChanged, which snaps its travel to a step. A
 * change of gain or Q goes through updateInfoText, which first reads the current filter type,
 * because the type decides the scale of the gain and the name given to the Q. Nothing is cached
 * here, so each text reflects the parameters as they stand.
 */
#include "gui/panels/ParametricEQGUI.h"

#include "core/DSPAlgInterface.h"
#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"
#include "gui/panels/PanelParts.h"

#include <string>
#include <vector>

using namespace brv;

namespace {

constexpr int32_t kGainTag = PanelTag(2);
constexpr int32_t kQTag = PanelTag(4);
constexpr int32_t kFilterTypeTag = PanelTag(5);

constexpr int32_t kSelectorPlace = 4;   // the common frame's fourth knob
constexpr int32_t kSelectorBitmap = 322;
// Serves both as the number of images in the strip and as the number of snap positions, so the two
// cannot drift apart.
constexpr int32_t kFilterTypes = 6;

// In the order of the filter-type parameter's values: updateInfoText compares its rounded value, 0
// to 5, with these.
enum { kLowShelf, kHighShelf, kPeak, kLowPass, kHighPass, kNotch };

} // namespace

CBRVParametricEQGUI::CBRVParametricEQGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                         CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    const CCoord frameHeight = FrameHeight(container->getBitmap(kSelectorBitmap), kFilterTypes);
    addControl(kFilterTypeTag, MakeSelector(container, listener, kFilterTypeTag, kSelectorPlace, kSelectorBitmap,
                                            kFilterTypes, frameHeight));
    initControlsFromParameters();
}

void CBRVParametricEQGUI::onControlChanged(CControl* control)
{
    // Without a nudge the six positions give k / 5, so the third type becomes 0.4.
    if (control->getTag() == kFilterTypeTag)
        SnapSelector(control, kFilterTypes, 0.f);
}

void CBRVParametricEQGUI::updateInfoText(int32_t index, float)
{
    CParameter* typeParameter = algorithm ? algorithm->GetParameter(kFilterTypeTag) : nullptr;
    // Getting past this check also proves that the algorithm is not null, which the branches below
    // rely on.
    if (!typeParameter)
        return;
    // Rounded rather than truncated: 2.9996 gives 3, the low pass, and not 2, the peak.
    const int type = int(typeParameter->GetValue() + 0.5);

    if (index == kGainTag) {
        CParameter* gain = algorithm->GetParameter(kGainTag);
        if (!gain)
            return;
        // A gain of 12 is shown as 6.00 for the two pass types and as 12.00 for the others.
        float shown = float(gain->GetValue());
        // The pass filters apply half the gain.
        if (type == kLowPass || type == kHighPass)
            shown *= 0.5f;
        const std::vector<std::string> labels = gain->GetLabels();
        // The first label serves as the unit; without labels the line simply ends in a blank.
        const std::string unit = labels.empty() ? std::string() : labels.front();
        ShowOnDisplay(this, gain->GetName() + ": " + FixedText(shown, 2) + " " + unit);
    } else if (index == kQTag) {
        CParameter* q = algorithm->GetParameter(kQTag);
        if (!q)
            return;
        const float width = float(q->GetValue());
        switch (type) {
        case kLowShelf:
        case kHighShelf:
            ShowOnDisplay(this, " Slope: " + FixedText(width, 2));
            break;
        // Peak and notch take twice the Q as their bandwidth in octaves.
        case kPeak:
        case kNotch:
            // A value of 0.75 reads as 1.50 octaves.
            ShowOnDisplay(this, " Bandwidth: " + FixedText(2.0 * width, 2) + " octaves");
            break;
        case kLowPass:
        case kHighPass:
            ShowOnDisplay(this, " Q: " + FixedText(width, 2));
            break;
        // A type outside the six leaves the display as it was.
        default:
            break;
        }
    }
}

BRV_PANEL_CREATOR(CBRVParametricEQGUI)
