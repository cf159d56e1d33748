/*
 * Reads and edits XMP packets held as strings: each operation decodes the packet into an XmpData,
 * works on that and, if it changed something, encodes it again. Decoding goes through one helper
 * that sets up the toolkit and refuses packets that rebind a standard prefix. The editing methods
 * fall back to the packet they were given when a step fails, while compact gives an empty string.
 */
#include "imaging/metadata/XmpPacket.h"

#include "imaging/exif/ExifContent.h"
#include "imaging/metadata/XmpNamespaces.h"

#include <exception>
#include <exiv2/convert.hpp>
#include <exiv2/iptc.hpp>
#include <exiv2/xmp_exiv2.hpp>
#include <mutex>

namespace imaging {

namespace {

constexpr const char* kOrientationKey = "Xmp.tiff.Orientation";

// The toolkit keeps a pointer to this mutex after initialisation, so it needs static lifetime. It
// is not recursive: code that holds it must not call into exiv2 where the callback would lock it
// again.
std::mutex g_toolkitLock;

void lockToolkit(void* data, bool lock) {
    auto* mutex = static_cast<std::mutex*>(data);
    if (lock)
        mutex->lock();
    else
        mutex->unlock();
}

// The XMP toolkit is initialised once, with the lock exiv2 takes around its
// namespace registry, which decoding a packet of unknown schemas changes.
void prepareToolkit() {
    static std::once_flag once;
    std::call_once(once, [] {
        ExifContent::prepareLibrary();
        Exiv2::XmpParser::initialize(lockToolkit, &g_toolkitLock);
    });
}

bool decode(const std::string& packet, Exiv2::XmpData& data) {
    prepareToolkit();
    // Decoding registers a packet's namespaces for the whole process: one
    // binding "dc" to another address would spoil every later packet.
    if (XmpNamespaces::rebindsStandardPrefix(packet))
        return false;
    try {
        return Exiv2::XmpParser::decode(data, packet) == 0;
    } catch (const std::exception&) {
        return false;
    }
}

// `padding` 0 gives the toolkit's usual room for editing in place (2 KB).
bool encode(const Exiv2::XmpData& data, std::string& packet, std::uint32_t padding = 0) {
    // Turns exceptions and an empty result into false alike, so a caller that gets true has a
    // packet to use.
    try {
        return Exiv2::XmpParser::encode(packet, data, Exiv2::XmpParser::useCompactFormat, padding) == 0 &&
               !packet.empty();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool XmpPacket::valid(const std::string& packet) {
    Exiv2::XmpData data;
    return !packet.empty() && decode(packet, data);
}

std::optional<int> XmpPacket::orientation(const std::string& packet) {
    Exiv2::XmpData data;
    if (packet.empty() || !decode(packet, data))
        return std::nullopt;
    try {
        const auto it = data.findKey(Exiv2::XmpKey(kOrientationKey));
        if (it == data.end() || it->count() == 0)
            return std::nullopt;
        // The number is passed on as stored, without a check of its range.
        return static_cast<int>(it->toLong());
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string XmpPacket::withOrientation(const std::string& packet, int value) {
    Exiv2::XmpData data;
    if (packet.empty() || !decode(packet, data))
        return packet;
    try {
        const auto it = data.findKey(Exiv2::XmpKey(kOrientationKey));
        // A packet without the property is not given one, and one that already holds the value is
        // returned as it is, which spares it a new serialisation.
        if (it == data.end() || (it->count() > 0 && it->toLong() == value))
            return packet;
        it->setValue(std::to_string(value));
        std::string changed;
        return encode(data, changed) ? changed : packet;
    } catch (const std::exception&) {
        return packet;
    }
}

std::string XmpPacket::withIptc(const std::string& packet, std::span<const std::uint8_t> iptc) {
    if (iptc.empty())
        return packet;
    Exiv2::XmpData data;
    // An empty packet is no failure here: data stays empty and takes in all the converted
    // properties.
    if (!packet.empty() && !decode(packet, data))
        return packet;
    // decode does this too but is skipped for an empty packet; a second call does nothing.
    prepareToolkit();
    try {
        Exiv2::IptcData datasets;
        if (Exiv2::IptcParser::decode(datasets, iptc.data(), static_cast<std::uint32_t>(iptc.size())) != 0)
            return packet;
        Exiv2::XmpData converted;
        Exiv2::copyIptcToXmp(datasets, converted);
        bool added = false;
        for (const Exiv2::Xmpdatum& d : converted) {
            // If the packet has a creator and the IPTC data a creator and a city, only the city is
            // added.
            if (data.findKey(Exiv2::XmpKey(d.key())) != data.end())
                continue; // the packet's own value is the newer one
            data.add(d);
            added = true;
        }
        std::string merged;
        // With nothing added the original text is kept rather than encoded again.
        return added && encode(data, merged) ? merged : packet;
    } catch (const std::exception&) {
        return packet;
    }
}

std::string XmpPacket::compact(const std::string& packet) {
    Exiv2::XmpData data;
    std::string out;
    // Padding is 1 because 0 would ask for the usual 2 KB, the very room this is meant to save.
    if (packet.empty() || !decode(packet, data) || !encode(data, out, 1))
        return {};
    return out;
}

} // namespace imaging
