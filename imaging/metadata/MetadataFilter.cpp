#include "imaging/metadata/MetadataFilter.h"

#include "imaging/exif/ExifStructure.h"
#include "imaging/metadata/Exiv2Support.h"
#include "imaging/metadata/MetadataRules.h"
#include "imaging/metadata/XmpNamespaces.h"

#include <algorithm>
#include <exception>
#include <string>
#include <string_view>

namespace imaging {

namespace {

using Outcome = FilteredBlock::Outcome;

FilteredBlock unreadable() {
    return {Outcome::Unreadable, {}};
}

// The IPTC datasets decoded and filtered; nullopt when they cannot be read.
std::optional<Exiv2::IptcData> filteredIptc(std::span<const std::uint8_t> datasets, StripLevel level,
                                            bool& changed) {
    Exiv2::IptcData data;
    if (Exiv2::IptcParser::decode(data, datasets.data(), static_cast<std::uint32_t>(datasets.size())) != 0)
        return std::nullopt;
    changed = eraseIf(data, [level](const Exiv2::Iptcdatum& d) { return removesIptc(d, level); });
    return data;
}

// One Photoshop image resource: a signature, an ID, a Pascal name padded
// to an even length, and a data block padded to an even length.
struct Resource {
    std::size_t offset = 0; ///< of the signature
    std::size_t end = 0;    ///< just past the padding (or the data, when the last one lacks it)
    std::uint16_t id = 0;
    bool eightBim = false;
    bool padMissing = false; ///< the last one, of odd length, without its padding byte
    std::span<const std::uint8_t> name; ///< the length byte and the name, padding included
    std::span<const std::uint8_t> data;
};

// The resources of a block, checked against its bounds; nothing when one
// runs past the end. Zeros after the last are allowed (and dropped).
std::optional<std::vector<Resource>> readResources(std::span<const std::uint8_t> block) {
    std::vector<Resource> out;
    std::size_t pos = 0;
    const std::size_t size = block.size();
    while (pos < size) {
        if (std::all_of(block.begin() + static_cast<std::ptrdiff_t>(pos), block.end(),
                        [](std::uint8_t b) { return b == 0; }))
            break;
        if (size - pos < 4 + 2 + 2)
            return std::nullopt;
        Resource r;
        r.offset = pos;
        const std::string_view signature(reinterpret_cast<const char*>(block.data() + pos), 4);
        if (signature != "8BIM" && signature != "AgHg" && signature != "PHUT" && signature != "DCSR" &&
            signature != "MeSa")
            return std::nullopt;
        r.eightBim = signature == "8BIM";
        r.id = static_cast<std::uint16_t>((block[pos + 4] << 8) | block[pos + 5]);
        pos += 6;
        const std::size_t name = 1 + block[pos];
        const std::size_t paddedName = name + (name % 2);
        if (size - pos < paddedName + 4)
            return std::nullopt;
        r.name = block.subspan(pos, paddedName);
        pos += paddedName;
        const std::size_t length = (std::size_t{block[pos]} << 24) | (std::size_t{block[pos + 1]} << 16) |
                                   (std::size_t{block[pos + 2]} << 8) | block[pos + 3];
        pos += 4;
        if (length > size - pos)
            return std::nullopt;
        r.data = block.subspan(pos, length);
        r.padMissing = length % 2 != 0 && pos + length == size;
        pos = std::min(size, pos + length + (length % 2));
        r.end = pos;
        out.push_back(r);
    }
    return out;
}

void appendResource(std::vector<std::uint8_t>& out, const Resource& r, std::span<const std::uint8_t> data) {
    out.insert(out.end(), {'8', 'B', 'I', 'M', static_cast<std::uint8_t>(r.id >> 8),
                           static_cast<std::uint8_t>(r.id & 0xFF)});
    out.insert(out.end(), r.name.begin(), r.name.end());
    const std::size_t n = data.size();
    out.insert(out.end(), {static_cast<std::uint8_t>(n >> 24), static_cast<std::uint8_t>(n >> 16),
                           static_cast<std::uint8_t>(n >> 8), static_cast<std::uint8_t>(n)});
    out.insert(out.end(), data.begin(), data.end());
    if (n % 2 != 0)
        out.push_back(0);
}

// A rewritten block is read back before it is used: exiv2 can write what it
// cannot read again (an escaped quote in a namespace comes out bare) or keep
// a tag it was asked to drop. Either way the file is not cleaned.
template <class Data, class Removes> bool cleanWhenRead(const Data& reread, Removes removes) {
    return std::none_of(reread.begin(), reread.end(), removes);
}

// Runs `work` with every exiv2 failure turned into an unreadable block.
template <class Work> FilteredBlock guarded(Work work) {
    prepareExiv2();
    try {
        return work();
    } catch (const std::exception&) {
        return unreadable();
    } catch (...) {
        return unreadable();
    }
}

} // namespace

FilteredBlock MetadataFilter::exif(std::span<const std::uint8_t> tiff, StripLevel level, bool keepImageTags) {
    if (level == StripLevel::None)
        return {};
    // The walk checks what exiv2 would otherwise trust.
    if (tiff.size() > UINT32_MAX || !ExifStructure::parse(tiff))
        return unreadable();
    return guarded([&]() -> FilteredBlock {
        Exiv2::ExifData data;
        const Exiv2::ByteOrder order =
            Exiv2::ExifParser::decode(data, tiff.data(), static_cast<std::uint32_t>(tiff.size()));
        if (order == Exiv2::invalidByteOrder)
            return unreadable();
        const bool changed = eraseIf(
            data, [level, keepImageTags](const Exiv2::Exifdatum& d) { return removesExif(d, level, keepImageTags); });
        if (!changed)
            return {};
        if (data.empty())
            return {Outcome::Removed, {}};
        std::vector<std::uint8_t> inPlace(tiff.begin(), tiff.end());
        Exiv2::Blob blob;
        const Exiv2::WriteMethod method = Exiv2::ExifParser::encode(
            blob, inPlace.data(), static_cast<std::uint32_t>(inPlace.size()), order, data);
        std::vector<std::uint8_t> out = method == Exiv2::wmIntrusive ? std::vector<std::uint8_t>(blob.begin(), blob.end())
                                                                      : std::move(inPlace);
        if (out.empty())
            return {Outcome::Removed, {}};
        Exiv2::ExifData reread;
        if (out.size() > UINT32_MAX || !ExifStructure::parse(out) ||
            Exiv2::ExifParser::decode(reread, out.data(), static_cast<std::uint32_t>(out.size())) ==
                Exiv2::invalidByteOrder ||
            !cleanWhenRead(reread, [level, keepImageTags](const Exiv2::Exifdatum& d) {
                return removesExif(d, level, keepImageTags);
            }))
            return unreadable();
        return {Outcome::Rewritten, std::move(out)};
    });
}

FilteredBlock MetadataFilter::xmp(std::span<const std::uint8_t> packet, StripLevel level) {
    if (level == StripLevel::None)
        return {};
    return guarded([&]() -> FilteredBlock {
        const std::string text(packet.begin(), packet.end());
        if (XmpNamespaces::rebindsStandardPrefix(text))
            return unreadable();
        Exiv2::XmpData data;
        if (Exiv2::XmpParser::decode(data, text) != 0)
            return unreadable();
        const bool changed = eraseIf(data, [level](const Exiv2::Xmpdatum& d) { return removesXmp(d, level); });
        if (!changed)
            return {};
        if (data.empty())
            return {Outcome::Removed, {}};
        std::string out;
        if (Exiv2::XmpParser::encode(out, data, Exiv2::XmpParser::useCompactFormat) != 0 || out.empty())
            return unreadable();
        Exiv2::XmpData reread;
        if (Exiv2::XmpParser::decode(reread, out) != 0 ||
            !cleanWhenRead(reread, [level](const Exiv2::Xmpdatum& d) { return removesXmp(d, level); }))
            return unreadable();
        return {Outcome::Rewritten, std::vector<std::uint8_t>(out.begin(), out.end())};
    });
}

FilteredBlock MetadataFilter::iptc(std::span<const std::uint8_t> datasets, StripLevel level) {
    if (level == StripLevel::None)
        return {};
    return guarded([&]() -> FilteredBlock {
        bool changed = false;
        const auto data = filteredIptc(datasets, level, changed);
        if (!data)
            return unreadable();
        if (!changed)
            return {};
        if (data->empty())
            return {Outcome::Removed, {}};
        const Exiv2::DataBuf out = Exiv2::IptcParser::encode(*data);
        bool again = false;
        if (!filteredIptc({out.pData_, static_cast<std::size_t>(out.size_)}, level, again) || again)
            return unreadable();
        return {Outcome::Rewritten, std::vector<std::uint8_t>(out.pData_, out.pData_ + out.size_)};
    });
}

FilteredBlock MetadataFilter::photoshopResources(std::span<const std::uint8_t> resources, StripLevel level) {
    if (level == StripLevel::None)
        return {};
    // The other resources (print settings, the Photoshop thumbnail, URLs)
    // are no less the user's: with everything they go as well.
    if (level == StripLevel::All)
        return {Outcome::Removed, {}};
    // The resources are walked here: exiv2's own walk reads past the end of
    // blocks it is given.
    const auto list = readResources(resources);
    if (!list)
        return unreadable();
    return guarded([&]() -> FilteredBlock {
        constexpr std::uint16_t kIptcResource = 0x0404;
        std::vector<std::uint8_t> out;
        bool changed = false;
        for (const Resource& r : *list) {
            if (!r.eightBim || r.id != kIptcResource) {
                out.insert(out.end(), resources.begin() + static_cast<std::ptrdiff_t>(r.offset),
                           resources.begin() + static_cast<std::ptrdiff_t>(r.end));
                if (r.padMissing)
                    out.push_back(0);
                continue;
            }
            FilteredBlock f = iptc(r.data, level);
            switch (f.outcome) {
            case Outcome::Unreadable:
                return unreadable();
            case Outcome::Unchanged:
                out.insert(out.end(), resources.begin() + static_cast<std::ptrdiff_t>(r.offset),
                           resources.begin() + static_cast<std::ptrdiff_t>(r.end));
                break;
            case Outcome::Removed:
                changed = true;
                break;
            case Outcome::Rewritten:
                appendResource(out, r, f.bytes);
                changed = true;
                break;
            }
        }
        if (!changed)
            return {};
        if (out.empty())
            return {Outcome::Removed, {}};
        return {Outcome::Rewritten, std::move(out)};
    });
}

} // namespace imaging
