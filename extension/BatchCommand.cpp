/*
 * Runs one batch from the command line: the operation is parsed, its processor made, and the job
 * filled from the dialog defaults and then the options, before the runner works through the
 * pictures. Usage errors end with 2 before anything is processed. Result paths and the summary go
 * to out, problems to err.
 */
#include "extension/BatchCommand.h"

#include "engine/BatchRunner.h"
#include "engine/ConvertProcessor.h"
#include "engine/ResizeProcessor.h"
#include "engine/RotateProcessor.h"
#include "extension/BatchCommandLine.h"
#include "extension/BatchDefaults.h"
#include "platform/ui/ConsoleUserInterface.h"
#include "settings/SettingsMigration.h"

#include <filesystem>
#include <memory>
#include <ostream>

namespace extension {

namespace {

std::unique_ptr<engine::PictureProcessor> processorFor(engine::OperationKind op, platform::UserInterface& ui) {
    switch (op) {
    case engine::OperationKind::Resize:
        return std::make_unique<engine::ResizeProcessor>(ui);
    case engine::OperationKind::Rotate:
        return std::make_unique<engine::RotateProcessor>(ui);
    case engine::OperationKind::Convert:
        return std::make_unique<engine::ConvertProcessor>(ui);
    // Null makes the caller report the operation as unavailable and return 2.
    default:
        return nullptr;
    }
}

std::string absolute(const std::string& path) {
    // The error_code form reports failure without throwing; the path is then kept as given.
    std::error_code ec;
    const auto abs = std::filesystem::absolute(path, ec);
    return ec ? path : abs.lexically_normal().string();
}

} // namespace

int runBatchCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    std::string error;
    const auto op = batchOperation(args, error);
    if (!op) {
        err << "quorvix batch: " << error << "\n" << batchUsage();
        return 2;
    }
    // Declared before the processor, which keeps a reference to it and so must be destroyed first.
    platform::ConsoleUserInterface ui;
    auto processor = processorFor(*op, ui);
    if (!processor) {
        err << "quorvix batch: " << engine::commandName(*op) << " is not available in this build\n";
        return 2;
    }

    // As the menu's commands do: a user with only an earlier version's
    // settings gets those, not first-run values.
    settings::SettingsMigration(ui).checkFull();
    engine::BatchJob job;
    job.operation = *op;
    // Defaults are loaded before the options are applied, so a given option overrides the stored
    // value. The operation is set earlier because the option check reads it.
    loadDialogDefaults(job);
    if (!applyBatchOptions(args, job, error)) {
        err << "quorvix batch: " << error << "\n" << batchUsage();
        return 2;
    }
    // Result paths are reported, so make them independent of the current folder.
    for (auto& p : job.pictures)
        p = absolute(p);
    if (!job.customFolder.empty())
        job.customFolder = absolute(job.customFolder);

    engine::NullProgressView progress;
    engine::BatchRunner::run(job, *processor, progress);
    const engine::BatchSummary summary = engine::BatchRunner::summarize(job);
    // Processors replace an entry with its result path, so this list is read after the run.
    for (const std::string& result : job.pictures)
        out << result << "\n";
    if (!summary.errorLog.empty())
        err << summary.errorLog << "\n";
    out << summary.message << std::endl;
    return 0;
}

} // namespace extension
