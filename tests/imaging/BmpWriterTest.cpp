#include "imaging/BmpReader.h"
#include "imaging/BmpWriter.h"

#include "CodecTestSupport.h"

#include <gtest/gtest.h>

using namespace codec_test;

namespace {

std::uint64_t write(imaging::Dest& dest, const imaging::Image& img) { return imaging::BmpWriter::write(dest, img); }
std::optional<imaging::Image> read(const Bytes& b) { return imaging::BmpReader::read(b); }

TEST(BmpWriterTest, WritesPicturesThatReadBackTheSameHereAndInImageMagick) { expectRoundTrips("bmp", write, read); }

TEST(BmpWriterTest, RefusesPicturesItCannotEncode) { expectRefusesBadPictures(write); }

} // namespace
