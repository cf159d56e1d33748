/*
 * Builds output paths from a source path and the job's folder and suffix choices, and carries out
 * the copy for a picture that is left as it is. The path functions work on text alone: they cut
 * the source at its last slash and dot and join the pieces again. leavePictureUnchanged picks the
 * target, asks the active claims and hands over to copyUnchanged, which writes through ResultWrite
 * either the raw bytes or a version cleaned in memory. Both wait for the picture's turn before
 * they look at the disk, since an earlier picture may still be changing it.
 */
#include "engine/OutputNaming.h"

#include "engine/OutputClaims.h"
#include "engine/PictureOrder.h"
#include "engine/ResultWrite.h"
#include "engine/SourcePicture.h"
#include "imaging/FormatCode.h"
#include "imaging/io/Source.h"
#include "imaging/metadata/MetadataStripper.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace engine {

namespace {

// A custom folder is used as given followed by one separator; trailing
// separators the user typed would otherwise double up.
std::string folderWithSeparator(std::string_view folder) {
    // The size check keeps the root: "/" stays "/", while "/out//" becomes "/out/". An empty
    // folder would come out as the root, so callers handle that case first.
    std::string f(folder);
    while (f.size() > 1 && f.back() == '/')
        f.pop_back();
    if (f != "/")
        f += '/';
    return f;
}

} // namespace

PathParts splitPath(std::string_view path) {
    PathParts parts;
    const auto slash = path.rfind('/');
    if (slash != std::string_view::npos) {
        parts.folder = std::string(path.substr(0, slash + 1));
        parts.fileName = std::string(path.substr(slash + 1));
    } else {
        parts.fileName = std::string(path);
    }
    // The dot is looked for in the name only, so one in a folder does not count: "a.b/c.tar.gz"
    // gives folder "a.b/", title "c.tar" and extension ".gz".
    const auto dot = parts.fileName.rfind('.');
    if (dot != std::string::npos) {
        parts.title = parts.fileName.substr(0, dot);
        parts.extension = parts.fileName.substr(dot);
    } else {
        parts.extension = parts.fileName;
    }
    return parts;
}

std::string folderOf(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(path.substr(0, slash));
}

std::string resultPath(std::string_view source, std::string_view customFolder, bool addSuffix,
                       std::string_view suffix) {
    const PathParts p = splitPath(source);
    if (customFolder.empty()) {
        if (!addSuffix)
            return std::string(source);
        return p.folder + p.title + std::string(suffix) + p.extension;
    }
    const std::string folder = folderWithSeparator(customFolder);
    if (!addSuffix)
        return folder + p.fileName;
    return folder + p.title + std::string(suffix) + p.extension;
}

std::string resultPathFor(int sourceFormat, std::string_view source, std::string_view customFolder,
                          bool addSuffix, std::string_view suffix) {
    std::string result = resultPath(source, customFolder, addSuffix, suffix);
    const int written = imaging::keptFormat(sourceFormat);
    if (written == sourceFormat)
        return result;
    // The extension is exchanged after the suffix has gone in: "a/b.heic" with "_x" is
    // "a/b_x.heic" here, then "a/b_x", then "a/b_x.jpg". A last dot that stands before the last
    // slash belongs to a folder and is not cut.
    const auto slash = result.rfind('/');
    const auto dot = result.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
        result.erase(dot);
    return result + extensionForFormat(written);
}

std::string convertedPath(std::string_view source, std::string_view customFolder, bool addSuffix,
                          std::string_view newExtension) {
    const PathParts p = splitPath(source);
    const std::string ext(newExtension);
    const std::string tail = addSuffix ? "_cnv" + ext : ext;
    if (customFolder.empty()) {
        if (addSuffix)
            return p.folder + p.title + tail;
        // The source path up to its last dot; a name without a dot keeps it whole.
        const auto slash = source.rfind('/');
        const auto dot = source.rfind('.');
        // Without the slash test "a.b/c" would be cut inside its folder and give "a.png" instead
        // of "a.b/c.png".
        const bool dotInName =
            dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash);
        return std::string(dotInName ? source.substr(0, dot) : source) + ext;
    }
    return folderWithSeparator(customFolder) + p.title + tail;
}

std::string unchangedCopyTarget(std::string_view source, std::string_view customFolder) {
    if (customFolder.empty())
        return std::string(source);
    return folderWithSeparator(customFolder) + splitPath(source).fileName;
}

namespace {
// Only ever grows, so a caller needs the difference between two readings taken on the same thread.
thread_local std::size_t unchangedCopies = 0;

// The copy of a picture whose results leave metadata out: cleaned in
// memory as the strip operation cleans a file, then written.
bool writeCleanedCopy(const imaging::Source& in, int format, imaging::StripLevel level, ResultWrite& write) {
    std::vector<std::uint8_t> bytes(in.size());
    // An empty file skips the read; a short read fails the copy before anything is written.
    if (!bytes.empty() && in.readAt(0, bytes.data(), bytes.size()) != static_cast<long long>(bytes.size()))
        return false;
    const imaging::StrippedFile cleaned = imaging::MetadataStripper::strip(bytes, format, level);
    if (cleaned.error != imaging::Error::None)
        return false;
    bytes = {};
    auto dest = write.open();
    return dest && dest->write(cleaned.bytes) && write.commit(std::move(dest));
}
} // namespace

std::size_t unchangedCopiesOnThisThread() {
    return unchangedCopies;
}

bool copyUnchanged(const std::string& source, const std::string& target, SourcePicture* opened,
                   int stripLevel) {
    // This can throw PictureAbandoned, and then the copy is neither counted nor begun. Past it the
    // count goes up before the outcome is known, so refused and failed copies count too.
    waitForPictureOrder();
    ++unchangedCopies;
    std::error_code ec;
    // Equal names settle it without the disk; equivalent then catches links and other spellings.
    // Given ec, it returns false instead of throwing when the target does not exist yet. The
    // claims still hear of the target although nothing is written.
    if (source == target || std::filesystem::equivalent(source, target, ec)) {
        if (OutputClaims* claims = OutputClaims::active())
            claims->wrote(target);
        return true;
    }
    ResultWrite write(target);
    if (write.refused())
        return false;
    // Declared outside the if because opened, and later in, point into it until the copy ends.
    std::optional<SourcePicture> own;
    if (!opened || !opened->source())
        opened = &own.emplace(source);
    const imaging::Source* in = opened->source();
    const auto level = imaging::stripLevelFromNumber(stripLevel);
    // Level 0, a number that is no strip level, or a format that holds no metadata all fall
    // through to the plain copy.
    if (in && stripLevel > 0 && level && imaging::MetadataStripper::holdsMetadata(opened->format()))
        return writeCleanedCopy(*in, opened->format(), *level, write);
    auto dest = in ? write.open() : nullptr;
    if (!dest)
        return false;
    // Copied a piece at a time, never held whole.
    std::vector<std::uint8_t> piece(std::size_t{1} << 20);
    // Advances by what was really read, so short reads are fine, while a read of nothing before
    // the end fails instead of looping forever. With full reads a 2.5 MiB file takes three passes,
    // from 0, 1 and 2 MiB; an empty file goes straight to the commit.
    for (std::uint64_t at = 0; at < in->size();) {
        const long long got = in->readAt(at, piece.data(), piece.size());
        if (got <= 0 || !dest->write(piece.data(), static_cast<std::size_t>(got)))
            return false;
        at += static_cast<std::uint64_t>(got);
    }
    return write.commit(std::move(dest));
}

bool leavePictureUnchanged(BatchJob& job, std::size_t index, std::string_view folder, SourcePicture* opened) {
    // A copy of the entry, which is reassigned below while source is still in use.
    const std::string source = job.pictures[index];
    const std::string target = unchangedCopyTarget(source, folder);
    job.leaveUnchanged = true;
    waitForPictureOrder();
    std::error_code ec;
    // Left beside itself, the picture is not written at all.
    const bool itself = std::filesystem::equivalent(source, target, ec);
    // Asked here, before copyUnchanged makes its own check, because that one returns only a bool
    // and the error log needs the reason.
    if (OutputClaims* claims = itself ? nullptr : OutputClaims::active()) {
        if (const auto reason = claims->refuse(target)) {
            job.logWriteFailure(target, *reason);
            return false;
        }
    }
    copyUnchanged(source, target, opened, job.stripLevel); // a failed copy skips the picture all the same
    job.pictures[index] = target;
    return false;
}

// The dot is part of the result, since callers append it directly to a name without one.
std::string extensionForFormat(int formatCode) {
    switch (formatCode) {
    case imaging::kFormatBmp:
        return ".bmp";
    case imaging::kFormatJpeg:
        return ".jpg";
    case imaging::kFormatPng:
        return ".png";
    case imaging::kFormatPcx:
        return ".pcx";
    case imaging::kFormatTiff:
        return ".tiff";
    case imaging::kFormatTga:
        return ".tga";
    case imaging::kFormatWebp:
        return ".webp";
    case imaging::kFormatAvif:
        return ".avif";
    default:
        return "";
    }
}

} // namespace engine
