#pragma once
// Where the code of this library was loaded from, so programs shipped
// beside it (the uploader) are started from there and never looked up in
// PATH.

#include <string>

namespace extension {

class ModuleLocation {
public:
    /// The folder of the file holding this code (libquorvix.so, or a program
    /// linking it statically), absolute, with a trailing "/"; empty when it
    /// cannot be found.
    static std::string folder();
    /// The file holding this code, absolute with links resolved; empty when
    /// it cannot be found.
    static std::string file();
    /// The folder part of `file` with a trailing "/", made absolute against
    /// the current folder; empty for an empty `file`.
    static std::string folderOf(const std::string& file);
};

} // namespace extension
