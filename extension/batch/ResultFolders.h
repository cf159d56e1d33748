#pragma once
// The folders below the destination that -r keeps (out/2019 for
// Photos/2019/a.jpg): made before the run, so workers never race to make
// them, and those made here that end up empty (every picture of theirs
// failed) taken away again afterwards, so a run leaves no empty folder
// behind.

#include <string>
#include <vector>

namespace extension::batch {

class ResultFolders {
public:
    /// `base` is the destination folder; each of `subfolders` ("" for none)
    /// names the folder kept below it for one picture.
    ResultFolders(const std::string& base, const std::vector<std::string>& subfolders);
    /// Removes the folders made() made that are empty.
    ~ResultFolders();
    ResultFolders(const ResultFolders&) = delete;
    ResultFolders& operator=(const ResultFolders&) = delete;

    /// The folder picture `index` is written into.
    const std::string& folderFor(std::size_t index) const { return folders_[index]; }
    /// Makes the folders that are missing, and sweeps those already there
    /// of stale temporary files. A folder that cannot be made is left to
    /// the writes, which then fail with their own message.
    void make();

private:
    std::vector<std::string> folders_;
    std::vector<std::string> made_; ///< in the order made: parents first
};

} // namespace extension::batch
