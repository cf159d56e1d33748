#pragma once
// Internal to the imaging library: keeps exiv2's process-wide table of XMP
// prefixes sound. Decoding a packet registers the namespaces it declares,
// and a packet that binds a standard prefix ("dc") to another address makes
// exiv2 write that address for the prefix in every later packet of the
// process, packets it then cannot read back.

#include <string_view>

namespace imaging {

class XmpNamespaces {
public:
    /// True when `packet` binds one of the standard prefixes (dc, xmp,
    /// photoshop, tiff, exif, aux, iptc, ...) to an address other than its
    /// own; such a packet is not decoded.
    static bool rebindsStandardPrefix(std::string_view packet);
    /// Takes back registrations that bind a standard prefix to another
    /// address (made while a library call decoded a packet unchecked).
    static void restoreStandardPrefixes();
};

} // namespace imaging
