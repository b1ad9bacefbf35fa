#!/usr/bin/env bash
# Takes docs/reader-window.png: the reader window under a private X server with the
# sample database open. Needs Xvfb and ImageMagick's import.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$here/build/debug}
cmake --build "$build" --target dxr_screenshot -j 8 >/dev/null
display=:${DISPLAY_NUMBER:-99}
Xvfb "$display" -screen 0 800x420x24 -nolisten tcp &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true' EXIT
sleep 1
out=$(mktemp)
DISPLAY=$display QT_QPA_PLATFORM=xcb "$build/docs/dxr_screenshot" \
  "$here/samples/DaubrixProImagesHR.PDB" "${STEPS:-3}" 8 >"$out" &
viewer=$!
for _ in $(seq 50); do grep -q ready "$out" && break; sleep 0.2; done
sleep 1
DISPLAY=$display import -window root -crop 746x358+0+0 +repage "$here/docs/reader-window.png"
wait $viewer || true
rm -f "$out"
echo "wrote docs/reader-window.png"
