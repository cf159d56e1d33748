#pragma once
// The desktop's Trash as the freedesktop.org Trash specification lays it
// out, so the file manager lists what was put there and "Restore" brings it
// back. A file goes to the trash of its own file system, never copied:
// - the home trash, $XDG_DATA_HOME/Trash (~/.local/share/Trash), when the
//   file lies on the same file system;
// - otherwise the trash at the top directory of the file's file system:
//   $topdir/.Trash/$uid where $topdir/.Trash is a real folder with the
//   sticky bit, else $topdir/.Trash-$uid, made when missing;
// - none at all (a file system without hard links, a top directory that
//   takes no folder): the caller is told why and goes on.
// An entry is a file in the trash's files/ folder and its description in
// info/NAME.trashinfo (the original path, percent-encoded, and the deletion
// date in local time). The info file is made first and exclusively, so two
// programs trashing at once never take the same name.

#include <functional>
#include <string>

namespace platform {

enum class TrashError {
    None,
    NoTrash,          ///< no trash on the file's file system can be used
    NoHardLinks,      ///< the file system keeps no second name for a file
    PermissionDenied, ///< the trash, or the file, may not be used so
    Failed,           ///< another error of the system (see TrashEntry::systemError)
};

/// One file put into a trash. An entry made by Trash::keep() is taken back
/// (both names removed) when it goes without commit(), so a replacement that
/// fails leaves no second copy behind; a moved file stays in the trash.
class TrashEntry {
public:
    TrashEntry() = default;
    ~TrashEntry();
    TrashEntry(TrashEntry&& other) noexcept;
    TrashEntry& operator=(TrashEntry&& other) noexcept;
    TrashEntry(const TrashEntry&) = delete;
    TrashEntry& operator=(const TrashEntry&) = delete;

    /// True when the file is in a trash.
    bool valid() const { return !file_.empty(); }
    TrashError error() const { return error_; }
    /// errno of the failed call behind error(); 0 when there was none.
    int systemError() const { return errno_; }
    /// The file's name in the trash's files/ folder, and its info file.
    const std::string& file() const { return file_; }
    const std::string& info() const { return info_; }

    /// Keeps the entry: the original was replaced, the trash holds it now.
    void commit() { pending_ = false; }
    /// Removes the entry from the trash: its file and its info file.
    void discard();

private:
    friend class Trash;
    std::string file_;
    std::string info_;
    TrashError error_ = TrashError::None;
    int errno_ = 0;
    bool pending_ = false;
};

class Trash {
public:
    /// Finds a file system's top directory for a path on it (a folder).
    using TopDirectoryFinder = std::function<std::string(const std::string& folder)>;

    /// The calling user's trashes, as the environment names them.
    Trash();
    /// Tests: `dataHome` in place of $XDG_DATA_HOME, `topDirectoryOf` in
    /// place of the mount point lookup.
    Trash(std::string dataHome, TopDirectoryFinder topDirectoryOf);

    /// Puts a second name for the ordinary file at `path` into the trash of
    /// its file system, for a caller about to replace it: the file stays
    /// where it is. Links in `path` are followed; the entry describes the
    /// file they lead to. Check valid() or error().
    TrashEntry keep(const std::string& path) const;
    /// Moves the ordinary file at `path` into the trash of its file system
    /// (the file leaves its place). The entry stays in the trash.
    TrashEntry move(const std::string& path) const;

    /// The top directory of the file system holding `folder`: its highest
    /// ancestor on the same device.
    static std::string topDirectoryOf(const std::string& folder);
    /// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share.
    static std::string dataHome();
    /// `path` percent-encoded as a trash info file's Path holds it.
    static std::string encodePath(const std::string& path);

private:
    /// `retry`: once, when a trash folder checked before has gone.
    TrashEntry put(const std::string& path, bool link, bool retry) const;

    std::string dataHome_;
    TopDirectoryFinder topDirectoryOf_;
};

} // namespace platform
