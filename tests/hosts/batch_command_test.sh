#!/usr/bin/env bash
# The headless batch command end to end: quorvix batch on pictures made here.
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

out=$("$quorvix" batch resize --preset 2 --keep-aspect on --dest same --name suffix photo.jpg notes.jpg 2>err.txt) \
  || fail "batch exited $?"
[ "$(tail -n 1 <<<"$out")" = "1 picture(s) processed successfully, 1 skipped" ] || fail "summary: $out"
[ -f photo_800x533.jpg ] || fail "photo_800x533.jpg missing"
[ "$(identify -format '%w %h' photo_800x533.jpg)" = "800 533" ] || fail "size $(identify photo_800x533.jpg)"
[ "$(exiftool -s -s -s -n -Make -Orientation photo_800x533.jpg | tr '\n' ' ')" = "Lumetra 6 " ] || fail "EXIF not kept"
grep -q "Cannot read picture file ($work/notes.jpg)" err.txt || fail "no message for the unreadable file: $(cat err.txt)"
[ ! -e "$work/config/HKEY_CURRENT_USER.reg" ] || fail "the batch command stored settings"

# Options not given come from the stored settings, as the dialog would show them.
mkdir -p "$LUMETRA_PRO_CONFIG_DIR"
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Norvane\\Lumetra Pro\\2.5]\r\n"ResizeType"=dword:00000001\r\n"ResizeKeepAspect"=dword:00000001\r\n"FileName"=dword:00000001\r\n"Overwrite"=dword:00000001\r\n' \
  >"$LUMETRA_PRO_CONFIG_DIR/HKEY_CURRENT_USER.reg"
"$quorvix" batch resize photo.jpg >/dev/null 2>&1 || fail "batch with stored settings"
[ "$(identify -format '%w %h' photo_640x426.jpg)" = "640 426" ] || fail "stored preset not used"

# An earlier version's settings are migrated first, as the menu's commands do.
mkdir migrate
cp photo.jpg migrate/
printf 'Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Norvane\\Lumetra Pro\\2.3]\r\n"ResizeType"=dword:00000002\r\n"FileName"=dword:00000001\r\n"Overwrite"=dword:00000001\r\n' \
  >"$work/migrate.reg"
LUMETRA_PRO_CONFIG_DIR="$work/migrate-config" bash -c 'mkdir -p "$LUMETRA_PRO_CONFIG_DIR" &&
  cp "$1" "$LUMETRA_PRO_CONFIG_DIR/HKEY_CURRENT_USER.reg" && "$2" batch resize migrate/photo.jpg' _ "$work/migrate.reg" "$quorvix" \
  >/dev/null 2>&1 || fail "batch after an earlier version"
[ "$(identify -format '%w %h' migrate/photo_800x533.jpg)" = "800 533" ] || fail "earlier version's preset not used"
tr -d '\r' <"$work/migrate-config/HKEY_CURRENT_USER.reg" | grep -A9 -F '[HKEY_CURRENT_USER\Software\Norvane\Lumetra Pro\2.5]' \
  | grep -q '"OLD Reg Copied 2.0"=dword:00000001' || fail "migration not marked: $(cat "$work/migrate-config/HKEY_CURRENT_USER.reg")"

# Rotate and convert through the same command.
"$quorvix" batch rotate --angle 90 --dest same --name suffix photo_800x533.jpg >/dev/null 2>&1 || fail "rotate"
[ "$(identify -format '%w %h' photo_800x533_rot.jpg)" = "533 800" ] || fail "rotate size"
[ "$(exiftool -s -s -s -n -Orientation photo_800x533_rot.jpg)" = "1" ] || fail "a turned picture is written upright"
"$quorvix" batch convert --format png --dest same --name suffix photo_800x533_rot.jpg >/dev/null 2>&1 || fail "convert"
[ "$(identify -format '%m %w %h' photo_800x533_rot_cnv.png)" = "PNG 533 800" ] || fail "convert result"

# Usage errors exit 2 with a message.
set +e
"$quorvix" batch resize --preset 9 photo.jpg >/dev/null 2>usage.txt; status=$?
set -e
[ $status -eq 2 ] || fail "usage error exited $status"
grep -q -- "--preset" usage.txt || fail "usage message: $(cat usage.txt)"
echo "batch command: all checks passed"
