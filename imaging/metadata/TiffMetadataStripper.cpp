/*
 * Filters the EXIF, XMP and IPTC records that exiv2 parses out of a TIFF held in memory, and has
 * exiv2 write the file anew when a record was erased. The three kinds share one changed flag;
 * while it stays false, the result is a plain copy of the input and nothing is written. Exceptions
 * from parsing, filtering or writing come out as an error code.
 */
#include "imaging/metadata/TiffMetadataStripper.h"

#include "imaging/metadata/Exiv2Support.h"
#include "imaging/metadata/MetadataRules.h"
#include "imaging/metadata/XmpNamespaces.h"

#include <exception>
#include <new>

namespace imaging {

StrippedFile TiffMetadataStripper::strip(std::span<const std::uint8_t> file, StripLevel level) {
    // The size is cast to long for exiv2 below, and long has 32 bits on Windows, so a larger size
    // would not survive the cast there.
    if (file.size() > 0x7FFFFFFF)
        return StrippedFile::failed(Error::TooLarge);
    prepareExiv2();
    try {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        Exiv2::Image::AutoPtr image = Exiv2::ImageFactory::open(file.data(), static_cast<long>(file.size()));
#pragma GCC diagnostic pop
        if (image.get() == nullptr || image->imageType() != Exiv2::ImageType::tiff)
            return StrippedFile::failed(Error::Unsupported);
        image->readMetadata();
        // The packet was decoded unchecked: undo what it may have bound.
        XmpNamespaces::restoreStandardPrefixes();
        if (XmpNamespaces::rebindsStandardPrefix(image->xmpPacket()))
            return StrippedFile::failed(Error::Corrupt);
        bool changed = eraseIf(image->exifData(), [level](const Exiv2::Exifdatum& d) {
            return removesExif(d, level, true);
        });
        // The |= runs its right side even when changed is already true; with || the XMP and IPTC
        // filters would be skipped once EXIF had lost a tag.
        changed |= eraseIf(image->xmpData(), [level](const Exiv2::Xmpdatum& d) { return removesXmp(d, level); });
        changed |= eraseIf(image->iptcData(), [level](const Exiv2::Iptcdatum& d) { return removesIptc(d, level); });
        if (!changed)
            return {std::vector<std::uint8_t>(file.begin(), file.end()), false, Error::None};
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        if (io.open() != 0)
            return StrippedFile::failed(Error::Corrupt);
        // The rewritten file lives in the image's own io, so it is read back from there and not
        // from the input span.
        const Exiv2::DataBuf written = io.read(static_cast<long>(io.size()));
        io.close();
        if (written.size_ <= 0)
            return StrippedFile::failed(Error::Corrupt);
        return {std::vector<std::uint8_t>(written.pData_, written.pData_ + written.size_), true, Error::None};
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to come first or running out
        // of memory would be reported as Corrupt.
        return StrippedFile::failed(Error::OutOfMemory);
    } catch (const std::exception&) {
        return StrippedFile::failed(Error::Corrupt);
    } catch (...) {
        return StrippedFile::failed(Error::Corrupt);
    }
}

} // namespace imaging
