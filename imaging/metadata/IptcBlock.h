#pragma once
// IPTC-IIM datasets and the Photoshop image resource block (IRB) that JPEG
// APP13 segments and PNG "Raw profile type 8bim" chunks wrap them in,
// through exiv2.

#include <cstdint>
#include <span>
#include <vector>

namespace imaging {

class IptcBlock {
public:
    /// The IPTC datasets of a Photoshop resource block (the IPTC resource
    /// 0x0404); empty when it has none or is damaged.
    static std::vector<std::uint8_t> fromPhotoshop(std::span<const std::uint8_t> irb);
    /// A resource block holding only the IPTC resource with `iptc`; empty
    /// when the datasets do not parse.
    static std::vector<std::uint8_t> toPhotoshop(std::span<const std::uint8_t> iptc);
    /// True when `iptc` holds datasets exiv2 reads.
    static bool valid(std::span<const std::uint8_t> iptc);
};

} // namespace imaging
