#!/usr/bin/env bash
# Damaged pictures through the real program: cut-off and byte-flipped copies
# of one picture in each format, plus decompression bombs, each converted by
# its own `quorvix batch` run under a time limit. Prints how many inputs were
# tried, how many crashed (killed by a signal) or hung (over the limit), and
# the worst time and memory of a single run.
#   bench/hostile_sweep.sh [QUORVIX] [MUTANTS-PER-FORMAT]
# Needs ImageMagick's `convert` and GNU time (/usr/bin/time).
set -euo pipefail
cd "$(dirname "$0")/.."
quorvix=$(realpath "${1:-build/bin/quorvix}")
mutants=${2:-50}
limit=20

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/out" "$work/seed"

for ext in jpg png bmp tiff pcx tga; do
  convert samples/lake-sunset.jpg -resize 320x240 "$work/seed/seed.$ext"
done

# Mutants with a fixed seed, so a run can be repeated.
python3 - "$work/seed" "$work/in" "$mutants" <<'EOF'
import os, random, sys
seed_dir, out_dir, count = sys.argv[1], sys.argv[2], int(sys.argv[3])
rng = random.Random(20261215)
for name in sorted(os.listdir(seed_dir)):
    data = open(os.path.join(seed_dir, name), 'rb').read()
    stem, ext = os.path.splitext(name)
    for i in range(count):
        if i % 3 == 0:
            cut = data[:rng.randrange(1, len(data))]
        else:
            cut = bytearray(data)
            for _ in range(rng.randrange(1, 24)):
                # Mostly the header, where the sizes and offsets live.
                pos = rng.randrange(min(len(cut), 512)) if rng.random() < 0.7 else rng.randrange(len(cut))
                cut[pos] = rng.randrange(256)
            cut = bytes(cut)
        open(os.path.join(out_dir, f"{ext[1:]}-{i:03d}{ext}"), 'wb').write(cut)

# Bombs: tiny files announcing huge pictures.
import struct, zlib
def chunk(kind, body):
    return struct.pack('>I', len(body)) + kind + body + struct.pack('>I', zlib.crc32(kind + body))
w = h = 20000
rows = zlib.compress(b''.join(b'\0' + b'\0' * (w * 3) for _ in range(64)), 9)
png = b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, 2, 0, 0, 0)) + chunk(b'IDAT', rows) + chunk(b'IEND', b'')
open(os.path.join(out_dir, 'bomb-png.png'), 'wb').write(png)
# An 8-bit RLE BMP of 16000 x 16000 whose runs fill it from a few bytes.
w = h = 16000
runs = b''.join(b'\xff\x00' * (w // 255) + bytes([w % 255, 0]) + b'\x00\x00' for _ in range(h)) + b'\x00\x01'
palette = b'\x00\x00\x00\x00' * 256
header = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 8, 1, len(runs), 2835, 2835, 256, 0)
offset = 14 + len(header) + len(palette)
bmp = b'BM' + struct.pack('<IHHI', offset + len(runs), 0, 0, offset) + header + palette + runs
open(os.path.join(out_dir, 'bomb-rle.bmp'), 'wb').write(bmp)
EOF

tried=0 crashed=0 hung=0 worst_time=0 worst_kb=0 worst_time_file="" worst_kb_file=""
for f in "$work"/in/*; do
  tried=$((tried + 1))
  status=0
  /usr/bin/time -f "%e %M" -o "$work/time" timeout -s KILL "$limit" \
    "$quorvix" batch convert --format=png --dest="$work/out" -q "$f" >/dev/null 2>&1 || status=$?
  # GNU time puts "Command exited with ..." on a line of its own first.
  read -r seconds kb < <(tail -n 1 "$work/time") || { seconds=$limit; kb=0; }
  if [ "$status" -eq 137 ]; then
    hung=$((hung + 1)); echo "hung: $f"
  elif [ "$status" -gt 2 ]; then
    crashed=$((crashed + 1)); echo "crashed ($status): $f"
  fi
  if awk -v a="$seconds" -v b="$worst_time" 'BEGIN { exit !(a > b) }'; then
    worst_time=$seconds worst_time_file=$(basename "$f")
  fi
  if [ "$kb" -gt "$worst_kb" ]; then worst_kb=$kb worst_kb_file=$(basename "$f"); fi
  rm -f "$work"/out/*
done
echo "inputs: $tried, crashed: $crashed, hung: $hung"
echo "worst time: ${worst_time} s ($worst_time_file), worst memory: $((worst_kb / 1024)) MiB ($worst_kb_file)"
[ "$crashed" -eq 0 ] && [ "$hung" -eq 0 ]
