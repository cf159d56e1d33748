#pragma once
// What the calling process may do to a file, decided with its effective ids
// as the kernel decides an open or an unlink, so a file the user protected is
// treated as protected even where the folder would allow replacing it.

#include <string>

namespace platform {

/// True when the process may write the existing file at `path` (links followed).
bool mayWrite(const std::string& path);

/// True when removing `path` would be the user's right: the file may be
/// written (a write-protected file is kept), its folder may be written and
/// searched, and a sticky folder leaves it to the file's or folder's owner.
/// A link is judged by the file it points to and the link's own folder.
bool mayRemove(const std::string& path);

} // namespace platform
