/*
 * Wraps cairo for drawing bitmaps: an image surface with its context, two fonts read from files,
 * and helpers that draw text and shapes on a given context. The fonts live in file-level arrays,
 * so LoadFonts has to run before text is measured or drawn, and ReleaseFonts after the last canvas
 * is gone. Drawing goes through cr(), and png() then encodes the surface into bytes. TextWidth and
 * CenteredText work with the font last set on the context, so UseFont comes before them. A font
 * that does not load or a PNG that does not encode ends the process with exit code 1.
 */
#include "tools/artwork/Canvas.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace art {

namespace {

FT_Library library = nullptr;
// Index 0 is the regular face and 1 the bold one, the order in which LoadFonts fills both arrays
// and Face reads them.
FT_Face ftFaces[2] = {nullptr, nullptr};
cairo_font_face_t* faces[2] = {nullptr, nullptr};

// The PNG writer calls this repeatedly with pieces of the encoded stream; closure is the vector
// that png() passes in. Any status other than success would stop the encoding.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length)
{
    auto* out = static_cast<std::vector<unsigned char>*>(closure);
    out->insert(out->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
}

double Clamp01(double v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

} // namespace

// Interpolates each channel on its own: t 0 gives a, 1 gives b. t is not limited here, so a value
// outside 0 to 1 runs past the two colours.
Rgb Mix(Rgb a, Rgb b, double t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

Rgb Shade(Rgb c, double factor)
{
    if (factor <= 1)
        return {c.r * factor, c.g * factor, c.b * factor};
    // The part above 1 is the share of white: a channel of 0.24 shaded by 1.35 becomes 0.24 + 0.76
    // * 0.35 = 0.506. From factor 2 on the result is plain white.
    return Mix(c, {1, 1, 1}, Clamp01(factor - 1));
}

// The class declares target before context, so the surface exists when the context is created on
// it. A new surface is fully transparent, and areas never drawn on stay so in the PNG.
Canvas::Canvas(int width, int height)
    : w(width), h(height),
      target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      context(cairo_create(target))
{
    cairo_set_antialias(context, CAIRO_ANTIALIAS_GRAY);
}

Canvas::~Canvas()
{
    cairo_destroy(context);
    cairo_surface_destroy(target);
}

std::vector<unsigned char> Canvas::png() const
{
    cairo_surface_flush(target);
    std::vector<unsigned char> bytes;
    if (cairo_surface_write_to_png_stream(target, AppendBytes, &bytes) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "artwork: PNG encoding failed\n");
        std::exit(1);
    }
    return bytes;
}

void LoadFonts(const std::string& regularPath, const std::string& boldPath)
{
    if (FT_Init_FreeType(&library) != 0) {
        std::fprintf(stderr, "artwork: FreeType does not start\n");
        std::exit(1);
    }
    const std::string* paths[2] = {&regularPath, &boldPath};
    for (int i = 0; i < 2; ++i) {
        if (FT_New_Face(library, paths[i]->c_str(), 0, &ftFaces[i]) != 0) {
            std::fprintf(stderr, "artwork: cannot open font %s\n", paths[i]->c_str());
            std::exit(1);
        }
        // cairo does not take over the FreeType face; it has to stay open for as long as cairo can
        // use the face made from it.
        faces[i] = cairo_ft_font_face_create_for_ft_face(ftFaces[i], 0);
    }
}

// Canvases must be destroyed before this, since cairo's static data may only be reset with no
// cairo objects in use. The library goes last because closing it would also free faces still open
// in it.
void ReleaseFonts()
{
    for (int i = 0; i < 2; ++i) {
        cairo_font_face_destroy(faces[i]);
        faces[i] = nullptr;
    }
    // cairo may keep the faces in its caches until it is reset; only then are
    // the FreeType faces free to go.
    cairo_debug_reset_static_data();
    for (int i = 0; i < 2; ++i) {
        FT_Done_Face(ftFaces[i]);
        ftFaces[i] = nullptr;
    }
    FT_Done_FreeType(library);
    library = nullptr;
}

// Lends the pointer without a new reference, so callers must not destroy it. It is null before
// LoadFonts and after ReleaseFonts.
cairo_font_face_t* Face(bool bold) { return faces[bold ? 1 : 0]; }

void UseFont(cairo_t* cr, double pixelSize, bool bold)
{
    cairo_set_font_face(cr, Face(bold));
    cairo_set_font_size(cr, pixelSize);
    // With hinted metrics, advances and font extents come out as whole pixels, which keeps letters
    // on the pixel grid. The context copies the options, so the local object can be destroyed at
    // once.
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_SLIGHT);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
    cairo_font_options_set_subpixel_order(options, CAIRO_SUBPIXEL_ORDER_DEFAULT);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
}

void SetColor(cairo_t* cr, Rgb c, double alpha)
{
    cairo_set_source_rgba(cr, Clamp01(c.r), Clamp01(c.g), Clamp01(c.b), alpha);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    // Half the shorter side is the largest radius at which the corners do not overlap: a 20 by 6
    // box asked for 5 gets 3 and ends in half circles.
    r = std::fmin(r, std::fmin(w, h) / 2);
    // A current point left by earlier drawing would otherwise be joined to the first arc by a
    // line. The same joining draws the straight sides between the arcs.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

double TextWidth(cairo_t* cr, const std::string& text)
{
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    // The advance, not the inked width, so spaces at either end count.
    return e.x_advance;
}

void CenteredText(cairo_t* cr, const std::string& text, double cx, double y)
{
    // Rounding starts the text on a whole pixel: centre 31 and width 25 give 18.5, so it starts at
    // 19.
    cairo_move_to(cr, std::round(cx - TextWidth(cr, text) / 2), y);
    cairo_show_text(cr, text.c_str());
}

double FittingSize(cairo_t* cr, const std::string& text, bool bold, double maxSize, double maxWidth)
{
    double size = maxSize;
    // Goes down in half-pixel steps and stops at the first size that fits. 6 is the floor and is
    // returned without being measured.
    for (; size > 6; size -= 0.5) {
        UseFont(cr, size, bold);
        if (TextWidth(cr, text) <= maxWidth)
            break;
    }
    return size;
}

void Screw(cairo_t* cr, double cx, double cy, double r, double angle)
{
    // The small inner circle sits up and to the left of the centre, which makes the light seem to
    // come from there.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.4, cy - r * 0.4, r * 0.1, cx, cy, r);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.95, 0.95, 0.95);
    cairo_pattern_add_color_stop_rgb(p, 0.7, 0.62, 0.63, 0.65);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.35, 0.36, 0.38);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill_preserve(cr);
    cairo_pattern_destroy(p);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_set_line_width(cr, 0.6);
    cairo_stroke(cr);
    cairo_save(cr);
    // With the origin moved to the centre, the slot turns around the middle of the head; the
    // restore undoes both changes for later drawing.
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    cairo_rectangle(cr, -r * 0.8, -r * 0.15, r * 1.6, r * 0.3);
    cairo_set_source_rgba(cr, 0.12, 0.12, 0.13, 0.85);
    cairo_fill(cr);
    cairo_restore(cr);
}

void Lamp(cairo_t* cr, double cx, double cy, double r, Rgb color, bool lit)
{
    // Bezel.
    cairo_arc(cr, cx, cy, r + 1.2, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_fill(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - r * 0.35, cy - r * 0.35, r * 0.05, cx, cy, r);
    if (lit) {
        // The lit core is the colour moved 55 percent towards white, so a red of 0.95, 0.12, 0.08
        // starts at about 0.98, 0.60, 0.59 and reaches its own tone at 0.55 of the way out.
        Rgb core = Shade(color, 1.55);
        cairo_pattern_add_color_stop_rgb(p, 0, core.r, core.g, core.b);
        cairo_pattern_add_color_stop_rgb(p, 0.55, color.r, color.g, color.b);
        Rgb rim = Shade(color, 0.7);
        cairo_pattern_add_color_stop_rgb(p, 1, rim.r, rim.g, rim.b);
    } else {
        Rgb dim = Shade(color, 0.42);
        Rgb rim = Shade(color, 0.2);
        cairo_pattern_add_color_stop_rgb(p, 0, dim.r, dim.g, dim.b);
        cairo_pattern_add_color_stop_rgb(p, 1, rim.r, rim.g, rim.b);
    }
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Highlight on the lens.
    cairo_arc(cr, cx - r * 0.3, cy - r * 0.35, r * 0.3, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 1, 1, lit ? 0.55 : 0.22);
    cairo_fill(cr);
}

void LampBar(cairo_t* cr, double x, double y, double w, double h, Rgb color, bool lit)
{
    RoundedRect(cr, x, y, w, h, 1);
    cairo_pattern_t* p = cairo_pattern_create_linear(x, y, x, y + h);
    Rgb top = lit ? Shade(color, 1.5) : Shade(color, 0.38);
    Rgb mid = lit ? color : Shade(color, 0.28);
    Rgb bottom = lit ? Shade(color, 0.8) : Shade(color, 0.2);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 0.45, mid.r, mid.g, mid.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void KnobBody(cairo_t* cr, double cx, double cy, double r, bool withPointer, double angle)
{
    // Drop shadow.
    cairo_arc(cr, cx + 1, cy + 2, r, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    // Knurled skirt.
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.08, 0.08, 0.09);
    cairo_fill(cr);
    // The count grows with the radius, so ridges stay just under 3 pixels apart at the rim
    // whatever the size: radius 16.5 gives 36, radius 6 gives 13.
    const int ridges = static_cast<int>(r * 2.2);
    cairo_set_line_width(cr, 1.0);
    for (int i = 0; i < ridges; ++i) {
        double a = 2 * M_PI * i / ridges;
        cairo_move_to(cr, cx + std::cos(a) * r * 0.86, cy + std::sin(a) * r * 0.86);
        cairo_line_to(cr, cx + std::cos(a) * r * 0.99, cy + std::sin(a) * r * 0.99);
    }
    cairo_set_source_rgba(cr, 0.45, 0.45, 0.47, 0.7);
    cairo_stroke(cr);
    // Cap with a soft light from the upper left.
    const double cap = r * 0.8;
    cairo_pattern_t* p = cairo_pattern_create_linear(cx - cap, cy - cap, cx + cap, cy + cap);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.36, 0.36, 0.38);
    cairo_pattern_add_color_stop_rgb(p, 0.5, 0.17, 0.17, 0.18);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.07, 0.07, 0.08);
    cairo_arc(cr, cx, cy, cap, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_arc(cr, cx, cy, cap, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0.6, 0.6, 0.62, 0.6);
    cairo_set_line_width(cr, 0.7);
    cairo_stroke(cr);
    if (withPointer) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, angle);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The pointer is drawn straight up and turned by the rotation. Its width is 12 percent of
        // the radius but at least 1.6, so a knob of radius 6 does not get a 0.72 pixel hairline.
        // The restore also takes back the round line cap.
        cairo_set_line_width(cr, std::fmax(1.6, r * 0.12));
        cairo_move_to(cr, 0, -cap * 0.25);
        cairo_line_to(cr, 0, -r * 0.95);
        cairo_set_source_rgb(cr, 0.97, 0.97, 0.95);
        cairo_stroke(cr);
        cairo_restore(cr);
    }
}

void ButtonFace(cairo_t* cr, double x, double y, double w, double h, const std::string& label,
                Rgb face, Rgb text, bool pressed, double fontSize)
{
    RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 2.5);
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
    cairo_fill(cr);
    const double inset = 1.5;
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y, 0, y + h);
    // A raised face is lit from above, light to dark; a pressed one runs from dark to less dark,
    // as if shaded by the upper edge.
    Rgb top = pressed ? Shade(face, 0.6) : Shade(face, 1.35);
    Rgb bottom = pressed ? Shade(face, 0.9) : Shade(face, 0.7);
    cairo_pattern_add_color_stop_rgb(p, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(p, 1, bottom.r, bottom.g, bottom.b);
    RoundedRect(cr, x + inset, y + inset, w - 2 * inset, h - 2 * inset, 2);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    if (!label.empty()) {
        UseFont(cr, fontSize, true);
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        // Centres the span from ascent to descent: height 18 with ascent 9 and descent 2 gives 9 +
        // 3.5 - 0.5 = 12 as the baseline, and 13 when pressed.
        double baseline = std::round(y + h / 2 + (fe.ascent - fe.descent) / 2 - 0.5) + (pressed ? 1 : 0);
        SetColor(cr, text);
        CenteredText(cr, label, x + w / 2 + (pressed ? 0.5 : 0), baseline);
    }
}

double Noise::next()
{
    // The unsigned arithmetic wraps at 32 bits, which is part of the generator: the same seed
    // gives the same sequence on each run.
    state = state * 1664525u + 1013904223u;
    // The lowest bits of such a generator repeat quickly, so they are dropped. The 24 bits left
    // are divided by 2 to the 24th, which keeps the result below 1.
    return (state >> 8) / 16777216.0;
}

} // namespace art
