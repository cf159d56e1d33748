#!/usr/bin/env bash
# Regenerates the tiny seed inputs of fuzz_jpeg and fuzz_exif with cjpeg,
# ImageMagick and exiftool.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
convert -size 12x10 gradient:red-blue "$tmp/in.ppm"
cjpeg -quality 50 -outfile jpeg/baseline.jpg "$tmp/in.ppm"
cjpeg -quality 50 -progressive -outfile jpeg/progressive.jpg "$tmp/in.ppm"
cjpeg -quality 50 -grayscale -restart 1 -outfile jpeg/gray-restart.jpg "$tmp/in.ppm"
cjpeg -quality 50 -arithmetic -sample 1x1 -outfile jpeg/arithmetic.jpg "$tmp/in.ppm"
convert "$tmp/in.ppm" -colorspace CMYK -quality 50 jpeg/cmyk.jpg
convert -size 4x4 xc:gray "$tmp/thumb.jpg"
for order in Little Big; do
  cp jpeg/baseline.jpg "$tmp/e.jpg"
  exiftool -q -overwrite_original -ExifByteOrder=$order-endian -Orientation#=6 -Make=M -ISO=100 \
    -GPSLatitude=1 -GPSLatitudeRef=N "-ThumbnailImage<=$tmp/thumb.jpg" "$tmp/e.jpg"
  exiftool -b -EXIF "$tmp/e.jpg" > "exif/$order-endian.tiff"
done
cp "$tmp/e.jpg" jpeg/with-exif.jpg
