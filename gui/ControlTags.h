#pragma once
// Control tags of the panels. Every tag follows from the build's footswitch
// key: a Pro Tools tag n is n - 1 + kFootswitchKey, so the VST plug-ins
// (footswitch 0) number every control one lower than the Pro Tools bundle
// (footswitch 1), parameters and editor commands alike.
#include "core/DSPAlgInterface.h"

#include <cstdint>

namespace brv {

// The tag of the control that has tag `proToolsTag` in the Pro Tools bundle.
constexpr int32_t PanelTag(int32_t proToolsTag)
{
    return proToolsTag - 1 + kFootswitchKey;
}

constexpr int32_t kFootswitchTag = PanelTag(1);
// Parameter controls carry their parameter's key: the first knob is key 2 in
// the Pro Tools bundle, and the highest key a panel control can carry is 13.
constexpr int32_t kFirstParameterTag = PanelTag(2);
constexpr int32_t kLastParameterTag = PanelTag(13);
constexpr int32_t kCompareButtonTag = PanelTag(15);
constexpr int32_t kLedTag = PanelTag(16);
constexpr int32_t kDeleteMenuTag = PanelTag(17);   // the store menu's hidden submenu
constexpr int32_t kPresetMenuTag = PanelTag(18);
constexpr int32_t kStoreMenuTag = PanelTag(19);
constexpr int32_t kOptionsMenuTag = PanelTag(20);
constexpr int32_t kDisplayTag = PanelTag(21);
constexpr int32_t kNameEntryTag = PanelTag(22);
// The auto tuner's display.
constexpr int32_t kTunerNoteTag = PanelTag(23);
constexpr int32_t kTunerFrequencyTag = PanelTag(24);
constexpr int32_t kTunerLeftLabelTag = PanelTag(25);
constexpr int32_t kTunerRightLabelTag = PanelTag(26);
constexpr int32_t kTunerFlatLampTag = PanelTag(27);
constexpr int32_t kTunerSharpLampTag = PanelTag(28);
constexpr int32_t kTunerInTuneLampTag = PanelTag(29);
constexpr int32_t kTunerFlatBarTag = PanelTag(30);
constexpr int32_t kTunerSharpBarTag = PanelTag(31);
constexpr int32_t kTunerCentreLedTag = PanelTag(32);
constexpr int32_t kTunerStepUpTag = PanelTag(33);
constexpr int32_t kTunerStepDownTag = PanelTag(34);
constexpr int32_t kNameConfirmTag = PanelTag(35);
constexpr int32_t kNameCancelTag = PanelTag(36);
// The about box's splash control, and the first tag of a panel-only display
// control above the common frame's highest tag.
constexpr int32_t kAboutSplashTag = PanelTag(37);
constexpr int32_t kFirstPanelOnlyTag = PanelTag(37);

constexpr bool IsParameterTag(int32_t tag)
{
    return tag >= kFirstParameterTag && tag <= kLastParameterTag;
}

// The parameter key that a tag stands for is the tag itself.
static_assert(kFirstParameterTag == ParamKey(0), "the first knob carries the first parameter's key");

} // namespace brv
