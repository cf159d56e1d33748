#pragma once
// Error codes of the imaging library. The numbers are the ones callers
// turn into messages (1 out of memory, 4 cannot write, 5 bad parameter).
// Each failing call records its code as the calling thread's last error.

namespace imaging {

enum class Error : int {
    None = 0,
    OutOfMemory = 1,
    CannotOpen = 2,   ///< the file could not be opened for reading
    ReadFailed = 3,   ///< an I/O error while reading
    WriteFailed = 4,  ///< the destination could not be created or written
    BadParameter = 5, ///< the caller passed an impossible argument
    Corrupt = 6,      ///< the data breaks its format's rules
    Truncated = 7,    ///< the data ends before the picture does
    Unsupported = 8,  ///< a valid variant this library does not read
    TooLarge = 9,     ///< the picture exceeds the size limits
    OverBudget = 10,  ///< decoding it would take more memory than the picture may use (MemoryBudget)
    NoPixels = 11,    ///< the header declares a picture with a side of no pixels
};

/// A short English description of the code.
const char* errorMessage(Error error);

/// The last error recorded on this thread (None when the last call worked).
Error lastError();
/// Records `error` as this thread's last error; the system error stays only
/// for WriteFailed (a writer passing on the failure of its output).
void setLastError(Error error);

/// The errno behind this thread's last error when a system call caused it
/// (EROFS, ENOSPC, EACCES, ...), else 0.
int lastSystemError();
/// Records the errno behind the last error, after setLastError.
void setLastSystemError(int error);

} // namespace imaging
