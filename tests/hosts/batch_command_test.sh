#!/usr/bin/env bash
# The headless batch command end to end: the installed-style quorvix binary
# on pictures made here by ImageMagick and tagged by exiftool.
#   batch_command_test.sh PATH-TO-QUORVIX
set -euo pipefail
quorvix=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LUMETRA_PRO_CONFIG_DIR="$work/config" HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config"
mkdir -p "$HOME"
fail() { echo "FAIL: $*" >&2; exit 1; }

cd "$work"
convert -size 3000x2000 gradient:navy-orange -quality 90 photo.jpg
exiftool -q -overwrite_original -Make=Lumetra -Orientation#=6 photo.jpg
printf 'not a picture' > notes.jpg

set +e
"$quorvix" batch resize --preset 2 --keep-aspect on --dest same --name suffix photo.jpg notes.jpg >out.txt 2>err.txt
status=$?
set -e
[ $status -eq 1 ] || fail "a batch with a file that is no picture exited $status"
[ "$(cat out.txt)" = "$work/photo_400x600.jpg" ] || fail "stdout: $(cat out.txt)"
grep -q "1 picture(s) processed successfully, 1 skipped" err.txt || fail "summary: $(cat err.txt)"
grep -q "notes.jpg: not a picture" err.txt || fail "no message for the file that is no picture: $(cat err.txt)"
! grep -q $'\r' err.txt || fail "carriage return on stderr"
# Orientation 6: shown as a 2000 x 3000 portrait, fitted as shown, stored as it was.
[ "$(identify -format '%w %h' photo_400x600.jpg)" = "600 400" ] || fail "size $(identify photo_400x600.jpg)"
[ "$(exiftool -s -s -s -n -Make -Orientation photo_400x600.jpg | tr '\n' ' ')" = "Lumetra 6 " ] || fail "EXIF not kept"
[ ! -e "$work/config/HKEY_CURRENT_USER.reg" ] || fail "the batch command stored settings"

# Options left out take the dialogs' first-run values; --stored the stored ones.
mkdir -p "$LUMETRA_PRO_CONFIG_DIR"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Norvane\\Lumetra Pro\\2.5]\r\n"ResizeType"=dword:00000001\r\n"ResizeKeepAspect"=dword:00000001\r\n"FileName"=dword:00000001\r\n"Overwrite"=dword:00000001\r\n' \
  >"$LUMETRA_PRO_CONFIG_DIR/HKEY_CURRENT_USER.reg"
"$quorvix" batch resize photo.jpg >/dev/null 2>&1 || fail "batch with first-run values"
[ "$(identify -format '%w %h' "$HOME/Pictures/Lumetra Pro/photo.jpg")" = "768 512" ] || fail "first-run values not used"
[ ! -e photo_320x480.jpg ] || fail "stored settings used without --stored"
"$quorvix" batch resize --stored photo.jpg >/dev/null 2>&1 || fail "batch with --stored"
[ "$(identify -format '%w %h' photo_320x480.jpg)" = "480 320" ] || fail "stored preset not used"

# With --stored, an earlier version's settings are migrated first, as the menu's commands do.
mkdir migrate
cp photo.jpg migrate/
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Norvane\\Lumetra Pro\\2.3]\r\n"ResizeType"=dword:00000002\r\n"FileName"=dword:00000001\r\n"Overwrite"=dword:00000001\r\n' \
  >"$work/migrate.reg"
LUMETRA_PRO_CONFIG_DIR="$work/migrate-config" bash -c 'mkdir -p "$LUMETRA_PRO_CONFIG_DIR" &&
  cp "$1" "$LUMETRA_PRO_CONFIG_DIR/HKEY_CURRENT_USER.reg" && "$2" batch resize --stored migrate/photo.jpg' _ "$work/migrate.reg" "$quorvix" \
  >/dev/null 2>&1 || fail "batch after an earlier version"
[ "$(identify -format '%w %h' migrate/photo_400x600.jpg)" = "600 400" ] || fail "earlier version's preset not used"
tr -d '\r' <"$work/migrate-config/HKEY_CURRENT_USER.reg" | grep -A9 -F '[HKEY_CURRENT_USER\Software\Norvane\Lumetra Pro\2.5]' \
  | grep -q '"OLD Reg Copied 2.0"=dword:00000001' || fail "migration not marked: $(cat "$work/migrate-config/HKEY_CURRENT_USER.reg")"


# Rotate, convert and the four newer operations through the same command: a
# quarter turn of the portrait as shown.
"$quorvix" batch rotate --angle 90 --dest same --name suffix photo_400x600.jpg >/dev/null 2>&1 || fail "rotate"
[ "$(identify -format '%w %h' photo_400x600_rot.jpg)" = "600 400" ] || fail "rotate size"
[ "$(exiftool -s -s -s -n -Orientation photo_400x600_rot.jpg)" = "1" ] || fail "a turned picture is written upright"
"$quorvix" batch convert --format png --dest same --name suffix photo_400x600_rot.jpg >/dev/null 2>&1 || fail "convert"
[ "$(identify -format '%m %w %h' photo_400x600_rot_cnv.png)" = "PNG 600 400" ] || fail "convert result"
"$quorvix" batch effects --effect grayscale --dest same photo_400x600_rot.jpg >/dev/null 2>&1 || fail "effects"
[ "$(identify -format '%[fx:maxima.r-maxima.g<0.02 && minima.b-minima.r<0.02]' photo_400x600_rot_grayscale.jpg)" = "1" ] \
  || fail "grayscale result has colour"
"$quorvix" batch caption --text 'Lumetra' --outer 10,#FFFFFF --dest same photo_400x600_rot.jpg >/dev/null 2>&1 || fail "caption"
[ "$(identify -format '%w %h' photo_400x600_rot_caf.jpg)" = "620 420" ] || fail "caption frame size"
"$quorvix" batch crop --rect 10,10,100,50 --dest same photo_400x600_rot.jpg >/dev/null 2>&1 || fail "crop"
[ "$(identify -format '%w %h' photo_400x600_rot_cropped.jpg)" = "100 50" ] || fail "crop size"
[ "$("$quorvix" batch rename -n --mask 'shot_[C]' photo_400x600_rot_cropped.jpg)" = \
  "photo_400x600_rot_cropped.jpg -> shot_001.jpg" ] || fail "rename dry run"
"$quorvix" batch rename --mask 'shot_[C]' photo_400x600_rot_cropped.jpg >/dev/null 2>&1 || fail "rename"
[ -f shot_001.jpg ] && [ ! -e photo_400x600_rot_cropped.jpg ] || fail "rename result"

# On a terminal the progress line is drawn as the pictures go.
if command -v script >/dev/null; then
  script -qec "'$quorvix' batch resize --width 100 --dest same --name suffix photo.jpg photo_400x600_rot.jpg" \
    /dev/null >tty.txt 2>&1 || fail "batch on a terminal"
  grep -q '\[2/2\] 0:0' tty.txt || fail "no progress line on a terminal: $(cat -v tty.txt)"
fi

# Usage errors exit 2 with a message naming the option and the values allowed.
set +e
"$quorvix" batch resize --preset 9 photo.jpg >/dev/null 2>usage.txt; status=$?
set -e
[ $status -eq 2 ] || fail "usage error exited $status"
grep -q -- "--preset (allowed: 640x480" usage.txt || fail "usage message: $(cat usage.txt)"
echo "batch command: all checks passed"
