#pragma once
// The per-picture work of one operation. The runner calls it once per
// picture, strictly one at a time, with the job's leaveUnchanged cleared.

#include "engine/BatchJob.h"

#include <cstddef>

namespace engine {

class PictureProcessor {
public:
    virtual ~PictureProcessor() = default;
    /// Processes job.pictures[index]; true = processed, false = skipped.
    /// Replaces the entry by the picture's result path once it is decided.
    virtual bool processPicture(BatchJob& job, std::size_t index) = 0;
};

} // namespace engine
