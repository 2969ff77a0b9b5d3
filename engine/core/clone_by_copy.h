// The Clone of a class whose copy is a default-made object of the same class filled by its
// CopyFrom.
#pragma once

namespace DI20 {

// A new T that took source's fields through CopyFrom; the caller owns it.
template <class T>
T* CloneByCopyFrom(T* source) {
    T* copy = new T;
    copy->CopyFrom(source);
    return copy;
}

} // namespace DI20
