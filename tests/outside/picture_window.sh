#!/usr/bin/env bash
# tests/outside/picture_window.sh BUILD-DIR: the viewer as a person meets it, on a private
# X server: xdotool types and clicks, xclip reads the clipboard, ImageMagick's import
# looks at the windows. A double click opens the picture window; resized, it shows the
# picture at a whole multiple, exactly; Right steps both windows; Ctrl+C gives the
# picture's PNG; Escape closes it; Save Image and Save All write PNG files equal to
# dxr-export's; after a restart the Open dialog starts in the database's folder.
# With SCREENSHOT=FILE, the picture window at 1000 x 700 is also saved there.
set -uo pipefail
build=$(cd "${1:?usage: picture_window.sh BUILD-DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
reader="$build/app/DXR_Reader"
export_tool="$build/cli/dxr-export"
for tool in Xvfb xdotool xclip import convert; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: the server picks a free number itself and writes it once it takes
# connections, so that no other server starting at the same time gets the same one. It
# does not reset when its last client leaves, which would turn the next one away.
Xvfb -displayfd 3 -screen 0 2000x1600x24 -nolisten tcp -noreset 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=($!)
# Every wait below is for an event, looked for every 50 ms or so; the limits (a minute)
# only keep a run that goes wrong from hanging.
for _ in $(seq 1200); do grep -q '^[0-9]' "$work/display" 2>/dev/null && break; sleep 0.05; done
number=$(head -n 1 "$work/display" 2>/dev/null)
[ -n "$number" ] || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
export DISPLAY=:$number

# The viewer's settings, its dialogs' and its temporary folder, all in the work folder.
mkdir -p "$work/home" "$work/config" "$work/runtime" "$work/db" "$work/cwd" "$work/out" "$work/tmp"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
export QT_QPA_PLATFORM=xcb
unset QT_SCALE_FACTOR
database="$work/db/DaubrixProImagesHR.PDB"
cp "$here/../../samples/DaubrixProImagesHR.PDB" "$database"
"$export_tool" -q -o "$work/expected" "$database" || { echo "FAIL: dxr-export"; exit 1; }
count=$(ls "$work/expected" | wc -l)

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

# The visible window whose whole name is $1 (a regular expression), once there is one.
window() {
  local id
  for _ in $(seq 1200); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.05
  done
  return 1
}
gone() {
  for _ in $(seq 1200); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.05
  done
  return 1
}
start_reader() {
  (cd "$work/cwd" && exec "$reader" "$@") >>"$work/reader.log" 2>&1 &
  reader_pid=$!
  pids+=($reader_pid)
  main=$(window "Daubrix Zerevor Erivaz 1.0beta") || {
    echo "FAIL: the reader window did not open"
    tail -n 20 "$work/reader.log"
    echo "visible windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | paste -sd '|')"
    exit 1
  }
  # No window manager places them: the reader window at the top, the picture window below.
  xdotool windowmove "$main" 0 0
  eventually at "$main" 0 0 || fail "the reader window did not move to the top left corner"
}
# Whether window $1 is at ($2, $3).
at() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" && [ "${X:-}" = "$2" ] && [ "${Y:-}" = "$3" ]
}
# Gives window $1 the input focus and waits until it has it.
focus() {
  xdotool windowfocus --sync "$1" 2>/dev/null
  eventually focused "$1" || echo "note: window $1 did not report the focus"
}
focused() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
capture() { import -window "$1" "$2"; }
# The pixels of a picture or window capture, compared by check.py.
check() { python3 "$here/check.py" "$@"; }
# "$@" run every 0.2 s until it succeeds, up to a minute: a window that was just
# uncovered, stepped or resized repaints, and the clipboard is set, when the viewer gets
# to it, and a busy machine may take a while.
eventually() {
  for _ in $(seq 300); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}
looks() { capture "$1" "$work/shot.png" && check "$2" "$work/shot.png" "${@:3}" 2>/dev/null; }
# Window $1 captured into $work/shot.png until check.py's ${@:2} holds for it; if it never
# does, the last look's complaint and the visible windows are printed.
shows() {
  eventually looks "$@" && return 0
  check "$2" "$work/shot.png" "${@:3}" && return 0
  echo "visible windows: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | paste -sd '|')"
  return 1
}
# Picks the second file type, "PNG image (*.png)", in the open save dialog $1: one wheel
# notch down over the type list changes it without opening its popup. The list is
# looked at before and after, and the notch given again if it went nowhere.
choose_png() {
  local WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1")"
  local region="$((WIDTH / 3))x14+$((WIDTH / 4))+$((HEIGHT - 31))"
  local before="$work/type-before.ppm" after="$work/type-after.ppm"
  xdotool mousemove --window "$1" $((WIDTH / 2)) $((HEIGHT - 24))
  # The list as it settles under the pointer: two looks alike in a row.
  import -window "$1" -crop "$region" +repage "ppm:$before"
  for _ in $(seq 30); do
    sleep 0.1
    import -window "$1" -crop "$region" +repage "ppm:$after"
    cmp -s "$before" "$after" && break
    cp "$after" "$before"
  done
  for _ in 1 2 3; do
    xdotool click 5
    for _ in $(seq 30); do
      sleep 0.1
      import -window "$1" -crop "$region" +repage "ppm:$after"
      if ! cmp -s "$before" "$after"; then
        # Changed: once it has settled again, two looks alike in a row.
        for _ in $(seq 100); do
          cp "$after" "$before"
          sleep 0.1
          import -window "$1" -crop "$region" +repage "ppm:$after"
          cmp -s "$before" "$after" && return 0
        done
        return 0
      fi
    done
  done
  return 1
}
# The clipboard's image/png, kept in $work/clip.png, is file $1.
clipboard_is() { xclip -selection clipboard -t image/png -o >"$work/clip.png" 2>/dev/null && cmp -s "$work/clip.png" "$1"; }
wait_file() { eventually test -s "$1"; }

# --- First run: the database chosen in Open Images ---------------------------------
start_reader
focus "$main"
xdotool key ctrl+o
dialog=$(window "Open") || fail "Ctrl+O shows no Open dialog"
focus "$dialog"
xdotool key ctrl+a
xdotool type --delay 2 "$database"
xdotool key Return
gone "Open" || fail "the Open dialog stays"
shows "$main" view "$work/expected/DaubrixImage1.png" && pass "the database opened from the Open dialog" ||
  fail "the large view does not show picture 1"

# A double click on the large view opens the picture window.
xdotool mousemove --window "$main" 171 140 click --repeat 2 --delay 80 1
picture=$(window 'DaubrixImage1 \(1 of 12\)') && pass "a double click opens the picture window" ||
  fail "no picture window titled DaubrixImage1 (1 of 12)"

if [ -n "${picture:-}" ]; then
  xdotool windowmove "$picture" 0 400
  for size in "1000 700" "1300 900" "700 600"; do
    xdotool windowsize "$picture" $size
    shows "$picture" blocks "$work/expected/DaubrixImage1.png" $size &&
      pass "resized to ${size/ / x }, a whole multiple, exact" || fail "resized to $size"
    if [ "$size" = "1000 700" ] && [ -n "${SCREENSHOT:-}" ]; then cp "$work/shot.png" "$SCREENSHOT"; fi
  done

  focus "$picture"
  xdotool key Right
  window 'DaubrixImage2 \(2 of 12\)' >/dev/null && pass "Right steps the picture window" ||
    fail "Right did not step the picture window"
  shows "$picture" blocks "$work/expected/DaubrixImage2.png" 700 600 || fail "picture 2 in the picture window"
  shows "$main" view "$work/expected/DaubrixImage2.png" && pass "Right steps the reader window too" ||
    fail "the reader window did not follow"

  xdotool key ctrl+c
  eventually clipboard_is "$work/expected/DaubrixImage2.png" && check same "$work/clip.png" "$work/expected/DaubrixImage2.png" &&
    pass "Ctrl+C in the picture window: the exact PNG on the clipboard" || fail "the clipboard after Ctrl+C in the picture window"

  xdotool key Escape
  gone 'DaubrixImage2 \(2 of 12\)' && pass "Escape closes the picture window" || fail "Escape did not close the picture window"
fi

# Ctrl+C in the reader window.
focus "$main"
xdotool key Right
shows "$main" view "$work/expected/DaubrixImage3.png" || fail "Right did not step the reader window to picture 3"
xdotool key ctrl+c
eventually clipboard_is "$work/expected/DaubrixImage3.png" && pass "Ctrl+C in the reader window copies picture 3" ||
  fail "the clipboard after Ctrl+C in the reader window"

# Save Image, the type PNG chosen.
xdotool key ctrl+s
dialog=$(window "Save As") || fail "Ctrl+S shows no save dialog"
focus "$dialog"
xdotool key ctrl+a
xdotool type --delay 2 "$work/out/single"
choose_png "$dialog" || fail "the type list did not change"
xdotool key Return
wait_file "$work/out/single.png" && cmp -s "$work/out/single.png" "$work/expected/DaubrixImage3.png" &&
  pass "Save Image as PNG: single.png, dxr-export's bytes" || fail "Save Image with the PNG type"
gone "Save As"

# Save Image, a name typed with .png under the Bitmap type.
focus "$main"
xdotool key ctrl+s
dialog=$(window "Save As") || fail "Ctrl+S shows no save dialog"
focus "$dialog"
xdotool key ctrl+a
xdotool type --delay 2 "$work/out/typed.png"
xdotool key Return
wait_file "$work/out/typed.png" && cmp -s "$work/out/typed.png" "$work/expected/DaubrixImage3.png" &&
  pass "Save Image of a name typed with .png writes PNG" || fail "Save Image of typed.png"
gone "Save As"

# Save All Images, the type PNG chosen: the confirmation names .png files.
focus "$main"
xdotool key ctrl+shift+s
dialog=$(window "Save As") || fail "Ctrl+Shift+S shows no save dialog"
focus "$dialog"
xdotool key ctrl+a
xdotool type --delay 2 "$work/out/all"
choose_png "$dialog" || fail "the type list did not change"
xdotool key Return
box=$(window "Save all images\?") || fail "no confirmation"
if [ -n "${box:-}" ]; then
  focus "$box"
  xdotool key Return
fi
# Each file is named only once it is whole, the last one last.
wait_file "$work/out/all$count.png"
same=0
for n in $(seq "$count"); do cmp -s "$work/out/all$n.png" "$work/expected/DaubrixImage$n.png" && same=$((same + 1)); done
[ "$same" -eq "$count" ] && [ "$(ls "$work/out" | grep -c '^all')" -eq "$count" ] &&
  pass "Save All as PNG: all1.png to all$count.png, dxr-export's bytes" || fail "Save All as PNG ($same of $count equal)"

# --- Second run: Open Images starts in the database's folder ------------------------
focus "$main"
xdotool key Escape
for _ in $(seq 1200); do kill -0 "$reader_pid" 2>/dev/null || break; sleep 0.05; done
kill -0 "$reader_pid" 2>/dev/null && fail "Escape did not end the viewer"
[ -s "$XDG_CONFIG_HOME/example.daubrix.DXRReader/settings.conf" ] && pass "the settings are kept in ~/.config/example.daubrix.DXRReader" ||
  fail "no settings file"
start_reader
focus "$main"
xdotool key ctrl+o
dialog=$(window "Open") || fail "Ctrl+O shows no Open dialog after the restart"
focus "$dialog"
xdotool key Return  # the proposed name, DaubrixProImagesHR.PDB, in the folder it starts in
gone "Open" || { fail "the Open dialog did not start in the database's folder"; xdotool key Escape; }
shows "$main" view "$work/expected/DaubrixImage1.png" &&
  pass "after a restart the Open dialog starts in the last database's folder" || fail "the database did not open after the restart"
focus "$main"
xdotool key Escape

if [ "$failures" -ne 0 ]; then
  echo "exported: $(ls "$work/out" | tr '\n' ' ')"
  echo "$failures check(s) FAILED; the viewer said:"
  cat "$work/reader.log"
  exit 1
fi
echo "All checks from outside passed."
