#pragma once
// The exported entry points of libquorvix.so (C linkage).

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

extern "C" {
platform::HRESULT DllCanUnloadNow() noexcept;
platform::HRESULT DllGetClassObject(const platform::CLSID* clsid, const platform::IID* iid, void** object) noexcept;
platform::HRESULT DllRegisterServer() noexcept;
platform::HRESULT DllUnregisterServer() noexcept;
/// Runs `quorvix batch` with the arguments after "batch"; the exit status.
int QuorvixRunBatch(int argc, const char* const* argv) noexcept;
}
