/*
 * Guesses the format from the data and hands the source to the matching decoder. Both public
 * functions go through read(); IS40_ReadImage() passes a 0 x 0 target, and the target is looked at
 * only in the JPEG branch. An unrecognised format sets Unsupported here.
 */
#include "imaging/IS40ReadImage.h"

#include "imaging/IS40Files.h"
#include "imaging/IS40Jpeg.h"

namespace imaging {

namespace {

// Gives the JPEG results, plain images that are empty on failure, the optional form the other
// decoders return.
std::optional<Image> nonEmpty(Image image) {
    if (image.empty())
        return std::nullopt;
    return image;
}

std::optional<Image> read(Source& source, int targetWidth, int targetHeight) {
    switch (IS40_GuessFileType(source)) {
    case kFormatBmp:
        return IS40_ReadBMP(source);
    case kFormatJpeg:
        // Both sides must be positive; a target of 200 x 0 takes the plain JPEG path.
        if (targetWidth > 0 && targetHeight > 0)
            return nonEmpty(IS40_ReadJPGForTarget(source, targetWidth, targetHeight));
        return nonEmpty(IS40_ReadJPG(source));
    case kFormatPng:
        return IS40_ReadPNG(source);
    case kFormatPcx:
        return IS40_ReadPCX(source);
    case kFormatTiff:
        return IS40_ReadTIFF(source, 24);
    case kFormatTga:
        return IS40_ReadTGA(source);
    case kFormatWebp:
        return IS40_ReadWEBP(source);
    case kFormatHeic:
    case kFormatAvif:
        return IS40_ReadHEIF(source);
    default:
        setLastError(Error::Unsupported);
        return std::nullopt;
    }
}

} // namespace

std::optional<Image> IS40_ReadImage(Source& source) { return read(source, 0, 0); }

std::optional<Image> IS40_ReadImageForTarget(Source& source, int targetWidth, int targetHeight) {
    return read(source, targetWidth, targetHeight);
}

} // namespace imaging
