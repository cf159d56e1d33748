#!/usr/bin/env bash
# Damaged pictures through the real program: cut-off and byte-flipped copies
# of one picture in each format, plus decompression bombs, each converted by
# its own `quorvix batch` run under a time limit. Prints how many inputs were
# tried, how many crashed (killed by a signal) or hung (over the limit), and
# the worst time and memory of a single run. Then three hostile inputs on
# their own, with the worst time and memory of three runs each: WebPs whose
# header claims far more than their data holds, a caption mark that claims
# 16384 x 16384 in 9 KB, and a 64 x 64 HEIC carrying a 16 MB garbage colour
# profile.
#   bench/hostile_sweep.sh [QUORVIX] [MUTANTS-PER-FORMAT]
# Needs ImageMagick's `convert`, GNU time (/usr/bin/time), a C++ compiler and
# libheif's development files (the HEIC is written through libheif).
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

# ---- the three hostile inputs, each on its own ----
mkdir -p "$work/named" "$work/pictures"
convert samples/lake-sunset.jpg -strip -resize 64x64 -define webp:lossless=true "$work/seed/small-lossless.webp"
convert samples/lake-sunset.jpg -strip -resize 64x64 -quality 50 "$work/seed/small-lossy.webp"
for i in 1 2 3 4 5 6; do cp "$work/seed/seed.jpg" "$work/pictures/p$i.jpg"; done
python3 - "$work/seed" "$work/named" <<'EOF'
import struct, sys
seed, out = sys.argv[1], sys.argv[2]
# Lossless: the 14-bit width and height after the signature byte, the data cut to 542 bytes.
d = bytearray(open(seed + '/small-lossless.webp', 'rb').read())[:542]
for side, name in ((16384, 'webp-lossless-16384.webp'), (9000, 'webp-lossless-9000.webp')):
    bits = int.from_bytes(d[21:25], 'little') & ~((1 << 28) - 1) | (side - 1) | (side - 1) << 14
    d[21:25] = bits.to_bytes(4, 'little')
    d[4:8] = (len(d) - 8).to_bytes(4, 'little'); d[16:20] = (len(d) - 20).to_bytes(4, 'little')
    open(out + '/' + name, 'wb').write(d)
# Lossy: the width and height of the key frame.
d = bytearray(open(seed + '/small-lossy.webp', 'rb').read())
d[26:28] = (9000).to_bytes(2, 'little'); d[28:30] = (9000).to_bytes(2, 'little')
open(out + '/webp-lossy-9000.webp', 'wb').write(d)
# The caption mark: an 8-bit run-length BMP of 16384 x 16384 in about 9 KB.
side, runs = 16384, 4200
b = bytearray(14 + 40 + 8)
b[0:2] = b'BM'
struct.pack_into('<IIiiHHII', b, 10, 14 + 40 + 8, 40, side, side, 1, 8, 1, 0)
struct.pack_into('<I', b, 46, 2)
b[58:61] = b'\xff\xff\xff'
b += b''.join(bytes([255, i & 1]) for i in range(runs)) + b'\x00\x01'
struct.pack_into('<I', b, 2, len(b)); struct.pack_into('<I', b, 34, len(b) - 62)
open(out + '/mark-16384.bmp', 'wb').write(b)
EOF
# A 64 x 64 HEIC with a 16 MB profile whose header is right and whose tags are noise.
c++ -O1 -x c++ -o "$work/make-heic" - $(pkg-config --cflags --libs libheif) <<'EOF'
#include <libheif/heif.h>
#include <cstring>
#include <vector>
int main(int, char** argv) {
    const std::size_t n = 16u << 20;
    std::vector<unsigned char> icc(n);
    unsigned s = 7;
    for (auto& b : icc) b = static_cast<unsigned char>((s = s * 1103515245u + 12345u) >> 24);
    const auto be = [&](std::size_t at, unsigned v) { for (int i = 0; i < 4; ++i) icc[at + i] = v >> (24 - 8 * i); };
    be(0, static_cast<unsigned>(n));
    std::memcpy(&icc[12], "mntr", 4); std::memcpy(&icc[16], "RGB ", 4);
    std::memcpy(&icc[20], "XYZ ", 4); std::memcpy(&icc[36], "acsp", 4);
    heif_context* ctx = heif_context_alloc();
    heif_encoder* enc = nullptr;
    heif_context_get_encoder_for_format(ctx, heif_compression_HEVC, &enc);
    heif_image* img = nullptr;
    heif_image_create(64, 64, heif_colorspace_RGB, heif_chroma_interleaved_RGB, &img);
    heif_image_add_plane(img, heif_channel_interleaved, 64, 64, 8);
    int stride = 0;
    unsigned char* p = heif_image_get_plane(img, heif_channel_interleaved, &stride);
    for (int y = 0; y < 64; ++y) for (int x = 0; x < 64 * 3; ++x) p[y * stride + x] = (x + y) & 255;
    heif_image_set_raw_color_profile(img, "prof", icc.data(), icc.size());
    heif_context_encode_image(ctx, img, enc, nullptr, nullptr);
    return heif_context_write_to_file(ctx, argv[1]).code != heif_error_Ok;
}
EOF
"$work/make-heic" "$work/named/garbage-profile.heic"

# The worst of three runs of one command: "SECONDS KB".
worst_of_three() {
  local worst_s=0 worst_kb=0 s kb
  for _ in 1 2 3; do
    /usr/bin/time -f "%e %M" -o "$work/time" timeout -s KILL "$limit" "$@" >/dev/null 2>&1 || true
    read -r s kb < <(tail -n 1 "$work/time")
    if awk -v a="$s" -v b="$worst_s" 'BEGIN { exit !(a > b) }'; then worst_s=$s; fi
    if [ "$kb" -gt "$worst_kb" ]; then worst_kb=$kb; fi
    rm -f "$work"/out/*
  done
  echo "$worst_s $worst_kb"
}
named() {
  local label=$1 s kb
  shift
  read -r s kb < <(worst_of_three "$@")
  printf '%-58s %6s s %5s MiB\n' "$label" "$s" "$((kb / 1024))"
}
echo "hostile inputs, worst of three runs:"
for f in webp-lossless-16384 webp-lossless-9000 webp-lossy-9000; do
  named "$f.webp ($(stat -c %s "$work/named/$f.webp") bytes), convert to PNG" \
    "$quorvix" batch convert --format=png --dest="$work/out" -q "$work/named/$f.webp"
done
named "mark-16384.bmp (9 KB) over 6 pictures, caption" \
  "$quorvix" batch caption --graphic="$work/named/mark-16384.bmp" --dest="$work/out" -q "$work"/pictures/*.jpg
for op in "convert --format=png" "convert --format=bmp" "resize --width=32" "rotate --angle=90"; do
  # shellcheck disable=SC2086
  named "garbage-profile.heic (16 MB profile), $op" \
    "$quorvix" batch $op --dest="$work/out" -q "$work/named/garbage-profile.heic"
done
[ "$crashed" -eq 0 ] && [ "$hung" -eq 0 ]
