/*
 * Decodes the built-in bitmaps and glyph atlases with stb_image and judges them by their pixels.
 * Image holds the RGBA bytes that Decode copies out, and the tests compare them with the sizes,
 * frames, colours and glyph cells that the lookup functions report or the panels expect. An
 * assertion on the image's size has to come before pixels are read, because a failed decode leaves
 * none to read. No test depends on another having run.
 */
#include "gui/BitmapIds.h"
#include "resources/Resources.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
    // Pixels lie row by row, four bytes each, with no range check: in an image 15 wide, (7, 23)
    // starts at byte (23 * 15 + 7) * 4 = 1408.
    const unsigned char* at(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

Image Decode(const brv::ResourceData& data)
{
    Image image;
    int channels = 0;
    // The 4 asks for RGBA whatever the file stores, so there is an alpha byte to test even in an
    // opaque image; channels receives the file's own count.
    unsigned char* pixels = stbi_load_from_memory(data.data, int(data.size), &image.width, &image.height, &channels, 4);
    if (pixels) {
        image.rgba.assign(pixels, pixels + size_t(image.width) * image.height * 4);
        stbi_image_free(pixels);
    }
    return image;
}

std::vector<int32_t> AllBitmapIds()
{
    std::vector<int32_t> ids;
    for (const brv::BitmapSpec& spec : brv::kBitmapSpecs)
        ids.push_back(spec.id);
    for (int32_t id = brv::kFirstBackgroundId; id <= brv::kLastBackgroundId; ++id)
        ids.push_back(id);
    return ids;
}

TEST(Bitmaps, EveryIdDecodesAtItsSizeWithSomethingDrawnInEachFrame)
{
    for (int32_t id : AllBitmapIds()) {
        brv::BitmapSpec spec = brv::FindBitmapSpec(id);
        brv::ResourceData data = brv::FindBitmapResource(id);
        // The assertions end the test at the first bad bitmap, since the loops below would index
        // pixels that do not exist.
        ASSERT_NE(data.data, nullptr) << id;
        Image image = Decode(data);
        ASSERT_EQ(image.width, spec.width) << id;
        ASSERT_EQ(image.height, spec.height) << id;
        // Frames are stacked top to bottom at equal height: 150 rows in 10 frames give 15 each,
        // and frame 2 covers rows 30 to 44.
        const int frameHeight = spec.height / spec.frames;
        for (int f = 0; f < spec.frames; ++f) {
            int visible = 0;
            for (int y = f * frameHeight; y < (f + 1) * frameHeight; ++y)
                for (int x = 0; x < image.width; ++x)
                    visible += image.at(x, y)[3] > 0;
            EXPECT_GT(visible, 0) << "bitmap " << id << " frame " << f << " is empty";
        }
    }
}

TEST(Bitmaps, IdsWithoutABitmapGiveNothing)
{
    for (int32_t id : {0, -1, 101, 102, 121, 134, 214, 304, 500, 537, 899, 901, INT32_MAX}) {
        brv::ResourceData data = brv::FindBitmapResource(id);
        EXPECT_EQ(data.data, nullptr) << id;
        EXPECT_EQ(data.size, 0u) << id;
    }
}

// The panel is drawn over its background at 1:1: a background must cover the
// whole panel, and each pedal's must look different from every other's.
TEST(Bitmaps, BackgroundsAreOpaqueAndDistinct)
{
    struct Mean {
        double r, g, b;
    };
    std::vector<Mean> means;
    for (int32_t id = brv::kFirstBackgroundId; id <= brv::kLastBackgroundId; ++id) {
        Image image = Decode(brv::FindBitmapResource(id));
        ASSERT_EQ(image.width, brv::kPanelWidth);
        double sum[3] = {0, 0, 0};
        int transparent = 0;
        // The enclosure's face, between the title strip and the display.
        for (int y = 30; y < 120; ++y)
            for (int x = 0; x < image.width; ++x) {
                for (int c = 0; c < 3; ++c)
                    sum[c] += image.at(x, y)[c];
            }
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                transparent += image.at(x, y)[3] != 255;
        EXPECT_EQ(transparent, 0) << "background " << id;
        // The strip has 90 rows, 30 to 119, so the sums become means from 0 to 255.
        const double n = 90.0 * image.width;
        means.push_back({sum[0] / n, sum[1] / n, sum[2] / n});
    }
    for (size_t i = 0; i < means.size(); ++i)
        for (size_t j = i + 1; j < means.size(); ++j) {
            // Distance between the two mean colours: differences of 8, 8 and 4 give sqrt(144) =
            // 12, which is not yet enough.
            double d = std::sqrt(std::pow(means[i].r - means[j].r, 2) + std::pow(means[i].g - means[j].g, 2) +
                                 std::pow(means[i].b - means[j].b, 2));
            EXPECT_GT(d, 12.0) << "backgrounds " << 501 + i << " and " << 501 + j << " look alike";
        }
}

// The frames the panels show: 0 dark red (off), 1 lit red (on), 2 dark amber
// (idle), 3 lit amber (active), 4 dark green, 5 lit green.
TEST(Bitmaps, LedFramesHaveTheirColours)
{
    Image led = Decode(brv::FindBitmapResource(200));
    ASSERT_EQ(led.height, 150);
    // Frames are 15 rows high, so frame 1 is sampled at row 23; the pointer looks into led, which
    // must outlive it.
    auto centre = [&](int frame) { return led.at(7, frame * 15 + 8); };
    auto brightness = [&](int frame) { return centre(frame)[0] + centre(frame)[1] + centre(frame)[2]; };
    // Each even frame here is the dark one of a pair and the next is its lit one; brightness can
    // run from 0 to 765.
    for (int frame : {0, 2, 4})
        EXPECT_GT(brightness(frame + 1), brightness(frame) + 150) << "frame " << frame + 1 << " lit";
    const unsigned char* red = centre(1);
    EXPECT_GT(red[0], 200);
    EXPECT_LT(red[1], 120);
    const unsigned char* amber = centre(3);
    EXPECT_GT(amber[0], 200);
    EXPECT_GT(amber[1], 110);
    // White and grey have equal green and blue, so this keeps them from passing as amber.
    EXPECT_LT(amber[2], amber[1]);
    const unsigned char* green = centre(5);
    EXPECT_GT(green[1], 200);
    EXPECT_LT(green[0], green[1] - 60);
}

struct AtlasCase {
    int size;
    bool bold;
};
const AtlasCase kAtlasCases[] = {{9, false}, {11, false}, {12, false}, {18, false},
                                 {9, true},  {11, true},  {12, true},  {18, true}};

TEST(GlyphAtlases, EverySizeDecodesWithItsGlyphsInside)
{
    for (const AtlasCase& c : kAtlasCases) {
        const brv::GlyphAtlas* atlas = brv::FindGlyphAtlas(c.size, c.bold);
        ASSERT_NE(atlas, nullptr) << c.size;
        EXPECT_EQ(atlas->pixelSize, c.size);
        EXPECT_EQ(atlas->bold, c.bold);
        EXPECT_GT(atlas->ascent, 0);
        EXPECT_GT(atlas->descent, 0);
        // One pixel of slack: ascent 9 with descent 3 still passes at a line height of 11.
        EXPECT_GE(atlas->lineHeight, atlas->ascent + atlas->descent - 1);
        Image image = Decode(atlas->image);
        ASSERT_GT(image.width, 0) << c.size;
        // Every covered pixel belongs to one glyph's cell, and cells do not overlap.
        std::vector<int> owner(size_t(image.width) * image.height, -1);
        for (int i = 0; i < brv::kGlyphCount; ++i) {
            const brv::Glyph& g = atlas->glyphs[i];
            const int codePoint = brv::kFirstGlyph + i;
            // The cell has to lie inside the image before the loop writes to owner, which has one
            // entry per pixel.
            ASSERT_LE(g.x + g.width, image.width) << codePoint;
            ASSERT_LE(g.y + g.height, image.height) << codePoint;
            for (int y = g.y; y < g.y + g.height; ++y)
                for (int x = g.x; x < g.x + g.width; ++x) {
                    int& o = owner[size_t(y) * image.width + x];
                    ASSERT_EQ(o, -1) << "cells of " << o + brv::kFirstGlyph << " and " << codePoint << " overlap";
                    o = i;
                }
            // Code points 127 to 159 are control characters; they keep their places in the table,
            // so an index is always the code point minus kFirstGlyph.
            const bool printable = codePoint < 127 || codePoint >= 160;
            if (!printable) {
                EXPECT_EQ(g.advance + g.width + g.height, 0) << codePoint;
                continue;
            }
            EXPECT_GT(g.advance, 0) << "size " << c.size << " code point " << codePoint;
            // The space and the no-break space move the pen but may have nothing to draw.
            if (codePoint != 32 && codePoint != 160) {
                EXPECT_GT(g.width * g.height, 0) << "size " << c.size << " code point " << codePoint;
            }
        }
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                const unsigned char* p = image.at(x, y);
                if (p[3] == 0)
                    continue;
                ASSERT_NE(owner[size_t(y) * image.width + x], -1) << "stray coverage at " << x << ", " << y;
                ASSERT_EQ(p[0] + p[1] + p[2], 3 * 255) << "glyphs are white";
            }
    }
}

// The sans face is metric-compatible with the face the panels assume: its
// advances are those widths (in 2048ths of the em) at the pixel size, rounded.
TEST(GlyphAtlases, AdvancesFollowTheFaceMetrics)
{
    struct Width {
        char c;
        int units;
    };
    const Width regular[] = {{' ', 569}, {'0', 1139}, {'A', 1366}, {'W', 1933}, {'i', 455}, {'m', 1706}};
    for (int size : {9, 11, 12, 18}) {
        const brv::GlyphAtlas* atlas = brv::FindGlyphAtlas(size);
        ASSERT_NE(atlas, nullptr);
        for (const Width& w : regular) {
            double expected = w.units * size / 2048.0;
            // W at 12 pixels: 1933 * 12 / 2048 = 11.33, so a rounded advance of 11 or 12 passes.
            EXPECT_NEAR(atlas->glyphs[w.c - brv::kFirstGlyph].advance, expected, 1.0)
                << "'" << w.c << "' at " << size;
        }
        // The capital's cell reaches the cap height above the baseline (0.716 em).
        const brv::Glyph& capital = atlas->glyphs['H' - brv::kFirstGlyph];
        EXPECT_NEAR(capital.bearingY, 0.716 * size + 1, 1.5) << size;
    }
}

TEST(GlyphAtlases, SizesWithoutAnAtlasGiveNull)
{
    // 10 lies between two sizes that exist, so a lookup falling back to the nearest atlas would
    // fail here.
    for (int size : {0, -1, 8, 10, 13, 24})
        EXPECT_EQ(brv::FindGlyphAtlas(size), nullptr) << size;
}

} // namespace
