#!/usr/bin/env bash
# Runs a test program on a virtual X screen with a window manager, so that
# windows get real title bars and frames: run-with-window-manager.sh
# WIDTHxHEIGHT PROGRAM [ARG]... Exits 77 (skipped) when Xvfb or openbox is
# missing.
set -u
size=$1
shift
command -v Xvfb >/dev/null && command -v openbox >/dev/null || {
  echo "Xvfb or openbox missing: skipped" >&2
  exit 77
}
work=$(mktemp -d)
trap 'kill "${wm:-}" "${xvfb:-}" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
# Let the X server pick a free display and tell it on a pipe.
exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.05
done
display=$(head -n1 "$work/display")
[ -n "$display" ] || { echo "Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$display"
mkdir -p "$work/config/openbox"
HOME="$work" XDG_CONFIG_HOME="$work/config" openbox >/dev/null 2>&1 &
wm=$!
# The window manager owns the screen once it has selected it.
for _ in $(seq 100); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.05
done
export QT_QPA_PLATFORM=xcb
"$@"
