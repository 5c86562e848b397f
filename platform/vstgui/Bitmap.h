#pragma once
// Reference counting shared by views and bitmaps, and the bitmaps themselves:
// PNG resources decoded once, or pixels made in memory.
#include "platform/vstgui/Geometry.h"

#include <cstdint>
#include <string>
#include <vector>

class CDrawContext;

// An object created with one reference. remember adds one, forget drops one
// and deletes the object with the last.
class CReferenceCounter {
public:
    CReferenceCounter() = default;
    CReferenceCounter(const CReferenceCounter&) : nbReference(1) {}
    CReferenceCounter& operator=(const CReferenceCounter&) { return *this; }
    virtual ~CReferenceCounter() = default;

    void remember() { ++nbReference; }
    void forget()
    {
        if (--nbReference == 0)
            delete this;
    }
    int32_t getNbReference() const { return nbReference; }

private:
    int32_t nbReference = 1;
};

// Names an embedded bitmap by its integer resource id.
class CResourceDescription {
public:
    explicit CResourceDescription(int32_t id) : id(id) {}
    int32_t getId() const { return id; }

private:
    int32_t id;
};

class CBitmap : public CReferenceCounter {
public:
    // The embedded PNG with that id. A missing or undecodable one is 0 x 0
    // and draws nothing.
    explicit CBitmap(const CResourceDescription& desc);
    // width x height straight RGBA pixels (copied); 0 x 0 when rgba is null
    // or a size is not positive.
    CBitmap(int32_t width, int32_t height, const uint8_t* rgba);

    CCoord getWidth() const { return width; }
    CCoord getHeight() const { return height; }
    bool isLoaded() const { return width > 0; }
    // The resource id, or -1 for a bitmap made from pixels.
    int32_t getResourceId() const { return resourceId; }

    // Blends the part of the bitmap that starts at `offset` into rect, 1:1,
    // with its opacity scaled by alpha (0 to 1).
    void draw(CDrawContext* context, const CRect& rect, const CPoint& offset = CPoint(0, 0),
              float alpha = 1.f);

    // Premultiplied RGBA rows.
    const uint8_t* getPixels() const { return pixels.data(); }

private:
    void setStraightPixels(int32_t w, int32_t h, const uint8_t* rgba);

    int32_t width = 0, height = 0;
    int32_t resourceId = -1;
    std::vector<uint8_t> pixels;
};

// Decodes PNG bytes to straight RGBA; false (and nothing written) when they
// are no PNG the decoder reads.
bool DecodePng(const unsigned char* data, size_t size, int* width, int* height,
               std::vector<uint8_t>* rgba);
// PNG of width x height straight RGBA pixels: the file bytes, or empty.
std::vector<uint8_t> EncodePng(int width, int height, const uint8_t* rgba);
// Writes an image as a PNG file; false when it cannot.
bool WritePngFile(const std::string& path, const CDrawContext& image);
