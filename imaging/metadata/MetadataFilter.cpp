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

// True when `resources` is a well-formed run of Photoshop image resources:
// a signature, an ID, a padded Pascal name and a padded data block each,
// up to the end (zeros after the last allowed). exiv2 walks them trusting
// their lengths.
bool wellFormedResources(std::span<const std::uint8_t> resources) {
    std::size_t pos = 0;
    const std::size_t size = resources.size();
    while (pos < size) {
        if (std::all_of(resources.begin() + static_cast<std::ptrdiff_t>(pos), resources.end(),
                        [](std::uint8_t b) { return b == 0; }))
            return true;
        if (size - pos < 4 + 2 + 2)
            return false;
        const std::string_view signature(reinterpret_cast<const char*>(resources.data() + pos), 4);
        if (signature != "8BIM" && signature != "AgHg" && signature != "PHUT" && signature != "DCSR" &&
            signature != "MeSa")
            return false;
        pos += 6;
        const std::size_t name = 1 + resources[pos];
        pos += name + (name % 2);
        if (pos > size || size - pos < 4)
            return false;
        const std::size_t length = (std::size_t{resources[pos]} << 24) | (std::size_t{resources[pos + 1]} << 16) |
                                   (std::size_t{resources[pos + 2]} << 8) | resources[pos + 3];
        pos += 4;
        if (length > size - pos)
            return false;
        pos += length + (length % 2);
    }
    return pos == size || pos == size + 1;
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
    if (!wellFormedResources(resources))
        return unreadable();
    return guarded([&]() -> FilteredBlock {
        const Exiv2::byte* record = nullptr;
        std::uint32_t headerSize = 0;
        std::uint32_t dataSize = 0;
        const int found = Exiv2::Photoshop::locateIptcIrb(resources.data(), static_cast<long>(resources.size()),
                                                          &record, &headerSize, &dataSize);
        if (found == 3)
            return {}; // no IPTC among the resources
        if (found != 0 || !record)
            return unreadable();
        bool changed = false;
        const auto data = filteredIptc({record + headerSize, dataSize}, level, changed);
        if (!data)
            return unreadable();
        if (!changed)
            return {};
        const Exiv2::DataBuf out =
            Exiv2::Photoshop::setIptcIrb(resources.data(), static_cast<long>(resources.size()), *data);
        if (out.size_ <= 0)
            return {Outcome::Removed, {}};
        std::vector<std::uint8_t> rewritten(out.pData_, out.pData_ + out.size_);
        if (!wellFormedResources(rewritten))
            return unreadable();
        const Exiv2::byte* newRecord = nullptr;
        const int again = Exiv2::Photoshop::locateIptcIrb(rewritten.data(), static_cast<long>(rewritten.size()),
                                                          &newRecord, &headerSize, &dataSize);
        bool left = false;
        if (again == 0 && (!newRecord || !filteredIptc({newRecord + headerSize, dataSize}, level, left) || left))
            return unreadable();
        if (again != 0 && again != 3)
            return unreadable();
        return {Outcome::Rewritten, std::move(rewritten)};
    });
}

} // namespace imaging
