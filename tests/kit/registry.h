#pragma once
// Every pedal that joined the build, read from the generated registry.
#include "core/DSPAlgInterface.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kit {

struct PedalInfo {
    int effectId;
    std::string name;   // deliverable base name, e.g. "hu_noise_gate"
    std::function<CBRVDSPAlgInterface*(double, int)> create;
};
const std::vector<PedalInfo>& RegisteredPedals();
// Creates the pedal and marks it for a full recomputation, as the host
// adapters do right after creation.
std::unique_ptr<CBRVDSPAlgInterface> Create(const PedalInfo& info, double rate, int block);

} // namespace kit
