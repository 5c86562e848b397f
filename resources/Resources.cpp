/*
 * Finds bitmaps by binary search, which needs their table sorted by id, and atlases by a scan for
 * an exact match.
 */
#include "resources/ResourceTables.h"

#include <algorithm>

namespace brv {

ResourceData FindBitmapResource(int32_t id)
{
    const BitmapEntry* end = kBitmapTable + kBitmapTableSize;
    const BitmapEntry* it =
        std::lower_bound(kBitmapTable, end, id, [](const BitmapEntry& e, int32_t key) { return e.id < key; });
    // For an absent id the search stops at the next larger one or at the end.
    if (it == end || it->id != id)
        return {nullptr, 0};
    return it->data;
}

const GlyphAtlas* FindGlyphAtlas(int pixelSize, bool bold)
{
    for (size_t i = 0; i < kAtlasTableSize; ++i)
        if (kAtlasTable[i].pixelSize == pixelSize && kAtlasTable[i].bold == bold)
            return &kAtlasTable[i];
    return nullptr;
}

} // namespace brv
