/*
 * Checks reference counting on test objects: AddRef and Release counts, AssignRef and ReleaseRef
 * on a raw slot, and TRefPtr's adopt, copy, move, reset and detach. Tests that watch g_nLiving set
 * it to zero first, so it counts only the objects that test created and has not yet destroyed. The
 * CEditParamValue tests cover a fresh record, the reference a record holds for its object, a
 * file-name filter kept unit for unit with its NULs, and the type code each setter stores. The
 * last tests check that AddArrayElementOfKind returns AddArrayElement's result and that the other
 * CEditParams defaults give neutral answers.
 */
#include "engine/core/edit_params.h"
#include "engine/core/ref_counter.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace DI20;
using core_test::CCounted;
using core_test::CProbe;
using core_test::g_nLiving;

TEST(RefCounter, CreateThenReleaseDestroys) {
    g_nLiving = 0;
    auto* p = new CCounted;
    EXPECT_EQ(p->GetRefCount(), 1);
    // A new object starts at one reference, so the first Release returns 0 and destroys it.
    EXPECT_EQ(p->Release(), 0);
    EXPECT_EQ(g_nLiving, 0);
}

TEST(RefCounter, AddRefThenTwoReleasesDestroyAtTheSecond) {
    g_nLiving = 0;
    auto* p = new CCounted;
    EXPECT_EQ(p->AddRef(), 2);
    EXPECT_EQ(p->Release(), 1);
    EXPECT_EQ(g_nLiving, 1);
    EXPECT_EQ(p->Release(), 0);
    EXPECT_EQ(g_nLiving, 0);
}

TEST(RefCounter, AssignRefHoldsTheNewAndReleasesTheOld) {
    g_nLiving = 0;
    auto* a = new CCounted;
    auto* b = new CCounted;
    CCounted* slot = nullptr;
    AssignRef(slot, a);
    EXPECT_EQ(a->GetRefCount(), 2);
    // AssignRef leaves the count alone when the slot already holds that object.
    AssignRef(slot, a); // the same object again stays held once
    EXPECT_EQ(a->GetRefCount(), 2);
    AssignRef(slot, b);
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 2);
    a->Release();
    b->Release();
    EXPECT_EQ(g_nLiving, 1); // the slot still holds b
    ReleaseRef(slot);
    EXPECT_EQ(slot, nullptr);
    EXPECT_EQ(g_nLiving, 0);
}

TEST(RefCounter, RefPtrOwnsExactlyItsReferences) {
    g_nLiving = 0;
    {
        // Adopt takes over the new object's first reference without adding one.
        auto adopted = TRefPtr<CCounted>::Adopt(new CCounted);
        EXPECT_EQ(adopted->GetRefCount(), 1);
        TRefPtr<CCounted> copy = adopted;
        EXPECT_EQ(adopted->GetRefCount(), 2);
        // A move transfers the reference, leaving copy empty and the count at 2.
        TRefPtr<CCounted> moved = std::move(copy);
        EXPECT_FALSE(copy);
        EXPECT_EQ(adopted->GetRefCount(), 2);
        moved.Reset();
        EXPECT_EQ(adopted->GetRefCount(), 1);
        // Detach hands the reference to raw without releasing it, so the object stays alive with
        // count 1.
        CCounted* raw = adopted.Detach();
        EXPECT_EQ(g_nLiving, 1);
        TRefPtr<CCounted> held(raw); // adds one: two now
        EXPECT_EQ(raw->GetRefCount(), 2);
        // Drops the detached reference; held's reference goes at the end of the scope and destroys
        // the object.
        raw->Release();
    }
    EXPECT_EQ(g_nLiving, 0);
}

TEST(EditParamValue, NewRecordIsEmptyWithAnAllZeroMatrix) {
    CEditParamValue v;
    EXPECT_EQ(v.m_nType, EPT_NONE);
    // A new record's matrix is all zeros, not the identity.
    for (float e : v.m_mValue.m)
        EXPECT_EQ(e, 0.0f);
    EXPECT_EQ(v.GetObject(), nullptr);
    EXPECT_EQ(v.m_strValue.GetBuffer(), nullptr);
    EXPECT_EQ(v.m_pStringList, nullptr);
}

TEST(EditParamValue, ObjectReferencesFollowTheOwnershipRule) {
    g_nLiving = 0;
    auto* a = new CProbe;
    auto* b = new CProbe;
    {
        CEditParamValue v;
        v.SetObject(a);
        EXPECT_EQ(v.m_nType, EPT_OBJECT);
        EXPECT_EQ(a->GetRefCount(), 2);
        v.SetObject(a); // already held: still one reference
        EXPECT_EQ(a->GetRefCount(), 2);
        // GetObject returns a reference of its own, raising 2 to 3 until the caller releases it.
        CEditParams* got = v.GetObject();
        EXPECT_EQ(got, a);
        EXPECT_EQ(a->GetRefCount(), 3);
        got->Release();
        v.SetObject(b); // releases a
        EXPECT_EQ(a->GetRefCount(), 1);
        b->Release(); // the record now holds b's last reference
        EXPECT_EQ(g_nLiving, 2);
    } // destroying the record destroys b
    EXPECT_EQ(g_nLiving, 1);
    {
        CEditParamValue v;
        v.SetObject(a);
        v.SetObject(nullptr);
        // Setting null drops the reference but keeps the type EPT_OBJECT.
        EXPECT_EQ(v.m_nType, EPT_OBJECT);
        EXPECT_EQ(v.GetObject(), nullptr);
        EXPECT_EQ(a->GetRefCount(), 1);
    }
    a->Release();
    EXPECT_EQ(g_nLiving, 0);
}

TEST(EditParamValue, FileNameKeepsTheFilterUnitsWithTheirNuls) {
    // "Image files (*.jpg, *.png)", "*.jpg;*.png", "All files *.*", "*.*", then the closing NUL.
    static const char16_t filter[] = u"Image files (*.jpg, *.png)\0*.jpg;*.png\0All files *.*\0*.*\0";
    // 116 bytes make 58 UTF-16 units, the closing NUL included.
    static_assert(sizeof(filter) == 116);
    // Two spare zero bytes let the 117-byte case read inside the array.
    char bytes[118] = {};
    std::memcpy(bytes, filter, sizeof(filter));
    // The test expects an odd trailing byte to add no unit, so both counts give 58 units, and a
    // NUL still follows them at index 58.
    for (int byteCount : {116, 117}) {
        CEditParamValue v;
        v.SetFileName(u"pic.png", bytes, byteCount);
        EXPECT_EQ(v.m_nType, EPT_FILE_NAME);
        EXPECT_EQ(core_test::Text(v.m_strValue), u"pic.png");
        ASSERT_EQ(v.m_strFilter.GetLength(), 58) << byteCount;
        EXPECT_EQ(std::memcmp(v.m_strFilter.GetBuffer(), filter, 116), 0);
        EXPECT_EQ(v.m_strFilter.GetBuffer()[58], 0);
    }
}

TEST(EditParamValue, SettersStoreTheirTypeCodes) {
    CEditParamValue v;
    v.SetString(u"abc");
    EXPECT_EQ(v.m_nType, EPT_STRING);
    EXPECT_EQ(core_test::Text(v.m_strValue), u"abc");
    // A null text leaves an empty string.
    v.SetHelpText(nullptr);
    EXPECT_EQ(v.m_nType, EPT_HELP_TEXT);
    EXPECT_EQ(core_test::Text(v.m_strValue), u"");
    v.SetColor({0.1f, 0.2f, 0.3f, 0.4f});
    EXPECT_EQ(v.m_nType, EPT_COLOR);
    EXPECT_EQ(v.GetColor().b, 0.3f);
    v.SetRect({1, 2, 3, 4, 5});
    EXPECT_EQ(v.m_nType, EPT_RECT);
    EXPECT_EQ(v.GetRect().z, 5.0f);
    v.SetIntRect({1, 2, 3, 4});
    EXPECT_EQ(v.m_nType, EPT_INT_RECT);
    EXPECT_EQ(v.GetIntRect().bottom, 4);
}

TEST(EditParams, AddArrayElementOfKindFollowsAddArrayElement) {
    for (int32_t result : {-1, 0, 1, 5}) {
        auto* probe = new CProbe(result);
        EXPECT_EQ(probe->AddArrayElementOfKind(u"m_arrItems", 99), result);
        probe->Release();
    }
}

TEST(EditParams, DefaultsAnswerNeutralValues) {
    auto* probe = new CProbe;
    EXPECT_EQ(probe->GetDisplayText(), nullptr);
    EXPECT_EQ(probe->Clone(), nullptr);
    EXPECT_EQ(probe->QueryInterface(EPI_OBJECT), nullptr);
    EXPECT_EQ(probe->GetArrayElementType(u"x"), 0);
    EXPECT_EQ(probe->AddArrayElementValue(u"x", CEditParamValue()), -1);
    EXPECT_FALSE(probe->CreateObjectOfKind(u"x", 1));
    // GetObjectPtr defaults to the object itself rather than null.
    EXPECT_EQ(probe->GetObjectPtr(), probe);
    probe->Release();
}

} // namespace
