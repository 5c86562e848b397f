// The custom user interface in the host's window: placement of the child
// window, attach and detach, failures of the window calls, and every pedal's
// panel following the host.
#include "core/DSPAlgInterface.h"
#include "gui/ControlTags.h"
#include "gui/StompBoxCtrlBaseSet.h"
#include "hosts/protools/ControlValues.h"
#include "hosts/protools/EffectCustomUI.h"
#include "hosts/protools/EffectGroup.h"
#include "hosts/protools/EffectProcess.h"
#include "hosts/protools/EffectView.h"
#include "hosts/protools/GUIEditorRTAS.h"
#include "platform/vstgui/OffscreenWindow.h"
#include "platform/win32/WindowTable.h"
#include "tests/core/temp_folder.h"
#include "tests/hosts/protools/pt_host.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using pttest::Event;
using pttest::Host;
using pttest::TypeIndex;

class PtWindow : public testing::Test {
protected:
    // The setter returns the factory it replaces, and that is kept for the destructor. As the
    // first member, it is initialised before the group and the host exist, so frames opened
    // through them use offscreen windows.
    PtWindow() : previousFactory(SetPlatformWindowFactory(&OffscreenWindow::create)) { group.initialize(); }
    ~PtWindow() override { SetPlatformWindowFactory(previousFactory); }

    CBRVEffectProcess* Insert(int effectId)
    {
        // The cast gives null when the inserted process is of another class, so a caller that
        // needs certainty has to check.
        return dynamic_cast<CBRVEffectProcess*>(host.Insert(TypeIndex(effectId, 0)));
    }
    // A process whose host has asked for its view.
    CBRVEffectProcess* InsertWithView(int effectId)
    {
        // Opening the view is what creates the custom user interface; after a plain Insert,
        // GetCustomUI() is still null.
        CBRVEffectProcess* p = Insert(effectId);
        host.OpenView(p);
        return p;
    }
    // Gives null before a view was requested. Child() and Screen() dereference the result, so they
    // need a process whose view was opened.
    static CBRVEffectCustomUI* UI(CBRVEffectProcess* p) { return dynamic_cast<CBRVEffectCustomUI*>(p->GetCustomUI()); }
    static HWND Child(CBRVEffectProcess* p) { return static_cast<HWND>(UI(p)->getChildWindow()); }
    static BRVWindowInfo Info(HWND w)
    {
        // A failed lookup is reported but does not stop the test; the caller then compares against
        // the zeroed record.
        BRVWindowInfo info{};
        EXPECT_TRUE(BRVWindowTableInfo(w, &info));
        return info;
    }
    static OffscreenWindow* Screen(CBRVEffectProcess* p)
    {
        // There is no frame while the editor is closed, so null is a normal answer here and
        // callers assert on it before use.
        CFrame* frame = UI(p)->getEditor()->getFrame();
        return frame ? dynamic_cast<OffscreenWindow*>(frame->getPlatformWindow()) : nullptr;
    }

    // The order of these members matters: the documents are built from the folder, and the host
    // keeps a pointer to the group. Destruction runs in reverse, so the host goes before the group
    // it points to.
    PlatformWindowFactory previousFactory;
    TempFolder folder;
    TestDocuments documents{folder, folder.File("shared")};
    CBRVEffectGroupSpecific group;
    Host host{&group};
};

// The value farthest from v in 0..1.
float FarFrom(float v)
{
    // The result is at least 0.5 away, so a change to it cannot be mistaken for the old value: 0.3
    // gives 1, and 0.5 gives 0.
    return v < 0.5f ? 1.0f : 0.0f;
}

} // namespace

TEST_F(PtWindow, ChildWindowPlacedInTheHostWindow)
{
    struct Case {
        int width, height;
        int16_t offset;
        int x, y;
    };
    // The editor is 185 wide: centred in a wider area, with the division
    // toward zero in a narrower one.
    const Case cases[] = {{185, 320, 0, 0, 0}, {200, 340, -24, 7, 24}, {184, 320, 0, 0, 0},
                          {150, 300, 10, -17, -10}};
    // x is (width - 185) / 2 in integers: 200 gives 15 / 2 = 7, 184 gives -1 / 2 = 0 and 150 gives
    // -35 / 2 = -17. Rounding down instead would give -1 and -18 in the last two.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        CBRVEffectProcess* p = InsertWithView(90);
        // The vertical offset is set before the attach that places the window, and it arrives
        // negated: -24 puts the child at y = 24, and 10 puts it at y = -10.
        p->SetViewOffset(c.offset, 0);
        HWND parent = host.NewHostWindow(c.width, c.height);
        ASSERT_EQ(host.Attach(p, parent), kNoErr);
        const BRVWindowInfo child = Info(Child(p));
        EXPECT_EQ(child.x, c.x);
        EXPECT_EQ(child.y, c.y);
        EXPECT_EQ(child.width, 185);
        EXPECT_EQ(child.height, 320);
        EXPECT_EQ(child.parent, parent);
        EXPECT_EQ(child.className, L"TemplateLocal");
        EXPECT_EQ(child.name, L"TemplateCustomUI");
        // This is WS_CHILD (0x40000000) together with WS_VISIBLE (0x10000000).
        EXPECT_EQ(child.style, 0x50000000u);
        EXPECT_EQ(child.exStyle, 0u);
        EXPECT_EQ(child.showCommand, SW_SHOWNORMAL);
        // One invalidation without erasing, followed by one update, means the window is painted
        // once during the attach instead of waiting for a later paint message.
        EXPECT_EQ(child.invalidations, 1);
        EXPECT_FALSE(child.lastEraseFlag);
        EXPECT_EQ(child.updates, 1);
        // The slack is signed: a 340 high area leaves 20, a 300 high one leaves -20.
        EXPECT_EQ(UI(p)->getVerticalSlack(), c.height - 320);
        // The editor's frame lives in the child window.
        ASSERT_NE(Screen(p), nullptr);
        EXPECT_EQ(Screen(p)->getParent(), Child(p));
        host.Remove(p);
    }
}

TEST_F(PtWindow, WindowClassRecord)
{
    // No attach is needed here, because the class is registered when the custom user interface is
    // made.
    InsertWithView(90);
    WNDCLASSEXW r{};
    ASSERT_TRUE(BRVWindowTableClass(L"TemplateLocal", &r));
    EXPECT_EQ(r.cbSize, sizeof(WNDCLASSEXW));
    EXPECT_EQ(r.style, 0u);
    EXPECT_EQ(r.lpfnWndProc, &DefWindowProcW);
    EXPECT_EQ(r.cbClsExtra, 0);
    EXPECT_EQ(r.cbWndExtra, 0);
    EXPECT_EQ(r.hIcon, LoadIconW(nullptr, BRV_IDI_APPLICATION_W));
    EXPECT_EQ(r.hCursor, LoadCursorW(nullptr, BRV_IDC_ARROW_W));
    // Handles are compared, not colours, so this relies on the platform layer giving the same
    // brush for the same colour.
    EXPECT_EQ(r.hbrBackground, CreateSolidBrush(RGB(0, 0, 0)));
    EXPECT_EQ(r.lpszMenuName, nullptr);
    EXPECT_EQ(r.hIconSm, nullptr);
}

TEST_F(PtWindow, FirstViewRequestMakesOneCustomUIWithThePanelInTheAlgorithm)
{
    CBRVEffectProcess* p = Insert(155);
    EXPECT_EQ(p->GetCustomUI(), nullptr);
    ViewRect r{};
    // Asking for the rectangle is enough to build the custom user interface and its panel,
    // although no window exists yet.
    p->getViewRect(&r);
    IEffectCustomUI* ui = p->GetCustomUI();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom, 320);
    EXPECT_EQ(r.right, 185);
    CBRVStompBoxCtrlBaseSet* panel = p->GetCurrentAlgorithm()->GetControlSet();
    ASSERT_NE(panel, nullptr);
    // The algorithm and the editor share one panel object, so host changes and drawing meet in the
    // same controls.
    EXPECT_EQ(UI(p)->getEditor()->getControlSet(), panel);
    EXPECT_EQ(UI(p)->getChildWindow(), nullptr);

    // The view: the plain view of the editor's size, the effect view inside
    // knowing the custom user interface. Still one custom user interface.
    CCustomView* view = host.OpenView(p);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->bottom, 320);
    EXPECT_EQ(view->right, 185);
    auto* effectView = dynamic_cast<CBRVEffectView*>(p->GetEffectView());
    ASSERT_NE(effectView, nullptr);
    EXPECT_EQ(effectView->getCustomUI(), ui);
    // Opening the view after the rectangle query must reuse the first object; a second one would
    // replace the panel the algorithm points to.
    EXPECT_EQ(p->GetCustomUI(), ui);
    EXPECT_EQ(p->GetCurrentAlgorithm()->GetControlSet(), panel);

    // Knobs return to their parameter's default.
    CParameter* param = p->GetCurrentAlgorithm()->GetParameter(2);
    ASSERT_NE(param, nullptr);
    // Parameter keys double as control tags on the panel, which is why 2 finds both the parameter
    // and its knob.
    ASSERT_NE(panel->getControl(2), nullptr);
    EXPECT_FLOAT_EQ(panel->getControl(2)->getDefaultValue(), float(param->GetDefaultNormalized()));

    host.Remove(p);
}

// The host set a control, or restored its settings, before it first asked
// for the window: the editor's construction leaves the algorithm as the host
// has it.
TEST_F(PtWindow, FirstViewRequestKeepsTheHostsValues)
{
    for (bool restore : {false, true}) {
        SCOPED_TRACE(restore);
        CBRVEffectProcess* p = Insert(90);
        CParameter* param = p->GetCurrentAlgorithm()->GetParameter(3);
        // The wanted value lies far from the present one, so an editor that wrote its starting
        // values into the algorithm would be noticed.
        const float wanted = FarFrom(float(param->normalizedValue));
        if (restore) {
            CBRVEffectProcess* saved = Insert(90);
            saved->HostSetControl(3, controlFloatToLong(wanted));
            // The settings come from a separate process, so p receives the value through the chunk
            // alone and not through a control change of its own.
            ASSERT_EQ(p->HostRestoreChunk(kControlsChunkId, saved->HostSaveChunk()), kNoErr);
            host.Remove(saved);
        } else {
            p->HostSetControl(3, controlFloatToLong(wanted));
        }
        // The view is opened only now, after the value is in place; the reverse order would not
        // exercise the editor's construction.
        host.OpenView(p);
        EXPECT_FLOAT_EQ(float(param->normalizedValue), wanted);
        EXPECT_FLOAT_EQ(p->GetParameter(3), wanted);
        host.Remove(p);
    }
}

TEST_F(PtWindow, AttachDetachAttachMakesANewChildEachTime)
{
    CBRVEffectProcess* p = InsertWithView(90);
    HWND parent = host.NewHostWindow(185, 320);
    // Counted after the host window exists, so a difference from this number comes from child
    // windows alone.
    const int before = BRVWindowTableLiveCount();
    ASSERT_EQ(host.Attach(p, parent), kNoErr);
    HWND first = Child(p);
    EXPECT_TRUE(IsWindow(first));
    EXPECT_TRUE(UI(p)->getEditor()->isEditorOpen());
    EXPECT_EQ(p->GetEffectView()->attached, 1);

    EXPECT_EQ(host.Detach(p), kNoErr);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_EQ(UI(p)->getChildWindow(), nullptr);
    EXPECT_FALSE(UI(p)->getEditor()->isEditorOpen());
    EXPECT_EQ(p->GetEffectView()->attached, 0);
    // A second detach finds no window.
    EXPECT_EQ(host.Detach(p), kNoErr);
    // closeWindow() reports whether there was a window to close, while the host's detach treats
    // both cases as success.
    EXPECT_FALSE(UI(p)->closeWindow());

    ASSERT_EQ(host.Attach(p, parent), kNoErr);
    HWND second = Child(p);
    // Handle reuse is off here, so a different value proves that a new window was made.
    EXPECT_NE(second, first);
    EXPECT_TRUE(IsWindow(second));
    EXPECT_TRUE(UI(p)->getEditor()->isEditorOpen());
    // The kept rectangle was drawn into the new frame.
    ASSERT_NE(Screen(p), nullptr);
    EXPECT_FALSE(Screen(p)->presented.empty());

    // A second attach replaces the window rather than leaking it.
    ASSERT_EQ(host.Attach(p, parent), kNoErr);
    EXPECT_FALSE(IsWindow(second));
    EXPECT_TRUE(IsWindow(Child(p)));
    // Two attaches without a detach between them still leave a single child.
    EXPECT_EQ(BRVWindowTableLiveCount(), before + 1);
    host.Remove(p);
    EXPECT_EQ(BRVWindowTableLiveCount(), before);
}

// Once the system hands a destroyed window's handle to another window, a
// remembered handle would destroy that one.
TEST_F(PtWindow, DetachNeverDestroysAWindowThatReusedTheHandle)
{
    // With reuse on, the next window made gets the handle just freed, which the steps below depend
    // on.
    BRVWindowTableReuseHandles(true);
    CBRVEffectProcess* p = InsertWithView(90);
    HWND parent = host.NewHostWindow(185, 320);
    ASSERT_EQ(host.Attach(p, parent), kNoErr);
    HWND child = Child(p);
    host.Detach(p);
    HWND other = host.NewHostWindow(100, 100);
    // This must hold for the test to mean anything: with different handles, the second detach
    // could not hit the other window.
    ASSERT_EQ(other, child);
    // The first detach has to clear the remembered handle. If it were kept, this call would
    // destroy the unrelated window.
    host.Detach(p);
    EXPECT_TRUE(IsWindow(other));
    // The switch belongs to the shared table, so it is turned off before other tests compare
    // handles.
    BRVWindowTableReuseHandles(false);
}

TEST_F(PtWindow, CreationFailureIsAnErrorAndTheNextAttachSucceeds)
{
    CBRVEffectProcess* p = InsertWithView(90);
    HWND parent = host.NewHostWindow(185, 320);
    // The failure is armed after the host window is made; armed earlier, that creation would have
    // used it up.
    BRVWindowTableFailNextCreation(ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(host.Attach(p, parent), kErrWindowFailed);
    EXPECT_EQ(UI(p)->getChildWindow(), nullptr);
    // The parent is forgotten along with the child, so a failed attach leaves the same state as no
    // attach, and both detach and a new attach work from there.
    EXPECT_EQ(UI(p)->getParentWindow(), nullptr);
    EXPECT_FALSE(UI(p)->getEditor()->isEditorOpen());
    EXPECT_EQ(host.Detach(p), kNoErr);
    EXPECT_EQ(host.Attach(p, parent), kNoErr);
    EXPECT_TRUE(IsWindow(Child(p)));

    // A dead parent: the system's code comes out of openWindow itself.
    host.Detach(p);
    HWND gone = host.NewHostWindow(185, 320);
    DestroyWindow(gone);
    // The host sees one error code for a failed window call; the system's own code is available
    // only from openWindow(), which throws it.
    EXPECT_EQ(host.Attach(p, gone), kErrWindowFailed);
    try {
        UI(p)->openWindow(gone);
        ADD_FAILURE() << "no error";
    } catch (CBRVEffectCustomUI::WindowError error) {
        EXPECT_EQ(error, ERROR_INVALID_WINDOW_HANDLE);
    }
    EXPECT_EQ(UI(p)->getParentWindow(), nullptr);
    // A null parent is answered with false and not with an exception.
    EXPECT_FALSE(UI(p)->openWindow(nullptr));
}

// A failed registration is tried again by the next custom user interface.
TEST_F(PtWindow, RegistrationFailureIsRetriedByTheNextCustomUI)
{
    // This comes before the view is requested, since the class is registered while the custom user
    // interface is being built.
    BRVWindowTableFailNextRegistration(ERROR_NOT_ENOUGH_MEMORY);
    CBRVEffectProcess* first = InsertWithView(90);
    WNDCLASSEXW r{};
    EXPECT_FALSE(BRVWindowTableClass(L"TemplateLocal", &r));
    HWND parent = host.NewHostWindow(185, 320);
    // The registration failure does not prevent the custom user interface from being made. It
    // surfaces here, when a window of the missing class is wanted.
    EXPECT_EQ(host.Attach(first, parent), kErrWindowFailed);

    CBRVEffectProcess* second = InsertWithView(65);
    EXPECT_TRUE(BRVWindowTableClass(L"TemplateLocal", &r));
    EXPECT_EQ(host.Attach(second, parent), kNoErr);
    // The class is found by name, so the first custom user interface can use the registration made
    // by the second, without registering again itself.
    EXPECT_EQ(host.Attach(first, parent), kNoErr);
}

TEST_F(PtWindow, WithoutViewOrFrameNothingHappens)
{
    // Without a view request there is no custom user interface, and the attach succeeds without
    // making a window.
    CBRVEffectProcess* p = Insert(90);
    HWND parent = host.NewHostWindow(185, 320);
    const int live = BRVWindowTableLiveCount();
    EXPECT_EQ(host.Attach(p, parent), kNoErr);
    EXPECT_EQ(p->GetCustomUI(), nullptr);
    EXPECT_EQ(BRVWindowTableLiveCount(), live);
    host.Detach(p);

    host.OpenView(p);
    // The custom user interface now exists but has no frame, so redrawing, resizing and idling
    // must all cope with a null frame.
    UI(p)->redraw(0, 0, 185, 320);
    p->GetEffectView()->setRect(0, 0, 320, 185);
    host.Idle();
    EXPECT_EQ(UI(p)->getEditor()->getFrame(), nullptr);
    // It starts at a value other than the expected 0, so the check proves that the call wrote to
    // it.
    int32_t index = 5;
    EXPECT_EQ(p->findControlAt((100 << 16) | 50, &index), kNoErr);
    EXPECT_EQ(index, 0);
}

TEST_F(PtWindow, DestroyingTheCustomUIClosesItsWindow)
{
    CBRVEffectProcess* p = InsertWithView(90);
    ASSERT_EQ(host.Attach(p, host.NewHostWindow(185, 320)), kNoErr);
    HWND child = Child(p);
    // Setting null destroys the custom user interface held so far. That closes its window and also
    // clears the algorithm's panel pointer, which would otherwise refer to a destroyed panel.
    p->GetEffectProcessInterface()->setCustomUI(nullptr);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(p->GetCurrentAlgorithm()->GetControlSet(), nullptr);
}

TEST_F(PtWindow, NoEffectViewOrProcessGivesNoPanelAndNoCrash)
{
    // A view type nobody registered, and one of another class.
    for (ViewCreator creator : {ViewCreator(nullptr), ViewCreator([]() -> CCustomView* { return new CCustomView; })}) {
        // The registration is replaced before the process is inserted, because the view is created
        // by name when the host opens it.
        RegisterViewCreator("NoUIView", creator);
        CBRVEffectProcess* p = InsertWithView(90);
        EXPECT_EQ(p->GetEffectView(), nullptr);
        EXPECT_EQ(host.Attach(p, host.NewHostWindow(185, 320)), kNoErr);
        EXPECT_EQ(host.Detach(p), kNoErr);
        host.Remove(p);
    }
    // The creator was replaced outside the fixture's own members, so the group is initialised
    // again before going on.
    group.initialize();

    // Without a process there is no algorithm to supply a panel. The default size still applies,
    // and opening, idling and closing must work with nothing to draw.
    CBRVEffectCustomUIInit orphan(nullptr);
    int16_t l, t, r, b;
    orphan.getRect(&l, &t, &r, &b);
    EXPECT_EQ(r, 185);
    EXPECT_EQ(b, 320);
    EXPECT_EQ(orphan.getEditor()->getControlSet(), nullptr);
    EXPECT_TRUE(orphan.openWindow(host.NewHostWindow(185, 320)));
    orphan.idle();
    // The queued change has no panel to go to, and the idle that follows must drop it without
    // touching a null pointer.
    orphan.queueParameterChange(2, 0.5f);
    orphan.idle();
    EXPECT_TRUE(orphan.closeWindow());
}

TEST_F(PtWindow, TouchAndReleaseOnlyBelowIndex14)
{
    CBRVEffectProcess* p = InsertWithView(130);
    CBRVStompBoxGUIEditor* editor = UI(p)->getEditor();
    for (int index : {1, 3, 13, 14, 20}) {
        SCOPED_TRACE(index);
        // Cleared on each pass, so the counts belong to the index being tried.
        host.events.clear();
        editor->beginControlEdit(index);
        editor->endControlEdit(index);
        // Both limits count: index 13 is reported only if the pedal has that many controls, while
        // 14 and 20 are not reported however many it has.
        const size_t expected = index < 14 && index <= p->CountControls() ? 1 : 0;
        EXPECT_EQ(host.Count(Event::kTouch, index), expected);
        EXPECT_EQ(host.Count(Event::kRelease, index), expected);
    }
}

// The host's change reaches the panel at the next idle, and the window shows it.
TEST_F(PtWindow, HostChangeShownAfterOneIdle)
{
    CBRVEffectProcess* p = InsertWithView(90);
    ASSERT_EQ(host.Attach(p, host.NewHostWindow(185, 320)), kNoErr);
    // One idle lets the panel settle first, so that the later pixel difference comes from the
    // host's change.
    host.Idle();
    CControl* knob = p->GetCurrentAlgorithm()->GetControlSet()->getControl(3);
    ASSERT_NE(knob, nullptr);
    const CDrawContext& shown = Screen(p)->getShown();
    // The pixels are copied because shown is a reference to the surface that is compared again
    // after the change. Each pixel takes four bytes.
    const std::vector<uint8_t> before(shown.getPixels(), shown.getPixels() + shown.getWidth() * shown.getHeight() * 4);
    const float wanted = FarFrom(knob->getValue());
    p->HostSetControl(3, controlFloatToLong(wanted));
    // Setting the control does not move the knob at once; the change waits until the idle call
    // takes it to the panel.
    EXPECT_NE(knob->getValue(), wanted);
    host.Idle();
    EXPECT_FLOAT_EQ(knob->getValue(), wanted);
    const CRect area = knob->getViewSize();
    // Only bytes inside the knob's area are compared. With a width of 185, the pixel at x = 10, y
    // = 2 starts at (2 * 185 + 10) * 4 = 1520.
    int changed = 0;
    for (int y = int(area.top); y < int(area.bottom); ++y)
        for (int x = int(area.left); x < int(area.right); ++x)
            for (int c = 0; c < 4; ++c)
                changed += before[size_t((y * shown.getWidth() + x) * 4 + c)] !=
                           shown.getPixels()[(y * shown.getWidth() + x) * 4 + c];
    EXPECT_GT(changed, 0);
}

// Every pedal: insert, view, attach, idle, a host change shown, detach, remove.
TEST_F(PtWindow, EveryPedalOpensFollowsTheHostAndCloses)
{
    // One host window serves all the pedals in turn, so each must leave it free for the next.
    HWND parent = host.NewHostWindow(185, 320);
    const int live = BRVWindowTableLiveCount();
    for (const BRVEffectTypeRow& row : kBRVEffectTypes) {
        SCOPED_TRACE(row.effectId);
        CBRVEffectProcess* p = InsertWithView(row.effectId);
        ASSERT_NE(p, nullptr);
        ASSERT_EQ(host.Attach(p, parent), kNoErr);
        ASSERT_TRUE(UI(p)->getEditor()->isEditorOpen());
        EXPECT_EQ(BRVWindowTableLiveCount(), live + 1);
        host.Idle();
        CBRVStompBoxCtrlBaseSet* panel = p->GetCurrentAlgorithm()->GetControlSet();
        ASSERT_NE(panel, nullptr);
        // The first parameter with a control on the panel; the tuner has
        // none, and shows the footswitch on its LED.
        CBRVDSPAlgInterface* alg = p->GetCurrentAlgorithm();
        // The search covers keys 2 to 13 and needs both a control and a parameter for a key. It
        // ends at 14 when there is no such key, which selects the LED branch below.
        int key = 2;
        while (key <= 13 && !(panel->getControl(key) && alg->GetParameter(key)))
            ++key;
        if (key <= 13) {
            CControl* control = panel->getControl(key);
            const float wanted = FarFrom(float(alg->GetParameter(key)->normalizedValue));
            p->HostSetControl(key, controlFloatToLong(wanted));
            host.Idle();
            EXPECT_FLOAT_EQ(control->getValue(), wanted);
        } else {
            CControl* led = panel->getControl(brv::kLedTag);
            ASSERT_NE(led, nullptr);
            // The bypass must be off at the start, or switching it on would change nothing on the
            // LED.
            ASSERT_FALSE(alg->IsBypassed());
            p->HostSetControl(1, controlFloatToLong(1.0f));
            // The LED is still lit straight after the change; it follows at the idle, as the knobs
            // do.
            EXPECT_NE(led->getValue(), 0.0f);
            host.Idle();
            EXPECT_TRUE(alg->IsBypassed());
            EXPECT_EQ(led->getValue(), 0.0f);
        }
        EXPECT_EQ(host.Detach(p), kNoErr);
        EXPECT_FALSE(UI(p)->getEditor()->isEditorOpen());
        // Checked per pedal, so a leaked window is reported under the pedal that caused it.
        EXPECT_EQ(BRVWindowTableLiveCount(), live);
        host.Remove(p);
    }
}
