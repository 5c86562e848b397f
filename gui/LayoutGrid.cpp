/*
 * Copies a constant table of numbered panel places into a map when the grid is built, and answers
 * lookups from that map. Nothing changes the map afterwards, so a returned reference stays good
 * for the grid's lifetime.
 */
#include "gui/LayoutGrid.h"

namespace {

// A table row. Entry 11 gives all four edges and so a field of 152 by 17 pixels (168 - 16 by 143 -
// 126), while entry 0 gives just the corner at 12, 278.
struct Entry {
    int32_t number;
    CLayoutRect rect;
};

// In insertion order; the order has no effect on lookups.
const Entry kEntries[] = {
    {0, {12, 278, 0, 0}},    // footswitch
    {1, {4, 58, 0, 0}},      // common knob row
    {2, {48, 58, 0, 0}},
    {3, {92, 58, 0, 0}},
    {4, {136, 58, 0, 0}},
    {5, {48, 41, 0, 0}},     // raised middle knobs
    {6, {92, 41, 0, 0}},
    {11, {16, 126, 168, 143}}, // display
    {14, {85, 259, 0, 0}},   // LED
    {15, {119, 259, 0, 0}},  // note-value menu
    {16, {117, 2, 0, 0}},
    {17, {119, 152, 0, 0}},  // preset menu
    {18, {66, 152, 0, 0}},   // store menu
    {19, {13, 152, 0, 0}},   // options menu
    {20, {13, 259, 0, 0}},   // tap switch
    {21, {40, 152, 0, 0}},   // compare button
    {22, {74, 98, 0, 0}},
    {7, {5, 40, 0, 0}},      // large-knob row
    {8, {66, 40, 0, 0}},
    {9, {117, 40, 0, 0}},
    {10, {70, 58, 0, 0}},
    {23, {17, 33, 0, 0}},
    {24, {18, 0, 0, 0}},
    {25, {71, 62, 0, 0}},
    {26, {100, 62, 0, 0}},
    {27, {25, 231, 0, 0}},
    {28, {25, 231, 0, 0}},
    {29, {31, 40, 0, 0}},
    {30, {48, 95, 0, 0}},
    {31, {131, 42, 0, 0}},
    {32, {6, 176, 0, 0}},
    {33, {14, 188, 0, 0}},
    {34, {21, 188, 0, 0}},
    {35, {158, 188, 0, 0}},
    {36, {165, 188, 0, 0}},
    {37, {12, 259, 0, 0}},
    {38, {88, 30, 0, 0}},
    {39, {119, 259, 0, 0}},
    {40, {13, 259, 0, 0}},
    {41, {47, 37, 0, 0}},
    {42, {51, 228, 0, 0}},
    {43, {13, 259, 0, 0}},
    {44, {42, 109, 90, 129}},
    {47, {10, 30, 0, 0}},
    {46, {124, 30, 0, 0}},
    {45, {69, 30, 0, 0}},
    {48, {90, 112, 150, 126}},
    {49, {18, 103, 43, 113}},
    {50, {139, 103, 164, 113}},
    {51, {17, 77, 0, 0}},
    {54, {119, 52, 0, 0}},
    {52, {126, 127, 0, 0}},  // preset-name buttons
    {53, {146, 127, 0, 0}},
    {12, {16, 126, 120, 143}}, // preset-name entry
    {13, {16, 126, 120, 143}},
};

} // namespace

CLayoutGrid::CLayoutGrid()
{
    // emplace keeps the first rectangle of a number, so a second row with the same number would be
    // ignored without notice.
    for (const Entry& e : kEntries)
        rects.emplace(e.number, e.rect);
}

const CLayoutRect& CLayoutGrid::getLayoutRect(int32_t entry) const
{
    // An unknown number yields the member notFound, not a temporary, because the result is a
    // reference.
    auto it = rects.find(entry);
    return it == rects.end() ? notFound : it->second;
}
