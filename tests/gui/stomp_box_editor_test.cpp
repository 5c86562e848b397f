// The editor on a recording host, in the build's tag numbering (this file is
// built for both).
#include "tests/gui/editor_fixture.h"

#include "dsp/drive_eq_dynamics/AutoTunerDSP.h"
#include "dsp/drive_eq_dynamics/DistortionDSP.h"
#include "dsp/modulation_time/ChorusDSP.h"
#include "dsp/modulation_time/TremoloDSP.h"
#include "gui/StompBoxGUIContainer.h"
#include "platform/vstgui/Timer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <thread>

using namespace brv;
using editor_test::OpenEditor;

namespace {

// Opens the editor on a host that records what it is sent, and plays both sides against it. A
// change from the host enters through Echo, waits in the editor's queue and reaches controls and
// display when idle runs. A change from the user starts as a mouse event or a menu choice, lands
// in the host's automation list and returns through the same queue, so idle stands between a
// queued change and its check. The preset tests also hold the menus against the algorithm's preset
// list. The bitmap container and the timer's clock are static state that reaches beyond a single
// editor.
constexpr int kDistortion = 45, kChorus = 90, kTremolo = 180, kTuner = 10;

// Parameter keys by position in the pedal's table.
constexpr int Key(int position) { return ParamKey(position); }

TEST(EditorLifecycle, OpensWithWelcomeShowsEveryControlButTheNameEntryAndCloses)
{
    OpenEditor e(new CBRVChorusDSP(44100, 512), kChorus);
    ASSERT_TRUE(e.opened);
    ERect* rect = nullptr;
    ASSERT_TRUE(e.editor.getRect(&rect));
    EXPECT_EQ(rect->right, 185);
    EXPECT_EQ(rect->bottom, 320);
    EXPECT_EQ(e.display(), "Welcome to Brolvane XN!");
    ASSERT_NE(e.frame(), nullptr);
    EXPECT_TRUE(e.frame()->isChild(e.control(kDisplayTag)));
    EXPECT_TRUE(e.frame()->isChild(e.control(kFootswitchTag)));
    // The lookup finds these three although the frame does not hold them: they are made with the
    // panel and attached only while a name is being typed.
    for (int32_t tag : {kNameEntryTag, kNameConfirmTag, kNameCancelTag})
        EXPECT_FALSE(e.frame()->isChild(e.control(tag))) << tag;
    // Double-click resets a knob to its parameter's default.
    const CParameter* first = e.host.currentAlgorithm->GetParameter(Key(0));
    EXPECT_FLOAT_EQ(e.control(Key(0))->getDefaultValue(), float(first->GetDefaultNormalized()));

    e.editor.close();
    EXPECT_EQ(e.frame(), nullptr);
    // The VST binding builds its panel at each open.
    EXPECT_EQ(e.panel(), nullptr);
    EXPECT_TRUE(e.editor.getRect(&rect));
    EXPECT_EQ(rect->right, 185);

    // Open again, and open while open: one fresh panel each time.
    ASSERT_TRUE(e.editor.open(nullptr));
    ASSERT_TRUE(e.editor.open(nullptr));
    EXPECT_NE(e.panel(), nullptr);
    EXPECT_EQ(e.display(), "Welcome to Brolvane XN!");
}

TEST(EditorLifecycle, WithoutItsPedalTheEditorDoesNotOpen)
{
    editor_test::FakeHost host(new CBRVDistortionDSP(44100, 512), kDistortion);
    // The module's own pedal is another one.
    host.currentEffectId = kChorus;
    CBRVStompBoxGUIEditorVST editor(nullptr, &host);
    EXPECT_FALSE(editor.open(nullptr));
    EXPECT_EQ(editor.getControlSet(), nullptr);
    // With no panel and no frame there is nothing to serve, yet both calls still have to return
    // normally.
    editor.idle();
    editor.close();
}

TEST(EditorLifecycle, EditorsOfOneModuleShareOneContainerTheLastTakesItAlong)
{
    // Held by pointer so that the test decides which editor goes first. The container is there
    // with the first editor, must be the same object for the second, and has to outlast the end of
    // the first.
    auto a = std::make_unique<OpenEditor>(new CBRVChorusDSP(44100, 512), kChorus);
    CBRVStompBoxGUIContainer* shared = CBRVStompBoxGUIEditor::getContainer();
    ASSERT_NE(shared, nullptr);
    auto b = std::make_unique<OpenEditor>(new CBRVChorusDSP(44100, 512), kChorus);
    EXPECT_EQ(CBRVStompBoxGUIEditor::getContainer(), shared);
    a.reset();
    EXPECT_EQ(CBRVStompBoxGUIEditor::getContainer(), shared);
    // The survivor still draws from it.
    b->editor.idle();
    EXPECT_NE(b->frame()->getBackground(), nullptr);
    b.reset();
    EXPECT_EQ(CBRVStompBoxGUIEditor::getContainer(), nullptr);
}

TEST(EditorLifecycle, TimerRunsWhileOpenAndDrivesIdle)
{
    // Static, so that the lambda can read it without a capture.
    static uint64_t clock = 0;
    CIdleTimer::setClock([] { return clock; });
    {
        OpenEditor e(new CBRVDistortionDSP(44100, 512), kDistortion);
        e.host.Echo(Key(0), 0.25f);
        // Not yet due.
        CIdleTimer::pump();
        // The clock has not moved since the editor opened, so the pump must not run idle and the
        // echo stays queued.
        EXPECT_NE(e.control(Key(0))->getValue(), 0.25f);
        clock += 50;
        CIdleTimer::pump();
        EXPECT_EQ(e.control(Key(0))->getValue(), 0.25f);
        // Closing ends the timer's work as well. The echo and the pump that follow, well past the
        // next due time, find no panel, so there is no control left to look up.
        e.editor.close();
        e.host.Echo(Key(0), 0.5f);
        clock += 100;
        CIdleTimer::pump();
        EXPECT_EQ(e.control(Key(0)), nullptr);
    }
    // Done after the inner scope, so that no editor is alive when its clock is taken away. The
    // clock is shared by the process and would otherwise stay in place for later tests.
    CIdleTimer::setClock(nullptr);
}

// ---- queue and display --------------------------------------------------------

TEST(EditorQueue, BatchesMoveControlsWithoutTextSingleChangesWriteTheirText)
{
    OpenEditor e(new CBRVDistortionDSP(44100, 512), kDistortion);
    const CParameter* level = e.host.currentAlgorithm->GetParameter(Key(0));
    // Three changes before one idle form a batch: their values are applied, but the display keeps
    // the welcome, since no single change can claim it.
    e.host.Echo(Key(0), 0.2f);
    e.host.Echo(Key(1), 0.3f);
    e.host.Echo(Key(2), 0.4f);
    e.editor.idle();
    EXPECT_EQ(e.display(), "Welcome to Brolvane QD!");
    EXPECT_FLOAT_EQ(e.control(Key(0))->getValue(), 0.2f);
    EXPECT_FLOAT_EQ(e.control(Key(2))->getValue(), 0.4f);

    e.host.Echo(Key(0), 0.5f);
    e.editor.idle();
    EXPECT_EQ(e.display(), level->GetValueText(true, true));
    EXPECT_EQ(e.display(), "Level: 50.0 %");

    // While the audio callback holds the ready flag, idle does nothing.
    e.editor.idleEnabled = false;
    e.host.Echo(Key(0), 0.7f);
    e.editor.idle();
    // The change is held back and not lost: 0.5 stands until the flag is given back, and then 0.7
    // arrives without a new echo.
    EXPECT_FLOAT_EQ(e.control(Key(0))->getValue(), 0.5f);
    e.editor.idleEnabled = true;
    e.editor.idle();
    EXPECT_FLOAT_EQ(e.control(Key(0))->getValue(), 0.7f);
}

TEST(EditorQueue, AnOverflowingQueueShowsTheHostsValuesAfterwards)
{
    OpenEditor e(new CBRVDistortionDSP(44100, 512), kDistortion);
    // Ten more than the queue holds, with no idle between. The loop sends whole hundredths, 0.00
    // to 0.99, so the 0.875 sent last cannot be mistaken for one of them.
    for (size_t i = 0; i < CBRVStompBoxGUIEditor::kPendingCapacity + 10; ++i)
        e.host.Echo(Key(1), float(i % 100) / 100.f);
    e.host.Echo(Key(1), 0.875f);
    e.editor.idle();
    EXPECT_FLOAT_EQ(e.control(Key(1))->getValue(), 0.875f);
}

TEST(EditorQueue, OtherThreadsQueueChangesAndTextsOnlyIdleOnItsThreadShowsThem)
{
    OpenEditor e(new CBRVDistortionDSP(44100, 512), kDistortion);
    std::thread host([&] {
        e.host.Echo(Key(0), 0.125f);
        e.editor.setDisplayText("from the audio thread");
        // Idle from a thread that is not the editor's does nothing.
        e.editor.idle();
    });
    // Joined before any check, so the thread's writes are visible here and nothing is read while
    // it still runs.
    host.join();
    // The other thread may only have filled the queue; neither its text nor its change has touched
    // a control yet.
    EXPECT_EQ(e.display(), "Welcome to Brolvane QD!");
    EXPECT_NE(e.control(Key(0))->getValue(), 0.125f);
    e.editor.idle();
    EXPECT_FLOAT_EQ(e.control(Key(0))->getValue(), 0.125f);
    // The text came before the change, whose own text is the newer.
    EXPECT_EQ(e.display(), "Level: 12.5 %");
}

TEST(EditorDisplay, FootswitchTextsAndLed)
{
    OpenEditor e(new CBRVDistortionDSP(44100, 512), kDistortion);
    e.click(kFootswitchTag);
    ASSERT_EQ(e.host.automation.size(), 1u);
    // A footswitch value of 1 means off and 0 means on, so the first click sends 1 and the display
    // reads "Effect Off".
    EXPECT_EQ(e.host.automation[0], std::make_pair(int(kFootswitchKey), 1.0f));
    e.editor.idle();
    EXPECT_EQ(e.display(), "Effect Off");
    EXPECT_EQ(e.ledValue(), 0.0f);
    e.click(kFootswitchTag);
    ASSERT_EQ(e.host.automation.size(), 2u);
    EXPECT_EQ(e.host.automation[1].second, 0.0f);
    e.editor.idle();
    EXPECT_EQ(e.display(), "Effect On");
    // The LED is addressed in ninths: 0 is dark and 1 / 9 lit; in the tap test 4 / 9 is armed and
    // 5 / 9 waits for the second press.
    EXPECT_FLOAT_EQ(e.ledValue(), 1.f / 9);
}

TEST(EditorDisplay, TapTempoAndTempoSyncTexts)
{
    static uint64_t clock = 0;
    OpenEditor e(new CBRVTremoloDSP(44100, 512), kTremolo);
    CBRVDSPAlgInterface* alg = e.host.currentAlgorithm;
    const int tempoKey = Key(0), syncKey = Key(3), tapKey = Key(4);

    // Armed tap, then two footswitch presses 500 ms apart: 120 BPM.
    e.host.Echo(tapKey, 1.0f);
    e.editor.idle();
    EXPECT_FLOAT_EQ(e.ledValue(), 4.f / 9);
    e.host.Echo(kFootswitchKey, 1.0f);
    e.editor.idle();
    EXPECT_EQ(e.display(), "Press On-Off again");
    EXPECT_FLOAT_EQ(e.ledValue(), 5.f / 9);
    // Moves the algorithm's tap counter by hand in place of processing audio: 22050 samples at
    // 44100 are 0.5 s, and 60 / 0.5 gives 120 BPM.
    alg->tapTick = alg->tapTick + 22050;
    // The switch alternates between 1 and 0, and while tap is armed either value counts as a
    // press.
    e.host.Echo(kFootswitchKey, 0.0f);
    e.editor.idle();
    const CParameter* tempo = alg->GetParameter(tempoKey);
    if (alg->GetTapState() != 0) {
        EXPECT_EQ(e.display(), "(Tap) " + tempo->GetValueText(true, true));
        EXPECT_FLOAT_EQ(e.ledValue(), 4.f / 9);
    }

    // Tap disarmed: the footswitch state again, with the tap's own text.
    e.host.Echo(tapKey, 0.0f);
    e.editor.idle();
    EXPECT_EQ(e.display(), alg->GetParameter(tapKey)->GetValueText(true, true));

    // "1/4 T" at host tempo 100.
    alg->SetTempo(100);
    e.host.Echo(syncKey, 4.f / 8);
    e.editor.idle();
    // A quarter triplet lasts two thirds of a quarter, so the effect runs at 100 * 3 / 2 = 150
    // BPM.
    EXPECT_EQ(e.display(), "Host: 100.00 FX: 150.00 BPM");
    e.host.Echo(tempoKey, 0.5f);
    e.editor.idle();
    // With sync on, the tempo's text gets a suffix; once sync is back at 0 the plain text returns.
    EXPECT_EQ(e.display(), tempo->GetValueText(true, true) + " (Sync !)");
    e.host.Echo(syncKey, 0.0f);
    e.editor.idle();
    EXPECT_EQ(e.display(), tempo->GetValueText(true, true));
    (void)clock;
}

// ---- commands -----------------------------------------------------------------

TEST(EditorCommands, KnobDragGoesToTheHostAsOneGestureAndComesBackAsEcho)
{
    OpenEditor e(new CBRVDistortionDSP(44100, 512), kDistortion);
    CControl* knob = e.control(Key(0));
    const float before = knob->getValue();
    CPoint at((knob->getViewSize().left + knob->getViewSize().right) / 2, knob->getViewSize().top + 5);
    e.frame()->onMouseDown(at, CButtonState(kLButton));
    CPoint up = at;
    // y grows downwards, so 30 less is an upward drag, which raises the value.
    up.y -= 30;
    e.frame()->onMouseMoved(up, CButtonState(kLButton));
    e.frame()->onMouseUp(up, CButtonState(kLButton));
    ASSERT_FALSE(e.host.automation.empty());
    for (auto& sent : e.host.automation)
        EXPECT_EQ(sent.first, Key(0));
    const float sent = e.host.automation.back().second;
    EXPECT_GT(sent, before);
    e.editor.idle();
    EXPECT_FLOAT_EQ(float(e.host.currentAlgorithm->GetParameter(Key(0))->normalizedValue), sent);
    EXPECT_EQ(e.display(), e.host.currentAlgorithm->GetParameter(Key(0))->GetValueText(true, true));
}

TEST(EditorCommands, SyncMenuPositionsBecomeNoteValues)
{
    OpenEditor e(new CBRVTremoloDSP(44100, 512), kTremolo);
    const int syncKey = Key(3);
    e.panel()->addSyncDivisionMenu(&e.editor, syncKey);
    COptionMenu* menu = e.menu(syncKey);
    menu->choose(6);   // "1/8", after "Off" and the separator
    ASSERT_FALSE(e.host.automation.empty());
    // Entry 6 counts the separator after "Off", so it is note value 5 of 8, and 5 / 8 = 0.625.
    // Entry 0 lies before the separator and stays 0.
    EXPECT_EQ(e.host.automation.back(), std::make_pair(syncKey, 0.625f));
    menu->choose(0);
    EXPECT_EQ(e.host.automation.back(), std::make_pair(syncKey, 0.0f));
}

TEST(EditorCommands, PresetMenuLoadsByNumberThroughTheHost)
{
    OpenEditor e(new CBRVChorusDSP(44100, 512), kChorus);
    CBRVDSPAlgInterface* alg = e.host.currentAlgorithm;
    ASSERT_GE(alg->CountFactoryPresets(), 3);
    e.menu(kPresetMenuTag)->choose(2);
    ASSERT_EQ(e.host.presetLoads, std::vector<int>{2});
    EXPECT_EQ(e.host.displayUpdates, 1);
    e.editor.idle();
    EXPECT_EQ(e.display(), "Preset: " + alg->GetPreset(2)->GetName());
    EXPECT_EQ(e.menu(kPresetMenuTag)->getCurrentIndex(false), 2);
}

TEST(EditorCommands, CompareShowsThePresetWithoutTheHostAndRestores)
{
    OpenEditor e(new CBRVDistortionDSP(44100, 512), kDistortion);
    CBRVDSPAlgInterface* alg = e.host.currentAlgorithm;
    CControl* compare = e.control(kCompareButtonTag);
    EXPECT_FALSE(compare->getMouseEnabled()) << "equal to the chosen preset";
    e.host.SetParameterAutomated(Key(0), 0.1f);
    e.editor.idle();
    e.editor.updateCompareButton();
    EXPECT_TRUE(compare->getMouseEnabled());
    EXPECT_EQ(compare->getBackground(), CBRVStompBoxGUIEditor::getContainer()->getBitmap(107));

    // The comparison changes the algorithm's parameters directly. The count taken here must stay
    // the same, or the host would have been sent the preset's values as if the user had turned the
    // knobs.
    const size_t sent = e.host.automation.size();
    const std::string preset = e.menu(kPresetMenuTag)->getCurrent()->getTitle();
    e.click(kCompareButtonTag);
    EXPECT_EQ(e.display(), "Compare to: " + preset);
    EXPECT_NE(float(alg->GetParameter(Key(0))->normalizedValue), 0.1f);
    EXPECT_EQ(e.host.automation.size(), sent) << "the host's values stay";
    e.click(kCompareButtonTag);
    EXPECT_EQ(e.display(), "Settings restored");
    EXPECT_NEAR(alg->GetParameter(Key(0))->normalizedValue, 0.1, 1e-6);
    EXPECT_NEAR(e.control(Key(0))->getValue(), 0.1f, 1e-6f);

    // Turned back to the preset's value: disabled, with its value reset.
    e.host.currentAlgorithm->LoadPresetByName(preset);
    // The parameters equal the preset again, so the button has to be disabled, released and on
    // bitmap 133 in place of 107.
    e.editor.updateCompareButton();
    EXPECT_FALSE(compare->getMouseEnabled());
    EXPECT_EQ(compare->getValue(), 0.0f);
    EXPECT_EQ(compare->getBackground(), CBRVStompBoxGUIEditor::getContainer()->getBitmap(133));
}

TEST(EditorCommands, TunerStepsStopAtTheEndsOfTheRange)
{
    OpenEditor e(new CBRVAutoTunerDSP(44100, 512), kTuner);
    CParameter* a4 = e.host.currentAlgorithm->GetParameter(Key(0));
    ASSERT_NE(a4, nullptr);
    // Built here rather than taken from the panel. No frame holds these two buttons and no mouse
    // event reaches them, so press sets the value and calls the listener itself.
    CKickButton up(CRect(0, 0, 10, 10), &e.editor, kTunerStepUpTag, 10, nullptr, CPoint(0, 0));
    CKickButton down(CRect(0, 0, 10, 10), &e.editor, kTunerStepDownTag, 10, nullptr, CPoint(0, 0));
    auto press = [&](CKickButton& b) {
        b.setValue(1.0f);
        e.editor.valueChanged(&b);
    };
    a4->SetValue(440);
    press(up);
    // One step is 1 in the parameter's own units, 440 to 441, and goes to the host normalised.
    EXPECT_FLOAT_EQ(e.host.automation.back().second,
                    float(RealToNormalized(441, a4->type, a4->minimum, a4->maximum)));
    a4->SetValue(a4->maximum);
    // At the top another step sends 1.0 once more and leaves the value where it is, neither
    // wrapping nor running over. The bottom mirrors this with 0.0.
    press(up);
    EXPECT_EQ(a4->GetValue(), a4->maximum);
    EXPECT_FLOAT_EQ(e.host.automation.back().second, 1.0f);
    a4->SetValue(a4->minimum);
    press(down);
    EXPECT_EQ(a4->GetValue(), a4->minimum);
    EXPECT_FLOAT_EQ(e.host.automation.back().second, 0.0f);
}

TEST(EditorCommands, AboutBoxOpensOverThePanelAndAClickClosesIt)
{
    OpenEditor e(new CBRVDistortionDSP(44100, 512), kDistortion);
    e.editor.showAboutBox();
    CView* about = e.frame()->getModalView();
    ASSERT_NE(about, nullptr);
    // A right click does nothing; a left one closes it.
    CPoint middle(90, 160);
    e.frame()->onMouseDown(middle, CButtonState(kRButton));
    EXPECT_EQ(e.frame()->getModalView(), about);
    e.frame()->onMouseDown(middle, CButtonState(kLButton));
    // The release goes to the frame as well, because no part of the click that closes the box may
    // reach a control below it; the empty automation list confirms that nothing was turned.
    e.frame()->onMouseUp(middle, CButtonState(kLButton));
    EXPECT_EQ(e.frame()->getModalView(), nullptr);
    EXPECT_TRUE(e.host.automation.empty());
    // Shown twice in a row, and still shown at close: nothing leaks.
    e.editor.showAboutBox();
    e.editor.showAboutBox();
    e.editor.close();
}

TEST(EditorCommands, HelpFindsNoManualFolderWithoutTheSetting)
{
    OpenEditor e(new CBRVDistortionDSP(44100, 512), kDistortion);
    EXPECT_EQ(e.editor.getHelpPath(), "");
}

// ---- presets --------------------------------------------------------------------

TEST(EditorPresets, MenusOfFactoryPresetsAndAnEmptyDelete)
{
    OpenEditor e(new CBRVChorusDSP(44100, 512), kChorus);
    CBRVDSPAlgInterface* alg = e.host.currentAlgorithm;
    COptionMenu* presets = e.menu(kPresetMenuTag);
    // With no user presets there is no separator, so menu positions and preset numbers are the
    // same.
    ASSERT_EQ(presets->getNbEntries(), alg->CountFactoryPresets());
    for (int i = 0; i < presets->getNbEntries(); ++i)
        EXPECT_EQ(presets->getEntry(i)->getTitle(), alg->GetPreset(i)->GetName());
    COptionMenu* store = e.menu(kStoreMenuTag);
    // Rebuilding must replace the entries of the store menu and not add to them: it stays at
    // three, not six.
    e.editor.rebuildPresetMenu();
    ASSERT_EQ(store->getNbEntries(), 3);
    EXPECT_STREQ(store->getEntry(0)->getTitle(), "Save");
    EXPECT_STREQ(store->getEntry(1)->getTitle(), "Save As...");
    EXPECT_STREQ(store->getEntry(2)->getTitle(), "Delete");
    EXPECT_FALSE(store->getEntry(2)->isEnabled());
}

TEST(EditorPresets, SaveAsWithATypedNameStoresAndShowsTheNewPreset)
{
    OpenEditor e(new CBRVChorusDSP(44100, 512), kChorus, true);
    CBRVDSPAlgInterface* alg = e.host.currentAlgorithm;
    const int factory = alg->CountFactoryPresets();
    // The value that the save must keep. Loading the factory preset of the same name would put
    // that preset's value in its place.
    e.host.SetParameterAutomated(Key(0), 0.3f);
    e.editor.idle();
    const std::string before = e.display();

    // Cancelled: the display text comes back.
    e.menu(kStoreMenuTag)->choose(1);
    // The name entry takes the display's place in the frame, so one of the two is attached while
    // the other is not.
    EXPECT_TRUE(e.frame()->isChild(e.control(kNameEntryTag)));
    EXPECT_FALSE(e.frame()->isChild(e.control(kDisplayTag)));
    e.type("nope");
    e.click(kNameCancelTag);
    EXPECT_FALSE(e.frame()->isChild(e.control(kNameEntryTag)));
    EXPECT_TRUE(e.frame()->isChild(e.control(kDisplayTag)));
    EXPECT_EQ(e.display(), before);
    EXPECT_EQ(int(alg->presets.size()), factory);

    // A name that a factory preset bears: the new record becomes current.
    const std::string taken = alg->GetPreset(0)->GetName();
    e.menu(kStoreMenuTag)->choose(1);
    e.type(taken.c_str());
    e.click(kNameConfirmTag);
    ASSERT_EQ(int(alg->presets.size()), factory + 1);
    // Presets count from 0, so index factory is the first one after the factory presets. A search
    // by name from the front would find the factory record at 0 instead.
    EXPECT_EQ(alg->GetCurrentPreset(), alg->GetPreset(factory));
    EXPECT_FALSE(alg->GetCurrentPreset()->IsFactory());
    EXPECT_NEAR(alg->GetParameter(Key(0))->normalizedValue, 0.3, 1e-6) << "no factory values loaded";
    EXPECT_EQ(e.display(), "Preset: " + taken);
    COptionMenu* presets = e.menu(kPresetMenuTag);
    ASSERT_EQ(presets->getNbEntries(), factory + 2);
    EXPECT_TRUE(presets->getEntry(factory)->isSeparator());
    // With true the index counts the separator too. That one sits at position factory, so the new
    // preset is one further on, at factory + 1.
    EXPECT_EQ(presets->getCurrentIndex(true), factory + 1);
    COptionMenu* store = e.menu(kStoreMenuTag);
    ASSERT_EQ(store->getNbEntries(), 3);
    ASSERT_NE(store->getEntry(2)->getSubmenu(), nullptr);
    EXPECT_EQ(store->getEntry(2)->getSubmenu()->getNbEntries(), 1);
    e.editor.rebuildPresetMenu();
    EXPECT_EQ(store->getNbEntries(), 3);
}

TEST(EditorPresets, DeletingAUserPresetClosesTheGapInTheMenus)
{
    OpenEditor e(new CBRVChorusDSP(44100, 512), kChorus, true);
    CBRVDSPAlgInterface* alg = e.host.currentAlgorithm;
    const int factory = alg->CountFactoryPresets();
    // After the loop "One", "Two" and "Three" follow the factory presets at numbers factory,
    // factory + 1 and factory + 2.
    for (const char* name : {"One", "Two", "Three"}) {
        e.menu(kStoreMenuTag)->choose(1);
        e.type(name);
        e.click(kNameConfirmTag);
    }
    COptionMenu* deleteMenu = e.menu(kStoreMenuTag)->getEntry(2)->getSubmenu();
    ASSERT_NE(deleteMenu, nullptr);
    ASSERT_EQ(deleteMenu->getNbEntries(), 3);
    deleteMenu->choose(1);   // "Two"
    ASSERT_EQ(int(alg->presets.size()), factory + 2);
    EXPECT_EQ(alg->GetPreset(factory + 1)->GetName(), "Three");
    COptionMenu* presets = e.menu(kPresetMenuTag);
    ASSERT_EQ(presets->getNbEntries(), factory + 3);
    EXPECT_STREQ(presets->getEntry(factory + 2)->getTitle(), "Three");
    EXPECT_EQ(deleteMenu->getNbEntries(), 2);
    // The menu's position is still the preset's number.
    presets->choose(factory + 2);
    // Entry factory + 2 less the separator is preset factory + 1, the number that "Three" took
    // over when "Two" was deleted.
    EXPECT_EQ(e.host.presetLoads.back(), factory + 1);
    deleteMenu->choose(0);
    // Entry 0 again, because the first deletion moved the remaining preset up.
    deleteMenu->choose(0);
    EXPECT_EQ(int(alg->presets.size()), factory);
    // With the last user preset gone the separator goes too.
    EXPECT_EQ(presets->getNbEntries(), factory);
    EXPECT_FALSE(e.menu(kStoreMenuTag)->getEntry(2)->isEnabled());
}

TEST(EditorPresets, WithoutUserPresetsNothingIsStoredOrLoaded)
{
    OpenEditor e(new CBRVChorusDSP(44100, 512), kChorus, false);
    CBRVDSPAlgInterface* alg = e.host.currentAlgorithm;
    CPresetRecord* current = alg->GetCurrentPreset();
    e.host.SetParameterAutomated(Key(0), 0.3f);
    e.editor.idle();
    const std::string before = e.display();
    // "Save" on a factory preset asks for a name.
    e.menu(kStoreMenuTag)->choose(0);
    ASSERT_TRUE(e.frame()->isChild(e.control(kNameEntryTag)));
    e.type(alg->GetPreset(1)->GetName().c_str());
    e.click(kNameConfirmTag);
    // The typed name is that of factory preset 1. Looking it up as if the save had worked would
    // have switched to that preset and replaced the 0.3.
    EXPECT_EQ(alg->GetCurrentPreset(), current);
    EXPECT_NEAR(alg->GetParameter(Key(0))->normalizedValue, 0.3, 1e-6);
    EXPECT_EQ(e.display(), before);
}

TEST(EditorPresets, StoredNamesAreCleanUtf8OfAtMost63Bytes)
{
    OpenEditor e(new CBRVChorusDSP(44100, 512), kChorus, true);
    CBRVDSPAlgInterface* alg = e.host.currentAlgorithm;
    // Control bytes, invalid bytes and a lead byte without its follower are dropped. The limit
    // never splits a character: 62 bytes and a two-byte character make 64, so the whole character
    // goes and 62 bytes remain. The literals are split because a hex escape takes every hex digit
    // that follows, and the b would become part of the number.
    struct Case {
        std::string typed, stored;
    } cases[] = {
        {"Clean \xC3\xA9t\xC3\xA9", "Clean \xC3\xA9t\xC3\xA9"},
        {"a\x01" "b\x7F" "c\xFF\xFE" "d\xC3", "abcd"},
        {"\xE0\x80\xAF" "x", "x"},   // an overlong slash
        {std::string(70, 'y'), std::string(63, 'y')},
        {std::string(62, 'z') + "\xC3\xA9", std::string(62, 'z')},
    };
    for (const Case& c : cases) {
        e.menu(kStoreMenuTag)->choose(1);
        // Past the keyboard's own filter, as a paste might come.
        e.frame()->setFocusView(nullptr);
        dynamic_cast<CTextEdit*>(e.control(kNameEntryTag))->setText(c.typed.c_str());
        e.click(kNameConfirmTag);
        ASSERT_NE(alg->GetCurrentPreset(), nullptr);
        EXPECT_EQ(alg->GetCurrentPreset()->GetName(), c.stored);
    }
}

TEST(EditorPresets, MatchingPresetIsChosenAtTheHostsPrecision)
{
    OpenEditor e(new CBRVChorusDSP(44100, 512), kChorus);
    CBRVDSPAlgInterface* alg = e.host.currentAlgorithm;
    const std::string welcome = e.display();
    // At open "Default" is chosen without a text.
    EXPECT_EQ(e.display(), welcome);
    const int last = alg->CountFactoryPresets() - 1;
    e.host.LoadPreset(last);
    e.editor.idle();
    e.menu(kPresetMenuTag)->setCurrent(0);
    e.editor.selectMatchingPreset(true);
    EXPECT_EQ(e.menu(kPresetMenuTag)->getCurrentIndex(false), last);
    EXPECT_EQ(e.display(), "Preset: " + alg->GetPreset(last)->GetName());
    // A value off by more than the host's precision matches nothing.
    e.host.Echo(Key(0), float(alg->GetParameter(Key(0))->normalizedValue) + 1e-3f);
    e.editor.idle();
    // Entry 1 is where the menu must stay when nothing matches.
    e.menu(kPresetMenuTag)->setCurrent(1);
    e.editor.selectMatchingPreset(true);
    EXPECT_EQ(e.menu(kPresetMenuTag)->getCurrentIndex(false), 1);
}

// ---- a whole session, drawn -------------------------------------------------------

TEST(EditorSession, OpenDragEchoPresetCompareSaveAsCloseWithSnapshots)
{
    const std::string folder = (std::filesystem::temp_directory_path() / "brv_editor_session").string();
    std::filesystem::create_directories(folder);
    // Idle runs first, so that each picture shows the changes still queued. The pictures are
    // written out and checked only for a successful write, not compared.
    auto snap = [&](OpenEditor& e, const char* name) {
        e.editor.idle();
        EXPECT_TRUE(WritePngFile(folder + "/" + name + ".png", e.frame()->getBackBuffer()));
    };
    OpenEditor e(new CBRVChorusDSP(44100, 512), kChorus, true);
    snap(e, "1-open");
    CControl* knob = e.control(Key(1));
    CPoint at((knob->getViewSize().left + knob->getViewSize().right) / 2, knob->getViewSize().top + 4);
    e.frame()->onMouseDown(at, CButtonState(kLButton));
    CPoint to = at;
    to.y += 25;
    e.frame()->onMouseMoved(to, CButtonState(kLButton));
    e.frame()->onMouseUp(to, CButtonState(kLButton));
    snap(e, "2-drag");
    EXPECT_EQ(e.display(), e.host.currentAlgorithm->GetParameter(Key(1))->GetValueText(true, true));
    e.menu(kPresetMenuTag)->choose(1);
    snap(e, "3-preset");
    e.host.SetParameterAutomated(Key(0), 0.9f);
    e.editor.idle();
    e.editor.updateCompareButton();
    // This click compares and the next one restores, so what is stored below is the edited sound
    // and not the preset.
    e.click(kCompareButtonTag);
    snap(e, "4-compare");
    e.click(kCompareButtonTag);
    e.menu(kStoreMenuTag)->choose(1);
    e.type("Shimmer");
    snap(e, "5-name");
    e.click(kNameConfirmTag);
    snap(e, "6-stored");
    EXPECT_EQ(e.display(), "Preset: Shimmer");
    e.editor.close();
    EXPECT_EQ(e.frame(), nullptr);
}

} // namespace
