#pragma once
// The files a `quorvix batch` command line names, checked before anything
// is read for real: each is a picture to process or a problem named by its
// cause (no such file, a folder, not a picture, no permission). With -r a
// folder stands for the pictures inside it and its subfolders.

#include <string>
#include <vector>

namespace extension::batch {

struct BatchInputs {
    /// Pictures to process, in command-line order; a folder's in name order.
    std::vector<std::string> pictures;
    /// One message for each file that cannot be processed (exit status 1).
    std::vector<std::string> problems;
    /// Messages that change nothing (a folder without pictures).
    std::vector<std::string> notes;
};

/// Checks `files` as given. Files inside folders that are not pictures are
/// passed over; a file given by name that is not one is a problem.
BatchInputs collectInputs(const std::vector<std::string>& files, bool recursive);

} // namespace extension::batch
