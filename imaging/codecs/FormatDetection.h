#pragma once
// Recognises the picture formats the product reads by their content alone,
// never by a file name.

#include "imaging/FormatCode.h"

#include <cstdint>
#include <span>

namespace imaging {

class FormatDetection {
public:
    /// The format of the file whose bytes (from its first byte) are given:
    /// kFormatBmp, kFormatJpeg, kFormatPng, kFormatPcx, kFormatTiff,
    /// kFormatTga, or kFormatUnknown for anything else (GIF, text, empty).
    static FormatCode guess(std::span<const std::uint8_t> bytes);

    /// True when the bytes look like a TGA file. TGA has no signature: a file
    /// ending in the version 2 footer "TRUEVISION-XFILE." is TGA; otherwise
    /// every header field must hold a value the format allows (colour-map
    /// type 0 or 1, image type 1, 2, 3, 9, 10 or 11, colour-map fields that
    /// agree with the type, a pixel depth the type allows, reserved
    /// descriptor bits clear, non-zero size) and the file must be long
    /// enough for the header, ID, colour map and (uncompressed) pixels.
    static bool looksLikeTga(std::span<const std::uint8_t> bytes);
    /// True for a PCX header: maker byte 0x0A, version 0, 2, 3, 4 or 5,
    /// run-length encoding, a bit depth and plane count the format uses.
    static bool looksLikePcx(std::span<const std::uint8_t> bytes);
};

} // namespace imaging
