#pragma once
// The picture input and output calls of the imaging library: sources and
// destinations, format detection, and the readers and writers of BMP, PNG,
// PCX, TIFF, TGA, WebP and HEIF (read: HEIC and AVIF; written: AVIF). Readers always produce 24-bit RGB
// (1-bit only when a 1-bit TIFF is asked for at its own depth) with rows top first; writers return the number
// of bytes written, 0 on failure. Every call records its outcome as the calling thread's last error (None on
// success).

#include "imaging/Error.h"
#include "imaging/FormatCode.h"
#include "imaging/Image.h"
#include "imaging/codecs/TiffInfo.h"
#include "imaging/io/Dest.h"
#include "imaging/io/Source.h"
#include "imaging/metadata/MetadataBlocks.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace imaging {

/// Opens the ordinary file at `path` (UTF-8) as a source read on demand:
/// JPEG, PNG and TIFF readers stream it, the others read it in once its
/// size fits the memory budget. nullptr when it cannot be opened or is no
/// ordinary file (last error CannotOpen). Never creates the file.
std::unique_ptr<Source> IS40_OpenFileSource(const std::string& path);
/// A source over a copy of `bytes`.
std::unique_ptr<Source> IS40_OpenMemorySource(std::span<const std::uint8_t> bytes);
/// Moves the read position: `origin` 0 from the start, 1 from the current
/// position, 2 from the end. False (position unchanged) outside the data.
bool IS40_Seek(Source& source, std::int64_t offset, int origin);
/// Releases a source; resetting the pointer does the same.
void IS40_CloseSource(std::unique_ptr<Source> source);

/// Prepares a write to `path`: bytes go to a temporary file beside it that
/// replaces the target only when IS40_CloseDest finds every write succeeded.
/// nullptr (last error WriteFailed) when the folder takes no file.
std::unique_ptr<Dest> IS40_OpenFileDest(const std::string& path);
/// Finishes a destination; true when the output is complete and in place.
/// A destination released without this call leaves its target untouched.
bool IS40_CloseDest(std::unique_ptr<Dest> dest);

/// The last error recorded on this thread.
Error IS40_GetLastError();

/// The format of the data from the source's read position on, by content;
/// kFormatUnknown for anything the library does not read. The position is
/// not moved.
FormatCode IS40_GuessFileType(const Source& source);

/// Readers decode the data from the source's read position on and leave
/// the position unchanged. Nothing, with the last error set, on failure;
/// a truncated picture fails (Truncated) rather than coming back in part,
/// and one that would take more memory than the thread's MemoryBudget
/// allows fails (OverBudget) before anything large is allocated.
std::optional<Image> IS40_ReadBMP(const Source& source);
std::optional<Image> IS40_ReadPNG(const Source& source);
std::optional<Image> IS40_ReadPCX(const Source& source);
std::optional<Image> IS40_ReadTGA(const Source& source);
/// `bitsPerPixel` 24 for RGB, or 1 to keep a bilevel picture at 1 bit
/// (BadParameter when it is not bilevel); `palette`, when given, receives
/// the two colours of a 1-bit picture. Only the first page is read.
std::optional<Image> IS40_ReadTIFF(const Source& source, int bitsPerPixel = 24, Palette* palette = nullptr);
/// WebP (the first frame of an animation) and HEIF (HEIC or AVIF, the
/// primary picture, upright as its transformation boxes say), each with
/// its colour profile.
std::optional<Image> IS40_ReadWEBP(const Source& source);
std::optional<Image> IS40_ReadHEIF(const Source& source);
/// Size, stored depth and description of the first page of a TIFF.
std::optional<TiffDims> IS40_GetTIFFDims(const Source& source);

/// Writers encode a 24-bit picture into `dest` and leave it open. Those of
/// formats with a place for XMP and IPTC write the `metadata` given.
std::uint64_t IS40_WriteBMP(Dest& dest, const Image& image);
std::uint64_t IS40_WritePNG(Dest& dest, const Image& image);
std::uint64_t IS40_WritePNGWithMetadata(Dest& dest, const Image& image, const MetadataBlocks& metadata);
std::uint64_t IS40_WritePCX(Dest& dest, const Image& image);
std::uint64_t IS40_WriteTGA(Dest& dest, const Image& image);
/// Lossy WebP at `quality` below 100, lossless at 100. Like AVIF below, it
/// carries the EXIF block queued for the next JPEG write (IS40Jpeg.h), its
/// orientation set to 1, as the pixels are written as they stand.
std::uint64_t IS40_WriteWEBP(Dest& dest, const Image& image, int quality);
std::uint64_t IS40_WriteWEBPWithMetadata(Dest& dest, const Image& image, int quality,
                                         const MetadataBlocks& metadata);
/// AVIF at `quality` (0..100) through libheif's AV1 encoder; fails
/// (Unsupported) where libheif has none.
std::uint64_t IS40_WriteAVIF(Dest& dest, const Image& image, int quality);
std::uint64_t IS40_WriteAVIFWithMetadata(Dest& dest, const Image& image, int quality,
                                         const MetadataBlocks& metadata);
/// A 24-bit picture, or a 1-bit one with its `palette` and the `info` it was
/// read with (both may be null). `compression` is a TIFF compression code:
/// 4 (Group 4 fax) for 1-bit pictures; for 24-bit pictures, where fax
/// coding cannot apply, it and 0 select LZW with horizontal differencing.
std::uint64_t IS40_WriteTIFF(Dest& dest, const Image& image, const Palette* palette, int compression,
                             const TiffInfo* info);
std::uint64_t IS40_WriteTIFFWithMetadata(Dest& dest, const Image& image, const Palette* palette,
                                         int compression, const TiffInfo* info,
                                         const MetadataBlocks& metadata);

} // namespace imaging
