// Reference counting, the root of almost every engine object.
//
// Ownership rule: a new object starts with one reference, held by its creator. Whoever stores a
// pointer to a counted object adds a reference and releases it when the pointer is dropped or
// overwritten; a getter that hands out an object adds a reference for the caller, who releases it.
// Naming: Get... hands out a new reference (the caller releases it, or adopts it into a TRefPtr);
// Peek... lends the pointer (no reference changes hands). An object holds what it keeps in TRefPtr
// members, and a long function what it must keep alive in TRefPtr locals.
// Counts are plain integers: counted objects belong to the main thread.
#pragma once

#include <cstddef>
#include <cstdint>

namespace DI20 {

class CRefCounter {
public:
    CRefCounter() = default;
    CRefCounter(const CRefCounter&) = delete;
    CRefCounter& operator=(const CRefCounter&) = delete;

    // Adds one reference; answers the new count.
    int32_t AddRef() { return ++m_nRefCount; }

    // Drops one reference; at 0 or below the object is destroyed through its virtual destructor.
    // Answers the new count (the object is gone when it is 0 or below).
    int32_t Release();

    int32_t GetRefCount() const { return m_nRefCount; }

protected:
    // Counted objects are destroyed by Release only.
    virtual ~CRefCounter();

private:
    int32_t m_nRefCount = 1;
};

// Stores p in a held slot: adds a reference to p (null allowed), then releases what the slot held.
template <class T>
void AssignRef(T*& slot, T* p) {
    if (p) p->AddRef();
    T* old = slot;
    slot = p;
    if (old) old->Release();
}

// Releases what the slot holds and clears it.
template <class T>
void ReleaseRef(T*& slot) {
    T* old = slot;
    slot = nullptr;
    if (old) old->Release();
}

// p with a new reference for the caller (null allowed): what a Get accessor over a borrowed
// pointer answers.
template <class T>
T* NewRef(T* p) {
    if (p) p->AddRef();
    return p;
}

// A small intrusive pointer for holders that prefer ownership in the type: copying adds a
// reference, destruction releases one.
template <class T>
class TRefPtr {
public:
    TRefPtr() = default;
    TRefPtr(std::nullptr_t) {}
    // Holds p with a new reference.
    explicit TRefPtr(T* p) : m_p(p) {
        if (m_p) m_p->AddRef();
    }
    TRefPtr(const TRefPtr& other) : TRefPtr(other.m_p) {}
    TRefPtr(TRefPtr&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    ~TRefPtr() { ReleaseRef(m_p); }

    TRefPtr& operator=(const TRefPtr& other) {
        AssignRef(m_p, other.m_p);
        return *this;
    }
    TRefPtr& operator=(TRefPtr&& other) noexcept {
        if (this != &other) {
            T* old = m_p;
            m_p = other.m_p;
            other.m_p = nullptr;
            if (old) old->Release();
        }
        return *this;
    }

    // Takes over a reference the caller already owns (a new object, a getter's result).
    static TRefPtr Adopt(T* p) {
        TRefPtr r;
        r.m_p = p;
        return r;
    }
    // A holder owns its reference already: adopting it would release that reference twice (move
    // the holder, or take NewRef() for a second one).
    template <class U>
    static TRefPtr Adopt(const TRefPtr<U>&) = delete;

    // Holds p with a new reference (null allowed), releasing what was held.
    void Reset(T* p = nullptr) { AssignRef(m_p, p); }

    // Hands the held reference to the caller; the pointer becomes empty.
    T* Detach() {
        T* p = m_p;
        m_p = nullptr;
        return p;
    }

    T* Get() const { return m_p; }
    // Reads as the pointer it holds, borrowed (no reference changes hands), so a member holder is
    // passed on, compared and returned by a Peek accessor like a plain pointer.
    operator T*() const { return m_p; }
    T* operator->() const { return m_p; }
    // A new reference for the caller (what a Get accessor answers), or null.
    T* NewRef() const {
        if (m_p) m_p->AddRef();
        return m_p;
    }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

} // namespace DI20
