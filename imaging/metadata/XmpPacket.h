#pragma once
// Reading and changing XMP packets through exiv2 (and the XMP toolkit it
// brings), never by editing the XML: the orientation a packet states, and
// the IPTC fields a packet can take over for formats without an IPTC place.
// Packets that do not parse are left as they are. Safe on any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace imaging {

class XmpPacket {
public:
    /// True when the packet parses as XMP.
    static bool valid(const std::string& packet);
    /// tiff:Orientation of the packet; nothing when it has none or does not
    /// parse.
    static std::optional<int> orientation(const std::string& packet);
    /// The packet with tiff:Orientation set to `value` where it has one; the
    /// packet itself (unchanged bytes) when it has none, already says so or
    /// does not parse.
    static std::string withOrientation(const std::string& packet, int value);
    /// The packet with the fields of the IPTC datasets `iptc` it lacks, as
    /// the IPTC Core schema maps them (a new packet when `packet` is empty);
    /// fields the packet has win. The packet itself when nothing is added.
    static std::string withIptc(const std::string& packet, std::span<const std::uint8_t> iptc);
    /// The packet serialised without padding, as small as exiv2 writes it
    /// (for a JPEG segment of at most 64 KB); empty when it does not parse.
    static std::string compact(const std::string& packet);
};

} // namespace imaging
