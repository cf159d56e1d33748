/*
 * Turns the arguments after "batch" into a BatchJob. The first names the operation, which the
 * caller stores in the job before applyBatchOptions, because option names are checked against
 * job.operation. Option and value pairs follow, looked up in one table that says which operations
 * take an option and how its value changes the job. What remains is the list of pictures. On
 * failure the error text is filled in, and printing it is left to the caller.
 */
#include "extension/BatchCommandLine.h"

#include "imaging/FormatCode.h"

#include <charconv>
#include <functional>
#include <map>

namespace extension {

namespace {

using engine::BatchJob;
using engine::OperationKind;

// Accepts only a whole decimal number from low to high. from_chars reports empty and overflowing
// text through ec, and comparing p with end refuses trailing characters, so "80%" fails although
// 80 was read. On failure out keeps its old value.
bool parseInt(const std::string& text, int low, int high, int& out) {
    int v = 0;
    const auto* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || v < low || v > high)
        return false;
    out = v;
    return true;
}

bool parseOnOff(const std::string& text, int& out) {
    if (text == "on" || text == "yes" || text == "1")
        out = 1;
    else if (text == "off" || text == "no" || text == "0")
        out = 0;
    else
        return false;
    return true;
}

// One option: the operations it belongs to (empty = all writing operations)
// and how it sets the job; false means the value is invalid.
struct Option {
    std::vector<OperationKind> operations;
    const char* valueHint;
    std::function<bool(const std::string&, BatchJob&)> apply;
};

// Built on first use and shared by later calls. The lambdas write straight into the job, so an
// option given twice keeps its later value, and one not given leaves the default in place.
const std::map<std::string, Option>& options() {
    static const std::map<std::string, Option> table = {
        {"--dest",
         {{},
          "same|FOLDER",
          [](const std::string& v, BatchJob& j) {
              if (v.empty())
                  return false;
              // Both fields are set together because Resize looks at the flag while Rotate passes
              // customFolder on directly; a default folder left behind would still redirect
              // Rotate. A folder really called "same" can be given as "./same".
              j.sameAsSource = v == "same" ? 1 : 0;
              j.customFolder = v == "same" ? std::string() : v;
              return true;
          }}},
        {"--name",
         {{},
          "same|suffix",
          [](const std::string& v, BatchJob& j) {
              if (v != "same" && v != "suffix")
                  return false;
              j.addSuffix = v == "suffix" ? 1 : 0;
              return true;
          }}},
        {"--quality", {{}, "0..100", [](const std::string& v, BatchJob& j) { return parseInt(v, 0, 100, j.jpegQuality); }}},
        {"--max-size",
         {{OperationKind::Resize, OperationKind::Convert},
          "off|KB",
          [](const std::string& v, BatchJob& j) {
              if (v == "off") {
                  j.maxFileSizeOn = 0;
                  return true;
              }
              // The upper limit is 4194304 KB, or 4 GB in bytes, which no longer fits a 32-bit
              // int; ResizeProcessor widens the value before multiplying by 1024. The switch is
              // turned on only after the number has parsed.
              if (!parseInt(v, 0, 4 * 1024 * 1024, j.maxFileSizeKB))
                  return false;
              j.maxFileSizeOn = 1;
              return true;
          }}},
        {"--preset", {{OperationKind::Resize}, "1..5", [](const std::string& v, BatchJob& j) { return parseInt(v, 1, 5, j.resizeType); }}},
        {"--width",
         {{OperationKind::Resize},
          "PIXELS",
          [](const std::string& v, BatchJob& j) {
              // A custom side has an effect only under preset 5, so giving one selects it. Options
              // act in order: "--width 800 --preset 1" ends with preset 1, and the width is
              // ignored.
              j.resizeType = 5;
              return parseInt(v, 1, 65535, j.customWidth);
          }}},
        {"--height",
         {{OperationKind::Resize},
          "PIXELS",
          [](const std::string& v, BatchJob& j) {
              j.resizeType = 5;
              return parseInt(v, 1, 65535, j.customHeight);
          }}},
        {"--keep-aspect", {{OperationKind::Resize}, "on|off", [](const std::string& v, BatchJob& j) { return parseOnOff(v, j.keepAspect); }}},
        {"--no-enlarge", {{OperationKind::Resize}, "on|off", [](const std::string& v, BatchJob& j) { return parseOnOff(v, j.doNotEnlarge); }}},
        {"--angle",
         {{OperationKind::Rotate},
          "90|-90|180|exif",
          [](const std::string& v, BatchJob& j) {
              if (v == "exif") {
                  j.rotateAngle = 0;
                  return true;
              }
              // The text is compared first because the range check below would also let 45
              // through.
              if (v != "90" && v != "-90" && v != "180")
                  return false;
              return parseInt(v, -90, 180, j.rotateAngle);
          }}},
        {"--lossless", {{OperationKind::Rotate}, "on|off", [](const std::string& v, BatchJob& j) { return parseOnOff(v, j.losslessRotate); }}},
        {"--format",
         {{OperationKind::Convert},
          "jpg|bmp|tiff|png|pcx|tga",
          [](const std::string& v, BatchJob& j) {
              // Lookup is case-sensitive, and "jpeg" and "tif" are accepted besides the spellings
              // in the hint.
              static const std::map<std::string, int> codes = {
                  {"jpg", imaging::kFormatJpeg}, {"jpeg", imaging::kFormatJpeg}, {"bmp", imaging::kFormatBmp},
                  {"tiff", imaging::kFormatTiff}, {"tif", imaging::kFormatTiff}, {"png", imaging::kFormatPng},
                  {"pcx", imaging::kFormatPcx},  {"tga", imaging::kFormatTga}};
              const auto it = codes.find(v);
              if (it == codes.end())
                  return false;
              j.outputFormat = it->second;
              return true;
          }}},
        {"--skip-same", {{OperationKind::Convert}, "on|off", [](const std::string& v, BatchJob& j) { return parseOnOff(v, j.skipSameFormat); }}},
    };
    return table;
}

// An empty list covers the operations that write a new picture, so Rename is left out. No entry
// lists Rename either, and any option given with it is reported as unknown.
bool optionApplies(const Option& o, OperationKind op) {
    if (o.operations.empty())
        return op != OperationKind::Rename;
    for (OperationKind k : o.operations)
        if (k == op)
            return true;
    return false;
}

} // namespace

std::optional<OperationKind> batchOperation(const std::vector<std::string>& args, std::string& error) {
    if (args.empty()) {
        error = "no operation given";
        return std::nullopt;
    }
    const auto op = engine::operationFromCommandName(args.front());
    if (!op)
        error = "unknown operation '" + args.front() + "'";
    return op;
}

// Options are applied as they are read, so a false return can leave the job partly changed and the
// caller must not run it.
bool applyBatchOptions(const std::vector<std::string>& args, BatchJob& job, std::string& error) {
    std::size_t i = 1;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Everything after "--" is a picture, which lets a file name begin with two dashes.
        if (a == "--") {
            ++i;
            break;
        }
        // Matches only at position 0. The first argument without two leading dashes ends the
        // options, so an option placed after a file is taken as a picture.
        if (a.rfind("--", 0) != 0)
            break;
        const auto it = options().find(a);
        if (it == options().end() || !optionApplies(it->second, job.operation)) {
            error = "unknown option '" + a + "' for " + std::string(engine::commandName(job.operation));
            return false;
        }
        if (i + 1 >= args.size()) {
            error = "option " + a + " needs a value (" + it->second.valueHint + ")";
            return false;
        }
        // The value is taken whatever it looks like, which is how "--angle -90" works. Advancing i
        // here makes the loop step past the pair.
        const std::string& value = args[++i];
        if (!it->second.apply(value, job)) {
            error = "invalid value '" + value + "' for " + a + " (" + it->second.valueHint + ")";
            return false;
        }
    }
    // For "resize --width 800 a.jpg" i stops at 3, the first picture. The min matters when args is
    // empty: i is still 1 and would point past the end.
    job.pictures.assign(args.begin() + static_cast<std::ptrdiff_t>(std::min(i, args.size())), args.end());
    if (job.pictures.empty()) {
        error = "no files given";
        return false;
    }
    return true;
}

// This text is separate from the option table and its hints, so a changed option or range has to
// be updated in both places.
std::string batchUsage() {
    return "Usage: quorvix batch OPERATION [OPTION VALUE]... [--] FILE...\n"
           "Operations: rotate resize convert\n"
           "Options for every operation:\n"
           "  --dest same|FOLDER        write beside the source or into FOLDER\n"
           "  --name same|suffix        keep the file name or add the operation's suffix\n"
           "  --quality 0..100          JPEG quality\n"
           "resize:  --preset 1..5 (640x480, 800x600, 1024x768, handheld, custom)\n"
           "         --width N --height N (custom size)  --keep-aspect on|off  --no-enlarge on|off\n"
           "         --max-size off|KB\n"
           "rotate:  --angle 90|-90|180|exif  --lossless on|off\n"
           "convert: --format jpg|bmp|tiff|png|pcx|tga  --skip-same on|off  --max-size off|KB\n"
           "Options not given take the values the operation's dialog would show.\n";
}

} // namespace extension
