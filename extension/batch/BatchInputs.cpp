/*
 * Sorts the names of a command line into pictures, problems and notes. collectInputs tests each
 * name in a fixed sequence (stat, folder, regular file, readable, picture), and the first failing
 * test decides the message. A folder taken with -r has the regular files found in it put through
 * the same reading and picture tests. Both routes end in one Collector, whose set of device and
 * inode pairs lasts for the whole call, so a file named directly and met again inside a folder
 * stays at its first place. readNameList stands apart and only splits a list into names.
 */
#include "extension/batch/BatchInputs.h"

#include "engine/CFileManager.h"
#include "imaging/FormatCode.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <istream>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace extension::batch {

namespace {

namespace strings = settings::strings;
namespace fs = std::filesystem;

std::string message(strings::StringId id, std::initializer_list<std::string_view> args) {
    return settings::formatMessage(settings::LoadLocalizedString(id), args);
}

// Paths in the order the product lists a selection: letters compared
// without case, then as bytes so the order is total.
bool nameOrder(const std::string& a, const std::string& b) {
    // Only ASCII letters are folded, so the order does not depend on the locale; other bytes of a
    // name are compared as they are.
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
        return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
    });
    // Digits count as characters, not numbers: IMG10.jpg comes before img2.jpg because '1' is
    // below '2'.
    if (ia != a.end() && ib != b.end())
        return lower(static_cast<unsigned char>(*ia)) < lower(static_cast<unsigned char>(*ib));
    if (ia == a.end() && ib == b.end())
        return a < b;
    return ia == a.end();
}

// errno's text when the file cannot be opened for reading, else "".
std::string openProblem(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer should the path be a FIFO by now.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    return {};
}

bool isPicture(const std::string& path) {
    return imaging::isSupportedFormat(engine::CFileManager::DetectFormat(path));
}

// Collects in the order given; each file once, told apart by device and
// inode as the engine does.
class Collector {
public:
    Collector(BatchInputs& inputs, bool keepFolders) : inputs_(inputs), keepFolders_(keepFolders) {}

    void problem(const std::string& file, std::string message) {
        inputs_.problems.push_back({file, std::move(message), inputs_.pictures.size()});
    }

    void picture(const std::string& path, const struct stat& st, const std::string& subfolder) {
        // A repeat is dropped without a message, before either list grows, which keeps subfolders
        // parallel to pictures.
        if (!seen_.insert({st.st_dev, st.st_ino}).second)
            return;
        inputs_.pictures.push_back(path);
        if (keepFolders_)
            inputs_.subfolders.push_back(subfolder);
    }

    void folder(const std::string& folder) {
        std::vector<std::string> found;
        std::error_code ec;
        // Links to folders are not followed, so a link back up cannot loop.
        fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
        if (ec) {
            problem(folder, message(strings::kBatchFileError, {folder, ec.message()}));
            return;
        }
        for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (ec)
                break;
            // A separate error code, so a file whose type cannot be read is passed over without
            // ending the walk through ec.
            std::error_code typeError;
            if (it->is_regular_file(typeError))
                found.push_back(it->path().string());
        }
        // Files found before the walk failed are still processed below.
        if (ec)
            problem(folder, message(strings::kBatchFileError, {folder, ec.message()}));
        std::sort(found.begin(), found.end(), nameOrder);
        const fs::path base = fs::path(folder).lexically_normal();
        std::size_t added = 0;
        for (const std::string& file : found) {
            // Tested before the format, so an unreadable file is reported even though it may not
            // be a picture.
            if (const std::string reason = openProblem(file); !reason.empty()) {
                problem(file, message(strings::kBatchFileError, {file, reason}));
                continue;
            }
            struct stat st {};
            if (::stat(file.c_str(), &st) != 0 || !isPicture(file))
                continue;
            const fs::path below = fs::path(file).lexically_normal().lexically_relative(base).parent_path();
            picture(file, st, below.string());
            // Counts duplicates too: a folder whose pictures were all taken earlier gets no note
            // about being empty.
            ++added;
        }
        if (added == 0)
            inputs_.notes.push_back(message(strings::kBatchNoPicturesInFolder, {folder}));
    }

private:
    // Held by reference, so the Collector must not outlive the BatchInputs it fills.
    BatchInputs& inputs_;
    bool keepFolders_;
    std::set<std::pair<dev_t, ino_t>> seen_;
};

// The folders of a relative name that stay below where it was given:
// nothing for an absolute name or one that climbs out with "..".
std::string foldersOfName(const std::string& name) {
    // Normalising comes first, so 2019/../2020/a.jpg gives 2020 while ../2020/a.jpg gives nothing.
    const fs::path normal = fs::path(name).lexically_normal();
    if (normal.is_absolute() || normal.empty() || *normal.begin() == "..")
        return {};
    return normal.parent_path().string();
}

} // namespace

BatchInputs collectInputs(const std::vector<std::string>& files, bool recursive, bool keepFolders) {
    BatchInputs inputs;
    Collector collect(inputs, keepFolders);
    for (const std::string& file : files) {
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0) {
            // errno is copied at once, since loading the message text may change it.
            const int error = errno;
            collect.problem(file, file == "-" && error == ENOENT
                                      ? message(strings::kBatchDashIsNoFile, {file})
                                      : message(strings::kBatchFileError, {file, std::strerror(error)}));
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (recursive)
                collect.folder(file);
            else
                collect.problem(file, message(strings::kBatchIsFolder, {file}));
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            collect.problem(file, message(strings::kBatchNotRegularFile, {file}));
            continue;
        }
        // Asked before the format, so that a missing permission is named as the cause instead of
        // the file being called no picture.
        if (const std::string problem = openProblem(file); !problem.empty()) {
            collect.problem(file, message(strings::kBatchFileError, {file, problem}));
            continue;
        }
        if (!isPicture(file)) {
            collect.problem(file, message(strings::kBatchNotPicture, {file}));
            continue;
        }
        collect.picture(file, st, recursive ? foldersOfName(file) : std::string());
    }
    return inputs;
}

std::vector<std::string> readNameList(std::istream& in, bool nulSeparated) {
    std::vector<std::string> names;
    for (std::string name; std::getline(in, name, nulSeparated ? '\0' : '\n');)
        if (!name.empty())
            names.push_back(std::move(name));
    return names;
}

} // namespace extension::batch
