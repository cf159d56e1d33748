// The progress line and messages of `quorvix batch` on standard error.

#include "extension/batch/BatchConsole.h"

#include <gtest/gtest.h>
#include <sstream>

namespace {

using extension::batch::BatchConsole;
using extension::batch::BatchFlags;
using extension::batch::PictureOutcome;

// Members are built in declaration order, so both streams exist before console receives them in
// its constructor. Tests then read what was written through err.str() and out.str().
struct Console {
    explicit Console(BatchFlags flags = {}, bool terminal = true, int columns = 40)
        : console(out, err, flags, terminal, columns) {}
    std::ostringstream out;
    std::ostringstream err;
    BatchConsole console;
};

// What a terminal shows after the output: each '\r' returns to the start of
// the line, later characters overwrite earlier ones.
std::string screen(const std::string& written) {
    // shown collects finished rows, line is the row being drawn, and column is the cursor within
    // it, counted in bytes.
    std::string shown;
    std::string line;
    std::size_t column = 0;
    for (const char c : written) {
        if (c == '\r') {
            column = 0;
        } else if (c == '\n') {
            shown += line + '\n';
            line.clear();
            column = 0;
        } else {
            // Overwriting does not shorten the row: "abc\rx" gives "xbc", so remains of an
            // earlier, longer text stay visible to the tests.
            if (column < line.size())
                line[column] = c;
            else
                line += c;
            ++column;
        }
    }
    // Only the last row loses its trailing blanks, so spaces written to wipe it count as empty.
    // Finished rows keep theirs, and a row of blanks alone gives an empty string.
    const auto end = line.find_last_not_of(' ');
    return shown + (end == std::string::npos ? "" : line.substr(0, end + 1));
}

TEST(BatchConsoleTest, ProgressLineIsRewrittenInPlaceAndClearedForMessages) {
    Console c;
    c.console.begin(3);
    c.console.working(0, "first.jpg");
    EXPECT_EQ(screen(c.err.str()), "[1/3] 0:00 first.jpg");
    c.console.working(1, "b.jpg");
    // Without blanking, the tail of first.jpg would remain and the row would end in "b.jpg.jpg".
    EXPECT_EQ(screen(c.err.str()), "[2/3] 0:00 b.jpg") << "a shorter line leaves nothing of the longer one";
    c.console.error("b.jpg: not written");
    // Draws the progress line again after the message, so that finish() has something to clear.
    c.console.working(2, "c.jpg");
    c.console.finish();
    EXPECT_EQ(screen(c.err.str()), "quorvix batch: b.jpg: not written\n")
        << "the message stands on its own line and the progress line is gone at the end";
}

TEST(BatchConsoleTest, LongNamesKeepTheirEndWithinTheWidth) {
    Console c({}, true, 30);
    c.console.begin(10);
    c.console.working(4, "holidays/2024/summer/a very long name.jpg");
    const std::string shown = screen(c.err.str());
    // One of the 30 columns must stay free.
    EXPECT_LE(shown.size(), 29u);
    // rfind with position 0 matches only at the start, making this a prefix test. Index 4 is shown
    // as 5, since working() counts from zero.
    EXPECT_EQ(shown.rfind("[5/10] 0:00 ...", 0), 0u) << shown;
    EXPECT_EQ(shown.substr(shown.size() - 8), "name.jpg");
}

TEST(BatchConsoleTest, CutsNoCharacterInTwo) {
    // Two-byte letters: whatever the width, the cut lands on one of them.
    for (int columns = 22; columns <= 30; ++columns) {
        Console c({}, true, columns);
        c.console.begin(1);
        // The name has 25 bytes and the prefix "[1/1] 0:00 " has 11. Those 36 bytes exceed even
        // the widest setting, so dots are expected at each width.
        c.console.working(
            0, "\xC3\xA9t\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9.jpg");
        const std::string shown = screen(c.err.str());
        const auto dots = shown.find("...");
        // Must stop the test here, because dots + 3 is used as an index below.
        ASSERT_NE(dots, std::string::npos) << columns;
        const unsigned char next = static_cast<unsigned char>(shown[dots + 3]);
        // In UTF-8, continuation bytes have 10 as their top bits: 0xA9 & 0xC0 is 0x80, while the
        // lead byte 0xC3 gives 0xC0.
        EXPECT_NE(next & 0xC0, 0x80) << "the name after the dots starts on a character: " << shown;
    }
}

TEST(BatchConsoleTest, NoProgressWhenNotATerminalOrQuiet) {
    BatchFlags quiet;
    quiet.quiet = true;
    // Each pair has just one reason for silence, so both are tested separately.
    for (const auto& [flags, terminal] : {std::pair{BatchFlags{}, false}, std::pair{quiet, true}}) {
        Console c(flags, terminal);
        c.console.begin(1);
        c.console.working(0, "a.jpg");
        c.console.finish();
        // Compares the raw output, since screen() would hide a stray '\r' or blanks.
        EXPECT_EQ(c.err.str(), "");
    }
}

TEST(BatchConsoleTest, ResultsOnStandardOutputNotesAndErrorsOnStandardError) {
    BatchFlags quiet;
    quiet.quiet = true;
    Console c(quiet, false);
    c.console.report("a.jpg", {PictureOutcome::Kind::Written, "/out/a.jpg", {}}, {});
    // The path still goes to standard output under quiet; only the note is dropped.
    c.console.report("b.jpg", {PictureOutcome::Kind::LeftAsItIs, "/out/b.jpg", "b.jpg: left as it is"}, {});
    c.console.report("c.jpg", {PictureOutcome::Kind::Failed, {}, "c.jpg: not written"}, {});
    EXPECT_EQ(c.out.str(), "/out/a.jpg\n/out/b.jpg\n");
    EXPECT_EQ(c.err.str(), "quorvix batch: c.jpg: not written\n") << "quiet keeps errors only";
}

TEST(BatchConsoleTest, MessageBoxTextsBecomeOneLineWithoutCarriageReturns) {
    Console c({}, false);
    c.console.showMessage("Cannot rename the file a to b:\r\nFile exists", "Lumetra Pro",
                          platform::MessageButtons::Ok, platform::MessageIcon::Warning);
    EXPECT_EQ(c.err.str(), "quorvix batch: Cannot rename the file a to b: File exists\n");
    EXPECT_EQ(c.console.messagesShown(), 1);
    // A whole run of blanks and line breaks shrinks to one space.
    EXPECT_EQ(BatchConsole::oneLine("(Possible reasons \r\n  one, \r\n two"), "(Possible reasons one, two");
}

} // namespace
