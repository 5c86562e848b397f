// The about box: which clicks close it, and where its three lines are drawn.
#include "gui/AboutView.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Exercises the about view without a window: clicks go straight to its mouse handler with a
// listener that counts the reports, and drawing goes into an off-screen context whose pixels are
// then searched. Each test makes its own view and releases it with forget, while the fixture holds
// its own reference to the picture until the test ends. The picture is plain white and the text
// black, so a dark pixel can only come from text.
struct Recorder : CControlListener {
    int calls = 0;
    void valueChanged(CControl*) override { ++calls; }
};

CBitmap* Picture()
{
    std::vector<uint8_t> px(185 * 320 * 4, 255);   // white, opaque
    return new CBitmap(185, 320, px.data());
}

// Rows 0..319 that hold a dark text pixel.
std::vector<bool> InkedRows(const CDrawContext& image)
{
    // Red alone tells text from picture, since both colours are neutral. A row counts from one
    // pixel darker than half, so faint smoothed edges do not widen a line.
    std::vector<bool> rows(320, false);
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 185; ++x)
            if (image.getPixel(x, y).red < 128)
                rows[size_t(y)] = true;
    return rows;
}

// The range is half open: 190 to 204 and 204 to 218 share no row, so one line's ink cannot satisfy
// the check of the next.
bool AnyIn(const std::vector<bool>& rows, int from, int to)
{
    for (int y = from; y < to; ++y)
        if (rows[size_t(y)])
            return true;
    return false;
}

class AboutViewTest : public ::testing::Test {
protected:
    AboutViewTest() : picture(Picture()) {}
    ~AboutViewTest() override { picture->forget(); }

    // As the about command sets it up.
    CAboutView* make(CControlListener* listener)
    {
        // The last point starts the text at row 190. The caller owns the returned view and must
        // call forget on it.
        auto* view = new CAboutView(CRect(0, 0, 185, 320), listener, picture, CPoint(0, 0), CPoint(0, 190));
        view->setNameAndVersion("Brolvane Pedals", "1.0.7.3");
        view->setFont(kNormalFontSmall);
        view->setTextColor(kBlackCColor);
        return view;
    }

    CBitmap* picture;
    Recorder listener;
};

TEST_F(AboutViewTest, OnlyALeftClickAloneClosesIt)
{
    CAboutView* view = make(&listener);
    CPoint where(90, 100);
    struct Case {
        int32_t buttons;
        CMouseEventResult result;
        int calls;
    };
    // The counts are running totals, as one listener serves all the cases: the second accepted
    // click brings it to 2, and the refused ones after it must leave it there.
    const Case cases[] = {
        {kLButton, kMouseDownEventHandledButDontNeedMovedOrUpEvents, 1},
        {kLButton | kShift | kDoubleClick, kMouseDownEventHandledButDontNeedMovedOrUpEvents, 2},
        {kRButton, kMouseEventNotHandled, 2},
        {kLButton | kRButton, kMouseEventNotHandled, 2},
        {kMButton, kMouseEventNotHandled, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view->onMouseDown(where, c.buttons), c.result) << c.buttons;
        EXPECT_EQ(listener.calls, c.calls) << c.buttons;
    }
    view->forget();

    // With no listener there is nobody to report to, yet the click still counts as handled.
    CAboutView* alone = make(nullptr);
    EXPECT_EQ(alone->onMouseDown(where, kLButton), kMouseDownEventHandledButDontNeedMovedOrUpEvents);
    alone->forget();
}

TEST_F(AboutViewTest, ThreeCentredLinesFourteenPixelsApartOverThePicture)
{
    CAboutView* view = make(&listener);
    CDrawContext image(185, 320);
    view->draw(&image);
    EXPECT_EQ(image.getPixel(5, 5), kWhiteCColor);   // the picture
    std::vector<bool> rows = InkedRows(image);
    EXPECT_FALSE(AnyIn(rows, 0, 190));
    EXPECT_TRUE(AnyIn(rows, 190, 204));
    EXPECT_TRUE(AnyIn(rows, 204, 218));
    EXPECT_TRUE(AnyIn(rows, 218, 236));
    EXPECT_FALSE(AnyIn(rows, 236, 320));
    EXPECT_FALSE(view->isDirty());

    // The product line is centred: as much margin left as right.
    int first = 185, last = -1;
    // The bounds start outside the picture, so the first dark pixel replaces both. The last column
    // is 184, so 184 - last is the right margin: ink from 40 to 144 would leave 40 on each side.
    for (int y = 190; y < 203; ++y)
        for (int x = 0; x < 185; ++x)
            if (image.getPixel(x, y).red < 128) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    EXPECT_NEAR(first, 184 - last, 3);

    // With no product name the first line is empty; the version stays put.
    view->setNameAndVersion("", "1.0.7.3");
    CDrawContext again(185, 320);
    view->draw(&again);
    std::vector<bool> emptyName = InkedRows(again);
    EXPECT_FALSE(AnyIn(emptyName, 0, 203));
    // Compares which rows hold ink, not the pixels themselves; a version line that moved up into
    // the free space would differ here.
    for (int y = 204; y < 236; ++y)
        EXPECT_EQ(emptyName[size_t(y)], rows[size_t(y)]) << y;
    view->forget();
}

TEST_F(AboutViewTest, TypeAndCopy)
{
    CAboutView* view = make(&listener);
    EXPECT_TRUE(view->isTypeOf("CAboutView"));
    EXPECT_TRUE(view->isTypeOf("CControl"));
    EXPECT_TRUE(view->isTypeOf("CView"));
    EXPECT_FALSE(view->isTypeOf("CSplashScreen"));

    auto* copy = static_cast<CAboutView*>(view->newCopy());
    CDrawContext a(185, 320), b(185, 320);
    view->draw(&a);
    view->forget();   // the copy keeps the picture
    // Drawn only after the original has gone, so the copy has to hold a reference to the picture
    // itself.
    copy->draw(&b);
    EXPECT_EQ(a.getStraightPixels(), b.getStraightPixels());
    copy->forget();
}

} // namespace
