#pragma once
#include <vector>

namespace vsthost {

// A short guitar-like phrase: plucked strings (a delay line with a damped
// averaging loop, started by a burst of filtered noise), a strummed chord
// and a few single notes that ring over each other. Mono, peak 0.5,
// reproducible.
std::vector<float> GuitarPhrase(double sampleRate, double seconds);

} // namespace vsthost
