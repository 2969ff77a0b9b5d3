// Small counted and owned objects that count their living instances, for ownership checks.
#pragma once

#include "engine/core/edit_params.h"
#include "engine/core/ref_counter.h"

#include <string>

namespace core_test {

inline int g_nLiving = 0;

// A counted object with a key for sorted arrays.
class CCounted : public DI20::CRefCounter {
public:
    explicit CCounted(int key = 0) : m_nKey(key) { ++g_nLiving; }
    ~CCounted() override { --g_nLiving; }
    int m_nKey;
};

// An owned object deleted through its virtual destructor.
class COwnedBase {
public:
    COwnedBase() { ++g_nLiving; }
    virtual ~COwnedBase() { --g_nLiving; }
};
class COwned : public COwnedBase {
public:
    explicit COwned(int key = 0) : m_nKey(key) { ++g_nLiving; }
    ~COwned() override { --g_nLiving; }
    int m_nKey;
};

// Orders counted objects (or owned records) by key; slots hold pointers.
template <class T>
int32_t CompareByKey(const void* pKey, const void* pItem) {
    const T* a = *static_cast<const T* const*>(pKey);
    const T* b = *static_cast<const T* const*>(pItem);
    return a->m_nKey < b->m_nKey ? -1 : (a->m_nKey > b->m_nKey ? 1 : 0);
}

// A property-protocol object whose array append answers a chosen result.
class CProbe : public DI20::CEditParams {
public:
    explicit CProbe(int32_t addResult = -1) : m_nAddResult(addResult) { ++g_nLiving; }
    ~CProbe() override { --g_nLiving; }
    int32_t GetClassID() override { return 7; }
    DI20::CEditParams* GetObjectPtr() override { return this; }
    int32_t GetParamCount() override { return 0; }
    const char16_t* GetParamName(int32_t) override { return nullptr; }
    int32_t GetParamType(const char16_t*) override { return 0; }
    const char16_t* GetParamCaption(const char16_t* name) override { return name; }
    bool SetParam(const char16_t*, const DI20::CEditParamValue&) override { return false; }
    bool GetParam(const char16_t*, DI20::CEditParamValue&) override { return false; }
    int32_t AddArrayElement(const char16_t*) override { return m_nAddResult; }
    int32_t m_nAddResult;
};

inline std::u16string Text(const DI20::CGString& s) {
    return s.GetText();
}

} // namespace core_test
