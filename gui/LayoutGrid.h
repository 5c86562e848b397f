#pragma once
#include <cstdint>
#include <map>

// One numbered place on the 185 x 320 panel, in panel pixels (origin top-left,
// y downwards). With right and bottom both 0 it is a position only, and the
// control placed there takes its size from its bitmap.
struct CLayoutRect {
    int32_t left, top, right, bottom;
};

// The fixed table of places that the common frame and every pedal panel take
// their controls' positions from. Entry numbers are not control tags.
class CLayoutGrid {
public:
    CLayoutGrid();

    // The entry's rectangle, or an all-zero one for a number without an entry;
    // valid as long as the grid.
    const CLayoutRect& getLayoutRect(int32_t entry) const;

private:
    CLayoutRect notFound = {0, 0, 0, 0};
    std::map<int32_t, CLayoutRect> rects;
};
