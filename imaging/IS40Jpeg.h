#pragma once
// The JPEG operations of the imaging library under the names the engine
// uses. Sources are read from their current position; writers append to the
// Dest and leave closing (which commits a file) to the caller. Every call
// records the calling thread's last error: None on success.
//
// Marker queue: IS40_AddJPGOutputMarker and friends fill a list that belongs
// to the calling thread; IS40_WriteJPG and IS40_CopyJPGWithNewMarkers emit it
// without emptying it, so callers clear it after the write (as the engine
// does after every JPEG write) and a block reaches exactly one file.

#include "imaging/Image.h"
#include "imaging/io/Dest.h"
#include "imaging/io/Source.h"
#include "imaging/jpeg/JpegDecoder.h"
#include "imaging/jpeg/JpegTransform.h"
#include "imaging/pixels/RowSource.h"

#include <cstdint>
#include <optional>
#include <span>

namespace imaging {

/// Decodes the JPEG at the source's position into 24-bit RGB; an empty image
/// on failure.
Image IS40_ReadJPG(Source& src);
/// Decodes at `scaleEighths`/8 of the full size (1..8, sizes rounded up).
Image IS40_ReadJPGScaled(Source& src, int scaleEighths);
/// Decodes at the smallest M/8 scale whose result still covers
/// `targetWidth` x `targetHeight` with a margin of half (see
/// JpegDecoder::scaleForShrinking), for callers that shrink to that box.
Image IS40_ReadJPGForTarget(Source& src, int targetWidth, int targetHeight);
/// Size and kind of the JPEG at the source's position, without decoding.
std::optional<JpegInfo> IS40_GetJPGDims(Source& src);

/// Encodes a 24-bit image at `quality` (clamped to 0..100) followed by this
/// thread's queued markers. Returns the bytes written, 0 on failure.
std::uint64_t IS40_WriteJPG(Dest& dest, const Image& image, int quality);
/// IS40_WriteJPG for a picture whose rows `rows` hands out as they are
/// encoded (a turn made block by block): the same bytes as writing the
/// picture those rows make.
std::uint64_t IS40_WriteJPG(Dest& dest, RowSource& rows, int quality);
/// IS40_WriteJPG for a size probe: standard Huffman tables, so one quick
/// pass; never smaller than what IS40_WriteJPG writes at that quality.
std::uint64_t IS40_WriteJPGProbe(Dest& dest, const Image& image, int quality);

/// Queues a marker (225 = APP1) with its payload (at most 65533 bytes, no
/// FF code or length bytes) for the next JPEG write.
bool IS40_AddJPGOutputMarker(int marker, std::span<const std::uint8_t> payload);
/// Empties this thread's output marker queue.
void IS40_ClearJPGOutputMarkers();
/// Replaces the queued marker of the same code and kind (EXIF for EXIF),
/// or queues it when there is none.
bool IS40_ReplaceJPGOutputMarker(int marker, std::span<const std::uint8_t> payload);
/// Reads the APPn and COM markers of the JPEG at the source's position as
/// this thread's input metadata; the source position does not move.
bool IS40_ReadJPGMarkers(Source& src);
/// Makes the output queue a copy of the input metadata last read.
void IS40_CopyJPGInputMetadataToOutputMetadata();
/// Copies the JPEG at the source's position unchanged except that its APPn
/// and COM markers are replaced by the output queue. Returns the bytes
/// written, 0 on failure (not a JPEG, damaged header).
std::uint64_t IS40_CopyJPGWithNewMarkers(Source& src, Dest& dest);

/// Lossless transform (JpegTransformCode: 5 clockwise, 6 half turn, 7
/// counter-clockwise) of the JPEG at the source's position into `dest`.
bool IS40_JPGTransform(Source& src, Dest& dest, int transform);

} // namespace imaging
