/*
 * Checks the editor's fixed tables against literal values: the rectangle a CLayoutGrid returns for
 * an entry number, and the size and frame count FindBitmapSpec gives for a bitmap id. One test
 * joins the two, adding the size of a bitmap frame to the corner of an entry. The last tests check
 * the bitmap tables for consistency among themselves, such as load lists that name only known
 * bitmaps. Nothing is drawn, and the tests share no state.
 */
#include "gui/BitmapIds.h"
#include "gui/LayoutGrid.h"

#include <gtest/gtest.h>

#include <set>

namespace {

struct GridCase {
    int32_t entry;
    CLayoutRect rect;
};

// Compares the zeros too: an entry that only places a corner has right and bottom 0, so a stray
// size there fails.
bool Equal(const CLayoutRect& a, const CLayoutRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Rows copied from the panel layout table: corners of the table, whole
// rectangles, the last entries inserted and duplicates of other entries.
TEST(LayoutGrid, EntriesAsTabled)
{
    const GridCase cases[] = {
        {0, {12, 278, 0, 0}},    {1, {4, 58, 0, 0}},      {7, {5, 40, 0, 0}},
        {10, {70, 58, 0, 0}},    {11, {16, 126, 168, 143}}, {12, {16, 126, 120, 143}},
        {13, {16, 126, 120, 143}}, {14, {85, 259, 0, 0}}, {24, {18, 0, 0, 0}},
        {27, {25, 231, 0, 0}},   {28, {25, 231, 0, 0}},   {44, {42, 109, 90, 129}},
        {45, {69, 30, 0, 0}},    {47, {10, 30, 0, 0}},    {50, {139, 103, 164, 113}},
        {52, {126, 127, 0, 0}},  {53, {146, 127, 0, 0}},  {54, {119, 52, 0, 0}},
    };
    CLayoutGrid grid;
    for (const GridCase& c : cases) {
        const CLayoutRect& r = grid.getLayoutRect(c.entry);
        EXPECT_TRUE(Equal(r, c.rect)) << "entry " << c.entry << ": " << r.left << ", " << r.top << ", "
                                      << r.right << ", " << r.bottom;
    }
}

TEST(LayoutGrid, EntriesOutsideTheTableAreAllZeroAndStable)
{
    CLayoutGrid grid;
    // 55 is the first number past the table and -1 the first before it; the other two are far out
    // on either side.
    for (int32_t entry : {55, -1, 1000, INT32_MIN}) {
        const CLayoutRect& r = grid.getLayoutRect(entry);
        EXPECT_TRUE(Equal(r, {0, 0, 0, 0})) << entry;
    }
    // Compared by address, not by value: outside numbers share one rectangle, so the loop below
    // can tell a real entry from a missing one whatever its numbers are.
    EXPECT_EQ(&grid.getLayoutRect(55), &grid.getLayoutRect(-1));
    // Every number from 0 to 54 has an entry.
    for (int32_t entry = 0; entry <= 54; ++entry)
        EXPECT_NE(&grid.getLayoutRect(entry), &grid.getLayoutRect(-1)) << entry;
}

TEST(LayoutGrid, FootswitchPlacedFromItsBitmap)
{
    CLayoutGrid grid;
    const CLayoutRect& at = grid.getLayoutRect(0);
    // As a constexpr variable this also requires that the lookup can run at compile time.
    constexpr brv::BitmapSpec footswitch = brv::FindBitmapSpec(100);
    // Entry 0 starts at (12, 278). The bitmap is 161 wide and 76 high in 2 frames, so one frame is
    // 38 high: 12 + 161 = 173 and 278 + 38 = 316.
    EXPECT_EQ(at.left + footswitch.width, 173);
    EXPECT_EQ(at.top + footswitch.height / footswitch.frames, 316);
}

TEST(BitmapIds, SizesAsTabled)
{
    struct SizeCase {
        int32_t id;
        int width, height, frames;
    };
    const SizeCase cases[] = {
        {100, 161, 76, 2}, {107, 26, 30, 2}, {133, 26, 30, 2}, {200, 15, 150, 10}, {204, 6, 26, 1},
        {207, 72, 26, 1},  {213, 55, 38, 1}, {300, 45, 45, 1}, {303, 28, 28, 1},   {320, 45, 225, 5},
        {321, 45, 315, 7}, {322, 45, 270, 6}, {404, 132, 115, 5}, {405, 18, 280, 4}, {453, 31, 18, 1},
        {501, 185, 320, 1}, {536, 185, 320, 1}, {900, 185, 320, 1},
    };
    for (const SizeCase& c : cases) {
        brv::BitmapSpec spec = brv::FindBitmapSpec(c.id);
        EXPECT_EQ(spec.id, c.id);
        EXPECT_EQ(spec.width, c.width) << c.id;
        EXPECT_EQ(spec.height, c.height) << c.id;
        EXPECT_EQ(spec.frames, c.frames) << c.id;
    }
    // An unknown id gives a spec of width 0, the mark the load list test relies on. 500 and 537
    // lie just outside the backgrounds 501 to 536.
    for (int32_t missing : {0, 101, 102, 121, 500, 537, 899, 901, -100})
        EXPECT_EQ(brv::FindBitmapSpec(missing).width, 0) << missing;
}

TEST(BitmapIds, FramesDivideTheHeightAndIdsAreUnique)
{
    std::set<int32_t> seen;
    for (const brv::BitmapSpec& spec : brv::kBitmapSpecs) {
        EXPECT_TRUE(seen.insert(spec.id).second) << spec.id;
        // Fatal, because the next check divides by the frame count.
        ASSERT_GT(spec.frames, 0) << spec.id;
        EXPECT_EQ(spec.height % spec.frames, 0) << spec.id;
    }
}

TEST(BitmapIds, LoadListsNameOnlyBitmapsOfTheTable)
{
    for (int32_t id : brv::kCommonBitmapIds)
        EXPECT_NE(brv::FindBitmapSpec(id).width, 0) << id;
    std::set<int> effectIds;
    for (const brv::PanelBitmapIds& panel : brv::kPanelBitmapIds) {
        // insert reports false for an id already in the set, so a second list for the same pedal
        // fails here.
        EXPECT_TRUE(effectIds.insert(panel.effectId).second) << panel.effectId;
        for (int i = 0; i < panel.count; ++i) {
            int32_t id = panel.ids[i];
            EXPECT_NE(brv::FindBitmapSpec(id).width, 0) << "pedal " << panel.effectId << " id " << id;
            // No panel loads a background: the common frame does that itself.
            EXPECT_FALSE(id >= brv::kFirstBackgroundId && id <= brv::kLastBackgroundId);
        }
    }
    // One list per pedal: effect ids 5 to 180 in steps of 5.
    ASSERT_EQ(effectIds.size(), 36u);
    EXPECT_EQ(*effectIds.begin(), 5);
    EXPECT_EQ(*effectIds.rbegin(), 180);
    // A pedal with nothing of its own to load has a list of count 0, while an unknown effect id
    // has no list and gives null.
    EXPECT_EQ(brv::FindPanelBitmapIds(60)->count, 0);
    EXPECT_EQ(brv::FindPanelBitmapIds(10)->count, 12);
    EXPECT_EQ(brv::FindPanelBitmapIds(7), nullptr);
    // The id is 500 + effect id / 5, so the 36 pedals fill 501 to 536 without gaps.
    EXPECT_EQ(brv::BackgroundId(5), 501);
    EXPECT_EQ(brv::BackgroundId(180), 536);
}

} // namespace
