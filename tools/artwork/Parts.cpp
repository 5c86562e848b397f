/*
 * Draws the control bitmaps of the artwork, chosen by number in DrawPart, the only function here
 * with outside callers. Each drawing function takes its measures partly from the canvas and partly
 * from fixed pixel values, so the caller must create the canvas in the size that the id expects.
 * Bitmaps with several states stack their frames from top to bottom, mostly by dividing the canvas
 * height by the number of frames. The functions build on the shapes and text helpers of Canvas, so
 * the fonts must be loaded before parts with lettering are drawn.
 */
#include "tools/artwork/Parts.h"

#include <cmath>

namespace art {

namespace {

// Channels run from 0 to 1. The dark grey leaves room both ways for ButtonFace, which shades it
// lighter and darker for the raised and pressed look.
const Rgb kButtonFace = {0.24, 0.24, 0.26};
const Rgb kButtonText = {0.86, 0.86, 0.84};
const Rgb kAmber = {1.0, 0.62, 0.1};
const Rgb kRed = {0.95, 0.12, 0.08};
const Rgb kGreen = {0.2, 0.9, 0.25};
const Rgb kBlue = {0.2, 0.5, 1.0};
const Rgb kWhite = {0.95, 0.95, 0.92};

// Knob travel: 300 degrees, from lower left to lower right.
constexpr double kTravel = 300.0 * M_PI / 180.0;

double PositionAngle(int position, int positions)
{
    // Spreads the positions evenly over the travel, both ends included: with 5 positions they
    // stand at -150, -75, 0, 75 and 150 degrees from straight up. A single position would divide
    // by zero, so it gets the middle.
    double t = positions > 1 ? double(position) / (positions - 1) : 0.5;
    return -kTravel / 2 + t * kTravel;
}

// cx and cy lie near the middle of the triangle, not at its tip: size 3 gives a flat top 6 wide at
// cy - 1.5 and a tip at cy + 1.8.
void DownArrow(cairo_t* cr, double cx, double cy, double size, Rgb color)
{
    cairo_move_to(cr, cx - size, cy - size * 0.5);
    cairo_line_to(cr, cx + size, cy - size * 0.5);
    cairo_line_to(cr, cx, cy + size * 0.6);
    cairo_close_path(cr);
    SetColor(cr, color);
    cairo_fill(cr);
}

// A menu button: label left, arrow right.
void MenuButton(Canvas& c, const std::string& label, bool pressed)
{
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    ButtonFace(cr, 0, 0, w, h, "", kButtonFace, kButtonText, pressed);
    // The label is drawn here because ButtonFace can only centre one. Font and colour must be set
    // after ButtonFace, which leaves its own source on the context.
    UseFont(cr, 9, true);
    SetColor(cr, pressed ? kAmber : kButtonText);
    // Label and arrow move one pixel right and down with the pressed face, so they seem to sink
    // with it.
    double shift = pressed ? 1 : 0;
    cairo_move_to(cr, 5 + shift, 11 + shift);
    cairo_show_text(cr, label.c_str());
    DownArrow(cr, w - 8 + shift, h / 2 + shift, 3, pressed ? kAmber : kButtonText);
}

void OptionsButton(Canvas& c, bool pressed)
{
    cairo_t* cr = c.cr();
    ButtonFace(cr, 0, 0, c.width(), c.height(), "", kButtonFace, kButtonText, pressed);
    double shift = pressed ? 1 : 0;
    SetColor(cr, pressed ? kAmber : kButtonText);
    // Three bars with their tops at 4, 7 and 10, collected in one path and filled together in the
    // colour set above.
    for (int i = 0; i < 3; ++i)
        cairo_rectangle(cr, 7 + shift, 4 + i * 3 + shift, 13, 1.5);
    cairo_fill(cr);
}

// Two frames of one button: up (or off) and pressed (or on, lit).
void TwoStateButton(Canvas& c, const std::string& label, Rgb litColor, bool litSecond, bool greyed)
{
    cairo_t* cr = c.cr();
    // Dividing by 2.0 keeps the half pixel of an odd height; integer division would lose it.
    const double w = c.width(), fh = c.height() / 2.0;
    for (int f = 0; f < 2; ++f) {
        bool second = f == 1;
        Rgb face = kButtonFace;
        Rgb text = greyed ? Rgb{0.45, 0.45, 0.46} : kButtonText;
        // Greyed wins over lit. With litSecond and greyed both set, the two frames come out the
        // same, so the button shows no state.
        if (second && litSecond && !greyed) {
            // A third of the lamp colour tints the face: amber turns the grey 0.24, 0.24, 0.26
            // into about 0.51, 0.37, 0.20. The label takes a lighter tone of the same colour to
            // stand out from it.
            face = Mix(kButtonFace, litColor, 0.35);
            text = Shade(litColor, 1.25);
        }
        // The second frame is either lit or pressed, not both: a button with a lamp stays raised,
        // one without it sinks.
        ButtonFace(cr, 0, f * fh, w, fh, label, face, text, second && !litSecond);
        if (second && litSecond && !greyed) {
            // Glow along the lower edge: the button's lamp.
            cairo_rectangle(cr, 3, f * fh + fh - 3.5, w - 6, 1.5);
            SetColor(cr, litColor, 0.9);
            cairo_fill(cr);
        }
    }
}

// Draws a confirm or cancel mark on a raised and a pressed button. Both marks are centred on x 10
// and y 7.5 of the frame in fixed pixels, so they do not follow a change of canvas size.
void TickCross(Canvas& c, bool tick)
{
    cairo_t* cr = c.cr();
    const double w = c.width(), fh = c.height() / 2.0;
    for (int f = 0; f < 2; ++f) {
        bool pressed = f == 1;
        double y = f * fh;
        ButtonFace(cr, 0, y, w, fh, "", kButtonFace, kButtonText, pressed);
        // Moves the mark one pixel right and down in the pressed frame.
        double s = pressed ? 1 : 0;
        cairo_set_line_width(cr, 1.8);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        if (tick) {
            // A single path of two joined lines, so the corner of the tick has no gap.
            cairo_move_to(cr, 6 + s, y + 7.5 + s);
            cairo_line_to(cr, 9 + s, y + 10.5 + s);
            cairo_line_to(cr, 14 + s, y + 4.5 + s);
            SetColor(cr, pressed ? Shade(kGreen, 1.3) : Rgb{0.45, 0.85, 0.45});
        } else {
            // Two separate strokes in one path; the second move keeps them from being joined.
            cairo_move_to(cr, 6.5 + s, y + 4.5 + s);
            cairo_line_to(cr, 13.5 + s, y + 10.5 + s);
            cairo_move_to(cr, 13.5 + s, y + 4.5 + s);
            cairo_line_to(cr, 6.5 + s, y + 10.5 + s);
            SetColor(cr, pressed ? Shade(kRed, 1.3) : Rgb{0.9, 0.4, 0.35});
        }
        cairo_stroke(cr);
    }
}

// The wide metal stomp switch: a brushed plate with a chrome button.
void Footswitch(Canvas& c)
{
    cairo_t* cr = c.cr();
    const double w = c.width(), fh = c.height() / 2.0;
    for (int f = 0; f < 2; ++f) {
        bool pressed = f == 1;
        double y = f * fh;
        double sink = pressed ? 1.5 : 0;
        // Shadow under the plate.
        RoundedRect(cr, 1, y + 2, w - 2, fh - 2, 6);
        cairo_set_source_rgba(cr, 0, 0, 0, pressed ? 0.3 : 0.55);
        cairo_fill(cr);
        // Pressing lowers the top edge by 1.5 and the bottom edge by 0.75, and pulls both sides in
        // by 0.75, so the plate looks lower and smaller. The shadow keeps its place and only
        // fades.
        double px = 1 + sink * 0.5, py = y + 1 + sink, pw = w - 2 - sink, ph = fh - 4 - sink * 0.5;
        cairo_pattern_t* p = cairo_pattern_create_linear(0, py, 0, py + ph);
        // Darkens the metal by 18 percent when pressed, as the plate and the button then catch
        // less light.
        double k = pressed ? 0.82 : 1.0;
        cairo_pattern_add_color_stop_rgb(p, 0, 0.88 * k, 0.89 * k, 0.9 * k);
        cairo_pattern_add_color_stop_rgb(p, 0.45, 0.7 * k, 0.71 * k, 0.73 * k);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.45 * k, 0.46 * k, 0.48 * k);
        RoundedRect(cr, px, py, pw, ph, 5);
        cairo_set_source(cr, p);
        // The path is kept for the outline that is stroked below.
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        cairo_set_source_rgba(cr, 0.15, 0.15, 0.16, 1);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // Brushed grain.
        Noise grain(1234 + f);
        cairo_set_line_width(cr, 0.5);
        // One faint line per pixel row, stopping 2 pixels short of the plate's edges. Each line
        // needs its own stroke, because its colour and opacity differ from the last.
        for (double gy = py + 2; gy < py + ph - 2; gy += 1.0) {
            double shade = grain.next();
            cairo_move_to(cr, px + 4, gy + 0.25);
            cairo_line_to(cr, px + pw - 4, gy + 0.25);
            // Values above 0.5 give a white line, the others a black one, and the distance from
            // 0.5 adds opacity: 0.9 gives white at 0.04 + 0.06 * 0.4 = 0.064. The opacity stays
            // between 0.04 and 0.07.
            cairo_set_source_rgba(cr, shade > 0.5 ? 1 : 0, shade > 0.5 ? 1 : 0, shade > 0.5 ? 1 : 0,
                                  0.04 + 0.06 * std::fabs(shade - 0.5));
            cairo_stroke(cr);
        }
        // Tread ribs left and right of the button.
        const double cx = w / 2 + sink * 0.5, cy = py + ph / 2;
        for (int side = -1; side <= 1; side += 2) {
            for (int i = 0; i < 9; ++i) {
                // The innermost rib is 24 pixels from the centre, clear of the button's dark
                // collar, and the outermost 24 + 8 * 5.5 = 68. The plate must be wide enough for
                // that on both sides.
                double x = cx + side * (24 + i * 5.5);
                cairo_rectangle(cr, x - 1, py + 7, 2, ph - 14);
                cairo_set_source_rgba(cr, 0.2, 0.2, 0.22, 0.55);
                cairo_fill(cr);
                // A light sliver along the right side of each dark rib makes it look cut into the
                // metal.
                cairo_rectangle(cr, x + 1, py + 7, 0.8, ph - 14);
                cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
                cairo_fill(cr);
            }
        }
        // Chrome button.
        double r = 12.5 - (pressed ? 0.5 : 0);
        // A dark disc, larger than the button and one pixel lower, serves as its collar and
        // shadow. It has to be drawn before the dome that covers its middle.
        cairo_arc(cr, cx, cy + 1, r + 2, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
        cairo_fill(cr);
        cairo_pattern_t* dome = cairo_pattern_create_radial(cx - 4, cy - 5, 1, cx, cy, r);
        // The highlight is not scaled by k, so it stays pure white in the pressed frame while the
        // rest of the dome darkens.
        cairo_pattern_add_color_stop_rgb(dome, 0, 1, 1, 1);
        cairo_pattern_add_color_stop_rgb(dome, 0.5, 0.72 * k, 0.74 * k, 0.77 * k);
        cairo_pattern_add_color_stop_rgb(dome, 1, 0.3 * k, 0.31 * k, 0.33 * k);
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
        cairo_set_source(cr, dome);
        cairo_fill(cr);
        cairo_pattern_destroy(dome);
        cairo_arc(cr, cx, cy, r * 0.55, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
}

void Leds(Canvas& c)
{
    // The order fixes the frames: each colour takes two, dark and then lit. Frame 5 is colour 5 /
    // 2 = 2, green, and lit because 5 is odd.
    const Rgb colors[5] = {kRed, kAmber, kGreen, kBlue, kWhite};
    // Frames are 15 pixels high here whatever the canvas size, so ten need 150. Lens and bezel
    // reach 5.2 + 1.2 = 6.4 from the centre and stay within the 7.5 available.
    for (int f = 0; f < 10; ++f)
        Lamp(c.cr(), 7.5, f * 15 + 7.5, 5.2, colors[f / 2], f % 2 == 1);
}

// The scale printed around a knob body and its centre.
void KnobScale(cairo_t* cr, double cx, double cy, double inner, double outer, int ticks)
{
    cairo_set_line_width(cr, 1);
    for (int i = 0; i < ticks; ++i) {
        // PositionAngle counts from straight up, while cosine and sine count from the right; a
        // quarter turn back makes them agree. With 11 ticks they stand 30 degrees apart and the
        // sixth points up.
        double a = PositionAngle(i, ticks) - M_PI / 2;
        cairo_move_to(cr, cx + std::cos(a) * inner, cy + std::sin(a) * inner);
        cairo_line_to(cr, cx + std::cos(a) * outer, cy + std::sin(a) * outer);
    }
    cairo_set_source_rgba(cr, 0.95, 0.95, 0.92, 0.85);
    cairo_stroke(cr);
}

// Draws the fixed part of a rotary knob in one frame, without a pointer, as the position is shown
// by the separate handle bitmap. The scale starts 1.5 pixels outside the body and reaches almost
// to the canvas edge, so the canvas width sets the length of the ticks.
void Knob(Canvas& c, double bodyRadius)
{
    const double cx = c.width() / 2.0, cy = c.height() / 2.0;
    KnobScale(c.cr(), cx, cy, bodyRadius + 1.5, c.width() / 2.0 - 0.5, 11);
    KnobBody(c.cr(), cx, cy, bodyRadius, false, 0);
}

// The handle rides on the body along the arc: a bright marker dot.
void Handle(Canvas& c, double radius)
{
    cairo_t* cr = c.cr();
    const double cx = c.width() / 2.0, cy = c.height() / 2.0;
    // A dark rim one pixel wider than the dot sets it off from the knob. Radius 3.2 therefore
    // needs at least 8.4 pixels of canvas; the area around stays transparent.
    cairo_arc(cr, cx, cy, radius + 1, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_fill(cr);
    cairo_pattern_t* p = cairo_pattern_create_radial(cx - 1, cy - 1, 0.3, cx, cy, radius);
    cairo_pattern_add_color_stop_rgb(p, 0, 1, 1, 1);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.75, 0.75, 0.72);
    cairo_arc(cr, cx, cy, radius, 0, 2 * M_PI);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

// A pointer knob that stops at `positions` places, one frame per position.
void SelectorStrip(Canvas& c, int positions)
{
    cairo_t* cr = c.cr();
    // Frames are square with the canvas width as their side, so the canvas height must be
    // positions times the width.
    const double size = c.width();
    for (int f = 0; f < positions; ++f) {
        double cx = size / 2, cy = f * size + size / 2;
        for (int i = 0; i < positions; ++i) {
            // Uses the same angles as the pointer below, so the pointer aims at the enlarged amber
            // dot. Only the dots need the quarter turn, because KnobBody already takes 0 as up.
            double a = PositionAngle(i, positions) - M_PI / 2;
            // The dots lie 20 pixels from the centre, outside the body of radius 16.5. With the
            // largest dot of 1.9 the frame has to be at least 43.8 pixels wide.
            cairo_arc(cr, cx + std::cos(a) * 20, cy + std::sin(a) * 20, i == f ? 1.9 : 1.3, 0, 2 * M_PI);
            if (i == f)
                SetColor(cr, kAmber);
            else
                cairo_set_source_rgba(cr, 0.95, 0.95, 0.92, 0.8);
            cairo_fill(cr);
        }
        KnobBody(cr, cx, cy, 16.5, true, PositionAngle(f, positions));
    }
}

// A horizontal slide switch with `positions` stops; frame p has the thumb at
// stop p from the left.
void SlideStrip(Canvas& c, int positions)
{
    cairo_t* cr = c.cr();
    const double w = c.width(), fh = double(c.height()) / positions;
    // The thumb narrows as stops are added: at width 60, 2 stops give the full 16 and 5 stops give
    // 60 / 6 = 10.
    const double thumbW = std::fmin(16, w / (positions + 1.0));
    // The centres of the first and last stop leave 2 pixels between thumb and frame edge. With
    // width 60 and 5 stops they are 7 and 53, so the stops are 11.5 apart.
    const double left = thumbW / 2 + 2, right = w - thumbW / 2 - 2;
    for (int f = 0; f < positions; ++f) {
        double y = f * fh, cy = y + fh / 2;
        // Slot.
        RoundedRect(cr, 1, cy - 3.5, w - 2, 7, 3.5);
        cairo_set_source_rgb(cr, 0.04, 0.04, 0.05);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        for (int i = 0; i < positions; ++i) {
            // Marks the stops in each frame; the thumb drawn afterwards hides the one it stands
            // on. A single stop goes to the middle, which avoids a division by zero.
            double x = positions > 1 ? left + (right - left) * i / (positions - 1) : w / 2;
            cairo_arc(cr, x, cy, 1.2, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 0.8, 0.8, 0.78, 0.7);
            cairo_fill(cr);
        }
        double tx = positions > 1 ? left + (right - left) * f / (positions - 1) : w / 2;
        double th = fh - 3;
        // The gradient runs across the thumb and moves with tx, so the shading looks the same at
        // each stop.
        cairo_pattern_t* p = cairo_pattern_create_linear(tx - thumbW / 2, 0, tx + thumbW / 2, 0);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.92, 0.92, 0.93);
        cairo_pattern_add_color_stop_rgb(p, 0.5, 0.66, 0.67, 0.69);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.38, 0.39, 0.41);
        RoundedRect(cr, tx - thumbW / 2, cy - th / 2, thumbW, th, 2);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        // Three grip lines, 3 pixels apart around the thumb's centre, ending 3 pixels short of its
        // top and bottom.
        for (int g = -1; g <= 1; ++g) {
            cairo_rectangle(cr, tx + g * 3 - 0.5, cy - th / 2 + 3, 1, th - 6);
            cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.6);
            cairo_fill(cr);
        }
    }
}

// A vertical slide with `positions` stops; frame p has the thumb at stop p
// from the top.
void VerticalSlideStrip(Canvas& c, int positions)
{
    cairo_t* cr = c.cr();
    const double w = c.width(), fh = double(c.height()) / positions;
    // Here the frame height limits the thumb: a frame 45 high with 4 stops gives 45 / 4.5 = 10.
    const double thumbH = std::fmin(14, fh / (positions + 0.5));
    for (int f = 0; f < positions; ++f) {
        double y = f * fh, cx = w / 2;
        // Centres of the first and last stop, 2 pixels of clearance included. For that 45 pixel
        // frame they are 7 and 38 from its top, about 10.3 apart.
        double top = y + thumbH / 2 + 2, bottom = y + fh - thumbH / 2 - 2;
        RoundedRect(cr, cx - 3.5, y + 1, 7, fh - 2, 3.5);
        cairo_set_source_rgb(cr, 0.04, 0.04, 0.05);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.25);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        // Needs at least two positions, as the travel is divided by the gaps between them;
        // DrawPart passes 4.
        double ty = top + (bottom - top) * f / (positions - 1);
        cairo_pattern_t* p = cairo_pattern_create_linear(0, ty - thumbH / 2, 0, ty + thumbH / 2);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.92, 0.92, 0.93);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.4, 0.41, 0.43);
        RoundedRect(cr, 1.5, ty - thumbH / 2, w - 3, thumbH, 2);
        cairo_set_source(cr, p);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(p);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        cairo_rectangle(cr, 4, ty - 0.5, w - 8, 1);
        cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.7);
        cairo_fill(cr);
    }
}

// A bat-handle toggle: first frame up, second down.
void Lever(Canvas& c)
{
    cairo_t* cr = c.cr();
    const double w = c.width(), fh = c.height() / 2.0;
    for (int f = 0; f < 2; ++f) {
        double cx = w / 2, cy = f * fh + fh / 2;
        // Hex nut.
        cairo_new_sub_path(cr);
        for (int i = 0; i < 6; ++i) {
            // Starting at 30 degrees puts corners at the top and bottom of the nut and flat sides
            // left and right. The first line after the new sub-path only sets the starting point.
            double a = M_PI / 6 + i * M_PI / 3;
            cairo_line_to(cr, cx + std::cos(a) * 8, cy + std::sin(a) * 8);
        }
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.55, 0.56, 0.58);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.2, 0.2, 0.2);
        cairo_set_line_width(cr, 0.8);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy, 4.5, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 0.25, 0.25, 0.27);
        cairo_fill(cr);
        // Bat pointing up or down.
        double dir = f == 0 ? -1 : 1;
        // y grows downwards, so dir -1 is up. The tip lies 3 pixels inside the frame's edge, and
        // the length of the bat follows the frame height.
        double tip = cy + dir * (fh / 2 - 3);
        cairo_pattern_t* p = cairo_pattern_create_linear(cx - 3, 0, cx + 3, 0);
        cairo_pattern_add_color_stop_rgb(p, 0, 0.98, 0.98, 0.98);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.45, 0.46, 0.48);
        // The bat widens from 3.6 pixels at the nut to 6.4 at the tip, where the disc of radius
        // 3.2 rounds off the end at exactly that width.
        cairo_move_to(cr, cx - 1.8, cy);
        cairo_line_to(cr, cx - 3.2, tip);
        cairo_line_to(cr, cx + 3.2, tip);
        cairo_line_to(cr, cx + 1.8, cy);
        cairo_close_path(cr);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
        cairo_arc(cr, cx, tip, 3.2, 0, 2 * M_PI);
        cairo_set_source_rgb(cr, 0.85, 0.86, 0.88);
        cairo_fill(cr);
    }
}

void FaderTrack(Canvas& c, bool vertical)
{
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    cairo_set_line_width(cr, 1);
    if (vertical) {
        for (int i = 0; i <= 8; ++i) {
            // Nine marks, evenly spread between 12.5 pixels from the top and the same from the
            // bottom: a height of 125 puts them 12.5 apart. On a vertical track the middle one is
            // longer.
            double y = 12.5 + i * (h - 25) / 8.0;
            double len = i == 4 ? 4 : 2.5;
            // A line one pixel wide must be centred on a half pixel to fill one row; on a whole
            // number it would blur over two.
            cairo_move_to(cr, 1, std::round(y) + 0.5);
            cairo_line_to(cr, 1 + len, std::round(y) + 0.5);
            cairo_move_to(cr, w - 1, std::round(y) + 0.5);
            cairo_line_to(cr, w - 1 - len, std::round(y) + 0.5);
        }
        cairo_set_source_rgba(cr, 0.95, 0.95, 0.92, 0.8);
        cairo_stroke(cr);
        // Only adds the path of the slot; the fill shared by both branches follows at the end. The
        // marks had to be stroked before, or they would be joined with it in one path.
        RoundedRect(cr, w / 2 - 2, 2, 4, h - 4, 2);
    } else {
        for (int i = 0; i <= 8; ++i) {
            double x = 15.5 + i * (w - 31) / 8.0;
            // On a horizontal track the two end marks are longer, not the middle one.
            double len = i == 0 || i == 8 ? 4 : 2.5;
            cairo_move_to(cr, std::round(x) + 0.5, 1);
            cairo_line_to(cr, std::round(x) + 0.5, 1 + len);
            cairo_move_to(cr, std::round(x) + 0.5, h - 1);
            cairo_line_to(cr, std::round(x) + 0.5, h - 1 - len);
        }
        cairo_set_source_rgba(cr, 0.95, 0.95, 0.92, 0.8);
        cairo_stroke(cr);
        RoundedRect(cr, 2, h / 2 - 2, w - 4, 4, 2);
    }
    cairo_set_source_rgb(cr, 0.03, 0.03, 0.03);
    cairo_fill(cr);
}

void FaderCap(Canvas& c, bool vertical)
{
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    // The shadow has the size of the cap but lies half a pixel further right and down, so it shows
    // along those two edges.
    RoundedRect(cr, 1.5, 1.5, w - 2, h - 2, 2);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
    // The shading runs along the direction of travel: top to bottom for a vertical fader, left to
    // right for a horizontal one.
    cairo_pattern_t* p = vertical ? cairo_pattern_create_linear(0, 1, 0, h - 1)
                                  : cairo_pattern_create_linear(1, 0, w - 1, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.42, 0.42, 0.44);
    // Two stops close together around the middle make a narrow dark crease, where the two sloping
    // halves of the cap seem to meet.
    cairo_pattern_add_color_stop_rgb(p, 0.48, 0.16, 0.16, 0.17);
    cairo_pattern_add_color_stop_rgb(p, 0.52, 0.1, 0.1, 0.11);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.3, 0.3, 0.32);
    RoundedRect(cr, 1, 1, w - 2, h - 2, 2);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // The index line lies across the direction of travel. Rounding down puts it on one whole row
    // or column of pixels, so it stays sharp on odd sizes too.
    if (vertical)
        cairo_rectangle(cr, 2, std::floor(h / 2), w - 4, 1);
    else
        cairo_rectangle(cr, std::floor(w / 2), 2, 1, h - 4);
    cairo_set_source_rgb(cr, 0.97, 0.97, 0.95);
    cairo_fill(cr);
}

// 41 segments, green to yellow to red upwards; lit or dark.
void LevelMeter(Canvas& c, bool lit)
{
    cairo_t* cr = c.cr();
    const int segments = 41;
    const double h = c.height();
    cairo_rectangle(cr, 0, 0, c.width(), h);
    cairo_set_source_rgb(cr, 0.03, 0.03, 0.03);
    cairo_fill(cr);
    for (int i = 0; i < segments; ++i) {
        double t = double(i) / (segments - 1);
        // With t as i / 40, segments 0 to 27 are green, 28 to 35 yellow and 36 to 40 red. The
        // limits belong to the next colour, as 28 / 40 is no longer below 0.7.
        Rgb color = t < 0.7 ? kGreen : (t < 0.9 ? Rgb{1.0, 0.85, 0.1} : kRed);
        // Segment 0 is at the bottom, since y grows downwards. At a height of 205 each takes 5
        // pixels, of which 4.5 are lamp. Dark and lit bitmaps share this geometry, so they match
        // when laid over each other.
        double y = h - (i + 1) * h / segments;
        LampBar(cr, 1, y + 0.25, c.width() - 2, h / segments - 0.5, color, lit);
    }
}

// Twelve lamps of one colour: the flat bar shows the lit bitmap's left end at
// its right, the sharp bar at its left, so a lamp's colour must not depend on
// where in the bitmap it lies.
void TunerBar(Canvas& c, bool lit)
{
    // One lamp each 6 pixels, 5 wide, so the twelve fill 72 pixels with half a pixel free at
    // either end. The colour is the same for all of them.
    for (int i = 0; i < 12; ++i)
        LampBar(c.cr(), i * 6 + 0.5, 3, 5, c.height() - 6, Rgb{1.0, 0.3, 0.08}, lit);
}

// A tuner indicator: a lamp shape above its word.
void TunerIndicator(Canvas& c, int kind, bool lit)
{
    cairo_t* cr = c.cr();
    const double w = c.width();
    const Rgb color = kind == 0 ? kGreen : kRed;
    // kind is the index into the words, so it must be 0, 1 or 2.
    const char* words[3] = {"IN TUNE", "FLAT", "SHARP"};
    if (kind == 0) {
        Lamp(cr, w / 2, 13, 8, color, lit);
    } else {
        // Arrows point towards the centre: raise a flat note, lower a sharp one.
        double dir = kind == 1 ? 1 : -1;
        double cx = w / 2;
        // dir mirrors the triangle: at 1 its base is left of the centre and its tip points right,
        // at -1 the other way round.
        cairo_move_to(cr, cx - dir * 10, 5);
        cairo_line_to(cr, cx + dir * 10, 13);
        cairo_line_to(cr, cx - dir * 10, 21);
        cairo_close_path(cr);
        cairo_set_source_rgb(cr, 0.08, 0.08, 0.08);
        cairo_set_line_width(cr, 2.5);
        // Strokes the outline first and keeps the path; the fill then covers the inner half,
        // leaving 1.25 pixels of dark edge outside the shape.
        cairo_stroke_preserve(cr);
        Rgb fill = lit ? color : Shade(color, 0.3);
        SetColor(cr, fill);
        cairo_fill(cr);
        if (lit) {
            cairo_arc(cr, cx - dir * 3, 11, 3, 0, 2 * M_PI);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.45);
            cairo_fill(cr);
        }
    }
    // Must follow the shape, as the shape changes the source colour. The word is dimmed together
    // with the lamp, and its baseline is fixed at 34 pixels.
    UseFont(cr, 9, true);
    SetColor(cr, lit ? Rgb{0.97, 0.97, 0.95} : Rgb{0.55, 0.55, 0.55});
    CenteredText(cr, words[kind], w / 2, 34);
}

// The amplifier head: dark, and with its lamp and tubes glowing.
void AmpHead(Canvas& c)
{
    cairo_t* cr = c.cr();
    const double w = c.width(), fh = c.height() / 2.0;
    for (int f = 0; f < 2; ++f) {
        bool lit = f == 1;
        double y = f * fh;
        // Cabinet in black covering with piping.
        RoundedRect(cr, 0.5, y + 0.5, w - 1, fh - 1, 5);
        cairo_set_source_rgb(cr, 0.09, 0.09, 0.09);
        cairo_fill_preserve(cr);
        cairo_set_source_rgb(cr, 0.55, 0.5, 0.42);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // Both frames start from the same seed, so the specks stay in place when the bitmap
        // changes from dark to lit.
        Noise grain(77);
        for (int i = 0; i < 500; ++i) {
            // Takes two numbers per speck, first x and then y. The specks form one path with a
            // single fill, so places where they overlap do not get brighter.
            double gx = 2 + grain.next() * (w - 4), gy = y + 2 + grain.next() * (fh - 4);
            cairo_rectangle(cr, gx, gy, 1, 1);
        }
        cairo_set_source_rgba(cr, 1, 1, 1, 0.05);
        cairo_fill(cr);
        // Grille window with the tubes behind it.
        double gx = 8, gy = y + 6, gw = 62, gh = fh - 12;
        RoundedRect(cr, gx, gy, gw, gh, 3);
        cairo_set_source_rgb(cr, lit ? 0.22 : 0.05, lit ? 0.1 : 0.04, lit ? 0.03 : 0.03);
        cairo_fill(cr);
        for (int t = 0; t < 4; ++t) {
            double tx = gx + 9 + t * 14.5, ty = gy + gh / 2;
            // The glow is painted before the glass and fades to nothing at its edge, so it shines
            // through the tube instead of ending in a hard circle.
            if (lit) {
                cairo_pattern_t* glow = cairo_pattern_create_radial(tx, ty + 4, 0.5, tx, ty + 4, 9);
                cairo_pattern_add_color_stop_rgba(glow, 0, 1, 0.75, 0.3, 1);
                cairo_pattern_add_color_stop_rgba(glow, 1, 1, 0.35, 0.05, 0);
                cairo_arc(cr, tx, ty + 4, 9, 0, 2 * M_PI);
                cairo_set_source(cr, glow);
                cairo_fill(cr);
                cairo_pattern_destroy(glow);
            }
            RoundedRect(cr, tx - 4, ty - 11, 8, 22, 4);
            cairo_set_source_rgba(cr, 0.8, 0.8, 0.85, lit ? 0.35 : 0.22);
            cairo_fill(cr);
        }
        // The slats come after the tubes, which puts the tubes behind the grille.
        cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
        cairo_set_line_width(cr, 1);
        for (double lx = gx + 2; lx < gx + gw - 1; lx += 3) {
            cairo_move_to(cr, lx + 0.5, gy + 1);
            cairo_line_to(cr, lx + 0.5, gy + gh - 1);
        }
        cairo_stroke(cr);
        // Gold control strip with six knobs and the pilot lamp.
        double sx = 76, sw = w - 84;
        // The strip runs from 76 to 8 pixels short of the right edge, the same margin as the
        // grille has on the left. Its width follows the canvas, while the grille's is fixed.
        cairo_pattern_t* gold = cairo_pattern_create_linear(0, y + 6, 0, y + fh - 6);
        cairo_pattern_add_color_stop_rgb(gold, 0, 0.93, 0.82, 0.52);
        cairo_pattern_add_color_stop_rgb(gold, 1, 0.62, 0.5, 0.26);
        RoundedRect(cr, sx, y + 6, sw, fh - 12, 2);
        cairo_set_source(cr, gold);
        cairo_fill(cr);
        cairo_pattern_destroy(gold);
        UseFont(cr, 8, true);
        cairo_set_source_rgb(cr, 0.12, 0.1, 0.06);
        CenteredText(cr, "BROLVANE", sx + sw / 2, y + 16);
        // Five knobs 14 pixels apart, with centres from 85 to 141. The lamp is placed from the
        // right end of the strip instead, so the canvas must be wide enough to keep them apart.
        for (int k = 0; k < 5; ++k) {
            double kx = sx + 9 + k * 14, ky = y + fh - 14;
            cairo_arc(cr, kx, ky, 4.5, 0, 2 * M_PI);
            cairo_set_source_rgb(cr, 0.08, 0.08, 0.08);
            cairo_fill(cr);
            cairo_move_to(cr, kx, ky);
            cairo_line_to(cr, kx + 2.5, ky - 2.5);
            cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
        }
        // Together with the tubes and the grille behind them, this is what differs between the two
        // frames.
        Lamp(cr, sx + sw - 9, y + fh - 14, 4, kRed, lit);
    }
}

// Draws a menu button with a picture: a square cabinet on the left, sized by the canvas height,
// and a word over an arrow in the space that remains. Open shows the face pressed and the
// lettering in amber.
void SpeakerMenu(Canvas& c, bool open)
{
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    ButtonFace(cr, 0, 0, w, h, "", kButtonFace, kButtonText, open);
    // A small cabinet with its cone.
    double bx = 5, by = 5, bs = h - 10;
    RoundedRect(cr, bx, by, bs, bs, 2);
    cairo_set_source_rgb(cr, 0.08, 0.08, 0.08);
    cairo_fill(cr);
    double cx = bx + bs / 2, cy = by + bs / 2;
    cairo_pattern_t* cone = cairo_pattern_create_radial(cx, cy, 1, cx, cy, bs / 2 - 2);
    cairo_pattern_add_color_stop_rgb(cone, 0, 0.7, 0.7, 0.7);
    cairo_pattern_add_color_stop_rgb(cone, 0.3, 0.25, 0.25, 0.26);
    cairo_pattern_add_color_stop_rgb(cone, 1, 0.12, 0.12, 0.13);
    // The cone stays 2 pixels inside the cabinet, and its gradient ends at exactly that radius.
    cairo_arc(cr, cx, cy, bs / 2 - 2, 0, 2 * M_PI);
    cairo_set_source(cr, cone);
    cairo_fill(cr);
    cairo_pattern_destroy(cone);
    UseFont(cr, 8, true);
    SetColor(cr, open ? kAmber : kButtonText);
    // Centres the word between the cabinet and the right edge: at 60 by 36 the cabinet ends at 31,
    // so the centre is 45.5.
    CenteredText(cr, "CAB", bx + bs + (w - bx - bs) / 2, h / 2 - 1);
    DownArrow(cr, bx + bs + (w - bx - bs) / 2, h / 2 + 7, 3.5, open ? kAmber : kButtonText);
}

void About(Canvas& c)
{
    cairo_t* cr = c.cr();
    const double w = c.width(), h = c.height();
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.1, 0.12, 0.16);
    cairo_pattern_add_color_stop_rgb(p, 0.55, 0.2, 0.22, 0.28);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.06, 0.07, 0.09);
    // Covers the whole canvas, so this bitmap has no transparent parts. It has to come first,
    // since it would hide anything drawn before it.
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Three small pedals in a row.
    const Rgb colors[3] = {{0.85, 0.3, 0.12}, {0.95, 0.78, 0.15}, {0.2, 0.5, 0.85}};
    for (int i = 0; i < 3; ++i) {
        // The pedals are 38 wide and 47 apart, so they span 27 to 159 and are centred on a canvas
        // 186 wide.
        double px = 27 + i * 47, py = 36;
        RoundedRect(cr, px, py, 38, 62, 4);
        SetColor(cr, colors[i]);
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        // The angles change from pedal to pedal so that the row does not look copied: the left
        // knobs stand at -0.6, -0.1 and 0.4 radians, the right ones at 0.4, 0.1 and -0.2.
        KnobBody(cr, px + 11, py + 14, 6, true, -0.6 + i * 0.5);
        KnobBody(cr, px + 27, py + 14, 6, true, 0.4 - i * 0.3);
        // Only the middle pedal has its lamp on.
        Lamp(cr, px + 19, py + 32, 2.5, kRed, i == 1);
        RoundedRect(cr, px + 6, py + 42, 26, 14, 2);
        cairo_set_source_rgb(cr, 0.7, 0.71, 0.73);
        cairo_fill(cr);
    }
    UseFont(cr, 24, true);
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.94);
    CenteredText(cr, "Brolvane", w / 2, 136);
    UseFont(cr, 11, true);
    cairo_set_source_rgb(cr, 0.8, 0.82, 0.86);
    CenteredText(cr, "P E D A L S", w / 2, 154);
    // Light band behind the name, version and notice lines.
    RoundedRect(cr, 6, 184, w - 12, 58, 4);
    // The band is left empty here; nothing is drawn on it after the fill.
    cairo_set_source_rgb(cr, 0.9, 0.9, 0.87);
    cairo_fill(cr);
}

} // namespace

// Picks the drawing for a bitmap id and returns true once it is drawn. An unknown id returns false
// and leaves the canvas untouched, so the caller can tell it from a drawn part. A new id needs a
// case here and a canvas of matching size.
bool DrawPart(int32_t id, Canvas& c)
{
    switch (id) {
    case 100: Footswitch(c); return true;
    // The menu buttons keep their two states in two ids, one bitmap each, unlike the buttons that
    // hold both frames in one bitmap.
    case 103: MenuButton(c, "PRESET", false); return true;
    case 104: MenuButton(c, "PRESET", true); return true;
    case 105: OptionsButton(c, false); return true;
    case 106: OptionsButton(c, true); return true;
    case 107: TwoStateButton(c, "A/B", kAmber, true, false); return true;
    case 108: TwoStateButton(c, "TAP", kRed, true, false); return true;
    case 109: TwoStateButton(c, "A4 +", kAmber, false, false); return true;
    case 110: TwoStateButton(c, "A4 -", kAmber, false, false); return true;
    case 111: MenuButton(c, "SYNC", false); return true;
    case 112: MenuButton(c, "SYNC", true); return true;
    case 113: MenuButton(c, "STORE", false); return true;
    case 114: MenuButton(c, "STORE", true); return true;
    case 115: TwoStateButton(c, "LEARN", kRed, true, false); return true;
    case 116: TwoStateButton(c, "x5 OVS", kGreen, true, false); return true;
    case 117: SpeakerMenu(c, false); return true;
    case 118: SpeakerMenu(c, true); return true;
    case 119: TickCross(c, true); return true;
    case 120: TickCross(c, false); return true;
    // The greyed form of 107: same label and layout, but both frames look alike.
    case 133: TwoStateButton(c, "A/B", kAmber, true, true); return true;
    case 200: Leds(c); return true;
    case 201: AmpHead(c); return true;
    case 202: LevelMeter(c, false); return true;
    case 203: LevelMeter(c, true); return true;
    // One lamp with the same offset, width and margins as a lamp of TunerBar, so the two line up
    // side by side.
    case 204: LampBar(c.cr(), 0.5, 3, 5, c.height() - 6, kGreen, false); return true;
    case 205: LampBar(c.cr(), 0.5, 3, 5, c.height() - 6, kGreen, true); return true;
    case 206: TunerBar(c, false); return true;
    case 207: TunerBar(c, true); return true;
    case 208: TunerIndicator(c, 0, false); return true;
    case 209: TunerIndicator(c, 0, true); return true;
    case 210: TunerIndicator(c, 1, false); return true;
    case 211: TunerIndicator(c, 1, true); return true;
    case 212: TunerIndicator(c, 2, false); return true;
    case 213: TunerIndicator(c, 2, true); return true;
    case 300: Knob(c, 17.5); return true;
    case 301: Knob(c, 25); return true;
    case 302: Handle(c, 3.2); return true;
    case 303: Handle(c, 3.8); return true;
    // The number is both the count of stops and of frames, so it has to agree with the canvas
    // height.
    case 320: SelectorStrip(c, 5); return true;
    case 321: SelectorStrip(c, 7); return true;
    case 322: SelectorStrip(c, 6); return true;
    case 400: SlideStrip(c, 2); return true;
    case 401: Lever(c); return true;
    case 402: SlideStrip(c, 3); return true;
    case 403: SlideStrip(c, 4); return true;
    case 404: SlideStrip(c, 5); return true;
    case 405: VerticalSlideStrip(c, 4); return true;
    case 450: FaderTrack(c, true); return true;
    case 451: FaderCap(c, true); return true;
    case 452: FaderTrack(c, false); return true;
    case 453: FaderCap(c, false); return true;
    case 900: About(c); return true;
    default: return false;
    }
}

} // namespace art
