/*
 * Walks the directories of a TIFF structure breadth first and collects their entries in one flat
 * list, each marked with its IFD. Parsing starts at IFD0, and pointer tags and the link after
 * IFD0's table queue the others. Damage to IFD0 fails the parse, while damage to another IFD only
 * loses that one. find then searches the list by IFD priority.
 */
#include "imaging/exif/ExifStructure.h"

#include <array>
#include <new>

namespace imaging {

namespace {

constexpr std::uint16_t kExifPointer = 0x8769;
constexpr std::uint16_t kGpsPointer = 0x8825;
constexpr std::uint16_t kInteropPointer = 0xA005;

// Reads integers in the block's byte order. u16 and u32 do not check bounds, so has must have
// covered the range first.
class Bytes {
public:
    Bytes(std::span<const std::uint8_t> data, bool big) : data_(data), big_(big) {}
    // Subtracts instead of adding, so that at + n cannot wrap. With 10 bytes, at 8 and n 4 the
    // test is 4 <= 2 and fails.
    bool has(std::size_t at, std::size_t n) const { return at <= data_.size() && n <= data_.size() - at; }
    std::uint16_t u16(std::size_t at) const {
        return big_ ? static_cast<std::uint16_t>(data_[at] << 8 | data_[at + 1])
                    : static_cast<std::uint16_t>(data_[at + 1] << 8 | data_[at]);
    }
    std::uint32_t u32(std::size_t at) const {
        const std::uint32_t a = data_[at], b = data_[at + 1], c = data_[at + 2], d = data_[at + 3];
        return big_ ? (a << 24 | b << 16 | c << 8 | d) : (d << 24 | c << 16 | b << 8 | a);
    }

private:
    std::span<const std::uint8_t> data_;
    bool big_;
};

} // namespace

unsigned ExifStructure::typeSize(std::uint16_t type) {
    // Indexed by the TIFF type number: SHORT, 3, gives 2 bytes and RATIONAL, 5, gives 8.
    static constexpr std::array<unsigned, 13> kSizes{0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8};
    return type < kSizes.size() ? kSizes[type] : 0;
}

std::optional<ExifStructure> ExifStructure::parse(std::span<const std::uint8_t> tiff) {
    if (tiff.size() < 8)
        return std::nullopt;
    ExifStructure result;
    if (tiff[0] == 'I' && tiff[1] == 'I')
        result.bigEndian_ = false;
    else if (tiff[0] == 'M' && tiff[1] == 'M')
        result.bigEndian_ = true;
    else
        return std::nullopt;
    const Bytes bytes(tiff, result.bigEndian_);
    if (bytes.u16(2) != 42)
        return std::nullopt;

    struct Pending {
        std::size_t offset;
        unsigned ifd;
    };
    // At most one IFD of each kind: this bounds the walk whatever the
    // offsets say, loops included.
    std::array<Pending, 5> pending{};
    std::size_t pendingCount = 0;
    unsigned queued = 0;
    // An IFD kind is marked once queued, even if its offset later proves bad, so a second pointer
    // of that kind is ignored. Five kinds can therefore never overfill the array.
    auto enqueue = [&](std::size_t offset, unsigned ifd) {
        if ((queued & ifd) == 0 && offset >= 8) {
            queued |= ifd;
            pending[pendingCount++] = {offset, ifd};
        }
    };
    // Tested separately because enqueue would drop such an offset silently and the parse would
    // succeed with no entries.
    if (bytes.u32(4) < 8)
        return std::nullopt; // IFD0 inside the header
    enqueue(bytes.u32(4), kExifIfd0);
    try {
        // pendingCount grows while the loop runs, as entries queue further IFDs.
        for (std::size_t next = 0; next < pendingCount; ++next) {
            const Pending p = pending[next];
            if (!bytes.has(p.offset, 2)) {
                if (p.ifd == kExifIfd0)
                    return std::nullopt;
                continue;
            }
            const std::size_t count = bytes.u16(p.offset);
            const std::size_t table = p.offset + 2;
            // The whole table must fit before an entry is taken: a count of 3 needs 36 bytes. The
            // 16-bit count keeps the product small.
            if (!bytes.has(table, count * 12)) {
                if (p.ifd == kExifIfd0)
                    return std::nullopt;
                continue;
            }
            for (std::size_t i = 0; i < count; ++i) {
                const std::size_t at = table + i * 12;
                // The last field is kept raw. A value over four bytes is stored elsewhere, and
                // that offset is not checked here; a big-endian SHORT 6 stored inline reads as
                // 0x00060000.
                ExifEntry e{at,   bytes.u16(at), bytes.u16(at + 2), bytes.u32(at + 4), bytes.u32(at + 8),
                            p.ifd};
                result.entries_.push_back(e);
                if (p.ifd == kExifIfd0 && e.tag == kExifPointer)
                    enqueue(e.valueOrOffset, kExifIfdExif);
                else if (p.ifd == kExifIfd0 && e.tag == kGpsPointer)
                    enqueue(e.valueOrOffset, kExifIfdGps);
                else if (p.ifd == kExifIfdExif && e.tag == kInteropPointer)
                    enqueue(e.valueOrOffset, kExifIfdInterop);
            }
            const std::size_t link = table + count * 12;
            // Only IFD0's link is followed. A block that ends before the link is still accepted,
            // just without IFD1.
            if (p.ifd == kExifIfd0 && bytes.has(link, 4) && bytes.u32(link) != 0)
                enqueue(bytes.u32(link), kExifIfd1);
        }
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
    return result;
}

// The pointer refers into this structure's own list, so it must not outlive the structure.
const ExifEntry* ExifStructure::find(std::uint16_t tag, unsigned ifdMask) const {
    for (unsigned ifd : {kExifIfd0, kExifIfdExif, kExifIfdGps, kExifIfdInterop, kExifIfd1}) {
        if ((ifdMask & ifd) == 0)
            continue;
        for (const ExifEntry& e : entries_)
            if (e.ifd == ifd && e.tag == tag)
                return &e;
    }
    return nullptr;
}

} // namespace imaging
