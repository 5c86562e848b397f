#include "gui/panels/ParametricEQGUI.h"

#include "core/DSPAlgInterface.h"
#include "gui/ControlTags.h"
#include "gui/PanelFactory.h"

#include <charconv>
#include <string>
#include <vector>

using namespace brv;

namespace {

constexpr int32_t kGainTag = PanelTag(2);
constexpr int32_t kQTag = PanelTag(4);
constexpr int32_t kFilterTypeTag = PanelTag(5);

constexpr int32_t kSelectorPlace = 4;   // the common frame's fourth knob
constexpr int32_t kSelectorBitmap = 322;
constexpr int32_t kFilterTypes = 6;

enum { kLowShelf, kHighShelf, kPeak, kLowPass, kHighPass, kNotch };

// Two decimals with a dot whatever the host's locale.
std::string TwoDecimals(double v)
{
    char digits[400];
    auto result = std::to_chars(digits, digits + sizeof digits, v, std::chars_format::fixed, 2);
    return std::string(digits, result.ec == std::errc() ? result.ptr : digits);
}

} // namespace

CBRVParametricEQGUI::CBRVParametricEQGUI(CBRVDSPAlgInterface* algorithm, CControlListener* listener,
                                         CBRVStompBoxGUIContainer* container, int effectId)
    : CBRVStompBoxCtrlBaseSet(algorithm, listener, container, effectId)
{
    CBitmap* selector = container->getBitmap(kSelectorBitmap);
    size = container->placeControl(kSelectorPlace, kSelectorBitmap, kFilterTypes);
    addControl(kFilterTypeTag,
               new CAnimKnob(size, listener, kFilterTypeTag, kFilterTypes,
                             selector ? selector->getHeight() / kFilterTypes : 0, selector, CPoint(0, 0)));
    initControlsFromParameters();
}

void CBRVParametricEQGUI::onControlChanged(CControl* control)
{
    if (control->getTag() != kFilterTypeTag)
        return;
    // The lower third of the travel is the first type, the upper third the
    // last, and the middle third steps through them all.
    const float x = control->getValue() * 15.0f;
    const float y = x > 5.0f ? x - 5.0f : 0.0f;
    int type = int(y);
    if (type > kNotch)
        type = kNotch;
    control->setValue(float(type) * 0.2f);
}

void CBRVParametricEQGUI::updateInfoText(int32_t index, float)
{
    auto* display = dynamic_cast<CTextEdit*>(getControl(kDisplayTag));
    CParameter* typeParameter = algorithm ? algorithm->GetParameter(kFilterTypeTag) : nullptr;
    if (!display || !typeParameter)
        return;
    const int type = int(typeParameter->GetValue() + 0.5);

    if (index == kGainTag) {
        CParameter* gain = algorithm->GetParameter(kGainTag);
        if (!gain)
            return;
        float shown = float(gain->GetValue());
        // The pass filters apply half the gain.
        if (type == kLowPass || type == kHighPass)
            shown *= 0.5f;
        const std::vector<std::string> labels = gain->GetLabels();
        const std::string unit = labels.empty() ? std::string() : labels.front();
        display->setText((gain->GetName() + ": " + TwoDecimals(shown) + " " + unit).c_str());
    } else if (index == kQTag) {
        CParameter* q = algorithm->GetParameter(kQTag);
        if (!q)
            return;
        const float width = float(q->GetValue());
        switch (type) {
        case kLowShelf:
        case kHighShelf:
            display->setText((" Slope: " + TwoDecimals(width)).c_str());
            break;
        // Peak and notch take twice the Q as their bandwidth in octaves.
        case kPeak:
        case kNotch:
            display->setText((" Bandwidth: " + TwoDecimals(2.0 * width) + " octaves").c_str());
            break;
        case kLowPass:
        case kHighPass:
            display->setText((" Q: " + TwoDecimals(width)).c_str());
            break;
        default:
            break;
        }
    }
}

BRV_PANEL_CREATOR(CBRVParametricEQGUI)
