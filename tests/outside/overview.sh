#!/usr/bin/env bash
# tests/outside/overview.sh BUILD-DIR: the overview as a person meets it, on a private X
# server with a private accessibility bus: G opens it on a database of 300 pictures (two
# cannot be read, the last is cut short), the item "Picture 57" is found through the
# accessibility bus and double-clicked, and the reader shows picture 57; three pictures
# picked with Shift+Right are saved as PNG, equal to dxr-export's files; the context menus
# of the reader, the picture window and the overview open and their items work.
set -uo pipefail
build=$(cd "${1:?usage: overview.sh BUILD-DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
reader="$build/app/DXR_Reader"
export_tool="$build/cli/dxr-export"
for tool in Xvfb xdotool xclip import convert dbus-daemon gdbus; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

# The X server, the work folder, the looks and the waits.
source "$here/lib.sh"

mkdir -p "$work/home" "$work/config" "$work/runtime" "$work/db" "$work/cwd" "$work/out" "$work/tmp"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
unset QT_SCALE_FACTOR

# A session bus of our own; the accessibility bus is started on it when first asked for.
dbus-daemon --session --nofork --print-address=3 3>"$work/bus-address" >"$work/dbus.log" 2>&1 &
pids+=($!)
for _ in $(seq 1200); do [ -s "$work/bus-address" ] && break; sleep 0.05; done
export DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$work/bus-address")
a11y=$(gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus --method org.a11y.Bus.GetAddress |
  sed "s/^('\(.*\)',)\$/\1/")
[ -n "$a11y" ] || { echo "FAIL: no accessibility bus"; exit 1; }

database="$work/db/DaubrixProImagesHR.PDB"
python3 "$here/make_database.py" "$database" 300 10,200 5000 || { echo "FAIL: the test database"; exit 1; }
"$export_tool" -q -f png -o "$work/expected" "$database" 2>"$work/export.log"
[ -s "$work/expected/DaubrixImage57.png" ] || { echo "FAIL: dxr-export"; cat "$work/export.log"; exit 1; }

# The screen box "x y w h" of the accessible object named $1, waiting for it.
find_item() {
  for _ in $(seq 200); do
    python3 "$here/atspi.py" "$a11y" find "$1" && return 0
    sleep 0.3
  done
  return 1
}
# Right-clicks at $2 $3 in window $1 and picks item $4 (1 for the first) of the context
# menu that opens, by the keyboard: the pointer is moved off the menu first, so that the
# first Down reaches the first item.
menu_pick() {
  local before after
  before=$(xdotool search --onlyvisible --class DXR_Reader 2>/dev/null | wc -l)
  xdotool mousemove --window "$1" "$2" "$3" click 3
  for _ in $(seq 1200); do
    after=$(xdotool search --onlyvisible --class DXR_Reader 2>/dev/null | wc -l)
    [ "$after" -gt "$before" ] && break
    sleep 0.05
  done
  [ "$after" -gt "$before" ] || return 1
  xdotool mousemove_relative -- -40 -40
  sleep 0.2
  for _ in $(seq "$4"); do xdotool key Down; done
  xdotool key Return
}
# Clicks (button $2, $3 times) the middle of the accessible object named $1.
click_item() {
  local box x y w h
  box=$(find_item "$1") || return 1
  read -r x y w h <<<"$box"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click --repeat "${3:-1}" --delay 80 "${2:-1}"
}

(cd "$work/cwd" && exec "$reader" "$database") >>"$work/reader.log" 2>&1 &
pids+=($!)
main=$(window "Daubrix Zerevor Erivaz 1.0beta") || { echo "FAIL: the reader window did not open"; exit 1; }
xdotool windowmove "$main" 0 0
shows "$main" view "$work/expected/DaubrixImage1.png" || fail "the reader does not show picture 1"

# G opens the overview.
focus "$main"
xdotool key g
title="All pictures — 300 pictures — DaubrixProImagesHR.PDB"
grid=$(window "$title") && pass "G opens the overview, titled $title" || fail "G opened no overview"
if [ -n "${grid:-}" ]; then
  place "$grid" 700 0 1000 900 || fail "the overview did not move and resize"
  find_item "Picture 10, cannot be read" >/dev/null && find_item "Picture 200, cannot be read" >/dev/null &&
    pass "the unreadable pictures are named so" || fail "no item \"Picture 10, cannot be read\""
  find_item "Picture 300, cut short" >/dev/null && pass "the picture cut short is named so" ||
    fail "no item \"Picture 300, cut short\""
  find_item "Picture 1" >/dev/null && pass "the reader's picture is an item" || fail "no item \"Picture 1\""

  # "Picture 57", found and double-clicked, is shown in the reader.
  click_item "Picture 57" 1 2 && pass "the item \"Picture 57\" found and double-clicked" || fail "no item \"Picture 57\""
  shows "$main" view "$work/expected/DaubrixImage57.png" && pass "the reader shows picture 57" ||
    fail "the reader does not show picture 57"

  # Three picked with Shift+Right, saved as PNG.
  focus "$grid"
  xdotool key shift+Right shift+Right ctrl+s
  dialog=$(window "Save As") || fail "Ctrl+S in the overview shows no save dialog"
  if [ -n "${dialog:-}" ]; then
    focus "$dialog"
    xdotool key ctrl+a
    xdotool type --delay 2 "$work/out/pick"
    choose_png "$dialog" || fail "the type list did not change"
    xdotool key Return
    box=$(window "Save selected images\?") || fail "no confirmation"
    [ -n "${box:-}" ] && { focus "$box"; xdotool key Return; }
    wait_file "$work/out/pick59.png"  # named last, once whole
    same=0
    for n in 57 58 59; do cmp -s "$work/out/pick$n.png" "$work/expected/DaubrixImage$n.png" && same=$((same + 1)); done
    [ "$same" -eq 3 ] && [ "$(ls "$work/out" | wc -l)" -eq 3 ] &&
      pass "three selected saved as PNG: pick57.png to pick59.png, dxr-export's bytes" ||
      fail "Save Selected Pictures ($same of 3 equal; wrote: $(ls "$work/out" | tr '\n' ' '))"
  fi

  # The overview's context menu on picture 3: Save Selected Pictures opens the save dialog.
  focus "$grid"
  box=$(find_item "Picture 3") && read -r x y w h <<<"$box" &&
    menu_pick "$grid" $((x + w / 2 - 700)) $((y + h / 2)) 6 && dialog=$(window "Save As") &&
    pass "the overview's menu: Save Selected Pictures… opens the save dialog" || fail "the overview's context menu"
  [ -n "${dialog:-}" ] && { focus "$dialog"; xdotool key Escape; gone "Save As"; }
  focus "$grid"
  xdotool key Escape
  gone "$title" && pass "Escape closes the overview" || fail "Escape did not close the overview"
fi

# The reader's menu over the large view: All Pictures opens the overview again, Show in
# Picture Window the picture window, whose menu copies the picture.
focus "$main"
menu_pick "$main" 171 140 2 && window "$title" >/dev/null &&
  pass "the large view's menu: All Pictures opens the overview" || fail "All Pictures from the large view's menu"
grid=$(window "$title") && { focus "$grid"; xdotool key Escape; gone "$title"; }
focus "$main"
menu_pick "$main" 171 140 1 && picture=$(window 'DaubrixImage57 \(57 of 300\) — .*') &&
  pass "the large view's menu: Show in Picture Window" || fail "Show in Picture Window from the large view's menu"
if [ -n "${picture:-}" ]; then
  place "$picture" 0 500 700 600 || fail "the picture window did not move and resize"
  focus "$picture"
  menu_pick "$picture" 350 300 3 && eventually clipboard_is "$work/expected/DaubrixImage57.png" &&
    pass "the picture window's menu: Copy puts picture 57's PNG on the clipboard" || fail "Copy from the picture window's menu"
  focus "$picture"
  xdotool key g
  window "$title" >/dev/null && pass "G in the picture window opens the overview" || fail "G in the picture window"
  grid=$(window "$title") && { focus "$grid"; xdotool key Escape; gone "$title"; }
fi

# The strip's menu: Save All Images… opens Save All's dialog.
focus "$main"
menu_pick "$main" 60 300 5 && dialog=$(window "Save As") &&
  pass "the strip's menu: Save All Images… opens the save dialog" || fail "Save All Images from the strip's menu"
[ -n "${dialog:-}" ] && { focus "$dialog"; xdotool key Escape; gone "Save As"; }

if [ "$failures" -ne 0 ]; then
  echo "accessible names: $(python3 "$here/atspi.py" "$a11y" names | head -n 60 | tr '\n' '|')"
  echo "$failures check(s) FAILED; the viewer said:"
  cat "$work/reader.log"
  exit 1
fi
echo "All checks of the overview from outside passed."
