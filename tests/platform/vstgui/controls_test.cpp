// Views and controls on an offscreen frame, driven by simulated mouse input
// and checked through their values, their reports and a few pixels.
#include "platform/vstgui/Controls.h"
#include "platform/vstgui/TextControls.h"
#include "toolkit_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace toolkit_test;

namespace {

// Puts controls into a Panel, sends them mouse events through its helpers and looks at three
// things: the control's value, the begin, changed and end lines its recorder collects, and pixels
// after a redraw. Pixels change only when the frame draws, so a test calls render or idle between
// setting a value and probing. Adding a view hands the caller's reference to the frame, while
// bitmaps are released by the test once a control holds them. Positions are panel coordinates,
// with right and bottom edges exclusive.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();
// A colour used for the handles alone, so that one pixel tells a handle from the body or track
// under it.
const CColor kHandle(250, 20, 200, 255);

TEST(Control, ValueIsClampedToItsRangeAndNaNBecomesTheMinimum)
{
    struct Case {
        float min, max, in, out;
    };
    // The case with range 2 to 4 shows that NaN becomes the range's own minimum and not simply 0.
    const Case cases[] = {
        {0, 1, 0.25f, 0.25f}, {0, 1, -1, 0}, {0, 1, 2, 1},  {0, 1, kNaN, 0},
        {0, 1, kInf, 1},      {0, 1, -kInf, 0}, {2, 4, kNaN, 2}, {2, 4, 3.5f, 3.5f},
    };
    for (const Case& c : cases) {
        CControl control(CRect(0, 0, 10, 10));
        control.setMin(c.min);
        control.setMax(c.max);
        control.setValue(c.in);
        EXPECT_EQ(control.getValue(), c.out) << c.in << " in " << c.min << ".." << c.max;
    }
    CControl control(CRect(0, 0, 10, 10));
    control.setMin(kNaN);   // refused: the range stays usable
    control.setMax(kInf);
    // Getting 0 here and a maximum of 1 below shows that the default range survived both refused
    // limits.
    control.setValue(kNaN);
    EXPECT_EQ(control.getValue(), 0.f);
    EXPECT_EQ(control.getMax(), 1.f);
}

TEST(Control, IsDirtyWhileItsValueDiffersFromTheValueLastDrawn)
{
    CControl c(CRect(0, 0, 10, 10));
    EXPECT_EQ(c.getValue(), 0.f);
    // The old value starts out different from the value, so a new control is dirty and gets its
    // first drawing without being asked.
    EXPECT_EQ(c.getOldValue(), 1.f);
    EXPECT_TRUE(c.isDirty());
    // Clearing the flag copies the value into the old value; dirtiness is the difference between
    // the two.
    c.setDirty(false);
    EXPECT_EQ(c.getOldValue(), 0.f);
    EXPECT_FALSE(c.isDirty());
    c.setValue(0.3f);
    EXPECT_TRUE(c.isDirty());
    EXPECT_EQ(c.getOldValue(), 0.f);   // setting the value leaves the old one
    c.setValue(0.f);
    // Going back to the value last drawn makes the control clean again, as the screen already
    // shows it.
    EXPECT_FALSE(c.isDirty());
    // This forces a redraw although the value has not changed.
    c.setDirty(true);
    EXPECT_TRUE(c.isDirty());
    EXPECT_TRUE(c.isTypeOf("CControl"));
    EXPECT_TRUE(c.isTypeOf("CView"));
    EXPECT_FALSE(c.isTypeOf("CKnob"));
}

// A control that counts its redraws.
struct Counted : CControl {
    int draws = 0;
    explicit Counted(const CRect& r) : CControl(r) {}
    // Nothing here clears the dirty state, so when it is clear after idle, the frame's drawing
    // pass has done it.
    void draw(CDrawContext*) override { ++draws; }
};

TEST(Frame, IdleRedrawsOnlyTheDirtyViewsAndWhatTheyOverlap)
{
    Panel panel;
    auto* a = new Counted(CRect(0, 0, 20, 20));
    auto* b = new Counted(CRect(50, 50, 70, 70));
    auto* over = new Counted(CRect(60, 60, 80, 80));   // overlaps b
    panel.frame->addView(a);
    panel.frame->addView(b);
    panel.frame->addView(over);
    panel.frame->render();
    EXPECT_EQ(a->draws, 1);
    panel.frame->idle();   // nothing changed: nothing drawn
    EXPECT_EQ(a->draws + b->draws + over->draws, 3);

    // Only b changes, but its rectangle, 50 to 70, shares 60 to 70 with the view above it, which
    // has to be painted again or b would cover it.
    b->setValue(0.5f);
    panel.frame->idle();
    EXPECT_EQ(a->draws, 1);
    EXPECT_EQ(b->draws, 2);
    EXPECT_EQ(over->draws, 2);   // drawn again on top of b
    EXPECT_FALSE(b->isDirty());

    // The view a is not dirty; it is redrawn because the invalid rectangle touches it. idle
    // returns whether it drew anything.
    panel.frame->invalidRect(CRect(5, 5, 6, 6));
    EXPECT_TRUE(panel.frame->idle());
    EXPECT_EQ(a->draws, 2);
    EXPECT_EQ(b->draws, 2);
    EXPECT_FALSE(panel.frame->idle());   // nothing left to draw
}

TEST(Frame, AViewDeletedWhileInTheFrameLeavesIt)
{
    Panel panel;
    auto* a = new Counted(CRect(0, 0, 20, 20));
    // addView takes over the reference from new and adds none, so the remember and forget below go
    // to two and back to one.
    panel.frame->addView(a);
    a->remember();
    a->forget();
    EXPECT_EQ(panel.frame->getNbViews(), 1);
    a->forget();   // the frame's reference dropped by someone else
    EXPECT_EQ(panel.frame->getNbViews(), 0);
    // Drawing and clicking where the view used to be would reach a stale pointer if the frame
    // still kept one.
    panel.frame->render();
    panel.click(10, 10);
}

TEST(Frame, RemovingWithoutForgetLeavesTheViewToItsOwner)
{
    Panel panel;
    auto* a = new Counted(CRect(0, 0, 20, 20));
    a->remember();   // the owner's reference, as a control set holds one
    panel.frame->addView(a);
    // With false the frame lets go of the view without dropping a reference, so both remain: the
    // owner's and the one the frame was given.
    EXPECT_TRUE(panel.frame->removeAll(false));
    EXPECT_EQ(panel.frame->getNbViews(), 0);
    EXPECT_EQ(a->getNbReference(), 2);
    EXPECT_EQ(a->getFrame(), nullptr);
    panel.frame->addView(a);
    // With true the frame's reference is dropped as well, and only the owner's is left.
    EXPECT_TRUE(panel.frame->removeView(a, true));
    EXPECT_EQ(a->getNbReference(), 1);
    a->forget();
}

struct KnobPanel : Panel {
    CBitmap* body = SolidBitmap(45, 45, CColor(40, 40, 40, 255));
    CBitmap* handle = SolidBitmap(24, 24, kHandle);
    // The frame owns the knob once it is added; this pointer is only for access in the tests.
    CKnob* knob;
    KnobPanel()
    {
        knob = new CKnob(CRect(4, 58, 49, 103), &recorder, 2, body, handle);
        frame->addView(knob);
        // The knob holds references of its own by now, so the test's can go.
        body->forget();
        handle->forget();
    }
};

TEST(Knob, DragsVerticallyWithAFineModeUnderShift)
{
    KnobPanel p;
    p.knob->setValue(0.5f);
    EXPECT_EQ(p.down(20, 80), kMouseEventHandled);
    // The full range takes 200 pixels of vertical travel.
    p.move(20, 60);   // 20 pixels up: a tenth of the range
    EXPECT_NEAR(p.knob->getValue(), 0.6f, 1e-6);
    // The drag is measured from the press at 80 and not from the last move: 20 pixels down from
    // there is 0.5 - 0.1.
    p.move(20, 100);
    EXPECT_NEAR(p.knob->getValue(), 0.4f, 1e-6);
    // The first move with Shift only sets a new starting point, at row 80 with the value still
    // 0.4. Counted from row 100, the next move would give 0.42 instead of 0.41.
    p.move(20, 80, kLButton | kShift);   // Shift from here on: 20 pixels is 0.01
    p.move(20, 60, kLButton | kShift);
    EXPECT_NEAR(p.knob->getValue(), 0.41f, 1e-6);
    // 2080 pixels in fine mode add 1.04, well past the end of the range.
    p.move(20, -2000, kLButton | kShift);
    EXPECT_EQ(p.knob->getValue(), 1.f);   // held at the maximum
    p.up(20, -2000);
    // The lines below read the first, second and last event, so the test stops here if there are
    // too few.
    ASSERT_GE(p.recorder.events.size(), 3u);
    EXPECT_EQ(p.recorder.events.front(), "begin 2");
    EXPECT_EQ(p.recorder.events[1], "changed 2 0.600000");
    EXPECT_EQ(p.recorder.events.back(), "end 2");
}

TEST(Knob, DoubleClickReturnsToTheDefault)
{
    KnobPanel p;
    p.knob->setDefaultValue(0.25f);
    p.knob->setValue(0.9f);
    // The press does the whole edit, with begin, change and end, and its result tells the frame to
    // send no move or release for it.
    EXPECT_EQ(p.down(20, 80, kLButton | kDoubleClick), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    EXPECT_EQ(p.knob->getValue(), 0.25f);
    EXPECT_EQ(p.recorder.events, (std::vector<std::string>{"begin 2", "changed 2 0.250000", "end 2"}));
    EXPECT_EQ(p.down(20, 80, kRButton), kMouseEventNotHandled);
}

TEST(Knob, HandleRunsOnAnArcFromLowerLeftOverTheTopToLowerRight)
{
    KnobPanel p;
    p.knob->setValue(0.5f);
    // The position is the handle's top left corner in panel coordinates; adding 12, half of its 24
    // pixels, gives its centre.
    CPoint top = p.knob->getHandlePosition();
    // At the middle the handle is centred at the top of the body.
    EXPECT_NEAR(top.x + 12, 4 + 22.5, 0.5);
    // The handle's centre runs on a radius of (45 - 24) / 2 = 10.5 about the body's centre at
    // 80.5, so at the top it lies at 70 and its upper edge at 58.
    EXPECT_EQ(top.y, 58);
    p.knob->setValue(0.f);
    CPoint low = p.knob->getHandlePosition();
    p.knob->setValue(1.f);
    CPoint high = p.knob->getHandlePosition();
    // The ends mirror each other about the vertical axis, below the centre:
    // 10.5 pixels out at 45 degrees, 7.42 across and down.
    EXPECT_NEAR((low.x + 12 + high.x + 12) / 2, 26.5, 0.5);
    EXPECT_EQ(low.y, high.y);
    EXPECT_NEAR(low.x + 12, 26.5 - 10.5 / std::sqrt(2.0), 0.5);
    EXPECT_NEAR(low.y + 12, 80.5 + 10.5 / std::sqrt(2.0), 0.5);
    p.frame->render();
    // The value is still 1, so the handle is drawn at the right end and the left end shows the
    // body.
    EXPECT_EQ(p.pixel(int(high.x) + 12, int(high.y) + 12), kHandle);
    EXPECT_NE(p.pixel(int(low.x) + 12, int(low.y) + 12), kHandle);
}

TEST(AnimKnob, ShowsTheStripImageOfItsValue)
{
    Panel p;
    CBitmap* strip = StripBitmap(45, 45, 5);
    auto* knob = new CAnimKnob(CRect(4, 58, 49, 103), &p.recorder, 2, 5, 45, strip);
    strip->forget();
    p.frame->addView(knob);
    // Five images span the range in four steps. The value 0.24 is just short of the second image:
    // 0.24 x 4 = 0.96, which plain truncation would turn into image 0.
    const std::pair<float, int> cases[] = {{0.f, 0}, {0.24f, 1}, {0.5f, 2}, {1.f, 4}};
    for (auto c : cases) {
        knob->setValue(c.first);
        p.frame->idle();
        EXPECT_EQ(p.pixel(20, 80), StripColour(c.second)) << c.first;
    }
    p.down(20, 80);   // and it drags like a knob
    p.move(20, 70);
    p.up(20, 70);
    EXPECT_NEAR(knob->getValue(), 1.f, 1e-6);
}

TEST(Buttons, OnOffFlipsAtEachPressAndShowsItsImage)
{
    Panel p;
    CBitmap* strip = StripBitmap(53, 15, 2);   // off, on
    auto* button = new COnOffButton(CRect(13, 259, 66, 274), &p.recorder, 7, strip);
    strip->forget();
    p.frame->addView(button);
    p.frame->render();
    EXPECT_EQ(p.pixel(13, 259), StripColour(0));
    p.click(30, 265);
    EXPECT_EQ(button->getValue(), 1.f);
    p.frame->idle();
    EXPECT_EQ(p.pixel(13, 259), StripColour(1));
    // The last pixel of the 53 x 15 button, showing that the image reaches its far corner.
    EXPECT_EQ(p.pixel(65, 273), StripColour(1));
    p.click(30, 265);
    EXPECT_EQ(button->getValue(), 0.f);
    // Each press is a complete edit of its own; the release adds no event.
    EXPECT_EQ(p.recorder.events,
              (std::vector<std::string>{"begin 7", "changed 7 1.000000", "end 7", "begin 7",
                                        "changed 7 0.000000", "end 7"}));
}

TEST(Buttons, KickReportsOneAtThePressAndZeroAtTheRelease)
{
    Panel p;
    CBitmap* strip = StripBitmap(161, 38, 2);
    auto* kick = new CKickButton(CRect(12, 278, 173, 316), &p.recorder, 0, 38, strip);
    strip->forget();
    p.frame->addView(kick);
    p.down(50, 290);
    // Drawn while the button is held, since the pressed image is gone after the release.
    p.frame->idle();
    EXPECT_EQ(p.pixel(50, 290), StripColour(1));
    p.up(50, 290);
    p.frame->idle();
    EXPECT_EQ(p.pixel(50, 290), StripColour(0));
    // Press and release share one begin and end pair, so a listener sees a single edit with two
    // changes.
    EXPECT_EQ(p.recorder.events, (std::vector<std::string>{"begin 0", "changed 0 1.000000",
                                                           "changed 0 0.000000", "end 0"}));
}

TEST(Buttons, MovieButtonTogglesAndADisabledOneIgnoresTheMouse)
{
    Panel p;
    CBitmap* strip = StripBitmap(26, 15, 2);
    auto* button = new CMovieButton(CRect(40, 152, 66, 167), &p.recorder, 14, 15, strip);
    strip->forget();
    p.frame->addView(button);
    p.click(50, 160);
    EXPECT_EQ(button->getValue(), 1.f);
    p.frame->idle();
    EXPECT_EQ(p.pixel(45, 155), StripColour(1));
    button->setMouseEnabled(false);
    // Emptied so that the check below sees only what the disabled button reports.
    p.recorder.clear();
    p.click(50, 160);
    EXPECT_EQ(button->getValue(), 1.f);
    EXPECT_TRUE(p.recorder.events.empty());
}

TEST(MovieBitmap, LedShowsTheImageOfNineTimesItsValue)
{
    Panel p;
    CBitmap* strip = StripBitmap(15, 15, 10);
    auto* led = new CMovieBitmap(CRect(85, 259, 100, 274), &p.recorder, 15, 10, 15, strip);
    strip->forget();
    p.frame->addView(led);
    // Most ninths have no exact float form, so a product can land just under a whole number; the
    // image must still not come out one too low.
    const std::pair<float, int> cases[] = {
        {0.f, 0}, {1.f / 9, 1}, {2.f / 9, 2}, {1.f / 3, 3}, {4.f / 9, 4}, {5.f / 9, 5}, {1.f, 9}};
    for (auto c : cases) {
        led->setValue(c.first);
        p.frame->idle();
        EXPECT_EQ(p.pixel(92, 266), StripColour(c.second)) << c.first;
    }
    // The LED only displays its value and leaves the press to others.
    EXPECT_EQ(p.down(92, 266), kMouseEventNotHandled);
}

TEST(Switches, PickThePositionUnderTheMouse)
{
    Panel p;
    CBitmap* strip = StripBitmap(132, 23, 5);
    auto* across = new CHorizontalSwitch(CRect(48, 95, 180, 118), &p.recorder, 6, 5, 23, 5, strip);
    strip->forget();
    p.frame->addView(across);
    // 132 pixels in five positions of 26.4.
    const std::pair<double, float> cases[] = {{48, 0.f},     {74, 0.f},   {75, 0.25f}, {100, 0.25f},
                                              {101, 0.5f},   {140, 0.75f}, {179, 1.f}};
    for (auto c : cases) {
        p.click(c.first, 100);
        EXPECT_EQ(across->getValue(), c.second) << c.first;
    }
    p.frame->idle();
    EXPECT_EQ(p.pixel(60, 100), StripColour(4));
    p.down(50, 100);
    p.move(130, 100);   // dragging follows; and far outside it holds the end
    EXPECT_EQ(across->getValue(), 0.75f);
    p.move(1000, 100);
    EXPECT_EQ(across->getValue(), 1.f);
    // Converting NaN or a huge double to an integer is undefined in C++, so such coordinates have
    // to be dealt with before a position is computed.
    p.move(std::numeric_limits<double>::quiet_NaN(), 100);   // no position: the first
    EXPECT_EQ(across->getValue(), 0.f);
    p.move(-1e300, 100);
    EXPECT_EQ(across->getValue(), 0.f);
    p.up(1000, 100);

    CBitmap* lever = StripBitmap(18, 40, 2);
    auto* upDown = new CVerticalSwitch(CRect(71, 62, 89, 102), &p.recorder, 2, 2, 40, 2, lever);
    lever->forget();
    p.frame->addView(upDown);
    // Two positions of 20 pixels, counted from the top: the upper one is 0 and the lower 1, the
    // opposite sense to the vertical slider below.
    p.click(80, 63);
    EXPECT_EQ(upDown->getValue(), 0.f);
    p.click(80, 101);
    EXPECT_EQ(upDown->getValue(), 1.f);
}

struct FaderPanel : Panel {
    CVerticalSlider* fader;
    CHorizontalSlider* across;
    FaderPanel()
    {
        CBitmap* track = SolidBitmap(18, 80, CColor(10, 10, 10, 255));
        CBitmap* handle = SolidBitmap(18, 25, kHandle);
        // The two limits are positions of the handle's top edge: 37 to 92 is 55 pixels of travel,
        // the track's 80 less the handle's 25.
        fader = new CVerticalSlider(CRect(47, 37, 65, 117), &recorder, 2, 37, 92, handle, track,
                                    CPoint(0, 0), kBottom);
        CBitmap* wide = SolidBitmap(85, 19, CColor(10, 10, 10, 255));
        CBitmap* knob = SolidBitmap(31, 18, kHandle);
        // Here the limits are left edges: 51 to 105 gives 54 pixels, 85 less 31.
        across = new CHorizontalSlider(CRect(51, 228, 136, 247), &recorder, 5, 51, 105, knob, wide,
                                       CPoint(0, 0), kLeft);
        for (CBitmap* b : {track, handle, wide, knob})
            b->forget();
        frame->addView(fader);
        frame->addView(across);
    }
};

TEST(Sliders, HandlePositionsArePanelCoordinates)
{
    FaderPanel p;
    struct Case {
        float value;
        CCoord top, left;
    };
    // Vertical: minimum at the bottom (top edge 92), maximum at 37.
    // Horizontal: minimum at the left (51), maximum at 105.
    const Case cases[] = {{0.f, 92, 51}, {1.f, 37, 105}, {0.2f, 81, 61.8}};
    for (const Case& c : cases) {
        p.fader->setValue(c.value);
        p.across->setValue(c.value);
        EXPECT_EQ(p.fader->getHandleRect(), CRect(47, c.top, 65, c.top + 25)) << c.value;
        // The handle sits on whole pixels, so 61.8 is expected as 62.
        CCoord left = std::floor(c.left + 0.5);
        EXPECT_EQ(p.across->getHandleRect(), CRect(left, 228, left + 31, 246)) << c.value;
    }
    p.fader->setValue(0.f);
    p.frame->render();
    // With its top at 92 the handle covers rows 92 to 116; row 91 above it still shows the track.
    EXPECT_EQ(p.pixel(50, 92), kHandle);
    EXPECT_EQ(p.pixel(50, 116), kHandle);
    EXPECT_NE(p.pixel(50, 91), kHandle);
}

TEST(Sliders, DragTheHandleOrJumpItToThePress)
{
    FaderPanel p;
    p.fader->setValue(0.f);   // handle 92 to 117
    // The press is 8 pixels below the handle's top, and that distance is kept: at row 89 the top
    // is at 81, giving (92 - 81) / 55 = 0.2.
    p.down(55, 100);          // on the handle: it keeps its grip
    p.move(55, 89);           // 11 up of the 55 of travel
    EXPECT_NEAR(p.fader->getValue(), 0.2f, 1e-6);
    p.up(55, 89);
    // The handle now covers 81 to 106, so this press misses it. Centring it on 49.5 puts its top
    // at 37, the maximum.
    p.click(55, 37 + 12.5);   // off the handle: its centre comes to the press
    EXPECT_NEAR(p.fader->getValue(), 1.f, 1e-6);
    EXPECT_EQ(p.recorder.events.front(), "begin 2");
    EXPECT_EQ(p.recorder.events.back(), "end 2");

    p.across->setValue(0.f);
    p.down(60, 235);
    p.move(87, 235);   // 27 of 54
    EXPECT_NEAR(p.across->getValue(), 0.5f, 1e-6);
    p.up(87, 235);
}

// Rows lit in a vertical meter's column x, counted from the bottom.
int LitRows(Panel& p, int x, int top, int bottom, CColor on)
{
    // The count stops at the first row of another colour, so a gap in the lit part would show as a
    // lower number.
    int n = 0;
    for (int y = bottom - 1; y >= top && p.pixel(x, y) == on; --y)
        ++n;
    return n;
}

TEST(VuMeter, FallsByItsDecreaseStepAndRisesAtOnce)
{
    Panel p;
    const CColor on(0, 255, 0, 255), off(0, 40, 0, 255);
    CBitmap* onBitmap = SolidBitmap(6, 100, on);
    CBitmap* offBitmap = SolidBitmap(6, 100, off);
    auto* meter = new CVuMeter(CRect(10, 100, 16, 200), onBitmap, offBitmap, 10, kVertical);
    onBitmap->forget();
    offBitmap->forget();
    p.frame->addView(meter);
    // Ten LEDs on 100 rows make 10 rows for each, so the counts below are multiples of 10.
    meter->setValue(0.5f);
    // It starts from a full shown level and falls 0.1 per redraw.
    const int expected[] = {90, 80, 70, 60, 50, 50};
    for (int lit : expected) {
        p.frame->idle();
        EXPECT_EQ(LitRows(p, 12, 100, 200, on), lit);
    }
    EXPECT_EQ(p.pixel(12, 149), off);
    // While it was falling the meter stayed dirty, which is what made idle draw it again each
    // time; it is clean once the level has arrived.
    EXPECT_FALSE(meter->isDirty());
    // 0.84 of ten LEDs is 8.4, and only the 8 full ones light.
    meter->setValue(0.84f);   // up at once, to whole LEDs
    p.frame->idle();
    EXPECT_EQ(LitRows(p, 12, 100, 200, on), 80);
    // A step of the whole range lets the level drop to 0 in a single redraw.
    meter->setDecreaseStepValue(1.f);
    meter->setValue(0.f);
    p.frame->idle();
    EXPECT_EQ(LitRows(p, 12, 100, 200, on), 0);
    meter->setValue(kNaN);   // the minimum
    p.frame->idle();
    EXPECT_EQ(meter->getValue(), 0.f);
}

TEST(VuMeter, HorizontalLightsFromTheLeftAndNoLedsCountAsOne)
{
    Panel p;
    const CColor on(255, 255, 0, 255);
    CBitmap* onBitmap = SolidBitmap(72, 26, on);
    auto* bar = new CVuMeter(CRect(94, 77, 166, 103), onBitmap, nullptr, 12, kHorizontal);
    auto* lamp = new CVuMeter(CRect(0, 0, 10, 10), onBitmap, nullptr, 0, kVertical);
    onBitmap->forget();
    p.frame->addView(bar);
    p.frame->addView(lamp);
    EXPECT_EQ(lamp->getNbLed(), 1);
    // Shown levels start full, so without the larger step one render would still show the bar near
    // its top instead of at 0.5.
    bar->setDecreaseStepValue(1.f);
    lamp->setDecreaseStepValue(1.f);
    bar->setValue(0.5f);
    lamp->setValue(1.f);
    p.frame->render();
    EXPECT_EQ(p.pixel(94, 90), on);
    EXPECT_EQ(p.pixel(129, 90), on);    // 6 of 12 LEDs: 36 pixels
    // No bitmap was given for the unlit part, so the lit colour simply has to end after pixel 129.
    EXPECT_NE(p.pixel(130, 90), on);
    EXPECT_EQ(p.pixel(5, 5), on);
}

// A full-panel view that reports a left click to its listener, as the
// about view does.
struct Cover : CControl {
    // There is no listener yet: the cover and the splash screen refer to each other, so the test
    // connects this side once both exist.
    explicit Cover(CBitmap* picture) : CControl(CRect(0, 0, 185, 320), nullptr, 0, picture) {}
    CMouseEventResult onMouseDown(CPoint&, const CButtonState& buttons) override
    {
        if (buttons.getButtonState() != kLButton)
            return kMouseEventNotHandled;
        if (listener)
            listener->valueChanged(this);
        // The listener may have taken this view out of the frame during the call above, so nothing
        // of the view is used after it.
        return kMouseDownEventHandledButDontNeedMovedOrUpEvents;
    }
};

// Closes the about box when the splash screen reports 0, removing the cover
// while its own press is being handled.
struct AboutEditor : CControlListener {
    CFrame* frame = nullptr;
    CView* cover = nullptr;
    int closed = 0;
    void valueChanged(CControl* c) override
    {
        // Opening sets the splash screen's value to 1, which must not close the box; only a report
        // of 0 does.
        if (c->getTag() == 36 && c->getValue() == 0.f) {
            frame->removeView(cover, true);
            ++closed;
        }
    }
};

TEST(SplashScreen, ModalViewCoversThePanelAndTakesEveryClick)
{
    KnobPanel p;
    p.knob->setValue(0.5f);
    const CColor paper(200, 190, 150, 255);
    CBitmap* picture = SolidBitmap(185, 320, paper);
    auto* cover = new Cover(picture);
    picture->forget();
    AboutEditor editor;
    editor.frame = p.frame;
    editor.cover = cover;
    auto* splash = new CSplashScreen(CRect(0, 0, 185, 320), &editor, 36, cover);
    // This closes the chain: a left click on the cover calls the splash screen, which sets its
    // value to 0 and reports to the editor, which removes the cover.
    cover->setListener(splash);

    p.frame->setModalView(cover);
    CPoint corner(0, 0);
    // The splash screen was never added to the frame, so it is pressed directly.
    splash->onMouseDown(corner, CButtonState(kLButton));
    EXPECT_EQ(splash->getValue(), 1.f);
    p.frame->idle();
    for (auto xy : {std::make_pair(0, 0), std::make_pair(26, 70), std::make_pair(184, 319)})
        EXPECT_EQ(p.pixel(xy.first, xy.second), paper);

    p.click(26, 70, kRButton);   // over the knob: neither it nor the cover takes it
    p.down(26, 70);
    // The press before this has already closed the box. If the rest of the drag reached the knob,
    // 60 pixels up would raise it by 0.3.
    p.move(26, 10);
    p.up(26, 10);
    EXPECT_EQ(p.knob->getValue(), 0.5f);
    EXPECT_EQ(editor.closed, 1);   // the left click closed the box
    EXPECT_EQ(splash->getValue(), 0.f);
    EXPECT_EQ(p.frame->getModalView(), nullptr);
    // Removing the cover must also invalidate what lay under it, or this idle would leave the
    // picture on the panel.
    p.frame->idle();
    EXPECT_NE(p.pixel(26, 70), paper);
    splash->forget();   // drops the splash screen's reference: the cover goes
}

TEST(TextLabel, DrawsItsTextWithShadowAndKeepsACopy)
{
    Panel p;
    BlockAtlas blocks;
    CFontDesc font("Sans", 11, 0, &blocks.atlas);
    auto* label = new CTextLabel(CRect(16, 126, 168, 143), nullptr, nullptr, k3DIn | kShadowText);
    label->setFont(&font);
    // With alpha 0 the background is not painted, so pixels beside the text keep the frame's
    // black.
    label->setBackColor(CColor(49, 49, 49, 0));
    label->setFontColor(kWhiteCColor);
    label->setShadowColor(CColor(255, 0, 0, 255));
    label->setHoriAlign(kLeftText);
    p.frame->addView(label);
    std::string text = "Effect On";
    label->setText(text.c_str());
    // Overwriting the caller's string shows that the label does not merely point to it.
    text = "changed";
    EXPECT_STREQ(label->getText(), "Effect On");
    p.frame->render();
    // Text from x = 16 + 2; baseline 126 + (17 - 9) / 2 + 7 = 137, ink 130 to 136.
    EXPECT_EQ(p.pixel(18, 130), kWhiteCColor);
    // The first block covers columns 18 to 22 and rows 130 to 136, and its shadow 19 to 23 and 131
    // to 137. This corner belongs to the shadow alone.
    EXPECT_EQ(p.pixel(23, 137), CColor(255, 0, 0, 255));   // the shadow, one down and right
    EXPECT_EQ(p.pixel(17, 130), kBlackCColor);
    // Cleared so that the checks below show only what setText itself does.
    label->setDirty(false);
    label->setText("Effect On");
    EXPECT_FALSE(label->isDirty());   // an unchanged text changes nothing
    // Null counts as the empty text, which differs from the one shown and so makes the label
    // dirty.
    label->setText(nullptr);
    EXPECT_STREQ(label->getText(), "");
    EXPECT_TRUE(label->isDirty());
}

} // namespace
