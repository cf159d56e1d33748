#pragma once
// `tessaport --set-credentials` and `--forget-credentials`: the
// installation's API key and secret go into the protected store, read from
// standard input so that they never appear in a command line, a settings
// file or the terminal's echo.

#include <cstdio>

namespace tessaport {

class TokenStore;

class CredentialsCommand {
public:
    /// Reads the key (first line) and the secret (second line) from `in`;
    /// on a terminal it asks for each on `prompts` and does not echo the
    /// secret. Checks both formats and keeps them in `store`. The exit
    /// status: 0 kept, 1 refused or not kept; what went wrong goes to
    /// `messages`, never with the secret.
    static int Set(std::FILE* in, std::FILE* prompts, std::FILE* messages, TokenStore& store);
    /// Deletes the stored key and secret; 0 when they are gone.
    static int Forget(std::FILE* messages, TokenStore& store);
};

} // namespace tessaport
