/*
 * Sends what a batch run has to say to the right stream: result paths or JSON lines to `out_`,
 * messages and the progress line to `err_`. A run calls begin(), then working() and report() for
 * each picture, and finish() at the end. The progress line is wiped before other output and drawn
 * again by the next working(). Messages raised through showMessage() are printed, answered without
 * a user and remembered, so that report() can give the last one as the reason for a failure.
 */
#include "extension/batch/BatchConsole.h"

#include "extension/batch/JsonLine.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <cstdio>
#include <ostream>

namespace extension::batch {

namespace {

namespace strings = settings::strings;

constexpr std::string_view kPrefix = "quorvix batch: ";

std::string message(strings::StringId id, std::initializer_list<std::string_view> args) {
    return settings::formatMessage(settings::LoadLocalizedString(id), args);
}

// Minutes are not split into hours: 125 seconds give "2:05" and 3725 give "62:05".
std::string clock(std::chrono::steady_clock::duration d) {
    const auto s = std::chrono::duration_cast<std::chrono::seconds>(d).count();
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(s / 60),
                  static_cast<long long>(s % 60));
    return text;
}

} // namespace

// A width of 20 or less is replaced by 80, so `columns_ - 1` in drawProgress() cannot wrap around.
// Both streams must outlive the console.
BatchConsole::BatchConsole(std::ostream& out, std::ostream& err, const BatchFlags& flags, bool terminal,
                           int columns)
    : out_(out), err_(err), flags_(flags), progress_(terminal && !flags.quiet),
      columns_(static_cast<std::size_t>(columns > 20 ? columns : 80)) {}

std::string BatchConsole::oneLine(const std::string& text) {
    // Each line trimmed where it meets a break; the lines joined by one space.
    std::string line;
    // "a  \r\n  b" becomes "a b": the empty piece between the two break characters is dropped.
    // Spaces at the very start and end of the text are kept.
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view piece(text.data() + start, end - start);
        // A piece made of spaces alone gives npos, which min() caps at its length, so the whole
        // piece goes. In the suffix case below, npos + 1 is 0, with the same effect.
        if (start > 0)
            piece.remove_prefix(std::min(piece.find_first_not_of(' '), piece.size()));
        if (end < text.size())
            piece.remove_suffix(piece.size() - (piece.find_last_not_of(' ') + 1));
        if (!piece.empty())
            line += (line.empty() ? "" : " ") + std::string(piece);
        start = end + 1;
    }
    return line;
}

void BatchConsole::printLine(const std::string& line, bool prefixed) {
    clearProgress();
    err_ << (prefixed ? kPrefix : std::string_view()) << oneLine(line) << '\n' << std::flush;
}

void BatchConsole::error(const std::string& text) {
    printLine(text, true);
}

void BatchConsole::note(const std::string& text) {
    if (!flags_.quiet)
        printLine(text, true);
}

void BatchConsole::summary(const std::string& text) {
    if (!flags_.quiet)
        printLine(text, false);
}

// Depends on verbose alone; quiet does not silence it.
void BatchConsole::detail(const std::string& text) {
    if (flags_.verbose)
        printLine(text, false);
}

void BatchConsole::begin(int total) {
    total_ = total;
    start_ = std::chrono::steady_clock::now();
}

// Marks where this picture's messages start and forgets the last one, so that report() cannot take
// an earlier picture's message as its reason.
void BatchConsole::working(std::size_t index, const std::string& picture) {
    index_ = index;
    messagesBeforePicture_ = messages_;
    lastMessage_.clear();
    current_ = shown_ && index < shown_->size() ? (*shown_)[index] : picture;
    drawProgress();
}

// The messages go to standard error at once. With --json they are also kept, to be written among
// the results at the place where they arose, so this has to run before the first report().
void BatchConsole::inputProblems(const std::vector<InputProblem>& problems) {
    for (const InputProblem& p : problems)
        error(p.message);
    if (flags_.json)
        problems_ = problems;
}

// Each step wraps the sentence built so far, so a picture with both has the removal around the
// replacement.
std::string BatchConsole::withReplacements(std::string what, const PictureOutcome& outcome) {
    if (!outcome.replaced.empty())
        what = message(strings::kBatchReplaces, {what, outcome.replaced});
    if (!outcome.removed.empty())
        what = message(strings::kBatchRemoves, {what, outcome.removed});
    return what;
}

void BatchConsole::report(const std::string& shown, const PictureOutcome& outcome,
                          std::chrono::steady_clock::duration elapsed) {
    using Kind = PictureOutcome::Kind;
    const bool failed = outcome.kind == Kind::Failed || outcome.kind == Kind::Refused;
    if (flags_.json) {
        // `reported_` still counts just the earlier pictures here: a problem whose `before` is 2
        // is printed ahead of the third picture. The increment must therefore stay below.
        printProblemsBefore(reported_);
        // A failure without a text of its own takes the last message shown while the picture was
        // being worked on.
        std::string reason = outcome.message;
        if (reason.empty() && failed && messagesShownForPicture() > 0)
            reason = lastMessage_;
        printJson(shown, outcome, reason);
    } else if (!outcome.written.empty()) {
        clearProgress();
        out_ << outcome.written << (flags_.print0 ? '\0' : '\n') << std::flush;
    }
    ++reported_;
    if (!outcome.message.empty()) {
        if (failed)
            error(outcome.message);
        else if (!flags_.verbose) // the verbose line below says the same
            note(outcome.message);
    }
    // In a dry run the replacements are announced even without --verbose. With it, the timing line
    // below already includes them.
    const bool replaces = !outcome.replaced.empty() || !outcome.removed.empty();
    if (flags_.dryRun && !flags_.verbose && replaces)
        note(withReplacements(message(strings::kBatchResultLine, {shown, outcome.written}), outcome));
    if (flags_.verbose) {
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
        std::string what;
        if (outcome.kind == Kind::Written)
            what = message(strings::kBatchResultLine, {shown, outcome.written});
        else if (!outcome.message.empty())
            what = outcome.message;
        else
            what = message(strings::kBatchNotProcessed, {shown});
        detail(message(strings::kBatchTiming, {withReplacements(what, outcome), std::to_string(ms)}));
    }
}

namespace {

// These words go into the JSON as they are, untranslated, so scripts may depend on them. Failed
// leaves the switch and gets the final return.
const char* statusWord(PictureOutcome::Kind kind) {
    switch (kind) {
    case PictureOutcome::Kind::Written:
        return "processed";
    case PictureOutcome::Kind::LeftAsItIs:
        return "skipped-by-rule";
    case PictureOutcome::Kind::Refused:
        return "left";
    case PictureOutcome::Kind::Failed:
        break;
    }
    return "failed";
}

// A side of 0 or less counts as unknown and is passed on without a value.
std::optional<long long> known(int side) {
    return side > 0 ? std::optional<long long>(side) : std::nullopt;
}

} // namespace

void BatchConsole::printJson(const std::string& source, const PictureOutcome& outcome, const std::string& reason) {
    // The messages name the file first; the object names it already.
    std::string why = oneLine(reason);
    // With source "a.jpg", the reason "a.jpg: cannot be read" is shortened to "cannot be read".
    const std::string lead = source + ": ";
    if (why.compare(0, lead.size(), lead) == 0)
        why.erase(0, lead.size());
    JsonLine line;
    line.add("source", source)
        .addOrNull("result", outcome.written)
        .add("status", statusWord(outcome.kind))
        .addOrNull("reason", why)
        .add("width", known(outcome.width))
        .add("height", known(outcome.height))
        .addOrNull("replaced", outcome.replaced)
        .addOrNull("removed", outcome.removed);
    // One write, so lines of processes sharing a pipe never interleave.
    const std::string text = line.finish();
    clearProgress();
    out_.write(text.data(), static_cast<std::streamsize>(text.size()));
    out_.flush();
}

void BatchConsole::printProblemsBefore(std::size_t picture) {
    // The position is kept between calls, so each problem is printed once. The loop stops at the
    // first one that belongs later, which requires the list to be in ascending order of `before`.
    for (; problemsPrinted_ < problems_.size() && problems_[problemsPrinted_].before <= picture; ++problemsPrinted_) {
        const InputProblem& p = problems_[problemsPrinted_];
        // The default outcome supplies the status word, so the default kind of PictureOutcome
        // shows up in the output.
        PictureOutcome failed;
        printJson(p.file, failed, p.message);
    }
}

void BatchConsole::result(const std::string& line) {
    clearProgress();
    out_ << line << (flags_.print0 ? '\0' : '\n') << std::flush;
}

void BatchConsole::finish() {
    // The largest index lets through what is left, such as problems that came after the last
    // picture.
    printProblemsBefore(SIZE_MAX);
    clearProgress();
}

// Stands in for a message box: the text is printed even when quiet is set, and the answer lets the
// work go on, except for retry questions.
platform::Answer BatchConsole::showMessage(const std::string& text, const std::string&,
                                           platform::MessageButtons buttons, platform::MessageIcon) {
    ++messages_;
    lastMessage_ = text;
    printLine(text, true);
    switch (buttons) {
    case platform::MessageButtons::Ok:
    case platform::MessageButtons::OkCancel:
        return platform::Answer::Ok;
    case platform::MessageButtons::YesNo:
    case platform::MessageButtons::YesNoCancel:
        return platform::Answer::Yes;
    case platform::MessageButtons::RetryCancel:
        // Nobody can fix the cause in between, so retrying would loop.
        return platform::Answer::Cancel;
    }
    return platform::Answer::Ok;
}

// Does nothing when no line is drawn, so callers need not ask first. Otherwise it overwrites the
// drawn length with spaces and returns to the first column.
void BatchConsole::clearProgress() {
    if (drawn_ == 0)
        return;
    err_ << '\r' << std::string(drawn_, ' ') << '\r' << std::flush;
    drawn_ = 0;
}

void BatchConsole::drawProgress() {
    if (!progress_)
        return;
    std::string line =
        message(strings::kBatchProgress, {std::to_string(index_ + 1), std::to_string(total_),
                                          clock(std::chrono::steady_clock::now() - start_), current_});
    // One line only: a long name keeps its end, where the file name is.
    const std::size_t room = columns_ - 1;
    if (line.size() > room) {
        // The name is taken to be the end of the message, so `head` is the length before it. With
        // 80 columns, a head of 20 and a name of 100 bytes, room is 79, cut is 100 - 56 = 44, and
        // 20 + 3 + 56 fills the 79 exactly. When there is hardly any room, the name is dropped
        // altogether.
        const std::size_t head = line.size() - current_.size();
        std::size_t cut = current_.size() - (room > head + 4 ? room - head - 3 : 0);
        // Never start inside a character: UTF-8 continuation bytes are 10xxxxxx.
        while (cut < current_.size() && (static_cast<unsigned char>(current_[cut]) & 0xC0) == 0x80)
            ++cut;
        line = line.substr(0, head) + "..." + current_.substr(cut);
        // Still needed when the head and the dots alone exceed the room; a wrapped line could not
        // be erased with '\r'.
        if (line.size() > room)
            line.resize(room);
    }
    // A shorter line leaves the tail of the previous one on screen, so the rest is blanked and the
    // line written again to put the cursor at its end.
    const std::size_t previous = drawn_;
    err_ << '\r' << line;
    if (previous > line.size())
        err_ << std::string(previous - line.size(), ' ') << '\r' << line;
    err_ << std::flush;
    drawn_ = line.size();
}

} // namespace extension::batch
