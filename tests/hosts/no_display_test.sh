#!/bin/sh
# A display named in the environment that does not answer: each program
# says so in one line and ends with its status, instead of Qt's abort.
#   no_display_test.sh QUORVIX TESSAPORT
set -eu
quorvix=$1
tessaport=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work" LUMETRA_PRO_CONFIG_DIR="$work/config" XDG_RUNTIME_DIR="$work"
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM XDG_SESSION_TYPE
printf '\377\330\377\340\000\020JFIF\000' > "$work/a.jpg"

failed=0
# check WANT_STATUS WANT_TEXT ENVIRONMENT... -- PROGRAM ARGS...
check() {
  want_status=$1 want_text=$2
  shift 2
  set +e
  env "$@" > /dev/null 2> "$work/err"
  status=$?
  set -e
  lines=$(wc -l < "$work/err")
  if [ "$status" -ne "$want_status" ] || [ "$lines" -ne 1 ] || ! grep -q -- "$want_text" "$work/err"; then
    echo "$*: status $status (expected $want_status), stderr:" >&2
    cat "$work/err" >&2
    failed=1
  fi
}

check 1 "^quorvix: no display to show the menu on: no display server answers at DISPLAY=:9731\$" \
  DISPLAY=:9731 "$quorvix" "$work/a.jpg"
check 1 "^quorvix: no display to show the command's windows on: no display server answers at WAYLAND_DISPLAY=absent\$" \
  QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=absent "$quorvix" invoke 1 "$work/a.jpg"
check 1 "^quorvix: no display to show the menu on\$" "$quorvix" "$work/a.jpg"
# The uploader ends with 0 whatever happened.
check 0 "^tessaport: no display can be reached" DISPLAY=:9731 "$tessaport" "$work/a.jpg"
check 0 "^tessaport: no display can be reached" QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=absent "$tessaport" "$work/a.jpg"
exit $failed
