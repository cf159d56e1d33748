#pragma once
// Opens a file that should hold a picture and judges it by its edges: the
// head, the length and the last bytes (a TGA footer). Only ordinary files
// are opened (a FIFO, device or folder is refused at once), and nothing in
// between is read, so probing a huge file of another kind costs a couple
// of small reads. The menu, the batch's format checks and the picture
// reader all use this one probe; the reader then decodes from the probe's
// own descriptor, so the file cannot be swapped in between.

#include "imaging/FormatCode.h"
#include "platform/fs/RegularFile.h"

#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace imaging {

struct FileProbe {
    /// Bytes read from the head of the file (fewer in a shorter file).
    static constexpr std::size_t kHeadBytes = 4096;

    /// Why the file could not be probed; None when it was.
    platform::FileError error = platform::FileError::NotFound;
    /// A picture format the product reads, or kFormatUnknown.
    FormatCode format = kFormatUnknown;
    /// Length of the file when it was opened.
    std::uint64_t size = 0;
    /// The file's status as it was opened (identity, times, mode).
    struct stat status {};
    /// The first bytes of the file.
    std::vector<std::uint8_t> head;
    /// The file, open for reading at its start; invalid when `error` is set.
    platform::UniqueFd fd;

    /// Opens `path` (UTF-8) and probes it.
    static FileProbe open(const std::string& path);
    /// The format code of the file at `path`: a format the product reads, or 0 for
    /// anything else, folders, special and unreadable files included.
    static int detectFormat(const std::string& path);
};

} // namespace imaging
