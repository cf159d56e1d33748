#pragma once
// The per-picture work of one operation. The runner calls it once per
// picture with the job's leaveUnchanged cleared: one at a time, or, for a
// processor that allows it, on several pictures at once, each call on a
// worker's own copy of the job and everything visible kept in picture order
// (engine/PictureOrder.h).

#include "engine/BatchJob.h"

#include <cstddef>

namespace engine {

class PictureProcessor {
public:
    virtual ~PictureProcessor() = default;
    /// Processes job.pictures[index]; true = processed, false = skipped.
    /// Replaces the entry by the picture's result path once it is decided.
    virtual bool processPicture(BatchJob& job, std::size_t index) = 0;
    /// True when processPicture may run for several pictures of `job` at
    /// once: it keeps no state between calls, and no picture reads a file
    /// that an earlier picture of the job may change.
    virtual bool concurrent(const BatchJob& /*job*/) const { return false; }
};

} // namespace engine
