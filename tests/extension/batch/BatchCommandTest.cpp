// `quorvix batch` as a user meets it: each row is a command line run in a
// fresh folder of pictures, with the exit status, what standard output and
// standard error must say, and the files that must (not) be there after.

#include "extension/batch/BatchCommand.h"

#include "../../engine/ProcessorFixtures.h"
#include "TempDir.h"
#include "extension/batch/BatchPlan.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using processor_fixtures::writePicture;
using testing_support::ScopedEnv;
using testing_support::TempDir;

struct CommandCase {
    std::string name;
    std::vector<std::string> args; ///< after "batch"; "{home}" and "{work}" are replaced
    int exit = 0;
    /// Fragments standard output holds, in this order.
    std::vector<std::string> out;
    /// Fragments standard error holds.
    std::vector<std::string> err;
    /// Files there afterwards, relative to the work folder ("~/" for the
    /// home folder); "name=WxH" also checks the picture's size.
    std::vector<std::string> files;
    /// Files not there afterwards.
    std::vector<std::string> absent;
    /// Fragments standard error must not hold.
    std::vector<std::string> errLacks = {};
    /// Settings file content written before the run ("" none).
    std::string stored = {};
    bool terminal = false;
};

std::string caseName(const testing::TestParamInfo<CommandCase>& info) {
    return info.param.name;
}
// The case's name where gtest would dump its bytes.
void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr const char* kStoredResize = "Windows Registry Editor Version 5.00\r\n\r\n"
                                      "[HKEY_CURRENT_USER\\Software\\Norvane\\Lumetra Pro\\2.5]\r\n"
                                      "\"ResizeType\"=dword:00000001\r\n"
                                      "\"ResizeKeepAspect\"=dword:00000001\r\n"
                                      "\"FileName\"=dword:00000001\r\n"
                                      "\"Overwrite\"=dword:00000001\r\n";

constexpr const char* kEarlierVersion = "Windows Registry Editor Version 5.00\r\n\r\n"
                                        "[HKEY_CURRENT_USER\\Software\\Norvane\\Lumetra Pro\\2.3]\r\n"
                                        "\"ResizeType\"=dword:00000002\r\n";

// What the Caption & Frame and Effects dialogs stored (each effect panel its own value).
constexpr const char* kStoredCaptionEffects = "Windows Registry Editor Version 5.00\r\n\r\n"
                                              "[HKEY_CURRENT_USER\\Software\\Norvane\\Lumetra Pro\\2.5]\r\n"
                                              "\"CaptionText\"=\"Hello\"\r\n"
                                              "\"CaptionTextPosition\"=dword:00000000\r\n"
                                              "\"CaptionCheckOuter\"=dword:00000001\r\n"
                                              "\"CaptionOFrameWidth\"=dword:00000007\r\n"
                                              "\"EfectsOptions\"=dword:00000008\r\n"
                                              "\"EfectsInvert\"=dword:00000003\r\n"
                                              "\"FlipOption\"=dword:00000001\r\n"
                                              "\"FileName\"=dword:00000001\r\n";

// The pictures every row starts with, made once and copied for each row.
class Pictures {
public:
    static const fs::path& folder() {
        static Pictures pictures;
        return pictures.dir_.path();
    }

private:
    Pictures() {
        const auto at = [this](const std::string& name) {
            fs::create_directories((dir_.path() / name).parent_path());
            return (dir_.path() / name).string();
        };
        using jpeg_fixtures::makePhoto;
        writePicture(at("photo.jpg"), makePhoto(1200, 800), imaging::kFormatJpeg);
        writePicture(at("tall.png"), makePhoto(200, 300), imaging::kFormatPng);
        writePicture(at("patch.png"), processor_fixtures::patchPicture(), imaging::kFormatPng);
        writePicture(at("logo.png"), makePhoto(40, 20), imaging::kFormatPng);
        writePicture(at("huge.png"), makePhoto(100, 100), imaging::kFormatPng);
        writePicture(at("sliver.png"), makePhoto(2000, 10), imaging::kFormatPng);
        writePicture(at("turned.jpg"), makePhoto(64, 48), imaging::kFormatJpeg);
        processor_fixtures::tagJpeg(at("turned.jpg"), 6, false, at("thumb.jpg"));
        fs::remove(at("thumb.jpg"));
        writePicture(at("IMG_1.JPG"), makePhoto(32, 24), imaging::kFormatJpeg);
        writePicture(at("IMG_2.png"), makePhoto(32, 24), imaging::kFormatPng);
        writePicture(at("--odd.jpg"), makePhoto(32, 24), imaging::kFormatJpeg);
        writePicture(at("album/b.jpg"), makePhoto(320, 200), imaging::kFormatJpeg);
        writePicture(at("album/a.png"), makePhoto(320, 200), imaging::kFormatPng);
        writePicture(at("album/deep/c.jpg"), makePhoto(320, 200), imaging::kFormatJpeg);
        std::ofstream(at("album/readme.txt")) << "not a picture\n";
        std::ofstream(at("notes.txt")) << "not a picture\n";
        fs::create_directories(at("out"));
        fs::create_directories(at("empty"));
        // A folder where a result would go makes that write fail, even for root.
        fs::create_directories(at("blocked/photo.jpg"));
    }
    TempDir dir_;
};

class BatchCommandRun {
public:
    BatchCommandRun() : previous_(fs::current_path()) {
        fs::copy(Pictures::folder(), work(), fs::copy_options::recursive);
        fs::create_directories(home());
        fs::current_path(work());
    }
    ~BatchCommandRun() { fs::current_path(previous_); }

    fs::path work() const { return dir_.path() / "work"; }
    fs::path home() const { return dir_.path() / "home"; }

    std::string expand(std::string text) const {
        for (const auto& [key, value] :
             {std::pair<std::string, std::string>{"{home}", home().string()}, {"{work}", work().string()}})
            for (std::size_t at; (at = text.find(key)) != std::string::npos;)
                text.replace(at, key.size(), value);
        return text;
    }
    fs::path file(const std::string& name) const {
        return name.rfind("~/", 0) == 0 ? home() / name.substr(2) : work() / name;
    }
    void store(const std::string& registry) const {
        fs::create_directories(dir_.path() / "config");
        std::ofstream(dir_.path() / "config" / "HKEY_CURRENT_USER.reg", std::ios::binary) << registry;
    }

    int run(const std::vector<std::string>& args, std::string& out, std::string& err, bool terminal = false) {
        std::vector<std::string> expanded;
        for (const std::string& a : args)
            expanded.push_back(expand(a));
        std::ostringstream o;
        std::ostringstream e;
        const int status = extension::runBatchCommand(expanded, o, e, {terminal, 100});
        out = o.str();
        err = e.str();
        return status;
    }

private:
    TempDir dir_;
    ScopedEnv homeEnv_{"HOME", (dir_.path() / "home").string()};
    ScopedEnv xdg_{"XDG_CONFIG_HOME", (dir_.path() / "home" / ".config").string()};
    ScopedEnv settings_{"LUMETRA_PRO_CONFIG_DIR", (dir_.path() / "config").string()};
    fs::path previous_;
};

class BatchCommandTest : public testing::TestWithParam<CommandCase> {};

TEST_P(BatchCommandTest, Runs) {
    const CommandCase& c = GetParam();
    BatchCommandRun run;
    if (!c.stored.empty())
        run.store(c.stored);
    std::string out;
    std::string err;
    const int status = run.run(c.args, out, err, c.terminal);
    SCOPED_TRACE("stdout:\n" + out + "\nstderr:\n" + err);

    EXPECT_EQ(status, c.exit);
    std::size_t from = 0;
    for (const std::string& fragment : c.out) {
        const std::size_t at = out.find(run.expand(fragment), from);
        EXPECT_NE(at, std::string::npos) << "stdout lacks, in order: " << run.expand(fragment);
        if (at != std::string::npos)
            from = at + 1;
    }
    for (const std::string& fragment : c.err)
        EXPECT_NE(err.find(run.expand(fragment)), std::string::npos) << "stderr lacks: " << fragment;
    for (const std::string& fragment : c.errLacks)
        EXPECT_EQ(err.find(run.expand(fragment)), std::string::npos) << "stderr holds: " << fragment;
    for (const std::string& entry : c.files) {
        const auto eq = entry.find('=');
        const fs::path path = run.file(entry.substr(0, eq));
        ASSERT_TRUE(fs::exists(path)) << "missing afterwards: " << entry;
        if (eq != std::string::npos) {
            const auto size = extension::batch::pictureSize(path.string());
            ASSERT_TRUE(size) << entry;
            EXPECT_EQ(std::to_string(size->first) + "x" + std::to_string(size->second), entry.substr(eq + 1));
        }
    }
    for (const std::string& name : c.absent)
        EXPECT_FALSE(fs::exists(run.file(name))) << "there afterwards: " << name;

    // Whatever the row: messages are plain lines, and every line of a run's
    // standard output names a file that was written.
    if (!c.terminal) {
        EXPECT_EQ(err.find('\r'), std::string::npos);
    }
    const bool dryRun = std::find(c.args.begin(), c.args.end(), "-n") != c.args.end() ||
                        std::find(c.args.begin(), c.args.end(), "--dry-run") != c.args.end();
    const bool listsFiles = status != 2 && !dryRun && out.find("Usage:") == std::string::npos &&
                            out.find('=') == std::string::npos && out.find(" -> ") == std::string::npos &&
                            out.find("(Lumetra Pro)") == std::string::npos;
    if (listsFiles) {
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line, out.find('\0') != std::string::npos ? '\0' : '\n');)
            EXPECT_TRUE(fs::exists(line)) << "stdout names a file that is not there: " << line;
    }
}

// clang-format off
const CommandCase kWhereItStood[] = {
    {"LeftOutOptionsTakeFirstRunValuesNotStoredOnes", {"resize", "photo.jpg"}, 0,
     {"{home}/Pictures/Lumetra Pro/photo.jpg"}, {"1 picture(s) processed successfully, 0 skipped"},
     {"~/Pictures/Lumetra Pro/photo.jpg=1024x682"}, {"photo_640x426.jpg"}, {}, kStoredResize},
    {"StoredTakesTheStoredSettings", {"resize", "--stored", "photo.jpg"}, 0,
     {"{work}/photo_640x426.jpg"}, {}, {"photo_640x426.jpg=640x426"}, {"~/Pictures/Lumetra Pro/photo.jpg"}, {},
     kStoredResize},
    {"OptionsAfterTheFiles", {"resize", "photo.jpg", "--width", "300", "--dest", "out"}, 0,
     {"{work}/out/photo.jpg"}, {}, {"out/photo.jpg=300x200"}, {"out/--width"}},
    {"ShortWidthIsNoOption", {"resize", "-w", "800", "photo.jpg"}, 2,
     {}, {"invalid option -- 'w'", "Try 'quorvix batch resize --help'"}, {}, {"~/Pictures/Lumetra Pro/photo.jpg"}},
    {"OptionWithEquals", {"resize", "--width=300", "--dest=out", "photo.jpg"}, 0,
     {"{work}/out/photo.jpg"}, {}, {"out/photo.jpg=300x200"}, {}},
    {"HelpOfTheCommand", {"--help"}, 0,
     {"Usage: quorvix batch OPERATION [OPTION]... FILE...", "rename", "Exit status:"}, {}, {}, {}},
    {"MissingFileSaysNoSuchFile", {"resize", "--dest", "out", "missing.jpg", "photo.jpg"}, 1,
     {"{work}/out/photo.jpg"}, {"missing.jpg: No such file", "1 picture(s) processed successfully, 1 skipped"},
     {"out/photo.jpg"}, {"missing.jpg"}, {"may be corrupted"}},
    {"FolderSaysIsAFolder", {"resize", "--dest", "out", "album"}, 1,
     {}, {"album: is a folder"}, {}, {"out/b.jpg"}, {"may be corrupted"}},
    {"UnmatchedGlobSaysNoSuchFile", {"resize", "--dest", "out", "*.gif"}, 1,
     {}, {"*.gif: No such file"}, {}, {}},
    {"TextFileIsNotAPicture", {"resize", "--dest", "out", "notes.txt"}, 1,
     {}, {"notes.txt: not a picture"}, {}, {"out/notes.txt"}, {"may be corrupted"}},
    {"SizeLimitOutOfReachFailsAndListsNothing", {"resize", "--max-size", "1", "--width", "600", "--dest", "out", "photo.jpg"}, 1,
     {}, {"photo.jpg: does not fit in 1 KB"}, {}, {"out/photo.jpg"}},
    {"WidthAloneWithoutAspectIsRefused", {"resize", "--keep-aspect", "off", "--width", "800", "photo.jpg"}, 2,
     {}, {"--width alone needs --keep-aspect on"}, {}, {"~/Pictures/Lumetra Pro/photo.jpg", "photo_800x0.jpg"}},
    {"SliverKeepsAPixel", {"resize", "--width", "40", "--height", "30", "--dest", "out", "--name", "suffix", "sliver.png"}, 0,
     {"out/sliver_40x1.png"}, {}, {"out/sliver_40x1.png=40x1"}, {}},
    {"SliverByOnePercent", {"resize", "--percent", "1", "--dest", "out", "--name", "suffix", "sliver.png"}, 0,
     {"out/sliver_20x1.png"}, {}, {"out/sliver_20x1.png=20x1"}, {}},
    {"WidthAloneFitsTheWidth", {"resize", "--width", "600", "--dest", "out", "--name", "suffix", "photo.jpg", "tall.png"}, 0,
     {"out/photo_600x400.jpg", "out/tall.png"}, {"tall.png: left as it is"},
     {"out/photo_600x400.jpg=600x400", "out/tall.png=200x300"}, {"out/tall_200x300.png"}},
    {"HeightAloneFitsTheHeight", {"resize", "--height", "100", "--dest", "out", "photo.jpg", "tall.png"}, 0,
     {"out/photo.jpg", "out/tall.png"}, {}, {"out/photo.jpg=150x100", "out/tall.png=66x100"}, {}},
    {"ProgressLineOnATerminal", {"resize", "--width", "100", "--dest", "out", "photo.jpg", "tall.png"}, 0,
     {}, {"[1/2] 0:00 photo.jpg", "[2/2] 0:00 tall.png"}, {"out/photo.jpg"}, {}, {}, {}, true},
    {"NoProgressLineElsewhere", {"resize", "--width", "100", "--dest", "out", "photo.jpg"}, 0,
     {}, {}, {"out/photo.jpg"}, {}, {"[1/1]"}},
};

const CommandCase kResize[] = {
    {"LongEdge", {"resize", "--long-edge", "300", "--dest", "out", "--name", "suffix", "photo.jpg", "tall.png"}, 0,
     {"out/photo_300x200.jpg", "out/tall_200x300.png"}, {}, {"out/photo_300x200.jpg=300x200"}, {}},
    {"Percent", {"resize", "--percent", "25", "--dest", "out", "photo.jpg", "tall.png"}, 0,
     {"out/photo.jpg", "out/tall.png"}, {}, {"out/photo.jpg=300x200", "out/tall.png=50x75"}, {}},
    {"PercentEnlargesOnlyWhenAsked", {"resize", "--percent", "200", "--no-enlarge", "off", "--dest", "out", "tall.png"}, 0,
     {"out/tall.png"}, {}, {"out/tall.png=400x600"}, {}},
    {"PresetByName", {"resize", "--preset", "800x600", "--dest", "same", "--name", "suffix", "photo.jpg"}, 0,
     {"{work}/photo_800x533.jpg"}, {}, {"photo_800x533.jpg=800x533", "photo.jpg=1200x800"}, {}},
    {"StretchWithBothSides", {"resize", "--keep-aspect", "off", "--width", "100", "--height", "100", "--dest", "out", "photo.jpg"}, 0,
     {}, {}, {"out/photo.jpg=100x100"}, {}},
    {"SameNameBesideTheSourceReplacesIt", {"resize", "--width", "120", "--dest", "same", "photo.jpg"}, 0,
     {"{work}/photo.jpg"}, {}, {"photo.jpg=120x80"}, {}},
    {"NotEnlargedIntoAFolderIsListed", {"resize", "--width", "2000", "--dest", "out", "tall.png"}, 0,
     {"{work}/out/tall.png"}, {"tall.png: left as it is: smaller than the size asked for"}, {"out/tall.png=200x300"}, {}},
    {"NotEnlargedBesideItselfListsNothing", {"resize", "--width", "2000", "--dest", "same", "tall.png"}, 0,
     {}, {"left as it is"}, {"tall.png=200x300"}, {}},
    {"WriteFailureNamesTheFile", {"resize", "--width", "100", "--dest", "blocked", "photo.jpg"}, 1,
     {}, {"{work}/blocked/photo.jpg: not written"}, {}, {}},
    {"DestinationFolderMustExist", {"resize", "--dest", "nowhere", "photo.jpg"}, 1,
     {}, {"--dest nowhere: No such file or directory"}, {}, {"nowhere"}},
    {"RecursiveTakesFolderPicturesInNameOrder", {"resize", "-r", "--width", "100", "--dest", "out", "album"}, 0,
     {"out/a.png", "out/b.jpg", "out/c.jpg"}, {"3 picture(s) processed successfully, 0 skipped"},
     {"out/a.png=100x62", "out/c.jpg"}, {"out/readme.txt"}},
    {"RecursiveOnAFolderWithoutPictures", {"resize", "-r", "--dest", "out", "empty"}, 0,
     {}, {"empty: no pictures in this folder"}, {}, {}},
    {"PrintZeroSeparates", {"resize", "--print0", "--width", "100", "--dest", "out", "photo.jpg", "tall.png"}, 0,
     {std::string("{work}/out/photo.jpg\0", 21), std::string("{work}/out/tall.png\0", 20)}, {}, {}, {}},
    {"QuietKeepsErrorsOnly", {"resize", "-q", "--width", "100", "--dest", "out", "photo.jpg", "missing.jpg"}, 1,
     {"out/photo.jpg"}, {"missing.jpg: No such file"}, {}, {}, {"processed successfully"}},
    {"VerboseTimesEachPicture", {"resize", "-v", "--width", "100", "--dest", "out", "photo.jpg"}, 0,
     {}, {"photo.jpg -> {work}/out/photo.jpg (", " ms)"}, {}, {}},
    {"DoubleDashEndsOptions", {"resize", "--width", "10", "--dest", "out", "--", "--odd.jpg"}, 0,
     {"{work}/out/--odd.jpg"}, {}, {"out/--odd.jpg"}, {}},
    {"JobsReservedAndAccepted", {"resize", "-j", "4", "--jobs=2", "-qj3", "--width", "10", "--dest", "out", "photo.jpg"}, 0,
     {"out/photo.jpg"}, {}, {"out/photo.jpg"}, {}},
    {"DryRunWritesNothing", {"resize", "-n", "--width", "300", "--dest", "out", "--name", "suffix", "photo.jpg", "tall.png"}, 0,
     {"{work}/out/photo_300x200.jpg"}, {"tall.png: left as it is"}, {}, {"out/photo_300x200.jpg", "out/tall.png"}},
    {"DryRunDoesNotMakeTheDefaultFolder", {"resize", "-n", "photo.jpg"}, 0,
     {"{home}/Pictures/Lumetra Pro/photo.jpg"}, {}, {}, {"~/Pictures"}},
};

const CommandCase kOtherOperations[] = {
    {"RotateQuarterTurn", {"rotate", "--angle", "90", "--dest", "same", "--name", "suffix", "photo.jpg"}, 0,
     {"{work}/photo_rot.jpg"}, {}, {"photo_rot.jpg=800x1200"}, {}},
    {"RotateNegativeAngleAsNextArgument", {"rotate", "--angle", "-90", "--dest", "out", "tall.png"}, 0,
     {"out/tall.png"}, {}, {"out/tall.png=300x200"}, {}},
    {"RotateByExif", {"rotate", "--dest", "out", "turned.jpg", "photo.jpg"}, 0,
     {"out/turned.jpg", "out/photo.jpg"}, {"photo.jpg: left as it is: its EXIF orientation asks for no turn"},
     {"out/turned.jpg=48x64", "out/photo.jpg=1200x800"}, {}},
    {"LosslessNeedsJpeg", {"rotate", "--lossless", "on", "--angle", "180", "--dest", "out", "tall.png"}, 1,
     {}, {"tall.png: lossless rotation works on JPEG pictures only"}, {}, {"out/tall.png"}},
    {"ConvertReplacesTheSourceByDefaultBesideIt", {"convert", "--format", "png", "--dest", "same", "photo.jpg"}, 0,
     {"{work}/photo.png"}, {}, {"photo.png=1200x800"}, {"photo.jpg"}},
    {"ConvertLeavesSameFormat", {"convert", "--dest", "out", "photo.jpg"}, 0,
     {"{work}/out/photo.jpg"}, {"photo.jpg: left as it is: already in the output format"}, {"out/photo.jpg"}, {}},
    {"ConvertToTiff", {"convert", "--format", "tiff", "--skip-same", "off", "--dest", "out", "--name", "suffix", "tall.png"}, 0,
     {"out/tall_cnv.tiff"}, {}, {"out/tall_cnv.tiff=200x300"}, {}},
    {"ConvertToWebp", {"convert", "--format", "webp", "--quality", "100", "--dest", "out", "--name", "suffix", "tall.png"}, 0,
     {"out/tall_cnv.webp"}, {}, {"out/tall_cnv.webp=200x300"}, {}},
    {"EffectsSepia", {"effects", "--effect", "sepia", "--color", "#FF8000", "--dest", "same", "photo.jpg"}, 0,
     {"{work}/photo_sepia.jpg"}, {}, {"photo_sepia.jpg=1200x800"}, {}},
    {"EffectsFlipSuffix", {"effects", "--effect=flip", "--flip=h", "--dest=out", "patch.png"}, 0,
     {"out/patch_flip_h.png"}, {}, {"out/patch_flip_h.png=48x32"}, {}},
    {"EffectsInvertNoChannels", {"effects", "--effect", "invert", "--channels", "", "--dest", "out", "--name", "same", "patch.png"}, 0,
     {"out/patch.png"}, {}, {"out/patch.png"}, {}},
    {"CaptionFramesAndText", {"caption", "--text", "Hi", "--outer", "10,#FFFFFF", "--inner", "5,#000000", "--dest", "out", "patch.png"}, 0,
     {"{work}/out/patch_caf.png"}, {}, {"out/patch_caf.png=78x62"}, {}},
    {"CaptionGraphic", {"caption", "--graphic", "logo.png", "--opacity", "100", "--position", "top-left", "--margin", "0,0", "--dest", "out", "photo.jpg"}, 0,
     {"out/photo_caf.jpg"}, {}, {"out/photo_caf.jpg=1200x800"}, {}},
    {"CaptionGraphicLargerBothWaysFails", {"caption", "--mark", "graphic", "--graphic", "huge.png", "--dest", "out", "patch.png"}, 1,
     {}, {"patch.png: the graphic cannot be stamped on it"}, {"out/patch.png"}, {"out/patch_caf.png"}},
    {"CaptionGraphicThatIsNoPicture", {"caption", "--graphic", "notes.txt", "--dest", "out", "patch.png"}, 1,
     {}, {"--graphic: notes.txt: not a picture"}, {}, {"out/patch.png", "out/patch_caf.png"}},
    {"CaptionMissingGraphicIsRefusedFirst", {"caption", "--graphic", "nope.png", "--dest", "out", "patch.png"}, 1,
     {}, {"--graphic: nope.png: No such file or directory"}, {}, {"out/patch.png", "out/patch_caf.png"}},
    {"CropInside", {"crop", "--rect", "100,50,400,300", "--dest", "same", "photo.jpg"}, 0,
     {"{work}/photo_cropped.jpg"}, {}, {"photo_cropped.jpg=400x300"}, {}},
    {"CropClampedToThePicture", {"crop", "--rect", "1100,700,400,300", "--dest", "out", "--name", "same", "photo.jpg"}, 0,
     {"out/photo.jpg"}, {}, {"out/photo.jpg=100x100"}, {}},
    // turned.jpg is stored 64 x 48 and shown 48 x 64: the rectangle is taken as shown.
    {"CropRectAsDisplayed", {"crop", "--rect", "0,0,48,20", "--dest", "out", "turned.jpg"}, 0,
     {"out/turned_cropped.jpg"}, {}, {"out/turned_cropped.jpg=48x20"}, {}},
    {"CropOutsideFails", {"crop", "--rect", "5000,5000,10,10", "--dest", "out", "photo.jpg"}, 1,
     {}, {"photo.jpg: the rectangle lies outside the picture"}, {}, {"out/photo_cropped.jpg"}},
    {"CropNeedsARectangle", {"crop", "--dest", "out", "photo.jpg"}, 2,
     {}, {"crop needs --rect X,Y,W,H"}, {}, {}},
    {"RenameWithCounter", {"rename", "--mask", "Holiday_[C]", "--digits", "3", "IMG_1.JPG", "IMG_2.png"}, 0,
     {"{work}/Holiday_001.jpg", "{work}/Holiday_002.png"}, {}, {"Holiday_001.jpg", "Holiday_002.png"}, {"IMG_1.JPG", "IMG_2.png"}},
    {"RenameCaseAndStep", {"rename", "--mask", "[N]-[C]", "--case", "upper", "--start", "5", "--step", "5", "--digits", "2", "IMG_1.JPG", "IMG_2.png"}, 0,
     {"IMG_1-05.JPG", "IMG_2-10.PNG"}, {}, {"IMG_1-05.JPG", "IMG_2-10.PNG"}, {}},
    {"RenameDryRunShowsOldAndNew", {"rename", "-n", "--mask", "x_[N]", "IMG_1.JPG"}, 0,
     {"IMG_1.JPG -> x_IMG_1.jpg"}, {}, {"IMG_1.JPG"}, {"x_IMG_1.jpg"}},
    {"RenameDryRunShowsTheCheck", {"rename", "--dry-run", "--mask", "photo", "IMG_1.JPG", "IMG_2.png"}, 1,
     {"IMG_1.JPG -> Error!Duplicate file names.", "IMG_2.png -> Error!Duplicate file names."},
     {"none of [N], [YMD], [HMS] and [C]"}, {"IMG_1.JPG"}, {}},
    {"RenameRefusedSetRenamesNothing", {"rename", "--mask", "a:b", "IMG_1.JPG"}, 1,
     {}, {"IMG_1.JPG -> Error!", "IMG_1.JPG: not renamed: the new name holds one of", "nothing was renamed"},
     {"IMG_1.JPG"}, {}},
    {"RenameDryRunSaysWhyANameIsRefused", {"rename", "-n", "--mask", ".hidden", "IMG_1.JPG"}, 1,
     {"IMG_1.JPG -> Error!"}, {"IMG_1.JPG: not renamed: the new name starts with a dot"}, {"IMG_1.JPG"}, {}},
    {"RenameRefusesAControlCharacter", {"rename", "--mask", "a\tb", "IMG_1.JPG"}, 1,
     {}, {"IMG_1.JPG -> Error!", "a line break, a tab or another control character"}, {"IMG_1.JPG"}, {}},
    {"RenameNeverReplaces", {"rename", "--mask", "tall", "--case", "lower", "IMG_2.png"}, 1,
     {}, {"Cannot rename the file"}, {"IMG_2.png", "tall.png=200x300"}, {}},
    {"RenameHasNoOutputOptions", {"rename", "--dest", "out", "IMG_1.JPG"}, 2,
     {}, {"'--dest' is not an option of rename"}, {}, {}},
};

const CommandCase kCommandLine[] = {
    {"FirstRunResizeSettings", {"resize", "--print-settings"}, 0,
     {"operation=resize", "jpegQuality=75", "sameAsSource=0", "customFolder={home}/Pictures/Lumetra Pro",
      "addSuffix=0", "maxFileSizeOn=0", "maxFileSizeKB=512", "resizeType=3", "keepAspect=1", "doNotEnlarge=1"}, {}, {}, {}},
    {"FirstRunCaptionSettings", {"caption", "--print-settings"}, 0,
     {"addSuffix=1", "markEnabled=1", "markKind=1", "text=Copyright YYYY Sample Text", "fontFace=Arial", "fontSize=22",
      "fontWeight=700", "textColour=#FF8000", "opacity=50", "position=5", "marginX=25", "marginY=25",
      "innerEnabled=0", "innerColour=#000000", "outerEnabled=0", "outerWidth=10", "outerColour=#0080C0"}, {}, {}, {}},
    {"FirstRunEffectsSettings", {"effects", "--print-settings"}, 0,
     {"addSuffix=1", "effect=1", "channelMask=7", "mainColour=#FF8000", "flipOption=2"}, {}, {}, {}},
    {"FirstRunRenameSettings", {"rename", "--print-settings"}, 0,
     {"mask=[N]", "case=0", "digits=3", "start=1", "step=1"}, {}, {}, {}},
    {"FirstRunRotateAndConvert", {"rotate", "--print-settings"}, 0, {"rotateAngle=0", "losslessRotate=0"}, {}, {}, {}},
    {"StoredSettingsPrinted", {"resize", "--stored", "--print-settings"}, 0,
     {"sameAsSource=1", "addSuffix=1", "resizeType=1"}, {}, {}, {}, {}, kStoredResize},
    {"StoredMigratesAnEarlierVersionFirst", {"resize", "--stored", "--print-settings"}, 0,
     {"resizeType=2"}, {}, {}, {}, {}, kEarlierVersion},
    {"EarlierVersionUnreadWithoutStored", {"resize", "--print-settings"}, 0,
     {"resizeType=3"}, {}, {}, {}, {}, kEarlierVersion},
    {"FirstRunCropSettings", {"crop", "--print-settings"}, 0,
     {"jpegQuality=75", "sameAsSource=0", "customFolder={home}/Pictures/Lumetra Pro", "cropAddSuffix=1", "cropEnabled=0"}, {}, {}, {}},
    {"StoredCropOutput", {"crop", "--stored", "--print-settings"}, 0,
     {"sameAsSource=1", "customFolder=\n", "cropAddSuffix=1"}, {}, {}, {}, {}, kStoredResize},
    {"StoredEffectsOutput", {"effects", "--stored", "--print-settings"}, 0,
     {"sameAsSource=1", "customFolder=\n", "addSuffix=1"}, {}, {}, {}, {}, kStoredResize},
    {"StoredCaptionSettings", {"caption", "--stored", "--print-settings"}, 0,
     {"addSuffix=1", "text=Hello", "position=0", "outerEnabled=1", "outerWidth=7"}, {}, {}, {}, {}, kStoredCaptionEffects},
    {"StoredCaptionUnderTheOptionsGiven", {"caption", "--stored", "--text", "Bye", "--print-settings"}, 0,
     {"text=Bye", "position=0"}, {}, {}, {}, {}, kStoredCaptionEffects},
    {"StoredEffectSettings", {"effects", "--stored", "--print-settings"}, 0,
     {"addSuffix=1", "effect=8", "channelMask=3", "mainColour=#FF8000", "flipOption=1"}, {}, {}, {}, {}, kStoredCaptionEffects},
    {"ResizeOptionsSetTheJob", {"resize", "--preset", "2", "--keep-aspect", "on", "--dest", "same", "--name", "suffix", "--print-settings"}, 0,
     {"sameAsSource=1", "customFolder=\n", "addSuffix=1", "resizeType=2", "keepAspect=1"}, {}, {}, {}},
    {"CustomSizeAndLimit", {"resize", "--width", "300", "--height", "200", "--max-size", "100", "--dest", "/out", "--print-settings"}, 0,
     {"customFolder=/out", "maxFileSizeOn=1", "maxFileSizeKB=100", "resizeType=5", "customWidth=300", "customHeight=200"}, {}, {}, {}},
    {"OptionBeforeTheOperation", {"--width", "300", "resize", "--print-settings"}, 0, {"customWidth=300", "customHeight=65535"}, {}, {}, {}},
    {"UnambiguousBeginning", {"resize", "--wid", "300", "--long", "40", "--print-settings"}, 2, {}, {"--long-edge cannot be combined"}, {}, {}},
    {"AbbreviatedOption", {"caption", "--text-c", "#000000", "--print-settings"}, 0, {"textColour=#000000"}, {}, {}, {}},
    {"AmbiguousBeginning", {"caption", "--te", "x", "--print-settings"}, 2, {}, {"option '--te' is ambiguous"}, {}, {}},
    {"RotateOptions", {"rotate", "--angle", "-90", "--lossless", "on", "--print-settings"}, 0, {"rotateAngle=-90", "losslessRotate=1"}, {}, {}, {}},
    {"RotateExif", {"rotate", "--angle", "exif", "--print-settings"}, 0, {"rotateAngle=0"}, {}, {}, {}},
    {"ConvertOptions", {"convert", "--format", "tiff", "--skip-same", "off", "--print-settings"}, 0, {"outputFormat=6", "skipSameFormat=0"}, {}, {}, {}},
    {"ConvertToAvifOption", {"convert", "--format", "avif", "--print-settings"}, 0, {"outputFormat=17"}, {}, {}, {}},
    {"EffectsOptions", {"effects", "--effect", "invert", "--channels", "rb", "--color", "102030", "--flip", "h", "--print-settings"}, 0,
     {"effect=2", "channelMask=5", "mainColour=#102030", "flipOption=1"}, {}, {}, {}},
    {"CaptionOptions", {"caption", "--outer", "off", "--inner", "3,#00FF00", "--font", "DejaVu Serif", "--size", "36", "--bold", "off",
      "--italic", "on", "--position", "4", "--margin", "7,9", "--opacity", "0", "--print-settings"}, 0,
     {"fontFace=DejaVu Serif", "fontSize=36", "fontWeight=400", "italic=1", "opacity=0", "position=4", "marginX=7", "marginY=9",
      "innerEnabled=1", "innerWidth=3", "innerColour=#00FF00", "outerEnabled=0"}, {}, {}, {}},
    {"CaptionGraphicKindFollowsTheOption", {"caption", "--graphic", "logo.png", "--print-settings"}, 0, {"markKind=2", "graphicPath=logo.png"}, {}, {}, {}},
    {"CaptionMarkOff", {"caption", "--mark", "off", "--print-settings"}, 0, {"markEnabled=0"}, {}, {}, {}},
    {"CropOptions", {"crop", "--rect", "1,2,3,4", "--suffix", "off", "--print-settings"}, 0,
     {"cropAddSuffix=0", "cropEnabled=1", "cropX=1", "cropY=2", "cropWidth=3", "cropHeight=4"}, {}, {}, {}},
    {"CropNameSetsItsSuffix", {"crop", "--rect", "1,2,3,4", "--name", "same", "--print-settings"}, 0, {"cropAddSuffix=0"}, {}, {}, {}},
    {"Version", {"resize", "--version"}, 0, {"quorvix batch (Lumetra Pro) 2.5"}, {}, {}, {}},
    {"HelpOfAnOperation", {"rotate", "photo.jpg", "-h"}, 0, {"Usage: quorvix batch rotate", "--angle=90|-90|180|exif", "(default: exif)"}, {}, {}, {}},
    {"HelpWinsOverErrors", {"resize", "--bogus", "--help"}, 0, {"Options of resize"}, {}, {}, {}},
    {"NoOperation", {}, 2, {}, {"no operation given", "Try 'quorvix batch --help'"}, {}, {}},
    {"UnknownOperation", {"shrink", "photo.jpg"}, 2, {}, {"unknown operation 'shrink'"}, {}, {}},
    {"NoFiles", {"convert", "--format", "png"}, 2, {}, {"no files given"}, {}, {}},
    {"UnknownOption", {"convert", "--bogus", "1", "photo.jpg"}, 2, {}, {"unrecognized option '--bogus'"}, {}, {}},
    {"OptionOfAnotherOperation", {"resize", "--angle", "90", "photo.jpg"}, 2, {}, {"'--angle' is not an option of resize (it is one of rotate)"}, {}, {}},
    {"MaxSizeIsNoRotateOption", {"rotate", "--max-size", "100", "photo.jpg"}, 2, {}, {"(it is one of resize and convert)"}, {}, {}},
    {"MissingValue", {"resize", "photo.jpg", "--preset"}, 2, {}, {"option '--preset' requires an argument"}, {}, {}},
    {"MissingShortValue", {"resize", "photo.jpg", "-j"}, 2, {}, {"option requires an argument -- 'j'"}, {}, {}},
    {"SwitchTakesNoValue", {"resize", "--quiet=yes", "photo.jpg"}, 2, {}, {"option '--quiet' doesn't allow an argument"}, {}, {}},
    {"PresetOutOfRange", {"resize", "--preset", "9", "photo.jpg"}, 2, {}, {"invalid value '9' for --preset (allowed: 640x480, 800x600"}, {}, {}},
    {"QualityOutOfRange", {"resize", "--quality", "101", "photo.jpg"}, 2, {}, {"for --quality (allowed: 0..100)"}, {}, {}},
    {"QualityNotANumber", {"resize", "--quality", "7x", "photo.jpg"}, 2, {}, {"invalid value '7x'"}, {}, {}},
    {"OnOffOnly", {"resize", "--keep-aspect", "maybe", "photo.jpg"}, 2, {}, {"'maybe' for --keep-aspect (allowed: on, off)"}, {}, {}},
    {"AngleNotOffered", {"rotate", "--angle", "45", "photo.jpg"}, 2, {}, {"invalid value '45' for --angle"}, {}, {}},
    {"FormatNotOffered", {"convert", "--format", "gif", "photo.jpg"}, 2, {}, {"'gif' for --format"}, {}, {}},
    {"ColourNeedsSixDigits", {"effects", "--color", "#12345", "photo.jpg"}, 2, {}, {"'#12345' for --color (allowed: #RRGGBB)"}, {}, {}},
    {"ChannelLettersOnly", {"effects", "--channels", "rx", "photo.jpg"}, 2, {}, {"--channels (allowed: letters of rgb"}, {}, {}},
    {"FontSizeFromTheList", {"caption", "--size", "13", "photo.jpg"}, 2, {}, {"(allowed: 8, 9, 10"}, {}, {}},
    {"PositionInRange", {"caption", "--position", "6", "photo.jpg"}, 2, {}, {"'6' for --position"}, {}, {}},
    {"RingNeedsAWidth", {"caption", "--outer", "#FFFFFF", "photo.jpg"}, 2, {}, {"for --outer"}, {}, {}},
    {"TextAndGraphicNeedAMark", {"caption", "--text", "a", "--graphic", "logo.png", "photo.jpg"}, 2, {}, {"choose the mark with --mark"}, {}, {}},
    {"GraphicMarkNeedsAGraphic", {"caption", "--mark", "graphic", "photo.jpg"}, 2, {}, {"a graphic mark needs --graphic PATH"}, {}, {}},
    {"RectNeedsFourNumbers", {"crop", "--rect", "1,2,3", "photo.jpg"}, 2, {}, {"for --rect (allowed: X,Y,W,H"}, {}, {}},
    {"StepAboveZero", {"rename", "--step", "0", "photo.jpg"}, 2, {}, {"for --step (allowed: 1 to 99)"}, {}, {}},
    {"DigitsInRange", {"rename", "--digits", "10", "photo.jpg"}, 2, {}, {"for --digits (allowed: 1..9)"}, {}, {}},
    {"PresetWithWidth", {"resize", "--preset", "2", "--width", "300", "photo.jpg"}, 2, {}, {"leave out --preset or use --preset custom"}, {}, {}},
    {"CustomPresetNeedsASize", {"resize", "--preset", "custom", "photo.jpg"}, 2, {}, {"--preset custom needs --width"}, {}, {}},
    {"PercentAlone", {"resize", "--percent", "50", "--height", "3", "photo.jpg"}, 2, {}, {"--percent cannot be combined"}, {}, {}},
    {"PercentPrinted", {"resize", "--percent", "50", "--print-settings"}, 0, {"resizeType=5", "keepAspect=1", "percent=50"}, {}, {}, {}},
};
// clang-format on

// Several workers change nothing a user sees: the same lines on both
// outputs, in the same order, and the same files with the same bytes.
TEST(BatchCommandJobsTest, FourWorkersPrintAndWriteWhatOneDoes) {
    const auto runWith = [](const std::string& jobs, std::string& out, std::string& err,
                            std::map<std::string, std::string>& files) {
        BatchCommandRun run;
        std::ofstream(run.file("broken.jpg"), std::ios::binary) << "\xFF\xD8\xFF\xE0 cut short";
        const int status = run.run({"rotate", "--angle", "90", "--dest", "blocked", "--name", "same", "-j",
                                    jobs, "photo.jpg", "tall.png", "broken.jpg", "turned.jpg", "IMG_1.JPG",
                                    "IMG_2.png", "logo.png", "album/b.jpg", "album/a.png"},
                                   out, err);
        const std::string root = run.work().string();
        for (std::string* text : {&out, &err})
            for (std::size_t at; (at = text->find(root)) != std::string::npos;)
                text->replace(at, root.size(), "<work>");
        for (const auto& entry : fs::recursive_directory_iterator(run.work()))
            if (entry.is_regular_file()) {
                std::ifstream in(entry.path(), std::ios::binary);
                files[fs::relative(entry.path(), run.work()).string()] =
                    std::string(std::istreambuf_iterator<char>(in), {});
            }
        return status;
    };
    std::string out1, err1, out4, err4;
    std::map<std::string, std::string> files1, files4;
    const int status1 = runWith("1", out1, err1, files1);
    const int status4 = runWith("4", out4, err4, files4);
    EXPECT_EQ(status4, status1);
    EXPECT_EQ(out4, out1);
    EXPECT_EQ(err4, err1);
    EXPECT_TRUE(files4 == files1);
    // Something was written and something failed, with its message.
    EXPECT_NE(out1.find("blocked/tall.png"), std::string::npos) << out1;
    EXPECT_NE(err1.find("broken.jpg"), std::string::npos) << err1;
    EXPECT_NE(err1.find("blocked/photo.jpg"), std::string::npos) << err1;
}

INSTANTIATE_TEST_SUITE_P(WhereItStood, BatchCommandTest, testing::ValuesIn(kWhereItStood), caseName);
INSTANTIATE_TEST_SUITE_P(Resize, BatchCommandTest, testing::ValuesIn(kResize), caseName);
INSTANTIATE_TEST_SUITE_P(Operations, BatchCommandTest, testing::ValuesIn(kOtherOperations), caseName);
INSTANTIATE_TEST_SUITE_P(CommandLine, BatchCommandTest, testing::ValuesIn(kCommandLine), caseName);

// --dry-run says what a run writes: the same command, run dry in one folder
// and for real in another, lists the same files.
struct DryRunCase {
    std::string name;
    std::vector<std::string> args;
};

void PrintTo(const DryRunCase& c, std::ostream* os) {
    *os << c.name;
}

class BatchDryRunTest : public testing::TestWithParam<DryRunCase> {};

TEST_P(BatchDryRunTest, ListsWhatTheRunWrites) {
    std::vector<std::string> dry = GetParam().args;
    dry.insert(dry.begin() + 1, "--dry-run");
    std::string dryOut, dryErr, realOut, realErr;
    int dryStatus = 0;
    std::vector<std::string> before;
    {
        BatchCommandRun run;
        before = processor_fixtures::filesBelow(run.work());
        dryStatus = run.run(dry, dryOut, dryErr);
        EXPECT_EQ(processor_fixtures::filesBelow(run.work()), before) << "the dry run changed files";
        dryOut = run.expand(dryOut);
        // Paths are printed in full; the real run happens in another folder.
        for (std::size_t at; (at = dryOut.find(run.work().string())) != std::string::npos;)
            dryOut.replace(at, run.work().string().size(), "{work}");
    }
    BatchCommandRun run;
    const int realStatus = run.run(GetParam().args, realOut, realErr);
    for (std::size_t at; (at = realOut.find(run.work().string())) != std::string::npos;)
        realOut.replace(at, run.work().string().size(), "{work}");
    EXPECT_EQ(dryOut, realOut) << "dry stderr:\n" << dryErr << "real stderr:\n" << realErr;
    EXPECT_EQ(dryStatus, realStatus);
}

// clang-format off
const DryRunCase kDryRuns[] = {
    {"ResizeBox", {"resize", "--preset", "2", "--dest", "same", "--name", "suffix", "photo.jpg", "tall.png"}},
    {"ResizeNotEnlargedIntoFolder", {"resize", "--width", "500", "--dest", "out", "photo.jpg", "tall.png", "patch.png"}},
    {"ResizePercent", {"resize", "--percent", "30", "--dest", "out", "--name", "suffix", "photo.jpg", "tall.png"}},
    {"ResizeStretch", {"resize", "--keep-aspect", "off", "--width", "50", "--height", "60", "--name", "suffix", "--dest", "out", "tall.png"}},
    {"RotateAngles", {"rotate", "--angle", "180", "--dest", "same", "--name", "suffix", "photo.jpg", "tall.png"}},
    {"RotateExif", {"rotate", "--dest", "out", "turned.jpg", "photo.jpg", "tall.png"}},
    {"RotateLossless", {"rotate", "--lossless", "on", "--dest", "out", "turned.jpg", "photo.jpg", "tall.png"}},
    {"ConvertReplacing", {"convert", "--format", "png", "--dest", "same", "photo.jpg", "tall.png"}},
    {"ConvertSkipping", {"convert", "--format", "jpg", "--dest", "out", "--name", "suffix", "photo.jpg", "tall.png"}},
    {"Effects", {"effects", "--effect", "flip", "--flip", "v", "--dest", "same", "patch.png", "photo.jpg"}},
    {"CaptionText", {"caption", "--dest", "out", "patch.png"}},
    {"CaptionGraphic", {"caption", "--graphic", "huge.png", "--dest", "out", "patch.png", "photo.jpg"}},
    {"CaptionGraphicFitsWithFrames", {"caption", "--graphic", "huge.png", "--outer", "30,#000000", "--dest", "out", "patch.png"}},
    {"Crop", {"crop", "--rect", "20,20,60,60", "--dest", "out", "patch.png", "photo.jpg"}},
    {"CropTurned", {"crop", "--rect", "40,50,20,20", "--dest", "out", "turned.jpg"}},
    {"ResizeTurnedByPercent", {"resize", "--percent", "50", "--dest", "out", "turned.jpg"}},
    {"MissingAndNotAPicture", {"effects", "--dest", "out", "photo.jpg", "nope.jpg", "notes.txt"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Operations, BatchDryRunTest, testing::ValuesIn(kDryRuns),
                         [](const testing::TestParamInfo<DryRunCase>& info) { return info.param.name; });

} // namespace
