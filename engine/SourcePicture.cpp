/*
 * Answers questions about one picture file from a single open source, doing the work for each on
 * first request. The constructor takes over what the probe found; source_ stays null after a
 * failed open, so the lookups test it before reading. They mark themselves done before they start,
 * so a failure is remembered and not tried again. For a JPEG, the EXIF block and the metadata both
 * come through jpegHeader().
 */
#include "engine/SourcePicture.h"

#include "imaging/Error.h"
#include "imaging/FormatCode.h"
#include "imaging/IS40Files.h"
#include "imaging/codecs/HeifReader.h"
#include "imaging/codecs/PngTextChunks.h"
#include "imaging/codecs/WebpReader.h"
#include "imaging/io/FileProbe.h"
#include "imaging/jpeg/JpegMarker.h"

#include <algorithm>
#include <new>

namespace engine {

namespace {

// Metadata sits at the start of a JPEG: this much holds the header of
// nearly every file, and more is read only for one that runs past it.
constexpr std::size_t kHeaderBytes = 256 * 1024;

} // namespace

SourcePicture::SourcePicture(std::string path) : path_(std::move(path)) {
    // Probes path_, since the parameter has already been moved from.
    imaging::FileProbe probe = imaging::FileProbe::open(path_);
    error_ = probe.error;
    format_ = probe.format;
    head_ = std::move(probe.head);
    status_ = probe.status;
    if (error_ == platform::FileError::None)
        source_ = imaging::Source::fromDescriptor(std::move(probe.fd), probe.size);
}

SourcePicture::~SourcePicture() = default;

const imaging::JpegHeader* SourcePicture::jpegHeader() {
    // Later calls leave here too: a header that could not be read or parsed stays nullptr without
    // another read.
    if (headerRead_ || format_ != imaging::kFormatJpeg || !source_)
        return header_ ? &*header_ : nullptr;
    headerRead_ = true;
    try {
        std::size_t want = std::min<std::size_t>(source_->size(), kHeaderBytes);
        // Reads four times as much while the parser reports Truncated. A 3 MiB file is tried at
        // 256 KiB, 1 MiB and 3 MiB, where `want` equals the size and the loop ends whatever the
        // result. The resize may move the buffer, which is harmless only because header_ is still
        // empty then and no span points into it.
        for (;;) {
            headerBytes_.resize(want);
            if (source_->readAt(0, headerBytes_.data(), want) != static_cast<long long>(want))
                return nullptr;
            header_ = imaging::JpegHeader::parse(headerBytes_);
            // Segments may run past the part read: read on, up to the whole file.
            if (header_ || imaging::lastError() != imaging::Error::Truncated || want == source_->size())
                break;
            want = std::min<std::size_t>(source_->size(), want * 4);
        }
    } catch (const std::bad_alloc&) {
        header_.reset();
    }
    return header_ ? &*header_ : nullptr;
}

std::span<const std::uint8_t> SourcePicture::exifBlock() {
    if (exifRead_ || !source_)
        return exifBlock_;
    exifRead_ = true;
    const imaging::SourceInput input(*source_);
    switch (format_) {
    case imaging::kFormatJpeg:
        // The span points into headerBytes_, past the prefix, so those bytes must not change
        // afterwards.
        if (const imaging::JpegHeader* header = jpegHeader())
            if (const imaging::JpegSegment* app1 = header->exifSegment())
                exifBlock_ = app1->payload.subspan(imaging::kExifPrefix.size());
        break;
    case imaging::kFormatWebp:
        // Kept in a member because exifBlock_ is only a view of it.
        containerExif_ = imaging::WebpReader::exif(input);
        exifBlock_ = containerExif_;
        break;
    case imaging::kFormatHeic:
    case imaging::kFormatAvif:
        containerExif_ = imaging::HeifReader::exif(input);
        exifBlock_ = containerExif_;
        break;
    case imaging::kFormatPng:
        containerExif_ = imaging::PngTextChunks::exif(input);
        exifBlock_ = containerExif_;
        break;
    default:
        break;
    }
    return exifBlock_;
}

const imaging::ExifReader* SourcePicture::exif() {
    if (!exif_ && !exifBlock().empty()) {
        // The test above has just run exifBlock(), so exifBlock_ is filled. Clearing it on failure
        // also stops later calls from parsing again.
        exif_ = imaging::ExifReader::fromTiff(exifBlock_);
        if (!exif_)
            exifBlock_ = {}; // unusable: as if the picture had none
    }
    return exif_.get();
}

const std::optional<imaging::TiffDims>& SourcePicture::tiffDims() {
    // The flag is needed because an empty tiffDims_ may also mean a read that failed.
    if (!tiffRead_ && source_ && format_ == imaging::kFormatTiff) {
        tiffRead_ = true;
        tiffDims_ = imaging::IS40_GetTIFFDims(*source_);
    }
    return tiffDims_;
}

const imaging::MetadataBlocks& SourcePicture::metadata() {
    if (metadata_)
        return *metadata_;
    // Starts with empty blocks, so even a file that was not opened gives a valid reference.
    metadata_.emplace();
    if (!source_)
        return *metadata_;
    if (format_ == imaging::kFormatJpeg) {
        if (const imaging::JpegHeader* header = jpegHeader())
            *metadata_ = imaging::MetadataBlocks::fromJpeg(*header);
    } else {
        *metadata_ = imaging::MetadataBlocks::fromFile(imaging::SourceInput(*source_), format_);
    }
    return *metadata_;
}

} // namespace engine
