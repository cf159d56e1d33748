#!/usr/bin/env bash
# Regenerates the tiny seed inputs of fuzz_metadata with ImageMagick and
# exiftool: a picture of each format that keeps XMP (and IPTC where it has a
# place), and the bare blocks.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
for ext in jpg png tif webp; do
  convert -size 8x6 gradient:red-blue "metadata/tagged.$ext"
  iptc=(-IPTC:Keywords=lake -IPTC:Keywords=dusk -IPTC:Caption-Abstract=Lake)
  [ "$ext" = webp ] && iptc=()
  exiftool -q -q -overwrite_original -XMP-dc:Creator=Ana -XMP-tiff:Orientation#=6 "${iptc[@]}" "metadata/tagged.$ext"
done
exiftool -b -XMP metadata/tagged.jpg > metadata/packet.xmp
exiftool -b -IPTC metadata/tagged.jpg > metadata/datasets.iptc
