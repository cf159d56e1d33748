#!/usr/bin/env bash
# Full decode of the 12-megapixel benchmark JPEG: ours (bench_jpeg, in
# memory) against libjpeg-turbo's djpeg (a whole process writing PPM to
# /dev/null), least CPU time of N runs each, plus djpeg's fast DCT.
#   bench/jpeg_vs_djpeg.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-10}
bench=$build/bin/bench_jpeg
[ -x "$bench" ] || { echo "build with -DLUMETRA_BENCH=ON first: $bench missing" >&2; exit 1; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bench" --write-fixture "$tmp/photo.jpg" >/dev/null

best_ms() { # command...: least CPU time (user + system) of $runs runs, in ms;
  # CPU time stays meaningful on a machine shared with other work.
  python3 - "$runs" "$@" <<'PY'
import resource, subprocess, sys
runs, cmd = int(sys.argv[1]), sys.argv[2:]
best = None
for _ in range(runs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    used = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    best = used if best is None else min(best, used)
print(f"{best * 1000:.1f}")
PY
}

djpeg_ms=$(best_ms djpeg -outfile /dev/null "$tmp/photo.jpg")
djpeg_fast_ms=$(best_ms djpeg -dct fast -outfile /dev/null "$tmp/photo.jpg")
ours_ms=$("$bench" --benchmark_filter='BM_Decode/8$' --benchmark_repetitions="$runs" \
  --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
  awk -F, '/_median"?,/ { v = $4 } END { printf "%.1f", v }')
echo "CPU time per full decode"
echo "djpeg (accurate DCT): $djpeg_ms ms"
echo "djpeg (fast DCT):     $djpeg_fast_ms ms"
echo "ours  (accurate DCT): $ours_ms ms (median)"
awk -v a="$ours_ms" -v b="$djpeg_ms" 'BEGIN { printf "ratio ours/djpeg: %.2f\n", a / b }'
