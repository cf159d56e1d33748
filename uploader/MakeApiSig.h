#pragma once
// The request signature of the photo service.

#include <string>
#include <string_view>

/// The lowercase hexadecimal MD5 digest of `source` (UTF-8 bytes, no
/// terminator): 32 characters. Stateless; callable from any thread.
std::string MakeApiSig(std::string_view source);
