#pragma once
// The options of `quorvix batch OPERATION [OPTION VALUE]... FILE...`, read
// into a batch job whose unset options keep the values it came with (the
// ones the operation's dialog would show).

#include "engine/BatchJob.h"

#include <optional>
#include <string>
#include <vector>

namespace extension {

/// The operation named first in `args`, or nullopt (with `error` set).
std::optional<engine::OperationKind> batchOperation(const std::vector<std::string>& args, std::string& error);

/// Applies the options after the operation name to `job` and puts the files
/// into job.pictures. False, with a message in `error`, on a usage error.
bool applyBatchOptions(const std::vector<std::string>& args, engine::BatchJob& job, std::string& error);

/// The usage text of the batch command.
std::string batchUsage();

} // namespace extension
