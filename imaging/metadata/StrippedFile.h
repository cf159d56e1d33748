#pragma once
// What cleaning a picture file in memory gives back.

#include "imaging/Error.h"

#include <cstdint>
#include <vector>

namespace imaging {

struct StrippedFile {
    /// The cleaned file; the input's bytes when nothing had to go.
    std::vector<std::uint8_t> bytes;
    /// False when the file held nothing the level removes.
    bool changed = false;
    /// None on success; otherwise why the file could not be cleaned (and
    /// `bytes` is empty): Corrupt for a damaged file or a metadata block
    /// that cannot be read, Unsupported for a layout not edited here,
    /// TooLarge for a block that no longer fits its place.
    Error error = Error::None;

    static StrippedFile failed(Error e) {
        StrippedFile f;
        f.error = e;
        return f;
    }
};

} // namespace imaging
