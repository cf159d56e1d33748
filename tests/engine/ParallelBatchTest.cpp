// A batch worked on by several workers must be indistinguishable from one
// worked on picture by picture: the same files with the same bytes, and the
// same progress calls, message boxes, list entries, error log and counts in
// the same order, clashes between pictures included.

#include "ProcessorFixtures.h"
#include "TempDir.h"
#include "engine/BatchRunner.h"
#include "engine/ProcessorFactory.h"
#include "settings/SettingsFixture.h"

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <thread>

using engine::BatchJob;
using engine::OperationKind;

namespace fs = std::filesystem;

namespace {

// Every call the runner makes, with the folder of the run cut out, and
// whether it came on the thread that started the run.
class RecordingProgress final : public engine::ProgressView {
public:
    // Keeps a reference to the caller's list, so that list must outlive this object. In runBatch
    // it is the one in the Trace, declared before both recorders.
    RecordingProgress(std::string root, std::vector<std::string>& events)
        : root_(std::move(root)), events_(events) {}
    void begin(int total) override { record("begin " + std::to_string(total)); }
    void step() override { record("step"); }
    void working(std::size_t index, const std::string& picture) override {
        // The folder is cut out because the two runs work in different folders. Without this,
        // every path would differ between the traces.
        record("working " + std::to_string(index) + " " + relative(picture, root_));
    }
    static std::string relative(std::string text, const std::string& root) {
        // Each search starts again at the beginning, so the loop ends only if the root is not
        // empty and does not occur in "<dir>" itself.
        for (std::size_t at; (at = text.find(root)) != std::string::npos;)
            text.replace(at, root.size(), "<dir>");
        return text;
    }

private:
    void record(const std::string& event) {
        // A call from another thread gets a suffix, so it shows up as a differing event even when
        // its text and its place in the list are right.
        events_.push_back(event + (std::this_thread::get_id() == thread_ ? "" : " [other thread]"));
    }
    std::string root_;
    // Shared with the RecordingUserInterface of the same run and appended to without a lock, so
    // calls to the two recorders must not overlap.
    std::vector<std::string>& events_;
    // Taken when the object is built, which must therefore happen on the thread that then calls
    // BatchRunner::run.
    std::thread::id thread_ = std::this_thread::get_id();
};

// Everything a run leaves behind that a user or a caller can see.
struct Trace {
    std::vector<std::string> events; ///< progress calls and message boxes, in order
    std::vector<std::string> pictures;
    std::string errorLog;
    int processed = 0;
    int skipped = 0;
    std::vector<std::string> details;
    // Keyed by the path relative to the folder, so the order in which the directory is walked has
    // no influence on the comparison.
    std::map<std::string, std::vector<std::uint8_t>> files; ///< every file below the folder
};

// The message boxes go into the same event list as the progress calls, so
// their order relative to the pictures is compared too.
class RecordingUserInterface final : public platform::UserInterface {
public:
    RecordingUserInterface(std::string root, std::vector<std::string>& events)
        : root_(std::move(root)), events_(events) {}
    // Answers Ok at once, so a run never waits for a person. Title, buttons and icon are not
    // recorded, so a difference in those alone would go unnoticed.
    platform::Answer showMessage(const std::string& text, const std::string&, platform::MessageButtons,
                                 platform::MessageIcon) override {
        events_.push_back("message " + RecordingProgress::relative(text, root_) +
                          (std::this_thread::get_id() == thread_ ? "" : " [other thread]"));
        return platform::Answer::Ok;
    }
    std::optional<std::string> pickFolder(const std::string&, const std::string&) override { return {}; }
    std::optional<std::string> pickFile(const std::string&, const std::string&, const std::string&) override {
        return {};
    }
    std::optional<std::uint32_t> pickColour(std::uint32_t) override { return {}; }
    void beep() override {}
    bool openFolder(const std::string&) override { return true; }
    bool openLink(const std::string&) override { return true; }

private:
    std::string root_;
    std::vector<std::string>& events_;
    std::thread::id thread_ = std::this_thread::get_id();
};

// One parameter of the suite. The name ends up in the test's name, so it must be unique among the
// cases and made of letters and digits only.
struct BatchCase {
    std::string name;
    OperationKind operation;
    // Gets the root because an output folder has to lie inside the folder of the current run,
    // which differs between the two runs.
    std::function<void(BatchJob&, const std::string& root)> options;
    /// Pictures in list order, relative to the folder; a name that is not
    /// there when the run starts is made by an earlier picture's write.
    std::vector<std::string> pictures;
};

// GoogleTest finds this by argument lookup and uses it in failure output, where it would otherwise
// dump the raw bytes of the struct.
void PrintTo(const BatchCase& c, std::ostream* os) {
    *os << c.name;
}

// Photos of several sizes and both orientations, a picture too small to
// enlarge, an unreadable file, and pairs that convert to one name.
void makePictures(const std::string& root) {
    using processor_fixtures::writePicture;
    // Creates the root as well as "out", so this has to come before the first picture is written.
    fs::create_directories(root + "/out");
    const std::pair<int, int> sizes[] = {{320, 240}, {240, 320}, {333, 251},
                                         {400, 300}, {256, 256}, {301, 199}};
    // Six sizes serve eight photos: p06 is 320 x 240 again and p07 is 240 x 320. The last argument
    // of makePhoto still differs, running from 1 to 8.
    for (int i = 0; i < 8; ++i) {
        const auto [w, h] = sizes[i % 6];
        // ASSERT_TRUE returns from the enclosing function, which is why makePictures returns void.
        // A failure ends only makePictures, and runBatch carries on after it.
        ASSERT_TRUE(writePicture(root + "/p0" + std::to_string(i) + ".jpg",
                                 jpeg_fixtures::makePhoto(w, h, static_cast<unsigned>(i + 1)),
                                 imaging::kFormatJpeg));
    }
    ASSERT_TRUE(writePicture(root + "/tiny.png", jpeg_fixtures::makePhoto(40, 30, 9), imaging::kFormatPng));
    // The two twins share a stem, as do the two dups below, so without a suffix each pair aims at
    // one output name once the format is the same.
    ASSERT_TRUE(writePicture(root + "/twin.bmp", jpeg_fixtures::makePhoto(64, 48, 10), imaging::kFormatBmp));
    ASSERT_TRUE(writePicture(root + "/twin.jpg", jpeg_fixtures::makePhoto(64, 48, 11), imaging::kFormatJpeg));
    ASSERT_TRUE(writePicture(root + "/dup.jpg", jpeg_fixtures::makePhoto(48, 64, 12), imaging::kFormatJpeg));
    ASSERT_TRUE(writePicture(root + "/dup.png", jpeg_fixtures::makePhoto(48, 64, 13), imaging::kFormatPng));
    jpeg_fixtures::writeFile(root + "/broken.jpg", {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'});
    const auto whole = jpeg_fixtures::readFile(root + "/p03.jpg");
    // Keeps the first two thirds of p03.jpg, so the header is that of a real JPEG but the data
    // stops early. A file of 3000 bytes would keep 2000.
    jpeg_fixtures::writeFile(root + "/cut.jpg",
                             {whole.begin(), whole.begin() + static_cast<long>(whole.size() * 2 / 3)});
}

Trace runBatch(const BatchCase& c, const std::string& root, int workers) {
    Trace t;
    makePictures(root);
    RecordingUserInterface ui(root, t.events);
    RecordingProgress progress(root, t.events);
    const auto processor = engine::processorFor(c.operation, ui);
    BatchJob job;
    job.operation = c.operation;
    for (const std::string& p : c.pictures)
        job.pictures.push_back(root + "/" + p);
    c.options(job, root);
    engine::BatchRunner::run(job, *processor, progress, nullptr, workers);

    for (const std::string& p : job.pictures)
        t.pictures.push_back(RecordingProgress::relative(p, root));
    t.errorLog = RecordingProgress::relative(job.errorLog, root);
    t.processed = job.processedCount;
    t.skipped = job.skippedCount;
    for (const engine::SkipDetail& d : engine::BatchRunner::summarize(job).details)
        t.details.push_back(RecordingProgress::relative(d.picture + " | " + d.reason, root));
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            t.files[fs::relative(entry.path(), root).string()] =
                jpeg_fixtures::readFile(entry.path().string());
    return t;
}

class ParallelBatch : public testing_support::SettingsFixture,
                      public testing::WithParamInterface<BatchCase> {};

TEST_P(ParallelBatch, FourWorkersLeaveExactlyWhatOneLeaves) {
    const BatchCase& c = GetParam();
    // The runs follow one another in separate folders, so neither can see the other's files. The
    // run with one worker is the reference.
    const Trace one = runBatch(c, dir.file("one"), 1);
    const Trace four = runBatch(c, dir.file("four"), 4);

    EXPECT_EQ(four.events, one.events);
    EXPECT_EQ(four.pictures, one.pictures);
    EXPECT_EQ(four.errorLog, one.errorLog);
    EXPECT_EQ(four.processed, one.processed);
    EXPECT_EQ(four.skipped, one.skipped);
    EXPECT_EQ(four.details, one.details);
    // Equal counts together with the lookup below prove that both runs left the same set of names.
    // The lookup alone would miss a file that only the run with four workers wrote.
    ASSERT_EQ(four.files.size(), one.files.size());
    for (const auto& [name, bytes] : one.files) {
        const auto other = four.files.find(name);
        // Has to be an ASSERT, since the next line dereferences the iterator.
        ASSERT_NE(other, four.files.end()) << name << " is missing";
        // Compared inside EXPECT_TRUE so that a failure prints the file's name and not its bytes.
        EXPECT_TRUE(other->second == bytes) << name << " differs";
    }
    // Not a comparison of two empty runs.
    EXPECT_GE(one.processed, 5);
    // The announced total covers the whole list, unreadable pictures included: the first case
    // lists ten pictures and must start with "begin 10".
    EXPECT_EQ(one.events.front(), "begin " + std::to_string(c.pictures.size()));
}

// Only a sketch of what is compared: the runs above must agree on all of it.
const BatchCase kCases[] = {
    {"ResizeWithMessagesAndPicturesLeftAsTheyWere",
     OperationKind::Resize,
     [](BatchJob& j, const std::string&) {
         j.resizeType = 5;
         // tiny.png, at 40 x 30, is the one readable picture in this list smaller than 160 x 120,
         // so the switch against enlarging matters for it.
         j.customWidth = 160;
         j.customHeight = 120;
         j.doNotEnlarge = 1;
         j.sameAsSource = 1;
         j.addSuffix = 1;
     },
     {"p00.jpg", "broken.jpg", "p01.jpg", "tiny.png", "p02.jpg", "p03.jpg", "p04.jpg", "p05.jpg", "p06.jpg",
      "p07.jpg"}},
    {"RotateReadsAResultAnEarlierPictureWrote",
     OperationKind::Rotate,
     [](BatchJob& j, const std::string&) {
         j.rotateAngle = 90;
         // makePictures does not create p00_rot.jpg, the second picture in the list. It exists
         // only once p00.jpg has been turned and written under its suffixed name, so a worker that
         // reads it too early finds nothing.
         j.addSuffix = 1;
         j.jpegQuality = 80;
     },
     {"p00.jpg", "p00_rot.jpg", "p01.jpg", "p02.jpg", "broken.jpg", "p03.jpg", "p04.jpg", "twin.bmp",
      "p05.jpg", "p06.jpg"}},
    {"LosslessRotateIntoAFolder",
     OperationKind::Rotate,
     [](BatchJob& j, const std::string& root) {
         j.rotateAngle = 180;
         // The list mixes what a lossless turn can meet: tiny.png is no JPEG, cut.jpg is
         // incomplete, and p02.jpg at 333 x 251 has sides that are not whole multiples of 8-pixel
         // blocks.
         j.losslessRotate = 1;
         j.customFolder = root + "/out";
     },
     {"p00.jpg", "p01.jpg", "broken.jpg", "p02.jpg", "cut.jpg", "p03.jpg", "tiny.png", "p04.jpg", "p05.jpg",
      "p06.jpg"}},
    {"CaptionWithTextAndFrame",
     OperationKind::CaptionFrame,
     [](BatchJob& j, const std::string&) {
         // How the caption looks is not checked here; it only has to come out the same in both
         // runs.
         j.caption.text = "Harbour 2024";
         j.caption.fontFace = "DejaVu Sans";
         j.caption.inner = {1, 4, 0x00FF00};
         j.addSuffix = 1;
         j.jpegQuality = 85;
     },
     {"p00.jpg", "cut.jpg", "p01.jpg", "tiny.png", "p02.jpg", "twin.bmp", "p03.jpg", "dup.png", "p04.jpg"}},
    {"ConvertWherePicturesClash",
     OperationKind::Convert,
     [](BatchJob& j, const std::string&) {
         // dup.jpg aims at dup.png, which is itself the next source, and twin.bmp and twin.jpg
         // both aim at twin.png. The outcome therefore depends on the pictures taking effect in
         // list order.
         j.outputFormat = imaging::kFormatPng;
         j.skipSameFormat = 0;
     },
     {"dup.jpg", "dup.png", "p00.jpg", "p01.jpg", "twin.bmp", "twin.jpg", "broken.jpg", "p02.jpg", "p03.jpg",
      "p04.jpg", "p05.jpg"}},
    {"ConvertToJpegUnderASizeLimit",
     OperationKind::Convert,
     [](BatchJob& j, const std::string& root) {
         j.outputFormat = imaging::kFormatJpeg;
         j.skipSameFormat = 0;
         // No two pictures in this list share a stem, so they do not compete for a name. What is
         // compared is that the limit leads to the same bytes in both runs, not that the files
         // keep to it.
         j.maxFileSizeOn = 1;
         j.maxFileSizeKB = 24;
         j.customFolder = root + "/out";
         j.addSuffix = 1;
     },
     {"p00.jpg", "p01.jpg", "tiny.png", "p02.jpg", "twin.bmp", "p03.jpg", "dup.png", "p04.jpg", "p05.jpg",
      "p06.jpg"}},
    // The AV1 encoder codes other bytes on one thread than on several: the
    // result must not depend on how many pictures are at work beside it.
    {"ConvertToAvif",
     OperationKind::Convert,
     [](BatchJob& j, const std::string& root) {
         j.outputFormat = imaging::kFormatAvif;
         j.jpegQuality = 60;
         j.customFolder = root + "/out";
     },
     {"p00.jpg", "p01.jpg", "broken.jpg", "p02.jpg", "tiny.png", "p03.jpg", "p04.jpg", "p05.jpg"}},
    {"EffectsOverwritingTheSources",
     OperationKind::Effects,
     [](BatchJob& j, const std::string&) { j.effects.effect = engine::kEffectSepia; },
     {"p00.jpg", "p01.jpg", "p02.jpg", "broken.jpg", "p03.jpg", "tiny.png", "p04.jpg", "p05.jpg"}},
    {"StripIntoAFolder",
     OperationKind::Strip,
     [](BatchJob& j, const std::string& root) {
         j.stripLevel = 3;
         j.customFolder = root + "/out";
         j.addSuffix = 1;
     },
     {"p00.jpg", "twin.bmp", "p01.jpg", "broken.jpg", "p02.jpg", "cut.jpg", "tiny.png", "p03.jpg", "p04.jpg",
      "dup.png"}},
};

// The last argument names each instance after its case instead of its index, so a single case can
// be picked with a test filter.
INSTANTIATE_TEST_SUITE_P(Cases, ParallelBatch, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BatchCase>& info) { return info.param.name; });

} // namespace
