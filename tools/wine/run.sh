#!/usr/bin/env bash
# Runs the Windows builds under Wine: every check-*.sh here, in name order,
# each from the top of the tree with build-win64 and build-win32 built and the
# native build in build (its plug-ins are the reference the renders compare to).
set -euo pipefail
cd "$(dirname "$0")/../.."
. tools/wine/env.sh
status=0
for check in tools/wine/check-*.sh; do
  [ -e "$check" ] || continue
  echo "== $check"
  if ! bash "$check"; then
    echo "FAILED: $check" >&2
    status=1
  fi
done
wineserver -k >/dev/null 2>&1 || true
exit $status
