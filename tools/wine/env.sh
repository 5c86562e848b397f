# Sourced by the Wine checks: one Wine prefix for the whole run, kept in the
# build tree and reused. It is made only once both loaders are installed (a
# prefix made without the 32-bit one cannot start 32-bit programs), without
# the .NET and HTML runtimes, which would be offered on first start.
export WINEPREFIX="${BRV_WINEPREFIX:-$PWD/build-wine/prefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="mscoree,mshtml="
if ! command -v wine >/dev/null 2>&1; then
  echo "wine missing (tools/setup.sh installs it)" >&2
  return 1
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wine wineboot -i >/dev/null 2>&1
  wineserver -w
  # Wine links the user's Documents, Desktop and the like to the home
  # folder: real folders keep what the checks write inside the prefix.
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    if [ -L "$link" ]; then
      rm "$link"
      mkdir -p "$link"
    fi
  done
fi
# One server for all the checks, so each start is quick; its services are
# started here, with no pipe of a check's to inherit and hold open.
wineserver -p >/dev/null 2>&1 || true
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
