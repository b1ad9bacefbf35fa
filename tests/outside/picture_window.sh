#!/usr/bin/env bash
# tests/outside/picture_window.sh BUILD-DIR: the viewer as a person meets it, on a private
# X server: xdotool types and clicks, xclip reads the clipboard, ImageMagick's import
# looks at the windows. A double click opens the picture window; resized, it shows the
# picture at a whole multiple, exactly; Right steps both windows; Ctrl+C gives the
# picture's PNG; Escape closes it; Save Image and Save All write PNG files equal to
# dxr-export's; within a run each dialog starts where the run last opened or wrote (a
# typed save path too), and after a restart where the last run did; a Palm database of
# another application gets one box and shows no picture; a database whose first picture
# cannot be read leaves nothing of the one before in the picture window, and nothing to
# copy; a cut picture says so in the picture window's title; Right there passes over
# pictures that cannot be read and names them; the picture window opens wholly on the
# screen beside the reader window; Escape held down, or pressed twice after F11, leaves
# the viewer running. No window manager runs: the checks that depend on one hand the
# keyboard over as one would.
# With SCREENSHOT=FILE, the picture window at 1000 x 700 is also saved there.
set -uo pipefail
build=$(cd "${1:?usage: picture_window.sh BUILD-DIR}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
reader="$build/app/DXR_Reader"
export_tool="$build/cli/dxr-export"
for tool in Xvfb xdotool xclip import convert; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed"; exit 1; }
done

# The X server, the work folder, the looks and the waits.
source "$here/lib.sh"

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
# The picture window's title, as a regular expression: picture $1 of $2 at $3 times, in
# database $4, with $5 (", cut short: …") after the number and $6 (a note) at the end.
titled() {
  local title="DaubrixImage$1 \\($1 of $2\\)${5:-} — $3× — ${4//./\\.}"
  [ -n "${6:-}" ] && title+=" — $6"
  printf '%s' "$title"
}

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
picture=$(window "$(titled 1 12 2 DaubrixProImagesHR.PDB)") && pass "a double click opens the picture window" ||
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
  window "$(titled 2 12 2 DaubrixProImagesHR.PDB)" >/dev/null && pass "Right steps the picture window" ||
    fail "Right did not step the picture window"
  shows "$picture" blocks "$work/expected/DaubrixImage2.png" 700 600 || fail "picture 2 in the picture window"
  shows "$main" view "$work/expected/DaubrixImage2.png" && pass "Right steps the reader window too" ||
    fail "the reader window did not follow"

  xdotool key ctrl+c
  eventually clipboard_is "$work/expected/DaubrixImage2.png" && check same "$work/clip.png" "$work/expected/DaubrixImage2.png" &&
    pass "Ctrl+C in the picture window: the exact PNG on the clipboard" || fail "the clipboard after Ctrl+C in the picture window"

  xdotool key Escape
  gone "$(titled 2 12 2 DaubrixProImagesHR.PDB)" && pass "Escape closes the picture window" || fail "Escape did not close the picture window"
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

# --- Folders within a run: each dialog starts where this run last opened or wrote ------
# A save path typed in full moves the save dialogs there; Save All into it, then a database
# opened from another folder, leave the save dialogs there and move Open Images only. A
# bare name typed in a dialog lands in the folder the dialog starts in.
folders_within_a_run() {
  mkdir -p "$work/out/save1" "$work/db2"
  cp "$database" "$work/db2/DaubrixProImagesHR.PDB"
  cp "$database" "$work/db2/Other.PDB"
  local dialog box
  focus "$main"
  xdotool key ctrl+s
  dialog=$(window "Save As") || { fail "Ctrl+S shows no save dialog"; return; }
  focus "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 2 "$work/out/save1/face.png"
  xdotool key Return
  wait_file "$work/out/save1/face.png" || fail "Save Image to a typed path"
  gone "Save As"

  focus "$main"
  xdotool key ctrl+shift+s
  dialog=$(window "Save As") || { fail "Ctrl+Shift+S shows no save dialog"; return; }
  focus "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 2 "again"
  xdotool key Return
  box=$(window "Save all images\?") && { focus "$box"; xdotool key Return; }
  wait_file "$work/out/save1/again$count.bmp" &&
    pass "after a typed save path, Ctrl+Shift+S starts in its folder" ||
    fail "Save All of a bare name did not land in the folder of the typed path ($(ls "$work/out" | tr '\n' ' '))"
  gone "Save As"

  focus "$main"
  xdotool key ctrl+o
  dialog=$(window "Open") || { fail "Ctrl+O shows no Open dialog"; return; }
  focus "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 2 "$work/db2/DaubrixProImagesHR.PDB"
  xdotool key Return
  gone "Open" || fail "the Open dialog stays"
  shows "$main" view "$work/expected/DaubrixImage3.png" || fail "the database of the other folder did not open"

  focus "$main"
  xdotool key ctrl+s
  dialog=$(window "Save As") || { fail "Ctrl+S shows no save dialog"; return; }
  focus "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 2 "after-open.png"
  xdotool key Return
  wait_file "$work/out/save1/after-open.png" &&
    pass "after Save All and an Open from another folder, Ctrl+S starts where Save All wrote" ||
    fail "Ctrl+S after an Open did not start in the folder last written to"
  gone "Save As"

  focus "$main"
  xdotool key ctrl+o
  dialog=$(window "Open") || { fail "Ctrl+O shows no Open dialog"; return; }
  focus "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 2 "Other.PDB"
  xdotool key Return
  if gone "Open"; then
    pass "Open starts in the folder of the database opened last"
  else
    fail "a bare name in the Open dialog was not found in the folder of the database opened last"
    xdotool key Escape Escape
  fi
}
folders_within_a_run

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
# After the restart the save dialogs start where the last run wrote.
after_restart_save_folder() {
  local dialog
  focus "$main"
  xdotool key ctrl+s
  dialog=$(window "Save As") || { fail "Ctrl+S shows no save dialog after the restart"; return; }
  focus "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 2 "restart.png"
  xdotool key Return
  wait_file "$work/out/save1/restart.png" &&
    pass "after a restart Ctrl+S starts in the folder last written to" ||
    fail "after a restart Ctrl+S did not start in the folder last written to"
  gone "Save As"
}
after_restart_save_folder

# A Palm database of another application (an address book of 500 entries) opened: one
# box says it is no picture database, and no picture is shown.
foreign_file_message() {
  local foreign="$work/db2/AddressDB.PDB" dialog box
  python3 - "$foreign" <<'PY'
import struct, sys
sizes = [22 + (k * 37) % 89 for k in range(500)]
head = bytearray(78)
head[0:9] = b"AddressDB"
head[60:68] = b"DATAaddr"
head[76:78] = struct.pack(">H", len(sizes))
at = 78 + 8 * len(sizes) + 2
entries, records = bytearray(), bytearray()
for k, size in enumerate(sizes):
    entries += struct.pack(">II", at, 0x40000000 | (0x600000 + k))
    records += bytes((k * 7 + j) % 251 for j in range(size))
    at += size
open(sys.argv[1], "wb").write(bytes(head) + bytes(entries) + b"\0\0" + bytes(records))
PY
  focus "$main"
  xdotool key ctrl+o
  dialog=$(window "Open") || { fail "Ctrl+O shows no Open dialog"; return; }
  focus "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 2 "$foreign"
  xdotool key Return
  gone "Open" || fail "the Open dialog stays"
  box=$(window "DXR_Reader") || { fail "no box for a file that is no picture database"; return; }
  # Its words cannot be read from outside (a Qt message box copies its text on Windows
  # only); reader_views_test holds them. Here: one box, and nothing shown.
  pass "a foreign database: a box of the viewer comes up"
  focus "$box"
  xdotool key Return
  gone "DXR_Reader" || fail "the box stays"
  shows "$main" plain && pass "no picture shown of it" || fail "the large view shows something of the foreign file"
  xdotool search --onlyvisible --name "^DXR_Reader\$" >/dev/null 2>&1 && fail "a second box came up"
}
foreign_file_message

focus "$main"
xdotool key Escape

# --- Third run: another database whose first picture cannot be read -----------------
# The picture window says so instead of keeping the picture before, and Ctrl+C in it
# gives nothing.
stale_window() {
  local unreadable="$work/db/unreadable.PDB" window_id
  cp "$database" "$unreadable"
  # Record entry 0 (picture 1) points at 2^31, far past the end of the file.
  printf '\x80\x00\x00\x00' | dd of="$unreadable" bs=1 seek=78 conv=notrunc status=none
  start_reader "$database"
  shows "$main" view "$work/expected/DaubrixImage1.png" || { fail "the database given on the command line"; return; }
  focus "$main"
  xdotool key f
  window_id=$(window "$(titled 1 12 2 DaubrixProImagesHR.PDB)") || { fail "F opens no picture window"; return; }
  xdotool windowmove "$window_id" 0 400
  focus "$main"
  xdotool key ctrl+o
  dialog=$(window "Open") || { fail "Ctrl+O shows no Open dialog"; return; }
  focus "$dialog"
  xdotool key ctrl+a
  xdotool type --delay 2 "$unreadable"
  xdotool key Return
  gone "Open" || fail "the Open dialog stays"
  window 'Picture 1 cannot be read' >/dev/null &&
    pass "the picture window of a database whose first picture cannot be read says so" ||
    fail "the picture window keeps its old title after opening unreadable.PDB"
  shows "$window_id" line && pass "and shows no picture" || fail "the picture window still shows a picture"
  printf kept | xclip -selection clipboard
  focus "$window_id"
  xdotool key ctrl+c
  # Escape after Ctrl+C: once the window is gone, Ctrl+C has been handled.
  xdotool key Escape
  gone 'Picture 1 cannot be read' || fail "Escape did not close the picture window"
  [ "$(xclip -selection clipboard -o 2>/dev/null)" = kept ] &&
    ! xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -q '^image/png$' &&
    pass "Ctrl+C in it gives nothing" || fail "Ctrl+C in the picture window changed the clipboard"
  focus "$main"
  xdotool key Escape
  for _ in $(seq 100); do kill -0 "$reader_pid" 2>/dev/null || break; sleep 0.05; done
}
stale_window

# --- Fourth run: the picture window over damaged databases, Escape, its place ---------
# The reader's process is still running after $1 (what was done to it).
still_runs() {
  sleep 0.5
  kill -0 "$reader_pid" 2>/dev/null && pass "$1: the viewer still runs" || fail "$1 ended the viewer"
}
# Ends the viewer of this run, if it still runs, so that the next starts afresh.
end_reader() {
  kill -0 "$reader_pid" 2>/dev/null || return 0
  focus "$main"
  xdotool key Escape
  for _ in $(seq 100); do kill -0 "$reader_pid" 2>/dev/null || return 0; sleep 0.05; done
  kill "$reader_pid" 2>/dev/null
}

# The last picture of a database cut 30000 bytes short says so in the picture window's title.
cut_picture_title() {
  local cut="$work/db/cut.PDB" id
  cp "$database" "$cut"
  truncate -s "-30000" "$cut"
  start_reader "$cut"
  focus "$main"
  xdotool key End
  sleep 0.3
  xdotool key f
  id=$(window "$(titled 12 12 2 cut.PDB ", cut short: 30,000 bytes missing")") &&
    pass "the picture window's title says a picture is cut short" ||
    fail "no picture window titled with the cut ($(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | paste -sd '|'))"
  end_reader
}

# Pictures 3 and 4 point past 2 GiB: Right in the picture window goes from 2 on to 5,
# names them, and the reader window shows 5 as well.
step_past_unreadable() {
  local holes="$work/db/holes.PDB" id
  cp "$database" "$holes"
  # Record entries 4 and 6 (pictures 3 and 4) at 2^31.
  printf '\x80\x00\x00\x00' | dd of="$holes" bs=1 seek=$((78 + 8 * 4)) conv=notrunc status=none
  printf '\x80\x00\x00\x00' | dd of="$holes" bs=1 seek=$((78 + 8 * 6)) conv=notrunc status=none
  start_reader "$holes"
  focus "$main"
  xdotool key Right
  sleep 0.3
  xdotool key f
  id=$(window "$(titled 2 12 2 holes.PDB)") || { fail "F opens no picture window on picture 2"; end_reader; return; }
  focus "$id"
  xdotool key Right
  window "$(titled 5 12 2 holes.PDB "" "pictures 3 to 4 cannot be read, passed over")" >/dev/null &&
    pass "Right in the picture window passes over pictures 3 and 4 and names them" ||
    fail "Right from picture 2 did not reach picture 5 ($(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | paste -sd '|'))"
  shows "$main" view "$work/expected/DaubrixImage5.png" && pass "and the reader window shows picture 5" ||
    fail "the reader window did not follow to picture 5"
  focus "$id"
  xdotool key Left
  window "$(titled 2 12 2 holes.PDB "" "pictures 3 to 4 cannot be read, passed over")" >/dev/null &&
    pass "Left goes back over them to picture 2" || fail "Left from picture 5 did not reach picture 2"
  end_reader
}

# The picture window opens wholly on the screen, beside the reader window.
window_on_screen() {
  local id X Y WIDTH HEIGHT SCREEN WINDOW
  start_reader "$database"
  focus "$main"
  xdotool key f
  id=$(window "$(titled 1 12 2 DaubrixProImagesHR.PDB)") || { fail "F opens no picture window"; end_reader; return; }
  eval "$(xdotool getwindowgeometry --shell "$main")"
  local readerRight=$((X + WIDTH)) readerBottom=$((Y + HEIGHT)) readerX=$X readerY=$Y
  eval "$(xdotool getwindowgeometry --shell "$id")"
  local size=2000x1600  # the screen of our server
  if [ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "${size%x*}" ] && [ $((Y + HEIGHT)) -le "${size#*x}" ]; then
    pass "the picture window lies wholly on the screen ($WIDTH x $HEIGHT at $X,$Y)"
  else
    fail "the picture window has an edge off the screen ($WIDTH x $HEIGHT at $X,$Y on $size)"
  fi
  if [ "$X" -ge "$readerRight" ] || [ $((X + WIDTH)) -le "$readerX" ] || [ "$Y" -ge "$readerBottom" ] || [ $((Y + HEIGHT)) -le "$readerY" ]; then
    pass "beside the reader window, covering none of it"
  else
    fail "the picture window covers the reader window"
  fi
  end_reader
}

# Escape held down in the picture window closes it once let go, and its repeats close
# nothing else. A window manager hands the keyboard to the reader window as soon as the
# picture window is gone; without one that is done here, while the key is still down.
escape_held() {
  local id title
  title=$(titled 1 12 2 DaubrixProImagesHR.PDB)
  start_reader "$database"
  focus "$main"
  xdotool key f
  id=$(window "$title") || { fail "F opens no picture window"; end_reader; return; }
  focus "$id"
  xdotool keydown Escape
  # Held long enough for the server to repeat it many times (25 a second).
  sleep 1.5
  if ! xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; then
    xdotool windowfocus "$main" 2>/dev/null
    sleep 1
  fi
  xdotool keyup Escape
  gone "$title" && pass "Escape held down closes the picture window" ||
    fail "Escape held down did not close the picture window"
  still_runs "Escape held down in the picture window"
  end_reader
}

# F, F11, then Escape twice: out of full screen, then the picture window closed; the
# reader window stays.
escape_twice_after_full_screen() {
  local id
  start_reader "$database"
  focus "$main"
  xdotool key f
  id=$(window "$(titled 1 12 2 DaubrixProImagesHR.PDB)") || { fail "F opens no picture window"; end_reader; return; }
  focus "$id"
  xdotool key F11
  sleep 0.5
  xdotool key Escape
  sleep 0.5
  xdotool key Escape
  gone 'DaubrixImage1 \(1 of 12\).*' && pass "Escape twice after F11: the picture window is closed" ||
    fail "Escape twice after F11 left the picture window open"
  still_runs "Escape twice after F and F11"
  end_reader
}

cut_picture_title
step_past_unreadable
window_on_screen
escape_held
escape_twice_after_full_screen

if [ "$failures" -ne 0 ]; then
  echo "exported: $(ls "$work/out" | tr '\n' ' ')"
  echo "$failures check(s) FAILED; the viewer said:"
  cat "$work/reader.log"
  exit 1
fi
echo "All checks from outside passed."
