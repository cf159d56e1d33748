#!/usr/bin/env bash
# quorvix batch side by side with the tools a user would pick instead, each
# at its best (its own fastest options and size hints), on the same
# photographs, on the same pinned cores:
#   small     2000 pictures of 640 x 480 into 320 x 240 at quality 75:
#             GraphicsMagick mogrify -size, vipsthumbnail, Pillow draft()
#   resize    twelve 12-megapixel JPEGs into 1024 x 768 at quality 75:
#             vipsthumbnail (one process and two), Pillow draft(),
#             GraphicsMagick mogrify -size, ImageMagick mogrify jpeg:size=
#   turn      twelve 12-megapixel JPEGs, quarter turn at quality 90: Pillow, vips
#   big       one 100-megapixel JPEG, quarter turn at quality 90: Pillow, vips
#   avif      two 12-megapixel JPEGs to AVIF at quality 75: heif-enc
#   png       twelve 12-megapixel JPEGs to PNG: Pillow (levels 1 and 6), vips
#   lossless  twelve lossless quarter turns: jpegtran
#   quality   SSIM of resized photographs (800 x 600 at quality 95 and
#             1024 x 768 at quality 75) against a full decode + Lanczos-3
#             (bench_resize_quality), ours and vipsthumbnail's
#   batches   peak memory and first file of 2, 4, 12, 24 and 48 pictures
#             converted to PNG
#   bombs     ten 9 KB BMPs that decode to 805 MB each, resized at -j 5, and
#             a caption with such a BMP as its mark at -j 5
#   strip     the GPS position out of twelve tagged 12-megapixel JPEGs, and
#             all metadata but the orientation and the colour profile, into a
#             folder: exiftool (one process for all files), exiv2 (in place
#             on copies; it keeps nothing with "rm")
# Every job runs $ROUNDS times, each round running ours and then each peer
# in turn, so a ratio is taken within a round; a figure is the median of the
# rounds with its spread (min-max). CPU is user + system seconds; peak is the
# largest process's resident memory.
#   bench/compare_peers.sh [BUILD_DIR]     (default build/; needs bench_resize_quality:
#                                          scripts/build -DLUMETRA_BENCH=ON)
# Environment: ROUNDS (5), PARTS (all of the above), CORES (the two cores to
# pin to; default the first two this process may use), BASELINE (another
# build folder, say of the previous version: its quorvix joins the turn, big
# and avif jobs as one more tool, paired like the peers, and the summary
# gives ours / the baseline).
# The peers and the photographs (Debian's plasma-workspace-wallpapers,
# unpacked, not installed) come from Debian when missing; they are benchmark
# inputs only, never part of the product or its tests.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
quorvix=$(realpath "$build/bin/quorvix")
quality_tool=$(realpath "$build/bin/bench_resize_quality")
[ -x "$quorvix" ] && [ -x "$quality_tool" ] || {
  echo "build first: scripts/build -DLUMETRA_BENCH=ON" >&2
  exit 1
}
baseline=""
if [ -n "${BASELINE:-}" ]; then
  baseline=$(realpath "$BASELINE/bin/quorvix")
  [ -x "$baseline" ] || {
    echo "no quorvix in $BASELINE/bin" >&2
    exit 1
  }
fi
rounds=${ROUNDS:-5}
parts=${PARTS:-small resize turn big avif png lossless quality batches bombs strip}
python=/usr/bin/python3
cores=${CORES:-$("$python" -c 'import os; print(",".join(map(str, sorted(os.sched_getaffinity(0))[:2])))')}

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
need=()
[ -x /usr/bin/convert ] || need+=(imagemagick)
command -v gm >/dev/null || need+=(graphicsmagick)
command -v vipsthumbnail >/dev/null || need+=(libvips-tools)
command -v jpegtran >/dev/null || need+=(libjpeg-turbo-progs)
command -v heif-enc >/dev/null || need+=(libheif-examples)
command -v exiftool >/dev/null || need+=(libimage-exiftool-perl)
command -v exiv2 >/dev/null || need+=(exiv2)
[ -x /usr/bin/time ] || need+=(time)
"$python" -c 'import PIL' 2>/dev/null || need+=(python3-pil)
if [ ${#need[@]} -gt 0 ]; then
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=120 install -y -qq --no-install-recommends "${need[@]}" >/dev/null
fi
im=/usr/bin/convert
mogrify=/usr/bin/mogrify

# WORK names a folder to keep the made pictures in between runs.
if [ -n "${WORK:-}" ]; then
  work=$WORK
  mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
export LUMETRA_PRO_CONFIG_DIR="$work/config"
out=$work/out

# --- photographs ------------------------------------------------------------
# The photographs among the wallpapers (the rest are drawings).
photo_names=(BytheWater ColdRipple ColorfulCups DarkestHour EveningGlow FallenLeaf Grey Kite OneStandsOut Path
  Volna summer_1am)
walls=/usr/share/wallpapers
if [ ! -d "$walls/Path" ]; then
  (cd "$work" && apt-get download -qq plasma-workspace-wallpapers >/dev/null 2>&1) || true
  deb=$(ls "$work"/plasma-workspace-wallpapers_*.deb 2>/dev/null | head -1 || true)
  [ -n "$deb" ] || {
    echo "cannot get plasma-workspace-wallpapers" >&2
    exit 1
  }
  dpkg-deb -x "$deb" "$work/deb"
  walls=$work/deb/usr/share/wallpapers
fi
photos=()
for n in "${photo_names[@]}"; do
  f=$(ls -S "$walls/$n"/contents/images/*.jpg | head -1)
  photos+=("$f")
done

mkdir -p "$work/src" "$work/small" "$work/big" "$work/natives"
# Camera-sized pictures: each photograph filled into 4000 x 3000 with a light
# sensor grain, saved as a camera does (quality 92, 4:2:0) with EXIF.
for i in "${!photos[@]}"; do
  [ -e "$work/src/photo$((i + 1)).jpg" ] && continue
  "$im" "${photos[$i]}" -strip -filter Lanczos -resize 4000x3000^ -gravity center -extent 4000x3000 \
    -attenuate 0.4 +noise Gaussian -sampling-factor 2x2 -quality 92 "$work/src/photo$((i + 1)).jpg"
done
exiftool -q -q -overwrite_original -if 'not $Make' -Make=Bench -Model=Camera "$work"/src/*.jpg || true
srcs=("$work"/src/*.jpg)
has() { [[ " $parts " == *" $1 "* ]]; }
if has small && [ ! -e "$work/small/small1999.jpg" ]; then
  # 2000 pictures of 640 x 480 cut from the camera pictures, quality 85.
  "$python" - "$work/small" "${srcs[@]}" <<'PY'
import sys
from PIL import Image
out, srcs = sys.argv[1], sys.argv[2:]
pics = [Image.open(s).convert("RGB") for s in srcs]
for i in range(2000):
    p = pics[i % len(pics)]
    k = i // len(pics)
    scale = 1 + (k % 4)
    w, h = 640 * scale, 480 * scale
    x = (k * 97) % (p.width - w + 1)
    y = (k * 61) % (p.height - h + 1)
    p.crop((x, y, x + w, y + h)).resize((640, 480), Image.Resampling.LANCZOS).save(
        f"{out}/small{i:04d}.jpg", quality=85)
PY
fi
if has big && [ ! -e "$work/big/big.jpg" ]; then
  # ImageMagick's resource policy refuses a picture this large: Pillow makes it.
  "$python" - "$work/src/photo1.jpg" "$work/big/big.jpg" <<'PY'
import sys
from PIL import Image, ImageChops
size = (11520, 8640)
big = Image.open(sys.argv[1]).convert("RGB").resize(size, Image.Resampling.LANCZOS)
grain = Image.effect_noise(size, 6)
big = ImageChops.add(big, Image.merge("RGB", (grain, grain, grain)), 1, -128)
big.save(sys.argv[2], quality=92, subsampling=2)
PY
fi

# --- measuring --------------------------------------------------------------
# `job KEY TITLE COMMAND...` keeps a command to measure as a script.
declare -A title skips
mkdir -p "$work/jobs"
job() {
  local key=$1
  title[$key]=$2
  shift 2
  printf '%q ' "$@" >"$work/jobs/$key.sh"
}
# once KEY ROUND: one run on the pinned cores into an empty $out; appends
# "wall cpu peakKB" to $work/fig/KEY.
once() {
  local key=$1
  rm -rf "$out"
  mkdir -p "$out" "$work/fig"
  sync
  local status=0
  taskset -c "$cores" /usr/bin/time -f '%e %U %S %M' -o "$work/time" bash "$work/jobs/$key.sh" >/dev/null \
    2>"$work/err" || status=$?
  # Jobs that copy pictures unchanged by design end with status 1.
  if [ "$status" -ne 0 ] && ! { [ "$status" -eq 1 ] && [ -n "${skips[$key]:-}" ]; }; then
    echo "${title[$key]} failed:" >&2
    cat "$work/err" >&2
    exit 1
  fi
  tail -n 1 "$work/time" | awk '{ print $1, $2 + $3, $4 }' >>"$work/fig/$key"
}
# rounds KEY...: $rounds rounds of every job in turn.
rounds() {
  local r key
  rm -f "${@/#/$work/fig/}"
  for r in $(seq 1 "$rounds"); do
    for key in "$@"; do once "$key"; done
  done
}
# stat KEY COLUMN: "median min max" of a column (1 wall, 2 cpu, 3 peak KB).
stat() {
  cut -d' ' -f"$2" "$work/fig/$1" | sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR] }'
}
# ratio A B COLUMN: "median min max" of A / B within each round.
ratio() {
  paste -d' ' <(cut -d' ' -f"$3" "$work/fig/$1") <(cut -d' ' -f"$3" "$work/fig/$2") |
    awk '{ print $1 / $2 }' | sort -g | awk '{ v[NR] = $1 } END {
    m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR] }'
}
fmt_time() { awk '{ printf "%.2f (%.2f-%.2f)", $1, $2, $3 }'; }
fmt_mb() { awk '{ printf "%.0f (%.0f-%.0f)", $1 / 1024, $2 / 1024, $3 / 1024 }'; }
fmt_ratio() { awk '{ printf "%.2f (%.2f-%.2f)", $1, $2, $3 }'; }

# table HEADING OURS PEER...: every tool's medians, and ours / tool.
table() {
  local heading=$1 ours=$2 key
  shift 2
  echo
  echo "## $heading"
  echo
  echo "| Tool | CPU s | wall s | peak MB | ours / tool, CPU | ours / tool, wall | ours / tool, peak |"
  echo "|---|---|---|---|---|---|---|"
  for key in "$ours" "$@"; do
    echo "| ${title[$key]} | $(stat "$key" 2 | fmt_time) | $(stat "$key" 1 | fmt_time) | $(stat "$key" 3 | fmt_mb) |" \
      "$(ratio "$ours" "$key" 2 | fmt_ratio) | $(ratio "$ours" "$key" 1 | fmt_ratio) |" \
      "$(ratio "$ours" "$key" 3 | fmt_ratio) |"
  done
}
# best COLUMN PEER...: the peer with the lowest median in the column.
best() {
  local column=$1 key bestKey="" bestValue=""
  shift
  for key in "$@"; do
    local v
    v=$(stat "$key" "$column" | cut -d' ' -f1)
    if [ -z "$bestValue" ] || awk -v a="$v" -v b="$bestValue" 'BEGIN { exit !(a < b) }'; then
      bestKey=$key
      bestValue=$v
    fi
  done
  echo "$bestKey"
}
# summary rows, printed together at the end: JOB | ours | best peer | ratio.
summary=()
summarize() {
  local label=$1 column=$2 ours=$3 peer
  shift 3
  peer=$(best "$column" "$@")
  local f=fmt_time unit=s
  [ "$column" -eq 3 ] && f=fmt_mb && unit=MB
  summary+=("| $label | $(stat "$ours" "$column" | $f) $unit | ${title[$peer]} $(stat "$peer" "$column" | $f) $unit | \
$(ratio "$ours" "$peer" "$column" | fmt_ratio) |")
}

# Ours: every picture into $out under its own name.
ours() {
  local key=$1 name=$2 operation=$3
  shift 3
  job "$key" "$name" "$quorvix" batch "$operation" -q --name same --dest "$out" "$@"
}
# The same with the BASELINE build; sets $base to the job's key ("" without one).
base=""
baseline_job() {
  base=""
  [ -n "$baseline" ] || return 0
  local key=$1 name=$2 operation=$3
  shift 3
  job "$key" "$name, baseline build" "$baseline" batch "$operation" -q --name same --dest "$out" "$@"
  base=$key
}
# summarize_baseline LABEL COLUMN OURS BASE: a summary row of ours / the baseline.
summarize_baseline() {
  [ -n "$2" ] && [ -n "$4" ] || return 0
  local f=fmt_time unit=s
  [ "$2" -eq 3 ] && f=fmt_mb && unit=MB
  summary+=("| $1 | $(stat "$3" "$2" | $f) $unit | baseline build $(stat "$4" "$2" | $f) $unit | \
$(ratio "$3" "$4" "$2" | fmt_ratio) |")
}

cat >"$work/pil_resize.py" <<'PY'
import sys
from PIL import Image
w, h, out = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
for f in sys.argv[4:]:
    im = Image.open(f)
    im.draft("RGB", (w, h))
    im.thumbnail((w, h), Image.Resampling.LANCZOS)
    im.save(out + "/" + f.rsplit("/", 1)[-1], quality=75)
PY
# Pillow's default subsampling at quality 90 is 4:2:0 (its fastest); 0 asks
# for 4:4:4, what quorvix writes from quality 90 on.
cat >"$work/pil_rotate.py" <<'PY'
import sys
from PIL import Image
out, subsampling = sys.argv[1], int(sys.argv[2])
for f in sys.argv[3:]:
    Image.open(f).transpose(Image.Transpose.ROTATE_270).save(out + "/" + f.rsplit("/", 1)[-1], quality=90,
                                                             subsampling=subsampling)
PY
cat >"$work/pil_png.py" <<'PY'
import sys
from PIL import Image
out, level = sys.argv[1], int(sys.argv[2])
for f in sys.argv[3:]:
    Image.open(f).save(out + "/" + f.rsplit("/", 1)[-1][:-4] + ".png", compress_level=level)
PY
# each FILE-COMMAND FILES...: the command once per file, "$f" its file.
each() {
  local body=$1
  shift
  job_args=(sh -c "for f; do $body; done" sh "$@")
}

# --- small pictures ---------------------------------------------------------
if has small; then
  small=("$work"/small/*.jpg)
  ours small_ours "quorvix batch resize" resize --width 320 --height 240 --keep-aspect on --no-enlarge off \
    --quality 75 "${small[@]}"
  # mogrify puts the names it was given below its output folder: relative ones.
  job small_gm "gm mogrify -size 320x240" sh -c 'cd "$0" && exec gm mogrify -output-directory "$1" \
    -size 320x240 -resize 320x240 -quality 75 small*.jpg' "$work/small" "$out"
  job small_vips "vipsthumbnail" vipsthumbnail --size 320x240 -o "$out/%s.jpg[Q=75]" "${small[@]}"
  job small_pil "Pillow draft()" "$python" "$work/pil_resize.py" 320 240 "$out" "${small[@]}"
  rounds small_ours small_gm small_vips small_pil
  table "2000 pictures of 640 x 480 into 320 x 240, quality 75" small_ours small_gm small_vips small_pil
  summarize "2000 pictures 640x480 to 320x240 q75, CPU" 2 small_ours small_gm small_vips small_pil
  summary+=("| the same against vipsthumbnail, CPU | | | $(ratio small_ours small_vips 2 | fmt_ratio) |")
fi

# --- resize -----------------------------------------------------------------
if has resize; then
  ours resize_ours "quorvix batch resize" resize --width 1024 --height 768 --keep-aspect on --no-enlarge off \
    --quality 75 "${srcs[@]}"
  job resize_vips "vipsthumbnail" vipsthumbnail --size 1024x768 -o "$out/%s.jpg[Q=75]" "${srcs[@]}"
  job resize_vips2 "vipsthumbnail, 2 processes" sh -c 'printf "%s\n" "$@" | xargs -P 2 -n 6 vipsthumbnail \
    --size 1024x768 -o "$0/%s.jpg[Q=75]"' "$out" "${srcs[@]}"
  job resize_pil "Pillow draft()" "$python" "$work/pil_resize.py" 1024 768 "$out" "${srcs[@]}"
  job resize_gm "gm mogrify -size 1024x768" sh -c 'cd "$0" && exec gm mogrify -output-directory "$1" \
    -size 1024x768 -resize 1024x768 -quality 75 photo*.jpg' "$work/src" "$out"
  job resize_im "ImageMagick mogrify jpeg:size=1024x768" "$mogrify" -path "$out" -define jpeg:size=1024x768 \
    -resize 1024x768 -quality 75 "${srcs[@]}"
  rounds resize_ours resize_vips resize_vips2 resize_pil resize_gm resize_im
  table "Twelve JPEGs of 4000 x 3000 into 1024 x 768, quality 75" resize_ours resize_vips resize_vips2 \
    resize_pil resize_gm resize_im
  summarize "resize twelve 12 MP to 1024x768, CPU" 2 resize_ours resize_vips resize_vips2 resize_pil resize_gm \
    resize_im
  summarize "the same, wall" 1 resize_ours resize_vips resize_vips2 resize_pil resize_gm resize_im
fi

# --- re-encoding turns ------------------------------------------------------
# turns KEY FILES...: ours, Pillow and vips turning the files (and the
# baseline build, as $base).
turns() {
  local key=$1
  shift
  ours "${key}_ours" "quorvix batch rotate" rotate --angle 90 --quality 90 "$@"
  baseline_job "${key}_base" "quorvix batch rotate" rotate --angle 90 --quality 90 "$@"
  job "${key}_pil" "Pillow transpose + save (4:2:0)" "$python" "$work/pil_rotate.py" "$out" -1 "$@"
  job "${key}_pil444" "Pillow transpose + save, subsampling=0 (4:4:4)" "$python" "$work/pil_rotate.py" "$out" 0 \
    "$@"
  each 'vips rot "$f" "'"$out"'/${f##*/}[Q=90]" d90' "$@"
  job "${key}_vips" "vips rot" "${job_args[@]}"
  rounds "${key}_ours" $base "${key}_pil" "${key}_pil444" "${key}_vips"
}
if has turn; then
  turns turn "${srcs[@]}"
  table "Twelve JPEGs of 4000 x 3000, quarter turn at quality 90" turn_ours $base turn_pil turn_pil444 turn_vips
  summarize "twelve 12 MP JPEGs, quarter turn q90, CPU" 2 turn_ours turn_pil turn_pil444 turn_vips
  summarize "the same against Pillow writing 4:4:4 as we do, CPU" 2 turn_ours turn_pil444
  summarize_baseline "the same against the baseline build, CPU" 2 turn_ours "$base"
fi
if has big; then
  turns big "$work/big/big.jpg"
  table "One JPEG of 11520 x 8640 (100 MP), quarter turn at quality 90" big_ours $base big_pil big_pil444 big_vips
  summarize "one 100 MP JPEG, quarter turn q90, CPU" 2 big_ours big_pil big_pil444 big_vips
  summarize "the same against Pillow writing 4:4:4 as we do, CPU" 2 big_ours big_pil444
  summarize "the same, peak memory against Pillow" 3 big_ours big_pil
  summarize_baseline "the same against the baseline build, CPU" 2 big_ours "$base"
  summarize_baseline "the same against the baseline build, peak memory" 3 big_ours "$base"
fi

# --- AVIF -------------------------------------------------------------------
if has avif; then
  ours avif_ours "quorvix batch convert --format avif" convert --format avif --quality 75 "${srcs[@]:0:2}"
  baseline_job avif_base "quorvix batch convert --format avif" convert --format avif --quality 75 "${srcs[@]:0:2}"
  each 'heif-enc -A -q 75 -o "'"$out"'/${f##*/}.avif" "$f"' "${srcs[@]:0:2}"
  job avif_heif "heif-enc -A" "${job_args[@]}"
  saved=$rounds
  rounds=$(((rounds + 1) / 2))
  rounds avif_ours $base avif_heif
  table "Two JPEGs of 4000 x 3000 to AVIF at quality 75" avif_ours $base avif_heif
  summarize "two 12 MP JPEGs to AVIF, peak memory" 3 avif_ours avif_heif
  summarize "the same, CPU" 2 avif_ours avif_heif
  summarize_baseline "the same against the baseline build, peak memory" 3 avif_ours "$base"
  summarize_baseline "the same against the baseline build, wall" 1 avif_ours "$base"
  rounds=$saved
fi

# --- PNG --------------------------------------------------------------------
if has png; then
  ours png_ours "quorvix batch convert --format png" convert --format png "${srcs[@]}"
  job png_pil1 "Pillow compress_level=1" "$python" "$work/pil_png.py" "$out" 1 "${srcs[@]}"
  job png_pil6 "Pillow default (6)" "$python" "$work/pil_png.py" "$out" 6 "${srcs[@]}"
  each 'vips copy "$f" "'"$out"'/$(basename "$f" .jpg).png"' "${srcs[@]}"
  job png_vips "vips copy" "${job_args[@]}"
  rounds png_ours png_pil1 png_pil6 png_vips
  table "Twelve JPEGs of 4000 x 3000 to PNG" png_ours png_pil1 png_pil6 png_vips
fi

# --- lossless ---------------------------------------------------------------
if has lossless; then
  ours lossless_ours "quorvix batch rotate --lossless on" rotate --angle 90 --lossless on "${srcs[@]}"
  each 'jpegtran -rotate 90 -trim -copy all -outfile "'"$out"'/${f##*/}" "$f"' "${srcs[@]}"
  job lossless_jpegtran "jpegtran -rotate 90 -trim" "${job_args[@]}"
  rounds lossless_ours lossless_jpegtran
  table "Twelve JPEGs of 4000 x 3000, lossless quarter turn" lossless_ours lossless_jpegtran
fi

# --- quality ----------------------------------------------------------------
if has quality; then
  echo
  echo "## Resize quality: SSIM against a full decode + Lanczos-3"
  echo
  echo "| Photograph | box, quality | quorvix | vipsthumbnail | quorvix - vipsthumbnail |"
  echo "|---|---|---|---|---|"
  for i in "${!photos[@]}"; do cp "${photos[$i]}" "$work/natives/${photo_names[$i]}.jpg"; done
  natives=("$work"/natives/*.jpg)
  worst=1
  below=0
  for box in 800x600:95 1024x768:75; do
    size=${box%:*} qual=${box#*:}
    rm -rf "$work/qo" "$work/qv"
    mkdir -p "$work/qo" "$work/qv"
    "$quorvix" batch resize --width "${size%x*}" --height "${size#*x}" --keep-aspect on --no-enlarge off \
      --quality "$qual" --name same -q --dest "$work/qo" "${natives[@]}" >/dev/null
    vipsthumbnail --size "$size" -o "$work/qv/%s.jpg[Q=$qual]" "${natives[@]}"
    for f in "${natives[@]}"; do
      name=${f##*/}
      a=$("$quality_tool" --ssim "$f" "$work/qo/$name")
      b=$("$quality_tool" --ssim "$f" "$work/qv/$name")
      d=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%+.4f", a - b }')
      echo "| ${name%.jpg} | $size q$qual | $a | $b | $d |"
      worst=$(awk -v d="$d" -v w="$worst" 'BEGIN { print (d < w ? d : w) }')
      below=$((below + $(awk -v d="$d" 'BEGIN { print (d < 0 ? 1 : 0) }')))
    done
  done
  echo
  echo "quorvix below vipsthumbnail on $below of $((2 * ${#natives[@]})) results; largest shortfall $worst"
  summary+=("| resize quality: results below vipsthumbnail; lowest difference in SSIM | $below of \
$((2 * ${#natives[@]})) | vipsthumbnail | $worst |")
fi

# --- batches ----------------------------------------------------------------
if has batches; then
  mkdir -p "$work/batch"
  for i in $(seq 1 48); do cp "${srcs[$(((i - 1) % ${#srcs[@]}))]}" "$work/batch/p$(printf %02d "$i").jpg"; done
  all=("$work"/batch/p*.jpg)
  # first_file N: seconds until the first of N results is listed (written).
  first_file() {
    rm -rf "$out"
    mkdir -p "$out"
    local start
    start=$(date +%s.%N)
    taskset -c "$cores" "$quorvix" batch convert --format png --name same --dest "$out" "${all[@]:0:$1}" \
      2>/dev/null | { IFS= read -r _ && date +%s.%N >"$work/first"; cat >/dev/null; }
    awk -v a="$start" -v b="$(cat "$work/first")" 'BEGIN { printf "%.2f", b - a }'
  }
  echo
  echo "## JPEG to PNG batches of 4000 x 3000 pictures (default workers)"
  echo
  echo "| Pictures | peak MB | CPU s | wall s | first file after s |"
  echo "|---|---|---|---|---|"
  saved=$rounds
  rounds=3
  for n in 2 4 12 24 48; do
    ours "batch$n" "$n pictures" convert --format png "${all[@]:0:$n}"
    rounds "batch$n"
    echo "| $n | $(stat "batch$n" 3 | fmt_mb) | $(stat "batch$n" 2 | fmt_time) | $(stat "batch$n" 1 | fmt_time) |" \
      "$(first_file "$n") |"
  done
  rounds=$saved
  growth=$(awk -v a="$(stat batch48 3 | cut -d' ' -f1)" -v b="$(stat batch4 3 | cut -d' ' -f1)" \
    'BEGIN { printf "%.2f", a / b }')
  echo
  echo "48-picture peak / 4-picture peak: $growth"
  summary+=("| PNG batch peak, 48 pictures / 4 pictures | $(stat batch48 3 | fmt_mb) MB | 4 pictures \
$(stat batch4 3 | fmt_mb) MB | $growth |")
fi

# --- bombs ------------------------------------------------------------------
if has bombs; then
  mkdir -p "$work/bombs"
  # An 8-bit run-length BMP of 16384 x 16384 from about 9 KB of runs.
  "$python" - "$work/bombs" <<'PY'
import struct, sys
side = 16384
runs = b''.join(bytes([255, i & 1]) for i in range(4200)) + b'\x00\x01'
palette = b'\x00\x00\x00\x00' + b'\xff\xff\xff\x00'
header = struct.pack('<IiiHHIIiiII', 40, side, side, 1, 8, 1, len(runs), 2835, 2835, 2, 0)
offset = 14 + len(header) + len(palette)
bmp = b'BM' + struct.pack('<IHHI', offset + len(runs), 0, 0, offset) + header + palette + runs
for i in range(10):
    open(f"{sys.argv[1]}/bomb{i}.bmp", "wb").write(bmp)
PY
  bombs=("$work"/bombs/*.bmp)
  ours bombs_resize "ten BMP bombs resized at -j 5" resize -j 5 --width 640 --height 480 --keep-aspect on \
    --no-enlarge off "${bombs[@]}"
  # The mark is larger than the pictures, so each is copied unchanged (exit 1).
  ours bombs_caption "ten captions with a BMP bomb mark at -j 5" caption -j 5 --mark graphic \
    --graphic "${bombs[0]}" "${srcs[@]:0:10}"
  skips[bombs_caption]=1
  saved=$rounds
  rounds=3
  rounds bombs_resize bombs_caption
  rounds=$saved
  echo
  echo "## Decompression bombs (805 MB each when decoded)"
  echo
  echo "| Job | peak MB | CPU s | wall s |"
  echo "|---|---|---|---|"
  for key in bombs_resize bombs_caption; do
    echo "| ${title[$key]} | $(stat "$key" 3 | fmt_mb) | $(stat "$key" 2 | fmt_time) | $(stat "$key" 1 | fmt_time) |"
    summary+=("| ${title[$key]}, peak memory | $(stat "$key" 3 | fmt_mb) MB | | |")
  done
fi

# --- strip ------------------------------------------------------------------
if has strip; then
  if [ ! -e "$work/tagged/photo1.jpg" ]; then
    mkdir -p "$work/tagged"
    cp "${srcs[@]}" "$work/tagged/"
    exiftool -q -overwrite_original -GPSLatitude=41.15 -GPSLatitudeRef=N -GPSLongitude=8.61 -GPSLongitudeRef=W \
      -Artist=Bench -SerialNumber=1234 -XMP-photoshop:City=Porto -Orientation#=6 "$work"/tagged/*.jpg
  fi
  tagged=("$work"/tagged/*.jpg)
  ours strip_loc "quorvix batch strip --strip location" strip --strip location "${tagged[@]}"
  job strip_loc_exiftool "exiftool -gps:all=" exiftool -q -gps:all= -o "$out/" "${tagged[@]}"
  ours strip_all "quorvix batch strip --strip all" strip --strip all "${tagged[@]}"
  job strip_all_exiftool "exiftool -all= (orientation, profile kept)" exiftool -q -all= -tagsFromFile @ \
    -Orientation -ICC_Profile -o "$out/" "${tagged[@]}"
  job strip_all_exiv2 "exiv2 rm (on copies; keeps nothing)" \
    sh -c 'cp "$@" "$0/" && cd "$0" && exec exiv2 rm ./*.jpg' \
    "$out" "${tagged[@]}"
  rounds strip_loc strip_loc_exiftool strip_all strip_all_exiftool strip_all_exiv2
  table "GPS position out of twelve tagged JPEGs of 4000 x 3000, into a folder" strip_loc strip_loc_exiftool
  table "All metadata out of twelve tagged JPEGs of 4000 x 3000, into a folder" strip_all strip_all_exiftool \
    strip_all_exiv2
  summarize "GPS position out of twelve 12 MP JPEGs, CPU" 2 strip_loc strip_loc_exiftool
  summarize "all metadata out of twelve 12 MP JPEGs, CPU" 2 strip_all strip_all_exiftool strip_all_exiv2
fi

echo
echo "## Summary: ours, the best peer, ours / best peer"
echo
echo "| Job | quorvix | best peer | ratio |"
echo "|---|---|---|---|"
for row in "${summary[@]}"; do echo "$row"; done
echo
echo "(medians of $rounds paired rounds, spread in brackets; pinned to cores $cores; CPU is user + system time)"
