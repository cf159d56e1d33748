/*
 * Carries one batch operation from its command-line arguments to an exit status. runBatchCommand
 * layers the settings, checks the files that options name, collects the pictures and then goes one
 * of three ways: a rename, a dry run that plans each picture, or the real run. In a real run
 * ReportingProcessor wraps the engine's processor and turns what changed during each call into an
 * outcome for the console. The absolute paths in job.pictures and the names in shown share one
 * index, which must stay in step. Unusable inputs don't stop a run, but they make it end with
 * status 1.
 */
#include "extension/batch/BatchCommand.h"

#include "engine/BatchRunner.h"
#include "engine/BuildNewNames.h"
#include "engine/CFileManager.h"
#include "engine/ProcessorFactory.h"
#include "engine/OriginalKeeper.h"
#include "engine/OutputClaims.h"
#include "engine/OutputNaming.h"
#include "engine/PictureNotes.h"
#include "engine/PictureOrder.h"
#include "extension/batch/BatchCommandLine.h"
#include "extension/batch/BatchConsole.h"
#include "extension/batch/BatchDefaults.h"
#include "extension/batch/BatchHelp.h"
#include "extension/batch/BatchInputs.h"
#include "extension/batch/BatchPlan.h"
#include "extension/batch/PlannedClaims.h"
#include "extension/batch/ResultFolders.h"
#include "imaging/FormatCode.h"
#include "platform/fs/FileAccess.h"
#include "settings/DefaultOutputFolder.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"
#include "settings/SettingsMigration.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sys/stat.h>

namespace extension {

namespace {

using batch::BatchConsole;
using batch::BatchSettings;
using batch::PictureOutcome;
using batch::ResultFolders;
using engine::OperationKind;
using Kind = PictureOutcome::Kind;
namespace strings = settings::strings;
namespace fs = std::filesystem;

// A run in which even one picture failed or was refused ends with 1. Status 2 means that the
// arguments or the settings made from them were not accepted, and no picture was touched.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

std::string message(strings::StringId id, std::initializer_list<std::string_view> args) {
    return settings::formatMessage(settings::LoadLocalizedString(id), args);
}

// Works on the text of the path: "a/../b" loses its "a/.." without a look at the disk, and
// symbolic links aren't resolved. If the current folder can't be found, the path comes back as it
// was given.
std::string absolute(const std::string& path) {
    std::error_code ec;
    const auto abs = fs::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

// The text of a failure the processor reports with no message of its own.
std::string silentFailure(const engine::BatchJob& job, const std::string& source, const std::string& shown) {
    switch (job.operation) {
    case OperationKind::Resize:
    case OperationKind::Convert:
        if (job.maxFileSizeOn)
            return message(strings::kBatchTooLarge, {shown, std::to_string(job.maxFileSizeKB)});
        break;
    case OperationKind::Rotate:
        // The format is read from the source, not from the result path, since the result may not
        // exist after a failure.
        if (job.losslessRotate && engine::CFileManager::DetectFormat(source) != imaging::kFormatJpeg)
            return message(strings::kBatchLosslessJpegOnly, {shown});
        return message(strings::kBatchNotTurned, {shown});
    case OperationKind::Crop:
        return message(strings::kBatchCropOutside, {shown});
    case OperationKind::Effects:
        return message(strings::kBatchEffectFailed, {shown});
    default:
        break;
    }
    return message(strings::kBatchNotProcessed, {shown});
}

strings::StringId leftAsItIsNote(OperationKind op) {
    switch (op) {
    case OperationKind::Resize:
        return strings::kBatchNotEnlarged;
    case OperationKind::Rotate:
        return strings::kBatchNoTurnNeeded;
    case OperationKind::Strip:
        return strings::kBatchNothingToStrip;
    default:
        // Reached for Convert, the remaining one of the four operations that classify sends here.
        return strings::kBatchSameFormat;
    }
}

// The folder results go into when it is not the pictures' own: the
// destination folder. Resize and Crop choose it by sameAsSource, the
// others by whether there is one.
std::string destinationFolder(const engine::BatchJob& job) {
    // An empty result tells the callers that results go beside their sources. For Resize and Crop,
    // customFolder can be filled in and still not apply, so read the destination through this
    // function and not from the field.
    if (job.operation == OperationKind::Rename)
        return {};
    const bool bySwitch = job.operation == OperationKind::Resize || job.operation == OperationKind::Crop;
    return !bySwitch || !job.sameAsSource ? job.customFolder : std::string();
}

// A conversion beside its source under the same name takes the source's place.
bool removesSource(const engine::BatchJob& job) {
    // The real run and the dry run both ask this, which keeps their reports of removed sources in
    // line.
    return job.operation == OperationKind::Convert && job.customFolder.empty() && !job.addSuffix;
}

std::string refusalMessage(const engine::ClaimNote& note, const std::string& shown) {
    switch (note.refusal) {
    case engine::ClaimNote::Refusal::Exists:
        return message(strings::kBatchLeftExists, {shown, note.refused});
    case engine::ClaimNote::Refusal::OtherPicture:
        return message(strings::kBatchLeftOtherPicture, {shown, note.refused});
    case engine::ClaimNote::Refusal::WrittenBefore:
        return message(strings::kBatchLeftWrittenBefore, {shown, note.refused, note.writtenFor});
    case engine::ClaimNote::Refusal::NotOwnFile:
        return message(strings::kBatchLeftNotOwnFile, {shown, note.refused});
    case engine::ClaimNote::Refusal::None:
        break;
    }
    return {};
}

// Runs the real processor on each picture and tells the console what became
// of it: written, left as it is by the operation's rule (the processors
// copy such a picture unchanged into the destination, and only then), left
// because its result would replace a file it must not, or failed, with the
// processor's message or one said here for the failures the processors
// leave silent.
class ReportingProcessor final : public engine::PictureProcessor {
public:
    // Keeps references and a pointer, no copies: the processor, console, settings, names and
    // folders must outlive the run. shown needs an entry for each index in job.pictures.
    ReportingProcessor(engine::PictureProcessor& inner, BatchConsole& console, const BatchSettings& settings,
                       const std::vector<std::string>& shown, const ResultFolders* folders)
        : inner_(inner), console_(console), settings_(settings), shown_(shown), folders_(folders) {}

    bool processPicture(engine::BatchJob& job, std::size_t index) override {
        // A copy, because the processor can change job.pictures[index] to the path of the result.
        // classify compares the two to tell a new file from work on the source itself; a reference
        // would make them equal every time.
        const std::string source = job.pictures[index];
        const std::string& shown = shown_[index];
        const auto start = std::chrono::steady_clock::now();
        // A percentage has no fixed box, so the box is worked out again from each picture's own
        // size. A picture whose size can't be read gets 1 by 1 as its base.
        if (settings_.size.percent) {
            const auto size = batch::pictureSize(source);
            batch::setPercentBox(job, *settings_.size.percent, size ? size->first : 1,
                                 size ? size->second : 1);
        }
        if (folders_)
            job.customFolder = folders_->folderFor(index);
        // The logs and the copy counter run on over many pictures, so their state before the call
        // is kept and only the growth counts as this picture's. With 40 characters logged before
        // and 90 after, the text from position 40 on is its own.
        const std::size_t logged = job.errorLog.size();
        const std::size_t copies = engine::unchangedCopiesOnThisThread();
        const std::size_t noticed = job.notices.size();

        (void)engine::PictureNotes::take();
        // The take just before this call drops its result, so notes left over from earlier work
        // aren't shown under this picture.
        const bool done = inner_.processPicture(job, index);
        const std::vector<std::string> notes = engine::PictureNotes::take();

        // The copy count and the claim note are fetched right after the call, outside the ordered
        // step below, because the counter belongs to the thread that did the work.
        const bool copied = engine::unchangedCopiesOnThisThread() > copies;
        engine::OutputClaims* claims = engine::OutputClaims::active();
        const engine::ClaimNote note = claims ? claims->note() : engine::ClaimNote{};
        // The report is output too: in picture order, whoever did the work.
        engine::runInPictureOrder([&] {
            for (const std::string& pictureNote : notes)
                console_.note(pictureNote);
            PictureOutcome outcome = classify(job, index, source, shown, done, logged, copied, note);
            // failures_ is a plain int and relies on the ordered step for its updates, so don't
            // move this out of the lambda.
            if (outcome.kind == Kind::Failed || outcome.kind == Kind::Refused)
                ++failures_;
            console_.report(shown, outcome, std::chrono::steady_clock::now() - start);
            for (std::size_t n = noticed; n < job.notices.size(); ++n)
                console_.error(shown + ": " + job.notices[n].text);
        });
        // A picture left as it is also returns false here, although it isn't a failure. That is
        // why the exit status comes from failures() and not from the runner's skipped count.
        return done;
    }

    bool concurrent(const engine::BatchJob& job) const override { return inner_.concurrent(job); }

    int failures() const { return failures_; }

private:
    // The first test that matches decides, so the order matters: a refusal by the claims, then a
    // message the user has already seen, then the error log, then an unchanged copy, and last the
    // failures that left no trace.
    PictureOutcome classify(const engine::BatchJob& job, std::size_t index, const std::string& source,
                            const std::string& shown, bool done, std::size_t logged, bool copied,
                            const engine::ClaimNote& note) const {
        const std::string& entry = job.pictures[index];
        if (done) {
            PictureOutcome outcome(Kind::Written, entry, {});
            outcome.replaced = note.replaced;
            outcome.width = note.width;
            outcome.height = note.height;
            std::error_code ec;
            // The removal is reported from the disk and not from the rule alone: the result must
            // have another path, and the source must really be gone.
            if (removesSource(job) && entry != source && !fs::exists(source, ec))
                outcome.removed = shown;
            return outcome;
        }
        if (note.refusal != engine::ClaimNote::Refusal::None)
            return {Kind::Refused, {}, refusalMessage(note, shown)};
        // The text is left empty because the reason has already been shown for this picture; a
        // second message would repeat it.
        if (console_.messagesShownForPicture() > 0)
            return {Kind::Failed, {}, {}};
        std::error_code ec;
        // The log grew, the entry already points to a result path, and a file stands there
        // although the write failed. The two cases below tell the user that this file was spared,
        // instead of showing a bare write error.
        const bool madeMeanwhile = job.errorLog.size() > logged && entry != source && fs::exists(entry, ec);
        if (madeMeanwhile && job.noClobber) {
            // Another process made the file while this one wrote its own:
            // the write that would have replaced it was refused.
            return {Kind::Refused, {}, message(strings::kBatchLeftExists, {shown, entry})};
        }
        if (madeMeanwhile && engine::OriginalKeeper::writesInPlace(job))
            return {Kind::Refused, {}, message(strings::kBatchLeftNotOwnFile, {shown, entry})};
        if (job.errorLog.size() > logged) {
            // "\r\n", the result path, " : ", the writer's text.
            std::string text = batch::BatchConsole::oneLine(job.errorLog.substr(logged));
            // The message names the result path itself, so the writer's own mention is cut: with
            // entry "/out/a.jpg", the text "/out/a.jpg : disk full" becomes "disk full". Text that
            // doesn't start this way is kept whole.
            const std::string lead = entry + " : ";
            if (text.compare(0, lead.size(), lead) == 0)
                text.erase(0, lead.size());
            return {Kind::Failed, {}, message(strings::kBatchWriteFailed, {entry, text})};
        }
        const OperationKind op = job.operation;
        if (copied &&
            (op == OperationKind::Resize || op == OperationKind::Rotate || op == OperationKind::Convert ||
             op == OperationKind::Strip)) {
            // The copy counter alone doesn't prove that the copy arrived. When the result should
            // be another file and it isn't there, the picture has failed.
            if (entry != source && !fs::exists(entry, ec))
                return {Kind::Failed, {}, message(strings::kBatchCopyFailed, {shown, entry})};
            // An entry equal to the source means that no file was written, so the written path
            // stays empty and there is nothing that could have been replaced.
            PictureOutcome outcome(Kind::LeftAsItIs, entry == source ? std::string() : entry,
                                   message(leftAsItIsNote(op), {shown}));
            if (!outcome.written.empty())
                outcome.replaced = note.replaced;
            return outcome;
        }
        // CaptionFrame has no rule for leaving a picture as it is, so an unchanged copy means that
        // the mark wasn't drawn and counts as a failure.
        if (copied && op == OperationKind::CaptionFrame)
            return {Kind::Failed, {}, message(strings::kBatchGraphicFailed, {shown, entry})};
        return {Kind::Failed, {}, silentFailure(job, source, shown)};
    }

    engine::PictureProcessor& inner_;
    BatchConsole& console_;
    const BatchSettings& settings_;
    const std::vector<std::string>& shown_;
    const ResultFolders* folders_;
    int failures_ = 0;
};

int usageError(std::ostream& err, const std::string& text, const batch::BatchOperation* op) {
    err << "quorvix batch: " << BatchConsole::oneLine(text) << '\n' << batch::tryHelpLine(op);
    return kExitUsage;
}

// A file an option names that cannot be used: the option, the file and why.
bool checkOptionFiles(BatchSettings& s, BatchConsole& console) {
    engine::BatchJob& job = s.job;
    if (!destinationFolder(job).empty()) {
        // An error from creating the folder isn't looked at here, since the is_directory check
        // that follows catches a folder that still doesn't exist.
        std::error_code ec;
        // The default output folder is made on first use, as the dialogs do,
        // with the pictures folder when an account has none yet.
        if (job.customFolder == settings::DefaultOutputFolderPath() && !s.flags.dryRun)
            fs::create_directories(job.customFolder, ec);
        const bool folder = fs::is_directory(job.customFolder, ec);
        // A dry run creates nothing, so it accepts a default folder that doesn't exist yet; the
        // real run would make it first.
        const bool dryRunDefault = s.flags.dryRun && job.customFolder == settings::DefaultOutputFolderPath();
        if (!folder && !dryRunDefault) {
            const std::string reason =
                fs::exists(job.customFolder, ec) ? std::strerror(ENOTDIR) : std::strerror(ENOENT);
            console.error(message(strings::kBatchOptionFile, {"--dest", job.customFolder, reason}));
            return false;
        }
        // Made absolute before runBatchCommand reads the destination, so the folders for results
        // and the printed paths build on the absolute form.
        job.customFolder = absolute(job.customFolder);
    }
    const engine::CaptionSettings& c = job.caption;
    if (job.operation == OperationKind::CaptionFrame && c.markEnabled && c.markKind != engine::kMarkText) {
        // The same checks as the pictures get, named after the option.
        const batch::BatchInputs graphic = batch::collectInputs({c.graphicPath}, false);
        if (!graphic.problems.empty()) {
            console.error("--graphic: " + graphic.problems.front().message);
            return false;
        }
    }
    return true;
}

// Adds the names of each --files-from list to `files`; false, with the
// message said, when a list cannot be read.
bool addListedFiles(const batch::BatchFlags& flags, std::istream* input, BatchConsole& console,
                    std::vector<std::string>& files) {
    const auto add = [&files](std::vector<std::string> names) {
        files.insert(files.end(), std::make_move_iterator(names.begin()), std::make_move_iterator(names.end()));
    };
    for (const std::string& list : flags.filesFrom) {
        // "-" stands for the stream given by the caller. Without a stream it adds no names and
        // isn't an error.
        if (list == "-") {
            if (input)
                add(batch::readNameList(*input, flags.nulNames));
            continue;
        }
        struct stat st {};
        // Directories are caught before the open, because on POSIX systems opening one for reading
        // can succeed and fail only at the first read.
        int error = ::stat(list.c_str(), &st) != 0 ? errno : S_ISDIR(st.st_mode) ? EISDIR : 0;
        std::ifstream in;
        if (error == 0) {
            in.open(list, std::ios::binary);
            if (!in)
                error = errno != 0 ? errno : EACCES;
        }
        if (error == 0) {
            add(batch::readNameList(in, flags.nulNames));
            // A read error can show up after some names were added. files is then incomplete,
            // which does no harm as the caller stops on false.
            if (in.bad())
                error = EIO;
        }
        if (error != 0) {
            console.error(message(strings::kBatchOptionFile, {"--files-from", list, std::strerror(error)}));
            return false;
        }
    }
    return true;
}

// Why the names of a refused set were refused, on stderr: a rule of the mask
// once, a rule of a name for each picture whose name broke it.
void explainRefusals(const engine::NewNames& names, const std::vector<std::string>& shown,
                     BatchConsole& console) {
    using engine::RenameRefusal;
    // One mask applies to the whole set, so its fault would otherwise be repeated for every
    // picture.
    bool maskExplained = false;
    for (std::size_t i = 0; i < names.refusals.size(); ++i) {
        switch (names.refusals[i]) {
        case RenameRefusal::None:
            break;
        case RenameRefusal::BlankMask:
        case RenameRefusal::NoToken:
            if (!maskExplained)
                console.error(settings::LoadLocalizedString(names.refusals[i] == RenameRefusal::BlankMask
                                                                ? strings::kRenameRefusedBlankMask
                                                                : strings::kRenameRefusedNoToken));
            maskExplained = true;
            break;
        case RenameRefusal::Character:
            console.error(message(strings::kRenameRefusedCharacter, {shown[i]}));
            break;
        case RenameRefusal::StartsWithDot:
            console.error(message(strings::kRenameRefusedDot, {shown[i]}));
            break;
        case RenameRefusal::ControlCharacter:
            console.error(message(strings::kRenameRefusedControl, {shown[i]}));
            break;
        case RenameRefusal::TooLong:
            console.error(message(strings::kRenameRefusedLength, {shown[i]}));
            break;
        }
    }
}

int runRename(BatchSettings& s, const std::vector<std::string>& shown, BatchConsole& console, int problems,
              platform::UserInterface& ui) {
    engine::BatchJob& job = s.job;
    engine::RenameCaptures captures;
    captures.takenOrder = s.rename.takenOrder;
    // Details are read from the files only when the mask or the order needs them. They are added
    // in the order of job.pictures, one for each picture, to match the list passed beside them.
    if (engine::needsCaptureDetails(s.rename.mask, captures.takenOrder))
        for (const std::string& picture : job.pictures)
            captures.details.push_back(engine::CaptureDetails::read(picture));
    const engine::NewNames names =
        engine::BuildNewNames(job.pictures, s.rename.mask, s.rename.caseChoice, s.rename.counter, captures);
    explainRefusals(names, shown, console);
    // A refused name is recognised by its beginning: rfind with position 0 tests for a prefix and
    // doesn't search further.
    const auto refused = [&](std::size_t i) { return names.names[i].rfind(engine::renameErrorName(), 0) == 0; };
    const auto newPath = [&](std::size_t i) {
        // The folder comes from the name as shown and is joined without a separator, so it has to
        // keep its trailing slash: "trip/" and "b.jpg" give "trip/b.jpg". A refused name stands
        // alone, since it isn't a path.
        return refused(i) ? names.names[i] : engine::splitPath(shown[i]).folder + names.names[i];
    };
    const auto line = [&](std::size_t i) { return message(strings::kBatchResultLine, {shown[i], newPath(i)}); };
    // With --json, each name is an object: the new one, or why it is refused.
    const auto reportName = [&](std::size_t i, bool accepted) {
        if (accepted)
            console.report(shown[i], {Kind::Written, newPath(i), {}}, {});
        else
            console.report(shown[i], {Kind::Failed, {}, line(i)}, {});
    };
    if (s.flags.dryRun) {
        for (std::size_t i = 0; i < names.names.size(); ++i) {
            // The set is accepted or refused as a whole. With JSON, one refused name therefore
            // marks the good ones as failed too, because none of them would be renamed.
            if (s.flags.json)
                reportName(i, names.accepted && !refused(i));
            else
                console.result(line(i));
        }
        console.finish();
        return names.accepted && problems == 0 ? kExitOk : kExitFailed;
    }
    // Nothing has been renamed at this point, and the return keeps it so: a set with a refusal is
    // not carried out in part.
    if (!names.accepted) {
        for (std::size_t i = 0; i < names.names.size(); ++i) {
            if (s.flags.json)
                reportName(i, false);
            else
                console.error(line(i));
        }
        console.finish();
        console.error(settings::LoadLocalizedString(strings::kBatchNamesRefused));
        return kExitFailed;
    }
    job.newNames = names.names;
    auto processor = engine::processorFor(OperationKind::Rename, ui);
    // No result folders are passed, since a rename leaves each picture in its own folder.
    ReportingProcessor reporting(*processor, console, s, shown, nullptr);
    engine::BatchRunner::run(job, reporting, console, nullptr, s.flags.jobs);
    console.finish();
    // Inputs that never became pictures are unknown to the runner, so they are added to its
    // skipped count: 1 skipped and 2 problems are shown as 3.
    console.summary(settings::formatMessage(settings::LoadLocalizedString(strings::kSummaryMessage),
                                            job.processedCount, job.skippedCount + problems));
    return reporting.failures() + problems == 0 ? kExitOk : kExitFailed;
}

// --dry-run: each picture's plan, settled as the run's claims would settle it.
int runDry(BatchSettings& s, const std::vector<std::string>& shown, const ResultFolders* folders,
           BatchConsole& console, int problems) {
    const engine::BatchJob& job = s.job;
    // One copy of the options for all pictures; the list itself is not needed.
    engine::BatchJob plan = job;
    plan.pictures.clear();
    // One object serves the whole loop, since a later picture may aim at a path that an earlier
    // one has already claimed.
    batch::PlannedClaims claims(job.pictures, job.noClobber != 0);
    int failures = problems;
    console.begin(static_cast<int>(job.pictures.size()));
    for (std::size_t i = 0; i < job.pictures.size(); ++i) {
        const std::string& source = job.pictures[i];
        console.working(i, source);
        const auto start = std::chrono::steady_clock::now();
        if (folders)
            plan.customFolder = folders->folderFor(i);
        PictureOutcome outcome = batch::planPicture(plan, source, shown[i], s.size.percent, console);
        // Must come before the tests below: settling can turn a planned write into a refusal,
        // which then counts as a failure and leaves the source in place.
        claims.settle(i, shown[i], outcome);
        if (outcome.kind == Kind::Written && removesSource(plan) && outcome.written != source &&
            platform::mayRemove(source))
            outcome.removed = shown[i];
        if (outcome.kind == Kind::Failed || outcome.kind == Kind::Refused)
            ++failures;
        console.report(shown[i], outcome, std::chrono::steady_clock::now() - start);
    }
    console.finish();
    return failures == 0 ? kExitOk : kExitFailed;
}

} // namespace

int runBatchCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    BatchTerminal terminal, std::istream* input) {
    const auto line = batch::BatchCommandLine::parse(args);
    switch (line.outcome) {
    case batch::BatchCommandLine::Outcome::Help:
        out << (line.operation ? batch::operationHelp(*line.operation) : batch::generalHelp());
        return kExitOk;
    case batch::BatchCommandLine::Outcome::Version:
        out << batch::versionText();
        return kExitOk;
    case batch::BatchCommandLine::Outcome::UsageError:
        return usageError(err, line.error, line.operation);
    case batch::BatchCommandLine::Outcome::Run:
        break;
    }

    BatchSettings s;
    s.flags = line.flags;
    s.job.operation = line.operation->kind;
    BatchConsole console(out, err, s.flags, terminal.isTerminal, terminal.columns);
    // These values are only the base. The options are applied on top afterwards, so loading must
    // come first or it would overwrite what the user typed.
    if (s.flags.stored) {
        // As the menu's commands do: a user with only an earlier version's
        // settings gets those.
        settings::SettingsMigration(console).checkFull();
        batch::loadStoredValues(s);
    } else {
        batch::loadFirstRunValues(s);
    }
    line.applyTo(s);
    std::string error;
    if (!batch::finishSettings(s, error))
        return usageError(err, error, line.operation);
    // Comes before the option files are checked, so the settings can be listed even when the
    // destination folder or the graphic is missing.
    if (s.flags.printSettings) {
        out << batch::settingsListing(s);
        return kExitOk;
    }
    if (!checkOptionFiles(s, console))
        return kExitFailed;

    std::vector<std::string> files = line.files;
    if (!addListedFiles(s.flags, input, console, files))
        return kExitFailed;
    engine::BatchJob& job = s.job;
    const std::string destination = destinationFolder(job);
    // Subfolders are rebuilt only below a separate destination. Results that stay beside their
    // sources are in the right folder already.
    const bool keepFolders = s.flags.recursive && !s.flags.flat && !destination.empty();
    const batch::BatchInputs inputs = batch::collectInputs(files, s.flags.recursive, keepFolders);
    console.inputProblems(inputs.problems);
    for (const std::string& note : inputs.notes)
        console.note(note);
    const int problems = static_cast<int>(inputs.problems.size());

    // Messages use these names, while the engine gets absolute paths. For "../a.jpg" typed in
    // /home/x/pics, the user reads "../a.jpg" and the job holds "/home/x/a.jpg".
    const std::vector<std::string>& shown = inputs.pictures;
    console.setShownNames(shown);
    // Result paths are printed, so make them independent of the current folder.
    job.pictures.clear();
    for (const std::string& p : inputs.pictures)
        job.pictures.push_back(absolute(p));

    // Leaves before any result folders are set up, as a rename has no destination. runRename
    // handles the dry run itself, so this test must stay ahead of the one for dryRun.
    if (job.operation == OperationKind::Rename)
        return runRename(s, shown, console, problems, console);

    // Lives until the function returns, because the dry run and ReportingProcessor work with a
    // pointer to it. Without kept subfolders the pointer is null and the job's own customFolder
    // applies to all pictures.
    std::optional<ResultFolders> folders;
    if (keepFolders)
        folders.emplace(destination, inputs.subfolders);
    if (s.flags.dryRun)
        return runDry(s, shown, folders ? &*folders : nullptr, console, problems);

    // Stands after the dry run has returned, so that planning doesn't create folders.
    if (folders)
        folders->make();
    auto processor = engine::processorFor(job.operation, console);
    ReportingProcessor reporting(*processor, console, s, shown, folders ? &*folders : nullptr);
    engine::BatchRunner::run(job, reporting, console, nullptr, s.flags.jobs);
    console.finish();
    console.summary(settings::formatMessage(settings::LoadLocalizedString(strings::kSummaryMessage),
                                            job.processedCount, job.skippedCount + problems));
    // Pictures left as they are don't spoil the status; failures, refusals and unusable inputs do.
    return reporting.failures() + problems == 0 ? kExitOk : kExitFailed;
}

} // namespace extension
