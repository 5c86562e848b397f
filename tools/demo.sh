#!/usr/bin/env bash
# Builds the project and runs the main job: renders the built-in guitar-like
# phrase through a pedal's VST plug-in, loaded by the command-line host as a
# real host loads it, into a WAV file, and prints input and output levels.
#   tools/demo.sh [PEDAL] [host options, e.g. --program 2 --tempo 90]
# PEDAL is a deliverable base name (default hu_noise_gate).
set -euo pipefail
cd "$(dirname "$0")/.."
pedal=${1:-hu_noise_gate}
shift || true
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target vsthost "${pedal}_vst64" >/dev/null
mkdir -p build/demo
out="build/demo/${pedal}.wav"
./build/tools/vsthost "build/vst/${pedal}_vst64.so" --output "$out" "$@"
