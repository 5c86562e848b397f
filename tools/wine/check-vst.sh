#!/usr/bin/env bash
# The VST DLLs of both widths under Wine, each through its entry point with
# the Windows command-line host of its width:
#  - the built-in phrase rendered at the default and one other factory
#    program: finite and within float rounding (below -100 dBFS) of the
#    Linux plug-in's render;
#  - the host's checks (parameters, programs, buffers, bad input);
#  - the editor in a host window on the display: opened, idled until its
#    panel shows, the footswitch clicked (one automation of parameter 0)
#    and closed, its window gone;
#  - one render from and into a folder, and of a DLL, with a non-ASCII name.
# One line per failure, then a summary; the status is 1 on any failure.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/wine/env.sh

work=build-wine/vst
rm -rf "$work"
mkdir -p "$work/linux" "$work/failed"
export WORK="$work" NATIVE=build/tools/vsthost
# Short renders: long enough for every pedal's modulation and tails to move.
export RATE=48000 LENGTH=1.5
# The footswitch's centre: every panel has it in the same place (the layout
# grid's place at 12, 278 with the 161 x 38 frames of its bitmap).
export CLICK=92,297
jobs=$(nproc)

names=()
for so in build/vst/*_vst64.so; do
  names+=("$(basename "$so" _vst64.so)")
done
if [ "${#names[@]}" -ne 36 ] || [ ! -x "$NATIVE" ]; then
  echo "FAIL: the native build (build/tools/vsthost, 36 plug-ins in build/vst) is missing" >&2
  exit 1
fi
for width in 64 32; do
  if [ ! -f "build-win$width/tools/vsthost.exe" ]; then
    echo "FAIL: build-win$width/tools/vsthost.exe is missing" >&2
    exit 1
  fi
done

# A failure leaves its line in a file of its own, so that parallel jobs
# never write into one file.
fail() {
  printf '%s\n' "$*" > "$(mktemp "$WORK/failed/XXXXXX")"
  echo "FAIL: $*"
}
# The Windows name of a path: Wine's drive Z: is the root (quicker than
# asking winepath for each).
win() {
  local path
  path=$(realpath -m "$1")
  echo "Z:${path//\//\\}"
}
dll() { echo "build-win$1/vst/$2_vst$1.dll"; }
# A program's report on one line (Windows programs end lines with CR LF).
oneline() { tr -d '\r' | tr '\n' ';'; }

# One run of the Windows host, its report in the file $1. Wine's own
# processes (services, the desktop) that the first run starts live on and
# keep its output open: a file, unlike a pipe, needs nobody to close it.
# Every run is given two minutes, so a hung one fails instead of stalling.
host() {
  local log=$1 width=$2
  shift 2
  timeout 120 wine "build-win$width/tools/vsthost.exe" "$@" </dev/null >"$log" 2>&1
}
# What a host run reported (its file $1), on one line.
report() { oneline <"$1"; }

# The Linux renders, the reference.
native_job() {
  local name=$1 program=$2 out
  out=$("$NATIVE" "build/vst/${name}_vst64.so" --rate "$RATE" --seconds "$LENGTH" --program "$program" \
        --output "$WORK/linux/${name}_p$program.wav" 2>&1) || fail "$name linux render, program $program: $out"
}

# One Windows render, compared with the Linux one.
render_job() {
  local width=$1 name=$2 program=$3 out wav log
  wav="$WORK/w$width/${name}_p$program.wav"
  log="$WORK/w$width/${name}_p$program.log"
  if ! host "$log" "$width" "$(win "$(dll "$width" "$name")")" --rate "$RATE" --seconds "$LENGTH" \
       --program "$program" --output "$(win "$wav")"; then
    fail "$name vst$width render, program $program: $(report "$log")"
    return
  fi
  out=$("$NATIVE" --compare "$WORK/linux/${name}_p$program.wav" "$wav" 2>&1 >/dev/null) ||
    fail "$name vst$width, program $program, against Linux: $out"
}

check_job() {
  local width=$1 name=$2
  local log="$WORK/w$width/$name.check.log"
  host "$log" "$width" "$(win "$(dll "$width" "$name")")" --check ||
    fail "$name vst$width checks: $(report "$log")"
}

editor_job() {
  local width=$1 name=$2
  local log="$WORK/w$width/$name.editor.log"
  if ! host "$log" "$width" "$(win "$(dll "$width" "$name")")" --editor --click "$CLICK"; then
    fail "$name vst$width editor: $(report "$log")"
  elif ! grep -q "automation of parameter 0 to 1, which reads 1" "$log"; then
    fail "$name vst$width editor: the footswitch click did not switch it off: $(report "$log")"
  fi
}
export -f fail win dll oneline host report native_job render_job check_job editor_job

run_jobs() {
  xargs -P "$jobs" -L 1 bash -c '"$@"' _ || fail "a job did not run to its end (xargs status $?)"
}

# The factory programs to render: the default and the next, where there is one.
programs_of() {
  local count
  count=$("$NATIVE" "build/vst/$1_vst64.so" | sed -n 's/^programs (\([0-9]*\)):$/\1/p')
  if [ "${count:-0}" -gt 1 ]; then echo 0 1; else echo 0; fi
}

start=$SECONDS
renders=()
for name in "${names[@]}"; do
  for program in $(programs_of "$name"); do
    renders+=("$name $program")
  done
done
mkdir -p "$work/w64" "$work/w32"
printf 'native_job %s\n' "${renders[@]}" | run_jobs
{
  for width in 64 32; do
    printf "render_job $width %s\n" "${renders[@]}"
    printf "check_job $width %s\n" "${names[@]}"
  done
} | run_jobs
echo "renders and checks: $((SECONDS - start)) s"

if [ -n "${DISPLAY:-}" ]; then
  start=$SECONDS
  for width in 64 32; do
    printf "editor_job $width %s\n" "${names[@]}"
  done | run_jobs
  echo "editors: $((SECONDS - start)) s"
elif [ -n "${CI:-}" ]; then
  fail "editors: no display (tools/test.sh runs this under xvfb-run)"
else
  echo "editors skipped: no display"
fi

# Paths beyond the ANSI code page: the DLL, the input and the output in a
# folder named in three scripts.
folder="$work/Gitarre ä ö 音"
mkdir -p "$folder"
"$NATIVE" "build/vst/${names[0]}_vst64.so" --rate "$RATE" --seconds "$LENGTH" --param 0=1 \
  --output "$folder/phrase ä.wav" >/dev/null
"$NATIVE" "build/vst/${names[0]}_vst64.so" --input "$folder/phrase ä.wav" --output "$work/linux/unicode.wav" >/dev/null
for width in 64 32; do
  cp "$(dll "$width" "${names[0]}")" "$folder/pedal ö $width.dll"
  log="$work/w$width/unicode.log"
  if ! host "$log" "$width" "$(win "$folder/pedal ö $width.dll")" --input "$(win "$folder/phrase ä.wav")" \
       --output "$(win "$folder/音 $width.wav")"; then
    fail "vst$width render in \"$folder\": $(report "$log")"
  elif ! out=$("$NATIVE" --compare "$work/linux/unicode.wav" "$folder/音 $width.wav" 2>&1 >/dev/null); then
    fail "vst$width render in \"$folder\", against Linux: $out"
  fi
done

failures=$(find "$work/failed" -type f | wc -l)
echo "VST DLLs under Wine: ${#names[@]} pedals x 2 widths, ${#renders[@]} renders per width; $failures failures"
[ "$failures" -eq 0 ]
