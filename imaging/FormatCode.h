#pragma once
// Picture format codes as stored and compared throughout the product. The
// codes are stored in settings, so a code never changes its meaning: newer
// formats take codes after the older ones.

namespace imaging {

enum FormatCode : int {
    kFormatUnknown = 0,
    kFormatBmp = 1,
    kFormatJpeg = 3,
    kFormatPng = 4,
    kFormatPcx = 5,
    kFormatTiff = 6,
    kFormatTga = 14,
    kFormatWebp = 15,
    kFormatHeic = 16, ///< HEIF with HEVC pictures (and HEIF files of no stated codec)
    kFormatAvif = 17, ///< HEIF with AV1 pictures
};

/// True for the codes the product reads.
constexpr bool isSupportedFormat(int code) {
    return code == kFormatBmp || code == kFormatJpeg || code == kFormatPng || code == kFormatPcx ||
           code == kFormatTiff || code == kFormatTga || code == kFormatWebp || code == kFormatHeic ||
           code == kFormatAvif;
}

/// True for the codes the product writes: all it reads but HEIC.
constexpr bool isWritableFormat(int code) {
    return isSupportedFormat(code) && code != kFormatHeic;
}

/// The format a picture read in `code` is written in when an operation keeps
/// its format: its own, or JPEG for a format the product only reads.
constexpr int keptFormat(int code) {
    return code == kFormatHeic ? kFormatJpeg : code;
}

/// True for formats whose files may carry an EXIF block, which results in
/// any of them receive.
constexpr bool carriesExif(int code) {
    return code == kFormatJpeg || code == kFormatWebp || code == kFormatHeic || code == kFormatAvif ||
           code == kFormatPng;
}

/// True for formats whose files can hold an ICC colour profile; pictures
/// written in any other format are converted to sRGB first.
constexpr bool holdsColourProfile(int code) {
    return code == kFormatJpeg || code == kFormatPng || code == kFormatTiff || code == kFormatWebp ||
           code == kFormatAvif || code == kFormatHeic;
}

} // namespace imaging
