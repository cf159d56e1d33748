/*
 * Opens and closes picture sources and destinations, detects formats and hands each read or write
 * to the codec concerned. PNG, HEIF and TIFF readers get a SourceInput over the source, while BMP,
 * PCX, TGA and WebP go through readInMemory, which gives them the data as one contiguous span. The
 * PNG, WebP and AVIF writers that carry EXIF take it from the JPEG output marker queue, so the
 * block has to be queued before the write. Results come back as a pointer, optional, bool or byte
 * count, with the reason for a failure kept apart as the last error.
 */
#include "imaging/IS40Files.h"

#include "imaging/MemoryBudget.h"
#include "imaging/codecs/AvifWriter.h"
#include "imaging/codecs/BmpReader.h"
#include "imaging/codecs/BmpWriter.h"
#include "imaging/codecs/FormatDetection.h"
#include "imaging/codecs/HeifReader.h"
#include "imaging/codecs/PcxReader.h"
#include "imaging/codecs/PcxWriter.h"
#include "imaging/codecs/PngReader.h"
#include "imaging/codecs/PngWriter.h"
#include "imaging/codecs/TgaReader.h"
#include "imaging/codecs/TgaWriter.h"
#include "imaging/codecs/TiffReader.h"
#include "imaging/codecs/TiffWriter.h"
#include "imaging/codecs/WebpReader.h"
#include "imaging/codecs/WebpWriter.h"
#include "imaging/exif/ExifOrientation.h"
#include "imaging/jpeg/JpegMarkerQueue.h"

#include <algorithm>
#include <new>
#include <vector>

namespace imaging {

std::unique_ptr<Source> IS40_OpenFileSource(const std::string& path) {
    auto src = Source::openStream(path);
    // The error is reset only for a source that opened, so the one recorded by a failed open stays
    // for the caller.
    if (src)
        setLastError(Error::None);
    return src;
}

std::unique_ptr<Source> IS40_OpenMemorySource(std::span<const std::uint8_t> bytes) {
    try {
        // The source keeps its own copy of the bytes, so running out of memory is a real outcome
        // here; it becomes a null result and an error code instead of an exception.
        auto src = Source::openMemory(bytes);
        setLastError(Error::None);
        return src;
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
        return nullptr;
    }
}

bool IS40_Seek(Source& source, std::int64_t offset, int origin) {
    std::int64_t base;
    switch (origin) {
    case 0:
        base = 0;
        break;
    case 1:
        // Converted to signed so that a negative offset can be added. With origin 2, a 100-byte
        // source and offset -10 give target 90.
        base = static_cast<std::int64_t>(source.position());
        break;
    case 2:
        base = static_cast<std::int64_t>(source.size());
        break;
    default:
        setLastError(Error::BadParameter);
        return false;
    }
    const std::int64_t target = base + offset;
    // The sign is tested before the cast: -1 as std::size_t would be a huge positive position. A
    // seek the source refuses is reported as BadParameter as well.
    if (target < 0 || !source.seek(static_cast<std::size_t>(target))) {
        setLastError(Error::BadParameter);
        return false;
    }
    setLastError(Error::None);
    return true;
}

// Takes ownership by value, so the caller's pointer is empty afterwards; a null source is accepted
// and does nothing.
void IS40_CloseSource(std::unique_ptr<Source> source) { source.reset(); }

std::unique_ptr<Dest> IS40_OpenFileDest(const std::string& path) {
    auto dest = Dest::openFile(path);
    if (dest)
        setLastError(Error::None);
    return dest;
}

// Takes ownership whatever the result: the destination is destroyed on return, so a failed close
// cannot be tried again.
bool IS40_CloseDest(std::unique_ptr<Dest> dest) {
    if (!dest) {
        setLastError(Error::BadParameter);
        return false;
    }
    const bool ok = dest->close();
    // On failure the last error is left alone, since None here would hide why the close failed.
    if (ok)
        setLastError(Error::None);
    return ok;
}

Error IS40_GetLastError() { return lastError(); }

namespace {

// Our own BMP, PCX and TGA parsers work on bytes in memory: a file source is
// read in for them, counted against the memory budget while it is held.
template <typename Read> std::optional<Image> readInMemory(const Source& source, Read read) {
    // Data already in memory is parsed where it lies, with no copy and no hold on the budget.
    if (source.inMemory())
        return read(source.remaining());
    const std::uint64_t size = source.size() - source.position();
    // The hold comes before the allocation, so a file over the budget is refused without
    // allocating, and it lasts until the function returns, which keeps the bytes counted while
    // `read` decodes them.
    const MemoryBudget::Hold hold(size);
    if (!hold.ok())
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    try {
        bytes.resize(static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        setLastError(Error::OutOfMemory);
        return std::nullopt;
    }
    // A short read is an error, because the rest of the buffer would still be the zeros from
    // resize() and would be decoded as picture data. Reading by explicit offset leaves the
    // source's position where it was.
    if (source.readAt(source.position(), bytes.data(), bytes.size()) !=
        static_cast<long long>(bytes.size())) {
        setLastError(Error::ReadFailed);
        return std::nullopt;
    }
    // The buffer is freed on return, so `read` must not keep the span or return anything that
    // points into it.
    return read(std::span<const std::uint8_t>(bytes));
}

// The EXIF block queued for the next JPEG write, for the containers that
// carry one too. Their pixels are always written upright, so the block's
// orientation tag is set to 1.
std::vector<std::uint8_t> queuedExifUpright() {
    // The first EXIF marker wins and later ones are ignored. The queue is only read, so the same
    // block is found again by the next write until a caller clears it.
    for (const JpegMarker& m : JpegMarkerQueue::output().markers()) {
        if (!m.isExif())
            continue;
        // Copies the payload without its JPEG prefix, leaving the bare TIFF structure. This relies
        // on isExif() accepting only payloads at least as long as the prefix. Working on a copy
        // keeps the queued block's own orientation for a later JPEG write.
        std::vector<std::uint8_t> tiff(m.payload.begin() + kExifPrefix.size(), m.payload.end());
        setExifOrientationUpright(tiff);
        return tiff;
    }
    // An empty vector stands for no EXIF; the callers pass it to their writer as it is.
    return {};
}

} // namespace

FormatCode IS40_GuessFileType(const Source& source) {
    // Data of no known format is not treated as a failure: kFormatUnknown then comes back without
    // an error set here, which tells it apart from the ReadFailed case below.
    setLastError(Error::None);
    if (source.inMemory())
        return FormatDetection::guess(source.remaining());
    // A file source is judged by its edges, as the probe does.
    const std::uint64_t size = source.size() - source.position();
    std::uint8_t head[FormatDetection::kHeadBytes];
    std::uint8_t tail[FormatDetection::kTailBytes];
    // Both lengths are limited to what is left, so short data is not read past its end. With 10
    // bytes left and larger buffers, head and tail are the same 10 bytes.
    const auto headSize = static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof head));
    const auto tailSize = static_cast<std::size_t>(std::min<std::uint64_t>(size, sizeof tail));
    // The tail is counted back from the end of the source. As tailSize is at most `size`, it
    // cannot start before the read position.
    if (source.readAt(source.position(), head, headSize) != static_cast<long long>(headSize) ||
        source.readAt(source.size() - tailSize, tail, tailSize) != static_cast<long long>(tailSize)) {
        setLastError(Error::ReadFailed);
        return kFormatUnknown;
    }
    return FormatDetection::guess(FileEdges{{head, headSize}, size, {tail, tailSize}});
}

std::optional<Image> IS40_ReadBMP(const Source& source) {
    return readInMemory(source, BmpReader::read);
}
std::optional<Image> IS40_ReadPNG(const Source& source) {
    return PngReader::read(SourceInput(source));
}
std::optional<Image> IS40_ReadPCX(const Source& source) {
    return readInMemory(source, PcxReader::read);
}
std::optional<Image> IS40_ReadTGA(const Source& source) {
    return readInMemory(source, TgaReader::read);
}
std::optional<Image> IS40_ReadWEBP(const Source& source) {
    return readInMemory(source, WebpReader::read);
}
std::optional<Image> IS40_ReadHEIF(const Source& source) {
    return HeifReader::read(SourceInput(source));
}

std::optional<Image> IS40_ReadTIFF(const Source& source, int bitsPerPixel, Palette* palette) {
    return TiffReader::read(SourceInput(source), bitsPerPixel, palette);
}

std::optional<TiffDims> IS40_GetTIFFDims(const Source& source) { return TiffReader::dims(SourceInput(source)); }

std::uint64_t IS40_WriteBMP(Dest& dest, const Image& image) {
    return BmpWriter::write(dest, image);
}
std::uint64_t IS40_WritePNG(Dest& dest, const Image& image) {
    return PngWriter::write(dest, image);
}
std::uint64_t IS40_WritePNGWithMetadata(Dest& dest, const Image& image, const MetadataBlocks& metadata) {
    // Unlike IS40_WritePNG, this call picks up the queued EXIF block in addition to the metadata
    // passed in.
    const std::vector<std::uint8_t> exif = queuedExifUpright();
    return PngWriter::write(dest, image, PngWriter::kDefaultLevel, &metadata, exif);
}
std::uint64_t IS40_WritePCX(Dest& dest, const Image& image) {
    return PcxWriter::write(dest, image);
}
std::uint64_t IS40_WriteTGA(Dest& dest, const Image& image) {
    return TgaWriter::write(dest, image);
}
std::uint64_t IS40_WriteWEBP(Dest& dest, const Image& image, int quality) {
    // Empty metadata means no XMP, but a queued EXIF block is still written, because the call
    // below looks in the queue itself.
    return IS40_WriteWEBPWithMetadata(dest, image, quality, MetadataBlocks{});
}
std::uint64_t IS40_WriteWEBPWithMetadata(Dest& dest, const Image& image, int quality,
                                         const MetadataBlocks& metadata) {
    const std::vector<std::uint8_t> exif = queuedExifUpright();
    // Of `metadata` only the XMP is handed on; its other blocks do not reach the file.
    return WebpWriter::write(dest, image, quality, exif, metadata.xmp);
}
std::uint64_t IS40_WriteAVIF(Dest& dest, const Image& image, int quality) {
    return IS40_WriteAVIFWithMetadata(dest, image, quality, MetadataBlocks{});
}
std::uint64_t IS40_WriteAVIFWithMetadata(Dest& dest, const Image& image, int quality,
                                         const MetadataBlocks& metadata) {
    // As for WebP, EXIF comes from the queue and only the XMP from `metadata`, also when
    // IS40_WriteAVIF calls this with empty blocks.
    const std::vector<std::uint8_t> exif = queuedExifUpright();
    return AvifWriter::write(dest, image, quality, exif, metadata.xmp);
}

std::uint64_t IS40_WriteTIFF(Dest& dest, const Image& image, const Palette* palette, int compression,
                             const TiffInfo* info) {
    return TiffWriter::write(dest, image, palette, compression, info);
}
std::uint64_t IS40_WriteTIFFWithMetadata(Dest& dest, const Image& image, const Palette* palette,
                                         int compression, const TiffInfo* info,
                                         const MetadataBlocks& metadata) {
    // The marker queue is not consulted for TIFF, so a queued EXIF block has no effect on this
    // output.
    return TiffWriter::write(dest, image, palette, compression, info, &metadata);
}

} // namespace imaging
