// The editor of every pedal's plug-in names each program right after the
// host switched to it.
#include "hosts/vst/OmniPlugIn.h"

#include "gui/ControlTags.h"
#include "gui/StompBoxCtrlBaseSet.h"
#include "gui/StompBoxGUIEditor.h"
#include "tests/kit/registry.h"
#include "tools/vsthost/HostedPlugin.h"

#include <gtest/gtest.h>

namespace {

// Runs once per registered pedal: it builds the plug-in in process around that pedal, opens the
// editor with no parent window, then steps through the programs in order. After each switch the
// editor gets one idle call before the preset menu and the display are compared with the plug-in's
// own program list.
class EveryPedal : public ::testing::TestWithParam<kit::PedalInfo> {};

TEST_P(EveryPedal, EditorRecognisesEveryProgramRightAfterItIsLoaded)
{
    const kit::PedalInfo& info = GetParam();
    // The factory lambda captures nothing, so it reads the pedal through this static, which must
    // be set before the plug-in is built.
    static const kit::PedalInfo* current = nullptr;
    current = &info;
    const BRVPedalFactory pedal = {info.effectId, [](double rate, int block) { return current->create(rate, block); }};
    vsthost::HostState host;
    CBRVOmniPlugIn plugin(&vsthost::HostedPlugin::Callback, false, pedal);
    plugin.getAeffect()->user = &host;
    CBRVStompBoxGUIEditor* editor = plugin.getGUIEditor();
    ASSERT_TRUE(editor->open(nullptr));
    auto* menu = dynamic_cast<COptionMenu*>(editor->getControlSet()->getControl(brv::kPresetMenuTag));
    auto* display = dynamic_cast<CTextLabel*>(editor->getControlSet()->getControl(brv::kDisplayTag));
    ASSERT_NE(menu, nullptr);
    // Open right after loading: "Default", the first program, is chosen.
    EXPECT_EQ(menu->getCurrentIndex(false), 0);

    // Values are compared after narrowing to float, so differences a float can't hold count as
    // equal.
    auto same = [&](int32_t a, int32_t b) {
        for (auto& [index, value] : plugin.programs.at(a).values)
            if (float(value) != float(plugin.programs.at(b).values.at(index)))
                return false;
        return true;
    };
    for (int32_t number = 0; number < plugin.getAeffect()->numPrograms; ++number) {
        plugin.setProgram(number);
        editor->idle();
        // Programs with the same values as an earlier one are named after it.
        int32_t expected = number;
        for (int32_t earlier = 0; earlier < number; ++earlier)
            if (same(earlier, number)) {
                // The lowest match wins: if programs 1 and 3 hold equal values, number 3 expects
                // index 1 and program 1's name.
                expected = earlier;
                break;
            }
        EXPECT_EQ(menu->getCurrentIndex(false), expected) << plugin.programs.at(number).name;
        EXPECT_EQ(display->getText(), "Preset: " + plugin.programs.at(expected).name);
    }
    editor->close();
}

INSTANTIATE_TEST_SUITE_P(Pedals, EveryPedal, ::testing::ValuesIn(kit::RegisteredPedals()),
                         [](const auto& info) { return info.param.name; });

} // namespace
