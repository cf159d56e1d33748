#!/usr/bin/env bash
# How often one operation opens its picture: every operation of `quorvix
# batch` on a JPEG carrying EXIF, XMP and IPTC (and Convert on a PNG, a TIFF
# and a WebP too), each run under strace, counting the open calls that name
# the picture's file. Prints one line per operation and source format: 2
# each, one for the command's check of the files it is given (the format
# from the file's edges) and one for the operation, which reads everything
# from that descriptor.
#   bench/opens_per_picture.sh [QUORVIX]
# Needs strace, ImageMagick's `convert` and exiftool.
set -euo pipefail
cd "$(dirname "$0")/.."
quorvix=$(realpath "${1:-build/bin/quorvix}")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" LUMETRA_PRO_CONFIG_DIR="$work/config"
mkdir -p "$work/seed" "$work/out"

convert samples/lake-sunset.jpg -resize 640x480 "$work/seed/photo.jpg"
exiftool -q -overwrite_original -Orientation#=6 -XMP-dc:Creator='Ana' -IPTC:Keywords='lake' \
  "$work/seed/photo.jpg"
for ext in png tiff webp; do
  convert "$work/seed/photo.jpg" "$work/seed/photo.$ext"
done

# Opens of the picture's file during one run.
opens() {
  local picture=$1
  shift
  strace -f -qq -e trace=open,openat,openat2 -o "$work/trace" "$quorvix" batch "$@" \
    --dest "$work/out" --name suffix "$picture" >/dev/null 2>&1 || true
  grep -c -- "\"$picture\"" "$work/trace" || true
}

run() {
  local label=$1 ext=$2
  shift 2
  rm -f "$work/out"/*
  cp "$work/seed/photo.$ext" "$work/photo.$ext"
  printf '%-38s %s\n' "$label ($ext)" "$(opens "$work/photo.$ext" "$@")"
}

printf '%-38s %s\n' "operation (source)" "opens"
run "resize --long-edge 320" jpg resize --long-edge 320
run "rotate --angle 90" jpg rotate --angle 90
run "rotate --angle 90 --lossless on" jpg rotate --angle 90 --lossless on
run "effects --effect sepia" jpg effects --effect sepia
run "caption --text x" jpg caption --text x
run "crop --rect 0,0,100,100" jpg crop --rect 0,0,100,100
run "strip" jpg strip
for ext in jpg png tiff webp; do
  run "convert --format png" "$ext" convert --format png --skip-same off
done
