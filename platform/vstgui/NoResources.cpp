// Stands in for the embedded artwork where a build has none: every bitmap is
// missing (0 x 0) and text draws nothing.
#include "resources/Resources.h"

namespace brv {

ResourceData FindBitmapResource(int32_t)
{
    return ResourceData{nullptr, 0};
}

const GlyphAtlas* FindGlyphAtlas(int, bool)
{
    return nullptr;
}

} // namespace brv
