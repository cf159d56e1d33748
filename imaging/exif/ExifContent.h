#pragma once
// Internal to the imaging library: the tag set behind ExifReader and
// ExifWriter, in exiv2's terms. Only .cpp files include this header, so
// exiv2 stays a private dependency.

#include <cstdlib>
#include <exiv2/error.hpp>
#include <exiv2/exif.hpp>
#include <mutex>

namespace imaging {

struct ExifContent {
    Exiv2::ExifData data;
    Exiv2::ByteOrder byteOrder = Exiv2::littleEndian;

    /// Silences exiv2's own messages (it prints to stderr by default) unless
    /// LUMETRA_DEBUG_EXIF is set; call before using exiv2.
    static void prepareLibrary() {
        static std::once_flag once;
        std::call_once(once, [] {
            if (!std::getenv("LUMETRA_DEBUG_EXIF"))
                Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        });
    }
};

} // namespace imaging
