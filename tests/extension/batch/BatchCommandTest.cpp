// `quorvix batch` as a user meets it: each row is a command line run in a
// fresh folder of pictures, with the exit status, what standard output and
// standard error must say, and the files that must (not) be there after.

#include "extension/batch/BatchCommand.h"

#include "../../engine/ProcessorFixtures.h"
#include "TempDir.h"
#include "Unprivileged.h"
#include "extension/batch/BatchPlan.h"
#include "platform/fs/RegularFile.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sstream>
#include <sys/inotify.h>
#include <ctime>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using processor_fixtures::writePicture;
using testing_support::ScopedEnv;
using testing_support::TempDir;

// One row of the tables below, filled by position: a field inserted or moved shifts the values of
// every row. The last three fields may be left off, but a row that sets terminal has to spell out
// errLacks and stored first, as ProgressLineOnATerminal does with two empty braces.
struct CommandCase {
    std::string name;
    // Runs hands these over after replacing the markers, so a row can name absolute paths although
    // each run gets another temporary folder.
    std::vector<std::string> args; ///< after "batch"; "{home}" and "{work}" are replaced
    // The tables use 0 for a run in which nothing failed, 1 when a file or its destination could
    // not be handled or a result was held back to keep another file, and 2 for a command line that
    // is refused.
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
    // Tells the command that it writes to a terminal. It also lifts the check in Runs that
    // standard error holds no carriage return, since a progress line is expected there.
    bool terminal = false;
};

// Gives each row its readable name in the test list instead of a number. gtest takes letters,
// digits and underscores in such names and wants them unique within one instantiation, so a row's
// name has to follow that too.
std::string caseName(const testing::TestParamInfo<CommandCase>& info) {
    return info.param.name;
}
// The case's name where gtest would dump its bytes.
void PrintTo(const CommandCase& c, std::ostream* os) {
    *os << c.name;
}

// These values differ from the first-run ones on purpose of the comparison: with --stored the
// printed settings are sameAsSource=1, addSuffix=1 and resizeType=1, without it 0, 0 and 3. So
// photo.jpg becomes photo_640x426.jpg beside itself when they are read, and a 1024x682 picture in
// the default folder when they are not.
constexpr const char* kStoredResize = "Windows Registry Editor Version 5.00\r\n\r\n"
                                      "[HKEY_CURRENT_USER\\Software\\Norvane\\Lumetra Pro\\2.5]\r\n"
                                      "\"ResizeType\"=dword:00000001\r\n"
                                      "\"ResizeKeepAspect\"=dword:00000001\r\n"
                                      "\"FileName\"=dword:00000001\r\n"
                                      "\"Overwrite\"=dword:00000001\r\n";

// The key ends in 2.3 where the other stored settings have 2.5. The same content serves two rows:
// with --stored the value must be carried over and print resizeType=2, without it the first-run
// value 3 must stay.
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
    // The static object is built at the first call and lives until the program ends, so the
    // encoding work is paid for once. Callers have to copy from the folder and leave it unchanged,
    // because every later run starts from the same files.
    static const fs::path& folder() {
        static Pictures pictures;
        return pictures.dir_.path();
    }

private:
    // Private, so folder() is the one place that builds the set. The sizes chosen here are the
    // basis of the numbers in the tables; changing one means working out the expected results
    // again.
    Pictures() {
        // Turns a relative name into a full path and makes its parent folders on the way, so
        // "album/deep/c.jpg" can be written without a separate step for album/deep.
        const auto at = [this](const std::string& name) {
            fs::create_directories((dir_.path() / name).parent_path());
            return (dir_.path() / name).string();
        };
        using jpeg_fixtures::makePhoto;
        // A landscape picture with sides 3:2, which makes the rounding visible: fitted to a width
        // of 640 the height is 800 * 640 / 1200 = 426.67 and the rows expect 426, as they expect
        // 682 for a width of 1024.
        writePicture(at("photo.jpg"), makePhoto(1200, 800), imaging::kFormatJpeg);
        // Portrait and small. It shows which side a limit acts on (a long edge of 300 leaves it
        // 200x300), and it is narrower than many of the widths asked for, so it takes the path of
        // a picture that is not enlarged.
        writePicture(at("tall.png"), makePhoto(200, 300), imaging::kFormatPng);
        // The rows take this one as 48x32. With an outer frame of 10 and an inner one of 5 on each
        // side it grows by 2 * (10 + 5) = 30 both ways, which is the 78x62 of
        // CaptionFramesAndText.
        writePicture(at("patch.png"), processor_fixtures::patchPicture(), imaging::kFormatPng);
        // Smaller than photo.jpg both ways, so it can be stamped on it as a graphic.
        writePicture(at("logo.png"), makePhoto(40, 20), imaging::kFormatPng);
        // Larger than patch.png both ways, which is what makes stamping it there fail. On a
        // picture with wide enough frames it fits again, see the dry run rows.
        writePicture(at("huge.png"), makePhoto(100, 100), imaging::kFormatPng);
        // Extreme sides for the lower limit of a result. Fitted to a width of 40 the height would
        // be 10 * 40 / 2000 = 0.2, and at one percent 0.1; the rows expect one pixel in both
        // cases, not zero.
        writePicture(at("sliver.png"), makePhoto(2000, 10), imaging::kFormatPng);
        // Stored 64x48; the next call tags it with EXIF orientation 6, a quarter turn, so viewers
        // show it 48x64. The two sides differ so that a result measured or cut in the wrong
        // orientation is noticed.
        writePicture(at("turned.jpg"), makePhoto(64, 48), imaging::kFormatJpeg);
        processor_fixtures::tagJpeg(at("turned.jpg"), 6, false, at("thumb.jpg"));
        // The path was needed for the tagging call alone. Left in place, the file would be copied
        // into the work folder of each run as one more picture. Removing a file that is not there
        // is no error for fs::remove.
        fs::remove(at("thumb.jpg"));
        // The extension is in capitals while the rename rows expect Holiday_001.jpg from it, so it
        // shows what renaming does with the case of an extension. The resize rows keep it as
        // IMG_1.JPG.
        writePicture(at("IMG_1.JPG"), makePhoto(32, 24), imaging::kFormatJpeg);
        // The second picture for the counter, of another format, so that a renamed set shows each
        // file keeping its own extension: Holiday_001.jpg and Holiday_002.png.
        writePicture(at("IMG_2.png"), makePhoto(32, 24), imaging::kFormatPng);
        // The strip rows count on this picture holding no metadata, so it is left as it is and
        // copied under its own name instead of getting the _clean suffix.
        writePicture(at("plain.bmp"), makePhoto(16, 16), imaging::kFormatBmp);
        // A name that reads like an option. It can be given after a "--" argument, which ends the
        // options.
        writePicture(at("--odd.jpg"), makePhoto(32, 24), imaging::kFormatJpeg);
        // The order of creation is b before a, while the rows expect a.png, b.jpg and then
        // deep/c.jpg, so a listing in the order of the file system may not pass for a sorted one.
        writePicture(at("album/b.jpg"), makePhoto(320, 200), imaging::kFormatJpeg);
        writePicture(at("album/a.png"), makePhoto(320, 200), imaging::kFormatPng);
        writePicture(at("album/deep/c.jpg"), makePhoto(320, 200), imaging::kFormatJpeg);
        // A file that -r has to pass over without a message that counts: a run over album still
        // ends with status 0, whereas the same kind of file given by name is a failure with status
        // 1.
        std::ofstream(at("album/readme.txt")) << "not a picture\n";
        // Two originals of one name: a scan and a picture made from it elsewhere.
        writePicture(at("pair/scan.tif"), makePhoto(30, 20), imaging::kFormatTiff);
        // Turned the other way round than scan.tif, 20x30 against 30x20. After a refused
        // conversion the size alone proves that this file is still the one that was there.
        writePicture(at("pair/scan.png"), makePhoto(20, 30), imaging::kFormatPng);
        std::ofstream(at("notes.txt")) << "not a picture\n";
        // A file of no picture's where photo.jpg's result goes in "existing".
        writePicture(at("existing/photo.jpg"), makePhoto(10, 10), imaging::kFormatJpeg);
        // Two pictures with the same file name and different sides. At a width of 20 the first
        // gives 20x15 and the second 20x26 (40 * 20 / 30 = 26.67), so the size of out/x.jpg tells
        // which of them was written when both go into one folder.
        writePicture(at("twins/a/x.jpg"), makePhoto(40, 30), imaging::kFormatJpeg);
        writePicture(at("twins/b/x.jpg"), makePhoto(30, 40), imaging::kFormatJpeg);
        // One good picture above a folder whose single picture fails. The run must write
        // out/ok.jpg and must not leave an empty out/bad behind.
        writePicture(at("tree/ok.jpg"), makePhoto(40, 30), imaging::kFormatJpeg);
        // The first bytes are those of a JPEG, so the file is recognised as a picture and fails
        // later, when it is read. The space after E0 matters: a hexadecimal escape runs on as long
        // as hex digits follow, and the "c" of "cut" is one.
        std::ofstream(at("tree/bad/broken.jpg"), std::ios::binary) << "\xFF\xD8\xFF\xE0 cut short";
        // Destinations have to exist before a run, as DestinationFolderMustExist shows, so the
        // folder most rows write to is part of the set.
        fs::create_directories(at("out"));
        fs::create_directories(at("empty"));
        // A folder where a result would go makes that write fail, even for root.
        fs::create_directories(at("blocked/photo.jpg"));
    }
    TempDir dir_;
};

// One run's surroundings: a work folder with copies of the pictures, a home folder and a settings
// folder side by side in a temporary one. It changes the current folder and environment variables,
// which belong to the whole process, so two objects must not be in use at the same time; tests
// that need two runs let the first go out of scope before making the second.
class BatchCommandRun {
public:
    // Notes the current folder before changing it, so the destructor can go back. The environment
    // is already redirected at this point, because the members are initialised before the body
    // runs.
    BatchCommandRun() : previous_(fs::current_path()) {
        // The recursive option is what brings album, twins, tree and the empty folders along;
        // without it fs::copy takes the files of the top folder alone. The target is created by
        // the copy.
        fs::copy(Pictures::folder(), work(), fs::copy_options::recursive);
        fs::create_directories(home());
        // Relative names in the rows, such as "photo.jpg" and "out", are resolved against this
        // folder, both by the command under test and by the checks on its output. It comes last
        // because the folder has to be there.
        fs::current_path(work());
    }
    // Runs before the members are destroyed, so the process has left the work folder by the time
    // dir_ goes. A process whose current folder has been removed gets an error from the next
    // fs::current_path().
    ~BatchCommandRun() { fs::current_path(previous_); }

    // A sibling of the home and settings folders, not their parent. Tests that list everything
    // below work() therefore do not meet the Trash, the default output folder or stored settings.
    fs::path work() const { return dir_.path() / "work"; }
    fs::path home() const { return dir_.path() / "home"; }

    // Puts this run's paths in place of the markers, however often they occur, and returns other
    // text unchanged. The search starts from the beginning after each replacement, which comes to
    // an end because the inserted paths do not hold the marker themselves.
    std::string expand(std::string text) const {
        for (const auto& [key, value] :
             {std::pair<std::string, std::string>{"{home}", home().string()}, {"{work}", work().string()}})
            for (std::size_t at; (at = text.find(key)) != std::string::npos;)
                text.replace(at, key.size(), value);
        return text;
    }
    // Maps a name from a row to a path: "~/Pictures/x.jpg" lies in the home folder of this run,
    // anything else in the work folder. The rfind call with position 0 tests the beginning of the
    // name only, so a "~/" further in has no effect.
    fs::path file(const std::string& name) const {
        return name.rfind("~/", 0) == 0 ? home() / name.substr(2) : work() / name;
    }
    // Writes the settings file into the folder that LUMETRA_PRO_CONFIG_DIR names for this object.
    // It has to come before run(), which may read it. The folder is made here and not in the
    // constructor, so runs without stored settings begin without one.
    void store(const std::string& registry) const {
        fs::create_directories(dir_.path() / "config");
        std::ofstream(dir_.path() / "config" / "HKEY_CURRENT_USER.reg", std::ios::binary) << registry;
    }

    // Runs the command inside the test process and returns its exit status. Both output strings
    // are overwritten, not appended to, so the same pair can be used for several runs. Calling it
    // again continues with the files the last run left, which
    // KeepTimesGivesEveryResultItsSourcesDate relies on.
    int run(const std::vector<std::string>& args, std::string& out, std::string& err, bool terminal = false,
            const std::string& input = {}) {
        // A copy, because the arguments usually belong to a table row shared by the whole program,
        // while the paths put in are valid for this object alone.
        std::vector<std::string> expanded;
        for (const std::string& a : args)
            expanded.push_back(expand(a));
        std::ostringstream o;
        std::ostringstream e;
        // The markers are replaced in the standard input too, so a list of names can hold absolute
        // paths. With no input given the stream is at its end at once, like an empty file.
        std::istringstream in(expand(input));
        // The command sees the current folder and the environment set up by this object, as it
        // runs in the same process. Its streams are strings here, and the terminal flag decides
        // what it takes them for.
        const int status = extension::runBatchCommand(expanded, o, e, {terminal, 100}, &in);
        out = o.str();
        err = e.str();
        return status;
    }

private:
    // Declared first because the initialisers of the variables below use its path. Members are
    // destroyed in reverse order, so the environment is restored while the folder is still there.
    TempDir dir_;
    // The default output folder of the first-run settings lies below this, at Pictures/Lumetra
    // Pro, so results of rows without --dest stay out of the real home folder.
    ScopedEnv homeEnv_{"HOME", (dir_.path() / "home").string()};
    // Set as well as HOME, because a value inherited from the session would take precedence over
    // the default below the home folder.
    ScopedEnv xdg_{"XDG_CONFIG_HOME", (dir_.path() / "home" / ".config").string()};
    // Points the command at the folder store() writes to, so the settings of whoever runs the
    // tests are neither read nor changed.
    ScopedEnv settings_{"LUMETRA_PRO_CONFIG_DIR", (dir_.path() / "config").string()};
    // The Trash of the desktop standard lies in this folder, which is why rows look for replaced
    // originals in "~/.local/share/Trash/files". A value inherited from the session would send
    // them to the real Trash.
    ScopedEnv data_{"XDG_DATA_HOME", (dir_.path() / "home" / ".local" / "share").string()};
    fs::path previous_;
};

// Holds no state of its own; the run's surroundings are made in the test body. Several tables are
// instantiated on this one fixture, so a check added to Runs applies to the rows of all of them.
class BatchCommandTest : public testing::TestWithParam<CommandCase> {};

// Carries out one row: stores settings if it has them, runs the command, then compares the status,
// both outputs and the files. Most checks are EXPECT, so one failing row reports as much as it can
// at once.
TEST_P(BatchCommandTest, Runs) {
    const CommandCase& c = GetParam();
    BatchCommandRun run;
    // An empty string means that no settings file is written at all, which is the state of a first
    // run, not that of an empty file.
    if (!c.stored.empty())
        run.store(c.stored);
    std::string out;
    std::string err;
    const int status = run.run(c.args, out, err, c.terminal);
    // Attaches both outputs to each failure reported below, so the individual checks need not
    // print them.
    SCOPED_TRACE("stdout:\n" + out + "\nstderr:\n" + err);

    EXPECT_EQ(status, c.exit);
    // Where the search for the next fragment starts. Advancing it is what turns the list into a
    // check of the order: "out/a.png" has to be found before "out/b.jpg".
    std::size_t from = 0;
    for (const std::string& fragment : c.out) {
        // After a match the search goes on one character further, so a fragment listed twice needs
        // two places in the output. If one is missing, the position stays where it was and the
        // remaining fragments are still looked for.
        const std::size_t at = out.find(run.expand(fragment), from);
        EXPECT_NE(at, std::string::npos) << "stdout lacks, in order: " << run.expand(fragment);
        if (at != std::string::npos)
            from = at + 1;
    }
    // Searched from the beginning each time, unlike standard output: a row says which messages
    // appear, not in what order.
    for (const std::string& fragment : c.err)
        EXPECT_NE(err.find(run.expand(fragment)), std::string::npos) << "stderr lacks: " << fragment;
    // Mostly wording that would be misleading in this situation, for example "may be corrupted"
    // for a file that is not there at all.
    for (const std::string& fragment : c.errLacks)
        EXPECT_EQ(err.find(run.expand(fragment)), std::string::npos) << "stderr holds: " << fragment;
    // An entry is split at its first "=". Without one, find gives npos and substr then takes the
    // whole entry, so a plain name is checked for existence only. It follows that a file name with
    // "=" in it cannot be listed here.
    for (const std::string& entry : c.files) {
        const auto eq = entry.find('=');
        const fs::path path = run.file(entry.substr(0, eq));
        // Ends the test when the file is missing, as there would be no picture to measure below.
        ASSERT_TRUE(fs::exists(path)) << "missing afterwards: " << entry;
        if (eq != std::string::npos) {
            // Gives the size as shown, not as stored: turned_clean.jpg keeps its 64x48 pixels and
            // its orientation tag, and the row expects 48x64.
            const auto size = extension::batch::pictureSize(path.string());
            ASSERT_TRUE(size) << entry;
            EXPECT_EQ(std::to_string(size->first) + "x" + std::to_string(size->second), entry.substr(eq + 1));
        }
    }
    // Covers sources that a conversion or a renaming takes away as well as results that must not
    // have been made. A folder counts too, as in "~/Pictures" for the dry run that must not create
    // it.
    for (const std::string& name : c.absent)
        EXPECT_FALSE(fs::exists(run.file(name))) << "there afterwards: " << name;

    // Whatever the row: messages are plain lines, and every line of a run's
    // standard output names a file that was written.
    if (!c.terminal) {
        // Off a terminal, output often ends up in a file or a pipe, where a line redrawn with
        // carriage returns would be unreadable. The check applies to every row that does not ask
        // for a terminal.
        EXPECT_EQ(err.find('\r'), std::string::npos);
    }
    // A dry run names files that it does not write, so its output is left out of the check below.
    // The flag is looked for as an argument of its own; a row that joins it to other letters, such
    // as "-qn", would not be recognised here.
    const bool dryRun = std::find(c.args.begin(), c.args.end(), "-n") != c.args.end() ||
                        std::find(c.args.begin(), c.args.end(), "--dry-run") != c.args.end();
    // Decides from the output whether it is a list of results. Left out are refused command lines
    // and dry runs, then help ("Usage:"), printed settings ("="), renamings shown as old and new
    // name (" -> ") and the version line ("(Lumetra Pro)"). The default folder has that last name
    // without the brackets, so results in it are still checked.
    const bool listsFiles = status != 2 && !dryRun && out.find("Usage:") == std::string::npos &&
                            out.find('=') == std::string::npos && out.find(" -> ") == std::string::npos &&
                            out.find("(Lumetra Pro)") == std::string::npos;
    // Each line must be an existing path, taken as it was printed. With --print0 the names are
    // separated by NUL instead; one NUL anywhere in the output is the sign for that. Empty output
    // gives no lines and passes.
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

// Sizes follow from the 1200x800 and 200x300 originals: 25 percent gives 300x200 and 50x75, the
// 800x600 box gives 800x533 (800 * 800 / 1200 = 533.3), and a width of 100 turns the 320x200 album
// pictures into 100x62. The --print0 row passes lengths (20 characters and the NUL make 21), since
// a string made from the literal alone would end before the NUL.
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
     {"out/a.png", "out/b.jpg", "out/deep/c.jpg"}, {"3 picture(s) processed successfully, 0 skipped"},
     {"out/a.png=100x62", "out/deep/c.jpg"}, {"out/readme.txt", "out/c.jpg"}},
    {"RecursiveFlatPutsEveryResultIntoTheFolder", {"resize", "-r", "--flat", "--width", "100", "--dest", "out", "album"}, 0,
     {"out/a.png", "out/b.jpg", "out/c.jpg"}, {}, {"out/c.jpg"}, {"out/deep"}},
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

// Each operation adds its own ending when suffixes are on: _rot, _cnv, _caf, _cropped, _clean and
// the name of the effect. CropClampedToThePicture starts at 1100,700 in a 1200x800 picture, so of
// the 400x300 asked for only 100x100 remain. Rename works on the files where they are and takes no
// --dest.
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
     {"none of [N], [YMD], [HMS], [C], [TYMD], [THMS] and [CAM]"}, {"IMG_1.JPG"}, {}},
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
    // turned.jpg holds EXIF (camera, orientation 6): the orientation stays, so it is still shown 48 x 64.
    {"StripBesideWithSuffix", {"strip", "--strip", "location", "--dest", "same", "--name", "suffix", "turned.jpg"}, 0,
     {"{work}/turned_clean.jpg"}, {}, {"turned.jpg", "turned_clean.jpg=48x64"}, {}},
    {"StripReplacesInPlace", {"strip", "--strip", "all", "--dest", "same", "--name", "same", "turned.jpg"}, 0,
     {"{work}/turned.jpg"}, {}, {"turned.jpg=48x64"}, {"turned_clean.jpg"}},
    {"StripLeavesPicturesWithoutMetadata", {"strip", "--dest", "out", "plain.bmp", "photo.jpg"}, 0,
     {"{work}/out/plain.bmp", "{work}/out/photo_clean.jpg"}, {"plain.bmp: left as it is: it holds no metadata to remove"},
     {"out/plain.bmp", "out/photo_clean.jpg"}, {}},
    {"StripDryRun", {"strip", "-n", "--dest", "same", "photo.jpg", "plain.bmp"}, 0,
     {"{work}/photo_clean.jpg"}, {"plain.bmp: left as it is"}, {}, {"photo_clean.jpg"}},
    {"StripNeedsSomethingToStrip", {"strip", "--strip", "none", "photo.jpg"}, 2,
     {}, {"strip needs --strip location, personal or all"}, {}, {}},
    {"StripReencodesNothing", {"strip", "--quality", "80", "photo.jpg"}, 2,
     {}, {"'--quality' is not an option of strip"}, {}, {}},
};

// Mainly rows that end before a picture is touched: --print-settings shows what the options came
// to, and errors give status 2. A width alone is stored with customHeight=65535, so the width
// decides the size. The channels "rb" give mask 5, which is the 7 of all three without the 2 of
// green. A fragment such as "customFolder=\n" demands an empty value, because the line has to end
// right there.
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
     {"mask=[N]", "case=0", "digits=3", "start=1", "step=1", "order=name"}, {}, {}, {}},
    {"RenameInTakenOrder", {"rename", "--order", "taken", "--print-settings"}, 0, {"order=taken"}, {}, {}, {}},
    {"RenameOrderStored", {"rename", "--stored", "--print-settings"}, 0, {"order=taken"}, {}, {}, {}, {},
     "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Norvane\\Lumetra Pro\\2.5]\r\n"
     "\"RenameOrderTaken\"=dword:00000001\r\n"},
    {"RenameOrderUnknown", {"rename", "--order", "size", "IMG_1.JPG"}, 2, {}, {"invalid value 'size' for --order"}, {}, {}},
    {"ResultsLeaveOutTheLocation", {"resize", "--strip", "location", "--print-settings"}, 0, {"stripLevel=1"}, {}, {}, {}},
    {"ResultsStripNothingByDefault", {"convert", "--print-settings"}, 0, {"stripLevel=0"}, {}, {}, {}},
    {"StoredStripMetadata", {"effects", "--stored", "--print-settings"}, 0, {"stripLevel=3"}, {}, {}, {}, {},
     "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\Software\\Norvane\\Lumetra Pro\\2.5]\r\n"
     "\"StripMetadata\"=dword:00000003\r\n"},
    {"StripHasNoPlaceInRename", {"rename", "--strip", "all", "IMG_1.JPG"}, 2, {}, {"'--strip' is not an option of rename"}, {}, {}},
    {"FirstRunStripSettings", {"strip", "--print-settings"}, 0,
     {"operation=strip", "stripLevel=2", "customFolder={home}/Pictures/Lumetra Pro", "addSuffix=1"}, {}, {}, {}},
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
    {"HelpOfAnOperation", {"rotate", "photo.jpg", "-h"}, 0, {"Usage: quorvix batch rotate", "--angle=90|-90|180|270|exif", "(default: exif)"}, {}, {}, {}},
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
    {"QualityOutOfRange", {"resize", "--quality", "101", "photo.jpg"}, 2, {}, {"for --quality (allowed: 0..100, source)"}, {}, {}},
    {"QualityNotANumber", {"resize", "--quality", "7x", "photo.jpg"}, 2, {}, {"invalid value '7x'"}, {}, {}},
    {"QualityFromSource", {"rotate", "--quality", "source", "--print-settings"}, 0,
     {"jpegQuality=75", "jpegQualityFromSource=1"}, {}, {}, {}},
    {"QualityNumberAfterSource", {"rotate", "--quality=source", "--quality=90", "--print-settings"}, 0,
     {"jpegQuality=90", "jpegQualityFromSource=0"}, {}, {}, {}},
    {"OnOffOnly", {"resize", "--keep-aspect", "maybe", "photo.jpg"}, 2, {}, {"'maybe' for --keep-aspect (allowed: on or off; also yes or no, true or false, 1 or 0)"}, {}, {}},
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

// What the user set for the Trash and the file dates, and what a run in
// place does to the original.
constexpr const char* kStoredFileSafety = "Windows Registry Editor Version 5.00\r\n\r\n"
                                          "[HKEY_CURRENT_USER\\Software\\Norvane\\Lumetra Pro\\2.5]\r\n"
                                          "\"UseTrash\"=dword:00000000\r\n"
                                          "\"KeepFileTimes\"=dword:00000001\r\n";

// clang-format off
const CommandCase kFileSafety[] = {
    {"TrashAndDatesByDefault", {"rotate", "--print-settings"}, 0, {"useTrash=1", "keepFileTimes=0"}, {}, {}, {}},
    {"TrashAndDateOptions", {"rotate", "--no-trash", "--keep-times", "--print-settings"}, 0, {"useTrash=0", "keepFileTimes=1"}, {}, {}, {}},
    {"StoredTrashAndDateSettings", {"rotate", "--stored", "--print-settings"}, 0, {"useTrash=0", "keepFileTimes=1"}, {}, {}, {}, {},
     kStoredFileSafety},
    {"LeftOutTheyKeepTheirFirstRunValues", {"rotate", "--print-settings"}, 0, {"useTrash=1", "keepFileTimes=0"}, {}, {}, {}, {},
     kStoredFileSafety},
    {"InPlaceTheOriginalGoesToTheTrash", {"rotate", "--angle", "90", "--dest", "same", "--name", "same", "photo.jpg"}, 0,
     {"{work}/photo.jpg"}, {}, {"photo.jpg=800x1200", "~/.local/share/Trash/files/photo.jpg=1200x800",
     "~/.local/share/Trash/info/photo.jpg.trashinfo"}, {}},
    {"NoTrashReplacesForGood", {"rotate", "--angle", "90", "--dest", "same", "--name", "same", "--no-trash", "photo.jpg"}, 0,
     {"{work}/photo.jpg"}, {}, {"photo.jpg=800x1200"}, {"~/.local/share/Trash"}},
    {"AnotherOriginalIsNotReplaced", {"convert", "--format", "png", "--dest", "same", "--name", "same", "pair/scan.tif"}, 1,
     {}, {"pair/scan.tif: left as it is: its result {work}/pair/scan.png would replace a file that is not its own",
     "0 picture(s) processed successfully, 1 skipped"},
     {"pair/scan.tif=30x20", "pair/scan.png=20x30"}, {"~/.local/share/Trash"}},
    {"AConversionInPlaceTrashesItsSource", {"convert", "--format", "jpg", "--dest", "same", "--name", "same", "tall.png"}, 0,
     {"{work}/tall.jpg"}, {}, {"tall.jpg=200x300", "~/.local/share/Trash/files/tall.png=200x300"}, {"tall.png"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(FileSafety, BatchCommandTest, testing::ValuesIn(kFileSafety), caseName);

// Failing to keep the original in the Trash does not stop the replacement: the status is 0 and the
// result is listed. The user has to be told, though, and the run uses -q to show that being quiet
// does not hide this message.
TEST(BatchCommandFileSafetyTest, SaysWhenAnOriginalCouldNotBeKeptInTheTrash) {
    BatchCommandRun run;
    // The parent folder is made first, because opening a file for writing does not create the
    // folders above it.
    fs::create_directories(run.home() / ".local" / "share");
    // A plain file at the place of the Trash folder. No folder can be made there, whatever rights
    // the test runs with, so this works for root as well, which taking away permissions would not.
    std::ofstream(run.home() / ".local" / "share" / "Trash") << "not a folder";
    std::string out;
    std::string err;
    EXPECT_EQ(run.run({"effects", "--dest", "same", "--name", "same", "-q", "photo.jpg"}, out, err), 0);
    EXPECT_NE(
        err.find("quorvix batch: photo.jpg: was replaced, but could not be kept in the Trash first: no Trash "
                 "can be used on its file system"),
        std::string::npos)
        << err;
    // The warning is an addition and does not take the place of the result on standard output.
    EXPECT_NE(out.find("photo.jpg"), std::string::npos);
}

// What a killed run left in a folder -r keeps below the destination goes
// at the next run, as it does in the destination itself.
TEST(BatchCommandFileSafetyTest, KeptFoldersAreSweptOfStaleTemporaries) {
    // The run below takes the folder twins with -r and so writes into out/a and out/b. One of
    // these is made beforehand with two temporary files in it, which leaves their age as the one
    // thing that tells them apart.
    BatchCommandRun run;
    fs::create_directories(run.file("out/a"));
    // Both names have the same form, with eight characters between the prefix and ".tmp". If only
    // one of them matched the form the command looks for, the test would prove nothing about the
    // age.
    const fs::path stale = run.file("out/a/.lumetra-Xy12Zw34.tmp");
    const fs::path fresh = run.file("out/a/.lumetra-Fresh123.tmp");
    for (const fs::path& f : {stale, fresh})
        std::ofstream(f) << "partial";
    // Five minutes in the past, which has to count as left over. The other file keeps the time of
    // its creation just now.
    const std::time_t then = std::time(nullptr) - 300;
    // utimes takes the access time first and the modification time second; both are set, so it
    // does not matter which of them the command looks at.
    const struct timeval times[2] = {{then, 0}, {then, 0}};
    ASSERT_EQ(::utimes(stale.c_str(), times), 0);
    std::string out, err;
    EXPECT_EQ(run.run({"resize", "-r", "--width", "20", "--dest", "out", "twins"}, out, err), 0) << err;
    // The old file has to go although out/a is not the destination itself but a folder below it.
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh)) << "it may belong to a batch running now";
    // Shows that the run wrote into the swept folder, so the file was removed by a run that really
    // used it.
    EXPECT_TRUE(fs::exists(run.file("out/a/x.jpg")));
}

// Turns a picture in its own place without loss and without asking for dates to be kept. The file
// is a new one afterwards, yet it must carry both times of the old one.
TEST(BatchCommandFileSafetyTest, APictureReplacedInPlaceKeepsItsDates) {
    BatchCommandRun run;
    const std::string photo = run.file("photo.jpg").string();
    // The first entry is the access time, the second the modification time. They are 604800
    // seconds apart, which is seven days, so a result that got the same value for both would be
    // noticed.
    const timespec times[2] = {{1589277600, 0}, {1588672800, 0}}; // accessed a week after it was made
    // The path is absolute, so AT_FDCWD has no influence. Asserted, because without the old dates
    // the comparisons below would say nothing.
    ASSERT_EQ(::utimensat(AT_FDCWD, photo.c_str(), times, 0), 0);
    std::string out;
    std::string err;
    ASSERT_EQ(
        run.run({"rotate", "--angle", "90", "--lossless", "on", "--dest", "same", "--name", "same", photo},
                out, err),
        0)
        << err;
    // Asking for the status of a file does not read its contents, so this step leaves the access
    // time as the run left it.
    struct stat st {};
    ASSERT_EQ(::stat(photo.c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1588672800);
    EXPECT_EQ(st.st_atime, 1589277600) << "reading the picture did not count as the user opening it";
}

// Two runs on the same picture, the first with --keep-times and the second without. Both write
// beside the source under a suffix, so photo.jpg keeps its date between them, and the two effects
// give the results different names.
TEST(BatchCommandFileSafetyTest, KeepTimesGivesEveryResultItsSourcesDate) {
    BatchCommandRun run;
    const std::string photo = run.file("photo.jpg").string();
    // A date years back, so that a result dated by the clock cannot be mistaken for one that took
    // over the date of its source.
    const timespec times[2] = {{1588672800, 0}, {1588672800, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, photo.c_str(), times, 0), 0);
    std::string out;
    std::string err;
    ASSERT_EQ(
        run.run({"effects", "--dest", "same", "--name", "suffix", "--keep-times", "photo.jpg"}, out, err), 0);
    struct stat st {};
    // The first run names no effect, and the result is called after the default one, hence
    // photo_grayscale.jpg.
    ASSERT_EQ(::stat(run.file("photo_grayscale.jpg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1588672800);
    // The counterpart: the same command without the option, with another effect so that a new file
    // is written and the first result is not replaced.
    ASSERT_EQ(run.run({"effects", "--dest", "same", "--name", "suffix", "--effect", "sepia", "photo.jpg"},
                      out, err),
              0);
    ASSERT_EQ(::stat(run.file("photo_sepia.jpg").c_str(), &st), 0);
    // A margin of one day (86400 seconds) is enough to tell the clock's date from the old one,
    // without comparing against the exact moment of the run.
    EXPECT_GT(st.st_mtime, 1588672800 + 86400) << "without it, a new result is dated today";
}

// Files that are there already: replaced and said so, or kept with
// --no-clobber; the folders below a folder given with -r.
const CommandCase kExistingFilesAndTrees[] = {
    {"NoClobberKeepsAFileThatIsThere", {"resize", "--no-clobber", "--width", "100", "--dest", "existing", "photo.jpg", "tall.png"}, 1,
     {"{work}/existing/tall.png"},
     {"photo.jpg: left as it is: {work}/existing/photo.jpg exists already (--no-clobber)",
      "1 picture(s) processed successfully, 1 skipped"},
     {"existing/photo.jpg=10x10", "existing/tall.png=100x150"}, {}},
    {"NoClobberKeepsThePictureItself", {"resize", "--no-clobber", "--width", "100", "--dest", "same", "--name", "same", "photo.jpg"}, 1,
     {}, {"photo.jpg: left as it is: {work}/photo.jpg exists already"}, {"photo.jpg=1200x800"}, {}},
    {"NoClobberIsNoteworthyEvenWhenQuiet", {"resize", "-q", "--no-clobber", "--dest", "existing", "photo.jpg"}, 1,
     {}, {"photo.jpg: left as it is"}, {"existing/photo.jpg=10x10"}, {}},
    {"NoClobberKeepsAnExistingCopy", {"resize", "--no-clobber", "--width", "2000", "--dest", "existing", "photo.jpg"}, 1,
     {}, {"exists already (--no-clobber)"}, {"existing/photo.jpg=10x10"}, {}, {"left as it is: smaller"}},
    {"NoClobberWritesNewFiles", {"convert", "--no-clobber", "--format", "png", "--dest", "same", "photo.jpg"}, 0,
     {"{work}/photo.png"}, {}, {"photo.png"}, {"photo.jpg"}},
    {"VerboseSaysWhatIsReplaced", {"resize", "-v", "--width", "100", "--dest", "existing", "photo.jpg"}, 0,
     {"{work}/existing/photo.jpg"}, {"photo.jpg -> {work}/existing/photo.jpg, replaces {work}/existing/photo.jpg ("},
     {"existing/photo.jpg=100x66"}, {}},
    {"VerboseSaysTheSourceIsRemoved", {"convert", "-v", "--format", "png", "--dest", "same", "photo.jpg"}, 0,
     {"{work}/photo.png"}, {"photo.jpg -> {work}/photo.png, removes photo.jpg ("}, {"photo.png"}, {"photo.jpg"},
     {"replaces"}},
    {"VerboseSaysTheOriginalIsReplaced", {"rotate", "-v", "--angle", "180", "--dest", "same", "--name", "same", "tall.png"}, 0,
     {"{work}/tall.png"}, {"tall.png -> {work}/tall.png, replaces {work}/tall.png ("}, {}, {}},
    {"DryRunSaysWhatIsReplacedAndRemoved", {"convert", "-n", "--format", "jpg", "--skip-same", "off", "--dest", "same", "tall.png"}, 0,
     {"{work}/tall.jpg"}, {"quorvix batch: tall.png -> {work}/tall.jpg, removes tall.png"}, {"tall.png"}, {"tall.jpg"}},
    {"NewFilesAreNotSaidToBeReplaced", {"resize", "-v", "--width", "100", "--dest", "out", "photo.jpg"}, 0,
     {}, {}, {}, {}, {"replaces"}},
    {"SameNamesOfTwoFoldersClashWhenFlat", {"resize", "-r", "--flat", "--width", "20", "--dest", "out", "twins"}, 1,
     {"{work}/out/x.jpg"}, {"twins/b/x.jpg: left as it is: its result {work}/out/x.jpg was already written for {work}/twins/a/x.jpg"},
     {"out/x.jpg=20x15"}, {}},
    {"SameNamesOfTwoFoldersKeepTheirFolders", {"resize", "-r", "--width", "20", "--dest", "out", "twins"}, 0,
     {"{work}/out/a/x.jpg", "{work}/out/b/x.jpg"}, {}, {"out/a/x.jpg=20x15", "out/b/x.jpg=20x26"}, {"out/x.jpg"}},
    {"RecursiveKeepsTheFoldersOfRelativeNames", {"resize", "-r", "--width", "20", "--dest", "out", "twins/a/x.jpg", "./twins/b/../b/x.jpg", "photo.jpg"}, 0,
     {"{work}/out/twins/a/x.jpg", "{work}/out/twins/b/x.jpg", "{work}/out/photo.jpg"}, {}, {}, {}},
    {"NamesClimbingOutStayInTheDestination", {"resize", "-r", "--width", "20", "--dest", "out/", "../work/photo.jpg", "{work}/tall.png"}, 0,
     {"{work}/out/photo.jpg", "{work}/out/tall.png"}, {}, {}, {"work"}},
    {"FoldersOfFailedPicturesAreNotLeftBehind", {"resize", "-r", "--width", "20", "--dest", "out", "tree"}, 1,
     {"{work}/out/ok.jpg"}, {"broken.jpg"}, {"out/ok.jpg"}, {"out/bad"}},
    {"WithoutRecursiveResultsGoIntoTheFolder", {"resize", "--width", "20", "--dest", "out", "twins/a/x.jpg"}, 0,
     {"{work}/out/x.jpg"}, {}, {"out/x.jpg"}, {"out/twins"}},
};

// People type values in any case and by their usual other names.
const CommandCase kValueAliases[] = {
    {"Angle270IsMinus90", {"rotate", "--angle", "270", "--print-settings"}, 0, {"rotateAngle=-90"}, {}, {}, {}},
    {"AngleMinus270Is90", {"rotate", "--angle=-270", "--print-settings"}, 0, {"rotateAngle=90"}, {}, {}, {}},
    {"AngleExifInCapitals", {"rotate", "--angle", "EXIF", "--print-settings"}, 0, {"rotateAngle=0"}, {}, {}, {}},
    {"FormatJpgInCapitals", {"convert", "--format", "JPG", "--print-settings"}, 0, {"outputFormat=3"}, {}, {}, {}},
    {"FormatJpeg", {"convert", "--format", "jpeg", "--print-settings"}, 0, {"outputFormat=3"}, {}, {}, {}},
    {"FormatJpe", {"convert", "--format", "Jpe", "--print-settings"}, 0, {"outputFormat=3"}, {}, {}, {}},
    {"FormatTif", {"convert", "--format", "TIF", "--print-settings"}, 0, {"outputFormat=6"}, {}, {}, {}},
    {"FormatTarga", {"convert", "--format", "targa", "--print-settings"}, 0, {"outputFormat=14"}, {}, {}, {}},
    {"FormatWebpMixedCase", {"convert", "--format", "WebP", "--print-settings"}, 0, {"outputFormat=15"}, {}, {}, {}},
    {"OnAsTrue", {"resize", "--keep-aspect=true", "--no-enlarge", "TRUE", "--print-settings"}, 0, {"keepAspect=1", "doNotEnlarge=1"}, {}, {}, {}},
    {"OnAsYes", {"rotate", "--lossless=Yes", "--print-settings"}, 0, {"losslessRotate=1"}, {}, {}, {}},
    {"OnAsOne", {"convert", "--skip-same=1", "--print-settings"}, 0, {"skipSameFormat=1"}, {}, {}, {}},
    {"OnInCapitals", {"caption", "--bold", "ON", "--print-settings"}, 0, {"fontWeight=700"}, {}, {}, {}},
    {"OffAsFalse", {"resize", "--keep-aspect=false", "--width", "9", "--height", "9", "--print-settings"}, 0, {"keepAspect=0"}, {}, {}, {}},
    {"OffAsNo", {"convert", "--skip-same", "No", "--print-settings"}, 0, {"skipSameFormat=0"}, {}, {}, {}},
    {"OffAsZero", {"caption", "--italic=0", "--print-settings"}, 0, {"italic=0"}, {}, {}, {}},
    {"OffInCapitals", {"crop", "--suffix", "OFF", "--rect", "0,0,1,1", "--print-settings"}, 0, {"cropAddSuffix=0"}, {}, {}, {}},
    {"ChoiceWordsInAnyCase", {"caption", "--position", "Bottom-Left", "--mark", "TEXT", "--outer", "Off", "--print-settings"}, 0,
     {"markEnabled=1", "position=3", "outerEnabled=0"}, {}, {}, {}},
    {"PresetAndNameInCapitals", {"resize", "--preset", "HANDHELD", "--name", "Suffix", "--max-size", "OFF", "--print-settings"}, 0,
     {"addSuffix=1", "maxFileSizeOn=0", "resizeType=4"}, {}, {}, {}},
    {"EffectAndCaseInCapitals", {"effects", "--effect", "Sepia", "--flip", "V", "--print-settings"}, 0, {"effect=4", "flipOption=2"}, {}, {}, {}},
    {"OnOffNotAWord", {"resize", "--keep-aspect", "2", "photo.jpg"}, 2, {}, {"invalid value '2' for --keep-aspect"}, {}, {}},
    {"OnOffNotAPrefix", {"resize", "--keep-aspect", "tru", "photo.jpg"}, 2, {}, {"invalid value 'tru'"}, {}, {}},
    {"AngleStillRefusesOthers", {"rotate", "--angle", "45", "photo.jpg"}, 2, {}, {"(allowed: 90, -90, 180, 270, exif)"}, {}, {}},
    {"FormatSaysTheAliases", {"convert", "--format", "gif", "photo.jpg"}, 2, {}, {"also jpeg, jpe, tif, targa"}, {}, {}},
    {"DestSameIsExact", {"resize", "--dest", "SAME", "photo.jpg"}, 1, {}, {"--dest SAME: No such file or directory"}, {}, {}},
};

// --json: standard output holds exactly one object a picture, in the
// order given, files that cannot be processed among them.
struct JsonCase {
    std::string name;
    std::vector<std::string> args;
    // Compared with the status of the whole run, so one picture that failed or was left makes it 1
    // even when the other lines say "processed".
    int exit = 0;
    std::vector<std::string> lines; ///< the whole of standard output, "{work}" replaced
};

// gtest finds this overload through the namespace of its argument, so it has to stay in the same
// namespace as the struct.
void PrintTo(const JsonCase& c, std::ostream* os) {
    *os << c.name;
}

// The rows run as Cases/BatchJsonTest, while the plain TEST further down runs as BatchJsonTest.
// The prefix keeps the two suites apart, so they can share the name although one has parameters
// and the other has none.
class BatchJsonTest : public testing::TestWithParam<JsonCase> {};

// Compares standard output as a whole instead of searching for parts. A missing object, an
// additional line, another order or a changed field each make the row fail.
TEST_P(BatchJsonTest, OneObjectAPictureAndNothingElse) {
    const JsonCase& c = GetParam();
    BatchCommandRun run;
    std::string out, err;
    const int status = run.run(c.args, out, err);
    // Each expected line gets its own line break, the last one included, so output that does not
    // end in one is a failure too.
    std::string expected;
    for (const std::string& line : c.lines)
        expected += run.expand(line) + "\n";
    // Standard error is attached to a mismatch, as the output itself holds nothing but objects and
    // would not show why a picture was refused.
    EXPECT_EQ(out, expected) << "stderr:\n" << err;
    EXPECT_EQ(status, c.exit);
}

// The common end of an object for a picture that neither replaced nor removed a file, with the
// closing brace. It is joined to the raw string before it by the compiler, so a row using it must
// stop after the comma that follows the height. Rows with a replacement or a removal write their
// ending out.
#define JSON_NONE "\"replaced\":null,\"removed\":null}"
// clang-format off
const JsonCase kJsonLines[] = {
    {"ProcessedWithTheSizeWritten", {"resize", "--json", "--width", "300", "--dest", "out", "photo.jpg", "turned.jpg"}, 0,
     {R"j({"source":"photo.jpg","result":"{work}/out/photo.jpg","status":"processed","reason":null,"width":300,"height":200,)j" JSON_NONE,
      // Stored 64 x 48 and tagged to be shown turned: 48 x 64 as displayed, which is enlarged no more.
      R"j({"source":"turned.jpg","result":"{work}/out/turned.jpg","status":"skipped-by-rule","reason":"left as it is: smaller than the size asked for (--no-enlarge off enlarges it)","width":null,"height":null,)j" JSON_NONE}},
    // Stored 40 x 30 under its turning tag: the size a viewer shows.
    {"SizeAsDisplayed", {"resize", "--json", "--width", "30", "--no-enlarge", "off", "--dest", "out", "turned.jpg"}, 0,
     {R"j({"source":"turned.jpg","result":"{work}/out/turned.jpg","status":"processed","reason":null,"width":30,"height":40,)j" JSON_NONE}},
    {"FailuresInTheOrderGiven", {"resize", "--json", "--width", "30", "--dest", "out", "missing.jpg", "tall.png", "notes.txt", "album", "IMG_1.JPG", "nope"}, 1,
     {R"j({"source":"missing.jpg","result":null,"status":"failed","reason":"No such file or directory","width":null,"height":null,)j" JSON_NONE,
      R"j({"source":"tall.png","result":"{work}/out/tall.png","status":"processed","reason":null,"width":30,"height":45,)j" JSON_NONE,
      R"j({"source":"notes.txt","result":null,"status":"failed","reason":"not a picture in a format Lumetra Pro reads (BMP, JPEG, PNG, PCX, TIFF, TGA, WebP, HEIC, AVIF)","width":null,"height":null,)j" JSON_NONE,
      R"j({"source":"album","result":null,"status":"failed","reason":"is a folder (use -r to take the pictures in it)","width":null,"height":null,)j" JSON_NONE,
      R"j({"source":"IMG_1.JPG","result":"{work}/out/IMG_1.JPG","status":"processed","reason":null,"width":30,"height":22,)j" JSON_NONE,
      R"j({"source":"nope","result":null,"status":"failed","reason":"No such file or directory","width":null,"height":null,)j" JSON_NONE}},
    // The reader's message, shown while the picture was processed, is its reason.
    {"UnreadablePicture", {"resize", "--json", "--width", "30", "--dest", "out", "tree/bad/broken.jpg"}, 1,
     {R"j({"source":"tree/bad/broken.jpg","result":null,"status":"failed","reason":"Unrecognized image format ({work}/tree/bad/broken.jpg), image is skipped","width":null,"height":null,)j" JSON_NONE}},
    {"LeftByNoClobber", {"resize", "--json", "--width", "30", "--dest", "existing", "--no-clobber", "photo.jpg"}, 1,
     {R"j({"source":"photo.jpg","result":null,"status":"left","reason":"left as it is: {work}/existing/photo.jpg exists already (--no-clobber)","width":null,"height":null,)j" JSON_NONE}},
    // A conversion in place of its source never replaces the other picture of that name.
    {"LeftBesideAnotherFile", {"convert", "--json", "--format", "png", "--dest", "same", "--name", "same", "pair/scan.tif"}, 1,
     {R"j({"source":"pair/scan.tif","result":null,"status":"left","reason":"left as it is: its result {work}/pair/scan.png would replace a file that is not its own","width":null,"height":null,)j" JSON_NONE}},
    {"LeftBesideAnotherFileInADryRun", {"convert", "--json", "-n", "--format", "png", "--dest", "same", "--name", "same", "pair/scan.tif"}, 1,
     {R"j({"source":"pair/scan.tif","result":null,"status":"left","reason":"left as it is: its result {work}/pair/scan.png would replace a file that is not its own","width":null,"height":null,)j" JSON_NONE}},
    {"Replaced", {"resize", "--json", "--width", "30", "--dest", "existing", "photo.jpg"}, 0,
     {R"j({"source":"photo.jpg","result":"{work}/existing/photo.jpg","status":"processed","reason":null,"width":30,"height":20,"replaced":"{work}/existing/photo.jpg","removed":null})j"}},
    {"ConvertRemovesItsSource", {"convert", "--json", "--format", "png", "--dest", "same", "photo.jpg"}, 0,
     {R"j({"source":"photo.jpg","result":"{work}/photo.png","status":"processed","reason":null,"width":1200,"height":800,"replaced":null,"removed":"photo.jpg"})j"}},
    {"LosslessTurn", {"rotate", "--json", "--lossless", "on", "--angle", "90", "--dest", "out", "IMG_1.JPG"}, 0,
     {R"j({"source":"IMG_1.JPG","result":"{work}/out/IMG_1.JPG","status":"processed","reason":null,"width":24,"height":32,)j" JSON_NONE}},
    {"SameNamesClash", {"resize", "--json", "-r", "--flat", "--width", "20", "--dest", "out", "twins"}, 1,
     {R"j({"source":"twins/a/x.jpg","result":"{work}/out/x.jpg","status":"processed","reason":null,"width":20,"height":15,)j" JSON_NONE,
      R"j({"source":"twins/b/x.jpg","result":null,"status":"left","reason":"left as it is: its result {work}/out/x.jpg was already written for {work}/twins/a/x.jpg","width":null,"height":null,)j" JSON_NONE}},
    {"DryRunSaysWhatWouldBe", {"convert", "--json", "-n", "--format", "png", "--dest", "same", "photo.jpg", "patch.png", "missing.jpg"}, 1,
     {R"j({"source":"photo.jpg","result":"{work}/photo.png","status":"processed","reason":null,"width":null,"height":null,"replaced":null,"removed":"photo.jpg"})j",
      R"j({"source":"patch.png","result":null,"status":"skipped-by-rule","reason":"left as it is: already in the output format","width":null,"height":null,)j" JSON_NONE,
      R"j({"source":"missing.jpg","result":null,"status":"failed","reason":"No such file or directory","width":null,"height":null,)j" JSON_NONE}},
    {"Rename", {"rename", "--json", "--mask", "shot_[C]", "IMG_1.JPG", "missing.jpg", "IMG_2.png"}, 1,
     {R"j({"source":"IMG_1.JPG","result":"{work}/shot_001.jpg","status":"processed","reason":null,"width":null,"height":null,)j" JSON_NONE,
      R"j({"source":"missing.jpg","result":null,"status":"failed","reason":"No such file or directory","width":null,"height":null,)j" JSON_NONE,
      R"j({"source":"IMG_2.png","result":"{work}/shot_002.png","status":"processed","reason":null,"width":null,"height":null,)j" JSON_NONE}},
    {"RenameDryRun", {"rename", "--json", "-n", "--mask", "shot_[C]", "IMG_1.JPG"}, 0,
     {R"j({"source":"IMG_1.JPG","result":"shot_001.jpg","status":"processed","reason":null,"width":null,"height":null,)j" JSON_NONE}},
    // Cleaned without a decode, yet the size a viewer shows, as for the other operations.
    {"StripSizeAsDisplayed", {"strip", "--json", "--dest", "out", "turned.jpg", "photo.jpg"}, 0,
     {R"j({"source":"turned.jpg","result":"{work}/out/turned_clean.jpg","status":"processed","reason":null,"width":48,"height":64,)j" JSON_NONE,
      R"j({"source":"photo.jpg","result":"{work}/out/photo_clean.jpg","status":"processed","reason":null,"width":1200,"height":800,)j" JSON_NONE}},
    {"NameStartingWithDashes", {"resize", "--json", "--width", "30", "--dest", "out", "--", "--odd.jpg"}, 0,
     {R"j({"source":"--odd.jpg","result":"{work}/out/--odd.jpg","status":"processed","reason":null,"width":30,"height":22,)j" JSON_NONE}},
};
// clang-format on
#undef JSON_NONE

// Names the tests after the rows, so each name has to be unique in the table and free of spaces
// and dashes.
INSTANTIATE_TEST_SUITE_P(Cases, BatchJsonTest, testing::ValuesIn(kJsonLines),
                         [](const testing::TestParamInfo<JsonCase>& info) { return info.param.name; });

// Both options decide how standard output is divided, and a command that gives both is refused
// with status 2 like other errors of usage.
TEST(BatchJsonTest, PrintZeroIsRefused) {
    BatchCommandRun run;
    std::string out, err;
    EXPECT_EQ(run.run({"resize", "--json", "--print0", "photo.jpg"}, out, err), 2);
    EXPECT_NE(err.find("--json and --print0 exclude each other"), std::string::npos) << err;
}

// --files-from: names from standard input or a file, after those on the
// command line, one a line or NUL-separated.
struct ListCase {
    // The rows are written as ListCase{...} by position: the two texts for standard input and list
    // file stand side by side, and a row that uses one of them leaves the other empty.
    std::string name;
    std::vector<std::string> args;
    // A row with NUL in its text has to give the length as well. Made from the literal alone, the
    // string would end at the first NUL and the names after it would be lost.
    std::string input;    ///< standard input
    // Saved in the work folder, so the rows can name it as list.txt. Left empty, no such file is
    // made.
    std::string listFile; ///< written to list.txt first ("" none)
    int exit = 0;
    // Compared in full, so it fixes the order of the names: those of the command line first, then
    // those of the lists in the order given.
    std::string out;      ///< the whole of standard output, "{work}" replaced
    std::string err = {}; ///< a fragment of standard error
};

void PrintTo(const ListCase& c, std::ostream* os) {
    *os << c.name;
}

class BatchFileListTest : public testing::TestWithParam<ListCase> {};

// Runs one row with its two sources of names in place. The rows expect that empty lines are passed
// over, that a missing last line break does no harm, and that "./photo.jpg" and "photo.jpg" are
// taken as one file.
TEST_P(BatchFileListTest, TakesTheNamesListed) {
    const ListCase& c = GetParam();
    BatchCommandRun run;
    // Binary mode writes the text as it stands, with its NUL characters and without a line break
    // added at the end, which is what LastLineWithoutNewline and the NUL rows depend on.
    if (!c.listFile.empty())
        std::ofstream(run.file("list.txt"), std::ios::binary) << c.listFile;
    // A name with a line break, which only a NUL-separated list can pass.
    fs::copy_file(run.file("logo.png"), run.file("two\nlines.png"));
    // Standard input is handed over in every row, also in those that do not name it.
    // DashAloneIsAFileName uses this: its input holds tall.png, and only photo.jpg may be
    // processed, because a lone "-" is a file name here.
    std::string out, err;
    const int status = run.run(c.args, out, err, false, c.input);
    EXPECT_EQ(out, run.expand(c.out)) << "stderr:\n" << err;
    EXPECT_EQ(status, c.exit) << err;
    // An empty fragment is found at position 0 of any text, so rows that leave err out pass this
    // check.
    EXPECT_NE(err.find(run.expand(c.err)), std::string::npos) << err;
}

// The output shared by the rows that end up with these two pictures in this order, whether the
// names came from standard input, from a file or partly from the command line.
const std::string kListed = "{work}/out/photo.jpg\n{work}/out/tall.png\n";

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, BatchFileListTest, testing::Values(
    ListCase{"StandardInputOneALine", {"resize", "--width", "20", "--dest", "out", "--files-from", "-"},
             "photo.jpg\n\ntall.png\n", "", 0, kListed},
    ListCase{"LastLineWithoutNewline", {"resize", "--width", "20", "--dest", "out", "--files-from=-"},
             "photo.jpg\ntall.png", "", 0, kListed},
    ListCase{"NulSeparated", {"resize", "--width", "20", "--dest", "out", "-0", "--files-from", "-"},
             std::string("two\nlines.png\0photo.jpg\0", 25), "", 0,
             "{work}/out/two\nlines.png\n{work}/out/photo.jpg\n"},
    ListCase{"NulSeparatedLongForm", {"resize", "--width", "20", "--dest", "out", "--null", "--files-from", "list.txt"},
             "", std::string("photo.jpg\0tall.png", 18), 0, kListed},
    ListCase{"AfterTheCommandLine", {"resize", "--width", "20", "--dest", "out", "--files-from", "list.txt", "photo.jpg"},
             "", "tall.png\n", 0, kListed},
    ListCase{"TwoLists", {"resize", "--width", "20", "--dest", "out", "--files-from", "-", "--files-from", "list.txt"},
             "photo.jpg\n", "tall.png\n", 0, kListed},
    ListCase{"ListedTwiceIsTakenOnce", {"resize", "--width", "20", "--dest", "out", "--files-from", "-", "photo.jpg"},
             "./photo.jpg\ntall.png\n", "", 0, kListed},
    ListCase{"MissingNamesFail", {"resize", "--width", "20", "--dest", "out", "--files-from", "-"},
             "photo.jpg\nmissing.jpg\ntall.png\n", "", 1, kListed, "missing.jpg: No such file or directory"},
    ListCase{"EmptyListIsNothingToDo", {"resize", "--dest", "out", "--files-from", "-"},
             "", "", 0, "", "0 picture(s) processed successfully, 0 skipped"},
    ListCase{"MissingList", {"resize", "--dest", "out", "--files-from", "nolist.txt", "photo.jpg"},
             "", "", 1, "", "--files-from nolist.txt: No such file or directory"},
    ListCase{"ListThatIsAFolder", {"resize", "--dest", "out", "--files-from", "album", "photo.jpg"},
             "", "", 1, "", "--files-from album: Is a directory"},
    ListCase{"DashAloneIsAFileName", {"resize", "--dest", "out", "-", "photo.jpg"},
             "tall.png\n", "", 1, "{work}/out/photo.jpg\n", "-: No such file or directory (--files-from - reads names"},
    ListCase{"ListedFoldersWithRecursive", {"resize", "-r", "--width", "20", "--dest", "out", "-0", "--files-from", "-"},
             std::string("twins\0./album/deep/c.jpg\0", 25), "", 0,
             "{work}/out/a/x.jpg\n{work}/out/b/x.jpg\n{work}/out/album/deep/c.jpg\n"}),
    [](const testing::TestParamInfo<ListCase>& info) { return info.param.name; });
// clang-format on

TEST(BatchFileListTest, AListIsNeededWhenNoFilesAreGiven) {
    // The option that sets the separator of a list is no list itself, so with neither names nor
    // --files-from the command has nothing to work on and refuses with status 2. An empty list, in
    // contrast, is a run with nothing to do and ends with 0.
    BatchCommandRun run;
    std::string out, err;
    EXPECT_EQ(run.run({"resize", "--null"}, out, err), 2);
    EXPECT_NE(err.find("no files given"), std::string::npos) << err;
}

// Several workers change nothing a user sees: the same lines on both
// outputs, in the same order, and the same files with the same bytes.
class BatchCommandJobsTest : public testing::TestWithParam<const char*> {};

// Runs the same command with one worker and with four, each in a fresh folder, and compares
// status, both outputs and the contents of the work folder. What differs by nature, the folder's
// path and the timings, is taken out first.
TEST_P(BatchCommandJobsTest, FourWorkersPrintAndWriteWhatOneDoes) {
    const std::string mode = GetParam();
    // Each call makes its own surroundings and gives them up on return, so the second run starts
    // from the same files as the first and the two never share the current folder or the
    // environment.
    const auto runWith = [&mode](const std::string& jobs, std::string& out, std::string& err,
                                 std::map<std::string, std::string>& files) {
        BatchCommandRun run;
        // Recognised as a JPEG by its first bytes but impossible to read, so one failure happens
        // while a worker processes the picture and not at the check of the inputs.
        std::ofstream(run.file("broken.jpg"), std::ios::binary) << "\xFF\xD8\xFF\xE0 cut short";
        // Twelve names give four workers something to overtake each other with. Among them are
        // different kinds of failure: "blocked" holds a folder named photo.jpg, so that write
        // fails, missing.jpg does not exist, and the two x.jpg compete for one result, where the
        // earlier name has to win however the workers are timed.
        const int status = run.run({"rotate", mode, "--angle", "90", "--dest", "blocked", "--name", "same", "-j",
                                    jobs, "photo.jpg", "tall.png", "broken.jpg", "missing.jpg", "turned.jpg",
                                    "IMG_1.JPG", "IMG_2.png", "logo.png", "album/b.jpg", "album/a.png", "twins/a/x.jpg",
                                    "twins/b/x.jpg"},
                                   out, err);
        const std::string root = run.work().string();
        // Both outputs hold full paths, and each run has another temporary folder. With a fixed
        // word in place of the folder the texts can be compared directly.
        for (std::string* text : {&out, &err})
            for (std::size_t at; (at = text->find(root)) != std::string::npos;)
                text->replace(at, root.size(), "<work>");
        // Timings (" (12 ms)") differ from run to run.
        for (std::size_t at = 0; (at = err.find(" (", at)) != std::string::npos;) {
            // Steps over the space and the bracket to the first character that is no digit. For "
            // (12 ms)" found at 0 the digits end at 4, and 4 + 4 - 0 = 8 characters are erased.
            // After erasing, the position stays, because the rest has moved up; otherwise it moves
            // on by one so that the same bracket is not found again.
            const std::size_t digits = err.find_first_not_of("0123456789", at + 2);
            // At least one digit and the exact ending " ms)" are required, so other remarks in
            // brackets stay in the text and are compared.
            if (digits != std::string::npos && digits > at + 2 && err.compare(digits, 4, " ms)") == 0)
                err.erase(at, digits + 4 - at);
            else
                ++at;
        }
        // Takes every file of the work folder, the originals among them, so a source that was
        // damaged or a temporary file left behind shows up as well as a differing result. Keyed by
        // relative path in a sorted map, the comparison does not depend on the order in which the
        // folder is read.
        for (const auto& entry : fs::recursive_directory_iterator(run.work()))
            if (entry.is_regular_file()) {
                // Read in binary and kept whole, since the results have to agree byte for byte and
                // not just in size.
                std::ifstream in(entry.path(), std::ios::binary);
                files[fs::relative(entry.path(), run.work()).string()] =
                    std::string(std::istreambuf_iterator<char>(in), {});
            }
        return status;
    };
    std::string out1, err1, out4, err4;
    std::map<std::string, std::string> files1, files4;
    // The run with one worker is the reference for the other. They run one after the other, which
    // the shared process state requires.
    const int status1 = runWith("1", out1, err1, files1);
    const int status4 = runWith("4", out4, err4, files4);
    EXPECT_EQ(status4, status1);
    EXPECT_EQ(out4, out1);
    EXPECT_EQ(err4, err1);
    // Compared inside EXPECT_TRUE, so a difference is reported without contents. EXPECT_EQ would
    // print both maps, with the bytes of every picture.
    EXPECT_TRUE(files4 == files1);
    // Something was written and something failed, with its message.
    EXPECT_NE(out1.find("blocked/tall.png"), std::string::npos) << out1;
    // Without this and its neighbours, two runs that both did nothing would count as equal.
    EXPECT_NE(err1.find("broken.jpg"), std::string::npos) << err1;
    // The message for the result that could not be written because a folder stands in its place.
    EXPECT_NE(err1.find("blocked/photo.jpg"), std::string::npos) << err1;
}

// The file list, and the JSON lines with their sizes, replacements and refusals.
INSTANTIATE_TEST_SUITE_P(Output, BatchCommandJobsTest, testing::Values("-v", "--json"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // The parameters start with dashes, which gtest does not take in a
                             // name. The third character tells them apart: it is "j" in "--json",
                             // and in "-v" it is the terminating NUL, so reading it stays within
                             // the string.
                             return std::string(info.param[2] == 'j' ? "Json" : "Verbose");
                         });

// One command whose openings of files are counted. The options for the destination are added by
// the test, so the rows leave them out.
struct OpenCase {
    const char* name;
    std::vector<std::string> args; ///< after "batch"
    // Relative to the work folder and spelt as the command will spell it, because the openings in
    // the file layer are looked up under this name.
    const char* picture;           ///< given, or found in a folder given
    // Has to lie in the same folder as the picture, since only that folder is watched.
    const char* other;             ///< a file beside it that is no picture
    // It is 1 where notes.txt is given by name, which is a failure of that file, and 0 where
    // album/readme.txt is merely met while a folder is searched.
    int exit;
};

// Every open of the files in one folder, by whatever call, as the system
// tells them (inotify). The system merges an event into the one before it
// when both are the same and unread, so reads and closes are watched too:
// they come between two opens of a file.
class FolderOpens {
public:
    // Counting starts here, so the object is made after the test files are in place and before the
    // command runs. A watch covers the files directly in the folder and not those in its
    // subfolders. Non-blocking mode is what lets take() stop when no event is left instead of
    // waiting for one.
    explicit FolderOpens(const fs::path& folder) : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        EXPECT_GE(fd_, 0);
        // The mask holds more than the openings that are counted. Reading and closing put other
        // events between two openings of the same file, which would otherwise be merged into one
        // and counted too low.
        EXPECT_GE(::inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ACCESS | IN_CLOSE_NOWRITE), 0);
    }
    // Closing the descriptor ends the watch and drops events that were not fetched.
    ~FolderOpens() { ::close(fd_); }
    // The object owns the descriptor. A copy would close it a second time, perhaps after the
    // number has been given to another file.
    FolderOpens(const FolderOpens&) = delete;
    FolderOpens& operator=(const FolderOpens&) = delete;

    /// The opens of each file in the folder since the last call, by name.
    std::map<std::string, int> take() {
        // Files without an opening have no entry. The test reads the map with the index operator,
        // which then gives 0.
        std::map<std::string, int> opens;
        // Events are read in place through a cast, so the buffer needs the alignment of the event
        // structure. It also has to hold at least one event with the longest possible name, or
        // read would fail; this size takes many at once.
        alignas(inotify_event) char buffer[64 * 1024];
        // Each read returns whole events, as many as fit. The loop ends when read gives -1 because
        // the queue is empty, so one call takes everything up to now and the next call begins
        // afresh.
        for (ssize_t n; (n = ::read(fd_, buffer, sizeof buffer)) > 0;)
            for (char* at = buffer; at < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(at);
                // An event about the watched folder itself comes without a name and is left out,
                // as are the reads and closes that are watched only to separate the openings.
                if (event->len > 0 && (event->mask & IN_OPEN) != 0)
                    ++opens[event->name];
                // Events differ in length: the name follows the fixed part, and len counts it with
                // the NUL characters that pad it. Stepping by the fixed size alone would land in
                // the middle of a name.
                at += sizeof(inotify_event) + event->len;
            }
        return opens;
    }

private:
    // Valid from construction to destruction and not shared. If setting up the watch failed, the
    // constructor has already reported it.
    int fd_;
};

void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name;
}

class BatchCommandOpens : public testing::TestWithParam<OpenCase> {};

// A whole run opens each picture's file twice, by whatever call: once when
// the command checks what it was given (the format from the file's edges),
// once when the operation reads it (format, header, metadata and pixels
// from that one descriptor); both through the file layer, by any spelling.
// A file that is no picture is opened once, to see so.
TEST_P(BatchCommandOpens, OpensEachPictureOnceToCheckAndOnceToProcess) {
    // Counts the same openings in two ways, through the system's events and through the watch of
    // the file layer. If the system saw more than the layer, some code would be opening the
    // picture by another route.
    const OpenCase& c = GetParam();
    BatchCommandRun run;
    std::vector<std::string> args = c.args;
    // Results go into a subfolder of the work folder, which is not watched, so writing and
    // measuring them does not add to the counts. The options may follow the file names.
    args.insert(args.end(), {"--dest", "out"});
    std::string out, err;
    const fs::path picture = run.file(c.picture);
    const fs::path other = run.file(c.other);
    // Made after the surroundings, because copying the pictures opens them too, and those openings
    // must not be counted.
    FolderOpens system(picture.parent_path());
    int layer = 0;
    {
        // The block limits this watch to the run itself, so nothing the test does before or after
        // it is counted by the layer.
        const platform::FileOpenWatch watch;
        EXPECT_EQ(run.run(args, out, err), c.exit) << err;
        // The command may use the name as given or the full path, and the watch looks up one
        // spelling at a time, so the two counts are added.
        layer = watch.opens(c.picture) + watch.opens(picture.string());
    }
    // Fetched once the run is over. The events wait in the queue until then, and taking them
    // empties it.
    std::map<std::string, int> opens = system.take();
    // Guards against a run that refused everything: the expected status 1 could then be met
    // without a single picture having been processed.
    EXPECT_FALSE(out.empty()) << err;
    EXPECT_EQ(opens[picture.filename().string()], 2) << err;
    EXPECT_EQ(layer, 2);
    // A text file fails the check of its format and goes no further, so the second opening, the
    // one for processing, must not take place.
    EXPECT_EQ(opens[other.filename().string()], 1);
}

// The one open that checks a file says why it cannot be read in the
// system's words, for a file given and for one found in a folder.
TEST(BatchCommandInputsTest, AFileTheUserMayNotReadIsNamedWithTheSystemsReason) {
    // Root can make a file and keep it from another user. An ordinary user who runs the tests is
    // the owner of what he makes, and the command is tested here as somebody else, so the test is
    // skipped then.
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file needs root to make";
    BatchCommandRun run;
    for (fs::path p = run.work(); p.has_relative_path(); p = p.parent_path())
        ::chmod(p.c_str(), 0755);
    // The two ways a file reaches the command: one is given by name, the other is found when album
    // is searched. The message has to be the same for both.
    for (const char* name : {"secret.jpg", "album/secret.jpg"}) {
        // A copy of a good picture, so that the permissions set next are the only reason for it to
        // fail.
        fs::copy_file(run.file("photo.jpg"), run.file(name));
        ::chmod(run.file(name).c_str(), 0600);
    }
    // Root may read a file whatever its mode, so the command has to run without those rights for
    // the refusal to happen. The outcome comes back as a number, 0 when everything was as
    // expected.
    const int rc = testing_support::runUnprivileged([&run] {
        std::string out, err;
        // A dry run is enough, because the inputs are checked in it as well, and it needs no right
        // to write into the destination.
        const int status = run.run({"resize", "-n", "--dest", "out", "secret.jpg", "-r", "album"}, out, err);
        // The search text ends with the line break, so the system's reason has to be the last
        // thing on the line, with nothing added to it. The second file is named by the folder as
        // given and the name found in it.
        const bool named = err.find("quorvix batch: secret.jpg: Permission denied\n") != std::string::npos &&
                           err.find("quorvix batch: album/secret.jpg: Permission denied\n") != std::string::npos;
        return status == 1 && named ? 0 : 1;
    });
    EXPECT_EQ(rc, 0);
}

// One row for each operation that reads pictures, with the special paths for lossless turns,
// several workers, JSON output and a searched folder. In the row with two workers photo.jpg is
// there to give the second one something to do; the openings counted are those of turned.jpg.
INSTANTIATE_TEST_SUITE_P(
    Operations, BatchCommandOpens,
    testing::Values(
        OpenCase{"Resize", {"resize", "--width", "300", "photo.jpg", "notes.txt"}, "photo.jpg", "notes.txt", 1},
        OpenCase{"Rotate", {"rotate", "--angle", "90", "turned.jpg", "notes.txt"}, "turned.jpg", "notes.txt", 1},
        OpenCase{"RotateLossless",
                 {"rotate", "--angle", "90", "--lossless", "on", "photo.jpg", "notes.txt"},
                 "photo.jpg",
                 "notes.txt",
                 1},
        OpenCase{"RotateByExifOnTwoWorkers",
                 {"rotate", "--angle", "exif", "-j", "2", "turned.jpg", "notes.txt", "photo.jpg"},
                 "turned.jpg",
                 "notes.txt",
                 1},
        OpenCase{"ConvertWithJson", {"convert", "--format", "jpg", "--json", "tall.png", "notes.txt"}, "tall.png",
                 "notes.txt", 1},
        OpenCase{"Effects", {"effects", "--effect", "sepia", "photo.jpg", "notes.txt"}, "photo.jpg", "notes.txt", 1},
        OpenCase{"Caption", {"caption", "--text", "x", "photo.jpg", "notes.txt"}, "photo.jpg", "notes.txt", 1},
        OpenCase{"Crop", {"crop", "--rect", "0,0,10,10", "photo.jpg", "notes.txt"}, "photo.jpg", "notes.txt", 1},
        OpenCase{"Strip", {"strip", "photo.jpg", "notes.txt"}, "photo.jpg", "notes.txt", 1},
        OpenCase{"InAFolder", {"resize", "--width", "100", "-r", "album"}, "album/b.jpg", "album/readme.txt", 0}),
    [](const testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// These lines connect the tables with the one test body. The first argument becomes part of the
// test name, as in WhereItStood/BatchCommandTest.Runs/, so the same row name may occur in two
// tables. A new table needs such a line, or its rows do not run.
INSTANTIATE_TEST_SUITE_P(WhereItStood, BatchCommandTest, testing::ValuesIn(kWhereItStood), caseName);
INSTANTIATE_TEST_SUITE_P(Resize, BatchCommandTest, testing::ValuesIn(kResize), caseName);
INSTANTIATE_TEST_SUITE_P(Operations, BatchCommandTest, testing::ValuesIn(kOtherOperations), caseName);
INSTANTIATE_TEST_SUITE_P(CommandLine, BatchCommandTest, testing::ValuesIn(kCommandLine), caseName);
INSTANTIATE_TEST_SUITE_P(ExistingFilesAndTrees, BatchCommandTest, testing::ValuesIn(kExistingFilesAndTrees), caseName);
INSTANTIATE_TEST_SUITE_P(ValueAliases, BatchCommandTest, testing::ValuesIn(kValueAliases), caseName);

// What a run's stderr says it replaced, removed or refused to replace: the
// ", replaces X" and ", removes Y" of the lines naming results (-n notes,
// -v lines), and the refusals, with the work folder made "{work}".
std::vector<std::string> replacementsSaid(const std::string& err, const std::string& work) {
    // In the order of the lines, so comparing two of these lists also compares the order in which
    // the files were dealt with.
    std::vector<std::string> said;
    std::istringstream lines(err);
    for (std::string line; std::getline(lines, line);) {
        // The dry run and the real one take place in different folders; with the marker in place
        // of the path their messages can be equal.
        for (std::size_t at; (at = line.find(work)) != std::string::npos;)
            line.replace(at, work.size(), "{work}");
        if (line.find(" -> ") != std::string::npos) {
            // From "photo.jpg -> {work}/photo.png, removes photo.jpg (12 ms)" this keeps ",
            // removes photo.jpg". The cut at " (" drops the timing that -v adds. A dry run has
            // none; npos minus the start is then longer than the rest, and substr takes everything
            // to the end of the line.
            for (const char* what : {", replaces ", ", removes "}) {
                const std::size_t at = line.find(what);
                if (at != std::string::npos)
                    said.push_back(line.substr(at, line.find(" (", at) - at));
            }
        } else if (line.rfind("quorvix batch: ", 0) == 0 &&
                   (line.find("exists already") != std::string::npos ||
                    line.find("would replace") != std::string::npos ||
                    line.find("was already written") != std::string::npos)) {
            // Refusals are kept as whole lines, so a dry run has to give the same reason as the
            // real one, with the same paths.
            said.push_back(line);
        }
    }
    return said;
}

// --dry-run says what a run writes: the same command, run dry in one folder
// and for real in another, lists the same files, and says the same files
// are replaced or removed as the run's -v does.
struct DryRunCase {
    // The arguments begin with the operation and hold neither --dry-run nor -v, as the test
    // inserts one of them for each of its two runs.
    std::string name;
    std::vector<std::string> args;
};

void PrintTo(const DryRunCase& c, std::ostream* os) {
    *os << c.name;
}

// The rows look for cases that are hard to foresee without doing the work. In
// CaptionGraphicFitsWithFrames the 48x32 picture grows to 108x92 with a frame of 30, so the
// 100x100 graphic is no longer larger both ways and can be stamped, while without the frame it
// cannot.
class BatchDryRunTest : public testing::TestWithParam<DryRunCase> {};

// Runs the command dry in one folder and for real in another, then compares the files listed, the
// status and what is said about replacing and removing. Failures count too: a picture that the
// real run cannot process has to be missing from the dry list as well.
TEST_P(BatchDryRunTest, ListsWhatTheRunWrites) {
    std::vector<std::string> dry = GetParam().args;
    // Inserted behind the operation at index 0, in front of the row's own options, so it is not
    // taken for the value of one of them.
    dry.insert(dry.begin() + 1, "--dry-run");
    std::vector<std::string> real = GetParam().args;
    // The real run is made verbose, because without -v it does not tell which files it replaces or
    // removes, and the comparison at the end needs that.
    real.insert(real.begin() + 1, "-v");
    std::string dryOut, dryErr, realOut, realErr;
    int dryStatus = 0;
    // The files before the run. The listing taken after the dry run has to be equal to it, so
    // neither results nor folders' worth of temporary files may remain.
    std::vector<std::string> before;
    std::vector<std::string> drySaid;
    {
        BatchCommandRun run;
        before = processor_fixtures::filesBelow(run.work());
        dryStatus = run.run(dry, dryOut, dryErr);
        EXPECT_EQ(processor_fixtures::filesBelow(run.work()), before) << "the dry run changed files";
        dryOut = run.expand(dryOut);
        // Paths are printed in full; the real run happens in another folder.
        for (std::size_t at; (at = dryOut.find(run.work().string())) != std::string::npos;)
            dryOut.replace(at, run.work().string().size(), "{work}");
        // Taken inside the block, while the path of this run's work folder is still at hand.
        drySaid = replacementsSaid(dryErr, run.work().string());
    }
    // Made after the block has closed, so the first run has given back the current folder and the
    // environment. This folder starts with fresh copies and does not depend on what the dry run
    // did.
    BatchCommandRun run;
    const int realStatus = run.run(real, realOut, realErr);
    for (std::size_t at; (at = realOut.find(run.work().string())) != std::string::npos;)
        realOut.replace(at, run.work().string().size(), "{work}");
    // Equal text means the same files in the same order. Both outputs have their folder replaced
    // by the marker beforehand.
    EXPECT_EQ(dryOut, realOut) << "dry stderr:\n" << dryErr << "real stderr:\n" << realErr;
    EXPECT_EQ(dryStatus, realStatus);
    // The dry run's notes and the lines of -v are worded alike up to the timing, and
    // replacementsSaid brings both to the same form.
    EXPECT_EQ(drySaid, replacementsSaid(realErr, run.work().string()))
        << "dry stderr:\n" << dryErr << "real stderr:\n" << realErr;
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
    {"ConvertBesideAnotherOriginal", {"convert", "--format", "png", "--dest", "same", "--name", "same", "pair/scan.tif", "tall.png"}},
    {"ReplacingAFileThatIsThere", {"resize", "--width", "50", "--dest", "existing", "photo.jpg", "tall.png"}},
    {"ReplacingTheOriginals", {"rotate", "--angle", "90", "--dest", "same", "--name", "same", "photo.jpg", "tall.png"}},
    {"ConvertRemovingTheSource", {"convert", "--format", "bmp", "--dest", "same", "photo.jpg", "tall.png"}},
    {"NoClobber", {"resize", "--no-clobber", "--width", "50", "--dest", "existing", "photo.jpg", "tall.png"}},
    {"NoClobberOnTheOriginal", {"effects", "--no-clobber", "--dest", "same", "--name", "same", "patch.png"}},
    {"NoClobberUnchangedCopy", {"convert", "--no-clobber", "--format", "jpg", "--dest", "existing", "photo.jpg", "tall.png"}},
    {"SameNamesIntoOneFolder", {"resize", "-r", "--flat", "--width", "50", "--dest", "out", "twins", "photo.jpg"}},
    {"OntoAnotherPictureOfTheBatch", {"convert", "--format", "jpg", "--skip-same", "off", "--dest", "existing", "photo.jpg", "existing/photo.jpg"}},
    {"OntoAnEarlierResult", {"convert", "--format", "jpg", "--skip-same", "off", "--dest", "out", "photo.jpg", "existing/photo.jpg", "tall.png"}},
    {"TreeKept", {"resize", "-r", "--width", "50", "--dest", "out", "twins", "tree"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Operations, BatchDryRunTest, testing::ValuesIn(kDryRuns),
                         [](const testing::TestParamInfo<DryRunCase>& info) { return info.param.name; });

} // namespace
