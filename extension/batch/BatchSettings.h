#pragma once
// Everything one `quorvix batch` command line asks for: how the command runs
// (flags) and the job it runs, with the requests that only become job fields
// once each picture's size is known (--percent) or once every option has
// been read (--width alone, --long-edge).

#include "engine/BatchJob.h"
#include "engine/BuildNewNames.h"

#include <optional>
#include <string>
#include <vector>

namespace extension::batch {

/// How the command runs; none of these reach the job.
struct BatchFlags {
    bool help = false;
    bool version = false;
    bool stored = false;        ///< options left out come from the stored settings
    bool printSettings = false; ///< print the effective job and stop
    bool dryRun = false;        ///< report what would be written, touch nothing
    bool quiet = false;         ///< no progress, notes or summary
    bool verbose = false;       ///< one line per picture with its timing
    bool recursive = false;     ///< folders given stand for the pictures inside
    bool print0 = false;        ///< results separated by NUL instead of newline
    bool flat = false;          ///< with recursive: every result straight into the destination
    bool json = false;          ///< one JSON object a picture on standard output
    bool nulNames = false;      ///< names in the lists end with NUL, not newline
    std::vector<std::string> filesFrom; ///< lists of file names to read ("-": standard input)
    int jobs = 0;               ///< pictures worked on at once; 0: one per core
};

/// Resize sizes asked for in ways the job has no fields for.
struct SizeRequest {
    std::optional<int> width;    ///< --width
    std::optional<int> height;   ///< --height
    std::optional<int> longEdge; ///< --long-edge: fit an N x N box
    std::optional<int> percent;  ///< --percent: both sides scaled
    bool preset = false;         ///< --preset was given
};

/// The Rename choices; the job gets the names they compute.
struct RenameRequest {
    std::string mask = "[N]"; ///< what the rename dialog starts with
    engine::RenameCase caseChoice = engine::RenameCase::Unchanged;
    engine::RenameCounter counter;
    bool takenOrder = false; ///< the counter follows the moment each photo was taken
};

/// Which caption options were given: the kind of mark follows from --text
/// or --graphic unless --mark says it.
struct CaptionRequest {
    bool mark = false;
    bool text = false;
    bool graphic = false;
};

struct BatchSettings {
    BatchFlags flags;
    engine::BatchJob job;
    SizeRequest size;
    RenameRequest rename;
    CaptionRequest caption;
    bool cropRect = false; ///< --rect was given
};

/// Turns the requests into job fields once every option is in: --width or
/// --height alone, --long-edge and --percent into a custom size with the
/// proportions kept, the caption's mark kind from --text or --graphic.
/// False, with the reason in `error`, for requests that contradict each
/// other or lack a part (crop without --rect).
bool finishSettings(BatchSettings& settings, std::string& error);

/// The custom box --percent gives a picture of width x height: each side
/// scaled and rounded, at least 1.
void setPercentBox(engine::BatchJob& job, int percent, int width, int height);

/// The job as `name=value` lines: the operation, the output fields it
/// writes with and its own fields, under the job's field names; colours as
/// #RRGGBB.
std::string settingsListing(const BatchSettings& settings);

} // namespace extension::batch
