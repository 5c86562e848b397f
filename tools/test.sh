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

# Windows cross-builds, one build folder per width: the 36 plug-in DLLs (and
# in the 32-bit folder the Pro Tools bundle with its stand-in host library), the
# core with its Win32 back end and its preset bank (with TinyXML built from
# Debian's sources, which tools/setup.sh fetches), a small program linked
# against the core and the command-line VST host (with libsndfile built from
# Debian's sources too; compiled and linked, not run). The panel artwork comes
# from the native build's drawing tool, built above. Each DLL is then checked:
# it imports only DLLs that come with Windows and exports only its entry point.
for width in 64 32; do
  if [ "$width" = 64 ]; then
    triplet=x86_64-w64-mingw32 toolchain=cmake/mingw-w64.cmake
  else
    triplet=i686-w64-mingw32 toolchain=cmake/mingw-w64-i686.cmake
  fi
  if ! command -v "$triplet-g++-posix" >/dev/null; then
    echo "MinGW-w64 cross compiler $triplet missing (tools/setup.sh installs it)" >&2
    exit 1
  fi
  cmake -S . -B "build-win$width" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DBRV_BUILD_TESTS=OFF -DBRV_BUILD_BENCH=OFF \
    -DBRV_ARTWORK_TOOL="$PWD/build/tools/artwork/brv_artwork"
  cmake --build "build-win$width" -j "$jobs"
  cmake -DOBJDUMP="$triplet-objdump" -DDIR="build-win$width/vst" -DWIDTH="$width" -DCOUNT=36 \
    -P cmake/CheckWindowsModules.cmake
  if [ "$width" = 32 ]; then
    cmake -DOBJDUMP="$triplet-objdump" -DDIR="build-win$width/protools" -DWIDTH="$width" -DCOUNT=1 \
      -DPATTERN=pedals_rtas.dll -DEXPORTS="NewPlugIn;DeletePlugIn;WinPlugInOpen;WinPlugInClose;_PI_GetRoutineDescriptor" -DIMPORTS=libbrv_pt_hostlib.dll \
      -P cmake/CheckWindowsModules.cmake
  fi
done

# The Windows builds run under Wine (both widths, windows on the virtual
# display): tools/wine/run.sh.
with_display bash tools/wine/run.sh
