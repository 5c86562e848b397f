// The idle-driven timers on an injected clock, and the two editor bases.
#include "platform/vstgui/Controls.h"
#include "platform/vstgui/EditorBases.h"
#include "platform/vstgui/Timer.h"
#include "toolkit_fixture.h"

#include <gtest/gtest.h>

#include <thread>

using namespace toolkit_test;

namespace {

// The timers run on a fake clock: a test moves gNow and calls CIdleTimer::pump(), which fires what
// is due, so no test waits for real time. The fixture resets gNow and installs the clock before
// each timer test and removes it afterwards. The editor tests open an editor on a dummy parent,
// press and release a control in its frame, and check that the gesture travels from the frame to
// the editor's overrides and into the Recorder.
uint64_t gNow = 0;
uint64_t TestClock() { return gNow; }

// Counts firings for one timer, and can stop another from inside the callback. The timer keeps a
// raw pointer to it, so the tests declare it before the timer and it is destroyed after.
struct Ticks {
    int count = 0;
    CIdleTimer* stopOnFire = nullptr;
    static void fire(void* owner)
    {
        auto* t = static_cast<Ticks*>(owner);
        ++t->count;
        if (t->stopOnFire)
            t->stopOnFire->stop();
        CIdleTimer::pump();   // a pump from inside a callback does nothing
    }
};

struct TimerTest : ::testing::Test {
    void SetUp() override
    {
        // Set before a timer starts, because the first firing is due one interval after the start:
        // 1000 + 50 = 1050.
        gNow = 1000;
        CIdleTimer::setClock(TestClock);
    }
    void TearDown() override { CIdleTimer::setClock(nullptr); }
};

TEST_F(TimerTest, FiresOncePerIntervalWhenPumped)
{
    Ticks ticks;
    CIdleTimer timer(Ticks::fire, &ticks, 50);
    CIdleTimer::pump();
    EXPECT_EQ(ticks.count, 0);   // not started
    // The result tells whether the timer was running: false here, true for the stop() after the
    // loop.
    EXPECT_FALSE(timer.stop());
    EXPECT_TRUE(timer.start());
    EXPECT_TRUE(timer.start());   // still one timer
    // At 1400 the firings due from 1150 on collapse into one, and the next is due at 1450, not at
    // once.
    const std::pair<uint64_t, int> steps[] = {{1049, 0}, {1050, 1}, {1060, 1}, {1100, 2},
                                              {1400, 3},   // late: missed firings are dropped
                                              {1449, 3}, {1450, 4}};
    for (auto s : steps) {
        gNow = s.first;
        CIdleTimer::pump();
        EXPECT_EQ(ticks.count, s.second) << s.first;
    }
    EXPECT_TRUE(timer.stop());
    gNow = 5000;
    CIdleTimer::pump();
    EXPECT_EQ(ticks.count, 4);
}

TEST_F(TimerTest, EachThreadFiresOnlyTheTimersItStarted)
{
    Ticks here, there;
    CIdleTimer mine(Ticks::fire, &here, 50);
    mine.start();
    std::thread other([&] {
        CIdleTimer theirs(Ticks::fire, &there, 50);
        theirs.start();
        // gNow is a plain variable. The main thread leaves it alone until join() returns, which
        // orders this write before its later reads.
        gNow += 100;
        CIdleTimer::pump();
        theirs.stop();
    });
    other.join();
    EXPECT_EQ(there.count, 1);
    EXPECT_EQ(here.count, 0);
    // The clock already stands at 1100, past the due time of 1050, so this timer was only waiting
    // for a pump on the thread that started it.
    CIdleTimer::pump();
    EXPECT_EQ(here.count, 1);
}

TEST_F(TimerTest, ACallbackMayStopAnotherTimer)
{
    Ticks first, second;
    CIdleTimer a(Ticks::fire, &first, 50), b(Ticks::fire, &second, 50);
    // Both timers are due in the same pump. The first one started fires first and stops the other,
    // so the pump must cope with its list changing during the walk.
    first.stopOnFire = &b;
    a.start();
    b.start();
    gNow += 50;
    CIdleTimer::pump();
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 0);   // stopped before its turn
    EXPECT_FALSE(b.isRunning());
    {
        // Declared before its timer, so the timer goes first. Were it still listed, the next pump
        // would call back into a dead object.
        Ticks gone;
        CIdleTimer brief(Ticks::fire, &gone, 10);
        brief.start();
    }   // destroyed while running: leaves the list
    gNow += 100;
    CIdleTimer::pump();
    EXPECT_EQ(first.count, 2);
}

struct NoEffect : AudioEffect {
    NoEffect() : AudioEffect(nullptr, 1, 1) {}
    void processReplacing(float**, float**, int32_t) override {}
};

// Its frame gets the editor itself as the receiver of gestures, and the overrides pass these to
// the log. ERect is ordered top, left, bottom, right, so the panel is 185 wide and 320 high.
struct VstEditor : AEffGUIEditor {
    Recorder* log;
    VstEditor(AudioEffect* effect, Recorder* log) : AEffGUIEditor(effect), log(log)
    {
        rect = ERect{0, 0, 320, 185};
    }
    bool open(void* parent) override
    {
        AEffGUIEditor::open(parent);
        frame = new CFrame(CRect(0, 0, 185, 320), parent, this);
        return true;
    }
    void beginEdit(int32_t index) override { log->beginEdit(index); }
    void endEdit(int32_t index) override { log->endEdit(index); }
};

TEST(EditorBases, VstEditorRegistersWithItsEffectAndHearsGestures)
{
    // Declared before the effect so that it outlives the editor, which the effect deletes and
    // which holds a pointer to it.
    Recorder log;
    NoEffect effect;
    auto* editor = new VstEditor(&effect, &log);
    EXPECT_EQ(effect.getEditor(), editor);   // the effect deletes it
    EXPECT_TRUE(effect.getAeffect()->flags & effFlagsHasEditor);
    ERect* r = nullptr;
    EXPECT_TRUE(editor->getRect(&r));
    EXPECT_EQ(r->right, 185);
    EXPECT_EQ(r->bottom, 320);

    // Stands in for a window: only its address is used.
    int parent = 0;
    EXPECT_TRUE(editor->open(&parent));
    EXPECT_TRUE(editor->isOpen());
    ASSERT_NE(editor->getFrame(), nullptr);
    EXPECT_EQ(editor->getFrame()->getSystemWindow(), &parent);
    auto* knob = new CKnob(CRect(0, 0, 45, 45), &log, 3, nullptr, nullptr);
    editor->getFrame()->addView(knob);
    CPoint p(10, 10);
    CButtonState left(kLButton);
    editor->getFrame()->onMouseDown(p, left);
    editor->getFrame()->onMouseUp(p, left);
    // The log is also the knob's listener, so a value change would show here as a changed event. A
    // press and release on one spot gives just the begin and end.
    EXPECT_EQ(log.events, (std::vector<std::string>{"begin 3", "end 3"}));
    editor->idle();
    editor->close();
    EXPECT_FALSE(editor->isOpen());
    EXPECT_EQ(editor->getFrame(), nullptr);   // released with its views
}

// Here open() builds no frame. The test calls attach() afterwards, because the frame is created on
// systemWindow.
struct ProToolsEditor : PluginGUIEditor {
    Recorder* log;
    ProToolsEditor(void* process, Recorder* log) : PluginGUIEditor(process), log(log) {}
    void beginControlEdit(int32_t index) override { log->beginEdit(index); }
    void endControlEdit(int32_t index) override { log->endEdit(index); }
    void attach() { frame = new CFrame(CRect(0, 0, 185, 320), systemWindow, this); }
};

TEST(EditorBases, ProToolsEditorTurnsGesturesIntoControlEdits)
{
    Recorder log;
    int process = 0;
    ProToolsEditor editor(&process, &log);
    EXPECT_EQ(editor.getEffect(), &process);
    EXPECT_FALSE(editor.isOpen());
    int window = 0;
    EXPECT_TRUE(editor.open(&window));
    editor.attach();
    auto* slider = new CVerticalSlider(CRect(0, 0, 18, 80), &log, 5, 0, 55, nullptr, nullptr);
    editor.getFrame()->addView(slider);
    CPoint p(5, 5);
    CButtonState left(kLButton);
    editor.getFrame()->onMouseDown(p, left);
    editor.getFrame()->onMouseUp(p, left);
    // Pressing a slider may also move it, so the number of events in between is left open and only
    // the first and last are fixed.
    ASSERT_GE(log.events.size(), 2u);
    EXPECT_EQ(log.events.front(), "begin 5");
    EXPECT_EQ(log.events.back(), "end 5");
    ERect area{0, 0, 320, 185};
    editor.draw(&area);
    editor.close();
    EXPECT_EQ(editor.getFrame(), nullptr);
}

} // namespace
