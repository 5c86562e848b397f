/*
 * Moves pixels between PNG bytes, straight RGBA and the premultiplied RGBA that CBitmap keeps for
 * blending. A resource bitmap goes through DecodePng to setStraightPixels; one made from memory
 * enters at setStraightPixels directly. On the way out, WritePngFile takes straight pixels from a
 * draw context and passes them through EncodePng to disk. Failures come back as false, an empty
 * vector or an unloaded bitmap.
 */
#include "platform/vstgui/Bitmap.h"

#include "platform/vstgui/DrawContext.h"
#include "resources/Resources.h"

#include <cstdio>
#include <cstring>
#include <limits>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb/stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

bool DecodePng(const unsigned char* data, size_t size, int* width, int* height,
               std::vector<uint8_t>* rgba)
{
    // stb_image takes the length as an int, so a larger size is turned away before the cast could
    // wrap it.
    if (!data || size == 0 || size > size_t(std::numeric_limits<int>::max()))
        return false;
    int w = 0, h = 0, channels = 0;
    unsigned char* decoded = stbi_load_from_memory(data, int(size), &w, &h, &channels, 4);
    if (!decoded)
        return false;
    bool ok = w > 0 && h > 0;
    if (ok) {
        rgba->assign(decoded, decoded + size_t(w) * size_t(h) * 4);
        *width = w;
        *height = h;
    }
    stbi_image_free(decoded);
    return ok;
}

namespace {
void AppendBytes(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}
} // namespace

std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgba)
{
    std::vector<uint8_t> out;
    if (!rgba || width <= 0 || height <= 0)
        return out;
    if (!stbi_write_png_to_func(AppendBytes, &out, width, height, 4, rgba, width * 4))
        out.clear();
    return out;
}

bool WritePngFile(const std::string& path, const CDrawContext& image)
{
    std::vector<uint8_t> straight = image.getStraightPixels();
    std::vector<uint8_t> png = EncodePng(image.getWidth(), image.getHeight(), straight.data());
    // The file is opened only once the PNG is complete, so a failed encode does not truncate an
    // existing file.
    if (png.empty())
        return false;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose stands first so that the file is closed even after a short write; it can also fail
    // itself while flushing buffered bytes.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

CBitmap::CBitmap(const CResourceDescription& desc) : resourceId(desc.getId())
{
    brv::ResourceData data = brv::FindBitmapResource(desc.getId());
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (DecodePng(data.data, data.size, &w, &h, &rgba))
        setStraightPixels(w, h, rgba.data());
}

CBitmap::CBitmap(int32_t w, int32_t h, const uint8_t* rgba)
{
    if (rgba && w > 0 && h > 0)
        setStraightPixels(w, h, rgba);
}

void CBitmap::setStraightPixels(int32_t w, int32_t h, const uint8_t* rgba)
{
    width = w;
    height = h;
    pixels.resize(size_t(w) * size_t(h) * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        unsigned a = rgba[i + 3];
        // Adding 127 rounds to the nearest: 201 at alpha 128 gives 25855 / 255 = 101, where plain
        // division would give 100.
        for (int c = 0; c < 3; ++c)
            pixels[i + c] = uint8_t((rgba[i + c] * a + 127) / 255);
        pixels[i + 3] = uint8_t(a);
    }
}

void CBitmap::draw(CDrawContext* context, const CRect& rect, const CPoint& offset, float alpha)
{
    if (context && isLoaded())
        context->blit(pixels.data(), width, height, rect, offset, alpha);
}
