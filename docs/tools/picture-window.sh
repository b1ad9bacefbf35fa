#!/usr/bin/env bash
# Takes docs/picture-window.png: the picture window at 1000 x 700 with the sample's first
# picture, captured while tests/outside/picture_window.sh drives the viewer.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=${BUILD:-$here/build/debug}
SCREENSHOT="$here/docs/picture-window.png" "$here/tests/outside/picture_window.sh" "$build" >/dev/null
echo "wrote docs/picture-window.png"
