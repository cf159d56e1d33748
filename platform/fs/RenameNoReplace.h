#pragma once
// Renaming a file without ever replacing another one. A plain rename(2)
// silently replaces an existing target; these calls refuse it atomically, so
// no check-then-rename race can lose a file.

#include <string>

namespace platform {

/// Renames `from` to `to`; 0 on success, otherwise the errno value (EEXIST
/// when `to` exists). Uses renameat2 with RENAME_NOREPLACE and, where the
/// file system refuses that flag, linkThenUnlink. A change of letter case
/// only, on a file system that ignores case, is allowed: there the target
/// found is the source itself.
int renameNoReplace(const std::string& from, const std::string& to);

/// The fallback: a hard link at `to` (which link(2) refuses atomically when
/// `to` exists), then the removal of `from`. 0 or the errno value; a failed
/// removal takes the new link away again.
int linkThenUnlink(const std::string& from, const std::string& to);

} // namespace platform
