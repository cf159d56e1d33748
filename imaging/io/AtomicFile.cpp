/*
 * Forwards the writes and the final commit to replace_ and turns a failure at any step,
 * construction included, into the imaging last error through noteFailure().
 */
#include "imaging/io/AtomicFile.h"

namespace imaging {

AtomicFile::AtomicFile(const std::string& path) : replace_(path) {
    if (!replace_.ok())
        noteFailure();
}

void AtomicFile::noteFailure() const {
    setLastError(Error::WriteFailed);
    setLastSystemError(replace_.systemError());
}

bool AtomicFile::write(std::span<const std::uint8_t> bytes) {
    if (replace_.write(bytes))
        return true;
    noteFailure();
    return false;
}

bool AtomicFile::commit() {
    if (replace_.commit())
        return true;
    noteFailure();
    return false;
}

bool AtomicFile::writeAll(const std::string& path, std::span<const std::uint8_t> bytes) {
    AtomicFile file(path);
    // A failed write skips the commit; destroying file then discards the temporary file.
    return file.write(bytes) && file.commit();
}

} // namespace imaging
