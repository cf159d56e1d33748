#pragma once
// Recognises the picture formats the product reads by their content alone,
// never by a file name.

#include "imaging/FormatCode.h"

#include <cstdint>
#include <span>

namespace imaging {

/// What detection looks at in a file: its first bytes, its length and its
/// last bytes. Nothing in between is needed, so a huge file is judged by a
/// few reads.
struct FileEdges {
    std::span<const std::uint8_t> head; ///< from the first byte; FormatDetection::kHeadBytes suffice
    std::uint64_t size = 0;             ///< length of the whole file
    std::span<const std::uint8_t> tail; ///< the last bytes; kTailBytes suffice (fewer in a short file)
};

class FormatDetection {
public:
    /// Bytes of the head and of the tail that detection may look at.
    static constexpr std::size_t kHeadBytes = 128;
    static constexpr std::size_t kTailBytes = 26;

    /// The format of the file whose bytes (from its first byte) are given:
    /// kFormatBmp, kFormatJpeg, kFormatPng, kFormatPcx, kFormatTiff,
    /// kFormatTga, or kFormatUnknown for anything else (GIF, text, empty).
    static FormatCode guess(std::span<const std::uint8_t> bytes);
    /// The same judgement from the edges of a file.
    static FormatCode guess(const FileEdges& file);

    /// True when the bytes look like a TGA file. TGA has no signature: a file
    /// ending in the version 2 footer "TRUEVISION-XFILE." is TGA; otherwise
    /// every header field must hold a value the format allows (colour-map
    /// type 0 or 1, image type 1, 2, 3, 9, 10 or 11, colour-map fields that
    /// agree with the type, a pixel depth the type allows, reserved
    /// descriptor bits clear, non-zero size) and the file must be long
    /// enough for the header, ID, colour map and (uncompressed) pixels.
    static bool looksLikeTga(std::span<const std::uint8_t> bytes);
    static bool looksLikeTga(const FileEdges& file);
    /// True for a PCX header: maker byte 0x0A, version 0, 2, 3, 4 or 5,
    /// run-length encoding, a bit depth and plane count the format uses.
    static bool looksLikePcx(std::span<const std::uint8_t> bytes);
};

} // namespace imaging
