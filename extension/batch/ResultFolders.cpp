#include "extension/batch/ResultFolders.h"

#include "platform/fs/AtomicReplace.h"

#include <filesystem>
#include <set>

namespace extension::batch {

namespace fs = std::filesystem;

ResultFolders::ResultFolders(const std::string& base, const std::vector<std::string>& subfolders) {
    folders_.reserve(subfolders.size());
    for (const std::string& sub : subfolders)
        folders_.push_back(sub.empty() ? base : (fs::path(base) / sub).string());
}

void ResultFolders::make() {
    const std::set<std::string> wanted(folders_.begin(), folders_.end());
    for (const std::string& folder : wanted) {
        // The missing ancestors, outermost first, to know what was made here.
        std::vector<fs::path> missing;
        std::error_code ec;
        for (fs::path p = folder; !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
            missing.push_back(p);
            if (p == p.parent_path())
                break;
        }
        // A folder kept from an earlier run may hold what a killed one left,
        // as the destination itself may; a new one holds nothing.
        if (missing.empty())
            platform::AtomicReplace::sweepStaleTemporaries(folder);
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            if (!fs::create_directory(*it, ec))
                break;
            made_.push_back(it->string());
        }
    }
}

ResultFolders::~ResultFolders() {
    // Innermost first; fs::remove takes a folder only when it is empty.
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
        std::error_code ec;
        if (fs::is_directory(*it, ec) && fs::is_empty(*it, ec))
            fs::remove(*it, ec);
    }
}

} // namespace extension::batch
