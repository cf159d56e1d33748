#pragma once
// Recognises a selected file as a picture by its content, for the menu's
// picture list. Reads only the head and tail of the file, so selecting a
// huge file of another kind costs no more than a small one.

#include <cstdint>
#include <string>

namespace extension {

class PictureProbe {
public:
    /// Bytes read from each end of a file; files up to twice this size are
    /// read whole.
    static constexpr std::uint64_t kEdgeBytes = 64 * 1024;

    /// The picture format code of the file at `path` (1 BMP, 3 JPEG, 4 PNG,
    /// 5 PCX, 6 TIFF, 14 TGA), or 0 for folders, unreadable files and every
    /// other kind.
    static int detectFormat(const std::string& path);
};

} // namespace extension
