#pragma once
// Drawing helpers of the artwork tool: cairo surfaces, the two fixed font
// files, PNG encoding and the shapes that many bitmaps share.
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

namespace art {

struct Rgb {
    double r, g, b;
};

Rgb Mix(Rgb a, Rgb b, double t);
Rgb Shade(Rgb c, double factor);   // < 1 darker, > 1 lighter (towards white)

// An ARGB image being drawn; frames are stacked vertically.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    cairo_t* cr() const { return context; }
    cairo_surface_t* surface() const { return target; }
    int width() const { return w; }
    int height() const { return h; }
    std::vector<unsigned char> png() const;

private:
    int w, h;
    cairo_surface_t* target;
    cairo_t* context;
};

// Loads the regular and bold face from the given font files; every text of the
// artwork is drawn with them, whatever fonts the machine has configured.
void LoadFonts(const std::string& regularPath, const std::string& boldPath);
void ReleaseFonts();
cairo_font_face_t* Face(bool bold);
// Sets the face, size and the fixed rasterising options on the context.
void UseFont(cairo_t* cr, double pixelSize, bool bold);

void SetColor(cairo_t* cr, Rgb c, double alpha = 1.0);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r);
// Text centred horizontally on cx with its baseline at y.
void CenteredText(cairo_t* cr, const std::string& text, double cx, double y);
double TextWidth(cairo_t* cr, const std::string& text);
// The largest size up to maxSize at which the text fits maxWidth.
double FittingSize(cairo_t* cr, const std::string& text, bool bold, double maxSize, double maxWidth);

// A screw head with a slot at angle (radians).
void Screw(cairo_t* cr, double cx, double cy, double r, double angle);
// A round lamp; lit draws its glow, dark a dim lens.
void Lamp(cairo_t* cr, double cx, double cy, double r, Rgb color, bool lit);
// A rectangular lamp segment.
void LampBar(cairo_t* cr, double x, double y, double w, double h, Rgb color, bool lit);
// A knob seen from above with its pointer at angle (radians, 0 = up,
// clockwise); withPointer false draws the body only.
void KnobBody(cairo_t* cr, double cx, double cy, double r, bool withPointer, double angle);
// A push button face with a label; pressed sinks it.
void ButtonFace(cairo_t* cr, double x, double y, double w, double h, const std::string& label,
                Rgb face, Rgb text, bool pressed, double fontSize = 9);

// Deterministic pseudo-random numbers for textures.
class Noise {
public:
    explicit Noise(uint32_t seed) : state(seed ? seed : 1u) {}
    double next();   // in [0, 1)
private:
    uint32_t state;
};

} // namespace art
