// Panel backgrounds: the enclosure in the pedal's colour with its title, the
// windows and wells the common frame's controls sit in, and the label printed
// under each control of the pedal's panel.
#include "gui/BitmapIds.h"
#include "gui/LayoutGrid.h"
#include "tools/artwork/Parts.h"

#include <cmath>
#include <vector>

namespace art {

namespace {

// A rectangle in panel pixels: x and y are its top left corner and y grows downwards.
struct Box {
    double x, y, w, h;
    double cx() const { return x + w / 2; }
    double bottom() const { return y + h; }
};

// Text to print on the background. With align 0 it is centred on cx; the baseline may be
// fractional, as DrawBackground rounds it when drawing.
struct Label {
    double cx, baseline;   // cx is the right end for align < 0, the left end for align > 0
    std::string text;
    double size;
    int align = 0;
};

// A control's bitmap where the panel places it (for the preview only).
struct Placement {
    Box box;
    int32_t bitmapId;
};

// What a background shows for one pedal beyond the common frame, and where
// the pedal's controls go.
struct Panel {
    Rgb color;
    std::vector<Label> labels;
    // Kept in drawing order, so a bitmap added later covers an earlier one at the same place.
    std::vector<Placement> controls;
    bool tunerWindow = false;
    Box band = {10, 172, 165, 84};   // free space for the model code
};

// The grid is built on the first call and shared by later ones, so its layout is set up once.
const CLayoutGrid& Grid()
{
    static const CLayoutGrid grid;
    return grid;
}

// The box of one frame of a bitmap. The layout entry gives the top left corner and the bitmap
// gives the size; frames are stacked vertically, so a strip 240 high with 4 frames makes a box 60
// high. The frame count must not be zero.
Box Placed(int32_t entry, int32_t bitmapId, double dx = 0, double dy = 0)
{
    const CLayoutRect& at = Grid().getLayoutRect(entry);
    brv::BitmapSpec spec = brv::FindBitmapSpec(bitmapId);
    return {at.left + dx, at.top + dy, double(spec.width), double(spec.height) / spec.frames};
}

// Records the control for the preview and returns its box, so that the caller can place labels or
// further controls relative to it.
Box Put(Panel& p, int32_t entry, int32_t bitmapId, double dx = 0, double dy = 0)
{
    Box b = Placed(entry, bitmapId, dx, dy);
    p.controls.push_back({b, bitmapId});
    return b;
}

// The baseline lies one text size below the box, which leaves room for the letters: a box ending
// at y 80 with size 8 gives baseline 88.
Label Under(const Box& b, const std::string& text, double size = 8)
{
    return {b.cx(), b.bottom() + size, text, size};
}

Label Above(const Box& b, const std::string& text, double size = 8)
{
    return {b.cx(), b.y - 2, text, size};
}

// Names of a slide's two ends, printed beside it.
void Flanking(Panel& p, const Box& slide, const char* left, const char* right, double size = 7)
{
    // The baseline goes 0.36 of the text size below the slide's middle, which roughly centres
    // capitals on it. A slide at y 100, 20 high, with size 7 gives 112.52, drawn at 113.
    double baseline = slide.y + slide.h / 2 + size * 0.36;
    // Align -1 ends the left name 3 pixels before the slide, and align 1 starts the right name 3
    // pixels after it, whatever the lengths of the names.
    p.labels.push_back({slide.x - 3, baseline, left, size, -1});
    p.labels.push_back({slide.x + slide.w + 3, baseline, right, size, 1});
}

void Control(Panel& p, int32_t entry, int32_t bitmapId, const char* label, double dx = 0, double dy = 0)
{
    p.labels.push_back(Under(Put(p, entry, bitmapId, dx, dy), label));
}

// Small knobs on the given layout entries.
void SmallKnobs(Panel& p, std::initializer_list<std::pair<int32_t, const char*>> knobs)
{
    for (const auto& k : knobs)
        Control(p, k.first, 300, k.second);
}

// The entry numbers are not in reading order: 7 is the left knob, 10 the middle one and 9 the
// right. The middle knob uses bitmap 300, the outer two 301.
void ThreeKnobRow(Panel& p, const char* left, const char* middle, const char* right)
{
    Control(p, 7, 301, left);
    Control(p, 10, 300, middle);
    Control(p, 9, 301, right);
}

void TempoControls(Panel& p)
{
    Put(p, 20, 108);
    Put(p, 15, 111);
}

// Prints three words on one baseline above the slide: one centred, the outer two starting and
// ending 2 pixels inside its ends. It also replaces the band, so a caller that wants another band
// must set it after this call.
void CrossoverSlide(Panel& p, int32_t entry, int32_t bitmapId)
{
    Box slide = Put(p, entry, bitmapId);
    p.labels.push_back({slide.cx(), slide.y - 4, "IMPACT", 8});
    p.labels.push_back({slide.x + 2, slide.y - 4, "GENTLE", 6.5, 1});
    p.labels.push_back({slide.x + slide.w - 2, slide.y - 4, "FULL", 6.5, -1});
    // A height of 50 still passes the limit of 40 used by Motif and ModelBadge, so the line
    // drawing and the model code stay.
    p.band = {10, 170, 165, 50};
}

// The one source of a pedal's look. DrawBackground takes colour, labels and band from it and
// DrawPreview takes the controls, so both agree on positions. An id without a case gets a plain
// grey panel with no controls of its own.
Panel Describe(int effectId)
{
    Panel p;
    switch (effectId) {
    case 5:   // auto pan
        p.color = {0.08, 0.58, 0.58};
        Control(p, 1, 320, "WAVE");
        SmallKnobs(p, {{2, "TEMPO"}, {3, "CENTER"}, {4, "STEREO"}});
        TempoControls(p);
        break;
    // The braces give the Box below its own scope; without them the later case labels would jump
    // past its initialisation, which C++ rejects.
    case 10: { // auto tuner
        p.color = {0.27, 0.29, 0.33};
        p.tunerWindow = true;
        Put(p, 40, 110);
        Put(p, 39, 109);
        Put(p, 47, 211);
        Put(p, 46, 212);
        Put(p, 45, 209);
        Box flat = Put(p, 51, 206);
        // The three bitmaps share entry 51 and are set side by side by offset: this one starts at
        // the right edge of the first, the next one 5 pixels further on.
        Put(p, 51, 205, flat.w);
        Put(p, 51, 207, flat.w + 6 - 1);
        break;
    }
    case 15:  // auto wah
        p.color = {0.5, 0.18, 0.62};
        SmallKnobs(p, {{1, "SENS"}, {5, "RATE"}, {6, "DEPTH"}, {4, "CENTER"}});
        Flanking(p, Put(p, 22, 400), "A", "B", 8);
        TempoControls(p);
        break;
    case 20:  // tempo delay
        p.color = {0.1, 0.45, 0.25};
        SmallKnobs(p, {{1, "LEVEL"}, {5, "TEMPO"}, {6, "DECAY"}, {4, "STEREO"}});
        Flanking(p, Put(p, 22, 400), "MONO", "STEREO", 6);
        TempoControls(p);
        break;
    case 25:
        p.color = {0.12, 0.3, 0.78};
        ThreeKnobRow(p, "GAIN", "COLOR", "OUTPUT");
        break;
    case 30:
        p.color = {0.8, 0.79, 0.72};
        ThreeKnobRow(p, "GAIN", "BRIGHT", "OUTPUT");
        break;
    case 35: { // compressor
        p.color = {0.3, 0.62, 0.92};
        SmallKnobs(p, {{1, "THRESH"}, {5, "ATTACK"}, {6, "RELEASE"}, {4, "RATIO"}});
        Flanking(p, Put(p, 22, 400), "OFF", "AUTO", 7);
        const CLayoutRect& led = Grid().getLayoutRect(38);
        // Entry 14 gives the column and entry 38 the row. Subtracting entry 14's own top cancels
        // it, so the bitmap lands at led.top + 12: with tops of 260 and 40 the offset is -208 and
        // y becomes 52.
        Put(p, 14, 200, 0, led.top + 12 - Grid().getLayoutRect(14).top);
        break;
    }
    case 40:
        p.color = {0.74, 0.4, 0.16};
        ThreeKnobRow(p, "GAIN", "MID BOOST", "OUTPUT");
        break;
    case 45:
        p.color = {0.98, 0.52, 0.05};
        ThreeKnobRow(p, "LEVEL", "COLOR", "DIST");
        break;
    case 50:
        p.color = {0.78, 0.22, 0.06};
        ThreeKnobRow(p, "MIX", "COLOR", "DIST");
        break;
    case 55: { // exciter
        p.color = {0.82, 0.14, 0.5};
        SmallKnobs(p, {{1, "MIX"}, {4, "DRIVE"}});
        const char* harmonics[5] = {"1", "2", "3", "4", "5"};
        for (int i = 0; i < 5; ++i) {
            // The five columns repeat entry 41 at a pitch of 18 pixels, offsets 0 to 72. Bitmap
            // 451 is added after 450 so that the preview paints it on top.
            Box f = Put(p, 41, 450, 18 * i);
            Put(p, 41, 451, 18 * i, 27);
            p.labels.push_back({f.cx(), f.y - 2, harmonics[i], 7});
        }
        Box freq = Put(p, 42, 452);
        Put(p, 42, 453, 0, 0.5);
        p.labels.push_back(Above(freq, "FREQUENCY"));
        Put(p, 43, 116);
        // At 42 the band is just above the limit of 40 under which the motif and the model code
        // are dropped.
        p.band = {10, 170, 165, 42};
        break;
    }
    case 60: { // expander gate
        p.color = {0.36, 0.42, 0.62};
        SmallKnobs(p, {{1, "THRESH"}, {2, "ATTACK"}, {3, "RELEASE"}, {4, "RATIO"}});
        Put(p, 38, 200);
        break;
    }
    case 65:
        p.color = {0.46, 0.32, 0.78};
        SmallKnobs(p, {{1, "TUNE"}, {2, "RATE"}, {3, "DEPTH"}, {4, "REGEN"}});
        TempoControls(p);
        break;
    case 70:
        p.color = {0.3, 0.14, 0.46};
        SmallKnobs(p, {{1, "TUNE"}, {2, "RATE"}, {3, "DEPTH"}, {4, "REGEN"}});
        CrossoverSlide(p, 27, 402);
        TempoControls(p);
        break;
    case 95:
        p.color = {0.14, 0.44, 0.56};
        SmallKnobs(p, {{1, "MIX"}, {2, "RATE"}, {3, "DEPTH"}, {4, "STEREO"}});
        CrossoverSlide(p, 27, 402);
        TempoControls(p);
        break;
    case 140:
        p.color = {0.96, 0.46, 0.62};
        SmallKnobs(p, {{1, "MIX"}, {2, "RATE"}, {3, "DEPTH"}, {4, "RESO"}});
        CrossoverSlide(p, 28, 403);
        TempoControls(p);
        break;
    case 75:
    case 80: { // graphic equalisers
        p.color = effectId == 75 ? Rgb{0.55, 0.58, 0.62} : Rgb{0.9, 0.9, 0.87};
        const char* bass[8] = {"50", "120", "400", "500", "800", "4.5k", "10k", "OUT"};
        const char* guitar[8] = {"100", "200", "400", "800", "1.6k", "3.2k", "6.4k", "OUT"};
        const char* const* names = effectId == 75 ? bass : guitar;
        // Left edges of the eight columns. Entry 23 stands for the first, so 17 is subtracted to
        // get the offset. The last gap is 23 pixels instead of 18, which sets OUT apart from the
        // frequency bands.
        const int xs[8] = {17, 35, 53, 71, 89, 107, 125, 148};
        for (int i = 0; i < 8; ++i) {
            Put(p, 23, 450, xs[i] - 17);
            Put(p, 23, 451, xs[i] - 17, 27.5);
            // Labels are centred 9 pixels right of the column's left edge, so the first is at x
            // 26. They take their x from the table and not from the box, so a change to entry 23
            // must be matched here.
            p.labels.push_back({xs[i] + 9.0, 120, names[i], 6.5});
        }
        break;
    }
    case 85:
        p.color = {0.14, 0.14, 0.15};
        ThreeKnobRow(p, "GAIN", "LOW CUT", "OUTPUT");
        break;
    case 90:
        p.color = {0.32, 0.76, 0.86};
        SmallKnobs(p, {{1, "MIX"}, {2, "RATE"}, {3, "DEPTH"}, {4, "STEREO"}});
        TempoControls(p);
        break;
    case 100: { // level control
        p.color = {0.8, 0.65, 0.26};
        Control(p, 7, 301, "GAIN");
        Control(p, 2, 300, "LEFT", 22, -18);
        Control(p, 3, 300, "RIGHT", 29, -18);
        Flanking(p, Put(p, 22, 400, 27, 0), "NORMAL", "WIDE", 6.5);
        for (int32_t meter : {33, 34, 35, 36})
            Put(p, meter, 203);
        // The centres come to 20.5 and 164.5, both 72 pixels from the panel's middle at 92.5.
        p.labels.push_back({(14 + 27) / 2.0, 185, "IN", 7});
        p.labels.push_back({(158 + 171) / 2.0, 185, "OUT", 7});
        // Narrowed to x 32 to 153, which keeps the model code clear of IN and OUT at the sides and
        // still centred on 92.5.
        p.band = {32, 172, 121, 84};
        break;
    }
    case 105:  // noise gate
        p.color = {0.16, 0.32, 0.22};
        ThreeKnobRow(p, "THRESH", "ATTACK", "RELEASE");
        Put(p, 37, 115);
        Put(p, 38, 200);
        break;
    case 110:
        p.color = {0.96, 0.84, 0.12};
        ThreeKnobRow(p, "LEVEL", "COLOR", "DRIVE");
        break;
    case 115:
        p.color = {0.66, 0.58, 0.1};
        ThreeKnobRow(p, "MIX", "COLOR", "DRIVE");
        break;
    case 120:  // octaver
        p.color = {0.56, 0.8, 0.2};
        Control(p, 7, 301, "CLEAN");
        Control(p, 2, 300, "OCT DOWN", 25, -1);
        Control(p, 3, 300, "OCT UP", 33, -1);
        break;
    case 125: { // power amp
        p.color = {0.5, 0.08, 0.13};
        Control(p, 7, 301, "VOLUME");
        Control(p, 8, 301, "PRESENCE");
        Box type = Put(p, 31, 405);
        p.labels.push_back(Under(type, "TUBES", 7));
        const char* tubes[4] = {"EL34 50", "EL34 100", "6L6 50", "6L6 100"};
        // The names are spaced 17.3 pixels apart beside the slide, at 9, 26.3, 43.6 and 60.9 below
        // its top; rounding waits until drawing, so the error does not add up.
        for (int i = 0; i < 4; ++i)
            p.labels.push_back({type.x + type.w + 2, type.y + 9 + i * 17.3, tubes[i], 6, 1});
        Put(p, 32, 201);
        // A height of 30 is below the limit of 40, so Motif draws nothing and ModelBadge prints
        // just its small line.
        p.band = {10, 226, 165, 30};
        break;
    }
    case 130:  // parametric equaliser
        p.color = {0.86, 0.8, 0.64};
        SmallKnobs(p, {{1, "GAIN"}, {2, "FREQ"}, {3, "Q"}});
        Control(p, 4, 322, "TYPE");
        break;
    case 135:
        p.color = {0.86, 0.1, 0.1};
        SmallKnobs(p, {{1, "MIX"}, {2, "RATE"}, {3, "DEPTH"}, {4, "RESO"}});
        TempoControls(p);
        break;
    case 145: { // bass preamp
        p.color = {0.1, 0.16, 0.42};
        Control(p, 7, 301, "GAIN");
        Control(p, 9, 301, "OUTPUT");
        Box low = Put(p, 25, 401), high = Put(p, 26, 401);
        p.labels.push_back({low.cx(), low.bottom() + 7, "LOW", 6.5});
        p.labels.push_back({high.cx(), high.bottom() + 7, "HIGH", 6.5});
        // ULTRA, ON and OFF are centred between the two switches. Their heights are taken from the
        // low switch alone, so both switches must stand in the same row.
        p.labels.push_back({(low.cx() + high.cx()) / 2, low.y - 3, "ULTRA", 6.5});
        p.labels.push_back({(low.cx() + high.cx()) / 2, low.y + 12, "ON", 6.5});
        p.labels.push_back({(low.cx() + high.cx()) / 2, low.bottom() - 5, "OFF", 6.5});
        break;
    }
    case 150:
        p.color = {0.42, 0.26, 0.15};
        ThreeKnobRow(p, "PEDAL", "RESO", "RANGE");
        break;
    case 155:
        p.color = {0.05, 0.33, 0.55};
        SmallKnobs(p, {{1, "MIX"}, {2, "DECAY"}, {3, "COLOR"}});
        Control(p, 4, 321, "ROOM");
        break;
    case 160:
    case 165:  // speaker simulators
        p.color = effectId == 160 ? Rgb{0.4, 0.43, 0.2} : Rgb{0.72, 0.6, 0.44};
        Control(p, 29, 301, "VOLUME");
        Control(p, 54, 117, "SPEAKER");
        break;
    case 170:
    case 175: { // tone controls
        p.color = effectId == 170 ? Rgb{0.1, 0.5, 0.4} : Rgb{0.95, 0.42, 0.3};
        const char* names[4] = {"VOLUME", "BASS", "MID", "TREBLE"};
        // Entries 1 to 4 are raised by 18 pixels from their usual place, and the labels move with
        // them because they are placed from the shifted box.
        for (int i = 0; i < 4; ++i)
            Control(p, 1 + i, 300, names[i], 0, -18);
        Box type = Put(p, 30, effectId == 170 ? 403 : 404);
        p.labels.push_back({type.x - 4, type.y + type.h / 2 + 3, "TYPE", 8, -1});
        break;
    }
    case 180:  // tremolo
        p.color = {0.4, 0.76, 0.56};
        Control(p, 7, 301, "TEMPO");
        Control(p, 10, 320, "WAVE");
        Control(p, 9, 301, "DEPTH");
        TempoControls(p);
        break;
    default:
        p.color = {0.5, 0.5, 0.5};
        break;
    }
    return p;
}

// Perceived brightness. The weights add up to 1, so channels from 0 to 1 give a result from 0 to
// 1, which the thresholds in this file rely on.
double Luminance(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// Darkens what is already painted: depth is the opacity of the black, so 0.78 looks deeper than
// 0.55. It must therefore come after the surface it is cut into.
void Recess(cairo_t* cr, double x, double y, double w, double h, double r, double depth)
{
    RoundedRect(cr, x, y, w, h, r);
    cairo_set_source_rgba(cr, 0, 0, 0, depth);
    cairo_fill(cr);
    // Light catching the lower edge of the cut.
    RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
    // With whole coordinates, the half pixel inset puts the 1 pixel stroke on whole pixels, so the
    // straight edges stay sharp.
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void Enclosure(cairo_t* cr, Rgb color)
{
    // Fills the full panel first, because the rounded enclosure leaves its corners uncovered.
    cairo_rectangle(cr, 0, 0, brv::kPanelWidth, brv::kPanelHeight);
    cairo_set_source_rgb(cr, 0.06, 0.06, 0.065);
    cairo_fill(cr);
    // The gradient runs diagonally, from a lighter shade at the top left through the pedal's
    // colour to a darker one at the bottom right.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, brv::kPanelWidth, brv::kPanelHeight);
    Rgb light = Shade(color, 1.18), dark = Shade(color, 0.72);
    cairo_pattern_add_color_stop_rgb(p, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 0.5, color.r, color.g, color.b);
    cairo_pattern_add_color_stop_rgb(p, 1, dark.r, dark.g, dark.b);
    RoundedRect(cr, 1, 1, brv::kPanelWidth - 2, brv::kPanelHeight - 2, 10);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // Bevel: light top-left, shade bottom-right.
    RoundedRect(cr, 1.5, 1.5, brv::kPanelWidth - 3, brv::kPanelHeight - 3, 9.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.3);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // A second outline 2 pixels further in; it reuses the line width of 1 set for the first.
    RoundedRect(cr, 3.5, 3.5, brv::kPanelWidth - 7, brv::kPanelHeight - 7, 8);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    cairo_stroke(cr);
}

// Prints the model code in bold and the rest of the name in regular type as one centred line. The
// name is split at the first " - "; without one, the whole text counts as code and the name stays
// empty.
void Title(cairo_t* cr, const std::string& longName, Rgb color)
{
    Recess(cr, 15, 5, 155, 20, 3, 0.78);
    std::string code = longName, name;
    size_t dash = longName.find(" - ");
    if (dash != std::string::npos) {
        code = longName.substr(0, dash);
        name = longName.substr(dash + 3);
    }
    const std::string gap = "  ";
    double size = 12;
    // Tries 12, 11.5 and so on down to 7.5 until both parts fit in 147 pixels, the recess less 4
    // on each side. If none fits, size ends at 7 and the text is drawn at that size even if it is
    // too wide.
    for (; size > 7; size -= 0.5) {
        // TextWidth measures in the current font, so the matching font has to be selected before
        // each part is measured.
        UseFont(cr, size, true);
        double w = TextWidth(cr, code);
        UseFont(cr, size, false);
        if (w + TextWidth(cr, gap + name) <= 147)
            break;
    }
    UseFont(cr, size, true);
    double codeW = TextWidth(cr, code);
    UseFont(cr, size, false);
    double total = codeW + TextWidth(cr, gap + name);
    // 92.5 is the middle of the recess, 15 + 155 / 2. At size 12 the baseline is 15 + 4.32,
    // rounded to 19.
    double x = std::round(92.5 - total / 2), baseline = 15 + size * 0.36;
    baseline = std::round(baseline);
    // Measuring left the regular font selected, so bold is set again for the code.
    UseFont(cr, size, true);
    // The code is tinted with the pedal's colour, brightened to show on the dark recess. A dark
    // colour needs more: {0.5, 0.08, 0.13} has luminance 0.21 and is scaled by 1.8 instead of
    // 1.25.
    SetColor(cr, Luminance(color) < 0.25 ? Shade(color, 1.8) : Shade(color, 1.25));
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, code.c_str());
    UseFont(cr, size, false);
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.94);
    cairo_move_to(cr, x + codeW, baseline);
    cairo_show_text(cr, (gap + name).c_str());
}

// Draws the parts that are the same on each pedal, at fixed coordinates. These must match the
// layout grid, which is not consulted here.
void CommonFrame(cairo_t* cr)
{
    // Display window.
    Recess(cr, 12, 122, 161, 25, 3, 0.55);
    cairo_pattern_t* glass = cairo_pattern_create_linear(0, 124, 0, 145);
    cairo_pattern_add_color_stop_rgb(glass, 0, 0.1, 0.13, 0.16);
    cairo_pattern_add_color_stop_rgb(glass, 1, 0.03, 0.04, 0.05);
    RoundedRect(cr, 14, 124, 157, 21, 2);
    cairo_set_source(cr, glass);
    cairo_fill(cr);
    cairo_pattern_destroy(glass);
    // Menu strip.
    Recess(cr, 10, 149, 165, 21, 3, 0.6);
    // LED bezel.
    cairo_arc(cr, 92.5, 266.5, 9.5, 0, 2 * M_PI);
    // The gradient spans the bounding square of the circle, 92.5 and 266.5 plus or minus 9.5, so
    // the ring is bright at the top left and dark at the bottom right.
    cairo_pattern_t* ring = cairo_pattern_create_linear(83, 257, 102, 276);
    cairo_pattern_add_color_stop_rgb(ring, 0, 0.95, 0.95, 0.95);
    cairo_pattern_add_color_stop_rgb(ring, 1, 0.35, 0.36, 0.38);
    cairo_set_source(cr, ring);
    cairo_fill(cr);
    cairo_pattern_destroy(ring);
    // This dark disc covers the inside of the bright one and leaves a ring 1.5 pixels wide.
    cairo_arc(cr, 92.5, 266.5, 8, 0, 2 * M_PI);
    cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
    cairo_fill(cr);
    // Footswitch well.
    Recess(cr, 8, 275, 169, 43, 6, 0.62);
    // Screws: top corners and beside the LED row.
    Screw(cr, 8.5, 8.5, 3.6, 0.4);
    Screw(cr, 176.5, 8.5, 3.6, 1.9);
    Screw(cr, 7.5, 266.5, 3.2, 2.6);
    Screw(cr, 177.5, 266.5, 3.2, 0.9);
}

void ModelBadge(cairo_t* cr, const Panel& p, const std::string& longName, Rgb ink)
{
    // The code is the text before the first space. Without a space, find returns npos and substr
    // takes the whole name.
    std::string code = longName.substr(0, longName.find(' '));
    const Box& b = p.band;
    if (b.h >= 40) {
        // Half the band's height, at most 34: the usual band of 84 starts from 34, one of 50 from
        // 25 and one of 42 from 21. FittingSize then gets the band's width less 20 pixels to fit
        // the code into.
        double size = std::fmin(34, b.h * 0.5);
        size = FittingSize(cr, code, true, size, b.w - 20);
        UseFont(cr, size, true);
        double baseline = std::round(b.y + b.h / 2 + size * 0.3 - 4);
        // Printed with a faint light edge below, as if slightly embossed.
        cairo_set_source_rgba(cr, 1, 1, 1, Luminance(ink) > 0.5 ? 0.12 : 0.3);
        // The light copy goes first and one pixel lower, so that the ink copy is printed over it
        // and its lower edge shows.
        CenteredText(cr, code, b.cx(), baseline + 1);
        SetColor(cr, ink, 0.78);
        CenteredText(cr, code, b.cx(), baseline);
        UseFont(cr, 8, true);
        SetColor(cr, ink, 0.85);
        CenteredText(cr, "B R O L V A N E", b.cx(), baseline + 13);
    } else {
        UseFont(cr, 8, true);
        SetColor(cr, ink, 0.85);
        CenteredText(cr, "B R O L V A N E", b.cx(), b.y + b.h / 2 + 3);
    }
}

void TunerWindow(cairo_t* cr)
{
    Recess(cr, 6, 27, 173, 104, 4, 0.7);
    cairo_pattern_t* glass = cairo_pattern_create_linear(0, 29, 0, 129);
    cairo_pattern_add_color_stop_rgb(glass, 0, 0.09, 0.1, 0.12);
    cairo_pattern_add_color_stop_rgb(glass, 1, 0.02, 0.02, 0.03);
    RoundedRect(cr, 8, 29, 169, 100, 3);
    cairo_set_source(cr, glass);
    cairo_fill(cr);
    cairo_pattern_destroy(glass);
    // Scale ticks over the deviation bar, the centre marked.
    cairo_set_line_width(cr, 1);
    // Makes 25 ticks, 6 pixels apart, that end on y 75. The centre tick is 4 long, those at 6 and
    // 12 steps to either side 3, and the others 1.5. They gather in one path and are stroked once
    // after the loop.
    for (int i = -12; i <= 12; ++i) {
        double x = 91.5 + i * 6;
        double len = i == 0 ? 4 : (i % 6 == 0 ? 3 : 1.5);
        cairo_move_to(cr, x + 0.5, 75 - len);
        cairo_line_to(cr, x + 0.5, 75);
    }
    cairo_set_source_rgba(cr, 0.85, 0.85, 0.85, 0.8);
    cairo_stroke(cr);
}

// A faint line drawing behind the model code that tells the pedal's kind at a
// glance: a clipped wave for drives, a sweep for modulation, repeats for
// echoes and rooms, a squeezed wave for dynamics, a response curve for tone
// and equalisers, a speaker for amps and cabinets, steps for pitch.
enum class Kind { Drive, Modulation, Echo, Dynamics, Tone, Amp, Pitch };

// Ids not listed count as modulation, so a new pedal of another kind needs an entry here as well
// as a case in Describe.
Kind KindOf(int effectId)
{
    switch (effectId) {
    case 25: case 30: case 40: case 45: case 50: case 85: case 110: case 115: return Kind::Drive;
    case 20: case 155: return Kind::Echo;
    case 35: case 60: case 100: case 105: return Kind::Dynamics;
    case 75: case 80: case 130: case 170: case 175: return Kind::Tone;
    case 125: case 145: case 160: case 165: return Kind::Amp;
    case 10: case 55: case 120: return Kind::Pitch;
    default: return Kind::Modulation;
    }
}

// The curve y = cy - f(t) * amp for t from 0 to 1 across x0 to x1.
template <typename F>
void Plot(cairo_t* cr, double x0, double x1, double cy, double amp, F f)
{
    // Subtracting turns positive values upwards, as y grows downwards. The curve is sampled at
    // each whole pixel step and left as the current path for the caller to stroke.
    cairo_move_to(cr, x0, cy - f(0.0) * amp);
    for (double x = x0 + 1; x <= x1; x += 1)
        cairo_line_to(cr, x, cy - f((x - x0) / (x1 - x0)) * amp);
}

void Motif(cairo_t* cr, int effectId, const Box& band, Rgb ink)
{
    // Small bands hold controls beside a single line of text; the limit matches the one in
    // ModelBadge, so drawing and code appear together.
    if (band.h < 40)
        return;
    const double x0 = band.x + 6, x1 = band.x + band.w - 6, cy = band.y + band.h / 2 - 4;
    // The swing is at most 16 pixels and leaves 8 free above and below in lower bands: a height of
    // 42 gives 13.
    const double amp = std::fmin(16, band.h / 2 - 8), width = x1 - x0;
    // The save and restore pair keeps the round caps, line width and faint colour from affecting
    // what is drawn next.
    cairo_save(cr);
    cairo_set_line_width(cr, 1.6);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    SetColor(cr, ink, 0.22);
    switch (KindOf(effectId)) {
    case Kind::Drive:
        // Three periods of a sine scaled to 1.6 and cut at 1 and -1, so the tops are flat wherever
        // the sine exceeds 0.625.
        Plot(cr, x0, x1, cy, amp, [](double t) { return std::fmax(-1, std::fmin(1, 1.6 * std::sin(t * 6 * M_PI))); });
        break;
    case Kind::Modulation:
        // The factor grows with t, so the waves get closer together towards the right: 5.6 periods
        // in all.
        Plot(cr, x0, x1, cy, amp, [](double t) { return std::sin(t * 8 * M_PI * (0.6 + 0.8 * t)); });
        break;
    case Kind::Echo:
        for (int i = 0; i < 6; ++i) {
            // Each line is 0.72 times as tall as the one before: from 16 it goes to 11.5, 8.3, 6,
            // 4.3 and 3.1. The first and last stand 8 pixels inside the ends.
            double h = amp * std::pow(0.72, i), x = x0 + 8 + i * (width - 16) / 5;
            cairo_move_to(cr, x, cy - h);
            cairo_line_to(cr, x, cy + h);
        }
        break;
    case Kind::Dynamics:
        // Seven periods, at full height for the first 30 percent and at 0.45 of it afterwards.
        Plot(cr, x0, x1, cy, amp, [](double t) { return std::sin(t * 14 * M_PI) * (t < 0.3 ? 1 : 0.45); });
        break;
    case Kind::Tone:
        Plot(cr, x0, x1, cy, amp, [](double t) {
            // A bell curve that is 1 at the given position and falls to about 0.37 at distance w.
            // The sum below gives a rise, a dip and a higher rise.
            auto bump = [t](double at, double w) { return std::exp(-std::pow((t - at) / w, 2)); };
            return 0.7 * bump(0.22, 0.1) - 0.6 * bump(0.55, 0.12) + 0.8 * bump(0.85, 0.09);
        });
        break;
    case Kind::Amp:
        for (int i = 0; i < 2; ++i) {
            double cx = x0 + width * (0.18 + 0.64 * i);
            // Starts a separate outline; otherwise cairo_arc would join the previous circle to
            // this one with a line.
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, cy, amp, 0, 2 * M_PI);
            cairo_new_sub_path(cr);
            cairo_arc(cr, cx, cy, amp * 0.45, 0, 2 * M_PI);
        }
        break;
    case Kind::Pitch:
        for (int i = 0; i < 5; ++i) {
            // Five steps climb from cy + amp to cy - amp, half of amp at a time, with a gap of 3
            // pixels between them.
            double y = cy + amp - i * amp * 0.5, x = x0 + i * width / 5;
            cairo_move_to(cr, x, y);
            cairo_line_to(cr, x + width / 5 - 3, y);
        }
        break;
    }
    cairo_stroke(cr);
    cairo_restore(cr);
}

} // namespace

// Paints from back to front: enclosure, title, windows, motif, model code, labels. The recesses
// darken what lies beneath them and the code sits on top of the motif, so the order matters. The
// pedal's own controls are left out.
void DrawBackground(const PedalLook& pedal, Canvas& canvas)
{
    cairo_t* cr = canvas.cr();
    Panel p = Describe(pedal.effectId);
    // Dark ink on light pedals and light ink on the rest. The yellow {0.96, 0.84, 0.12} has
    // luminance 0.79 and gets dark ink.
    Rgb ink = Luminance(p.color) > 0.55 ? Rgb{0.08, 0.08, 0.08} : Rgb{0.97, 0.97, 0.95};
    Enclosure(cr, p.color);
    Title(cr, pedal.longName, p.color);
    // The tuner window reaches down to y 131 and overlaps the display window, which starts at 122,
    // so it has to be drawn before the common frame.
    if (p.tunerWindow)
        TunerWindow(cr);
    CommonFrame(cr);
    Motif(cr, pedal.effectId, p.band, ink);
    ModelBadge(cr, p, pedal.longName, ink);
    for (const Label& label : p.labels) {
        UseFont(cr, label.size, true);
        SetColor(cr, ink);
        double baseline = std::round(label.baseline);
        if (label.align == 0) {
            CenteredText(cr, label.text, label.cx, baseline);
        } else {
            // For align below 0 the text width is subtracted so that the text ends at cx. The font
            // was set above because the width depends on it.
            double x = label.align < 0 ? label.cx - TextWidth(cr, label.text) : label.cx;
            cairo_move_to(cr, std::round(x), baseline);
            cairo_show_text(cr, label.text.c_str());
        }
    }
}

namespace {

// Paints one frame of a vertical strip into the box. A null part is skipped, so the preview still
// gets drawn when a bitmap is not available.
void Blit(cairo_t* cr, const Canvas* part, const Box& box, int frame)
{
    if (!part)
        return;
    cairo_save(cr);
    cairo_rectangle(cr, box.x, box.y, box.w, box.h);
    cairo_clip(cr);
    // Moves the strip up until the wanted frame lies on the box, while the clip hides the others.
    // With y 100, height 60 and frame 2 the strip starts at -20, and its rows from 120 on appear
    // at 100.
    cairo_set_source_surface(cr, part->surface(), box.x, box.y - frame * box.h);
    cairo_paint(cr);
    cairo_restore(cr);
}

} // namespace

// Composes a picture of the finished panel: the background first, then the pedal's own controls,
// then the common ones. The part callback supplies the bitmap for an id and may return null.
void DrawPreview(const PedalLook& pedal, const Canvas& background,
                 const std::function<const Canvas*(int32_t)>& part, Canvas& canvas)
{
    cairo_t* cr = canvas.cr();
    cairo_set_source_surface(cr, background.surface(), 0, 0);
    cairo_paint(cr);
    Panel p = Describe(pedal.effectId);
    // Pairs of layout entry and bitmap id for the controls shown on each pedal. They are added to
    // the local Panel, so Describe's result for the background is unaffected.
    const std::pair<int32_t, int32_t> common[] = {{0, 100}, {14, 200}, {17, 103}, {18, 113},
                                                  {19, 105}, {21, 107}, {52, 119}, {53, 120}};
    for (const auto& c : common)
        p.controls.push_back({Placed(c.first, c.second), c.second});
    for (const Placement& c : p.controls) {
        brv::BitmapSpec spec = brv::FindBitmapSpec(c.bitmapId);
        // Lit where there is a choice; selectors half way.
        int frame = spec.frames > 2 ? spec.frames / 2 : 0;
        // Frames count from 0, so this is the second frame; the rule above would leave a bitmap of
        // two frames at its first. Both bitmaps must have at least two.
        if (c.bitmapId == 200 || c.bitmapId == 201)
            frame = 1;
        Blit(cr, part(c.bitmapId), c.box, frame);
        // These knob bitmaps get a separate handle bitmap painted on top, so the knob has to be
        // drawn first.
        if (c.bitmapId == 300 || c.bitmapId == 301) {
            int32_t handleId = c.bitmapId == 300 ? 302 : 303;
            brv::BitmapSpec handle = brv::FindBitmapSpec(handleId);
            // r puts the handle just inside the knob's rim, and the angle is measured from
            // straight up, negative to the left. A knob 40 wide with a handle 8 wide gives r 16,
            // so the handle's centre lies 13.9 left of and 8 above the knob's.
            double r = (spec.width - handle.width) / 2.0, a = -60 * M_PI / 180;
            // Half the handle's size turns its centre into a top left corner, and rounding puts
            // that corner on a whole pixel so the bitmap is not blurred.
            Box at = {std::round(c.box.cx() + r * std::sin(a) - handle.width / 2.0),
                      std::round(c.box.y + c.box.h / 2 - r * std::cos(a) - handle.height / 2.0),
                      double(handle.width), double(handle.height)};
            Blit(cr, part(handleId), at, 0);
        }
    }
}

} // namespace art
