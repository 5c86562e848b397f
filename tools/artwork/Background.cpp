// Panel backgrounds: the enclosure in the pedal's colour with its title, the
// windows and wells the common frame's controls sit in, and the label printed
// under each control of the pedal's panel.
#include "gui/BitmapIds.h"
#include "gui/LayoutGrid.h"
#include "tools/artwork/Parts.h"

#include <cctype>
#include <cmath>
#include <vector>

namespace art {

namespace {

struct Box {
    double x, y, w, h;
    double cx() const { return x + w / 2; }
    double bottom() const { return y + h; }
};

struct Label {
    double cx, baseline;   // cx is the right end for align < 0, the left end for align > 0
    std::string text;
    double size;
    int align = 0;
};

// What a background shows for one pedal beyond the common frame.
struct Panel {
    Rgb color;
    std::vector<Label> labels;
    bool tunerWindow = false;
    Box band = {10, 172, 165, 84};   // free space for the model code
};

const CLayoutGrid& Grid()
{
    static const CLayoutGrid grid;
    return grid;
}

Box Placed(int32_t entry, int32_t bitmapId, double dx = 0, double dy = 0)
{
    const CLayoutRect& at = Grid().getLayoutRect(entry);
    brv::BitmapSpec spec = brv::FindBitmapSpec(bitmapId);
    return {at.left + dx, at.top + dy, double(spec.width), double(spec.height) / spec.frames};
}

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
    double baseline = slide.y + slide.h / 2 + size * 0.36;
    p.labels.push_back({slide.x - 3, baseline, left, size, -1});
    p.labels.push_back({slide.x + slide.w + 3, baseline, right, size, 1});
}

void SmallKnobs(Panel& p, std::initializer_list<std::pair<int32_t, const char*>> knobs)
{
    for (const auto& k : knobs)
        p.labels.push_back(Under(Placed(k.first, 300), k.second));
}

void ThreeKnobRow(Panel& p, const char* left, const char* middle, const char* right)
{
    p.labels.push_back(Under(Placed(7, 301), left));
    p.labels.push_back(Under(Placed(10, 300), middle));
    p.labels.push_back(Under(Placed(9, 301), right));
}

Panel Describe(int effectId)
{
    Panel p;
    switch (effectId) {
    case 5:   // auto pan
        p.color = {0.08, 0.58, 0.58};
        SmallKnobs(p, {{1, "WAVE"}, {2, "TEMPO"}, {3, "CENTER"}, {4, "STEREO"}});
        break;
    case 10:  // auto tuner
        p.color = {0.27, 0.29, 0.33};
        p.tunerWindow = true;
        break;
    case 15:  // auto wah
        p.color = {0.5, 0.18, 0.62};
        SmallKnobs(p, {{1, "SENS"}, {5, "RATE"}, {6, "DEPTH"}, {4, "CENTER"}});
        Flanking(p, Placed(22, 400), "A", "B", 8);
        break;
    case 20:  // tempo delay
        p.color = {0.1, 0.45, 0.25};
        SmallKnobs(p, {{1, "LEVEL"}, {5, "TEMPO"}, {6, "DECAY"}, {4, "STEREO"}});
        Flanking(p, Placed(22, 400), "MONO", "STEREO", 6.5);
        break;
    case 25:
        p.color = {0.12, 0.3, 0.78};
        ThreeKnobRow(p, "GAIN", "COLOR", "OUTPUT");
        break;
    case 30:
        p.color = {0.8, 0.79, 0.72};
        ThreeKnobRow(p, "GAIN", "BRIGHT", "OUTPUT");
        break;
    case 35:  // compressor
        p.color = {0.3, 0.62, 0.92};
        SmallKnobs(p, {{1, "THRESH"}, {5, "ATTACK"}, {6, "RELEASE"}, {4, "RATIO"}});
        Flanking(p, Placed(22, 400), "OFF", "AUTO", 7);
        break;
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
    case 55: {  // exciter
        p.color = {0.82, 0.14, 0.5};
        SmallKnobs(p, {{1, "MIX"}, {4, "DRIVE"}});
        Box fader = Placed(41, 450);
        const char* harmonics[5] = {"1", "2", "3", "4", "5"};
        for (int i = 0; i < 5; ++i) {
            Box f = fader;
            f.x += 18 * i;
            p.labels.push_back({f.cx(), f.y - 2, harmonics[i], 7});
        }
        Box freq = Placed(42, 452);
        p.labels.push_back(Above(freq, "FREQUENCY"));
        p.band = {10, 172, 165, 50};
        break;
    }
    case 60:  // expander gate
        p.color = {0.36, 0.42, 0.62};
        SmallKnobs(p, {{1, "THRESH"}, {2, "ATTACK"}, {3, "RELEASE"}, {4, "RATIO"}});
        break;
    case 65:
        p.color = {0.46, 0.32, 0.78};
        SmallKnobs(p, {{1, "TUNE"}, {2, "RATE"}, {3, "DEPTH"}, {4, "REGEN"}});
        break;
    case 70:
    case 95:
    case 140: { // bass flanger, chorus, phaser: the crossover slide
        if (effectId == 70) {
            p.color = {0.3, 0.14, 0.46};
            SmallKnobs(p, {{1, "TUNE"}, {2, "RATE"}, {3, "DEPTH"}, {4, "REGEN"}});
        } else if (effectId == 95) {
            p.color = {0.14, 0.44, 0.56};
            SmallKnobs(p, {{1, "MIX"}, {2, "RATE"}, {3, "DEPTH"}, {4, "STEREO"}});
        } else {
            p.color = {0.96, 0.46, 0.62};
            SmallKnobs(p, {{1, "MIX"}, {2, "RATE"}, {3, "DEPTH"}, {4, "RESO"}});
        }
        Box slide = Placed(effectId == 140 ? 28 : 27, effectId == 140 ? 403 : 402);
        p.labels.push_back({slide.cx(), slide.y - 10, "IMPACT", 8});
        p.labels.push_back({slide.x + 8, slide.y - 10, "GENTLE", 6.5});
        p.labels.push_back({slide.x + slide.w - 6, slide.y - 10, "FULL", 6.5});
        p.band = {10, 170, 165, 44};
        break;
    }
    case 75:
    case 80: {  // graphic equalisers
        p.color = effectId == 75 ? Rgb{0.55, 0.58, 0.62} : Rgb{0.9, 0.9, 0.87};
        const char* bass[8] = {"50", "120", "400", "500", "800", "4.5k", "10k", "OUT"};
        const char* guitar[8] = {"100", "200", "400", "800", "1.6k", "3.2k", "6.4k", "OUT"};
        const char* const* names = effectId == 75 ? bass : guitar;
        const double xs[8] = {17, 35, 53, 71, 89, 107, 125, 148};
        for (int i = 0; i < 8; ++i)
            p.labels.push_back({xs[i] + 9, 120, names[i], 6.5});
        break;
    }
    case 85:
        p.color = {0.14, 0.14, 0.15};
        ThreeKnobRow(p, "GAIN", "LOW CUT", "OUTPUT");
        break;
    case 90:
        p.color = {0.32, 0.76, 0.86};
        SmallKnobs(p, {{1, "MIX"}, {2, "RATE"}, {3, "DEPTH"}, {4, "STEREO"}});
        break;
    case 100: { // level control
        p.color = {0.8, 0.65, 0.26};
        p.labels.push_back(Under(Placed(7, 301), "GAIN"));
        p.labels.push_back(Under(Placed(2, 300, 22, -18), "LEFT"));
        p.labels.push_back(Under(Placed(3, 300, 29, -18), "RIGHT"));
        Box slide = Placed(22, 400, 27, 0);
        Flanking(p, slide, "NORMAL", "WIDE", 6.5);
        p.labels.push_back({(14 + 27) / 2.0, 185, "IN", 7});
        p.labels.push_back({(158 + 171) / 2.0, 185, "OUT", 7});
        p.band = {32, 172, 121, 84};
        break;
    }
    case 105: { // noise gate
        p.color = {0.16, 0.32, 0.22};
        ThreeKnobRow(p, "THRESH", "ATTACK", "RELEASE");
        break;
    }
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
        p.labels.push_back(Under(Placed(7, 301), "CLEAN"));
        p.labels.push_back(Under(Placed(2, 300, 25, -1), "OCT DOWN"));
        p.labels.push_back(Under(Placed(3, 300, 33, -1), "OCT UP"));
        break;
    case 125: { // power amp
        p.color = {0.5, 0.08, 0.13};
        p.labels.push_back(Under(Placed(7, 301), "VOLUME"));
        p.labels.push_back(Under(Placed(8, 301), "PRESENCE"));
        Box type = Placed(31, 405);
        p.labels.push_back(Under(type, "TUBES", 7));
        const char* tubes[4] = {"EL34 50", "EL34 100", "6L6 50", "6L6 100"};
        for (int i = 0; i < 4; ++i)
            p.labels.push_back({type.x + type.w + 14, type.y + 9 + i * 17.3, tubes[i], 6});
        p.band = {10, 226, 165, 30};
        break;
    }
    case 130:  // parametric equaliser
        p.color = {0.86, 0.8, 0.64};
        SmallKnobs(p, {{1, "GAIN"}, {2, "FREQ"}, {3, "Q"}, {4, "TYPE"}});
        break;
    case 135:
        p.color = {0.86, 0.1, 0.1};
        SmallKnobs(p, {{1, "MIX"}, {2, "RATE"}, {3, "DEPTH"}, {4, "RESO"}});
        break;
    case 145: { // bass preamp
        p.color = {0.1, 0.16, 0.42};
        p.labels.push_back(Under(Placed(7, 301), "GAIN"));
        p.labels.push_back(Under(Placed(9, 301), "OUTPUT"));
        Box low = Placed(25, 401), high = Placed(26, 401);
        p.labels.push_back({low.cx(), low.bottom() + 7, "LOW", 6.5});
        p.labels.push_back({high.cx(), high.bottom() + 7, "HIGH", 6.5});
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
        SmallKnobs(p, {{1, "MIX"}, {2, "DECAY"}, {3, "COLOR"}, {4, "ROOM"}});
        break;
    case 160:
    case 165: { // speaker simulators
        p.color = effectId == 160 ? Rgb{0.4, 0.43, 0.2} : Rgb{0.72, 0.6, 0.44};
        p.labels.push_back(Under(Placed(29, 301), "VOLUME"));
        p.labels.push_back(Under(Placed(54, 117), "SPEAKER"));
        break;
    }
    case 170:
    case 175: { // tone controls
        p.color = effectId == 170 ? Rgb{0.1, 0.5, 0.4} : Rgb{0.95, 0.42, 0.3};
        SmallKnobs(p, {});
        const char* names[4] = {"VOLUME", "BASS", "MID", "TREBLE"};
        for (int i = 0; i < 4; ++i)
            p.labels.push_back(Under(Placed(1 + i, 300, 0, -18), names[i]));
        Box type = Placed(30, effectId == 170 ? 403 : 404);
        p.labels.push_back({26, type.y + type.h / 2 + 3, "TYPE", 8});
        break;
    }
    case 180:  // tremolo
        p.color = {0.4, 0.76, 0.56};
        p.labels.push_back(Under(Placed(7, 301), "TEMPO"));
        p.labels.push_back(Under(Placed(10, 320), "WAVE"));
        p.labels.push_back(Under(Placed(9, 301), "DEPTH"));
        break;
    default:
        p.color = {0.5, 0.5, 0.5};
        break;
    }
    return p;
}

double Luminance(Rgb c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

void Recess(cairo_t* cr, double x, double y, double w, double h, double r, double depth)
{
    RoundedRect(cr, x, y, w, h, r);
    cairo_set_source_rgba(cr, 0, 0, 0, depth);
    cairo_fill(cr);
    // Light catching the lower edge of the cut.
    RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.18);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void Enclosure(cairo_t* cr, Rgb color)
{
    cairo_rectangle(cr, 0, 0, brv::kPanelWidth, brv::kPanelHeight);
    cairo_set_source_rgb(cr, 0.06, 0.06, 0.065);
    cairo_fill(cr);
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
    RoundedRect(cr, 3.5, 3.5, brv::kPanelWidth - 7, brv::kPanelHeight - 7, 8);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.18);
    cairo_stroke(cr);
}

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
    for (; size > 7; size -= 0.5) {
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
    double x = std::round(92.5 - total / 2), baseline = 15 + size * 0.36;
    baseline = std::round(baseline);
    UseFont(cr, size, true);
    SetColor(cr, Luminance(color) < 0.25 ? Shade(color, 1.8) : Shade(color, 1.25));
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, code.c_str());
    UseFont(cr, size, false);
    cairo_set_source_rgb(cr, 0.96, 0.96, 0.94);
    cairo_move_to(cr, x + codeW, baseline);
    cairo_show_text(cr, (gap + name).c_str());
}

void CommonFrame(cairo_t* cr, Rgb ink)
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
    cairo_pattern_t* ring = cairo_pattern_create_linear(83, 257, 102, 276);
    cairo_pattern_add_color_stop_rgb(ring, 0, 0.95, 0.95, 0.95);
    cairo_pattern_add_color_stop_rgb(ring, 1, 0.35, 0.36, 0.38);
    cairo_set_source(cr, ring);
    cairo_fill(cr);
    cairo_pattern_destroy(ring);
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
    (void)ink;
}

void ModelBadge(cairo_t* cr, const Panel& p, const std::string& longName, Rgb ink)
{
    std::string code = longName.substr(0, longName.find(' '));
    const Box& b = p.band;
    if (b.h >= 40) {
        double size = std::fmin(34, b.h * 0.5);
        size = FittingSize(cr, code, true, size, b.w - 20);
        UseFont(cr, size, true);
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        double baseline = std::round(b.y + b.h / 2 + size * 0.3 - 4);
        // Engraved: a dark cut with a light edge below.
        cairo_set_source_rgba(cr, 1, 1, 1, Luminance(ink) > 0.5 ? 0.12 : 0.3);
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
    for (int i = -12; i <= 12; ++i) {
        double x = 91.5 + i * 6;
        double len = i == 0 ? 4 : (i % 6 == 0 ? 3 : 1.5);
        cairo_move_to(cr, x + 0.5, 75 - len);
        cairo_line_to(cr, x + 0.5, 75);
    }
    cairo_set_source_rgba(cr, 0.85, 0.85, 0.85, 0.8);
    cairo_stroke(cr);
}

} // namespace

void DrawBackground(const PedalLook& pedal, Canvas& canvas)
{
    cairo_t* cr = canvas.cr();
    Panel p = Describe(pedal.effectId);
    Rgb ink = Luminance(p.color) > 0.55 ? Rgb{0.08, 0.08, 0.08} : Rgb{0.97, 0.97, 0.95};
    Enclosure(cr, p.color);
    Title(cr, pedal.longName, p.color);
    if (p.tunerWindow)
        TunerWindow(cr);
    CommonFrame(cr, ink);
    ModelBadge(cr, p, pedal.longName, ink);
    for (const Label& label : p.labels) {
        UseFont(cr, label.size, true);
        SetColor(cr, ink);
        double baseline = std::round(label.baseline);
        if (label.align == 0) {
            CenteredText(cr, label.text, label.cx, baseline);
        } else {
            double x = label.align < 0 ? label.cx - TextWidth(cr, label.text) : label.cx;
            cairo_move_to(cr, std::round(x), baseline);
            cairo_show_text(cr, label.text.c_str());
        }
    }
}

} // namespace art
