#pragma once
// The files a `quorvix batch` command line names, checked before anything
// is read for real: each is a picture to process or a problem named by its
// cause (no such file, a folder, not a picture, no permission). With -r a
// folder stands for the pictures inside it and its subfolders. A file named
// twice (by any spelling, or through a link) is taken once.

#include <iosfwd>
#include <string>
#include <vector>

namespace extension::batch {

/// A file that cannot be processed, where it stood among the pictures.
struct InputProblem {
    std::string file;    ///< as given
    std::string message; ///< the line for standard error, naming the file
    /// How many pictures come before it, so reports keep the order given.
    std::size_t before = 0;
};

struct BatchInputs {
    /// Pictures to process, in the order given; a folder's in name order.
    std::vector<std::string> pictures;
    /// Parallel to `pictures`: the folders to keep below the destination
    /// ("2019" for Photos/2019/a.jpg taken from the folder Photos, or for the
    /// relative name 2019/a.jpg); "" for none. Filled only when asked for.
    std::vector<std::string> subfolders;
    /// Each file that cannot be processed (exit status 1).
    std::vector<InputProblem> problems;
    /// Messages that change nothing (a folder without pictures).
    std::vector<std::string> notes;
};

/// Checks `files` as given. Files inside folders that are not pictures are
/// passed over; a file given by name that is not one is a problem.
/// `keepFolders`: fill `subfolders` (with -r and a destination folder).
BatchInputs collectInputs(const std::vector<std::string>& files, bool recursive, bool keepFolders = false);

/// The names in a list: one a line (empty lines skipped), or each ended by
/// a NUL character when `nulSeparated` (a missing last end is fine).
std::vector<std::string> readNameList(std::istream& in, bool nulSeparated);

} // namespace extension::batch
