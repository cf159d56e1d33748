#pragma once
// Notes about a picture that are worth telling but fail nothing (a colour
// profile dropped for its size): the code that reads the picture adds them,
// the caller that reports the picture takes them. Kept per thread, since a
// picture is worked on by one thread from its read to its report.

#include <string>
#include <vector>

namespace engine {

class PictureNotes {
public:
    /// Adds a note (one line naming its file) for the picture at work.
    static void add(std::string note);
    /// The notes added on this thread since the last call; they are cleared.
    static std::vector<std::string> take();
};

} // namespace engine
