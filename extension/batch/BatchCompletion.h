#pragma once
// Shell completion for `quorvix`, written from the option table of
// `quorvix batch` (the same table --help and the manual page come from):
// the commands, the operations, each operation's options, their values
// (words, folders or files) and the pictures. One script a shell, installed
// where each shell looks.

#include <string>

namespace extension::batch {

/// For bash-completion: share/bash-completion/completions/quorvix.
std::string bashCompletion();
/// For zsh: share/zsh/site-functions/_quorvix.
std::string zshCompletion();
/// For fish: share/fish/vendor_completions.d/quorvix.fish.
std::string fishCompletion();

} // namespace extension::batch
