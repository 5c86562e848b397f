#pragma once
#include <cstdint>

namespace brv {

// Millisecond tick count (32 bits, wraps) that tap tempo reads. Tests install
// their own source; nullptr restores the operating system's clock.
using TickSource = uint32_t (*)();
void SetTickSource(TickSource source);
uint32_t CurrentTick();

} // namespace brv
