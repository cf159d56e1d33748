#!/usr/bin/env bash
# Batch resize of twelve 12-megapixel JPEGs to fit 1024 x 768 at quality 75,
# ours side by side with ImageMagick, GraphicsMagick and vipsthumbnail, in
# one run on the same files. Prints milliseconds per picture and the ratios.
#   bench/batch_resize_compare.sh [BUILD_DIR]     (default build/)
# Installs the other tools from Debian when missing (they are not part of
# the product).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
quorvix=$build/bin/quorvix
[ -x "$quorvix" ] || { echo "build first: scripts/build" >&2; exit 1; }

need=()
command -v convert >/dev/null || need+=(imagemagick)
command -v gm >/dev/null || need+=(graphicsmagick)
command -v vipsthumbnail >/dev/null || need+=(libvips-tools)
command -v exiftool >/dev/null || need+=(libimage-exiftool-perl)
if [ ${#need[@]} -gt 0 ]; then
  sudo=(); [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=120 install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LUMETRA_PRO_CONFIG_DIR="$work/config"
count=12

# Photo-like 4000 x 3000 pictures: smooth areas, edges, fine noise, EXIF.
mkdir -p "$work/src"
for i in $(seq 1 $count); do
  convert -size 4000x3000 -seed "$i" plasma:fractal -blur 0x1 \
    -fill "rgb($((i * 20)),90,160)" -draw "circle $((1000 + i * 150)),1500 $((1400 + i * 150)),1500" \
    -attenuate 0.3 +noise Gaussian -quality 92 "$work/src/photo$i.jpg"
done
exiftool -q -overwrite_original -Make=Bench -Model=Camera "$work"/src/*.jpg

# Each tool gets its own copy of the sources and its own output folder.
now_ms() { date +%s%N | cut -c1-13; }
run() { # name, command...
  local name=$1; shift
  rm -rf "$work/out"; mkdir -p "$work/out"
  sync
  local start end
  start=$(now_ms)
  "$@" >/dev/null 2>&1
  end=$(now_ms)
  echo $(( (end - start) )) >"$work/$name.ms"
  local made
  made=$(find "$work/out" -name '*.jpg' | wc -l)
  [ "$made" -eq "$count" ] || { echo "$name wrote $made of $count pictures" >&2; exit 1; }
}

srcs=("$work"/src/*.jpg)
ours() { "$quorvix" batch resize --width 1024 --height 768 --keep-aspect on --no-enlarge off \
           --quality 75 --name same --dest "$work/out" "${srcs[@]}"; }
magick() { for f in "${srcs[@]}"; do convert "$f" -resize 1024x768 -quality 75 "$work/out/$(basename "$f")"; done; }
gmagick() { for f in "${srcs[@]}"; do gm convert "$f" -resize 1024x768 -quality 75 "$work/out/$(basename "$f")"; done; }
vips() { vipsthumbnail --size 1024x768 -o "$work/out/%s.jpg[Q=75]" "${srcs[@]}"; }

rounds=${ROUNDS:-3}
declare -A best
for round in $(seq 1 "$rounds"); do
  for tool in ours vips magick gmagick; do
    run "$tool" "$tool"
    ms=$(cat "$work/$tool.ms")
    if [ -z "${best[$tool]:-}" ] || [ "$ms" -lt "${best[$tool]}" ]; then best[$tool]=$ms; fi
  done
done

per() { awk -v t="$1" -v n="$count" 'BEGIN { printf "%.1f", t / n }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
printf '%-16s %10s %14s\n' "tool" "ms/picture" "ours/tool"
for tool in ours vips magick gmagick; do
  label=$tool
  case $tool in vips) label=vipsthumbnail ;; magick) label=ImageMagick ;; gmagick) label=GraphicsMagick ;; ours) label=quorvix ;; esac
  printf '%-16s %10s %14s\n' "$label" "$(per "${best[$tool]}")" "$(ratio "${best[ours]}" "${best[$tool]}")"
done
echo "($count pictures of 4000 x 3000, best of $rounds rounds, wall-clock time, $(nproc) cores)"
