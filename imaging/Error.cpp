#include "imaging/Error.h"

namespace imaging {

namespace {
thread_local Error tlsLastError = Error::None;
thread_local int tlsLastSystemError = 0;
}

const char* errorMessage(Error error) {
    switch (error) {
    case Error::None:
        return "no error";
    case Error::OutOfMemory:
        return "out of memory";
    case Error::CannotOpen:
        return "cannot open the file";
    case Error::ReadFailed:
        return "cannot read the file";
    case Error::WriteFailed:
        return "cannot write the file";
    case Error::BadParameter:
        return "bad parameter";
    case Error::Corrupt:
        return "corrupt picture data";
    case Error::Truncated:
        return "truncated picture data";
    case Error::Unsupported:
        return "unsupported picture variant";
    case Error::TooLarge:
        return "picture too large";
    case Error::OverBudget:
        return "picture needs more memory than allowed";
    case Error::NoPixels:
        return "picture has no pixels";
    }
    return "unknown error";
}

Error lastError() { return tlsLastError; }

void setLastError(Error error) {
    // A writer that reports the failure of the write it was given keeps the
    // system's reason for it; any other error has none of its own.
    if (error != Error::WriteFailed)
        tlsLastSystemError = 0;
    tlsLastError = error;
}

int lastSystemError() { return tlsLastSystemError; }

void setLastSystemError(int error) { tlsLastSystemError = error; }

} // namespace imaging
