#pragma once
// Running one operation over pictures the way the program does (a job, the
// operation's processor, the batch runner), and pictures carrying the
// metadata photographers put in them: XMP and IPTC written by exiftool (or
// by libheif for HEIF files), independent of our own writers, read back
// with exiv2.

#include "../imaging/ModernFixtures.h"
#include "ProcessorFixtures.h"
#include "engine/BatchRunner.h"
#include "engine/ProcessorFactory.h"

#include <exiv2/exiv2.hpp>
#include <memory>
#include <string>
#include <vector>

namespace batch_fixtures {

using engine::BatchJob;
using engine::OperationKind;

/// One way of running an operation, named for test output.
struct Operation {
    const char* name;
    OperationKind kind;
    bool lossless = false; ///< Rotate: lossless JPEG turn
};

inline const std::vector<Operation>& everyOperation() {
    static const std::vector<Operation> all{{"Resize", OperationKind::Resize},
                                            {"Rotate", OperationKind::Rotate},
                                            {"RotateLossless", OperationKind::Rotate, true},
                                            {"Effects", OperationKind::Effects},
                                            {"Caption", OperationKind::CaptionFrame},
                                            {"Crop", OperationKind::Crop},
                                            {"Convert", OperationKind::Convert}};
    return all;
}

/// A job of `op` over `pictures`, beside the source (or into `folder`),
/// with or without the operation's suffix. Convert writes `outputFormat`.
inline BatchJob makeJob(const Operation& op, std::vector<std::string> pictures, bool suffix,
                        const std::string& folder = {}, int outputFormat = imaging::kFormatJpeg) {
    BatchJob job;
    job.operation = op.kind;
    job.pictures = std::move(pictures);
    job.customFolder = folder;
    job.sameAsSource = folder.empty() ? 1 : 0;
    job.addSuffix = suffix ? 1 : 0;
    job.cropAddSuffix = job.addSuffix;
    job.jpegQuality = 90;
    // Resize: half the 48 x 32 patch picture, enlarging nothing.
    job.resizeType = 5;
    job.customWidth = 24;
    job.customHeight = 24;
    job.keepAspect = 1;
    job.doNotEnlarge = 0;
    job.rotateAngle = 90;
    job.losslessRotate = op.lossless ? 1 : 0;
    job.outputFormat = outputFormat;
    job.skipSameFormat = 0;
    job.effects.effect = engine::kEffectGrayscale;
    job.caption.markEnabled = 1;
    job.caption.markKind = engine::kMarkText;
    job.caption.text = "x";
    job.caption.fontSize = 10;
    job.caption.marginX = 2;
    job.caption.marginY = 2;
    job.cropEnabled = 1;
    job.cropX = 0;
    job.cropY = 0;
    job.cropWidth = 32;
    job.cropHeight = 16;
    return job;
}

/// Runs the job as the batch window does.
inline void run(BatchJob& job, platform::UserInterface& ui, int workers = 1) {
    const auto processor = engine::processorFor(job.operation, ui);
    engine::NullProgressView progress;
    engine::BatchRunner::run(job, *processor, progress, nullptr, workers);
}

/// The fields every tagged picture carries.
inline constexpr const char* kCreator = "Ana Lima";
inline constexpr const char* kRights = "(c) 2024 Ana Lima";
inline constexpr const char* kCaption = "Lake at dusk";

/// A small XMP packet with the creator, the rights and, unless 0, the
/// orientation (for files exiftool does not write, HEIF).
inline std::string xmpPacket(int orientation) {
    std::string packet =
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:tiff=\"http://ns.adobe.com/tiff/1.0/\"";
    if (orientation != 0)
        packet += " tiff:Orientation=\"" + std::to_string(orientation) + "\"";
    packet += "><dc:creator><rdf:Seq><rdf:li>" + std::string(kCreator) +
              "</rdf:li></rdf:Seq></dc:creator><dc:rights><rdf:Alt><rdf:li xml:lang=\"x-default\">" + kRights +
              "</rdf:li></rdf:Alt></dc:rights></rdf:Description></rdf:RDF></x:xmpmeta><?xpacket end=\"w\"?>";
    return packet;
}

/// Writes the patch picture at `path` in `format` with XMP (creator,
/// rights), IPTC (keywords "lake" and "dusk", a caption) where the format
/// can hold it and `iptc` is asked, and, unless 0, the orientation in EXIF
/// and XMP (JPEG) or in XMP alone (HEIF). False when the format cannot be
/// made here.
inline bool makeTaggedPicture(const std::string& path, int format, bool iptc = true, int orientation = 0) {
    using namespace processor_fixtures;
    if (format == imaging::kFormatHeic || format == imaging::kFormatAvif) {
        modern_fixtures::HeifOptions o;
        o.codec = format == imaging::kFormatHeic ? heif_compression_HEVC : heif_compression_AV1;
        o.xmp = xmpPacket(orientation);
        const auto bytes = modern_fixtures::encodeHeif(patchPicture(), o);
        if (bytes.empty())
            return false;
        jpeg_fixtures::writeFile(path, bytes);
        return true;
    }
    if (!writePicture(path, patchPicture(), format))
        return false;
    std::vector<std::string> args{"-q", "-q", "-overwrite_original", std::string("-XMP-dc:Creator=") + kCreator,
                                  std::string("-XMP-dc:Rights=") + kRights};
    if (iptc && format != imaging::kFormatWebp)
        args.insert(args.end(), {"-IPTC:Keywords=lake", "-IPTC:Keywords=dusk",
                                 std::string("-IPTC:Caption-Abstract=") + kCaption});
    if (orientation != 0) {
        args.push_back("-XMP-tiff:Orientation#=" + std::to_string(orientation));
        if (format == imaging::kFormatJpeg)
            args.push_back("-IFD0:Orientation#=" + std::to_string(orientation));
    }
    args.push_back(path);
    return platform::runAndWait("exiftool", args) == 0;
}

/// What exiv2 reads back from a file.
struct ReadBack {
    bool opened = false;
    std::string creator;
    std::string rights;
    std::string xmpOrientation;  ///< "" when the XMP has none
    std::string exifOrientation; ///< "" when there is no EXIF orientation
    std::vector<std::string> keywords; ///< IPTC
    std::string caption;               ///< IPTC
    std::vector<std::string> subjects; ///< XMP dc:subject
    std::string description;           ///< XMP dc:description
};

inline ReadBack readBack(const std::string& path) {
    ReadBack r;
    try {
        Exiv2::enableBMFF(true);
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        auto image = Exiv2::ImageFactory::open(path);
        image->readMetadata();
        r.opened = true;
        const Exiv2::XmpData& xmp = image->xmpData();
        const auto text = [&xmp](const char* key) {
            const auto it = xmp.findKey(Exiv2::XmpKey(key));
            return it == xmp.end() ? std::string() : it->toString(0);
        };
        r.creator = text("Xmp.dc.creator");
        r.rights = text("Xmp.dc.rights");
        r.xmpOrientation = text("Xmp.tiff.Orientation");
        r.description = text("Xmp.dc.description");
        if (const auto it = xmp.findKey(Exiv2::XmpKey("Xmp.dc.subject")); it != xmp.end())
            for (long i = 0; i < it->count(); ++i)
                r.subjects.push_back(it->toString(i));
        for (const Exiv2::Iptcdatum& d : image->iptcData()) {
            if (d.key() == "Iptc.Application2.Keywords")
                r.keywords.push_back(d.toString());
            if (d.key() == "Iptc.Application2.Caption")
                r.caption = d.toString();
        }
        const Exiv2::ExifData& exif = image->exifData();
        if (const auto it = exif.findKey(Exiv2::ExifKey("Exif.Image.Orientation")); it != exif.end())
            r.exifOrientation = it->toString();
    } catch (const std::exception&) {
        r.opened = false;
    }
    return r;
}

} // namespace batch_fixtures
