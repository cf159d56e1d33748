#include "extension/batch/BatchCommand.h"

#include "engine/BatchRunner.h"
#include "engine/BuildNewNames.h"
#include "engine/CFileManager.h"
#include "engine/CaptionProcessor.h"
#include "engine/ConvertProcessor.h"
#include "engine/CropProcessor.h"
#include "engine/EffectsProcessor.h"
#include "engine/OutputNaming.h"
#include "engine/PictureNotes.h"
#include "engine/PictureOrder.h"
#include "engine/RenameProcessor.h"
#include "engine/ResizeProcessor.h"
#include "engine/RotateProcessor.h"
#include "extension/batch/BatchCommandLine.h"
#include "extension/batch/BatchConsole.h"
#include "extension/batch/BatchDefaults.h"
#include "extension/batch/BatchHelp.h"
#include "extension/batch/BatchInputs.h"
#include "extension/batch/BatchPlan.h"
#include "imaging/FormatCode.h"
#include "settings/DefaultOutputFolder.h"
#include "settings/LoadLocalizedString.h"
#include "settings/MessageFormat.h"
#include "settings/SettingsMigration.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <ostream>

namespace extension {

namespace {

using batch::BatchConsole;
using batch::BatchSettings;
using batch::PictureOutcome;
using engine::OperationKind;
using Kind = PictureOutcome::Kind;
namespace strings = settings::strings;
namespace fs = std::filesystem;

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

std::string message(strings::StringId id, std::initializer_list<std::string_view> args) {
    return settings::formatMessage(settings::LoadLocalizedString(id), args);
}

std::string absolute(const std::string& path) {
    std::error_code ec;
    const auto abs = fs::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

std::unique_ptr<engine::PictureProcessor> processorFor(OperationKind op, platform::UserInterface& ui) {
    switch (op) {
    case OperationKind::Resize:
        return std::make_unique<engine::ResizeProcessor>(ui);
    case OperationKind::Rotate:
        return std::make_unique<engine::RotateProcessor>(ui);
    case OperationKind::Convert:
        return std::make_unique<engine::ConvertProcessor>(ui);
    case OperationKind::Effects:
        return std::make_unique<engine::EffectsProcessor>(ui);
    case OperationKind::CaptionFrame:
        return std::make_unique<engine::CaptionProcessor>(ui);
    case OperationKind::Crop:
        return std::make_unique<engine::CropProcessor>(ui);
    case OperationKind::Rename:
        return std::make_unique<engine::RenameProcessor>(ui);
    }
    return nullptr;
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
    default:
        return strings::kBatchSameFormat;
    }
}

// Runs the real processor on each picture and tells the console what became
// of it: written, left as it is by the operation's rule (the processors
// copy such a picture unchanged into the destination, and only then), or
// failed, with the processor's message or one said here for the failures
// the processors leave silent.
class ReportingProcessor final : public engine::PictureProcessor {
public:
    ReportingProcessor(engine::PictureProcessor& inner, BatchConsole& console, const BatchSettings& settings,
                       const std::vector<std::string>& shown)
        : inner_(inner), console_(console), settings_(settings), shown_(shown) {}

    bool processPicture(engine::BatchJob& job, std::size_t index) override {
        const std::string source = job.pictures[index];
        const std::string& shown = shown_[index];
        const auto start = std::chrono::steady_clock::now();
        if (settings_.size.percent) {
            const auto size = batch::pictureSize(source);
            batch::setPercentBox(job, *settings_.size.percent, size ? size->first : 1,
                                 size ? size->second : 1);
        }
        const std::size_t logged = job.errorLog.size();
        const std::size_t copies = engine::unchangedCopiesOnThisThread();

        (void)engine::PictureNotes::take();
        const bool done = inner_.processPicture(job, index);
        const std::vector<std::string> notes = engine::PictureNotes::take();

        const bool copied = engine::unchangedCopiesOnThisThread() > copies;
        // The report is output too: in picture order, whoever did the work.
        engine::runInPictureOrder([&] {
            for (const std::string& note : notes)
                console_.note(note);
            PictureOutcome outcome = classify(job, index, source, shown, done, logged, copied);
            if (outcome.kind == Kind::Failed)
                ++failures_;
            console_.report(shown, outcome, std::chrono::steady_clock::now() - start);
        });
        return done;
    }

    bool concurrent(const engine::BatchJob& job) const override { return inner_.concurrent(job); }

    int failures() const { return failures_; }

private:
    PictureOutcome classify(const engine::BatchJob& job, std::size_t index, const std::string& source,
                            const std::string& shown, bool done, std::size_t logged, bool copied) const {
        const std::string& entry = job.pictures[index];
        if (done)
            return {Kind::Written, entry, {}};
        if (console_.messagesShownForPicture() > 0)
            return {Kind::Failed, {}, {}};
        if (job.errorLog.size() > logged) {
            // "\r\n", the result path, " : ", the writer's text.
            std::string text = batch::BatchConsole::oneLine(job.errorLog.substr(logged));
            const std::string lead = entry + " : ";
            if (text.compare(0, lead.size(), lead) == 0)
                text.erase(0, lead.size());
            return {Kind::Failed, {}, message(strings::kBatchWriteFailed, {entry, text})};
        }
        const OperationKind op = job.operation;
        if (copied &&
            (op == OperationKind::Resize || op == OperationKind::Rotate || op == OperationKind::Convert)) {
            std::error_code ec;
            if (entry != source && !fs::exists(entry, ec))
                return {Kind::Failed, {}, message(strings::kBatchCopyFailed, {shown, entry})};
            return {Kind::LeftAsItIs, entry == source ? std::string() : entry,
                    message(leftAsItIsNote(op), {shown})};
        }
        if (copied && op == OperationKind::CaptionFrame)
            return {Kind::Failed, {}, message(strings::kBatchGraphicFailed, {shown, entry})};
        return {Kind::Failed, {}, silentFailure(job, source, shown)};
    }

    engine::PictureProcessor& inner_;
    BatchConsole& console_;
    const BatchSettings& settings_;
    const std::vector<std::string>& shown_;
    int failures_ = 0;
};

int usageError(std::ostream& err, const std::string& text, const batch::BatchOperation* op) {
    err << "quorvix batch: " << BatchConsole::oneLine(text) << '\n' << batch::tryHelpLine(op);
    return kExitUsage;
}

// A file an option names that cannot be used: the option, the file and why.
bool checkOptionFiles(BatchSettings& s, BatchConsole& console) {
    engine::BatchJob& job = s.job;
    // Resize and Crop choose the folder by sameAsSource, the others by
    // whether there is one.
    const bool bySwitch = job.operation == OperationKind::Resize || job.operation == OperationKind::Crop;
    const bool customFolder = !job.customFolder.empty() && (!bySwitch || !job.sameAsSource);
    if (customFolder && job.operation != OperationKind::Rename) {
        std::error_code ec;
        // The default output folder is made on first use, as the dialogs do,
        // with the pictures folder when an account has none yet.
        if (job.customFolder == settings::DefaultOutputFolderPath() && !s.flags.dryRun)
            fs::create_directories(job.customFolder, ec);
        const bool folder = fs::is_directory(job.customFolder, ec);
        const bool dryRunDefault = s.flags.dryRun && job.customFolder == settings::DefaultOutputFolderPath();
        if (!folder && !dryRunDefault) {
            const std::string reason =
                fs::exists(job.customFolder, ec) ? std::strerror(ENOTDIR) : std::strerror(ENOENT);
            console.error(message(strings::kBatchOptionFile, {"--dest", job.customFolder, reason}));
            return false;
        }
        job.customFolder = absolute(job.customFolder);
    }
    const engine::CaptionSettings& c = job.caption;
    if (job.operation == OperationKind::CaptionFrame && c.markEnabled && c.markKind != engine::kMarkText) {
        // The same checks as the pictures get, named after the option.
        const batch::BatchInputs graphic = batch::collectInputs({c.graphicPath}, false);
        if (!graphic.problems.empty()) {
            console.error("--graphic: " + graphic.problems.front());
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
    const engine::NewNames names =
        engine::BuildNewNames(job.pictures, s.rename.mask, s.rename.caseChoice, s.rename.counter);
    explainRefusals(names, shown, console);
    const auto line = [&](std::size_t i) {
        const std::string& name = names.names[i];
        const bool refused = name.rfind(engine::renameErrorName(), 0) == 0;
        const std::string folder = engine::splitPath(shown[i]).folder;
        return message(strings::kBatchResultLine, {shown[i], refused ? name : folder + name});
    };
    if (s.flags.dryRun) {
        for (std::size_t i = 0; i < names.names.size(); ++i)
            console.result(line(i));
        return names.accepted && problems == 0 ? kExitOk : kExitFailed;
    }
    if (!names.accepted) {
        for (std::size_t i = 0; i < names.names.size(); ++i)
            console.error(line(i));
        console.error(settings::LoadLocalizedString(strings::kBatchNamesRefused));
        return kExitFailed;
    }
    job.newNames = names.names;
    auto processor = processorFor(OperationKind::Rename, ui);
    ReportingProcessor reporting(*processor, console, s, shown);
    engine::BatchRunner::run(job, reporting, console, nullptr, s.flags.jobs);
    console.finish();
    console.summary(settings::formatMessage(settings::LoadLocalizedString(strings::kSummaryMessage),
                                            job.processedCount, job.skippedCount + problems));
    return reporting.failures() + problems == 0 ? kExitOk : kExitFailed;
}

} // namespace

int runBatchCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                    BatchTerminal terminal) {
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
    if (s.flags.printSettings) {
        out << batch::settingsListing(s);
        return kExitOk;
    }
    if (!checkOptionFiles(s, console))
        return kExitFailed;

    const batch::BatchInputs inputs = batch::collectInputs(line.files, s.flags.recursive);
    for (const std::string& problem : inputs.problems)
        console.error(problem);
    for (const std::string& note : inputs.notes)
        console.note(note);
    const int problems = static_cast<int>(inputs.problems.size());

    engine::BatchJob& job = s.job;
    const std::vector<std::string>& shown = inputs.pictures;
    console.setShownNames(shown);
    // Result paths are printed, so make them independent of the current folder.
    job.pictures.clear();
    for (const std::string& p : inputs.pictures)
        job.pictures.push_back(absolute(p));

    if (job.operation == OperationKind::Rename)
        return runRename(s, shown, console, problems, console);

    if (s.flags.dryRun) {
        int failures = problems;
        console.begin(static_cast<int>(job.pictures.size()));
        for (std::size_t i = 0; i < job.pictures.size(); ++i) {
            console.working(i, job.pictures[i]);
            const auto start = std::chrono::steady_clock::now();
            const PictureOutcome outcome =
                batch::planPicture(job, job.pictures[i], shown[i], s.size.percent, console);
            if (outcome.kind == Kind::Failed)
                ++failures;
            console.report(shown[i], outcome, std::chrono::steady_clock::now() - start);
        }
        console.finish();
        return failures == 0 ? kExitOk : kExitFailed;
    }

    auto processor = processorFor(job.operation, console);
    ReportingProcessor reporting(*processor, console, s, shown);
    engine::BatchRunner::run(job, reporting, console, nullptr, s.flags.jobs);
    console.finish();
    console.summary(settings::formatMessage(settings::LoadLocalizedString(strings::kSummaryMessage),
                                            job.processedCount, job.skippedCount + problems));
    return reporting.failures() + problems == 0 ? kExitOk : kExitFailed;
}

} // namespace extension
