#!/usr/bin/env bash
# Builds everything and runs the whole test suite.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)

# The window tests talk to an X server: a virtual one for each run (kept up
# between clients). Under CI they must find it, failing instead of skipping.
with_display() {
  if command -v xvfb-run >/dev/null 2>&1; then
    if [ -n "${CI:-}" ]; then
      export BRV_REQUIRE_DISPLAY=1
    fi
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$@"
  elif [ -n "${CI:-}" ]; then
    echo "xvfb-run missing (tools/setup.sh installs it)" >&2
    return 1
  else
    "$@"
  fi
}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
with_display ctest --test-dir build --output-on-failure -j "$jobs"

# Once more under the address and undefined-behaviour sanitizers.
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRV_SANITIZE=ON -DBRV_BUILD_BENCH=OFF
cmake --build build-sanitize -j "$jobs"
with_display ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# The plug-ins shared by a host's two threads, under the thread sanitizer:
# any report fails the test.
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBRV_TSAN=ON -DBRV_BUILD_BENCH=OFF
cmake --build build-tsan -j "$jobs" --target vst_tests
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir build-tsan --output-on-failure -j "$jobs" -R '^vst\.(Modules/Threads|Pedals/EditorThreads)\.'

# Windows cross-build: the core library with its Win32 back end, the view
# toolkit, the preset bank (compiled; no TinyXML is packaged for the target)
# and a small program linked against the core (compiled and linked, not run).
if command -v x86_64-w64-mingw32-g++-posix >/dev/null; then
  cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DBRV_BUILD_TESTS=OFF -DBRV_BUILD_BENCH=OFF
  cmake --build build-win -j "$jobs" --target brv_core brv_core_pt brv_bank brv_bank_pt brv_vstgui win_smoke
else
  echo "MinGW-w64 cross compiler missing (tools/setup.sh installs it)" >&2
  exit 1
fi
