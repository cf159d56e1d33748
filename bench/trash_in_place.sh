#!/usr/bin/env bash
# What keeping originals in the Trash costs: one in-place batch of 1000
# JPEGs (a lossless half turn, --dest same --name same), with the Trash and
# with --no-trash, in turn, on two pinned cores. Each run starts from the same
# pictures and an empty Trash. Prints the median wall and CPU seconds of
# each and of the paired wall ratios, with their spread.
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

# Every run gets its own copy of the pictures and its own empty Trash, made
# before any run: files deleted just before a run would slow the file
# system's allocation of new ones, and unevenly.
sets=$((2 * runs + 1))
for ((n = 0; n < sets; n++)); do
  cp -r "$work/seed" "$work/pics$n"
done
sync

# One run on copy N; prints "wall cpu".
one() {
  local n=$1 TIMEFORMAT='%R %U %S'
  shift
  { time XDG_DATA_HOME="$work/data$n" taskset -c "$cpus" "$quorvix" batch rotate --angle 180 --lossless on \
      --dest same --name same -q "$@" "$work/pics$n"/*.jpg >/dev/null 2>&1; } 2>&1 |
    awk '{printf "%.3f %.3f\n", $1, $2 + $3}'
}

one 0 >/dev/null # warm-up: the page cache and the program
: >"$work/trash" && : >"$work/plain" && : >"$work/ratio"
# Pairs in turn A B, B A, ...: a run is slowed by the files the one before it
# freed, so neither side always goes after the other.
for ((r = 0; r < runs; r++)); do
  if ((r % 2 == 0)); then
    read -r tw tc < <(one $((2 * r + 1)))
    read -r pw pc < <(one $((2 * r + 2)) --no-trash)
  else
    read -r pw pc < <(one $((2 * r + 1)) --no-trash)
    read -r tw tc < <(one $((2 * r + 2)))
  fi
  echo "$tw $tc" >>"$work/trash"
  echo "$pw $pc" >>"$work/plain"
  awk -v a="$tw" -v b="$pw" 'BEGIN {printf "%.4f\n", a / b}' >>"$work/ratio"
done
# Median, and the spread as min..max.
summary() { sort -g | awk '{v[NR] = $1} END {m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
  printf "%.3f (%.3f..%.3f)", m, v[1], v[NR]}'; }
printf '%-18s %-24s %-24s\n' "$count in place" "wall s" "cpu s"
printf '%-18s %-24s %-24s\n' "with the Trash" "$(cut -d' ' -f1 "$work/trash" | summary)" \
  "$(cut -d' ' -f2 "$work/trash" | summary)"
printf '%-18s %-24s %-24s\n' "--no-trash" "$(cut -d' ' -f1 "$work/plain" | summary)" \
  "$(cut -d' ' -f2 "$work/plain" | summary)"
printf '%-18s %-24s\n' "ratio, paired" "$(summary <"$work/ratio")"
