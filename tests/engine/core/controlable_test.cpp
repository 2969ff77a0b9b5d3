// The controllable base: binding symmetry, once-per-id updates, writes into targets, the saved
// link block and its refusals.
#include "engine/core/controlable.h"
#include "record_test_util.h"
#include "row_test_objects.h"
#include "test_objects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace DI20;
using namespace core_test;

std::u16string Str(const char16_t* s) {
    return s ? std::u16string(s) : std::u16string(u"<null>");
}

// Owns the objects of one test and clears every link at the end, as owners do in their clean-up;
// the leak check then proves that no binding kept a stray reference.
class Controlable : public ::testing::Test {
protected:
    template <class T>
    T* Make(const char16_t* id) {
        T* p = new T(id);
        m_objects.push_back(p);
        return p;
    }
    void TearDown() override {
        for (CGControlable* p : m_objects)
            p->ClearControlLinks();
        for (CGControlable* p : m_objects)
            p->Release();
        EXPECT_EQ(g_nLivingRowObjects, 0);
    }
    std::vector<CGControlable*> m_objects;
};

TEST_F(Controlable, UpdatesRunOncePerIdStartingWithTheFirst) {
    auto* target = Make<CRowDerived>(u"target");
    auto* other = Make<CRowDerived>(u"other");
    auto* ctrl = Make<CController>(u"ctrl");
    EXPECT_EQ(target->GetLastUpdateID(), -1);
    ASSERT_TRUE(ctrl->BindParam(target, u"m_fSpeed"));
    ASSERT_TRUE(ctrl->BindParam(other, u"m_vPos"));

    EXPECT_TRUE(target->UpdateControl(0, 0.1f)); // a new object runs id 0
    EXPECT_EQ(ctrl->m_nRuns, 1);
    EXPECT_FALSE(target->UpdateControl(0, 0.1f));
    EXPECT_EQ(ctrl->m_nRuns, 1);
    // The controller reached through a second object in the same update runs once.
    EXPECT_TRUE(other->UpdateControl(0, 0.1f));
    EXPECT_EQ(ctrl->m_nRuns, 1);
    EXPECT_TRUE(target->UpdateControl(1, 0.1f));
    EXPECT_TRUE(other->UpdateControl(1, 0.1f));
    EXPECT_EQ(ctrl->m_nRuns, 2);
    EXPECT_EQ(target->GetLastUpdateID(), 1);
}

TEST_F(Controlable, ACycleOfControllersEnds) {
    auto* a = Make<CController>(u"a");
    auto* b = Make<CController>(u"b");
    ASSERT_TRUE(a->BindParam(b, u"m_fSpeed"));
    ASSERT_TRUE(b->BindParam(a, u"m_fSpeed"));
    EXPECT_TRUE(a->UpdateControl(7, 0.0f));
    EXPECT_EQ(a->m_nRuns, 1);
    EXPECT_EQ(b->m_nRuns, 1);
}

TEST_F(Controlable, RefusedBindingsLeaveBothSidesEmpty) {
    auto* target = Make<CRowDerived>(u"target");
    auto* ctrl = Make<CController>(u"ctrl");
    EXPECT_FALSE(ctrl->BindParam(target, u"m_strName")); // a string: the controller cannot drive it
    EXPECT_FALSE(ctrl->BindParam(target, u"m_nNoSuchName"));
    EXPECT_FALSE(ctrl->BindParam(nullptr, u"m_fSpeed"));
    EXPECT_FALSE(ctrl->BindParam(target, nullptr));
    EXPECT_EQ(ctrl->GetBoundParamCount(), 0);
    EXPECT_EQ(target->GetControllerCount(), 0);
    EXPECT_EQ(target->GetRefCount(), 1);
    EXPECT_EQ(ctrl->GetRefCount(), 1);
}

TEST_F(Controlable, BindingIsSymmetricAndUnbindingUndoesBothSides) {
    auto* target = Make<CRowDerived>(u"target");
    auto* second = Make<CRowDerived>(u"second");
    auto* ctrl = Make<CController>(u"ctrl");
    ASSERT_TRUE(ctrl->BindParam(target, u"m_fSpeed"));
    ASSERT_TRUE(ctrl->BindParam(target, u"m_vPos"));
    ASSERT_TRUE(ctrl->BindParam(target, u"m_fSpeed")); // twice: two entries
    ASSERT_TRUE(ctrl->BindParam(second, u"m_nLevel"));
    EXPECT_EQ(ctrl->GetBoundParamCount(), 4);
    EXPECT_EQ(target->GetControllerCount(), 3);
    EXPECT_EQ(second->GetControllerCount(), 1);
    EXPECT_TRUE(ctrl->IsParamBound(target, u"m_vPos"));
    EXPECT_FALSE(ctrl->IsParamBound(second, u"m_vPos"));
    EXPECT_FALSE(ctrl->IsParamBound(target, u"m_vpos"));

    const char16_t* name = nullptr;
    CGControlable* got = ctrl->GetBoundParam(1, &name);
    EXPECT_EQ(got, target);
    EXPECT_EQ(Str(name), u"m_vPos");
    got->Release();
    EXPECT_EQ(ctrl->GetBoundParam(4, &name), nullptr);
    const CGControllerBinding* entry = ctrl->GetBoundParamEntry(3);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(Text(entry->m_strTargetID), u"second");
    EXPECT_EQ(entry->m_nParamType, EPT_INT);
    got = target->GetController(0, &name);
    EXPECT_EQ(got, ctrl);
    EXPECT_EQ(Str(name), u"m_fSpeed");
    got->Release();

    EXPECT_TRUE(ctrl->UnbindParam(target, u"m_fSpeed")); // both entries, both sides
    EXPECT_EQ(ctrl->GetBoundParamCount(), 2);
    EXPECT_EQ(target->GetControllerCount(), 1);
    EXPECT_TRUE(ctrl->UnbindParam(target, u"m_fSpeed")); // nothing left to match: still true
    EXPECT_FALSE(ctrl->UnbindParam(nullptr, u"m_fSpeed"));

    EXPECT_TRUE(ctrl->UnbindTarget(target));
    EXPECT_EQ(target->GetControllerCount(), 0);
    EXPECT_EQ(second->GetControllerCount(), 1);
    EXPECT_EQ(ctrl->GetBoundParamCount(), 1);
    EXPECT_EQ(target->GetRefCount(), 1);
    EXPECT_FALSE(ctrl->UnbindTarget(nullptr));
}

TEST_F(Controlable, AControllerThatUnbindsItselfDuringAnUpdateLeavesNoDanglingEntry) {
    auto* target = Make<CRowDerived>(u"target");
    auto* ctrl = Make<CController>(u"ctrl");
    auto* next = Make<CController>(u"next");
    ASSERT_TRUE(ctrl->BindParam(target, u"m_fSpeed"));
    ASSERT_TRUE(next->BindParam(target, u"m_vPos"));
    // Only the binding keeps the first controller alive now.
    m_objects.erase(m_objects.begin() + 1);
    ctrl->Release();
    ctrl->m_pUnbindOnUpdate = target;
    const int living = g_nLivingRowObjects;
    EXPECT_TRUE(target->UpdateControl(1, 0.0f));
    EXPECT_EQ(next->m_nRuns, 1); // the walk went on after the removal
    EXPECT_EQ(target->GetControllerCount(), 1);
    EXPECT_EQ(g_nLivingRowObjects, living - 1); // the controller died once the update let it go
}

TEST_F(Controlable, ValuesReachStorageSetterAndSetParam) {
    auto* target = Make<CRowDerived>(u"target");
    auto* ctrl = Make<CController>(u"ctrl");
    ASSERT_TRUE(ctrl->BindParam(target, u"m_fSpeed")); // storage
    ASSERT_TRUE(ctrl->BindParam(target, u"m_nLevel")); // setter, clamps to 10
    ASSERT_TRUE(ctrl->BindParam(target, u"m_dwTint")); // SetParam
    EXPECT_EQ(ctrl->GetBoundParamEntry(0)->m_pParam, &target->m_fSpeed);
    EXPECT_NE(ctrl->GetBoundParamEntry(1)->m_pfnSetter, nullptr);
    EXPECT_EQ(ctrl->GetBoundParamEntry(2)->m_pParam, nullptr);
    EXPECT_EQ(ctrl->GetBoundParamEntry(2)->m_pfnSetter, nullptr);

    CEditParamValue value;
    value.m_fValue = 2.5f;
    value.m_nValue = 50;
    value.m_colValue = {1.0f, 1.0f, 1.0f, 1.0f};
    value.m_nType = EPT_COLOR;
    ctrl->Write(value);
    EXPECT_EQ(target->m_fSpeed, 2.5f);
    EXPECT_EQ(target->m_nLevel, 10);
    EXPECT_EQ(target->m_dwTint, 0xFFFFFFFFu);

    // Through an update, in list order, each target once.
    ctrl->m_nWriteType = EPT_FLOAT;
    ctrl->m_fOutput = 4.0f;
    EXPECT_TRUE(ctrl->UpdateControl(3, 0.0f));
    EXPECT_EQ(target->m_fSpeed, 4.0f);
    EXPECT_EQ(target->m_nLevel, 4);
    EXPECT_EQ(target->m_dwTint, 0xFFFFFFFFu); // SetParam refuses a float for a colour
}

TEST_F(Controlable, ResetReachesEveryControllerOfTheObject) {
    auto* target = Make<CRowDerived>(u"target");
    auto* a = Make<CController>(u"a");
    auto* b = Make<CController>(u"b");
    ASSERT_TRUE(a->BindParam(target, u"m_fSpeed"));
    ASSERT_TRUE(b->BindParam(target, u"m_vPos"));
    target->ResetControllers();
    EXPECT_EQ(a->m_nResetsSeen, 1);
    EXPECT_EQ(b->m_nResetsSeen, 1);
}

TEST_F(Controlable, TwoBoundParametersSaveAsTheirRecordsAndRoundTrip) {
    auto* target = Make<CRowDerived>(u"target");
    auto* ctrl = Make<CController>(u"ctrl");
    ASSERT_TRUE(ctrl->BindParam(target, u"m_fSpeed"));
    ASSERT_TRUE(ctrl->BindParam(target, u"m_vPos"));
    const std::vector<uint8_t> saved = SavedBytes([&](CGFile& f) { return ctrl->SaveControlLinks(f); });
    CBytes expected;
    expected.Int(1).Int(2);
    expected.Int(1).Str(u"target").Str(u"m_fSpeed").Int(EPT_FLOAT);
    expected.Int(1).Str(u"target").Str(u"m_vPos").Int(EPT_VEC3);
    EXPECT_EQ(saved, expected.Get());

    auto* loaded = Make<CController>(u"loaded");
    CByteStream in(saved);
    ASSERT_TRUE(loaded->LoadControlLinks(in.File()));
    EXPECT_EQ(in.BytesLeft(), 0u);
    ASSERT_EQ(loaded->GetBoundParamCount(), 2);
    const char16_t* name = nullptr;
    EXPECT_EQ(loaded->GetBoundParam(1, &name), nullptr); // no target until its owner binds it
    EXPECT_EQ(Str(name), u"m_vPos");
    EXPECT_EQ(Text(loaded->GetBoundParamEntry(0)->m_strTargetID), u"target");
    EXPECT_EQ(loaded->GetBoundParamEntry(0)->m_pParam, nullptr);
    EXPECT_EQ(SavedBytes([&](CGFile& f) { return loaded->SaveControlLinks(f); }), saved);

    // Loading again appends; removing a read link tells no one.
    CByteStream again(saved);
    ASSERT_TRUE(loaded->LoadControlLinks(again.File()));
    EXPECT_EQ(loaded->GetBoundParamCount(), 4);
    EXPECT_TRUE(loaded->RemoveBoundParamAt(0));
    EXPECT_FALSE(loaded->RemoveBoundParamAt(3));
    EXPECT_EQ(loaded->GetBoundParamCount(), 3);
    // A bound link removed this way leaves the target's entry alone.
    EXPECT_TRUE(ctrl->RemoveBoundParamAt(0));
    EXPECT_EQ(target->GetControllerCount(), 2);
}

TEST_F(Controlable, BadLinkBlocksAreRefusedAndChangeNothing) {
    auto* target = Make<CRowDerived>(u"target");
    auto* ctrl = Make<CController>(u"ctrl");
    ASSERT_TRUE(ctrl->BindParam(target, u"m_fSpeed"));
    CBytes huge;
    huge.Int(1).Int(0x7FFFFFFF).Int(1).Str(u"x");
    CBytes shortBlock; // two links announced, one present
    shortBlock.Int(1).Int(2).Int(1).Str(u"target").Str(u"m_fSpeed").Int(EPT_FLOAT);
    CBytes cut; // the type word of the only link is missing
    cut.Int(1).Int(1).Int(1).Str(u"target").Str(u"m_fSpeed");
    CBytes negative; // no writer stores a negative count; the rest would be read as something else
    negative.Int(1).Int(-1).Int(1).Str(u"target").Str(u"m_fSpeed").Int(EPT_FLOAT);
    for (const CBytes* bytes : {&huge, &shortBlock, &cut, &negative}) {
        CFailureLog log;
        CByteStream in(bytes->Get());
        EXPECT_FALSE(ctrl->LoadControlLinks(in.File()));
        EXPECT_EQ(ctrl->GetBoundParamCount(), 1);
        EXPECT_EQ(CFailureLog::Lines().size(), 1u);
    }
    CGMemFile closed(16, core_test::kMemReadWrite);
    closed.Close();
    {
        CFailureLog log;
        EXPECT_FALSE(ctrl->LoadControlLinks(closed));
        EXPECT_FALSE(ctrl->SaveControlLinks(closed));
    }
    EXPECT_EQ(ctrl->GetBoundParamCount(), 1);
}

} // namespace
