// The editor inside a VST plug-in: gestures and automation reach the host,
// and every pedal's editor names each program right after the host switched
// to it.
#include "hosts/vst/OmniPlugIn.h"

#include "gui/ControlTags.h"
#include "gui/StompBoxCtrlBaseSet.h"
#include "gui/StompBoxGUIEditor.h"
#include "tests/kit/registry.h"
#include "tools/vsthost/HostedPlugin.h"

#include <gtest/gtest.h>

namespace {

// Drives the editor through the effect's dispatcher as a host would, drags one knob with synthetic
// mouse events and reads what the host state recorded. The order matters: the preset choice comes
// after the drag, so its check builds on the gesture count the drag left.
TEST(VstEditor, AKnobDragIsOneGestureOfAutomationAndMenusAreNone)
{
    vsthost::HostState host;
    // Searches the registry on each call and yields null if no pedal has id 45; the id here must
    // match the one given beside the lambda.
    const BRVPedalFactory distortion = {45, [](double rate, int block) -> CBRVDSPAlgInterface* {
        for (const kit::PedalInfo& info : kit::RegisteredPedals())
            if (info.effectId == 45)
                return info.create(rate, block);
        return nullptr;
    }};
    CBRVOmniPlugIn plugin(&vsthost::HostedPlugin::Callback, false, distortion);
    // The effect exists only once the plug-in is constructed, so the host state is attached here,
    // before the editor opens and anything is recorded.
    plugin.getAeffect()->user = &host;
    AEffect* effect = plugin.getAeffect();
    ERect* rect = nullptr;
    // The call points rect at the rectangle, so a failure has to stop the test before the lines
    // below dereference it.
    ASSERT_EQ(effect->dispatcher(effect, effEditGetRect, 0, 0, &rect, 0), 1);
    EXPECT_EQ(rect->right - rect->left, 185);
    EXPECT_EQ(rect->bottom - rect->top, 320);
    ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, nullptr, 0), 1);
    CBRVStompBoxGUIEditor* editor = plugin.getGUIEditor();
    CFrame* frame = editor->getFrame();
    ASSERT_NE(frame, nullptr);

    // One key serves as the control's tag in the editor and as the parameter index the host sees.
    const int key = ParamKey(0);
    CControl* knob = editor->getControlSet()->getControl(key);
    // Centred across the knob and 5 pixels below its top edge, so the press lands inside the
    // control.
    CPoint at((knob->getViewSize().left + knob->getViewSize().right) / 2, knob->getViewSize().top + 5);
    frame->onMouseDown(at, CButtonState(kLButton));
    // Y grows downwards, so the moves go up, to 8, 16, 24 and 32 pixels above the press.
    for (int step = 1; step <= 4; ++step) {
        CPoint to(at.x, at.y - 8 * step);
        frame->onMouseMoved(to, CButtonState(kLButton));
    }
    frame->onMouseUp(at, CButtonState(kLButton));
    // One begin and one end for the whole drag; a gesture per move would give 8 for the four
    // moves.
    ASSERT_EQ(host.gestureCount.load(), 2);
    EXPECT_TRUE(host.gestures[0].begin);
    EXPECT_EQ(host.gestures[0].index, key);
    EXPECT_FALSE(host.gestures[1].begin);
    EXPECT_EQ(host.gestures[1].index, key);
    // The number of automation calls is left open: at least one must arrive, and each must name
    // the dragged knob.
    ASSERT_GT(host.automationCount.load(), 0);
    for (int i = 0; i < host.automationCount.load(); ++i)
        EXPECT_EQ(host.automation[i].index, key);
    // The plug-in took the value and the editor shows it at its idle.
    const float last = host.automation[host.automationCount.load() - 1].value;
    EXPECT_EQ(plugin.getParameter(key), last);
    effect->dispatcher(effect, effEditIdle, 0, 0, nullptr, 0);
    EXPECT_EQ(knob->getValue(), last);

    // A preset choice is no gesture on a parameter.
    dynamic_cast<COptionMenu*>(editor->getControlSet()->getControl(brv::kPresetMenuTag))->choose(1);
    // Still the 2 from the drag; a begin and end for the menu would make it 4.
    EXPECT_EQ(host.gestureCount.load(), 2);
    effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0);
    EXPECT_EQ(editor->getFrame(), nullptr);
}

class EveryPedal : public ::testing::TestWithParam<kit::PedalInfo> {};

TEST_P(EveryPedal, EditorRecognisesEveryProgramRightAfterItIsLoaded)
{
    const kit::PedalInfo& info = GetParam();
    // A static can be used in the lambda without a capture; it is pointed at this run's pedal
    // before the plug-in calls the factory.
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

    // Walks the values of a and looks each index up in b, where at() throws if the index is
    // absent.
    auto same = [&](int32_t a, int32_t b) {
        for (auto& [index, value] : plugin.programs.at(a).values)
            if (float(value) != float(plugin.programs.at(b).values.at(index)))
                return false;
        return true;
    };
    for (int32_t number = 0; number < plugin.getAeffect()->numPrograms; ++number) {
        plugin.setProgram(number);
        // The menu and display are read only after this idle, which gives the editor its chance to
        // follow the program switch.
        editor->idle();
        // Programs with the same values as an earlier one are named after it.
        int32_t expected = number;
        for (int32_t earlier = 0; earlier < number; ++earlier)
            if (same(earlier, number)) {
                // Stops at the first match, so with programs 0, 2 and 4 equal, both 2 and 4 expect
                // index 0.
                expected = earlier;
                break;
            }
        EXPECT_EQ(menu->getCurrentIndex(false), expected) << plugin.programs.at(number).name;
        EXPECT_EQ(display->getText(), "Preset: " + plugin.programs.at(expected).name);
    }
    editor->close();
}

// The pedal's name becomes the test's suffix, so names must be unique and hold only characters
// GoogleTest accepts there.
INSTANTIATE_TEST_SUITE_P(Pedals, EveryPedal, ::testing::ValuesIn(kit::RegisteredPedals()),
                         [](const auto& info) { return info.param.name; });

} // namespace
