// brv_snapshot <pedal base name|all> <output folder>
//
// Draws each pedal's panel as its plug-in's editor shows it, switched on,
// with its parameters at their defaults and a tone going through it, into
// <base name>.png (185 x 320).
#include "gui/BitmapIds.h"
#include "gui/StompBoxGUIEditor.h"
#include "hosts/vst/OmniPlugIn.h"
#include "tests/kit/registry.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

const kit::PedalInfo* current = nullptr;

// The host side of a plug-in with no host behind it.
intptr_t NoHost(AEffect*, int32_t, int32_t, intptr_t, void*, float)
{
    return 0;
}

constexpr int kSheetColumns = 9, kGap = 6;

// The panel into <folder>/<name>.png and, when a sheet is given, into its
// cell of the contact sheet.
bool Snapshot(const kit::PedalInfo& pedal, const std::string& folder, CDrawContext* sheet, int cell)
{
    // The pedal's own plug-in, its editor opened as a host opens it.
    current = &pedal;
    const BRVPedalFactory factory = {pedal.effectId, [](double rate, int block) { return current->create(rate, block); }};
    CBRVOmniPlugIn plugin(&NoHost, false, factory);
    plugin.setSampleRate(44100);
    plugin.setBlockSize(512);
    CBRVStompBoxGUIEditor* editor = plugin.getGUIEditor();
    if (!editor || !editor->open(nullptr)) {
        std::fprintf(stderr, "brv_snapshot: %s opens no editor\n", pedal.name.c_str());
        return false;
    }
    // Two seconds of a guitar's A string, so that meters, lamps and the
    // tuner (which settles over several readings) show the algorithm at work.
    std::vector<float> left(512), right(512), outLeft(512), outRight(512);
    float* in[2] = {left.data(), right.data()};
    float* out[2] = {outLeft.data(), outRight.data()};
    for (int block = 0; block < 2 * 44100 / 512; ++block) {
        for (int i = 0; i < 512; ++i)
            left[size_t(i)] = right[size_t(i)] =
                float(0.3 * std::sin(2 * M_PI * 110.0 * double(block * 512 + i) / 44100.0));
        plugin.processReplacing(in, out, 512);
        editor->idle();
    }
    std::string path = (std::filesystem::path(folder) / (pedal.name + ".png")).string();
    const CDrawContext& panel = editor->getFrame()->render();
    bool written = WritePngFile(path, panel);
    if (sheet) {
        const int x = kGap + (cell % kSheetColumns) * (panel.getWidth() + kGap);
        const int y = kGap + (cell / kSheetColumns) * (panel.getHeight() + kGap);
        sheet->blit(panel.getPixels(), panel.getWidth(), panel.getHeight(),
                    CRect(x, y, x + panel.getWidth(), y + panel.getHeight()), CPoint(0, 0), 1.0f);
    }
    editor->close();
    if (!written)
        std::fprintf(stderr, "brv_snapshot: cannot write %s\n", path.c_str());
    return written;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: brv_snapshot <pedal base name|all> <output folder>\n");
        return 2;
    }
    const std::string which = argv[1];
    const std::string folder = argv[2];
    std::error_code error;
    std::filesystem::create_directories(folder, error);

    // "all" also lays every panel out on one contact sheet.
    const int count = int(kit::RegisteredPedals().size());
    const int rows = (count + kSheetColumns - 1) / kSheetColumns;
    std::unique_ptr<CDrawContext> sheet;
    if (which == "all") {
        sheet = std::make_unique<CDrawContext>(kGap + kSheetColumns * (brv::kPanelWidth + kGap),
                                               kGap + rows * (brv::kPanelHeight + kGap));
        sheet->setFillColor(CColor(255, 255, 255, 255));
        sheet->drawRect(CRect(0, 0, sheet->getWidth(), sheet->getHeight()), kDrawFilled);
    }
    int found = 0, failed = 0;
    for (const kit::PedalInfo& pedal : kit::RegisteredPedals()) {
        if (which != "all" && which != pedal.name)
            continue;
        if (!Snapshot(pedal, folder, sheet.get(), found))
            ++failed;
        ++found;
    }
    if (found == 0) {
        std::fprintf(stderr, "brv_snapshot: no pedal named %s\n", which.c_str());
        return 2;
    }
    if (sheet && !WritePngFile((std::filesystem::path(folder) / "contact-sheet.png").string(), *sheet)) {
        std::fprintf(stderr, "brv_snapshot: cannot write the contact sheet\n");
        ++failed;
    }
    return failed == 0 ? 0 : 1;
}
