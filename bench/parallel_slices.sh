#!/usr/bin/env bash
# What sharing one batch between processes with GNU parallel (README's
# recipe) costs against one process doing it all: the same resize of the
# same photographs, into a folder tree, either by one `quorvix batch` (one
# worker a core) or by slices of one NUL-separated list, four at a time.
#   bench/parallel_slices.sh setup DIR [COUNT]   make COUNT (400) photographs
#   bench/parallel_slices.sh one DIR             one process over all of them
#   bench/parallel_slices.sh slices DIR [N]      GNU parallel, N (100) a slice
# Time the last two against each other on the same cores, for instance with
#   taskset -c 0,1 /usr/bin/time -v bench/parallel_slices.sh slices DIR
# Environment: QUORVIX (build/bin/quorvix).
set -euo pipefail
cd "$(dirname "$0")/.."
quorvix=${QUORVIX:-$PWD/build/bin/quorvix}
mode=$1
dir=$(realpath -m "$2")
export LUMETRA_PRO_CONFIG_DIR="$dir/config"
resize=(resize --long-edge 800 -r --no-clobber -q)

case $mode in
setup)
  count=${3:-400}
  rm -rf "$dir"
  mkdir -p "$dir/Photos"
  convert -size 2400x1600 plasma:fractal -seed 7 -quality 90 "$dir/base.jpg"
  for i in $(seq 1 "$count"); do
    sub=$dir/Photos/$((i % 20))
    mkdir -p "$sub"
    cp "$dir/base.jpg" "$sub/IMG_$i.jpg"
  done
  ;;
one)
  rm -rf "$dir/out" && mkdir "$dir/out"
  cd "$dir/Photos"
  find . -name '*.jpg' -print0 | "$quorvix" batch "${resize[@]}" --dest "$dir/out" -0 --files-from - >/dev/null
  ;;
slices)
  rm -rf "$dir/out" && mkdir "$dir/out"
  cd "$dir/Photos"
  find . -name '*.jpg' -print0 |
    parallel --pipe --recend '\0' -N "${3:-100}" --sshlogin 4/: \
      "$quorvix" batch "${resize[@]}" --dest "$dir/out" --json -0 --files-from - >"$dir/results.jsonl"
  ;;
*)
  echo "usage: $0 setup|one|slices DIR" >&2
  exit 2
  ;;
esac
