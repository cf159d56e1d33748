/*
 * Builds small TIFF blocks in memory and checks what ExifStructure::parse makes of them. The Tiff
 * builder appends fields in the chosen byte order, and each test hands its bytes to parse, which
 * yields nothing for an unusable block or a structure whose entries can be listed or searched by
 * tag and IFD mask. Offsets inside the blocks are written by hand, so adding or removing an entry
 * shifts every directory behind it.
 */
#include "imaging/exif/ExifStructure.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using imaging::ExifStructure;

namespace {

// A tiny TIFF builder: little- or big-endian 16 and 32-bit fields.
struct Tiff {
    bool big;
    std::vector<std::uint8_t> bytes;
    explicit Tiff(bool bigEndian) : big(bigEndian) {
        bytes = big ? std::vector<std::uint8_t>{'M', 'M', 0, 42} : std::vector<std::uint8_t>{'I', 'I', 42, 0};
    }
    Tiff& u16(unsigned v) {
        const std::uint8_t a = static_cast<std::uint8_t>(v >> 8), b = static_cast<std::uint8_t>(v);
        bytes.insert(bytes.end(), big ? std::initializer_list<std::uint8_t>{a, b}
                                      : std::initializer_list<std::uint8_t>{b, a});
        return *this;
    }
    // Both halves go through u16, which orders the bytes; only the order of the halves is chosen
    // here. 8 becomes 00 00 00 08 or 08 00 00 00.
    Tiff& u32(std::uint32_t v) { return big ? u16(v >> 16).u16(v & 0xFFFF) : u16(v & 0xFFFF).u16(v >> 16); }
    // Appends the 12 bytes of a directory entry. The value is written as one 32-bit field, so a
    // big-endian 16-bit value must be shifted into the upper half by the caller.
    Tiff& entry(unsigned tag, unsigned type, std::uint32_t count, std::uint32_t value) {
        return u16(tag).u16(type).u32(count).u32(value);
    }
};

TEST(ExifStructureTest, WalksEveryStandardIfdInBothByteOrders) {
    for (bool big : {false, true}) {
        Tiff t(big);
        // IFD0 at 8: orientation, EXIF pointer, GPS pointer, then IFD1.
        t.u32(8)
            .u16(3)
            .entry(274, 3, 1, big ? 6u << 16 : 6u)
            .entry(0x8769, 4, 1, 50)
            .entry(0x8825, 4, 1, 68)
            .u32(86);
        // 8 header bytes, a 2-byte count, 3 x 12 bytes of entries and a 4-byte next pointer make
        // 50, the offset given to the EXIF pointer. Each one-entry directory then takes 18 bytes:
        // GPS at 68, IFD1 at 86.
        ASSERT_EQ(t.bytes.size(), 50u);
        t.u16(1).entry(0x8827, 3, 1, 200).u32(0); // EXIF IFD: ISO
        t.u16(1).entry(1, 2, 2, 0).u32(0);        // GPS: latitude ref
        ASSERT_EQ(t.bytes.size(), 86u);
        t.u16(1).entry(0x0103, 3, 1, 6).u32(0); // IFD1: compression
        const auto s = ExifStructure::parse(t.bytes);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->bigEndian(), big);
        EXPECT_EQ(s->entries().size(), 6u);
        const auto* orientation = s->find(274, imaging::kExifIfd0);
        ASSERT_TRUE(orientation);
        // The offset is that of the entry itself: IFD0 at 8 plus its 2-byte count.
        EXPECT_EQ(orientation->offset, 10u);
        EXPECT_EQ(orientation->type, 3);
        EXPECT_EQ(orientation->count, 1u);
        ASSERT_TRUE(s->find(0x8827, imaging::kExifIfdExif));
        EXPECT_FALSE(s->find(0x8827, imaging::kExifIfd0 | imaging::kExifIfdGps));
        EXPECT_TRUE(s->find(1, imaging::kExifIfdGps));
        EXPECT_EQ(s->find(0x0103, 31)->ifd, imaging::kExifIfd1);
        EXPECT_FALSE(s->find(274, imaging::kExifIfdOther));
    }
}

// A block is usable once IFD0 can be read; later damage only ends the walk. In Loops the two
// entries at offset 8 are read as IFD0, EXIF, GPS and IFD1, which gives 8.
TEST(ExifStructureTest, HostileStructuresEndTheWalkSafely) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool usable;
        std::size_t entries;
    };
    std::vector<Case> cases;
    cases.push_back({"Empty", {}, false, 0});
    cases.push_back({"BadMagic", Tiff(false).u32(8).bytes, false, 0});
    {
        Tiff t(false);
        t.bytes[2] = 43;
        t.u32(8).u16(0).u32(0);
        cases.push_back({"Not42", t.bytes, false, 0});
    }
    cases.push_back({"Ifd0PastTheEnd", Tiff(false).u32(4000).bytes, false, 0});
    cases.push_back({"Ifd0InsideTheHeader", Tiff(true).u32(2).u16(0).bytes, false, 0});
    cases.push_back({"CountPastTheEnd", Tiff(false).u32(8).u16(3).entry(274, 3, 1, 1).bytes, false, 0});
    cases.push_back({"HugeCount", Tiff(true).u32(8).u16(0xFFFF).entry(274, 3, 1, 1).bytes, false, 0});
    cases.push_back({"EmptyIfd0", Tiff(false).u32(8).u16(0).u32(0).bytes, true, 0});
    // Every pointer leads back to IFD0: each IFD is still read only once.
    cases.push_back({"Loops",
                     Tiff(false).u32(8).u16(2).entry(0x8769, 4, 1, 8).entry(0x8825, 4, 1, 8).u32(8).bytes,
                     true, 8});
    // 0xFFFFFFF0 plus an 18-byte directory wraps to 2 in 32 bits, so a bounds check by such a sum
    // would let it pass.
    cases.push_back({"SubIfdPastTheEnd",
                     Tiff(false).u32(8).u16(1).entry(0x8769, 4, 1, 0xFFFFFFF0u).u32(0).bytes, true, 1});
    cases.push_back({"NextIfdPointerMissing", Tiff(false).u32(8).u16(1).entry(274, 3, 1, 1).bytes, true, 1});
    for (const Case& c : cases) {
        const auto s = ExifStructure::parse(c.bytes);
        EXPECT_EQ(s.has_value(), c.usable) << c.name;
        if (s) {
            EXPECT_EQ(s->entries().size(), c.entries) << c.name;
        }
    }
}

TEST(ExifStructureTest, TypeSizesFollowTheTiffTable) {
    // Indexed by type number; 0 marks types without a known size.
    const unsigned expected[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 0, 0};
    for (std::uint16_t type = 0; type < std::size(expected); ++type)
        EXPECT_EQ(ExifStructure::typeSize(type), expected[type]) << type;
    EXPECT_EQ(ExifStructure::typeSize(0xFFFF), 0u);
}

} // namespace
