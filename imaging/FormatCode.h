#pragma once
// Picture format codes as stored and compared throughout the product.

namespace imaging {

enum FormatCode : int {
    kFormatUnknown = 0,
    kFormatBmp = 1,
    kFormatJpeg = 3,
    kFormatPng = 4,
    kFormatPcx = 5,
    kFormatTiff = 6,
    kFormatTga = 14,
};

/// True for the six codes the product reads and writes.
constexpr bool isSupportedFormat(int code) {
    return code == kFormatBmp || code == kFormatJpeg || code == kFormatPng || code == kFormatPcx ||
           code == kFormatTiff || code == kFormatTga;
}

} // namespace imaging
