// plat::TDevicePtr: the owner of one reference to a device object (the object, the device, a
// texture, surface, vertex buffer or declaration, an effect or a D3DX buffer). It releases that
// reference when it is destroyed, reset, cleared or moved over, so a function that makes several
// objects can return early on any step without leaking one or releasing one twice. It moves and
// never copies; a second reference is taken by hand (AddRef) and given to another holder.
#pragma once

#include <cstddef>

namespace plat {

template <class T>
class TDevicePtr {
public:
    TDevicePtr() = default;
    // Takes over a reference the caller owns (what a Create call or a getter answered).
    explicit TDevicePtr(T* p) : m_p(p) {}
    TDevicePtr(TDevicePtr&& other) noexcept : m_p(other.Detach()) {}
    TDevicePtr(const TDevicePtr&) = delete;
    TDevicePtr& operator=(const TDevicePtr&) = delete;
    ~TDevicePtr() { Reset(); }

    TDevicePtr& operator=(TDevicePtr&& other) noexcept {
        if (this != &other) Reset(other.Detach());
        return *this;
    }
    TDevicePtr& operator=(std::nullptr_t) {
        Reset();
        return *this;
    }

    // Releases what is held and takes over p (a reference the caller owns, or null).
    void Reset(T* p = nullptr) {
        T* old = m_p;
        m_p = p;
        if (old) old->Release();
    }

    // The slot a creating call writes its new reference into; what was held is released first.
    T** Out() {
        Reset();
        return &m_p;
    }

    // Hands the held reference to the caller; the pointer becomes empty.
    T* Detach() {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }

    T* Get() const { return m_p; }
    // Reads as the pointer it holds, borrowed, so it is passed to the device's calls and compared
    // like a plain pointer.
    operator T*() const { return m_p; }
    T* operator->() const { return m_p; }

private:
    T* m_p = nullptr;
};

} // namespace plat
