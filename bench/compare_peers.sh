#!/usr/bin/env bash
# quorvix batch side by side with the tools a user would pick instead, each
# run at its best, on the same photographs in one run:
#   resize   twelve 12-megapixel JPEGs into 1024 x 768 at quality 75:
#            vipsthumbnail as one process and as two parallel ones,
#            ImageMagick with -define jpeg:size=, GraphicsMagick with -size,
#            Pillow with draft()
#   quality  SSIM of each resized picture against a full decode + Lanczos-3
#            (bench_resize_quality), ours and vipsthumbnail's
#   png      JPEG to PNG: Pillow at compress_level=1 and at its default, vips
#   lossless lossless quarter turn: jpegtran -rotate 90 -trim -copy all
#   rotate   re-encoding quarter turn at quality 90: Pillow transpose + save,
#            vips rot
#   memory   peak memory of both turns on a 50-megapixel JPEG
#   strip    the GPS position out of twelve tagged 12-megapixel JPEGs, and
#            all metadata but the orientation and the colour profile, into a
#            folder: exiftool (one process for all files), exiv2 (in place
#            on copies; it keeps nothing with "rm")
# Prints one table per part: CPU seconds (user + system) and wall seconds of
# the best of $ROUNDS rounds, peak memory, and ours divided by the tool's.
#   bench/compare_peers.sh [BUILD_DIR]      (default build/; needs
#   bench_resize_quality: scripts/build -DLUMETRA_BENCH=ON)
# Environment: ROUNDS (3), PARTS (all of the above), PHOTOS (a folder of JPEG
# photographs to start from). Without PHOTOS the photographs of Debian's
# mate-backgrounds package are used (downloaded, not installed, when missing).
# The other tools are installed from Debian when missing; they are benchmark
# peers only, never part of the product or its tests.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
quorvix=$build/bin/quorvix
quality_tool=$build/bin/bench_resize_quality
rounds=${ROUNDS:-3}
parts=${PARTS:-resize quality png lossless rotate memory strip}
# Only the quality part needs the benchmark build.
[ -x "$quorvix" ] && { [ -x "$quality_tool" ] || [[ " $parts " != *" quality "* ]]; } || {
  echo "build first: scripts/build -DLUMETRA_BENCH=ON" >&2
  exit 1
}
python=/usr/bin/python3

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
need=()
command -v convert >/dev/null || need+=(imagemagick)
command -v gm >/dev/null || need+=(graphicsmagick)
command -v vipsthumbnail >/dev/null || need+=(libvips-tools)
command -v jpegtran >/dev/null || need+=(libjpeg-turbo-progs)
command -v exiftool >/dev/null || need+=(libimage-exiftool-perl)
[ -x /usr/bin/time ] || need+=(time)
"$python" -c 'import PIL' 2>/dev/null || need+=(python3-pil)
if [ ${#need[@]} -gt 0 ]; then
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=120 install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export LUMETRA_PRO_CONFIG_DIR="$work/config"

# --- photographs ------------------------------------------------------------
photos=${PHOTOS:-}
if [ -z "$photos" ]; then
  photos=/usr/share/backgrounds/mate/nature
  if [ ! -d "$photos" ]; then
    (cd "$work" && apt-get download -qq mate-backgrounds >/dev/null 2>&1) || true
    deb=$(ls "$work"/mate-backgrounds_*.deb 2>/dev/null | head -1 || true)
    if [ -n "$deb" ]; then
      dpkg-deb -x "$deb" "$work/deb"
      photos=$work/deb/usr/share/backgrounds/mate/nature
    fi
  fi
fi
mkdir -p "$work/src" "$work/native" "$work/big"
mapfile -t originals < <(find "$photos" -maxdepth 1 -iname '*.jpg' 2>/dev/null | sort)
count=12
# Camera-sized pictures: each photograph filled into 4000 x 3000 with a light
# sensor grain, saved as a camera does (quality 92, 4:2:0) with EXIF. Without
# photographs, plasma fractals stand in.
for i in $(seq 1 $count); do
  if [ ${#originals[@]} -gt 0 ]; then
    in=${originals[$(((i - 1) % ${#originals[@]}))]}
    convert "$in" -filter Lanczos -resize 4000x3000^ -gravity center -extent 4000x3000 \
      -attenuate 0.4 +noise Gaussian -sampling-factor 2x2 -quality 92 "$work/src/photo$i.jpg"
  else
    convert -size 4000x3000 -seed "$i" plasma:fractal -blur 0x1 -attenuate 0.3 +noise Gaussian \
      -sampling-factor 2x2 -quality 92 "$work/src/photo$i.jpg"
  fi
done
exiftool -q -overwrite_original -Make=Bench -Model=Camera "$work"/src/*.jpg
for f in "${originals[@]}"; do cp "$f" "$work/native/"; done
convert "$work/src/photo1.jpg" -filter Lanczos -resize 8192x6144 -attenuate 0.4 +noise Gaussian \
  -sampling-factor 2x2 -quality 92 "$work/big/big.jpg"
srcs=("$work"/src/*.jpg)

# --- measuring --------------------------------------------------------------
declare -A cpu wall rss
# measure NAME COMMAND...: best CPU and wall time of $rounds rounds, and the
# peak memory of the largest process; the output folder is emptied first.
measure() {
  local name=$1
  shift
  local round
  for round in $(seq 1 "$rounds"); do
    rm -rf "$work/out"
    mkdir -p "$work/out"
    sync
    /usr/bin/time -f '%e %U %S %M' -o "$work/time" "$@" >/dev/null 2>"$work/err" || {
      echo "$name failed:" >&2
      cat "$work/err" >&2
      exit 1
    }
    read -r e u s m <"$work/time"
    local c
    c=$(awk -v u="$u" -v s="$s" 'BEGIN { print u + s }')
    if [ -z "${wall[$name]:-}" ] || awk -v a="$e" -v b="${wall[$name]}" 'BEGIN { exit !(a < b) }'; then
      wall[$name]=$e
    fi
    if [ -z "${cpu[$name]:-}" ] || awk -v a="$c" -v b="${cpu[$name]}" 'BEGIN { exit !(a < b) }'; then
      cpu[$name]=$c
    fi
    rss[$name]=$m
  done
}

# table TITLE OURS NAME...: one row per tool, ratios against OURS.
table() {
  local title=$1 ours=$2
  shift 2
  echo
  echo "## $title"
  echo
  echo "| Tool | CPU s | wall s | peak MB | ours / tool, CPU | ours / tool, wall |"
  echo "|---|---|---|---|---|---|"
  local name
  for name in "$ours" "$@"; do
    awk -v n="$name" -v c="${cpu[$name]}" -v w="${wall[$name]}" -v m="${rss[$name]}" \
      -v oc="${cpu[$ours]}" -v ow="${wall[$ours]}" \
      'BEGIN { printf "| %s | %.2f | %.2f | %.0f | %.2f | %.2f |\n", n, c, w, m / 1024, oc / c, ow / w }'
  done
}

out=$work/out
has() { [[ " $parts " == *" $1 "* ]]; }

# --- resize -----------------------------------------------------------------
cat >"$work/pil_resize.py" <<'PY'
import sys
from PIL import Image
out = sys.argv[1]
for f in sys.argv[2:]:
    im = Image.open(f)
    im.draft("RGB", (1024, 768))
    im.thumbnail((1024, 768), Image.Resampling.LANCZOS)
    im.save(out + "/" + f.rsplit("/", 1)[-1], quality=75)
PY
if has resize || has quality; then
  measure "quorvix batch resize" "$quorvix" batch resize --width 1024 --height 768 --keep-aspect on \
    --no-enlarge off --quality 75 --name same -q --dest "$out" "${srcs[@]}"
  mkdir -p "$work/ours-resized" && cp "$out"/*.jpg "$work/ours-resized/"
  measure "quorvix batch resize -j 1" "$quorvix" batch resize -j 1 --width 1024 --height 768 --keep-aspect on \
    --no-enlarge off --quality 75 --name same -q --dest "$out" "${srcs[@]}"
  measure "vipsthumbnail" vipsthumbnail --size 1024x768 -o "$out/%s.jpg[Q=75]" "${srcs[@]}"
  mkdir -p "$work/vips-resized" && cp "$out"/*.jpg "$work/vips-resized/"
  measure "vipsthumbnail, 2 processes" sh -c 'printf "%s\n" "$@" | xargs -P 2 -n 6 \
    vipsthumbnail --size 1024x768 -o "'"$out"'/%s.jpg[Q=75]"' sh "${srcs[@]}"
  measure "ImageMagick -define jpeg:size=" sh -c 'for f; do convert -define jpeg:size=2048x1536 "$f" \
    -resize 1024x768 -quality 75 "'"$out"'/${f##*/}"; done' sh "${srcs[@]}"
  measure "GraphicsMagick -size" sh -c 'for f; do gm convert -size 2048x1536 "$f" -resize 1024x768 \
    -quality 75 "'"$out"'/${f##*/}"; done' sh "${srcs[@]}"
  measure "Pillow draft()" "$python" "$work/pil_resize.py" "$out" "${srcs[@]}"
  has resize && table "Resize: $count JPEGs of 4000 x 3000 into 1024 x 768, quality 75" "quorvix batch resize" \
    "quorvix batch resize -j 1" "vipsthumbnail" "vipsthumbnail, 2 processes" "ImageMagick -define jpeg:size=" \
    "GraphicsMagick -size" "Pillow draft()"
fi

# --- quality ----------------------------------------------------------------
if has quality; then
  natives=("$work"/native/*.jpg)
  if [ -e "${natives[0]}" ]; then
    "$quorvix" batch resize --width 1024 --height 768 --keep-aspect on --no-enlarge off --quality 75 \
      --name same -q --dest "$work/ours-resized" "${natives[@]}" >/dev/null
    vipsthumbnail --size 1024x768 -o "$work/vips-resized/%s.jpg[Q=75]" "${natives[@]}"
  fi
  echo
  echo "## Resize quality: SSIM against a full decode + Lanczos-3 (both results at quality 75)"
  echo
  echo "| Photograph | quorvix | vipsthumbnail |"
  echo "|---|---|---|"
  worst_ours=1
  worst_vips=1
  below=0
  for f in "${srcs[@]}" "$work"/native/*.jpg; do
    [ -e "$f" ] || continue
    name=${f##*/}
    a=$("$quality_tool" --ssim "$f" "$work/ours-resized/$name")
    b=$("$quality_tool" --ssim "$f" "$work/vips-resized/$name")
    echo "| $name | $a | $b |"
    worst_ours=$(awk -v a="$a" -v w="$worst_ours" 'BEGIN { print (a < w ? a : w) }')
    worst_vips=$(awk -v a="$b" -v w="$worst_vips" 'BEGIN { print (a < w ? a : w) }')
    below=$((below + $(awk -v a="$a" -v b="$b" 'BEGIN { print (a < b ? 1 : 0) }')))
  done
  echo "| worst | $worst_ours | $worst_vips |"
  echo
  echo "Photographs where quorvix scores below vipsthumbnail: $below"
fi

# --- png --------------------------------------------------------------------
cat >"$work/pil_png.py" <<'PY'
import sys
from PIL import Image
out, level = sys.argv[1], int(sys.argv[2])
for f in sys.argv[3:]:
    Image.open(f).save(out + "/" + f.rsplit("/", 1)[-1][:-4] + ".png", compress_level=level)
PY
png_bytes() { du -cb "$out"/*.png | tail -1 | cut -f1; }
if has png; then
  declare -A bytes
  measure "quorvix batch convert --format png" "$quorvix" batch convert --format png --name same -q \
    --dest "$out" "${srcs[@]}"
  bytes[ours]=$(png_bytes)
  measure "Pillow compress_level=1" "$python" "$work/pil_png.py" "$out" 1 "${srcs[@]}"
  bytes[pil1]=$(png_bytes)
  measure "Pillow default (6)" "$python" "$work/pil_png.py" "$out" 6 "${srcs[@]}"
  bytes[pil6]=$(png_bytes)
  measure "vips copy" sh -c 'for f; do vips copy "$f" "'"$out"'/$(basename "$f" .jpg).png"; done' sh "${srcs[@]}"
  bytes[vips]=$(png_bytes)
  table "JPEG to PNG: $count pictures of 4000 x 3000" "quorvix batch convert --format png" \
    "Pillow compress_level=1" "Pillow default (6)" "vips copy"
  echo
  awk -v o="${bytes[ours]}" -v p1="${bytes[pil1]}" -v p6="${bytes[pil6]}" -v v="${bytes[vips]}" 'BEGIN {
    printf "PNG bytes: quorvix %.1f MB, Pillow level 1 %.1f MB, Pillow default %.1f MB, vips %.1f MB; quorvix / Pillow default %.3f\n",
      o / 1e6, p1 / 1e6, p6 / 1e6, v / 1e6, o / p6 }'
fi

# --- lossless ---------------------------------------------------------------
if has lossless; then
  measure "quorvix batch rotate --lossless on" "$quorvix" batch rotate --angle 90 --lossless on --name same -q \
    --dest "$out" "${srcs[@]}"
  measure "quorvix batch rotate --lossless on -j 1" "$quorvix" batch rotate -j 1 --angle 90 --lossless on \
    --name same -q --dest "$out" "${srcs[@]}"
  measure "jpegtran" sh -c 'for f; do jpegtran -rotate 90 -trim -copy all -outfile "'"$out"'/${f##*/}" "$f"; done' \
    sh "${srcs[@]}"
  table "Lossless quarter turn: $count JPEGs of 4000 x 3000" "quorvix batch rotate --lossless on" \
    "quorvix batch rotate --lossless on -j 1" "jpegtran"
fi

# --- rotate -----------------------------------------------------------------
cat >"$work/pil_rotate.py" <<'PY'
import sys
from PIL import Image
out = sys.argv[1]
for f in sys.argv[2:]:
    Image.open(f).transpose(Image.Transpose.ROTATE_270).save(out + "/" + f.rsplit("/", 1)[-1], quality=90)
PY
if has rotate; then
  measure "quorvix batch rotate" "$quorvix" batch rotate --angle 90 --quality 90 --name same -q --dest "$out" \
    "${srcs[@]}"
  measure "quorvix batch rotate -j 1" "$quorvix" batch rotate -j 1 --angle 90 --quality 90 --name same -q \
    --dest "$out" "${srcs[@]}"
  measure "Pillow transpose + save" "$python" "$work/pil_rotate.py" "$out" "${srcs[@]}"
  measure "vips rot" sh -c 'for f; do vips rot "$f" "'"$out"'/${f##*/}[Q=90]" d90; done' sh "${srcs[@]}"
  table "Re-encoding quarter turn at quality 90: $count JPEGs of 4000 x 3000" "quorvix batch rotate" \
    "quorvix batch rotate -j 1" "Pillow transpose + save" "vips rot"
fi

# --- memory -----------------------------------------------------------------
if has memory; then
  big=$work/big/big.jpg
  measure "quorvix lossless, 50 MP" "$quorvix" batch rotate --angle 90 --lossless on --name same -q --dest "$out" "$big"
  measure "jpegtran, 50 MP" jpegtran -rotate 90 -trim -copy all -outfile "$out/big.jpg" "$big"
  measure "quorvix re-encoding, 50 MP" "$quorvix" batch rotate --angle 90 --quality 90 --name same -q \
    --dest "$out" "$big"
  measure "Pillow, 50 MP" "$python" "$work/pil_rotate.py" "$out" "$big"
  measure "vips rot, 50 MP" vips rot "$big" "$out/big.jpg[Q=90]" d90
  table "Lossless quarter turn of one 8192 x 6144 JPEG" "quorvix lossless, 50 MP" "jpegtran, 50 MP"
  table "Re-encoding quarter turn of one 8192 x 6144 JPEG at quality 90" "quorvix re-encoding, 50 MP" \
    "Pillow, 50 MP" "vips rot, 50 MP"
fi

# --- strip ------------------------------------------------------------------
if has strip; then
  mkdir -p "$work/tagged"
  cp "${srcs[@]}" "$work/tagged/"
  exiftool -q -overwrite_original -GPSLatitude=41.15 -GPSLatitudeRef=N -GPSLongitude=8.61 -GPSLongitudeRef=W \
    -Artist=Bench -SerialNumber=1234 -XMP-photoshop:City=Porto -Orientation#=6 "$work"/tagged/*.jpg
  tagged=("$work"/tagged/*.jpg)
  measure "quorvix batch strip --strip location" "$quorvix" batch strip --strip location --name same -q \
    --dest "$out" "${tagged[@]}"
  measure "exiftool -gps:all=" exiftool -q -gps:all= -o "$out/" "${tagged[@]}"
  table "GPS position out of $count tagged JPEGs of 4000 x 3000, into a folder" \
    "quorvix batch strip --strip location" "exiftool -gps:all="
  measure "quorvix batch strip --strip all" "$quorvix" batch strip --strip all --name same -q --dest "$out" \
    "${tagged[@]}"
  measure "exiftool -all= (orientation, profile kept)" exiftool -q -all= -tagsFromFile @ -Orientation \
    -ICC_Profile -o "$out/" "${tagged[@]}"
  measure "exiv2 rm (on copies)" sh -c 'cp "$@" "'"$out"'/" && cd "'"$out"'" && exiv2 rm ./*.jpg' sh "${tagged[@]}"
  table "All metadata out of $count tagged JPEGs of 4000 x 3000, into a folder" "quorvix batch strip --strip all" \
    "exiftool -all= (orientation, profile kept)" "exiv2 rm (on copies)"
fi

echo
echo "(best of $rounds rounds; CPU is user + system time; $(nproc) cores; photographs from ${photos:-plasma fractals})"
