#!/usr/bin/env bash
# The core's Win32 back end under Wine, both widths: the registry values the
# programs read are written first (the product's settings, in the machine's
# 64-bit and 32-bit views, and the user's documents pointed at a folder with
# a non-ASCII name inside the prefix); the preset banks the programs write
# are then read from the Unix side.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/wine/env.sh

out=build-wine/backend
for width in 32 64; do
  for program in tools/win_backend.exe core/win_smoke.exe; do
    if [ ! -f "build-win$width/$program" ]; then
      echo "missing build-win$width/$program (build build-win$width first)" >&2
      exit 1
    fi
  done
done
rm -rf "$out"
mkdir -p "$out"
failed=0
fail() {
  echo "FAILED: $*" >&2
  failed=1
}

# The names as tools/win_backend.cpp expects them.
documents_name='Dokumente ä ö 音'
documents="$WINEPREFIX/drive_c/brv-home/$documents_name"
python3 - "$out/settings.reg" <<'EOF'
import sys
shell = r"Software\Microsoft\Windows\CurrentVersion\Explorer"
personal = r"C:\\brv-home\\Dokumente ä ö 音"
lines = [
    "Windows Registry Editor Version 5.00",
    "",
    r"[HKEY_CURRENT_USER\Software\Brolvane\Brolvane Pedals]",
    '"Installation Type"="Private"',
    '"Level"=dword:00000001',
    '"Longest"="%s"' % ("x" * 259),
    '"Too Long"="%s"' % ("x" * 260),
    "",
    r"[HKEY_LOCAL_MACHINE\Software\Brolvane\Brolvane Pedals]",
    r'"HelpPath"="C:\\Manual 64 ö\\Brolvane Pedals.pdf"',
    "",
    r"[HKEY_LOCAL_MACHINE\Software\Wow6432Node\Brolvane\Brolvane Pedals]",
    r'"HelpPath"="C:\\Manual 32 ä\\Brolvane Pedals.pdf"',
    "",
    "[HKEY_CURRENT_USER\\%s\\Shell Folders]" % shell,
    '"Personal"="%s"' % personal,
    "",
    "[HKEY_CURRENT_USER\\%s\\User Shell Folders]" % shell,
    '"Personal"="%s"' % personal,
    "",
]
with open(sys.argv[1], "w", encoding="utf-16", newline="\r\n") as f:
    f.write("\n".join(lines) + "\n")
EOF
# Through the 64-bit view, in which the Wow6432Node path is the 32-bit one
# (the "reg" that "wine" starts may be the 32-bit program).
wine reg import "$out/settings.reg" /reg:64 >/dev/null 2>&1 || fail "registry values not written"

for width in 32 64; do
  rm -rf "$WINEPREFIX/drive_c/brv-home" "$WINEPREFIX/drive_c/users/Public/Documents/Brolvane"
  mkdir -p "$documents"
  echo "-- $width-bit"
  timeout 120 wine "build-win$width/core/win_smoke.exe" | tr -d '\r' || fail "win_smoke, $width-bit"
  timeout 120 wine "build-win$width/tools/win_backend.exe" | tr -d '\r' || fail "win_backend, $width-bit"
  # The banks as the Unix side finds them, by their UTF-8 names.
  for bank in "$documents/Brolvane/PlugIn Presets/Brolvane Pedals.brvpreset" \
              "$documents/Bänke 音/Meine ä.brvpreset"; do
    if ! grep -q '<string>Clean ä 音</string>' "$bank" 2>/dev/null; then
      fail "$width-bit: no preset 'Clean ä 音' in $bank"
    fi
  done
  if [ -e "$documents/Presets ä ö 音" ] || ls "$documents" | grep -q '^brv_smoke'; then
    fail "$width-bit: files left in the documents folder"
  fi
done

wine reg delete 'HKCU\Software\Brolvane' /f >/dev/null 2>&1 || true
for view in 64 32; do
  wine reg delete 'HKLM\Software\Brolvane' /f /reg:$view >/dev/null 2>&1 || true
done
[ "$failed" = 0 ] && echo "check-backend: ok"
exit $failed
