#!/usr/bin/env bash
# Full decode of the 12-megapixel benchmark JPEG: ours (bench_jpeg, in
# memory) against libjpeg-turbo's djpeg (a whole process writing PPM to
# /dev/null), best of N runs each, plus djpeg's fast DCT for reference.
#   bench/jpeg_vs_djpeg.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-10}
bench=$build/bin/bench_jpeg
[ -x "$bench" ] || { echo "build with -DLUMETRA_BENCH=ON first: $bench missing" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --write-fixture "$tmp/photo.jpg" >/dev/null

best_ms() { # command...: best wall time of $runs runs in ms
  local best=
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N)
    local ms=$(( (t1 - t0) / 1000 ))
    if [ -z "$best" ] || [ "$ms" -lt "$best" ]; then best=$ms; fi
  done
  awk -v us="$best" 'BEGIN { printf "%.1f", us / 1000 }'
}

djpeg_ms=$(best_ms djpeg -outfile /dev/null "$tmp/photo.jpg")
djpeg_fast_ms=$(best_ms djpeg -dct fast -outfile /dev/null "$tmp/photo.jpg")
ours_ms=$("$bench" --benchmark_filter='BM_Decode/8$' --benchmark_repetitions="$runs" \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '/_min"?,|_median"?,/ { v = $4 } END { printf "%.1f", v }')
echo "djpeg (accurate DCT): $djpeg_ms ms"
echo "djpeg (fast DCT):     $djpeg_fast_ms ms"
echo "ours  (accurate DCT): $ours_ms ms"
awk -v a="$ours_ms" -v b="$djpeg_ms" 'BEGIN { printf "ratio ours/djpeg: %.2f\n", a / b }'
