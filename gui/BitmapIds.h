#pragma once
// The panels' bitmaps as data: every resource id with its size and the number
// of equal images stacked vertically in it, and which ids a module loads into
// its bitmap container. The artwork tool draws from this table and the tests
// check the embedded bitmaps against it.
#include <cstdint>

namespace brv {

struct BitmapSpec {
    int32_t id;
    int width, height;   // of the whole bitmap
    int frames;          // images stacked vertically, each height / frames high
    const char* what;
};

constexpr int kPanelWidth = 185;
constexpr int kPanelHeight = 320;

// Panel backgrounds: 501 for effect id 5 up to 536 for effect id 180. They
// are loaded by the common frame itself, not by the container.
constexpr int32_t kFirstBackgroundId = 501;
constexpr int32_t kLastBackgroundId = 536;
constexpr int32_t BackgroundId(int effectId) { return 500 + effectId / 5; }

constexpr int32_t kAboutPictureId = 900;

// Every bitmap but the backgrounds, in id order.
constexpr BitmapSpec kBitmapSpecs[] = {
    {100, 161, 76, 2, "footswitch: up, pressed"},
    {103, 53, 15, 1, "preset menu"},
    {104, 53, 15, 1, "preset menu, pressed"},
    {105, 27, 15, 1, "options menu"},
    {106, 27, 15, 1, "options menu, pressed"},
    {107, 26, 30, 2, "compare button: unlit, lit"},
    {108, 53, 30, 2, "tap switch: off, on"},
    {109, 53, 30, 2, "reference pitch up button: up, pressed"},
    {110, 53, 30, 2, "reference pitch down button: up, pressed"},
    {111, 53, 15, 1, "note-value menu"},
    {112, 53, 15, 1, "note-value menu, pressed"},
    {113, 53, 15, 1, "store menu"},
    {114, 53, 15, 1, "store menu, pressed"},
    {115, 45, 30, 2, "learn button: off, on"},
    {116, 53, 30, 2, "oversampling button: off, on"},
    {117, 53, 38, 1, "speaker menu"},
    {118, 53, 38, 1, "speaker menu, open"},
    {119, 20, 30, 2, "preset-name button (tick): up, pressed"},
    {120, 20, 30, 2, "preset-name button (cross): up, pressed"},
    {133, 26, 30, 2, "compare button, nothing to compare: greyed"},
    {200, 15, 150, 10, "LED: dark red, red, dark amber, amber, dark green, green, ..."},
    {201, 173, 96, 2, "amplifier head: off, lit"},
    {202, 6, 81, 1, "level meter, dark"},
    {203, 6, 81, 1, "level meter, lit"},
    {204, 6, 26, 1, "tuner centre lamp, dark"},
    {205, 6, 26, 1, "tuner centre lamp, lit"},
    {206, 72, 26, 1, "tuner bar of 12 lamps, dark"},
    {207, 72, 26, 1, "tuner bar of 12 lamps, lit"},
    {208, 44, 38, 1, "in-tune indicator, dark"},
    {209, 44, 38, 1, "in-tune indicator, lit"},
    {210, 55, 38, 1, "flat indicator, dark"},
    {211, 55, 38, 1, "flat indicator, lit"},
    {212, 55, 38, 1, "sharp indicator, dark"},
    {213, 55, 38, 1, "sharp indicator, lit"},
    {300, 45, 45, 1, "knob body"},
    {301, 63, 63, 1, "large knob body"},
    {302, 24, 24, 1, "knob handle"},
    {303, 28, 28, 1, "large knob handle"},
    {320, 45, 225, 5, "five-position selector knob"},
    {321, 45, 315, 7, "seven-position selector knob"},
    {322, 45, 270, 6, "six-position selector knob"},
    {400, 40, 40, 2, "two-position slide switch"},
    {401, 18, 80, 2, "two-position lever"},
    {402, 132, 69, 3, "three-position slide switch"},
    {403, 132, 92, 4, "four-position slide switch"},
    {404, 132, 115, 5, "five-position slide switch"},
    {405, 18, 280, 4, "four-position lever"},
    {450, 18, 80, 1, "vertical fader track"},
    {451, 18, 25, 1, "vertical fader cap"},
    {452, 85, 19, 1, "horizontal fader track"},
    {453, 31, 18, 1, "horizontal fader cap"},
    {900, 185, 320, 1, "about picture"},
};
constexpr int kBitmapSpecCount = sizeof(kBitmapSpecs) / sizeof(kBitmapSpecs[0]);

// The size and frames of any bitmap id, backgrounds included; a spec with id 0
// and no size for an id without a bitmap.
constexpr BitmapSpec FindBitmapSpec(int32_t id)
{
    if (id >= kFirstBackgroundId && id <= kLastBackgroundId)
        return {id, kPanelWidth, kPanelHeight, 1, "panel background"};
    for (const BitmapSpec& spec : kBitmapSpecs)
        if (spec.id == id)
            return spec;
    return {0, 0, 0, 0, ""};
}

// What every module's container loads, in load order.
constexpr int32_t kCommonBitmapIds[] = {100, 200, 300, 302, 103, 104, 113, 114,
                                        105, 106, 107, 133, 119, 120, 900};

// What a pedal's panel adds to the common ids, in load order.
struct PanelBitmapIds {
    int effectId;
    int count;
    int32_t ids[12];
};

constexpr PanelBitmapIds kPanelBitmapIds[] = {
    {5, 4, {111, 112, 108, 320}},                                     // auto pan
    {10, 12, {204, 205, 206, 207, 208, 209, 210, 211, 212, 213, 109, 110}}, // auto tuner
    {15, 4, {111, 112, 108, 400}},                                    // auto wah
    {20, 4, {111, 112, 108, 400}},                                    // tempo delay
    {25, 2, {301, 303}},                                              // blues drive
    {30, 2, {301, 303}},                                              // clean preamp
    {35, 1, {400}},                                                   // compressor
    {40, 2, {301, 303}},                                              // crunch preamp
    {45, 2, {301, 303}},                                              // distortion
    {50, 2, {301, 303}},                                              // bass distortion
    {55, 5, {450, 451, 452, 453, 116}},                               // exciter
    {60, 0, {}},                                                      // expander gate
    {65, 3, {111, 112, 108}},                                         // flanger
    {70, 4, {111, 112, 108, 402}},                                    // bass flanger
    {75, 2, {450, 451}},                                              // bass graphic eq
    {80, 2, {450, 451}},                                              // guitar graphic eq
    {85, 2, {301, 303}},                                              // high-gain preamp
    {90, 3, {111, 112, 108}},                                         // chorus
    {95, 4, {111, 112, 108, 402}},                                    // bass chorus
    {100, 5, {400, 301, 303, 203, 202}},                              // level control
    {105, 3, {301, 303, 115}},                                        // noise gate
    {110, 2, {301, 303}},                                             // overdrive
    {115, 2, {301, 303}},                                             // bass overdrive
    {120, 2, {301, 303}},                                             // octaver
    {125, 4, {301, 303, 201, 405}},                                   // power amp
    {130, 1, {322}},                                                  // parametric eq
    {135, 3, {111, 112, 108}},                                        // phaser
    {140, 4, {111, 112, 108, 403}},                                   // bass phaser
    {145, 3, {301, 303, 401}},                                        // bass preamp
    {150, 2, {301, 303}},                                             // pedal wah
    {155, 1, {321}},                                                  // reverb
    {160, 4, {301, 303, 117, 118}},                                   // bass speaker
    {165, 4, {301, 303, 117, 118}},                                   // guitar speaker
    {170, 1, {403}},                                                  // bass tone control
    {175, 1, {404}},                                                  // guitar tone control
    {180, 6, {111, 112, 108, 301, 303, 320}},                         // tremolo
};

// The panel ids of a pedal, null for an effect id without a panel.
constexpr const PanelBitmapIds* FindPanelBitmapIds(int effectId)
{
    for (const PanelBitmapIds& panel : kPanelBitmapIds)
        if (panel.effectId == effectId)
            return &panel;
    return nullptr;
}

} // namespace brv
