#!/usr/bin/env bash
# What keeping originals in the Trash costs: one in-place batch of 1000
# JPEGs (a lossless half turn, --dest same --name same), with the Trash and
# with --no-trash, in turn, on two pinned cores. Each run starts from the same
# pictures and an empty Trash. Prints the median wall and CPU seconds of
# each and the median of the paired wall ratios.
#   bench/trash_in_place.sh [QUORVIX] [RUNS] [PICTURES]
# Needs ImageMagick's `convert` and taskset.
set -euo pipefail
cd "$(dirname "$0")/.."
quorvix=$(realpath "${1:-build/bin/quorvix}")
runs=${2:-5}
count=${3:-1000}
cpus=${BENCH_CPUS:-0,1}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/seed"
convert samples/lake-sunset.jpg -resize 640x480 -quality 85 "$work/seed/photo.jpg"
for ((i = 0; i < count; i++)); do
  cp "$work/seed/photo.jpg" "$(printf '%s/seed/p%04d.jpg' "$work" "$i")"
done
rm "$work/seed/photo.jpg"
export LUMETRA_PRO_CONFIG_DIR="$work/config"

# One run: fresh pictures and Trash, then the batch; prints "wall cpu".
one() {
  rm -rf "$work/pics" "$work/data"
  cp -r "$work/seed" "$work/pics"
  local TIMEFORMAT='%R %U %S'
  { time XDG_DATA_HOME="$work/data" taskset -c "$cpus" "$quorvix" batch rotate --angle 180 --lossless on \
      --dest same --name same -q "$@" "$work"/pics/*.jpg >/dev/null 2>&1; } 2>&1 |
    awk '{printf "%.3f %.3f\n", $1, $2 + $3}'
}

median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

one >/dev/null # warm-up: the page cache and the program
: >"$work/trash" && : >"$work/plain" && : >"$work/ratio"
for ((r = 0; r < runs; r++)); do
  read -r tw tc < <(one)
  read -r pw pc < <(one --no-trash)
  echo "$tw $tc" >>"$work/trash"
  echo "$pw $pc" >>"$work/plain"
  awk -v a="$tw" -v b="$pw" 'BEGIN {printf "%.4f\n", a / b}' >>"$work/ratio"
done
printf '%-26s %10s %10s\n' "$count pictures in place" "wall s" "cpu s"
printf '%-26s %10s %10s\n' "with the Trash" "$(cut -d' ' -f1 "$work/trash" | median)" \
  "$(cut -d' ' -f2 "$work/trash" | median)"
printf '%-26s %10s %10s\n' "--no-trash" "$(cut -d' ' -f1 "$work/plain" | median)" \
  "$(cut -d' ' -f2 "$work/plain" | median)"
printf '%-26s %10s\n' "wall ratio (paired)" "$(median <"$work/ratio")"
