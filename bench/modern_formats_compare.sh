#!/usr/bin/env bash
# HEIC to JPEG and WebP writing on a 12-megapixel photo-like picture, each
# a whole process: `quorvix batch convert` against libheif's heif-convert
# and libwebp's cwebp at the same quality. Prints the least wall-clock time
# and the least CPU time (user + system, all threads) of N runs each.
#   bench/modern_formats_compare.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=${1:-build}
runs=${2:-5}
quorvix=$build/bin/quorvix
[ -x "$quorvix" ] || { echo "build first: $quorvix missing" >&2; exit 1; }
for tool in convert heif-enc heif-convert cwebp; do
  command -v "$tool" >/dev/null || { echo "$tool missing (scripts/install-deps installs it)" >&2; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export HOME=$tmp/home XDG_CONFIG_HOME=$tmp/home/.config
mkdir -p "$HOME" "$tmp/out" "$tmp/lossless"

# Smooth shapes with fine grain, like a photo: 4000 x 3000.
convert -seed 7 -size 4000x3000 plasma:fractal -blur 0x3 -attenuate 0.15 +noise Gaussian \
  -depth 8 "$tmp/photo.png"
heif-enc -q 85 "$tmp/photo.png" -o "$tmp/photo.heic" >/dev/null

best() { # command...: "wall_ms cpu_ms", the least of $runs runs each
  python3 - "$runs" "$@" <<'PY'
import resource, subprocess, sys, time
runs, cmd = int(sys.argv[1]), sys.argv[2:]
wall = cpu = None
for _ in range(runs):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    w = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    c = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    wall = w if wall is None else min(wall, w)
    cpu = c if cpu is None else min(cpu, c)
print(f"{wall * 1000:.0f} {cpu * 1000:.0f}")
PY
}

row() { # label "wall cpu"
  read -r w c <<<"$2"
  printf '%-34s %8s ms wall %8s ms CPU\n' "$1" "$w" "$c"
}

echo "HEIC to JPEG, quality 90 ($(stat -c %s "$tmp/photo.heic") bytes of HEIC)"
row "heif-convert -q 90" "$(best heif-convert -q 90 "$tmp/photo.heic" "$tmp/out/ref.jpg")"
row "quorvix batch convert --format jpg" "$(best "$quorvix" batch convert --format jpg --quality 90 \
  --skip-same off --dest "$tmp/out" --name suffix "$tmp/photo.heic")"

echo "PNG to WebP, quality 80 and lossless"
row "cwebp -q 80" "$(best cwebp -quiet -q 80 "$tmp/photo.png" -o "$tmp/out/ref.webp")"
row "quorvix batch convert --format webp" "$(best "$quorvix" batch convert --format webp --quality 80 \
  --dest "$tmp/out" --name suffix "$tmp/photo.png")"
row "cwebp -lossless" "$(best cwebp -quiet -lossless "$tmp/photo.png" -o "$tmp/out/ref-lossless.webp")"
row "quorvix ... --format webp --quality 100" "$(best "$quorvix" batch convert --format webp --quality 100 \
  --dest "$tmp/lossless" --name suffix "$tmp/photo.png")"
printf 'sizes: cwebp -q 80 %s bytes, ours %s; cwebp -lossless %s, ours %s\n' "$(stat -c %s "$tmp/out/ref.webp")" \
  "$(stat -c %s "$tmp/out/photo_cnv.webp")" "$(stat -c %s "$tmp/out/ref-lossless.webp")" \
  "$(stat -c %s "$tmp/lossless/photo_cnv.webp")"
