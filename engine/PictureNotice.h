#pragma once
// Something the user should know about a picture that was processed (an
// original that could not be kept in the Trash), kept for the summary's
// details and the command line's messages.

#include <string>

namespace engine {

struct PictureNotice {
    std::string picture; ///< the picture's path as the batch was given it
    std::string text;    ///< what happened, in the user's language
};

} // namespace engine
