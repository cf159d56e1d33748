/*
 * Defines the command line of the batch tool as data: one table of options, one of operations, and
 * the small functions the option rows point to. A caller looks an option up by long or short name,
 * then runs the row's setter, which checks the text, writes it into the caller's BatchSettings and
 * returns false to refuse it. Many rows also carry a function that turns the stored value back
 * into text, so what is shown matches what would be read. Lookup, completion words and operation
 * lists are all derived from the two constant tables, so a new row reaches them without further
 * code.
 */
#include "extension/batch/BatchOptions.h"

#include "engine/CaptionSettings.h"
#include "engine/EffectSettings.h"
#include "imaging/FormatCode.h"
#include "imaging/metadata/StripLevel.h"
#include "platform/text/HexDigit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <vector>

namespace extension::batch {

namespace {

using engine::OperationKind;

// Short name for operationBit that keeps the rows of the option table readable; being constexpr,
// it lets the sets below be compile-time constants.
constexpr OperationSet bit(OperationKind k) {
    return operationBit(k);
}
// One set for each single operation. Rows combine them with |, as --max-size does with kResize |
// kConvert, to say which operations accept the option.
constexpr OperationSet kResize = bit(OperationKind::Resize);
constexpr OperationSet kRotate = bit(OperationKind::Rotate);
constexpr OperationSet kConvert = bit(OperationKind::Convert);
constexpr OperationSet kEffects = bit(OperationKind::Effects);
constexpr OperationSet kCaption = bit(OperationKind::CaptionFrame);
constexpr OperationSet kCrop = bit(OperationKind::Crop);
constexpr OperationSet kRename = bit(OperationKind::Rename);
constexpr OperationSet kStrip = bit(OperationKind::Strip);
constexpr OperationSet kReencoding = kReencodingOperations;
constexpr OperationSet kWriting = kWritingOperations;
constexpr OperationSet kAll = kAllOperations;

// The only text heights --size accepts; captionFontSizes hands the same list to other code. The
// help text of --size spells the numbers out by hand, so a change here needs the same change
// there.
constexpr std::array<int, 16> kFontSizes{8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// ---- value readers -------------------------------------------------------

bool readInt(std::string_view text, long long low, long long high, int& out) {
    // Read into a long long first, so that a number too large for int is compared with the range
    // instead of being cut down to one that might fit. out keeps its old value on every failure,
    // which lets setters pass a settings field directly.
    long long v = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    // from_chars skips no blanks and takes no plus sign, so " 5" and "+5" fail. p != end refuses
    // trailing characters: "12px" stops at the p. A number beyond long long is reported through
    // ec.
    if (text.empty() || ec != std::errc() || p != end || v < low || v > high)
        return false;
    // The cast loses nothing as long as callers keep low and high within int; the largest bound
    // used here is 99999999.
    out = static_cast<int>(v);
    return true;
}

// Words are read in any case: people type JPG as often as jpg.
bool sameWord(std::string_view text, std::string_view word) {
    // Only text is lowered, so word has to be lower case already; a table entry with a capital
    // letter would never match. The sizes are compared first because std::equal reads as many
    // characters from word as text has. The cast is needed since tolower is undefined for negative
    // char values.
    return text.size() == word.size() && std::equal(text.begin(), text.end(), word.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == b;
           });
}

// Writes 1 or 0 because the on/off fields of the job are integers. A word from neither list
// returns false and leaves out as it was.
bool readOnOff(std::string_view text, int& out) {
    for (const std::string_view on : {"on", "yes", "true", "1"})
        if (sameWord(text, on)) {
            out = 1;
            return true;
        }
    for (const std::string_view off : {"off", "no", "false", "0"})
        if (sameWord(text, off)) {
            out = 0;
            return true;
        }
    return false;
}

// "#RRGGBB" (the "#" may be left out, since the shell takes a word starting
// with it for a comment) into 0x00BBGGRR.
bool readColour(std::string_view text, std::uint32_t& out) {
    // At most one "#" is removed, so "##C08040" still has seven characters and fails the length
    // test below.
    if (!text.empty() && text.front() == '#')
        text.remove_prefix(1);
    // Exactly six digits are required; the three-digit short form "#FFF" is refused. The fixed
    // length also keeps the indexing in the loop within the text.
    if (text.size() != 6)
        return false;
    std::uint32_t rgb[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
        const int hi = platform::hexDigit(text[2 * i]);
        const int lo = platform::hexDigit(text[2 * i + 1]);
        // hexDigit's negative result marks a character that is no hexadecimal digit; both halves
        // are checked before they are combined.
        if (hi < 0 || lo < 0)
            return false;
        // Two digits make one byte: "C0" gives 12 * 16 + 0 = 192.
        rgb[i] = static_cast<std::uint32_t>(hi * 16 + lo);
    }
    // Red goes to the lowest byte and blue to the third: "#C08040" becomes 0x004080C0. colourText
    // undoes exactly this order. out is assigned only here, after all six digits were accepted.
    out = rgb[0] | (rgb[1] << 8) | (rgb[2] << 16);
    return true;
}

// Comma-separated whole numbers, each within its range.
bool readInts(std::string_view text, std::span<int> out, std::span<const std::pair<int, int>> ranges) {
    // Cuts one number off the front of text in each round. The size of out says how many numbers
    // are expected, and ranges must hold at least as many entries, since it is indexed in step
    // with out.
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto comma = text.find(',');
        const bool last = i + 1 == out.size();
        // A comma must follow each number but the last, and none may follow the last. For four
        // numbers, "1,2,3" fails at the third, where no comma is left, and "1,2,3,4,5" fails at
        // the fourth, where one still is.
        if (last != (comma == std::string_view::npos))
            return false;
        const std::string_view part = last ? text : text.substr(0, comma);
        // Numbers accepted earlier are already in out when a later one fails. Callers therefore
        // read into a local array and copy it to the settings only after success.
        if (!readInt(part, ranges[i].first, ranges[i].second, out[i]))
            return false;
        if (!last)
            text.remove_prefix(comma + 1);
    }
    return true;
}

// "off", "WIDTH" or "WIDTH,#RRGGBB" for a frame ring.
bool readRing(std::string_view text, engine::FrameRing& ring) {
    // Only the switch is cleared. Width and colour stay in the ring, so a later value without a
    // colour picks up the one stored before.
    if (sameWord(text, "off")) {
        ring.enabled = 0;
        return true;
    }
    // Without a comma, find returns npos, and substr(0, npos) below is the whole text, so "12" and
    // "12,#FFFFFF" share one path.
    const auto comma = text.find(',');
    int width = 0;
    // Starts from the ring's present colour, which is what a width given alone keeps.
    std::uint32_t colour = ring.colour;
    if (!readInt(text.substr(0, comma), 0, 999, width))
        return false;
    // A comma promises a colour: "12," leaves an empty text after it, which readColour refuses.
    if (comma != std::string_view::npos && !readColour(text.substr(comma + 1), colour))
        return false;
    // The ring is replaced in one step after both parts were read, so a good width with a bad
    // colour changes nothing. Giving a width also switches the ring on, even a width of 0.
    ring = {1, width, colour};
    return true;
}

// The table size N is deduced from the argument, so tables of different lengths share this one
// reader. Several names may carry the same value; out is written only when a name matches.
template <std::size_t N>
bool readChoice(std::string_view text, const std::array<std::pair<std::string_view, int>, N>& choices,
                int& out) {
    for (const auto& [name, value] : choices)
        if (sameWord(text, name)) {
            out = value;
            return true;
        }
    return false;
}

template <std::size_t N>
std::string choiceName(const std::array<std::pair<std::string_view, int>, N>& choices, int value) {
    // A value that no row carries is shown as its number, so a setting from outside the table
    // still gets a text instead of an empty one.
    for (const auto& [name, v] : choices)
        if (v == value)
            return std::string(name);
    return std::to_string(value);
}

// Any value other than zero counts as on, not just 1.
std::string onOff(int v) {
    return v ? "on" : "off";
}

// Names first: choiceName shows the first name of a value.
const std::array<std::pair<std::string_view, int>, 10> kPresets{{{"640x480", 1},
                                                                 {"800x600", 2},
                                                                 {"1024x768", 3},
                                                                 {"handheld", 4},
                                                                 {"custom", 5},
                                                                 {"1", 1},
                                                                 {"2", 2},
                                                                 {"3", 3},
                                                                 {"4", 4},
                                                                 {"5", 5}}};
// 270 and the negative turns are other names for the same three turns.
const std::array<std::pair<std::string_view, int>, 7> kAngles{
    {{"90", 90}, {"-90", -90}, {"180", 180}, {"exif", 0}, {"270", -90}, {"-270", 90}, {"-180", 180}}};
// The names --help lists first, then the usual other spellings.
const std::array<std::pair<std::string_view, int>, 12> kFormats{{{"jpg", imaging::kFormatJpeg},
                                                                 {"bmp", imaging::kFormatBmp},
                                                                 {"tiff", imaging::kFormatTiff},
                                                                 {"png", imaging::kFormatPng},
                                                                 {"pcx", imaging::kFormatPcx},
                                                                 {"tga", imaging::kFormatTga},
                                                                 {"webp", imaging::kFormatWebp},
                                                                 {"avif", imaging::kFormatAvif},
                                                                 {"jpeg", imaging::kFormatJpeg},
                                                                 {"jpe", imaging::kFormatJpeg},
                                                                 {"tif", imaging::kFormatTiff},
                                                                 {"targa", imaging::kFormatTga}}};
// "flip" only selects the mirror effect; its direction is a separate field, set by --flip through
// kFlips.
const std::array<std::pair<std::string_view, int>, 4> kEffectNames{{{"grayscale", engine::kEffectGrayscale},
                                                                    {"invert", engine::kEffectInvert},
                                                                    {"sepia", engine::kEffectSepia},
                                                                    {"flip", engine::kEffectFlip}}};
const std::array<std::pair<std::string_view, int>, 2> kFlips{
    {{"h", engine::kFlipHorizontal}, {"v", engine::kFlipVertical}}};
// The digits are accepted as input, but choiceName finds the words first and wordNames leaves the
// digits out, so shown values and completion use words.
const std::array<std::pair<std::string_view, int>, 12> kPositions{{{"top-left", engine::kTopLeft},
                                                                   {"top-center", engine::kTopCenter},
                                                                   {"top-right", engine::kTopRight},
                                                                   {"bottom-left", engine::kBottomLeft},
                                                                   {"bottom-center", engine::kBottomCenter},
                                                                   {"bottom-right", engine::kBottomRight},
                                                                   {"0", engine::kTopLeft},
                                                                   {"1", engine::kTopCenter},
                                                                   {"2", engine::kTopRight},
                                                                   {"3", engine::kBottomLeft},
                                                                   {"4", engine::kBottomCenter},
                                                                   {"5", engine::kBottomRight}}};
// The numbers are private to setMark, which translates them: 0 turns the mark off, 1 and 2 select
// the engine's text and graphic kinds. They are not engine values and should not be stored as
// such.
const std::array<std::pair<std::string_view, int>, 3> kMarks{{{"off", 0}, {"text", 1}, {"graphic", 2}}};
// The enum values are cast because readChoice and the job's stripLevel work with int. "none" is
// accepted here although the option's argument text does not list it.
const std::array<std::pair<std::string_view, int>, 4> kStripLevels{
    {{"none", static_cast<int>(imaging::StripLevel::None)},
     {"location", static_cast<int>(imaging::StripLevel::Location)},
     {"personal", static_cast<int>(imaging::StripLevel::Personal)},
     {"all", static_cast<int>(imaging::StripLevel::All)}}};
// Stored as int for the shared reader; setCase casts the number back to RenameCase, so the values
// must stay those of the enum.
const std::array<std::pair<std::string_view, int>, 4> kCases{
    {{"unchanged", static_cast<int>(engine::RenameCase::Unchanged)},
     {"lower", static_cast<int>(engine::RenameCase::AllLower)},
     {"upper", static_cast<int>(engine::RenameCase::AllUpper)},
     {"first", static_cast<int>(engine::RenameCase::FirstUpper)}}};

// ---- setters -------------------------------------------------------------

using S = BatchSettings;
using V = std::string_view;

// Returns true so that the setter of an option without a value can be a single return statement. A
// flag is only ever switched on here; repeating the option has no further effect.
bool setFlag(bool& flag) {
    flag = true;
    return true;
}

bool setDest(V v, S& s) {
    // An empty value, as from an unset shell variable in --dest "$DIR", is refused instead of
    // being taken for a folder name.
    if (v.empty())
        return false;
    // Compared exactly, unlike most words here, because the alternative is a path: "Same" names a
    // folder, and a folder called same can be given as ./same.
    s.job.sameAsSource = v == "same" ? 1 : 0;
    // Both fields are written on each call, so the last --dest wins and a folder from an earlier
    // one does not linger beside sameAsSource.
    s.job.customFolder = v == "same" ? std::string() : std::string(v);
    return true;
}

bool setName(V v, S& s) {
    // Any case is accepted, since no free text such as a path can stand here. After this test the
    // word is one of the two, so the assignment below needs to look for suffix only.
    if (!sameWord(v, "same") && !sameWord(v, "suffix"))
        return false;
    // Crop keeps its own naming switch; --name sets it the same way.
    s.job.addSuffix = s.job.cropAddSuffix = sameWord(v, "suffix") ? 1 : 0;
    return true;
}

bool setQuality(V v, S& s) {
    // The number in jpegQuality is left alone: the switch says where the quality comes from, and
    // the level remains for results that cannot take it from a source.
    if (v == "source") {
        s.job.jpegQualityFromSource = 1;
        return true;
    }
    if (!readInt(v, 0, 100, s.job.jpegQuality))
        return false;
    // Clears the switch an earlier "source" may have set: after --quality source --quality 80 the
    // level 80 counts. It comes after the check, so a refused number leaves both fields unchanged.
    s.job.jpegQualityFromSource = 0;
    return true;
}

std::string qualityText(const S& s) {
    // The switch is asked first because jpegQuality holds a number in either case.
    return s.job.jpegQualityFromSource ? std::string("source") : std::to_string(s.job.jpegQuality);
}

bool setMaxSize(V v, S& s) {
    // Turns the limit off but keeps the kilobytes stored; the table's show function prints "off"
    // by looking at the switch.
    if (sameWord(v, "off")) {
        s.job.maxFileSizeOn = 0;
        return true;
    }
    // The upper bound is 4194304 KB, that is 4 GB, which keeps the number well inside an int.
    if (!readInt(v, 0, 4 * 1024 * 1024, s.job.maxFileSizeKB))
        return false;
    // Set only after the number was accepted, so a bad value does not switch on a limit with an
    // old size.
    s.job.maxFileSizeOn = 1;
    return true;
}

bool setPreset(V v, S& s) {
    // Name and number store the same value: "1024x768" and "3" both give 3, which choiceName shows
    // as 1024x768.
    if (!readChoice(v, kPresets, s.job.resizeType))
        return false;
    // Records that the option was given. resizeType holds some value either way and cannot tell a
    // chosen preset from a default one.
    s.size.preset = true;
    return true;
}

bool setSide(V v, std::optional<int>& side, long long high) {
    // Shared by --width, --height, --long-edge and --percent, which differ in the upper bound:
    // 65535 for pixels, 1000 for percent. Zero and negative numbers are refused for all four.
    int n = 0;
    if (!readInt(v, 1, high, n))
        return false;
    // Filling the optional is what marks the option as given; a side left out stays empty. The
    // local n is needed because readInt writes to an int, not to an optional.
    side = n;
    return true;
}

bool setAngle(V v, S& s) {
    // Equal turns are stored as one value: "270" is kept as -90 and is therefore shown back as
    // -90. "exif" is kept as 0, which no real turn uses.
    return readChoice(v, kAngles, s.job.rotateAngle);
}
bool setFormat(V v, S& s) {
    // Several spellings end in one code, so "JPEG" and "jpe" are both shown back as jpg, the first
    // name listed for that code.
    return readChoice(v, kFormats, s.job.outputFormat);
}
bool setEffect(V v, S& s) {
    return readChoice(v, kEffectNames, s.job.effects.effect);
}
bool setFlip(V v, S& s) {
    // Writes the direction only. It does not select the flip effect, which stays the business of
    // --effect.
    return readChoice(v, kFlips, s.job.effects.flipOption);
}

bool setChannels(V v, S& s) {
    // Starts from zero, so the letters replace the stored mask instead of adding to it. An empty
    // value skips the loop and stores 0, no channel at all, which is allowed.
    int mask = 0;
    for (const char c : v) {
        // Each letter sets one bit, so order, case and repeats do not matter: "rb", "BR" and "rbr"
        // all give 1 | 4 = 5.
        switch (std::tolower(static_cast<unsigned char>(c))) {
        case 'r':
            mask |= 1;
            break;
        case 'g':
            mask |= 2;
            break;
        case 'b':
            mask |= 4;
            break;
        default:
            return false;
        }
    }
    // Reached only when every character was a known letter; "rx" returns earlier and leaves the
    // stored mask alone.
    s.job.effects.channelMask = mask;
    return true;
}

std::string channelsText(const S& s) {
    std::string t;
    // The bits are tested from red to blue, so the text has a fixed order whatever was typed: "bg"
    // is stored as 6 and shown as gb.
    const int m = s.job.effects.channelMask;
    if (m & 1)
        t += 'r';
    if (m & 2)
        t += 'g';
    if (m & 4)
        t += 'b';
    // An empty mask is shown as two quote characters, the way it has to be typed in a shell,
    // rather than as nothing.
    return t.empty() ? "\"\"" : t;
}

bool setMark(V v, S& s) {
    int kind = 0;
    if (!readChoice(v, kMarks, kind))
        return false;
    // Switch and kind are separate fields. For "off" only the switch changes, and the kind keeps
    // its last value.
    s.job.caption.markEnabled = kind != 0 ? 1 : 0;
    if (kind != 0)
        s.job.caption.markKind = kind == 1 ? engine::kMarkText : engine::kMarkGraphic;
    // Set for "off" too, so that an explicit --mark off can be told from no --mark at all.
    s.caption.mark = true;
    return true;
}

std::string markText(const S& s) {
    // The kind may still say text or graphic while the mark is off, so the switch has to be asked
    // first.
    if (!s.job.caption.markEnabled)
        return "off";
    return s.job.caption.markKind == engine::kMarkText ? "text" : "graphic";
}

bool setText(V v, S& s) {
    // One line: the caption is drawn as a single line of text.
    if (v.find_first_of("\r\n") != V::npos)
        return false;
    // An empty text is accepted and stored like any other.
    s.job.caption.text = std::string(v);
    // Remembers that --text was given, whatever its content; together with the flags for --mark
    // and --graphic this shows which kind of mark was asked for.
    s.caption.text = true;
    return true;
}

bool setFont(V v, S& s) {
    // Only an empty name is refused; whether the family is installed is not looked up here.
    if (v.empty())
        return false;
    s.job.caption.fontFace = std::string(v);
    return true;
}

bool setSize(V v, S& s) {
    int n = 0;
    // Membership in the list is what decides: 13 lies inside the range 1 to 1000 but is refused
    // because the list goes from 12 to 14.
    if (!readInt(v, 1, 1000, n) || std::find(kFontSizes.begin(), kFontSizes.end(), n) == kFontSizes.end())
        return false;
    s.job.caption.fontSize = n;
    return true;
}

bool setBold(V v, S& s) {
    int on = 0;
    if (!readOnOff(v, on))
        return false;
    // Bold is kept as a font weight, 700 or 400. The table shows any weight from 700 up as on, so
    // a stored weight between the two reads as off.
    s.job.caption.fontWeight = on ? 700 : 400;
    return true;
}

bool setGraphic(V v, S& s) {
    // Only an empty path is refused. The file is not opened here, so one that does not exist
    // passes this setter.
    if (v.empty())
        return false;
    s.job.caption.graphicPath = std::string(v);
    s.caption.graphic = true;
    return true;
}

bool setMargin(V v, S& s) {
    // A local pair, because readInts may have written X before it refuses Y: "10,abc" returns
    // false and both stored margins stay as they were.
    std::array<int, 2> xy{};
    // One low and high bound for each number, in the order of the value: X, then Y. Both may be 0,
    // which puts the mark against the edge.
    constexpr std::array<std::pair<int, int>, 2> ranges{{{0, 65535}, {0, 65535}}};
    if (!readInts(v, xy, ranges))
        return false;
    s.job.caption.marginX = xy[0];
    s.job.caption.marginY = xy[1];
    return true;
}

std::string ringText(const engine::FrameRing& r) {
    // Gives the form readRing takes, for instance 12,#FFFFFF, so a shown value can be typed back
    // as it is.
    return r.enabled ? std::to_string(r.width) + "," + colourText(r.colour) : "off";
}

bool setRect(V v, S& s) {
    std::array<int, 4> r{};
    // The corner may be 0, but width and height start at 1, so an empty rectangle is refused here
    // and not picture by picture.
    constexpr std::array<std::pair<int, int>, 4> ranges{{{0, 65535}, {0, 65535}, {1, 65535}, {1, 65535}}};
    if (!readInts(v, r, ranges))
        return false;
    // Copied only after all four numbers were accepted, so the job never holds a mix of two
    // rectangles. "100,50,800,600" gives the corner 100,50 and the size 800 by 600.
    s.job.cropX = r[0];
    s.job.cropY = r[1];
    s.job.cropWidth = r[2];
    s.job.cropHeight = r[3];
    // Two marks with different readers: cropEnabled is part of the job, while cropRect notes that
    // the required option was given.
    s.job.cropEnabled = 1;
    s.cropRect = true;
    return true;
}

bool setCase(V v, S& s) {
    // Read into an int first, since readChoice cannot write to an enum; the cast below is sound
    // because c can only be a value from kCases.
    int c = 0;
    if (!readChoice(v, kCases, c))
        return false;
    s.rename.caseChoice = static_cast<engine::RenameCase>(c);
    return true;
}

// The rename dialog's start box holds eight digits and its step box two.
bool setCounterText(V v, std::string& out, long long low, long long high) {
    int n = 0;
    if (!readInt(v, low, high, n))
        return false;
    // The counter keeps its numbers as text, and writing the number anew drops leading zeros:
    // "007" is stored as "7". Padding is therefore decided by --digits alone.
    out = std::to_string(n);
    return true;
}

bool setOrder(V v, S& s) {
    // Both words are matched in lower case only.
    if (v != "name" && v != "taken")
        return false;
    // The comparison gives the flag directly: "taken" is true and "name" is false, so a later
    // --order name undoes an earlier --order taken.
    s.rename.takenOrder = v == "taken";
    return true;
}

std::string number(int v) {
    return std::to_string(v);
}

// ---- the table -----------------------------------------------------------

// clang-format off
const BatchOption kOptions[] = {
    // resize
    {"preset", 0, "SIZE", kResize, OptionGroup::Operation,
     "Fit into a preset box: 640x480, 800x600, 1024x768, handheld (240x320 or 320x240) or custom (--width and "
     "--height); 1 to 5 name them too.",
     setPreset, [](const S& s) { return choiceName(kPresets, s.job.resizeType); }},
    {"width", 0, "N", kResize, OptionGroup::Operation,
     "Custom width in pixels. Given alone, with --keep-aspect on, the height follows the picture's proportions.",
     [](V v, S& s) { return setSide(v, s.size.width, 65535); }, nullptr},
    {"height", 0, "N", kResize, OptionGroup::Operation,
     "Custom height in pixels. Given alone, with --keep-aspect on, the width follows the picture's proportions.",
     [](V v, S& s) { return setSide(v, s.size.height, 65535); }, nullptr},
    {"long-edge", 0, "N", kResize, OptionGroup::Operation,
     "Fit an N x N box: the longer side becomes N pixels, the proportions are kept.",
     [](V v, S& s) { return setSide(v, s.size.longEdge, 65535); }, nullptr},
    {"percent", 0, "P", kResize, OptionGroup::Operation,
     "Scale both sides to P percent (1 to 1000) of each picture's own size.",
     [](V v, S& s) { return setSide(v, s.size.percent, 1000); }, nullptr},
    {"keep-aspect", 0, "on|off", kResize, OptionGroup::Operation,
     "Keep the proportions, fitting the picture into the box; off stretches it to the box.",
     [](V v, S& s) { return readOnOff(v, s.job.keepAspect); }, [](const S& s) { return onOff(s.job.keepAspect); }},
    {"no-enlarge", 0, "on|off", kResize, OptionGroup::Operation,
     "Leave a picture smaller than the size asked for as it is (copied to the destination; it counts as done).",
     [](V v, S& s) { return readOnOff(v, s.job.doNotEnlarge); }, [](const S& s) { return onOff(s.job.doNotEnlarge); }},
    // rotate
    {"angle", 0, "90|-90|180|270|exif", kRotate, OptionGroup::Operation,
     "Turn clockwise (90), counter-clockwise (-90, also 270), upside down (180), or upright as the picture's "
     "EXIF orientation says (exif; a picture without one is left as it is).",
     setAngle, [](const S& s) { return choiceName(kAngles, s.job.rotateAngle); }},
    {"lossless", 0, "on|off", kRotate, OptionGroup::Operation,
     "Turn JPEG pictures by rearranging their compressed data, without re-encoding; other pictures fail.",
     [](V v, S& s) { return readOnOff(v, s.job.losslessRotate); }, [](const S& s) { return onOff(s.job.losslessRotate); }},
    // convert
    {"format", 0, "jpg|bmp|tiff|png|pcx|tga|webp|avif", kConvert, OptionGroup::Operation,
     "The format to write (also jpeg, jpe, tif and targa, in any case); the extension follows it (.tiff "
     "for TIFF). WebP and AVIF use --quality as JPEG does; WebP at quality 100 is lossless. Pictures with a colour profile written as BMP, PCX or TGA, "
     "which cannot hold one, are converted to sRGB.",
     setFormat, [](const S& s) { return choiceName(kFormats, s.job.outputFormat); }},
    {"skip-same", 0, "on|off", kConvert, OptionGroup::Operation,
     "Leave a picture already in the output format as it is (copied to the destination; it counts as done).",
     [](V v, S& s) { return readOnOff(v, s.job.skipSameFormat); }, [](const S& s) { return onOff(s.job.skipSameFormat); }},
    // effects
    {"effect", 0, "grayscale|invert|sepia|flip", kEffects, OptionGroup::Operation,
     "The effect: shades of gray, inverted colour channels, a sepia tone, or a mirror image.",
     setEffect, [](const S& s) { return choiceName(kEffectNames, s.job.effects.effect); }},
    {"channels", 0, "[rgb]", kEffects, OptionGroup::Operation,
     "The channels invert changes, as letters of rgb (rb: red and blue; \"\": none).",
     setChannels, channelsText},
    {"color", 0, "#RRGGBB", kEffects, OptionGroup::Operation,
     "The main colour of the sepia tone.",
     [](V v, S& s) { return readColour(v, s.job.effects.mainColour); },
     [](const S& s) { return colourText(s.job.effects.mainColour); }},
    {"flip", 0, "h|v", kEffects, OptionGroup::Operation,
     "h mirrors top to bottom (the dialog's \"Flip horizontal\"), v mirrors left to right (\"Flip vertical\").",
     setFlip, [](const S& s) { return choiceName(kFlips, s.job.effects.flipOption); }},
    // caption
    {"outer", 0, "off|WIDTH,#RRGGBB", kCaption, OptionGroup::Operation,
     "The outer frame ring: its width in pixels and its colour, or off.",
     [](V v, S& s) { return readRing(v, s.job.caption.outer); }, [](const S& s) { return ringText(s.job.caption.outer); }},
    {"inner", 0, "off|WIDTH,#RRGGBB", kCaption, OptionGroup::Operation,
     "The inner frame ring, next to the picture: its width in pixels and its colour, or off.",
     [](V v, S& s) { return readRing(v, s.job.caption.inner); }, [](const S& s) { return ringText(s.job.caption.inner); }},
    {"mark", 0, "off|text|graphic", kCaption, OptionGroup::Operation,
     "What is stamped on the framed picture. Without it, --text asks for a text mark and --graphic for a "
     "graphic one.",
     setMark, markText},
    {"text", 0, "TEXT", kCaption, OptionGroup::Operation,
     "The caption, one line.",
     setText, [](const S& s) { return "\"" + s.job.caption.text + "\""; }},
    {"font", 0, "FAMILY", kCaption, OptionGroup::Operation,
     "The font family; a family that is not installed falls back to a similar one.",
     setFont, [](const S& s) { return s.job.caption.fontFace; }},
    {"size", 0, "N", kCaption, OptionGroup::Operation,
     "The text's height in pixels: 8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48 or 72.",
     setSize, [](const S& s) { return number(s.job.caption.fontSize); }},
    {"bold", 0, "on|off", kCaption, OptionGroup::Operation,
     "Bold text.",
     setBold, [](const S& s) { return onOff(s.job.caption.fontWeight >= 700); }},
    {"italic", 0, "on|off", kCaption, OptionGroup::Operation,
     "Italic text.",
     [](V v, S& s) { return readOnOff(v, s.job.caption.italic); }, [](const S& s) { return onOff(s.job.caption.italic); }},
    {"text-color", 0, "#RRGGBB", kCaption, OptionGroup::Operation,
     "The colour of the text.",
     [](V v, S& s) { return readColour(v, s.job.caption.textColour); },
     [](const S& s) { return colourText(s.job.caption.textColour); }},
    {"graphic", 0, "PATH", kCaption, OptionGroup::Operation,
     "A picture stamped as the mark, never scaled. One larger than a framed picture in both directions "
     "cannot be stamped: that picture is copied unchanged and fails.",
     setGraphic, nullptr},
    {"opacity", 0, "0..100", kCaption, OptionGroup::Operation,
     "How opaque the graphic is, in percent.",
     [](V v, S& s) { return readInt(v, 0, 100, s.job.caption.opacity); },
     [](const S& s) { return number(s.job.caption.opacity); }},
    {"position", 0, "0..5|NAME", kCaption, OptionGroup::Operation,
     "Where the mark goes: top-left (0), top-center (1), top-right (2), bottom-left (3), bottom-center (4) or "
     "bottom-right (5).",
     [](V v, S& s) { return readChoice(v, kPositions, s.job.caption.position); },
     [](const S& s) { return choiceName(kPositions, s.job.caption.position); }},
    {"margin", 0, "X,Y", kCaption, OptionGroup::Operation,
     "The mark's distance in pixels from the side and from the top or bottom edge (the centred positions "
     "ignore X).",
     setMargin, [](const S& s) { return number(s.job.caption.marginX) + "," + number(s.job.caption.marginY); }},
    // crop
    {"rect", 0, "X,Y,W,H", kCrop, OptionGroup::Operation,
     "The rectangle to keep: its top-left corner and its size, in pixels of the picture as displayed (a photo "
     "tagged to be shown turned is measured upright, as the crop window shows it). It is clamped to each "
     "picture; one wholly outside a picture fails it. Required.",
     setRect, nullptr},
    {"suffix", 0, "on|off", kCrop, OptionGroup::Operation,
     "Add \"_cropped\" to the file name; the same as --name suffix or --name same.",
     [](V v, S& s) { return readOnOff(v, s.job.cropAddSuffix); }, [](const S& s) { return onOff(s.job.cropAddSuffix); }},
    // rename
    {"mask", 0, "MASK", kRename, OptionGroup::Operation,
     "The new name without its extension: text with [N] (the old name), [YMD] (today's date), [HMS] (the time), "
     "[C] (the counter), and from the photo itself [TYMD] and [THMS] (the date and time it was taken: EXIF, "
     "else XMP, else the file's time) and [CAM] (the camera model; empty when unknown).",
     [](V v, S& s) { s.rename.mask = std::string(v); return true; }, [](const S& s) { return s.rename.mask; }},
    {"case", 0, "unchanged|lower|upper|first", kRename, OptionGroup::Operation,
     "Letter case of the new names, extension included; first: an upper-case first letter, the rest lower.",
     setCase, [](const S& s) { return choiceName(kCases, static_cast<int>(s.rename.caseChoice)); }},
    {"digits", 0, "1..9", kRename, OptionGroup::Operation,
     "The counter's width, padded with zeros.",
     [](V v, S& s) { return readInt(v, 1, 9, s.rename.counter.digits); },
     [](const S& s) { return number(s.rename.counter.digits); }},
    {"start", 0, "N", kRename, OptionGroup::Operation,
     "The counter's first value (up to eight digits).",
     [](V v, S& s) { return setCounterText(v, s.rename.counter.start, 0, 99999999); },
     [](const S& s) { return s.rename.counter.start; }},
    {"step", 0, "N", kRename, OptionGroup::Operation,
     "What the counter adds for each picture, 1 to 99.",
     [](V v, S& s) { return setCounterText(v, s.rename.counter.step, 1, 99); },
     [](const S& s) { return s.rename.counter.step; }},
    {"order", 0, "name|taken", kRename, OptionGroup::Operation,
     "The order the counter counts the pictures in: the order given, or the moment each photo was taken "
     "(earliest first; equal moments in the order given). The names keep their pictures either way.",
     setOrder, [](const S& s) { return std::string(s.rename.takenOrder ? "taken" : "name"); }},
    // remove personal data
    {"strip", 0, "location|personal|all", kStrip | kReencoding, OptionGroup::Operation,
     "What goes from the metadata: location (GPS, and the places named in XMP and IPTC), personal (the "
     "location, and the camera's make, model and serial numbers, the lens, owner and artist names, the "
     "software) or all (everything but the orientation and the colour profile, the EXIF thumbnail included); "
     "none keeps all of it. strip takes it out of each picture without re-encoding it (the picture data stays "
     "byte for byte); the other operations leave it out of the results they write (the setting "
     "\"StripMetadata\", 0 to 3).",
     [](V v, S& s) { return readChoice(v, kStripLevels, s.job.stripLevel); },
     [](const S& s) { return choiceName(kStripLevels, s.job.stripLevel); }},
    // output
    {"dest", 0, "same|FOLDER", kWriting, OptionGroup::Output,
     "Write beside each picture (same) or into FOLDER, which must exist. Left out: the folder \"Lumetra Pro\" "
     "in your pictures folder.",
     setDest, nullptr},
    {"name", 0, "same|suffix", kWriting, OptionGroup::Output,
     "Keep the file name (same; with --dest same the picture itself is replaced) or add the operation's "
     "suffix: _800x533 (the size written), _rot, _cnv, _grayscale, _caf, _cropped, _clean and so on.",
     setName, [](const S& s) { return std::string(s.job.addSuffix ? "suffix" : "same"); }},
    {"quality", 0, "0..100|source", kReencoding, OptionGroup::Output,
     "Quality of JPEG, WebP and AVIF results (WebP at 100 is lossless). source: a JPEG made from a JPEG keeps "
     "the quality its source was saved at, estimated from the source's tables; other results get the level "
     "the operation would use (75 on a first run).",
     setQuality, qualityText},
    {"keep-times", 0, "", kWriting, OptionGroup::Output,
     "Give every result its source's modification time (the setting \"KeepFileTimes\"); a result that "
     "replaces its source keeps the source's times in any case.",
     [](V, S& s) { s.job.keepFileTimes = 1; return true; }, nullptr},
    {"no-trash", 0, "", kWriting, OptionGroup::Output,
     "Replace or remove originals without putting them into the Trash first (the setting \"UseTrash\" 0).",
     [](V, S& s) { s.job.useTrash = 0; return true; }, nullptr},
    {"max-size", 0, "off|KB", kResize | kConvert, OptionGroup::Output,
     "Keep JPEG results at most KB kilobytes by choosing the quality; a picture that cannot get that small "
     "fails.",
     setMaxSize, [](const S& s) { return s.job.maxFileSizeOn ? number(s.job.maxFileSizeKB) : std::string("off"); }},
    {"no-clobber", 0, "", kWriting, OptionGroup::Output,
     "Never write over a file that exists, the picture itself included: such a picture is left as it is, "
     "with a message, and counts as not processed. Also a file another program puts there meanwhile is "
     "kept.",
     [](V, S& s) { s.job.noClobber = 1; return true; }, nullptr},
    // general
    {"recursive", 'r', "", kAll, OptionGroup::General,
     "Take the pictures inside each FOLDER given, and inside its subfolders, in name order (other files "
     "there are passed over). Results in a --dest folder keep the folders below the FOLDER (see --flat).",
     [](V, S& s) { return setFlag(s.flags.recursive); }, nullptr},
    {"flat", 0, "", kAll, OptionGroup::General,
     "With -r, write every result straight into the destination folder. Without it, a result keeps the "
     "folders of its picture below the FOLDER given (Photos/2019/a.jpg into out/2019/a.jpg), or those of a "
     "relative FILE name (2019/a.jpg likewise); folders are made as needed.",
     [](V, S& s) { return setFlag(s.flags.flat); }, nullptr},
    {"files-from", 0, "FILE", kAll, OptionGroup::General,
     "Also take the files named in FILE, one a line, after those on the command line; - reads the names "
     "from standard input. May be given more than once.",
     [](V v, S& s) {
         // An empty name is refused here. "-" is stored as it stands, without special treatment in
         // this setter.
         if (v.empty())
             return false;
         // Appended rather than assigned: each further --files-from adds a list, and the lists
         // keep the order in which they were given.
         s.flags.filesFrom.emplace_back(v);
         return true;
     }, nullptr},
    {"null", '0', "", kAll, OptionGroup::General,
     "Names in --files-from end with a NUL character, as find -print0 writes them, so any name can be "
     "passed.",
     [](V, S& s) { return setFlag(s.flags.nulNames); }, nullptr},
    {"dry-run", 'n', "", kAll, OptionGroup::General,
     "Change nothing: list the files that would be written (rename: each \"old -> new\", or the text of the "
     "check that refuses the names).",
     [](V, S& s) { return setFlag(s.flags.dryRun); }, nullptr},
    {"stored", 0, "", kAll, OptionGroup::General,
     "Options left out take the values last confirmed in the operation's dialog, instead of the dialog's "
     "first-run values.",
     [](V, S& s) { return setFlag(s.flags.stored); }, nullptr},
    {"print-settings", 0, "", kAll, OptionGroup::General,
     "Print the job the options make, one name=value a line, and exit.",
     [](V, S& s) { return setFlag(s.flags.printSettings); }, nullptr},
    {"print0", 0, "", kAll, OptionGroup::General,
     "End each path on standard output with a NUL character instead of a newline.",
     [](V, S& s) { return setFlag(s.flags.print0); }, nullptr},
    {"json", 0, "", kAll, OptionGroup::General,
     "Standard output gets one JSON object a line for each picture instead of the file list, as it is "
     "finished and in picture order (see JSON OUTPUT in the manual page).",
     [](V, S& s) { return setFlag(s.flags.json); }, nullptr},
    {"jobs", 'j', "N", kAll, OptionGroup::General,
     "Work on up to N pictures at once; the default is one per core. Files, messages and their order are the same for any N.",
     [](V v, S& s) { return readInt(v, 1, 1024, s.flags.jobs); }, nullptr},
    {"quiet", 'q', "", kAll, OptionGroup::General,
     "Print no progress, notes or summary; errors are still printed.",
     [](V, S& s) { return setFlag(s.flags.quiet); }, nullptr},
    {"verbose", 'v', "", kAll, OptionGroup::General,
     "Print a line for each picture: what became of it and how long it took.",
     [](V, S& s) { return setFlag(s.flags.verbose); }, nullptr},
    {"help", 'h', "", kAll, OptionGroup::General,
     "Show this help and exit.",
     [](V, S& s) { return setFlag(s.flags.help); }, nullptr},
    {"version", 0, "", kAll, OptionGroup::General,
     "Show the version and exit.",
     [](V, S& s) { return setFlag(s.flags.version); }, nullptr},
};

// The order of the rows matters: operationNames lists operations in it, and the first row is what
// operationInfo falls back to. The descriptions and examples are plain text that no code checks,
// so they have to be kept in step with the options and defaults they mention.
const BatchOperation kOperations[] = {
    {OperationKind::Resize, "resize", "scale pictures to a size, keeping their format",
     "Scale each picture into a box (a preset, --width and --height, --long-edge) or by --percent, keeping "
     "its proportions unless --keep-aspect off, and write it in its own format.",
     "resize --long-edge 1600 --dest same --name suffix *.jpg",
     "writes photo_1600x1066.jpg beside each photo.jpg"},
    {OperationKind::Rotate, "rotate", "turn pictures a quarter or half turn, or upright by EXIF",
     "Turn each picture and write it in its own format; the written picture is upright and says so in its "
     "EXIF orientation.",
     "rotate --angle 90 --lossless on --dest turned *.jpg",
     "turns JPEG pictures clockwise without re-encoding, into the folder turned"},
    {OperationKind::Convert, "convert", "write pictures in another format",
     "Write each picture in the --format chosen, with that format's extension.",
     "convert --format png --dest same scan.tif",
     "writes scan.png in place of scan.tif: the name kept beside the source replaces it"},
    {OperationKind::Effects, "effects", "grayscale, inverted channels, sepia or a mirror image",
     "Apply one effect to each picture and write it in its own format, at its own size.",
     "effects --effect sepia --color '#C08040' --dest same *.jpg",
     "writes photo_sepia.jpg beside each photo.jpg, toned towards light brown"},
    {OperationKind::CaptionFrame, "caption", "frame pictures and stamp a text or a graphic on them",
     "Put up to two coloured rings around each picture, then stamp a line of text or a graphic on the framed "
     "picture, and write it in its own format.",
     "caption --text '(c) Ana' --outer 12,#FFFFFF --dest same *.jpg",
     "writes photo_caf.jpg beside each photo.jpg, in a white frame with the text at the bottom right"},
    {OperationKind::Crop, "crop", "cut the same rectangle out of pictures",
     "Keep the rectangle --rect of each picture and write it in its own format.",
     "crop --rect 100,50,800,600 --dest same photo.jpg",
     "writes photo_cropped.jpg, 800 x 600 pixels"},
    {OperationKind::Strip, "strip", "remove location and personal data without re-encoding",
     "Take the --strip data out of each picture's EXIF, XMP and IPTC (and a PNG's text) and write the file "
     "again without touching its picture data. BMP, PCX and TGA pictures hold no metadata and are left as "
     "they are.",
     "strip --strip location --dest same --name suffix *.jpg",
     "writes photo_clean.jpg beside each photo.jpg, the same picture without its GPS position"},
    {OperationKind::Rename, "rename", "give pictures new names made from a mask",
     "Rename each picture in its own folder to the --mask with its tokens filled in and the old extension in "
     "lower case. An existing file is never replaced: that picture fails. The names are checked first; a set "
     "that is refused renames nothing.",
     "rename --mask 'Holiday_[C]' --digits 3 -n *.JPG",
     "shows IMG_0001.JPG -> Holiday_001.jpg and so on, renaming nothing"},
};
// clang-format on

} // namespace

// The span refers to the static table itself, as do the pointers from the find functions. Nothing
// is copied, and the caller owns and frees nothing.
std::span<const BatchOption> batchOptions() {
    return kOptions;
}

std::span<const BatchOperation> batchOperations() {
    return kOperations;
}

// Finds an option by its full name or by a beginning that fits just one. With kind given, only
// options of that operation count as beginnings: "ma" means mask for rename, but is ambiguous for
// caption, which has mark and margin. A null kind lets every option count.
const BatchOption* findLongOption(std::string_view name, const engine::OperationKind* kind, bool& ambiguous) {
    // Cleared at the start, so the caller need not set it. Afterwards a null result with it false
    // means unknown, and with it true means several options fit.
    ambiguous = false;
    const BatchOption* prefixMatch = nullptr;
    int prefixMatches = 0;
    for (const BatchOption& o : kOptions) {
        // A full name wins at once, even if longer names begin with it, as text-color does with
        // text. It is returned whether or not it belongs to kind, so the caller can tell an option
        // of another operation from one that does not exist.
        if (o.name == name)
            return &o;
        // An empty name is kept out because it is the beginning of every option.
        if (!name.empty() && o.name.substr(0, name.size()) == name && (!kind || o.appliesTo(*kind))) {
            prefixMatch = &o;
            ++prefixMatches;
        }
    }
    // Can be decided only after the whole table was searched, since a full name further down would
    // still have settled it.
    if (prefixMatches > 1) {
        ambiguous = true;
        return nullptr;
    }
    // Here there was either one match or none, in which case the pointer is still null.
    return prefixMatch;
}

const BatchOption* findShortOption(char c) {
    // Rows without a short form carry 0, which must be skipped: otherwise a NUL character passed
    // in would match the first of them.
    for (const BatchOption& o : kOptions)
        if (o.shortName != 0 && o.shortName == c)
            return &o;
    return nullptr;
}

const BatchOperation* findOperation(std::string_view name) {
    // Names are compared whole and in their exact case; unlike long options, operations cannot be
    // shortened.
    for (const BatchOperation& op : kOperations)
        if (op.name == name)
            return &op;
    return nullptr;
}

const BatchOperation& operationInfo(engine::OperationKind kind) {
    for (const BatchOperation& op : kOperations)
        if (op.kind == kind)
            return op;
    // The function returns a reference and so has to name some row; a kind missing from the table
    // gets the first one, resize.
    return kOperations[0];
}

std::string operationNames(OperationSet set) {
    // The names are gathered before any text is built, because the word before the last one
    // differs and the count must be known for that.
    std::vector<std::string_view> names;
    for (const BatchOperation& op : kOperations)
        if (set & operationBit(op.kind))
            names.push_back(op.name);
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // For three names i = 1 adds ", " and i = 2 adds " and ", giving "resize, rotate and
        // convert". Two names get only " and ", a single name gets no separator, and an empty set
        // gives an empty text.
        if (i > 0)
            text += i + 1 == names.size() ? " and " : ", ";
        text += names[i];
    }
    return text;
}

namespace {

// The names of a choice that are words, not the numbers standing for them.
template <std::size_t N>
std::vector<std::string_view> wordNames(const std::array<std::pair<std::string_view, int>, N>& choices) {
    // A name is dropped only if it is made of digits alone: "640x480" stays because of its x,
    // while "1" to "5" go. The views point into the static tables and remain usable after the
    // return.
    std::vector<std::string_view> words;
    for (const auto& [name, value] : choices)
        if (name.find_first_not_of("0123456789") != std::string_view::npos)
            words.push_back(name);
    return words;
}

} // namespace

ValueCompletion valueCompletion(const BatchOption& option) {
    ValueCompletion c;
    // These two are handled by name because their argument texts, "SIZE" and "0..5|NAME", do not
    // spell the accepted words; the words come from the tables the setters read.
    if (option.name == "preset")
        c.words = wordNames(kPresets);
    else if (option.name == "position")
        c.words = wordNames(kPositions);
    // Stops for the two options above, whose words are complete, and for options without a value,
    // which return an empty result.
    if (!c.words.empty() || !option.takesValue())
        return c;
    // Otherwise the argument says it: literal words, and FOLDER or a file.
    std::string_view rest = option.argument;
    // Takes one alternative at a time from the argument text. "same|FOLDER" gives the word same
    // and then asks for folders, so words and file names can be offered together.
    while (!rest.empty()) {
        const std::size_t bar = rest.find('|');
        const std::string_view token = rest.substr(0, bar);
        // After the last alternative there is no bar left, and the rest becomes empty, which ends
        // the loop.
        rest = bar == std::string_view::npos ? std::string_view() : rest.substr(bar + 1);
        // Capitals mark placeholders, and only the three named here call for file names. Others,
        // such as N or WIDTH,#RRGGBB, match no branch and add nothing. Digits and the minus sign
        // count as literal so that 90 and -90 are offered, while the dots in 0..100 keep a range
        // out.
        if (token == "FOLDER")
            c.files = ValueCompletion::Files::Folders;
        else if (token == "PATH" || token == "FILE")
            c.files = ValueCompletion::Files::Any;
        else if (token.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") == std::string_view::npos)
            c.words.push_back(token);
    }
    return c;
}

std::span<const int> captionFontSizes() {
    // The same array setSize searches, so a caller that offers these sizes offers just what --size
    // accepts.
    return kFontSizes;
}

std::string colourText(std::uint32_t colour) {
    // Holds "#", six digits and the closing NUL. Each part is masked to one byte and so prints as
    // two digits, which makes the text fit exactly.
    char text[8];
    // Takes the lowest byte first, since that is red: 0x004080C0 prints as #C08040. Bits above the
    // third byte are ignored.
    std::snprintf(text, sizeof text, "#%02X%02X%02X", colour & 0xFF, (colour >> 8) & 0xFF,
                  (colour >> 16) & 0xFF);
    return text;
}

} // namespace extension::batch
