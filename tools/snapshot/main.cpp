// brv_snapshot <pedal base name|all> <output folder>
//
// Draws each pedal's panel, with its algorithm behind it, switched on and
// with its parameters at their defaults, into <base name>.png (185 x 320).
#include "gui/BitmapIds.h"
#include "gui/ControlTags.h"
#include "gui/StompBoxCtrlBaseSet.h"
#include "tests/kit/registry.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

bool Snapshot(const kit::PedalInfo& pedal, const std::string& folder)
{
    std::unique_ptr<CBRVDSPAlgInterface> alg = kit::Create(pedal, 44100, 512);
    // As in the pedal's VST plug-in: its own bitmaps and no other panel's.
    CBRVStompBoxGUIContainer container(pedal.effectId);
    container.loadBitmaps();
    CBRVStompBoxCtrlBaseSet set(alg.get(), nullptr, &container, pedal.effectId);
    set.initControlsFromParameters();
    if (CControl* led = set.getControl(brv::kLedTag))
        led->setValue(1.f / 9);   // lit: the pedal is on
    if (auto* display = dynamic_cast<CTextEdit*>(set.getControl(brv::kDisplayTag)))
        display->setText(("Welcome to Brolvane " + alg->GetName(true) + "!").c_str());

    CFrame frame(CRect(0, 0, brv::kPanelWidth, brv::kPanelHeight), nullptr, nullptr);
    frame.setBackground(set.getBackground());
    AttachControls(&set, &frame);
    std::string path = (std::filesystem::path(folder) / (pedal.name + ".png")).string();
    bool written = WritePngFile(path, frame.render());
    frame.removeAll();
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

    int found = 0, failed = 0;
    for (const kit::PedalInfo& pedal : kit::RegisteredPedals()) {
        if (which != "all" && which != pedal.name)
            continue;
        ++found;
        if (!Snapshot(pedal, folder))
            ++failed;
    }
    if (found == 0) {
        std::fprintf(stderr, "brv_snapshot: no pedal named %s\n", which.c_str());
        return 2;
    }
    return failed == 0 ? 0 : 1;
}
