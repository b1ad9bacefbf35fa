# Shared by the scripts that drive the viewer from outside: a private X server, the work
# folder and its clean-up, and the looks and waits on windows. Sourced after `here` is set
# to the scripts' folder.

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
# Whether window $1 is at ($2, $3).
at() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" && [ "${X:-}" = "$2" ] && [ "${Y:-}" = "$3" ]
}
# Whether window $1 is $2 x $3.
sized() {
  local X Y WIDTH HEIGHT SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" && [ "${WIDTH:-}" = "$2" ] && [ "${HEIGHT:-}" = "$3" ]
}
# Moves window $1 to ($2, $3), makes it $4 x $5, and waits until it is there.
place() {
  xdotool windowmove "$1" "$2" "$3"
  xdotool windowsize "$1" "$4" "$5"
  eventually at "$1" "$2" "$3" && eventually sized "$1" "$4" "$5"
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
