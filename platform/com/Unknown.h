#pragma once
// The root of every COM-style interface: reference counting and interface
// discovery. Objects delete themselves when their last reference goes.

#include "platform/com/Guid.h"
#include "platform/com/HResult.h"

#include <atomic>
#include <cstdint>
#include <utility>

namespace platform {

// {00000000-0000-0000-C000-000000000046}
inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
// {00000001-0000-0000-C000-000000000046}
inline constexpr IID IID_IClassFactory{0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class IUnknown {
public:
    /// On success stores an added reference in *object; otherwise nulls it.
    virtual HRESULT QueryInterface(const IID& iid, void** object) noexcept = 0;
    virtual std::uint32_t AddRef() noexcept = 0;
    virtual std::uint32_t Release() noexcept = 0;

protected:
    ~IUnknown() = default;
};

class IClassFactory : public IUnknown {
public:
    virtual HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) noexcept = 0;
    virtual HRESULT LockServer(bool lock) noexcept = 0;

protected:
    ~IClassFactory() = default;
};

/// Thread-safe reference count for an implementation class; the object is
/// deleted by Release when the count reaches zero.
class RefCount {
public:
    std::uint32_t add() noexcept { return ++count_; }
    /// Returns the count after the release.
    std::uint32_t release() noexcept { return --count_; }
    std::uint32_t value() const noexcept { return count_.load(); }

private:
    std::atomic<std::uint32_t> count_{1};
};

/// Owning smart pointer for interfaces: releases on destruction.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    /// Takes over a reference the caller already holds.
    explicit ComPtr(T* p) noexcept : p_(p) {}
    ComPtr(const ComPtr& o) noexcept : p_(o.p_) {
        if (p_)
            p_->AddRef();
    }
    ComPtr(ComPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ComPtr& operator=(ComPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~ComPtr() {
        if (p_)
            p_->Release();
    }
    T* get() const noexcept { return p_; }
    T* operator->() const noexcept { return p_; }
    explicit operator bool() const noexcept { return p_ != nullptr; }
    /// For out-parameters: releases what is held and exposes the slot.
    void** put() noexcept {
        reset();
        return reinterpret_cast<void**>(&p_);
    }
    void reset() noexcept {
        if (p_)
            std::exchange(p_, nullptr)->Release();
    }

private:
    T* p_ = nullptr;
};

} // namespace platform
