#pragma once
// The texts of --help, --version and the manual page quorvix-batch(1), all
// made from the option table, so they say the same.

#include "extension/batch/BatchOptions.h"

#include <string>

namespace extension::batch {

/// `quorvix batch --help`: the operations and the general options.
std::string generalHelp();
/// `quorvix batch OPERATION --help`: that operation's options with the
/// values they take when left out.
std::string operationHelp(const BatchOperation& operation);
/// `--version`.
std::string versionText();
/// The manual page in man(7) markup.
std::string manPage();

/// "Try 'quorvix batch --help' ...", the line after a usage error.
std::string tryHelpLine(const BatchOperation* operation);

} // namespace extension::batch
