#include "imaging/IS40Files.h"

#include "imaging/codecs/BmpReader.h"
#include "imaging/codecs/BmpWriter.h"
#include "imaging/codecs/FormatDetection.h"
#include "imaging/codecs/PcxReader.h"
#include "imaging/codecs/PcxWriter.h"
#include "imaging/codecs/PngReader.h"
#include "imaging/codecs/PngWriter.h"
#include "imaging/codecs/TgaReader.h"
#include "imaging/codecs/TgaWriter.h"
#include "imaging/codecs/TiffReader.h"
#include "imaging/codecs/TiffWriter.h"

namespace imaging {

std::unique_ptr<Source> IS40_OpenFileSource(const std::string& path) {
    auto src = Source::openFile(path);
    if (src)
        setLastError(Error::None);
    return src;
}

std::unique_ptr<Source> IS40_OpenMemorySource(std::span<const std::uint8_t> bytes) {
    try {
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
    if (target < 0 || !source.seek(static_cast<std::size_t>(target))) {
        setLastError(Error::BadParameter);
        return false;
    }
    setLastError(Error::None);
    return true;
}

void IS40_CloseSource(std::unique_ptr<Source> source) { source.reset(); }

std::unique_ptr<Dest> IS40_OpenFileDest(const std::string& path) {
    auto dest = Dest::openFile(path);
    if (dest)
        setLastError(Error::None);
    return dest;
}

bool IS40_CloseDest(std::unique_ptr<Dest> dest) {
    if (!dest) {
        setLastError(Error::BadParameter);
        return false;
    }
    const bool ok = dest->close();
    if (ok)
        setLastError(Error::None);
    return ok;
}

Error IS40_GetLastError() { return lastError(); }

FormatCode IS40_GuessFileType(const Source& source) {
    setLastError(Error::None);
    return FormatDetection::guess(source.remaining());
}

std::optional<Image> IS40_ReadBMP(const Source& source) { return BmpReader::read(source.remaining()); }
std::optional<Image> IS40_ReadPNG(const Source& source) { return PngReader::read(source.remaining()); }
std::optional<Image> IS40_ReadPCX(const Source& source) { return PcxReader::read(source.remaining()); }
std::optional<Image> IS40_ReadTGA(const Source& source) { return TgaReader::read(source.remaining()); }

std::optional<Image> IS40_ReadTIFF(const Source& source, int bitsPerPixel, Palette* palette) {
    return TiffReader::read(source.remaining(), bitsPerPixel, palette);
}

std::optional<TiffDims> IS40_GetTIFFDims(const Source& source) { return TiffReader::dims(source.remaining()); }

std::uint64_t IS40_WriteBMP(Dest& dest, const Image& image) { return BmpWriter::write(dest, image); }
std::uint64_t IS40_WritePNG(Dest& dest, const Image& image) { return PngWriter::write(dest, image); }
std::uint64_t IS40_WritePCX(Dest& dest, const Image& image) { return PcxWriter::write(dest, image); }
std::uint64_t IS40_WriteTGA(Dest& dest, const Image& image) { return TgaWriter::write(dest, image); }

std::uint64_t IS40_WriteTIFF(Dest& dest, const Image& image, const Palette* palette, int compression,
                             const TiffInfo* info) {
    return TiffWriter::write(dest, image, palette, compression, info);
}

} // namespace imaging
