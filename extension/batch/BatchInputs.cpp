/*
 * Sorts the names on a command line into pictures, problems and notes, going through them in the
 * order given. collectInputs checks a name itself and hands a folder to addFolder, which walks it,
 * sorts what it finds and adds to the same BatchInputs. A bad file adds a message and the loop
 * goes on, so one failure does not hide the others. A file named twice is listed twice.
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
    // Only ASCII letters are folded; other bytes compare by their unsigned value. "a.jpg" comes
    // before "B.jpg", a path that is the start of another comes first, and "IMG.jpg" precedes
    // "img.jpg" by the byte comparison.
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
    const auto [ia, ib] = std::mismatch(a.begin(), a.end(), b.begin(), b.end(), [&](char x, char y) {
        return lower(static_cast<unsigned char>(x)) == lower(static_cast<unsigned char>(y));
    });
    if (ia != a.end() && ib != b.end())
        return lower(static_cast<unsigned char>(*ia)) < lower(static_cast<unsigned char>(*ib));
    if (ia == a.end() && ib == b.end())
        return a < b;
    return ia == a.end();
}

// errno's text when the file cannot be opened for reading, else "".
std::string openProblem(const std::string& path) {
    // O_NONBLOCK keeps the open from waiting for a writer should the path be a named pipe.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return std::strerror(errno);
    ::close(fd);
    return {};
}

bool isPicture(const std::string& path) {
    return imaging::isSupportedFormat(engine::CFileManager::DetectFormat(path));
}

void addFolder(const std::string& folder, BatchInputs& inputs) {
    std::vector<std::string> found;
    std::error_code ec;
    // Links to folders are not followed, so a link back up cannot loop.
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        inputs.problems.push_back(message(strings::kBatchFileError, {folder, ec.message()}));
        return;
    }
    for (; it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        // A separate error code keeps one unreadable entry, such as a broken link, from looking
        // like a failed walk; the entry is just passed over.
        std::error_code typeError;
        if (it->is_regular_file(typeError))
            found.push_back(it->path().string());
    }
    // A walk that breaks off is reported, and the files found until then are still processed.
    if (ec)
        inputs.problems.push_back(message(strings::kBatchFileError, {folder, ec.message()}));
    std::sort(found.begin(), found.end(), nameOrder);
    // Counts this folder alone, since inputs.pictures may already hold files from earlier names.
    std::size_t added = 0;
    for (const std::string& file : found) {
        if (const std::string problem = openProblem(file); !problem.empty()) {
            inputs.problems.push_back(message(strings::kBatchFileError, {file, problem}));
            continue;
        }
        if (isPicture(file)) {
            inputs.pictures.push_back(file);
            ++added;
        }
    }
    if (added == 0)
        inputs.notes.push_back(message(strings::kBatchNoPicturesInFolder, {folder}));
}

} // namespace

BatchInputs collectInputs(const std::vector<std::string>& files, bool recursive) {
    BatchInputs inputs;
    for (const std::string& file : files) {
        // stat follows links, so a link counts as what it points to. The tests run from the most
        // basic cause to the most specific, and a device or pipe is refused before it is opened.
        struct stat st {};
        if (::stat(file.c_str(), &st) != 0) {
            inputs.problems.push_back(message(strings::kBatchFileError, {file, std::strerror(errno)}));
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (recursive)
                addFolder(file, inputs);
            else
                inputs.problems.push_back(message(strings::kBatchIsFolder, {file}));
            continue;
        }
        if (!S_ISREG(st.st_mode)) {
            inputs.problems.push_back(message(strings::kBatchNotRegularFile, {file}));
            continue;
        }
        if (const std::string problem = openProblem(file); !problem.empty()) {
            inputs.problems.push_back(message(strings::kBatchFileError, {file, problem}));
            continue;
        }
        if (!isPicture(file)) {
            inputs.problems.push_back(message(strings::kBatchNotPicture, {file}));
            continue;
        }
        inputs.pictures.push_back(file);
    }
    return inputs;
}

} // namespace extension::batch
