#pragma once
// The generated tables behind the lookups of Resources.h (tools/artwork
// writes them, sorted by id).
#include "resources/Resources.h"

namespace brv {

struct BitmapEntry {
    int32_t id;
    ResourceData data;
};

extern const BitmapEntry kBitmapTable[];
extern const size_t kBitmapTableSize;
extern const GlyphAtlas kAtlasTable[];
extern const size_t kAtlasTableSize;

} // namespace brv
