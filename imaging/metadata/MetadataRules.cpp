#include "imaging/metadata/MetadataRules.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>

namespace imaging {

namespace {

bool isOneOf(std::string_view value, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), value) != names.end();
}

bool atLeast(StripLevel level, StripLevel wanted) {
    return static_cast<int>(level) >= static_cast<int>(wanted);
}

// Tags of a TIFF file's IFD0 that describe its pixels (TIFF 6.0 baseline and
// extensions): without them the picture could not be read back.
bool isImageStructureTag(std::uint16_t tag) {
    switch (tag) {
    case 0x00FE: // NewSubfileType
    case 0x00FF: // SubfileType
    case 0x0100: // ImageWidth
    case 0x0101: // ImageLength
    case 0x0102: // BitsPerSample
    case 0x0103: // Compression
    case 0x0106: // PhotometricInterpretation
    case 0x0107: // Threshholding
    case 0x010A: // FillOrder
    case 0x0111: // StripOffsets
    case 0x0115: // SamplesPerPixel
    case 0x0116: // RowsPerStrip
    case 0x0117: // StripByteCounts
    case 0x011A: // XResolution
    case 0x011B: // YResolution
    case 0x011C: // PlanarConfiguration
    case 0x0124: // T4Options
    case 0x0125: // T6Options
    case 0x0128: // ResolutionUnit
    case 0x012D: // TransferFunction
    case 0x013D: // Predictor
    case 0x013E: // WhitePoint
    case 0x013F: // PrimaryChromaticities
    case 0x0140: // ColorMap
    case 0x0141: // HalftoneHints
    case 0x0142: // TileWidth
    case 0x0143: // TileLength
    case 0x0144: // TileOffsets
    case 0x0145: // TileByteCounts
    case 0x014C: // InkSet
    case 0x0152: // ExtraSamples
    case 0x0153: // SampleFormat
    case 0x015B: // JPEGTables
    case 0x0211: // YCbCrCoefficients
    case 0x0212: // YCbCrSubSampling
    case 0x0213: // YCbCrPositioning
    case 0x0214: // ReferenceBlackWhite
        return true;
    default:
        return false;
    }
}

// The top-level property of an XMP key: "LocationCreated" for
// "Xmp.iptcExt.LocationCreated[1]/Iptc4xmpExt:City".
std::string topProperty(const Exiv2::Xmpdatum& d) {
    const std::string name = d.tagName();
    return name.substr(0, name.find_first_of("[/"));
}

} // namespace

bool removesExif(const Exiv2::Exifdatum& d, StripLevel level, bool keepImageTags) {
    const std::string group = d.groupName();
    const std::string tag = d.tagName();
    if (level == StripLevel::All) {
        // The orientation and a profile carried in EXIF decide how the
        // picture looks; a TIFF's structure decides whether it opens.
        if (group == "Image" && (tag == "Orientation" || tag == "InterColorProfile"))
            return false;
        return !(keepImageTags && group == "Image" && isImageStructureTag(d.tag()));
    }
    if (group == "GPSInfo" || (group == "Image" && tag == "GPSTag"))
        return true;
    if (!atLeast(level, StripLevel::Personal))
        return false;
    // Maker notes hold the body's serial number, often the owner's name.
    if (group == "MakerNote" || Exiv2::ExifTags::isMakerGroup(group))
        return true;
    if (group == "Image")
        return isOneOf(tag, {"Make", "Model", "Software", "Artist", "HostComputer", "CameraSerialNumber",
                             "XPAuthor", "UniqueCameraModel", "LocalizedCameraModel", "ProcessingSoftware"});
    if (group == "Photo")
        return isOneOf(tag, {"CameraOwnerName", "BodySerialNumber", "LensMake", "LensModel", "LensSerialNumber",
                             "ImageUniqueID", "MakerNote"});
    return false;
}

bool removesXmp(const Exiv2::Xmpdatum& d, StripLevel level) {
    const std::string prefix = d.groupName();
    const std::string property = topProperty(d);
    if (level == StripLevel::All)
        return !(prefix == "tiff" && property == "Orientation");
    const bool location = (prefix == "exif" && property.rfind("GPS", 0) == 0) ||
                          (prefix == "photoshop" && isOneOf(property, {"City", "State", "Country"})) ||
                          (prefix == "iptc" && isOneOf(property, {"Location", "CountryCode"})) ||
                          (prefix == "iptcExt" && isOneOf(property, {"LocationCreated", "LocationShown"}));
    if (location)
        return true;
    if (!atLeast(level, StripLevel::Personal))
        return false;
    return (prefix == "tiff" && isOneOf(property, {"Make", "Model", "Artist", "Software"})) ||
           (prefix == "xmp" && property == "CreatorTool") || (prefix == "dc" && property == "creator") ||
           (prefix == "aux" && isOneOf(property, {"SerialNumber", "LensSerialNumber", "OwnerName", "Lens", "LensID"})) ||
           (prefix == "exifEX" && isOneOf(property, {"BodySerialNumber", "LensSerialNumber", "CameraOwnerName",
                                                     "LensMake", "LensModel"})) ||
           (prefix == "exif" && property == "ImageUniqueID") ||
           (prefix == "photoshop" && isOneOf(property, {"AuthorsPosition", "CaptionWriter"})) ||
           (prefix == "iptc" && property == "CreatorContactInfo") || (prefix == "xmpMM" && property == "History") ||
           (prefix == "xmpRights" && property == "Owner");
}

bool removesIptc(const Exiv2::Iptcdatum& d, StripLevel level) {
    if (level == StripLevel::All)
        return true;
    const std::string tag = d.tagName();
    if (d.recordName() != "Application2")
        return false;
    if (isOneOf(tag, {"City", "SubLocation", "ProvinceState", "CountryCode", "CountryName", "LocationCode",
                      "LocationName"}))
        return true;
    return atLeast(level, StripLevel::Personal) &&
           isOneOf(tag, {"Byline", "BylineTitle", "Writer", "Contact", "Program", "ProgramVersion"});
}



} // namespace imaging
