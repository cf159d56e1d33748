#include "extension/batch/BatchDefaults.h"

#include "dialogs/models/CaptionOptions.h"
#include "dialogs/models/ConvertOptions.h"
#include "dialogs/models/CropOptions.h"
#include "dialogs/models/EffectsOptions.h"
#include "dialogs/models/OutputOptions.h"
#include "dialogs/models/RenameOptions.h"
#include "dialogs/models/ResizeOptions.h"
#include "dialogs/models/RotateOptions.h"
#include "dialogs/models/StripOptions.h"
#include "settings/DefaultOutputFolder.h"

namespace extension::batch {

namespace {

using engine::BatchJob;
using engine::OperationKind;

// The first-run output choices of the dialogs that have no option model
// here: quality "High", the default output folder, the suffixed name.
void firstRunOutput(BatchJob& job) {
    job.jpegQuality = 75;
    job.sameAsSource = 0;
    job.customFolder = settings::DefaultOutputFolderPath();
    job.addSuffix = 1;
}

template <class Options> void applyFirstRun(BatchJob& job) {
    Options options;
    options.output.customFolder = settings::DefaultOutputFolderPath();
    options.applyTo(job);
}

// Without a settings root the first-run values stay, and the default
// output folder is named but not created.
template <class Options> void applyStored(BatchJob& job) {
    Options options;
    if (options.load())
        options.applyTo(job);
}

// The Effects dialog reads the effect and the output options when it opens;
// each effect's panel reads its own stored value.
void applyStoredEffects(BatchJob& job) {
    dialogs::EffectsOptions options;
    if (!options.load())
        return;
    options.channelMask = dialogs::EffectsOptions::storedChannelMask();
    options.mainColour = dialogs::EffectsOptions::storedMainColour();
    options.flipOption = dialogs::EffectsOptions::storedFlipOption();
    options.applyTo(job);
}

// The crop window's output strip: its suffix switch is the job's own.
void applyCropOutput(const dialogs::OutputOptions& output, BatchJob& job) {
    output.applyTo(job, false);
    job.cropAddSuffix = output.addSuffix;
}

} // namespace

void loadFirstRunValues(BatchSettings& settings) {
    BatchJob& job = settings.job;
    const OperationKind op = job.operation;
    job = BatchJob{};
    job.operation = op;
    settings.rename = RenameRequest{};
    switch (op) {
    case OperationKind::Resize:
        applyFirstRun<dialogs::ResizeOptions>(job);
        break;
    case OperationKind::Rotate:
        applyFirstRun<dialogs::RotateOptions>(job);
        break;
    case OperationKind::Convert:
        applyFirstRun<dialogs::ConvertOptions>(job);
        break;
    case OperationKind::CaptionFrame:
        // A text mark "Copyright YYYY Sample Text" in Arial bold 22, orange,
        // at the bottom right 25/25 from the edges; graphic opacity 50; both
        // rings off (black inner, blue outer, 10 pixels).
        job.caption = engine::CaptionSettings{};
        job.caption.text = "Copyright YYYY Sample Text";
        firstRunOutput(job);
        break;
    case OperationKind::Effects:
        // Grayscale; invert all three channels; sepia towards orange; flip
        // left to right ("Flip vertical").
        job.effects = engine::EffectSettings{};
        firstRunOutput(job);
        break;
    case OperationKind::Crop: {
        dialogs::CropOptions options;
        options.output.customFolder = settings::DefaultOutputFolderPath();
        applyCropOutput(options.output, job);
        break;
    }
    case OperationKind::Rename:
        // "[N]", case unchanged, three digits, start 1, step 1.
        break;
    case OperationKind::Strip:
        applyFirstRun<dialogs::StripOptions>(job);
        break;
    }
}

void loadStoredValues(BatchSettings& settings) {
    loadFirstRunValues(settings);
    BatchJob& job = settings.job;
    switch (job.operation) {
    case OperationKind::Resize:
        applyStored<dialogs::ResizeOptions>(job);
        break;
    case OperationKind::Rotate:
        applyStored<dialogs::RotateOptions>(job);
        break;
    case OperationKind::Convert:
        applyStored<dialogs::ConvertOptions>(job);
        break;
    case OperationKind::CaptionFrame:
        applyStored<dialogs::CaptionOptions>(job);
        break;
    case OperationKind::Effects:
        applyStoredEffects(job);
        break;
    case OperationKind::Crop: {
        dialogs::CropOptions options;
        options.load();
        applyCropOutput(options.output, job);
        break;
    }
    case OperationKind::Rename: {
        dialogs::RenameOptions options;
        options.load();
        // The dialog always opens with the case "Unchanged".
        if (options.digitsIndex >= 0 && options.digitsIndex < dialogs::kDigitChoices)
            settings.rename.counter.digits = options.digitsIndex + 1;
        settings.rename.counter.start = std::to_string(options.start);
        settings.rename.counter.step = std::to_string(options.step);
        settings.rename.takenOrder = options.orderTaken != 0;
        break;
    }
    case OperationKind::Strip:
        applyStored<dialogs::StripOptions>(job);
        break;
    }
}

} // namespace extension::batch
