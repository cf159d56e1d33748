#include "imaging/PngReader.h"
#include "imaging/PngWriter.h"

#include "CodecTestSupport.h"

#include <gtest/gtest.h>

using namespace codec_test;

namespace {

std::uint64_t write(imaging::Dest& dest, const imaging::Image& img) { return imaging::PngWriter::write(dest, img); }
std::optional<imaging::Image> read(const Bytes& b) { return imaging::PngReader::read(b); }

TEST(PngWriterTest, WritesPicturesThatReadBackTheSameHereAndInImageMagick) { expectRoundTrips("png", write, read); }

TEST(PngWriterTest, RefusesPicturesItCannotEncode) { expectRefusesBadPictures(write); }

} // namespace
