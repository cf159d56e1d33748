#pragma once
// The thumbnail the upload window shows for the picture being sent.

#include "imaging/Image.h"

#include <optional>
#include <string>

/// A `W` x `H` 24-bit picture: black, with `path`'s picture fitted and
/// centred on it. nullopt when the file cannot be read as a picture (it is
/// still uploaded) or the box is empty. Runs on the upload worker.
std::optional<imaging::Image> MakeThumbnail(const std::string& path, int W, int H);
