// The particle area: templates placed by fractions of the area, the running list rebuilt by the
// protocol, dying and immortal systems, shared templates of copies, records and bad blocks.
#include "tests/engine/gui/gui_device_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"

#include "engine/core/random.h"
#include "engine/effects/effect.h"
#include "engine/effects/general_particle_system.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_ps_rect.h"
#include "tests/fixtures/support/file_write.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace DI20;
using guitest::TOwned;

namespace {

using Bytes = std::vector<uint8_t>;

class CPSRectTest : public guitest::CGuiEffectsDeviceTest {
protected:
    void SetUpWithRenderer() override {
        testsupport::WriteShaderStubs(m_strRoot + "/shaders",
                                      {"one_tex_common.fxo", "one_tex_adv.fxo", "particle.fxo"});
        SeedRandom(3);
    }
    // A general system whose particles live `life` seconds, once.
    TRefPtr<CParticleSystem> System(float life = 0.05f) {
        auto* ps = new CGeneralParticleSystem(m_pRenderer);
        ps->Emitter().m_fLifeTime = {life, life};
        ps->Emitter().m_nMaxLifeCycles = 1;
        return TRefPtr<CParticleSystem>::Adopt(ps);
    }
    // A template at the place, with a system unless told otherwise; the area holds it.
    CGUIPS3* AddTemplate(CGUIPSRect3* area, CGVec3 pos, bool withSystem = true, bool immortal = false) {
        TRefPtr<CGUIPS3> entry = TRefPtr<CGUIPS3>::Adopt(new CGUIPS3);
        entry->m_vPos = pos;
        entry->m_blImmortal = immortal;
        if (withSystem) entry->SetSystem(System().Get());
        area->AddTemplate(entry.Get());
        return entry.Get();
    }
    static void PutInt(Bytes& bytes, size_t at, int32_t v) { std::memcpy(bytes.data() + at, &v, 4); }
};

// The running positions, as (x, y) pairs.
std::vector<float> Positions(CGUIPSRect3* area) {
    std::vector<float> out;
    for (int32_t i = 0; i < area->GetInstances().GetCount(); ++i) {
        out.push_back(area->GetInstances().GetPosition(i).x);
        out.push_back(area->GetInstances().GetPosition(i).y);
    }
    return out;
}

} // namespace

TEST_P(CPSRectTest, TemplatesRunAtTheirFractionsOfTheArea) {
    TOwned<CGUIPSRect3> area(new CGUIPSRect3);
    EXPECT_EQ(area->GetParamCount(), 37);
    EXPECT_EQ(area->GetGUIFlags(), GUI_FLAG_VISIBLE | GUI_FLAG_WANT_TU);
    TOwned<CGUIControl3> made(CreateGUIControl(8));
    ASSERT_NE(dynamic_cast<CGUIPSRect3*>(made.get()), nullptr);

    area->m_rcArea = CGRect{10, 20, 110, 220, 0};
    AddTemplate(area.get(), {1, 1, 0});
    AddTemplate(area.get(), {0.5f, 0.5f, 0});
    AddTemplate(area.get(), {0.2f, 0.2f, 0}, false); // no system: nothing runs
    area->InitInstances();
    // Positions are relative to the area's top-left corner, where drawing translates to.
    EXPECT_EQ(Positions(area.get()), (std::vector<float>{100, 200, 50, 100}));
    EXPECT_TRUE(area->Render(m_pRenderer));
    EXPECT_FALSE(area->Render(nullptr));

    // Odd areas and places never fault.
    for (float v :
         {0.0f, -5.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
        area->m_rcArea = CGRect{v, v, v, v, v};
        area->InitInstances();
        area->Update(0.1f);
        EXPECT_TRUE(area->Render(m_pRenderer));
    }

    // Hits on the area under the local matrix, with the control's z; GetRect the same area.
    area->m_rcArea = CGRect{0, 0, 10, 20, 0};
    area->SetPos({100, 100, 3});
    float depth = 0;
    EXPECT_TRUE(area->HitTest(110, 120, &depth, true));
    EXPECT_FLOAT_EQ(depth, 3.0f);
    EXPECT_FALSE(area->HitTest(111, 120, &depth, true));
    area->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
    EXPECT_FALSE(area->HitTest(105, 105, &depth, true));
    EXPECT_TRUE(area->HitTest(105, 105, &depth, false));
    CGRect rect;
    EXPECT_TRUE(area->GetRect(rect));
    EXPECT_FLOAT_EQ(rect.right, 110.0f);
    EXPECT_FLOAT_EQ(rect.bottom, 120.0f);
}

TEST_P(CPSRectTest, TheProtocolRebuildsTheRunningSystems) {
    TOwned<CGUIPSRect3> area(new CGUIPSRect3);
    area->m_rcArea = CGRect{0, 0, 100, 100, 0};
    EXPECT_EQ(area->GetArrayElementType(u"m_arrPS"), EPT_OBJECT);
    EXPECT_EQ(area->AddArrayElement(u"m_arrPS"), 0);
    EXPECT_EQ(area->GetInstances().GetCount(), 0); // an empty template runs nothing
    CEditParamValue element;
    ASSERT_TRUE(area->GetArrayElement(u"m_arrPS", 0, element));
    TRefPtr<CEditParams> first = TRefPtr<CEditParams>::Adopt(element.GetObject());
    CEditParamValue system;
    system.SetObject(System().Get());
    ASSERT_TRUE(first->SetParam(u"m_pPS", system));
    CEditParamValue wrong;
    wrong.SetObject(area.get());
    EXPECT_FALSE(first->SetParam(u"m_pPS", wrong)); // not a particle system
    CEditParamValue pos;
    pos.m_nType = EPT_VEC3;
    pos.m_v3Value = CGVec3{0.5f, 0.25f, 0};
    ASSERT_TRUE(first->SetParam(u"m_vPos", pos));
    EXPECT_EQ(area->GetInstances().GetCount(), 0); // a template's change waits for Init
    CEditParamValue command;
    command.m_nType = EPT_COMMAND;
    ASSERT_TRUE(area->SetParam(u"m_cmdInit", command));
    EXPECT_EQ(Positions(area.get()), (std::vector<float>{50, 25}));

    // Adding, removing and clearing rebuild at once.
    EXPECT_EQ(area->AddArrayElement(u"m_arrPS"), 1);
    EXPECT_EQ(area->GetInstances().GetCount(), 1);
    EXPECT_TRUE(area->SwapArrayElements(u"m_arrPS", 0, 1));
    EXPECT_FALSE(area->SwapArrayElements(u"m_arrPS", 0, 2));
    EXPECT_TRUE(area->RemoveArrayElement(u"m_arrPS", 1));
    EXPECT_EQ(area->GetInstances().GetCount(), 0);
    AddTemplate(area.get(), {0, 0, 0});
    area->InitInstances();
    EXPECT_EQ(area->GetInstances().GetCount(), 1);
    EXPECT_TRUE(area->ClearArray(u"m_arrPS"));
    EXPECT_EQ(area->GetArraySize(u"m_arrPS"), 0);
    EXPECT_EQ(area->GetInstances().GetCount(), 0);
    EXPECT_FALSE(area->RemoveArrayElement(u"m_arrPS", 0));

    // "Reset" by Command (to this control or to none) initialises; another ID is refused.
    AddTemplate(area.get(), {0, 0, 0});
    EXPECT_FALSE(area->HandleMessage(u"other", c_nGUIMsg3_Command, GUISC_Reset, nullptr, 0));
    EXPECT_EQ(area->GetInstances().GetCount(), 0);
    EXPECT_TRUE(area->HandleMessage(nullptr, c_nGUIMsg3_Command, GUISC_Reset, nullptr, 0));
    EXPECT_EQ(area->GetInstances().GetCount(), 1);
}

TEST_P(CPSRectTest, DyingSystemsLeaveImmortalOnesStay) {
    TOwned<CGUIPSRect3> area(new CGUIPSRect3);
    area->m_rcArea = CGRect{0, 0, 10, 10, 0};
    AddTemplate(area.get(), {0, 0, 0}, true, false);
    AddTemplate(area.get(), {1, 1, 0}, true, true);
    area->InitInstances();
    ASSERT_EQ(area->GetInstances().GetCount(), 2);
    for (int i = 0; i < 20; ++i)
        area->Update(0.5f);
    EXPECT_EQ(Positions(area.get()), (std::vector<float>{10, 10}));
    area->InitInstances();
    EXPECT_EQ(area->GetInstances().GetCount(), 2);
}

TEST_P(CPSRectTest, ACopySharesTemplatesAndRunsNothing) {
    TOwned<CGUIPSRect3> area(new CGUIPSRect3);
    area->m_rcArea = CGRect{0, 0, 40, 40, 0};
    CGUIPS3* shared = AddTemplate(area.get(), {0.5f, 0.5f, 0});
    area->InitInstances();
    TOwned<CGUIPSRect3> copy(static_cast<CGUIPSRect3*>(area->Clone()));
    ASSERT_NE(copy.get(), nullptr);
    EXPECT_EQ(copy->GetInstances().GetCount(), 0);
    ASSERT_EQ(copy->GetTemplates().GetCount(), 1u);
    EXPECT_EQ(copy->GetTemplates().GetAt(0), shared);
    shared->m_vPos = CGVec3{1, 1, 0};
    copy->InitInstances();
    EXPECT_EQ(Positions(copy.get()), (std::vector<float>{40, 40}));

    // Append: one growth to the other's count (plus a step), null items skipped, other unchanged.
    TRefArray<CGUIPS3> from;
    for (int i = 0; i < 20; ++i) {
        TRefPtr<CGUIPS3> e = TRefPtr<CGUIPS3>::Adopt(new CGUIPS3);
        from.AppendRef(e.Get());
    }
    TRefArray<CGUIPS3> into;
    ASSERT_TRUE(into.Append(from));
    EXPECT_EQ(into.GetCount(), 20u);
    EXPECT_EQ(into.GetCapacity(), 28u);
    EXPECT_EQ(from.GetCount(), 20u);
    EXPECT_EQ(into.GetAt(19), from.GetAt(19));
    TRefArray<CGUIPS3> empty;
    EXPECT_TRUE(into.Append(empty));
    EXPECT_EQ(into.GetCount(), 20u);
}

TEST_P(CPSRectTest, RecordsRoundTripAndBadBlocksFail) {
    TOwned<CGUIPSRect3> area(new CGUIPSRect3);
    area->SetID(u"sparkles");
    area->m_rcArea = CGRect{1, 2, 30, 40, 0.5f};
    area->m_blNeedInit = false;
    AddTemplate(area.get(), {0.25f, 0.75f, 0}, true, true);
    AddTemplate(area.get(), {0.5f, 0.5f, 0}, false);
    const Bytes bytes = guitest::SaveControlBytes(area.get());
    TOwned<CGUIControl3> read(guitest::ReadControlBytes(bytes, m_pRenderer));
    ASSERT_NE(read.get(), nullptr);
    auto* back = dynamic_cast<CGUIPSRect3*>(read.get());
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(guitest::SaveControlBytes(back), bytes);
    EXPECT_EQ(back->GetInstances().GetCount(), 0); // "Init on read" off
    EXPECT_TRUE(back->HandleMessage(u"sparkles", c_nGUIMsg3_Command, GUISC_Reset, nullptr, 0));
    EXPECT_EQ(back->GetInstances().GetCount(), 1);

    // Every cut fails without a finding.
    guitest::ExpectEveryCutFails(bytes, m_pRenderer);

    // Offsets from the end of an area without templates: count at -5, then "Init on read".
    TOwned<CGUIPSRect3> bare(new CGUIPSRect3);
    bare->m_rcArea = CGRect{0, 0, 8, 8, 0};
    Bytes plain = guitest::SaveControlBytes(bare.get());
    const size_t countAt = plain.size() - 5;
    const size_t versionAt = countAt - 24;
    // Version 1 (no "Init on read"): true stays, so the templates run at once.
    {
        TOwned<CGUIPSRect3> one(new CGUIPSRect3);
        AddTemplate(one.get(), {0, 0, 0});
        Bytes v1 = guitest::SaveControlBytes(one.get());
        PutInt(v1, versionAt, 1);
        v1.pop_back();
        TOwned<CGUIControl3> old(guitest::ReadControlBytes(v1, m_pRenderer));
        ASSERT_NE(old.get(), nullptr);
        auto* a = static_cast<CGUIPSRect3*>(old.get());
        EXPECT_TRUE(a->m_blNeedInit);
        EXPECT_EQ(a->GetInstances().GetCount(), 1);
    }
    // A count far beyond the bytes left, and a negative one.
    for (int32_t count : {0x7FFFFFFF, -1}) {
        Bytes huge = plain;
        PutInt(huge, countAt, count);
        SCOPED_TRACE(count);
        guitest::ExpectReadRefused(huge, m_pRenderer);
    }
    // A particle system whose type word names no kind fails the block.
    TOwned<CGUIPSRect3> typed(new CGUIPSRect3);
    AddTemplate(typed.get(), {0, 0, 0});
    Bytes unknown = guitest::SaveControlBytes(typed.get());
    PutInt(unknown, countAt + 4 + 8, 9);
    guitest::ExpectReadRefused(unknown, m_pRenderer);
}

INSTANTIATE_TEST_SUITE_P(Null, CPSRectTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
