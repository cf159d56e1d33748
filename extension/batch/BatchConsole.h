#pragma once
// What `quorvix batch` prints while it works. Standard output gets only the
// files written (or, for --dry-run, those that would be), each as soon as
// it is done, or with --json one JSON object a picture; standard error gets
// messages, notes, the summary and, on a terminal, one progress line
// rewritten in place. No message carries a carriage return: the product's
// texts are cut into plain lines.
//
// It is also the user interface the processors talk to: their message
// boxes become lines on standard error.

#include "engine/ProgressView.h"
#include "extension/batch/BatchInputs.h"
#include "extension/batch/BatchSettings.h"
#include "platform/ui/UserInterface.h"

#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

namespace extension::batch {

/// What became of one picture.
struct PictureOutcome {
    enum class Kind {
        Written,
        LeftAsItIs, ///< by the operation's rule; counts as done
        Refused,    ///< its result would have replaced a file it must not; not processed
        Failed,
    };
    PictureOutcome() = default;
    PictureOutcome(Kind k, std::string file, std::string text)
        : kind(k), written(std::move(file)), message(std::move(text)) {}

    Kind kind = Kind::Failed;
    /// The file written, or copied unchanged into the destination; empty
    /// when nothing was written.
    std::string written;
    /// The note (LeftAsItIs) or error (Refused, Failed) to print; empty when
    /// the message was already printed while the picture was processed.
    std::string message;
    std::string replaced; ///< a file that was there and `written` went over
    std::string removed;  ///< the source, when the run deleted it
    int width = 0;        ///< of the picture written, as displayed; 0 when not known
    int height = 0;
};

class BatchConsole final : public platform::UserInterface, public engine::ProgressView {
public:
    /// `terminal`: standard error is a terminal `columns` wide, so the
    /// progress line is drawn (unless --quiet).
    BatchConsole(std::ostream& out, std::ostream& err, const BatchFlags& flags, bool terminal,
                 int columns = 80);

    /// An error: always printed, prefixed with "quorvix batch: " as notes are;
    /// summary and verbose lines are not.
    void error(const std::string& text);
    /// A note (a picture left as it is, a folder without pictures): not
    /// with --quiet.
    void note(const std::string& text);
    /// The closing count of a run: not with --quiet.
    void summary(const std::string& text);
    /// A line only --verbose prints.
    void detail(const std::string& text);

    /// The names the pictures go by in messages and the progress line, in
    /// run order (as given, not the full paths the run works on).
    void setShownNames(const std::vector<std::string>& shown) { shown_ = &shown; }
    /// Prints the files that cannot be processed on standard error now;
    /// with --json, their objects come among the pictures' in the order
    /// given.
    void inputProblems(const std::vector<InputProblem>& problems);
    /// Prints what became of picture `shown`, which took `elapsed`. Called
    /// once for each picture, in picture order.
    void report(const std::string& shown, const PictureOutcome& outcome,
                std::chrono::steady_clock::duration elapsed);
    /// `what` ("a -> b") with the files the picture's result replaces or
    /// removes.
    static std::string withReplacements(std::string what, const PictureOutcome& outcome);
    /// A line of the command's result on standard output (rename --dry-run).
    void result(const std::string& line);
    /// Clears the progress line (and, with --json, prints the objects of
    /// the files given after the last picture); call before the summary.
    void finish();

    /// How many message boxes the processors have shown so far.
    int messagesShown() const { return messages_; }
    /// How many of them came since work on the current picture started.
    int messagesShownForPicture() const { return messages_ - messagesBeforePicture_; }

    // engine::ProgressView
    void begin(int total) override;
    void step() override {}
    /// Work on picture `index` (0-based) of the run starts: the progress
    /// line shows its shown name.
    void working(std::size_t index, const std::string& picture) override;

    // platform::UserInterface: message boxes become errors; nothing else
    // can be asked of a user here.
    platform::Answer showMessage(const std::string& text, const std::string& caption,
                                 platform::MessageButtons buttons, platform::MessageIcon icon) override;
    std::optional<std::string> pickFolder(const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> pickFile(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::uint32_t> pickColour(std::uint32_t) override { return std::nullopt; }
    void beep() override {}
    bool openFolder(const std::string&) override { return false; }
    bool openLink(const std::string&) override { return false; }

    /// `text` as lines without carriage returns, joined by spaces: the
    /// product's messages were written for message boxes.
    static std::string oneLine(const std::string& text);

private:
    void printLine(const std::string& line, bool prefixed);
    void printJson(const std::string& source, const PictureOutcome& outcome, const std::string& reason);
    void printProblemsBefore(std::size_t picture);
    void clearProgress();
    void drawProgress();

    std::ostream& out_;
    std::ostream& err_;
    BatchFlags flags_;
    bool progress_;
    std::size_t columns_;
    int total_ = 0;
    std::size_t index_ = 0;
    std::string current_;
    const std::vector<std::string>* shown_ = nullptr;
    std::size_t drawn_ = 0; ///< characters of the progress line on screen
    int messages_ = 0;
    int messagesBeforePicture_ = 0;
    std::string lastMessage_; ///< the last message box's text, for --json
    std::vector<InputProblem> problems_;
    std::size_t problemsPrinted_ = 0; ///< of problems_, as JSON
    std::size_t reported_ = 0;        ///< pictures reported so far
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

} // namespace extension::batch
