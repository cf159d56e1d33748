/*
 * Takes IPTC datasets out of Photoshop resource blocks and wraps them in new ones through exiv2.
 * The functions share no state of their own; each prepares the library before using it and turns
 * exiv2's errors and exceptions into an empty result or false. fromPhotoshop() joins raw bytes and
 * lets valid() decode them as a check, while toPhotoshop() decodes the datasets and builds the
 * block from them.
 */
#include "imaging/metadata/IptcBlock.h"

#include "imaging/exif/ExifContent.h"

#include <exception>
#include <exiv2/iptc.hpp>
#include <exiv2/jpgimage.hpp>

namespace imaging {

std::vector<std::uint8_t> IptcBlock::fromPhotoshop(std::span<const std::uint8_t> irb) {
    ExifContent::prepareLibrary();
    std::vector<std::uint8_t> iptc;
    try {
        // A block may hold the IPTC resource more than once (split by
        // writers that keep each under 32 KB); the parts belong together.
        const Exiv2::byte* at = irb.data();
        long left = static_cast<long>(irb.size());
        while (left > 0) {
            const Exiv2::byte* record = nullptr;
            std::uint32_t header = 0;
            std::uint32_t size = 0;
            if (Exiv2::Photoshop::locateIptcIrb(at, left, &record, &header, &size) != 0 || !record)
                break;
            const std::size_t offset = static_cast<std::size_t>(record - irb.data());
            // A resource that claims more bytes than the block has ends the search; the parts
            // collected before it are kept.
            if (offset + header + size > irb.size())
                break;
            iptc.insert(iptc.end(), record + header, record + header + size);
            // Resource data is padded to an even length: 5 bytes of data behind a 12-byte header
            // at offset 0 put the next resource at 18.
            const std::size_t next = offset + header + size + (size & 1);
            if (next >= irb.size())
                break;
            at = irb.data() + next;
            left = static_cast<long>(irb.size() - next);
        }
    } catch (const std::exception&) {
        return {};
    }
    // Checked after joining, because the parts are meant to be read as one run of datasets.
    return valid(iptc) ? iptc : std::vector<std::uint8_t>{};
}

std::vector<std::uint8_t> IptcBlock::toPhotoshop(std::span<const std::uint8_t> iptc) {
    ExifContent::prepareLibrary();
    try {
        Exiv2::IptcData datasets;
        if (iptc.empty() ||
            Exiv2::IptcParser::decode(datasets, iptc.data(), static_cast<std::uint32_t>(iptc.size())) != 0 ||
            datasets.empty())
            return {};
        // Passing no old block means there is nothing to merge with.
        const Exiv2::DataBuf block = Exiv2::Photoshop::setIptcIrb(nullptr, 0, datasets);
        if (!block.pData_ || block.size_ <= 0)
            return {};
        return {block.pData_, block.pData_ + block.size_};
    } catch (const std::exception&) {
        return {};
    }
}

bool IptcBlock::valid(std::span<const std::uint8_t> iptc) {
    if (iptc.empty())
        return false;
    ExifContent::prepareLibrary();
    try {
        Exiv2::IptcData datasets;
        // A decode without an error is not enough; at least one dataset must come out of it.
        return Exiv2::IptcParser::decode(datasets, iptc.data(), static_cast<std::uint32_t>(iptc.size())) ==
                   0 &&
               !datasets.empty();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace imaging
