// The bitmap container: what a module decodes, replacing and releasing with
// controls still showing a bitmap, and where a layout entry puts a control.
#include "gui/BitmapIds.h"
#include "gui/StompBoxGUIContainer.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class InspectedContainer : public CBRVStompBoxGUIContainer {
public:
    using CBRVStompBoxGUIContainer::CBRVStompBoxGUIContainer;
    std::set<int32_t> ids() const
    {
        std::set<int32_t> out;
        for (const auto& entry : bitmaps)
            out.insert(entry.first);
        return out;
    }
};

TEST(Container, LoadsNothingUntilAskedThenTheCommonAndThePedalsIds)
{
    const std::set<int32_t> common = {100, 200, 300, 302, 103, 104, 113, 114,
                                      105, 106, 107, 133, 119, 120, 900};
    struct Case {
        int effectId;
        std::set<int32_t> extra;
    };
    const Case cases[] = {
        {180, {111, 112, 108, 301, 303, 320}},   // tremolo
        {60, {}},                                // expander gate
        {100, {400, 301, 303, 203, 202}},        // level control
        {7, {}},                                 // no such pedal: the common ids alone
    };
    for (const Case& c : cases) {
        InspectedContainer container(c.effectId);
        EXPECT_TRUE(container.ids().empty());
        container.loadBitmaps();
        std::set<int32_t> expected = common;
        expected.insert(c.extra.begin(), c.extra.end());
        EXPECT_EQ(container.ids(), expected) << "effect " << c.effectId;
    }
}

TEST(Container, TheBundleLoadsEveryPanelBitmapDecodedAtItsSize)
{
    InspectedContainer container;
    container.loadBitmaps();
    std::set<int32_t> ids = container.ids();
    // Every bitmap but the backgrounds is some panel's or the common list's.
    EXPECT_EQ(int(ids.size()), brv::kBitmapSpecCount);
    for (const brv::BitmapSpec& spec : brv::kBitmapSpecs) {
        CBitmap* bitmap = container.getBitmap(spec.id);
        ASSERT_NE(bitmap, nullptr) << spec.id;
        EXPECT_EQ(bitmap->getWidth(), spec.width) << spec.id;
        EXPECT_EQ(bitmap->getHeight(), spec.height) << spec.id;
    }
    EXPECT_EQ(container.getBitmap(501), nullptr);   // backgrounds are the frame's own
    EXPECT_EQ(container.getBitmap(-1), nullptr);
}

TEST(Container, ReplacedOrReleasedBitmapsStayValidForTheirViewers)
{
    CBitmap* shown = nullptr;
    {
        InspectedContainer container(5);
        container.loadBitmaps();
        shown = container.getBitmap(320);
        shown->remember();   // a control showing it
        ASSERT_EQ(shown->getNbReference(), 2);

        EXPECT_EQ(container.loadBitmap(320), 0);
        EXPECT_EQ(container.ids().count(320), 1u);
        EXPECT_NE(container.getBitmap(320), shown);
        EXPECT_EQ(shown->getNbReference(), 1);
        EXPECT_EQ(shown->getWidth(), 45);

        shown->forget();   // the replaced bitmap goes with its last viewer
        shown = container.getBitmap(100);
        shown->remember();
    }
    // The container released its one reference of each; the viewer's is left.
    EXPECT_EQ(shown->getNbReference(), 1);
    EXPECT_EQ(shown->getHeight(), 76);
    shown->forget();
}

TEST(Container, AnUndecodableIdStillGivesAnEmptyBitmap)
{
    InspectedContainer container;
    EXPECT_EQ(container.loadBitmap(4242), 0);
    ASSERT_NE(container.getBitmap(4242), nullptr);
    EXPECT_EQ(container.getBitmap(4242)->getWidth(), 0);
    // Placed there, a control collapses at its layout position.
    EXPECT_EQ(container.placeControl(0, 4242, 2), CRect(12, 278, 12, 278));
}

TEST(Container, ControlsArePlacedFromTheirLayoutEntry)
{
    InspectedContainer container;
    container.loadBitmaps();
    struct Case {
        int32_t entry, bitmap;
        int frames;
        CRect rect;
    };
    const Case cases[] = {
        {0, 100, 2, CRect(12, 278, 173, 316)},     // footswitch
        {14, 200, 10, CRect(85, 259, 100, 274)},   // LED
        {7, 301, 1, CRect(5, 40, 68, 103)},        // large knob
        {11, 100, 2, CRect(16, 126, 168, 143)},    // whole rectangle, bitmap ignored
        {11, -5, 1, CRect(16, 126, 168, 143)},
        {99, 300, 1, CRect(0, 0, 45, 45)},         // not in the table: top-left corner
        {15, 999, 1, CRect(119, 259, 119, 259)},   // never loaded
    };
    for (const Case& c : cases)
        EXPECT_EQ(container.placeControl(c.entry, c.bitmap, c.frames), c.rect) << "entry " << c.entry;
}

} // namespace
