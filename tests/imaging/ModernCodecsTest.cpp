// WebP, HEIC and AVIF: reading (pixels, alpha, container turns, colour
// profiles, EXIF, animation), writing (WebP lossy and lossless, AVIF, the
// profile carried), and what damaged or oversized files do.

#include "CodecTestSupport.h"
#include "IccFixtures.h"
#include "ModernFixtures.h"
#include "TempDir.h"
#include "imaging/IS40Exif.h"
#include "imaging/IS40Files.h"
#include "imaging/MemoryBudget.h"
#include "imaging/codecs/AvifWriter.h"
#include "imaging/codecs/FormatDetection.h"
#include "imaging/codecs/HeifReader.h"
#include "imaging/codecs/WebpReader.h"
#include "imaging/colour/IccProfile.h"
#include "imaging/codecs/WebpWriter.h"
#include "imaging/colour/ColourTransform.h"
#include "imaging/exif/ExifReader.h"

#include <array>
#include <cmath>
#include <gtest/gtest.h>

using namespace codec_test;
using namespace modern_fixtures;
using imaging::Error;
using imaging::Image;
using testing_support::TempDir;

namespace {

// Every sample gets the same value, so red, green and blue are equal in each pixel. Tests that
// need a colour start from grey(w, h, 0) and raise one channel: setting each third byte to 255
// turns black into red.
Image grey(int w, int h, std::uint8_t v) {
    Image img = Image::rgb(w, h);
    std::fill(img.pixels.begin(), img.pixels.end(), v);
    return img;
}

// Only the codec is changed; the other options keep the defaults under which encodeHeif makes a
// HEIC file.
HeifOptions avif() {
    HeifOptions o;
    o.codec = heif_compression_AV1;
    return o;
}

// An empty result means the read failed, and the reason is then in imaging::lastError(), which the
// failure tests look at straight after the call.
std::optional<Image> readHeif(const Bytes& b) {
    return imaging::HeifReader::read(imaging::MemoryInput(b));
}

// ---- detection ----------------------------------------------------------

TEST(ModernFormatDetection, KnowsEachFormatByItsBytes) {
    const Image img = makeQuadrants(16, 16);
    EXPECT_EQ(imaging::FormatDetection::guess(encodeWebp(img, 80)), imaging::kFormatWebp) << "lossy (VP8)";
    EXPECT_EQ(imaging::FormatDetection::guess(encodeWebp(img, 100)), imaging::kFormatWebp)
        << "lossless (VP8L)";
    EXPECT_EQ(imaging::FormatDetection::guess(withChunk(encodeWebp(img, 80), "EXIF", makeExifTiff(1))),
              imaging::kFormatWebp)
        << "extended (VP8X)";
    EXPECT_EQ(imaging::FormatDetection::guess(encodeHeif(img)), imaging::kFormatHeic);
    EXPECT_EQ(imaging::FormatDetection::guess(encodeHeif(img, avif())), imaging::kFormatAvif);
}

TEST(ModernFormatDetection, BrandsOfTheFtypBoxDecide) {
    struct Case {
        const char* major;
        std::vector<std::string> compatible;
        imaging::FormatCode expected;
    };
    // The major brand alone does not settle it. "mif1" names only the general container, so it
    // counts as AVIF when "avif" is among the compatible brands and as HEIC otherwise, even with
    // no compatible brand at all. Containers of the same box structure but with other brands, such
    // as "isom" and "qt  ", must stay unknown.
    const Case cases[] = {
        {"heic", {"mif1", "heic"}, imaging::kFormatHeic},
        {"heix", {}, imaging::kFormatHeic},
        {"mif1", {"heic"}, imaging::kFormatHeic},
        {"msf1", {"hevc"}, imaging::kFormatHeic},
        {"mif1", {}, imaging::kFormatHeic},
        {"avif", {"mif1", "miaf"}, imaging::kFormatAvif},
        {"mif1", {"miaf", "avif"}, imaging::kFormatAvif},
        {"avis", {"msf1"}, imaging::kFormatAvif},
        {"isom", {"mp42"}, imaging::kFormatUnknown},
        {"qt  ", {}, imaging::kFormatUnknown},
    };
    for (const Case& c : cases) {
        // The box length counts its own header: 4 bytes of size, 4 of type, 4 of major brand and 4
        // of minor version, then 4 for each compatible brand. Two brands give 16 + 8 = 24. With at
        // most two brands in the table the length fits the single low byte written below.
        const std::uint32_t size = static_cast<std::uint32_t>(16 + 4 * c.compatible.size());
        Bytes b = {0, 0, 0, static_cast<std::uint8_t>(size), 'f', 't', 'y', 'p'};
        b.insert(b.end(), c.major, c.major + 4);
        // Four zero bytes of minor version have to stand here, or the first compatible brand would
        // be taken for the version.
        b.insert(b.end(), 4, 0);
        for (const std::string& brand : c.compatible)
            b.insert(b.end(), brand.begin(), brand.end());
        // The zeros lie beyond the length the box declares, so they are not part of its list of
        // brands.
        b.resize(64, 0); // the meta box would follow
        EXPECT_EQ(imaging::FormatDetection::guess(b), c.expected) << c.major;
    }
    const std::string riffWave = "RIFF\x24\0\0\0WAVEfmt ";
    EXPECT_EQ(imaging::FormatDetection::guess(Bytes(riffWave.begin(), riffWave.end())),
              imaging::kFormatUnknown);
}

// ---- WebP ---------------------------------------------------------------

std::uint32_t codec_le32(const std::uint8_t* p) {
    // Reads four bytes with the lowest first: 01 02 03 04 gives 0x04030201. Each byte is widened
    // to 32 unsigned bits before the shift, because a plain byte would become a signed int and a
    // top byte of 0x80 or more would run into its sign bit. Four bytes must be readable at p.
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

TEST(WebpCodec, LosslessRoundTripKeepsEveryPixel) {
    // The sizes are chosen for their edges: a single pixel, and widths whose rows of 9, 3 and 51
    // bytes are not multiples of four, so a mistake in row padding would shift the pixels.
    for (const auto& [w, h] : {std::pair{3, 2}, {1, 1}, {17, 9}}) {
        const Image img = makePattern(w, h);
        auto dest = imaging::Dest::openMemory();
        // Quality 100 selects lossless coding, which is why the comparison below allows no
        // difference at all.
        ASSERT_GT(imaging::WebpWriter::write(*dest, img, 100), 0u);
        const auto back = imaging::WebpReader::read(dest->memory());
        ASSERT_TRUE(back) << imaging::errorMessage(imaging::lastError());
        EXPECT_TRUE(samePixels(*back, img)) << w << "x" << h;
    }
}

TEST(WebpCodec, LossyFollowsTheQuality) {
    const Image img = makeGradient(64, 48);
    auto low = imaging::Dest::openMemory();
    auto high = imaging::Dest::openMemory();
    ASSERT_GT(imaging::WebpWriter::write(*low, img, 25), 0u);
    ASSERT_GT(imaging::WebpWriter::write(*high, img, 90), 0u);
    // The same picture is written twice, so the size can differ only through the quality. This
    // fails if the writer ignores its quality argument.
    EXPECT_LT(low->size(), high->size());
    const auto back = imaging::WebpReader::read(high->memory());
    ASSERT_TRUE(back);
    EXPECT_TRUE(samePixels(*back, img, 12)) << "lossy, but the same picture";
}

TEST(WebpCodec, AlphaIsLaidOverWhite) {
    const Image img = grey(3, 2, 0);
    // The alpha runs row by row, so both rows hold 0, 255, 128 and each column has one alpha
    // value.
    const std::vector<std::uint8_t> alpha = {0, 255, 128, 0, 255, 128};
    const auto back = imaging::WebpReader::read(encodeWebp(img, 100, alpha));
    ASSERT_TRUE(back);
    // Black over white leaves 255 - alpha: alpha 0 gives 255, alpha 255 gives 0 and alpha 128
    // gives 127. The file is lossless, so the values must match exactly.
    const std::uint8_t expected[] = {255, 0, 127};
    for (int x = 0; x < 3; ++x)
        for (int y = 0; y < 2; ++y)
            EXPECT_EQ(back->row(y)[3 * x], expected[x]) << x << "," << y;
}

TEST(WebpCodec, AnAnimationGivesItsFirstFrame) {
    const Image red = grey(8, 6, 0);
    // Raising the red sample of all 48 pixels makes the first frame pure red, while the second is
    // an even grey of 90. A reader that returned the later frame, or a mix of the two, would fail
    // the exact comparison.
    Image first = red;
    for (int i = 0; i < 8 * 6; ++i)
        first.pixels[static_cast<std::size_t>(3 * i)] = 255;
    const auto back = imaging::WebpReader::read(encodeAnimation(first, grey(8, 6, 90)));
    ASSERT_TRUE(back) << imaging::errorMessage(imaging::lastError());
    EXPECT_TRUE(samePixels(*back, first));
}

TEST(WebpCodec, ProfileAndExifChunksAreFound) {
    const auto profile = icc_fixtures::makeProfile("Wide gamut");
    const Image img = makePattern(5, 4);
    // Both chunks go into one file, so finding one must not depend on the other being absent.
    Bytes file = withChunk(withChunk(encodeWebp(img, 80), "ICCP", profile), "EXIF", makeExifTiff(6));
    const auto back = imaging::WebpReader::read(file);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->iccProfile, profile);
    EXPECT_EQ(imaging::WebpReader::exif(imaging::MemoryInput(file)), makeExifTiff(6));

    // Some writers put "Exif\0\0" before the TIFF header.
    Bytes prefixed = {'E', 'x', 'i', 'f', 0, 0};
    const Bytes tiff = makeExifTiff(3);
    prefixed.insert(prefixed.end(), tiff.begin(), tiff.end());
    // The six bytes of prefix must be gone from the result, since offsets inside a TIFF block
    // count from its own header.
    EXPECT_EQ(
        imaging::WebpReader::exif(imaging::MemoryInput(withChunk(encodeWebp(img, 80), "EXIF", prefixed))),
        tiff);
}

TEST(WebpCodec, WriterEmbedsTheProfileAndExif) {
    const std::vector<std::uint8_t> tiff = makeExifTiff(3);
    for (const bool withProfile : {true, false}) {
        SCOPED_TRACE(withProfile ? "with a profile" : "EXIF alone");
        Image img = makePattern(6, 4);
        if (withProfile)
            img.iccProfile = icc_fixtures::makeProfile("Display P3");
        // Together with the outer loop this covers all four combinations of profile and EXIF,
        // including the one with neither.
        for (const auto& exif : {std::vector<std::uint8_t>{}, tiff}) {
            auto dest = imaging::Dest::openMemory();
            ASSERT_GT(imaging::WebpWriter::write(*dest, img, 75, exif), 0u);
            const imaging::MemoryInput file(dest->memory());
            // Without a profile img.iccProfile is empty, so the same line also checks that no
            // profile data is found in a file written without one. The EXIF check below works the
            // same way for the empty block.
            EXPECT_EQ(imaging::WebpReader::chunk(file, "ICCP"), img.iccProfile);
            EXPECT_EQ(imaging::WebpReader::exif(file), exif);
            const auto back = imaging::WebpReader::read(dest->memory());
            ASSERT_TRUE(back);
            EXPECT_EQ(back->iccProfile, img.iccProfile);
        }
    }
}

// ---- HEIF ---------------------------------------------------------------

struct HeifCodec {
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must differ between the parameters.
    const char* name;
    heif_compression_format codec;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the same namespace as HeifCodec. Without it, messages would show the struct as raw bytes.
void PrintTo(const HeifCodec& c, std::ostream* os) {
    *os << c.name;
}

// Runs each TEST_P once for HEVC and once for AV1. The fixture ties the two together: SetUp
// decides whether the codec can be tested at all, and options() hands the same codec to the
// encoder.
class HeifReading : public ::testing::TestWithParam<HeifCodec> {
protected:
    // A libheif build may come without one of the encoders. Skipping in SetUp keeps the test body
    // from running, so a missing encoder is reported as a skip and not as a failure.
    void SetUp() override {
        if (!heif_have_encoder_for_format(GetParam().codec))
            GTEST_SKIP() << "libheif has no encoder for " << GetParam().name;
    }
    // Tests must start from these options rather than from a plain HeifOptions, or the AV1 run
    // would quietly encode with the default codec.
    HeifOptions options() const {
        HeifOptions o;
        o.codec = GetParam().codec;
        return o;
    }
};

TEST_P(HeifReading, PixelsAreThePictureEncoded) {
    const Image img = makeGradient(40, 24);
    const Bytes file = encodeHeif(img, options());
    ASSERT_FALSE(file.empty());
    const auto got = readHeif(file);
    ASSERT_TRUE(got) << imaging::errorMessage(imaging::lastError());
    EXPECT_TRUE(samePixels(*got, img, 16)) << "the picture encoded, within lossy coding";
    EXPECT_TRUE(got->iccProfile.empty()) << "sRGB needs no profile";
}

TEST_P(HeifReading, ContainerTurnsAreApplied) {
    // Stored as made, shown turned: the reader must give what is shown.
    struct Turn {
        heif_orientation orientation;
        int shownWidth;
        // Quadrants count row by row: 0 top left, 1 top right, 2 bottom left, 3 bottom right. A
        // quarter turn clockwise brings the bottom left to the top left, hence 2 for rotate_90_cw.
        int quadrantAtTopLeft; ///< which stored quadrant is shown at the top left
    };
    for (const Turn t :
         {Turn{heif_orientation_rotate_90_cw, 32, 2}, Turn{heif_orientation_rotate_180, 64, 3},
          Turn{heif_orientation_rotate_270_cw, 32, 1}, Turn{heif_orientation_flip_horizontally, 64, 1}}) {
        HeifOptions o = options();
        o.orientation = t.orientation;
        // The sides differ so that a quarter turn shows in the width: 64 x 32 becomes 32 wide.
        // Width alone cannot tell 90 from 270 degrees, or a half turn from a flip, so the quadrant
        // is checked as well.
        const Image stored = makeQuadrants(64, 32);
        const auto got = readHeif(encodeHeif(stored, o));
        ASSERT_TRUE(got) << t.orientation;
        EXPECT_EQ(got->width, t.shownWidth) << t.orientation;
        // Colours are taken at the quadrant's centre, away from the edges where lossy coding mixes
        // neighbours.
        const std::uint8_t* want = quadrantCentre(stored, t.quadrantAtTopLeft);
        const std::uint8_t* have = quadrantCentre(*got, 0);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(have[c], want[c], 24) << "orientation " << t.orientation << " channel " << c;
    }
}

TEST_P(HeifReading, AlphaIsLaidOverWhite) {
    HeifOptions o = options();
    o.alpha.assign(16 * 16, 0);
    // The first 8 rows stay transparent and the last 8 become opaque, the split falling at byte 8
    // * 16 = 128.
    std::fill(o.alpha.begin() + 8 * 16, o.alpha.end(), 255);
    const auto got = readHeif(encodeHeif(grey(16, 16, 0), o));
    ASSERT_TRUE(got);
    // Rows 2 and 13 lie well away from the split at row 8, where lossy coding may blur the alpha.
    // The limits of 235 and 20 leave room for coding loss in place of exact 255 and 0.
    EXPECT_GE(got->row(2)[3 * 8], 235) << "transparent rows turn white";
    EXPECT_LE(got->row(13)[3 * 8], 20) << "opaque rows keep their black";
}

TEST_P(HeifReading, TheProfileTravelsWithThePixels) {
    HeifOptions o = options();
    o.iccProfile = icc_fixtures::makeProfile("Display P3");
    const auto got = readHeif(encodeHeif(makePattern(16, 16), o));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->iccProfile, o.iccProfile);

    // One over 4 MB is no real profile: dropped, and the drop noted.
    o.iccProfile = icc_fixtures::makeProfile("Huge", "RGB ", 5u << 20);
    (void)imaging::droppedIccProfileBytes();
    const auto huge = readHeif(encodeHeif(makePattern(16, 16), o));
    // An oversized profile costs the picture only its profile: the read itself must still succeed.
    ASSERT_TRUE(huge);
    EXPECT_TRUE(huge->iccProfile.empty());
    EXPECT_EQ(imaging::droppedIccProfileBytes(), o.iccProfile.size());
}

// libheif reads a box's payload a few bytes at a time; the file must not be
// read that way (a 16 MB colour box took 16 million reads, 13 s a picture).
TEST_P(HeifReading, ALargeBoxIsReadInFewReads) {
    // Passes each call on to a MemoryInput and counts the reads, which shows how the reader
    // fetches data without any timing.
    struct CountingInput final : imaging::ByteInput {
        explicit CountingInput(const Bytes& b) : inner(b) {}
        std::uint64_t size() const override { return inner.size(); }
        long long read(std::uint64_t offset, void* to, std::size_t count) const override {
            ++reads;
            return inner.read(offset, to, count);
        }
        imaging::MemoryInput inner;
        // Mutable because read() is const in the ByteInput interface.
        mutable int reads = 0;
    };
    HeifOptions o = options();
    o.iccProfile = icc_fixtures::makeProfile("Huge", "RGB ", 5u << 20);
    const Bytes file = encodeHeif(makePattern(16, 16), o);
    const CountingInput input(file);
    ASSERT_TRUE(imaging::HeifReader::read(input));
    // Read byte by byte, a box of 5 MB would take more than five million calls. The limit leaves
    // room for small header reads but not for a payload taken in tiny pieces.
    EXPECT_LT(input.reads, 1000);
}

// AVIF files state their colours in an nclx box more often than by a
// profile. (libheif's HEVC path writes no such box, so HEIC is not tried.)
TEST(AvifReading, PrimariesOtherThanSrgbBecomeAProfile) {
    if (!heif_have_encoder_for_format(heif_compression_AV1))
        GTEST_SKIP() << "libheif has no AV1 encoder here";
    HeifOptions o = avif();
    o.primaries = 12; // Display P3 (SMPTE EG 432-1)
    const auto got = readHeif(encodeHeif(makePattern(16, 16), o));
    ASSERT_TRUE(got);
    ASSERT_FALSE(got->iccProfile.empty());
    EXPECT_FALSE(imaging::isSrgbProfile(got->iccProfile));
    // Its green is P3's: far more saturated than sRGB's, so the picture's
    // pure green lands outside sRGB (red clipped to 0, green at full).
    Image green = grey(1, 1, 0);
    // One pixel of full green, tagged with the profile the reader made from the nclx primaries, so
    // the conversion below tests the content of that profile and not just its presence.
    green.pixels[1] = 255;
    green.iccProfile = got->iccProfile;
    ASSERT_TRUE(imaging::convertToSrgb(green));
    // In linear light P3's full green comes to about -0.22 red and 1.04 green in sRGB, which clip
    // to 0 and 255. Had the profile described sRGB, red would be 0 as well, so the isSrgbProfile
    // check above is needed to tell the two apart.
    EXPECT_EQ(green.pixels[0], 0);
    EXPECT_EQ(green.pixels[1], 255);

    o.primaries = 1; // BT.709, sRGB's own
    const auto plain = readHeif(encodeHeif(makePattern(16, 16), o));
    ASSERT_TRUE(plain);
    EXPECT_TRUE(plain->iccProfile.empty());
}

TEST_P(HeifReading, ExifComesWithOrientationOne) {
    HeifOptions o = options();
    // The EXIF block says orientation 6, a quarter turn clockwise, and the container asks for the
    // same turn. The reader already turns the pixels, so a 6 handed on would make a viewer turn
    // them a second time.
    o.exifTiff = makeExifTiff(6);
    o.orientation = heif_orientation_rotate_90_cw;
    const Bytes file = encodeHeif(makeQuadrants(32, 16), o);
    const auto tiff = imaging::HeifReader::exif(imaging::MemoryInput(file));
    ASSERT_FALSE(tiff.empty());
    const auto reader = imaging::ExifReader::fromTiff(tiff);
    ASSERT_TRUE(reader);
    // Tag 274 is the orientation, rewritten from 6 to 1. The camera make (0x010F) and exposure
    // time (0x829A) below must come through that rewriting unchanged.
    EXPECT_EQ(reader->getString(274, imaging::kExifIfdAll), "1");
    EXPECT_EQ(reader->getString(0x010F, imaging::kExifIfdAll), "Lumetra");
    EXPECT_EQ(reader->getString(0x829A, imaging::kExifIfdAll), "1/125");

    // The facade finds it from a file source, as the engine asks.
    TempDir dir;
    // The AVIF run uses the same .heic name, so its contents do not match its extension.
    writeFile(dir.file("photo.heic"), file);
    auto src = imaging::IS40_OpenFileSource(dir.file("photo.heic"));
    ASSERT_TRUE(src);
    const auto viaFacade = imaging::IS40_EXIFCreateReader(*src);
    ASSERT_TRUE(viaFacade);
    EXPECT_EQ(viaFacade->getString(274, imaging::kExifIfdAll), "1");

    // A picture without EXIF gives an empty block.
    EXPECT_TRUE(
        imaging::HeifReader::exif(imaging::MemoryInput(encodeHeif(makePattern(8, 8), options()))).empty());
}

TEST_P(HeifReading, AStreamFarLargerThanTheDeclaredSizeIsRefused) {
    // A few bytes of stream may claim a picture of gigabytes; the reader
    // holds libheif to the size the container declares.
    const Bytes file = encodeHeif(makePattern(512, 384), options());
    // The untouched file must read first, so that the refusal below can only come from the changed
    // size.
    ASSERT_TRUE(readHeif(file));
    Bytes lying = file;
    const std::string_view bytes(reinterpret_cast<const char*>(lying.data()), lying.size());
    // Finds the type field of the first size box. From there, 4 bytes of type and 4 of version and
    // flags put the width at +8 and the height at +12. The numbers are stored highest byte first,
    // so 16 goes into the last byte of each.
    const std::size_t ispe = bytes.find("ispe");
    ASSERT_NE(ispe, std::string_view::npos);
    // version and flags, then width and height as 32-bit numbers: 16 x 16
    for (const std::size_t at : {ispe + 8, ispe + 12})
        lying[at + 3] = 16, lying[at + 2] = lying[at + 1] = lying[at] = 0;
    EXPECT_FALSE(readHeif(lying));
    EXPECT_NE(imaging::lastError(), Error::None);
}

TEST_P(HeifReading, ADeclaredSizeOfNoPixelsIsSaidToBeThat) {
    const Bytes file = encodeHeif(makePattern(64, 48), options());
    // Width 0, height 0, then each alone, in every size box of the file.
    for (const auto& [width, height] : {std::pair{true, true}, std::pair{true, false}, std::pair{false, true}}) {
        Bytes empty = file;
        const std::string_view bytes(reinterpret_cast<const char*>(empty.data()), empty.size());
        // A file may hold more than one size box, for instance for a second image item, so the
        // search goes on after each match. Changing bytes in place does not move the buffer, so
        // the view stays valid while the loop writes.
        for (std::size_t ispe = bytes.find("ispe"); ispe != std::string_view::npos;
             ispe = bytes.find("ispe", ispe + 4)) {
            for (std::size_t i = 0; i < 4; ++i) {
                if (width)
                    empty[ispe + 8 + i] = 0;
                if (height)
                    empty[ispe + 12 + i] = 0;
            }
        }
        EXPECT_FALSE(readHeif(empty));
        // The precise error is required here: a size such as 0 x 48 must be reported as having no
        // pixels, not as general damage.
        EXPECT_EQ(imaging::lastError(), Error::NoPixels) << width << height;
    }
}

TEST_P(HeifReading, DamagedFilesFailCleanly) {
    const Bytes file = encodeHeif(makePattern(40, 24), options());
    ASSERT_FALSE(file.empty());
    // The cuts run from an empty file, through one that ends inside the ftyp box, which needs at
    // least 16 bytes, to one that lacks only its last 20 bytes.
    for (const std::size_t cut : {std::size_t{0}, std::size_t{12}, file.size() / 3, file.size() - 20}) {
        const Bytes part(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_FALSE(readHeif(part)) << "cut at " << cut;
        EXPECT_NE(imaging::lastError(), Error::None);
    }
    // Bytes flipped all through the file: whatever libheif makes of them,
    // the reader returns.
    for (std::size_t step : {7u, 31u, 97u}) {
        Bytes damaged = file;
        // The first 24 bytes are left alone so that the file still begins as a HEIF container and
        // the damage reaches the parser behind that check. XOR with a nonzero value changes every
        // byte it touches, and the steps go from dense to sparse damage.
        for (std::size_t i = 24; i < damaged.size(); i += step)
            damaged[i] ^= 0x5A;
        (void)readHeif(damaged);
    }
}

TEST_P(HeifReading, PicturesOverTheMemoryBudgetAreRefusedBeforeDecoding) {
    // Encoded before the budget is set, so the limit bears on the reader alone.
    const Bytes file = encodeHeif(makePattern(64, 64), options());
    // As RGB the picture takes 64 * 64 * 3 = 12,288 bytes, which would fit into 20,000. The
    // refusal therefore expects the reader to count more than that one copy.
    const imaging::MemoryBudget::Scope budget(20000);
    EXPECT_FALSE(readHeif(file));
    EXPECT_EQ(imaging::lastError(), Error::OverBudget);
}

// The lambda names each run after its codec, giving Codecs/HeifReading.<test>/Heic and /Avif
// instead of bare numbers, so one codec can be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Codecs, HeifReading,
                         ::testing::Values(HeifCodec{"Heic", heif_compression_HEVC},
                                           HeifCodec{"Avif", heif_compression_AV1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WebpCodec, DamagedAndOversizedFilesFailCleanly) {
    const Bytes file = encodeWebp(makePattern(40, 24), 80);
    // A cut at 10 ends inside the 12-byte RIFF header, and even a file short of one byte must be
    // refused rather than shown with its last part missing.
    for (const std::size_t cut : {std::size_t{0}, std::size_t{10}, file.size() / 2, file.size() - 1}) {
        EXPECT_FALSE(
            imaging::WebpReader::read(Bytes(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(cut))))
            << "cut at " << cut;
        EXPECT_NE(imaging::lastError(), Error::None);
    }
    Bytes damaged = file;
    // Starts after the 12-byte RIFF header, the 8-byte chunk header and the 10 bytes of VP8 frame
    // header, so the size stays readable and the damage falls on the coded data. The result is not
    // checked, since damaged data may still decode to some picture.
    for (std::size_t i = 30; i < damaged.size(); i += 5)
        damaged[i] ^= 0xA5;
    (void)imaging::WebpReader::read(damaged);

    // The decoded picture needs at least 64 * 64 * 3 = 12,288 bytes, far over the 2,000 allowed.
    // The scope lasts to the end of the test, so anything added below would run under the same
    // limit.
    const imaging::MemoryBudget::Scope budget(2000);
    EXPECT_FALSE(imaging::WebpReader::read(encodeWebp(makePattern(64, 64), 80)));
    EXPECT_EQ(imaging::lastError(), Error::OverBudget);
}

// A small WebP whose header is made to claim 9000 x 9000: the data cannot
// hold that picture, and the reader must say so before it allocates the
// 243 MB such a picture takes (the crash-input test watches the memory).
TEST(WebpCodec, AHeaderPromisingMoreThanTheDataHoldsIsRefused) {
    struct Case {
        const char* label;
        int quality; // 100: lossless
    };
    for (const Case c : {Case{"lossless", 100}, Case{"lossy", 60}}) {
        SCOPED_TRACE(c.label);
        Bytes file = encodeWebp(makePattern(64, 64), c.quality);
        // The lossy height ends at byte 29, so 30 bytes are enough for all the edits below.
        ASSERT_GE(file.size(), 30u);
        // The fixed offsets below hold only if the coded picture is the first chunk. Three letters
        // are compared because lossy data is named "VP8 " and lossless data "VP8L".
        ASSERT_EQ(std::string(file.begin() + 12, file.begin() + 15), "VP8");
        constexpr std::uint32_t kSide = 9000;
        if (c.quality == 100) {
            // 14 bits of width - 1 and of height - 1 after the signature byte.
            std::uint32_t bits = codec_le32(&file[21]);
            // The top four bits, which hold the alpha flag and the version, are kept, and the
            // lower 28 are replaced. Both sides are stored less one, so 8999 goes into bits 0 to
            // 13 and again into bits 14 to 27.
            bits = (bits & ~((1u << 28) - 1)) | (kSide - 1) | (kSide - 1) << 14;
            for (int i = 0; i < 4; ++i)
                file[21 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bits >> (8 * i));
        } else {
            // Width and height, 14 bits each, after the frame tag and start code.
            for (const std::size_t at : {std::size_t{26}, std::size_t{28}}) {
                // 9000 is 0x2328, so 0x28 is written first and 0x23 after it. The mask 0x3F keeps
                // the size to 14 bits and leaves the two scaling bits above it at zero.
                file[at] = kSide & 0xFF;
                file[at + 1] = (kSide >> 8) & 0x3F;
            }
        }
        const imaging::MemoryBudget::Scope budget(imaging::MemoryBudget::kDefaultBytes);
        EXPECT_FALSE(imaging::WebpReader::read(file));
        // Either error about the data will do, but OverBudget will not: the refusal must come from
        // comparing the claimed size with the data.
        EXPECT_TRUE(imaging::lastError() == Error::Truncated || imaging::lastError() == Error::Corrupt)
            << imaging::errorMessage(imaging::lastError());
    }
}

// ---- AVIF writing -------------------------------------------------------

TEST(AvifWriter, WritesWhatLibheifReadsBackWithTheProfile) {
    if (!imaging::AvifWriter::available())
        GTEST_SKIP() << "libheif has no AV1 encoder here";
    Image img = makeGradient(33, 17); // odd sizes: chroma subsampling must cope
    img.iccProfile = icc_fixtures::makeProfile("Display P3");
    // The two qualities are held to different limits below: 16 levels of difference at 50 but only
    // 4 at 100, where a small loss is still accepted.
    for (const int quality : {50, 100}) {
        auto dest = imaging::Dest::openMemory();
        ASSERT_GT(imaging::AvifWriter::write(*dest, img, quality), 0u) << quality;
        EXPECT_EQ(imaging::FormatDetection::guess(dest->memory()), imaging::kFormatAvif);
        const auto back = readHeif(dest->memory());
        ASSERT_TRUE(back) << imaging::errorMessage(imaging::lastError());
        EXPECT_TRUE(samePixels(*back, img, quality == 100 ? 4 : 16)) << quality;
        EXPECT_EQ(back->iccProfile, img.iccProfile);
    }
}

TEST(AvifWriter, CarriesTheExifBlock) {
    if (!imaging::AvifWriter::available())
        GTEST_SKIP() << "libheif has no AV1 encoder here";
    // Orientation 1 matters here. HeifReader::exif hands back orientation 1 whatever was stored,
    // so a block with any other value would not come back byte for byte.
    const std::vector<std::uint8_t> tiff = makeExifTiff(1);
    auto dest = imaging::Dest::openMemory();
    ASSERT_GT(imaging::AvifWriter::write(*dest, makePattern(8, 6), 60, tiff), 0u);
    EXPECT_EQ(imaging::HeifReader::exif(imaging::MemoryInput(dest->memory())), tiff);
    // Leaving out the EXIF argument must give a file in which no block is found, not one with an
    // empty or invented block.
    auto bare = imaging::Dest::openMemory();
    ASSERT_GT(imaging::AvifWriter::write(*bare, makePattern(8, 6), 60), 0u);
    EXPECT_TRUE(imaging::HeifReader::exif(imaging::MemoryInput(bare->memory())).empty());
}

// ---- colour conversion --------------------------------------------------

// sRGB's curve and the two spaces' RGB-to-XYZ matrices (both D65): the
// expected values are worked out here, without lcms2.
double toLinear(double v) {
    // Takes a sample scaled to 0..1 and undoes the sRGB curve, which is a straight line near black
    // and a power curve above it. A sample of 128 is 0.502 and becomes about 0.216.
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}
// The clamp must come first: colours outside sRGB arrive below 0 or above 1, and a negative number
// raised to a fractional power is not a number.
double fromLinear(double v) {
    v = std::clamp(v, 0.0, 1.0);
    return v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
}

// Gives the expected sRGB samples for the three P3 samples at p. The curve is removed first
// because the matrices hold only for linear light, then the colour goes through XYZ into sRGB, and
// the curve is put back last.
std::array<int, 3> p3ToSrgb(const std::uint8_t* p) {
    // Rows give X, Y and Z, columns take red, green and blue. The middle row adds up to 1, so full
    // white has a luminance of 1.
    constexpr double kP3ToXyz[3][3] = {{0.4865709, 0.2656677, 0.1982173},
                                       {0.2289746, 0.6917385, 0.0792869},
                                       {0.0000000, 0.0451134, 1.0439444}};
    constexpr double kXyzToSrgb[3][3] = {{3.2404542, -1.5371385, -0.4985314},
                                         {-0.9692660, 1.8760108, 0.0415560},
                                         {0.0556434, -0.2040259, 1.0572252}};
    double lin[3], xyz[3] = {0, 0, 0};
    for (int c = 0; c < 3; ++c)
        lin[c] = toLinear(p[c] / 255.0);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            xyz[r] += kP3ToXyz[r][c] * lin[c];
    std::array<int, 3> out{};
    for (int r = 0; r < 3; ++r) {
        double v = 0;
        for (int c = 0; c < 3; ++c)
            v += kXyzToSrgb[r][c] * xyz[c];
        // Rounds to the nearest level instead of cutting off, which would put the expected values
        // up to one level too low.
        out[static_cast<std::size_t>(r)] = static_cast<int>(std::lround(fromLinear(v) * 255));
    }
    return out;
}

std::vector<std::uint8_t> displayP3() {
    // The numbers are x, y pairs for red, green, blue and the D65 white point. The curve is
    // sRGB's, so this profile differs from sRGB only in its primaries. If it cannot be built, the
    // caller gets an empty vector and must check for that.
    const auto p3 = imaging::makeRgbProfile({0.680, 0.320, 0.265, 0.690, 0.150, 0.060, 0.3127, 0.3290},
                                            imaging::TransferCurve::Srgb, "Display P3");
    return p3 ? *p3 : std::vector<std::uint8_t>{};
}

TEST(ColourTransform, DisplayP3PixelsBecomeTheirSrgbColours) {
    Image img = makePattern(17, 9);
    img.iccProfile = displayP3();
    ASSERT_FALSE(img.iccProfile.empty());
    // convertToSrgb works in place, so the P3 samples have to be kept for working out the expected
    // colours.
    const Image before = img;
    ASSERT_TRUE(imaging::convertToSrgb(img));
    // Once converted, the pixels no longer match the profile. Leaving it attached would have them
    // converted again.
    EXPECT_TRUE(img.iccProfile.empty());
    int changed = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const auto want = p3ToSrgb(before.row(y) + 3 * x);
            for (int c = 0; c < 3; ++c) {
                // Two levels of difference are allowed for rounding between the library's
                // arithmetic and the calculation done here.
                EXPECT_NEAR(img.row(y)[3 * x + c], want[static_cast<std::size_t>(c)], 2)
                    << x << "," << y << " " << c;
                changed += img.row(y)[3 * x + c] != before.row(y)[3 * x + c];
            }
        }
    // The picture has 17 * 9 * 3 = 459 samples. The count guards against a conversion that leaves
    // the pixels as they were and passes only because the differences are small.
    EXPECT_GT(changed, 100) << "P3 is not sRGB: most samples move";
}

TEST(ColourTransform, PicturesAlreadyInSrgbOrWithoutAUsableProfileKeepTheirPixels) {
    const auto srgb = imaging::makeRgbProfile({0.64, 0.33, 0.30, 0.60, 0.15, 0.06, 0.3127, 0.3290},
                                              imaging::TransferCurve::Srgb, "sRGB made here");
    ASSERT_TRUE(srgb);
    EXPECT_TRUE(imaging::isSrgbProfile(*srgb));
    EXPECT_FALSE(imaging::isSrgbProfile(displayP3()));
    std::vector<std::uint8_t> garbage = icc_fixtures::makeProfile("Broken");
    // The 128-byte ICC header, the tag count and the start of the first tag entry stay as they
    // were, so the block still looks like a profile at first and fails only when its contents are
    // used.
    std::fill(garbage.begin() + 140, garbage.end(), 0xEE);
    for (const auto& profile : {*srgb, garbage, std::vector<std::uint8_t>{}}) {
        Image img = makePattern(5, 3);
        img.iccProfile = profile;
        // An sRGB profile, a broken one and none at all count as success: the pixels are taken as
        // sRGB already, stay exactly as they were, and no profile is left attached.
        ASSERT_TRUE(imaging::convertToSrgb(img));
        EXPECT_TRUE(samePixels(img, makePattern(5, 3)));
        EXPECT_TRUE(img.iccProfile.empty());
    }
}

} // namespace
