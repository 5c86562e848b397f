#!/usr/bin/env bash
# The 32-bit Windows Pro Tools bundle under Wine, against the native bundle:
# its exports, the 108 effect types it registers (ids, kinds, names and each
# type's controls), a short render of the built-in phrase through every type
# at two settings (finite, and within -100 dBFS peak of the native render),
# the per-user setting that places the preset bank, and the custom user
# interface of four pedals in real windows.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/wine/env.sh

win=build-win32/protools
bundle=$win/pedals_rtas.dll
native=build/tools/ptrender
native_bundle=build/protools/pedals_rtas.so
out=build-wine/protools
for f in "$bundle" "$win/ptrender.exe" "$win/ptwindows.exe" "$native" "$native_bundle"; do
  if [ ! -f "$f" ]; then
    echo "missing $f (build build-win32 and the native build first)" >&2
    exit 1
  fi
done
rm -rf "$out"
mkdir -p "$out"
failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

# Windows programs end their lines with CR LF.
wine_run() {
  wine "$@" | tr -d '\r'
}

# The exports a Pro Tools host looks up on Windows, and the two the host
# library calls.
expected="DeletePlugIn NewPlugIn WinPlugInClose WinPlugInOpen _PI_GetRoutineDescriptor"
exports=$(i686-w64-mingw32-objdump -p "$bundle" |
  awk '/^\[Ordinal\/Name Pointer\] Table/ {t = 1; next} t && /^[ \t]*\[/ {print $NF; next} t {t = 0}' |
  sort | tr '\n' ' ' | sed 's/ $//')
[ "$exports" = "$expected" ] || fail "bundle exports '$exports', not '$expected'"

# The types in order, as the native bundle lists them.
"$native" "$native_bundle" --list >"$out/native-list.txt"
wine_run "$win/ptrender.exe" "$bundle" --list >"$out/wine-list.txt"
if ! diff -u "$out/native-list.txt" "$out/wine-list.txt"; then
  fail "effect type lists differ"
fi
types=$(grep -c '^ *[0-9][0-9]*  ' "$out/native-list.txt" || true)
[ "$types" = 108 ] || fail "$types effect types listed, not 108"

# One type on both systems: its controls and a second of the phrase, at
# the type's defaults (the pedal switched on: control 1, "Bypass", off) and
# with its second control moved (an on/off control switched, any other to a
# quarter of its range).
render_type() {
  local index=$1 offline=()
  if grep -q "^ *$index  .*offline" "$out/native-list.txt"; then
    offline=(--offline)
  fi
  local setting controls
  for setting in a b; do
    controls=()
    if [ "$setting" = b ]; then
      controls=(--control "$(awk '$1 == 2 && $0 ~ /0 or 1/ {print "2=" 1 - $NF; exit}
                                  $1 == 2 {print "2=" $(NF - 3) + ($(NF - 1) - $(NF - 3)) / 4; exit}' \
                                 "$out/n-${index}a.txt")")
    fi
    local args=(--type "$index" "${offline[@]}" "${controls[@]}" --seconds 1 --list)
    "$native" "$native_bundle" "${args[@]}" --output "$out/n-$index$setting.wav" |
      grep -v '^rendered\|^output:' >"$out/n-$index$setting.txt"
    wine "$win/ptrender.exe" "$bundle" "${args[@]}" --output "$out/w-$index$setting.wav" | tr -d '\r' |
      grep -v '^rendered\|^output:' >"$out/w-$index$setting.txt" || true
    if ! cmp -s "$out/n-$index$setting.txt" "$out/w-$index$setting.txt"; then
      echo "FAILED: type $index setting $setting: controls differ" >&2
      diff "$out/n-$index$setting.txt" "$out/w-$index$setting.txt" >&2 || true
    fi
  done
}
export -f render_type
export out native native_bundle win bundle
seq 0 $((${types:-0} - 1)) | xargs -P "$(nproc)" -n 1 bash -c 'render_type "$1"' _ 2>"$out/render-errors.txt" || true
if [ -s "$out/render-errors.txt" ]; then
  cat "$out/render-errors.txt" >&2
  fail "renders"
fi

# Every Wine render against its native twin: same length, finite, peak
# difference below -100 dBFS.
python3 - "$out" <<'EOF' || fail "renders differ from the native ones"
import glob, math, os, struct, sys

def samples(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(path + ": not a WAV file")
    pos, fmt, frames = 12, None, None
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], struct.unpack_from("<I", data, pos + 4)[0]
        body = data[pos + 8:pos + 8 + size]
        if kind == b"fmt ":
            tag, channels, _, _, _, bits = struct.unpack_from("<HHIIHH", body)
            if tag == 0xFFFE:
                tag = struct.unpack_from("<H", body, 24)[0]
            fmt = (tag, channels, bits)
        elif kind == b"data":
            frames = body
        pos += 8 + size + (size & 1)
    if fmt != (3, 2, 32) or frames is None:
        raise ValueError(path + ": not stereo 32-bit float")
    return struct.unpack("<%df" % (len(frames) // 4), frames)

out = sys.argv[1]
bad, worst, count = 0, 0.0, 0
for native in sorted(glob.glob(os.path.join(out, "n-*.wav"))):
    name = os.path.basename(native)[2:]
    wine = os.path.join(out, "w-" + name)
    if not os.path.exists(wine):
        print("FAILED: %s: no Wine render" % name)
        bad += 1
        continue
    a, b = samples(native), samples(wine)
    count += 1
    if len(a) != len(b) or not a:
        print("FAILED: %s: %d samples, native %d" % (name, len(b), len(a)))
        bad += 1
        continue
    if not all(math.isfinite(x) for x in b):
        print("FAILED: %s: output not finite" % name)
        bad += 1
        continue
    peak = max(abs(x - y) for x, y in zip(a, b))
    worst = max(worst, peak)
    if not peak < 1e-5:
        print("FAILED: %s: peak difference %.3g (%.1f dBFS)" % (name, peak, 20 * math.log10(peak)))
        bad += 1
unmoved = sum(1 for a in glob.glob(os.path.join(out, "n-*a.wav"))
              if open(a, "rb").read() == open(a[:-5] + "b.wav", "rb").read())
print("renders compared: %d, largest peak difference %s; the second setting sounds the same in %d types" %
      (count, "%.1f dBFS" % (20 * math.log10(worst)) if worst > 0 else "none (bit-exact)", unmoved))
sys.exit(1 if bad or count != 216 else 0)
EOF

# "Installation Type" under the product key, exactly "Private", puts the
# preset bank's folder in the user's documents, else in the shared ones.
# The user's documents point into the prefix, never into the home folder.
prefix_c=$WINEPREFIX/drive_c
shell_folders='HKCU\Software\Microsoft\Windows\CurrentVersion\Explorer'
mkdir -p "$prefix_c/brv-home/Documents"
wine reg add "$shell_folders\\Shell Folders" /v Personal /d 'C:\brv-home\Documents' /f >/dev/null
wine reg add "$shell_folders\\User Shell Folders" /v Personal /d 'C:\brv-home\Documents' /f >/dev/null
product='HKCU\Software\Brolvane\Brolvane Pedals'
user_bank="$prefix_c/brv-home/Documents/Brolvane/PlugIn Presets"
shared_bank="$prefix_c/users/Public/Documents/Brolvane/PlugIn Presets"
for setting in Private private none; do
  rm -rf "$prefix_c/brv-home/Documents/Brolvane" "$prefix_c/users/Public/Documents/Brolvane"
  if [ "$setting" = none ]; then
    wine reg delete "$product" /v "Installation Type" /f >/dev/null 2>&1 || true
  else
    wine reg add "$product" /v "Installation Type" /d "$setting" /f >/dev/null
  fi
  wine_run "$win/ptrender.exe" "$bundle" --type 0 >/dev/null
  if [ "$setting" = Private ]; then
    [ -d "$user_bank" ] && [ ! -e "$shared_bank" ] || fail "'Private': the bank's folder not in the user's documents"
  else
    [ -d "$shared_bank" ] && [ ! -e "$user_bank" ] || fail "'$setting': the bank's folder not in the shared documents"
  fi
done
wine reg delete "$product" /f >/dev/null 2>&1 || true

# The custom user interface in real windows: an amp, a drive, the tuner and
# a delay (their stereo types).
window_types=()
for id in NXRT QDRT QNRT JMRT; do
  window_types+=("$(awk -v id="$id" '$2 == id {print $1}' "$out/native-list.txt")")
done
if ! wine_run "$win/ptwindows.exe" "$bundle" "${window_types[@]}"; then
  fail "custom user interface in windows"
fi

[ "$failed" = 0 ] && echo "check-protools: ok"
exit $failed
