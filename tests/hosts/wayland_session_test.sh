#!/usr/bin/env bash
# The programs in the three kinds of desktop session, on a private Xvfb:
#  - X11: the menu pops up at the pointer and goes on Escape;
#  - Wayland, in a weston nested in that X server and driven with xdotool
#    through it: the menu opens where the pointer is, goes on Escape, on a
#    click beside it and when another window takes the focus, and no
#    process stays behind, many times over; a Resize chosen in it runs to
#    its file through the dialog and the summary; the windows name their
#    desktop entries; tessaport comes and goes too;
#  - XWayland (weston's X server): the menu goes on Escape and on lost focus.
# Every wait is for a condition, with a time limit.
#   wayland_session_test.sh QUORVIX TESSAPORT SOURCE_DIR
set -euo pipefail
quorvix=$1
tessaport=$2
source_dir=$3

for tool in Xvfb weston weston-flower xdotool xprop xwininfo convert identify; do
  if ! command -v "$tool" > /dev/null; then
    echo "skipped: $tool is not installed (scripts/install-deps installs it)"
    exit 77
  fi
done

work=$(mktemp -d)
children=()
cleanup() {
  for pid in "${children[@]}"; do kill "$pid" 2> /dev/null || true; done
  wait 2> /dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE XAUTHORITY BROWSER WAYLAND_DEBUG QT_SCALE_FACTOR
export HOME=$work/home XDG_RUNTIME_DIR=$work/run
export LUMETRA_PRO_CONFIG_DIR=$HOME/config XDG_CONFIG_HOME=$HOME/.config
mkdir -p "$HOME/Pictures" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# On a failure the screen is kept in $LUMETRA_SHOTS_DIR, when set.
fail() {
  echo "FAILED: $*" >&2
  if [ -n "${LUMETRA_SHOTS_DIR:-}" ] && [ -n "${x11:-}" ]; then
    DISPLAY=$x11 import -window root "$LUMETRA_SHOTS_DIR/wayland_session_failure.png" || true
  fi
  exit 1
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# until_true SECONDS WHAT COMMAND...: runs COMMAND until it succeeds. The
# program being watched ($pid) ending meanwhile is a failure too.
until_true() {
  local limit=$(($(now_ms) + $1 * 1000)) what=$2
  shift 2
  until "$@"; do
    [ "$(now_ms)" -lt "$limit" ] || fail "no $what within the time limit"
    if [ -n "${pid:-}" ] && ! kill -0 "$pid" 2> /dev/null; then
      "$@" || fail "the program ended before $what"
      return 0
    fi
    sleep 0.02
  done
}

gone() { ! kill -0 "$1" 2> /dev/null; }

# expect_end PID WHAT [LOG]: the process ends by itself, with status 0. One
# left behind is shown first: where each of its threads waits, and the end
# of its log.
expect_end() {
  local pid=$1 what=$2 log=${3:-} status=0
  local limit=$(($(now_ms) + 10000))
  until gone "$pid"; do
    if [ "$(now_ms)" -ge "$limit" ]; then
      for task in /proc/"$pid"/task/*; do
        echo "thread $(cat "$task/comm" 2> /dev/null) waits in $(cat "$task/wchan" 2> /dev/null)" >&2
      done
      [ -z "$log" ] || tail -n 30 "$log" >&2
      kill -9 "$pid" 2> /dev/null || true
      fail "$what: quorvix (pid $pid) was left behind"
    fi
    sleep 0.02
  done
  wait "$pid" || status=$?
  [ "$status" -eq 0 ] || fail "$what: exit status $status"
}

# A picture large enough that Resize makes it smaller whatever its box.
convert -size 1600x1200 gradient:navy-orange "$work/photo.jpg"

# --- X11: a private X server ------------------------------------------------
: > "$work/xvfb.display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$work/xvfb.display" > "$work/xvfb.log" 2>&1 &
children+=($!)
until_true 10 "X server" test -s "$work/xvfb.display"
x11=":$(head -n 1 "$work/xvfb.display")"

# weston nested in the X server, for the Wayland part below; the X pointer
# moves only once the X server shows a window, such as weston's.
DISPLAY=$x11 weston --backend=x11-backend.so --width=1024 --height=700 --socket=lumetra-test \
  --xwayland --idle-time=0 --no-config > "$work/weston.log" 2>&1 &
children+=($!)
until_true 20 "weston" test -S "$XDG_RUNTIME_DIR/lumetra-test"

# X11: the menu at the pointer, where the whole menu fits below it
DISPLAY=$x11 xdotool mousemove 300 400
DISPLAY=$x11 QT_QPA_PLATFORM=xcb "$quorvix" "$work/photo.jpg" 2> "$work/x11.log" &
pid=$!
popup_window() { DISPLAY=$x11 xdotool search --onlyvisible --classname '^quorvix$' > "$work/x11.windows" 2> /dev/null; }
until_true 10 "menu on X11" popup_window
menu_window=$(head -n 1 "$work/x11.windows")
DISPLAY=$x11 xdotool getwindowgeometry --shell "$menu_window" > "$work/x11.geometry"
# shellcheck disable=SC1091
. "$work/x11.geometry"
[ "$X" -ge 295 ] && [ "$X" -le 310 ] && [ "$Y" -ge 395 ] && [ "$Y" -le 410 ] ||
  fail "the X11 menu opened at $X,$Y, not at the pointer (300,400)"
DISPLAY=$x11 xprop -id "$menu_window" WM_CLASS | grep -q "\"quorvix\"" || fail "the X11 menu has no quorvix window class"
grep -q '^StartupWMClass=quorvix$' "$source_dir/hosts/desktop/lumetra-pro.desktop.in" ||
  fail "lumetra-pro.desktop does not name the quorvix window class"
DISPLAY=$x11 xdotool key Escape
expect_end "$pid" "X11 menu, Escape"

# --- Wayland ----------------------------------------------------------------
export WAYLAND_DISPLAY=lumetra-test

# xdotool moves the X pointer; weston follows it once it re-enters weston's
# window, so every move goes out of the window first.
point_at() {
  DISPLAY=$x11 xdotool mousemove 1270 790 sleep 0.05 mousemove "$1" "$2" sleep 0.05
}
keys() { DISPLAY=$x11 xdotool key "$@"; }

# start_wayland LOG ARGS...: a Wayland program with its protocol traffic in
# LOG, which tells when a window of it has the keyboard.
start_wayland() {
  local log=$1
  shift
  QT_QPA_PLATFORM=wayland WAYLAND_DEBUG=client "$@" 2> "$log" &
  pid=$!
}
keyboard_count() { grep -c 'wl_keyboard@[0-9]*\.enter(' "$1" || true; }
has_keyboard() { [ "$(keyboard_count "$1")" -ge "${2:-1}" ]; }

# passed_on LOG EVENT COMMAND...: runs COMMAND, the user's input, until the
# program's protocol log shows EVENT (a pattern) once more than before, that
# is until the nested compositor has passed the input on: under load it now
# and then drops one on its way from the X server. The program's answer is
# then up to it, and checked by the caller; input it is given and ignores
# still fails the test.
passed_on() {
  local log=$1 event=$2 before limit
  shift 2
  before=$(grep -c "$event" "$log" || true)
  for try in 1 2 3 4 5; do
    "$@"
    limit=$(($(now_ms) + 2000))
    while [ "$(now_ms)" -lt "$limit" ]; do
      [ "$(grep -c "$event" "$log" || true)" -gt "$before" ] && return 0
      gone "$pid" && return 0
      sleep 0.02
    done
  done
  fail "the compositor passed on none of five tries of: $*"
}
key_event='wl_keyboard@[0-9]*\.key('
leave_event='wl_keyboard@[0-9]*\.leave('
button_event='wl_pointer@[0-9]*\.button('

# pixel_light X Y: the screen is light there, as a menu is and weston's
# desktop is not.
pixel_light() {
  local rgb
  rgb=$(DISPLAY=$x11 import -window root -crop "1x1+$1+$2" -depth 8 txt:- | sed -n 's/.*: (\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p')
  set -- $rgb
  [ "$#" -eq 3 ] && [ "$1" -ge 232 ] && [ "$2" -ge 232 ] && [ "$3" -ge 232 ]
}

# The menu where the pointer is, and its window named after the desktop entry.
pixel_light 553 420 && fail "weston's desktop is light where the menu is to be looked for"
point_at 400 300
log=$work/wayland-menu.log
start_wayland "$log" "$quorvix" "$work/photo.jpg"
until_true 10 "keyboard focus for the Wayland menu" has_keyboard "$log"
until_true 10 "the menu drawn right below the pointer at 400,300" pixel_light 553 420
pixel_light 553 250 && fail "the Wayland menu reaches above the pointer"
grep -q 'set_app_id("lumetra-pro")' "$log" || fail "the Wayland menu does not name the lumetra-pro desktop entry"
point_at 100 600
passed_on "$log" "$button_event" env DISPLAY="$x11" xdotool click 1
expect_end "$pid" "Wayland menu, a click beside it" "$log"

for round in $(seq 20); do
  start_wayland "$work/escape.log" "$quorvix" "$work/photo.jpg"
  until_true 10 "keyboard focus for the Wayland menu" has_keyboard "$work/escape.log"
  passed_on "$work/escape.log" "$key_event" keys Escape
  expect_end "$pid" "Wayland menu, Escape, round $round" "$work/escape.log"
done

# Each round a new window takes the focus; they all stay until the rounds
# are over, so no window's end moves the focus meanwhile.
thieves=()
steal_focus() {
  weston-flower > /dev/null 2>&1 &
  thieves+=($!)
  children+=($!)
}
# Qt takes the keyboard's arrival as the window's activation only once a
# round trip it starts then has come back, so that an arrival and a
# departure close together count as neither: a thief quicker than that
# leaves a menu that never knew it had the focus, as when the compositor
# gives it none, and such a menu rightly stays. So the thief comes after.
activated() {
  awk '/wl_keyboard@[0-9]*\.enter\(/ { entered = 1; callback = ""; next }
       entered && callback == "" && /-> wl_display@1\.sync\(new id wl_callback@[0-9]+\)/ {
         match($0, /wl_callback@[0-9]+/); callback = substr($0, RSTART, RLENGTH); next }
       callback != "" && index($0, callback ".done(") { done = 1 }
       END { exit !done }' "$1"
}
for round in $(seq 20); do
  start_wayland "$work/focus.log" "$quorvix" "$work/photo.jpg"
  until_true 10 "keyboard focus for the Wayland menu" has_keyboard "$work/focus.log"
  until_true 10 "the Wayland menu's activation" activated "$work/focus.log"
  passed_on "$work/focus.log" "$leave_event" steal_focus
  expect_end "$pid" "Wayland menu, focus taken by another window, round $round" "$work/focus.log"
done

# Resize chosen in the menu by keyboard: the dialog's default button, the
# picture written, the summary closed.
log=$work/resize.log
start_wayland "$log" "$quorvix" "$work/photo.jpg"
until_true 10 "keyboard focus for the Wayland menu" has_keyboard "$log"
keys Down Down Return
until_true 10 "Resize dialog" grep -q 'set_title("Lumetra Pro - Resize")' "$log"
until_true 10 "keyboard focus for the Resize dialog" has_keyboard "$log" 2
keys Return
result() { find "$HOME" -name '*.jpg' > "$work/result" && [ -s "$work/result" ]; }
until_true 20 "resized picture" result
picture=$(head -n 1 "$work/result")
[ "$(identify -format '%w' "$picture")" -lt 1600 ] || fail "$picture is not smaller than its source"
# The summary is the window titled "Lumetra Pro" after the dialog's;
# Escape ends it, and so the program.
summary_focus() {
  awk '/set_title\("Lumetra Pro - Resize"\)/ { dialog = NR }
       dialog && /set_title\("Lumetra Pro"\)/ { summary = NR }
       summary && /wl_keyboard@[0-9]*\.enter\(/ { found = 1 }
       END { exit !found }' "$log"
}
until_true 20 "keyboard focus for the summary" summary_focus
keys Escape
expect_end "$pid" "Resize through the Wayland menu"

# tessaport on Wayland: without the installation's API key it says so in
# its one window; Return closes that, and the program ends.
log=$work/tessaport.log
start_wayland "$log" "$tessaport" "$work/photo.jpg"
until_true 10 "tessaport window" grep -q 'set_app_id("lumetra-pro-tessaport")' "$log"
grep -q '^StartupWMClass=tessaport$' "$source_dir/hosts/desktop/lumetra-pro-tessaport.desktop.in" ||
  fail "lumetra-pro-tessaport.desktop does not name the tessaport window class"
until_true 20 "keyboard focus for tessaport's notice" has_keyboard "$log"
keys Return
expect_end "$pid" "tessaport on Wayland"

# --- XWayland: weston's X server --------------------------------------------
xwayland=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$work/weston.log" | head -n 1)
[ -n "$xwayland" ] || fail "weston started no X server"
layer_has_focus() {
  local shown focused
  shown=$(DISPLAY=$xwayland xdotool search --onlyvisible --name '^Lumetra Pro$' 2> /dev/null | head -n 1)
  focused=$(DISPLAY=$xwayland xdotool getwindowfocus 2> /dev/null)
  [ -n "$shown" ] && [ "$shown" = "$focused" ]
}
# The frame weston's window manager put around the layer. The manager
# takes a gone window's frame down only when it comes to that window's
# end, and first moves the window out of it by its id; a client started
# before then gets the same id from the X server and has its own new
# window moved out and withdrawn instead (it then never gets the focus).
# So each round waits for the last frame to go.
layer_frame() {
  DISPLAY=$xwayland xwininfo -children -id "$1" 2> /dev/null | grep -v 'the root window' |
    sed -n 's/^ *Parent window id: \(0x[0-9a-f]*\).*/\1/p'
}
frame_gone() { ! DISPLAY=$xwayland xwininfo -id "$1" > /dev/null 2>&1; }
for round in $(seq 5); do
  for ending in Escape focus; do
    DISPLAY=$xwayland QT_QPA_PLATFORM=xcb "$quorvix" "$work/photo.jpg" 2> "$work/xwayland.log" &
    pid=$!
    until_true 10 "keyboard focus for the XWayland menu (round $round, $ending)" layer_has_focus
    frame=$(layer_frame "$(DISPLAY=$xwayland xdotool getwindowfocus)") || frame=
    if [ "$ending" = Escape ]; then
      keys Escape
    else
      steal_focus
    fi
    expect_end "$pid" "XWayland menu, $ending, round $round" "$work/xwayland.log"
    pid=
    [ -z "$frame" ] || until_true 10 "the end of the XWayland menu's frame" frame_gone "$frame"
  done
done
kill "${thieves[@]}"

echo "ok"
