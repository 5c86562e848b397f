/*
 * Decodes artwork into an id-keyed map that owns one reference per bitmap, and turns layout
 * entries into control rectangles. loadBitmaps has to fill the map first, since placeControl reads
 * image sizes from it. A pointer handed out lasts only while the map, or a reference of the
 * caller's own, holds the bitmap.
 */
#include "gui/StompBoxGUIContainer.h"

#include "gui/BitmapIds.h"

#include <new>

CBRVGUIContainerInterface::~CBRVGUIContainerInterface()
{
    releaseBitmaps();
}

void CBRVGUIContainerInterface::releaseBitmaps()
{
    for (auto& entry : bitmaps)
        entry.second->forget();
    bitmaps.clear();
}

int32_t CBRVGUIContainerInterface::loadBitmap(int32_t id)
{
    auto found = bitmaps.find(id);
    if (found != bitmaps.end()) {
        found->second->forget();
        bitmaps.erase(found);
    }
    CBitmap* bitmap = new (std::nothrow) CBitmap(CResourceDescription(id));
    if (!bitmap)
        return 1;
    bitmaps[id] = bitmap;
    return 0;
}

CBitmap* CBRVGUIContainerInterface::getBitmap(int32_t id) const
{
    auto found = bitmaps.find(id);
    return found == bitmaps.end() ? nullptr : found->second;
}

CBRVStompBoxGUIContainer::CBRVStompBoxGUIContainer(int effectId)
    : layoutGrid(new CLayoutGrid), effectId(effectId)
{
}

CBRVStompBoxGUIContainer::~CBRVStompBoxGUIContainer()
{
    delete layoutGrid;
    layoutGrid = nullptr;
    // Leaves the map empty, so the releaseBitmaps call in the base destructor finds nothing to
    // forget a second time.
    releaseBitmaps();
}

void CBRVStompBoxGUIContainer::loadBitmaps()
{
    for (int32_t id : brv::kCommonBitmapIds)
        loadBitmap(id);
    for (const brv::PanelBitmapIds& panel : brv::kPanelBitmapIds) {
        if (effectId != kAllPanels && panel.effectId != effectId)
            continue;
        for (int i = 0; i < panel.count; ++i) {
            // Panels share ids: the bundle decodes each once.
            if (effectId == kAllPanels && getBitmap(panel.ids[i]))
                continue;
            loadBitmap(panel.ids[i]);
        }
    }
}

CRect CBRVStompBoxGUIContainer::placeControl(int32_t entry, int32_t bitmapId, int frames) const
{
    const CLayoutRect& place = layoutGrid->getLayoutRect(entry);
    CRect rect(place.left, place.top, place.right, place.bottom);
    // Zero right and bottom mark a position entry: left 10, top 20 and a 40 x 120 strip of 3
    // frames give the rectangle 10, 20, 50, 60.
    if (place.right == 0 && place.bottom == 0) {
        const CBitmap* bitmap = getBitmap(bitmapId);
        CCoord width = bitmap ? bitmap->getWidth() : 0;
        CCoord height = bitmap ? bitmap->getHeight() / (frames > 0 ? frames : 1) : 0;
        rect = CRect(place.left, place.top, place.left + width, place.top + height);
    }
    return rect.normalize();
}
