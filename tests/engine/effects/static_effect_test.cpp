// Static effects over geometries on the null device, and a whole penalty effect file with logic:
// written by Save, read by LoadClickPenaltyEffect, run, and cut at every byte.
#include "effect_fixture.h"

#include "engine/core/folders.h"
#include "engine/core/mem_file.h"
#include "engine/core/utf_convert.h"
#include "engine/effects/effect_letters.h"
#include "engine/effects/effect_logic.h"
#include "engine/effects/static_effect.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/support/file_write.h"

using namespace DI20;
using namespace effects_test;

namespace {

using Bytes = std::vector<uint8_t>;

class CStaticEffectTest : public CDrawnEffectTest {
protected:
    CGExpSimpleGeometryR* Square(float x, float y, float size, float z) {
        return MakeSquare(m_pRenderer, x, y, size, z);
    }
    CGStaticEffect* NewStatic(const char16_t* id, std::vector<CGExpSimpleGeometryR*> geometries) {
        auto* e = new CGStaticEffect;
        e->SetID(id);
        e->SetContexts(m_pRenderer, nullptr);
        for (CGExpSimpleGeometryR* g : geometries) {
            e->AddGeometry(g);
            g->Release();
        }
        return e;
    }
};

CGSimpleEffectLetter* Simple(const char16_t* name) {
    auto* l = new CGSimpleEffectLetter;
    l->SetName(name);
    return l;
}

} // namespace

TEST_P(CStaticEffectTest, GeometriesDrawingHitsBoundsAndClones) {
    // Without geometries: nothing hit, the transformed zero rectangle.
    CTree empty(NewStatic(u"empty", {}));
    empty->SetPos({5.0f, 6.0f, 0.0f});
    float depth = -1.0f;
    EXPECT_FALSE(empty->HitTest(5.0f, 6.0f, depth));
    CGRect rect;
    EXPECT_TRUE(empty->GetBoundingRect(rect, false));
    EXPECT_EQ(rect.left, 5.0f);
    EXPECT_EQ(rect.bottom, 6.0f);
    EXPECT_TRUE(empty->IsDrawable());

    // Two overlapping geometries: a hit reports the effect's depth.
    CTree two(NewStatic(u"two", {Square(0, 0, 10, 1.0f), Square(5, 5, 10, 2.0f)}));
    two->SetPos({100.0f, 0.0f, 7.0f});
    EXPECT_TRUE(two->HitTest(107.0f, 7.0f, depth));
    EXPECT_EQ(depth, 7.0f);
    EXPECT_FALSE(two->HitTest(7.0f, 7.0f, depth));
    EXPECT_TRUE(two->GetBoundingRect(rect, false));
    EXPECT_EQ(rect.left, 100.0f);
    EXPECT_EQ(rect.right, 115.0f);

    // Each geometry gets the effect's alpha before it renders.
    two->SetForcedAlpha(0.5f);
    EXPECT_TRUE(two->IsDrawable());
    auto* g0 = static_cast<CGStaticEffect*>(two.Get())->PeekGeometry(0);
    ASSERT_NE(g0->PeekTVFGR(), nullptr);
    EXPECT_EQ(g0->PeekTVFGR()->GetAlpha(), 0.5f);

    // A clone shares the geometry objects.
    CTree three(NewStatic(u"three", {Square(0, 0, 1, 0), Square(0, 0, 1, 0), Square(0, 0, 1, 0)}));
    auto* s3 = static_cast<CGStaticEffect*>(three.Get());
    const int32_t before = s3->PeekGeometry(2)->GetRefCount();
    CTree clone(three->Clone());
    auto* c3 = static_cast<CGStaticEffect*>(clone.Get());
    ASSERT_EQ(c3->GetGeometryCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(c3->PeekGeometry(i), s3->PeekGeometry(i));
    EXPECT_EQ(s3->PeekGeometry(2)->GetRefCount(), before + 1);

    // "Remove All": alive, nothing left to draw.
    CEditParamValue press;
    press.m_nType = EPT_COMMAND;
    EXPECT_TRUE(three->SetParam(u"btn_remove_all", press));
    EXPECT_EQ(s3->GetGeometryCount(), 0);
    EXPECT_TRUE(three->IsAlive());
    CEditParamValue read;
    EXPECT_TRUE(three->GetParam(u"btn_sort_by_z", read));
    EXPECT_TRUE(read.m_blValue);

    // Paused and hidden, it still fades when updated.
    two->SetFlags(EFF_PAUSED | EFF_ALPHA_FADE_OUT | EFF_VISIBLE);
    two->SetFlags(EFF_PAUSED | EFF_ALPHA_FADE_OUT);
    two->Update(0.2f);
    EXPECT_NEAR(two->GetFadeAlpha(), 0.7f, 1e-6f);

    // Picking over static effects: the nearer depth, at equal depths the higher index.
    CTree box(NewContainer(u"box"));
    box->SetContexts(m_pRenderer, nullptr);
    auto* far = Add(box.Get(), NewStatic(u"far", {Square(0, 0, 10, 0)}));
    auto* near = Add(box.Get(), NewStatic(u"near", {Square(0, 0, 10, 0)}));
    far->SetPos({0.0f, 0.0f, 3.0f});
    near->SetPos({0.0f, 0.0f, 5.0f});
    TRefPtr<CGEffect> pick = TRefPtr<CGEffect>::Adopt(box->PickChildAt(5.0f, 5.0f));
    EXPECT_EQ(pick.Get(), far);
    near->SetPos({0.0f, 0.0f, 3.0f});
    pick = TRefPtr<CGEffect>::Adopt(box->PickChildAt(5.0f, 5.0f));
    EXPECT_EQ(pick.Get(), near);
}

TEST_P(CStaticEffectTest, PenaltyFileLoadsRunsAndRefusesDamage) {
    // A tree with every part: statics, a nested namespaced container, handlers of every mask,
    // variables of both kinds, rules with both letter kinds and events, time functions.
    CTree root(NewContainer(u"penalty"));
    root->SetContexts(m_pRenderer, nullptr);
    Add(root.Get(), NewStatic(u"picture", {Square(0, 0, 10, 0)}));
    auto* inner = Add(root.Get(), NewContainer(u"inner", u"ns"));
    Add(inner, NewStatic(u"glow", {Square(0, 0, 4, 0), Square(1, 1, 2, 0)}));
    auto* timed = new CGTimeredEffectLogicVariable;
    timed->SetName(u"armed");
    timed->SetDelays(0.5f, 0.5f);
    root->GetLogicVars().AppendRef(timed);
    timed->Release();
    auto* plain = new CGEffectLogicVariable;
    plain->SetName(u"plain");
    root->GetLogicVars().AppendRef(plain);
    plain->Release();
    auto* hide = new CGEffectLogicPredicate;
    hide->AddCondition(Simple(u"armed"));
    auto* set = new CGSetEffectLetter;
    set->SetName(u"s");
    set->AddMember(u"plain");
    set->AddMember(u"other");
    hide->AddResult(set);
    hide->AddEvent(TRefPtr<CGCmdEffectEvent>::Adopt(NewCmd(ECMD_HIDE, EAT_BY_ID, {u"picture"})).Get());
    root->GetPredicates().AddPointer(hide);
    CGEffectEventHandler* onReset = AddHandler(root.Get(), u"OnReset", EHM_SET_VAR);
    onReset->SetVarName(u"armed");
    CGEffectEventHandler* all = AddHandler(inner, u"all", 0x1F, {NewCmd(ECMD_NONE, EAT_TO_SELF)});
    all->SetVarName(u"v");
    all->SetParentVarName(u"plain");
    all->SetParentProcName(u"none");
    all->GetPredicates().AddPointer(new CGEffectLogicPredicate);
    auto* func = new CGEffectDynParamProcTimeFunc;
    func->SetResultFieldID(7);
    func->SetFunction(7, 1.0f, 0.0f, 1.0f, 0.0f);
    inner->GetDynProcs().AppendRef(func);
    func->Release();
    root->BuildFullID();
    const Bytes bytes = SaveBytes(root.Get());

    ASSERT_TRUE(SetCurrentFolder(Utf8ToUtf16(m_strRoot).c_str(), false));
    testsupport::WriteFileBytes(m_strRoot + "/ClickPenalty.fx", bytes);
    CTree loaded(LoadClickPenaltyEffect(m_pRenderer));
    ASSERT_NE(loaded.Get(), nullptr);
    EXPECT_EQ(SaveBytes(loaded.Get()), bytes);

    // Reset arms the timed variable; the rule hides the picture in the update that crosses 0.5 s.
    TRefPtr<CGEffect> shown = TRefPtr<CGEffect>::Adopt(loaded->FindChild(u"picture"));
    ASSERT_NE(shown.Get(), nullptr);
    loaded->Reset();
    for (int i = 0; i < 4; ++i) {
        loaded->Update(0.1f);
        EXPECT_TRUE(shown->GetFlags() & EFF_VISIBLE) << i;
    }
    loaded->Update(0.1f);
    EXPECT_FALSE(shown->GetFlags() & EFF_VISIBLE);
    EXPECT_FALSE(shown->IsDrawable());

    // Cut at every byte: null each time.
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        CGEffect* effect =
            ReadBytes(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)), m_pRenderer);
        EXPECT_EQ(effect, nullptr) << cut;
        if (effect) {
            effect->Clear();
            effect->Release();
        }
    }

    // A set-member count of 0x7FFFFFFF fails at once.
    events_test::CRecordBuilder members;
    members.Int32(ELK_SET).Int32(1).Int32(1).Int32(0).Int32(1).String(u"s").Int32(0x7FFFFFFF);
    EXPECT_EQ(ReadEffectLetter(members.File()), nullptr);

    // A geometry count of 0x7FFFFFFF and a geometry class word 2 fail the static effect.
    CTree lone(NewStatic(u"lone", {}));
    Bytes head = SaveBytes(lone.Get());
    head.resize(head.size() - 4);
    for (uint32_t word : {0x7FFFFFFFu, 1u}) {
        events_test::CRecordBuilder b;
        b.Bytes(head).UInt32(word).UInt32(2).UInt32(1);
        EXPECT_EQ(ReadBytes(b.GetBytes(), m_pRenderer), nullptr) << word;
    }
}

INSTANTIATE_TEST_SUITE_P(Null, CStaticEffectTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
