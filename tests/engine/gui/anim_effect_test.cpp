// The animation and effect controls: one end-of-cycle message per cycle end, the animation and
// effect commands, hidden controls standing still, hits, completion posting, copies and records.
#include "tests/engine/gui/gui_device_fixture.h"
#include "tests/engine/gui/gui_test_util.h"
#include "tests/engine/render/test_render_host.h"

#include "engine/core/mem_file.h"
#include "engine/effects/effect_event.h"
#include "engine/effects/sprite_animation.h"
#include "engine/effects/static_effect.h"
#include "engine/gui/gui_anim.h"
#include "engine/gui/gui_effect.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/render/exp_geometry_r.h"
#include "platform/files/win_constants.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using namespace DI20;
using guitest::CTestHandler;
using guitest::TOwned;

namespace {

using Bytes = std::vector<uint8_t>;

// A window with a queue bound to a manager on the null device; the handler records messages.
class CMediaControlTest : public guitest::CGuiEffectsDeviceTest, protected guitest::CManagedWnd {
protected:
    void SetUpWithRenderer() override {
        ASSERT_TRUE(OpenWnd(m_pRenderer, m_strRoot));
        m_handler.Attach(m_pWnd);
    }
    void TearDown() override {
        CloseWnd();
        CRenderTest::TearDown();
    }
    // An animation of frames with the delays, each drawing a 20 x 20 square, with the flags.
    TRefPtr<CGSpriteAnimation> Animation(std::vector<float> delays, int32_t flags) {
        auto animation = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
        TRefPtr<CGExpSimpleGeometryR> square =
            TRefPtr<CGExpSimpleGeometryR>::Adopt(guitest::MakeSquareGeometry(m_pRenderer, 10.0f));
        square->SetName(u"sq");
        animation->m_arrGeometry.Insert(square.Get());
        for (float delay : delays) {
            auto* frame = new CGSpriteAnimFrame;
            frame->m_fDelay = delay;
            auto* layer = new CGSpriteAnimFrameLayer;
            layer->m_pGeometry.Reset(square.Get());
            frame->m_arrLayers.AppendRef(layer);
            layer->Release();
            animation->m_arrFrames.AppendRef(frame);
            frame->Release();
        }
        animation->m_nAnimFlags = flags;
        return animation;
    }
    // An animation control in the window with the end-of-cycle mask (borrowed).
    CGUIAnim3* AddAnim(const char16_t* id, bool looping) {
        auto* anim = new CGUIAnim3;
        anim->SetID(id);
        anim->SetAnimation(Animation({0.1f, 0.1f}, looping ? SAF_PlayLooping : 0).Get());
        anim->SetPlayLooping(looping);
        anim->m_nGUIMsgEventsMask = GUI_ANIM_EVENT_END_OF_CYCLE;
        m_pWnd->AddChild(anim);
        anim->Release();
        return anim;
    }
    int EndCycles() {
        int n = 0;
        for (const auto& m : m_handler.m_arrMessages)
            n += m.msg == c_nGUIMsg3_Anim3DEndCycle;
        m_handler.m_arrMessages.clear();
        return n;
    }
};

bool Command(CGUIControl3* control, int32_t cmd, const char16_t* to = nullptr) {
    return control->HandleMessage(to, c_nGUIMsg3_Command, cmd, nullptr, 0);
}

} // namespace

TEST_P(CMediaControlTest, TheAnimationPostsOncePerCycleEnd) {
    TOwned<CGUIControl3> made(CreateGUIControl(7));
    ASSERT_NE(dynamic_cast<CGUIAnim3*>(made.get()), nullptr);
    EXPECT_EQ(made->GetParamCount(), 37);

    // Non-looping: once at its end, not again while it stays ended; again after a rewind.
    CGUIAnim3* once = AddAnim(u"once", false);
    once->Update(0.15f);
    EXPECT_EQ(EndCycles(), 0);
    once->Update(0.1f);
    EXPECT_EQ(EndCycles(), 1);
    for (int i = 0; i < 5; ++i)
        once->Update(0.1f);
    EXPECT_EQ(EndCycles(), 0);
    EXPECT_TRUE(Command(once, GUISC_AnimResetAndPlay));
    EXPECT_EQ(once->PeekAnimation()->m_nCurFrame, 0);
    for (int i = 0; i < 5; ++i)
        once->Update(0.1f);
    EXPECT_EQ(EndCycles(), 1);

    // Looping: once per wrap.
    m_pWnd->RemoveChild(once);
    CGUIAnim3* loop = AddAnim(u"loop", true);
    for (int i = 0; i < 20; ++i)
        loop->Update(0.05f); // 1 s: five wraps of 0.2 s
    const int wraps = EndCycles();
    EXPECT_GE(wraps, 4);
    EXPECT_LE(wraps, 5);

    // Without the mask nothing is posted.
    loop->m_nGUIMsgEventsMask = 0;
    for (int i = 0; i < 20; ++i)
        loop->Update(0.05f);
    EXPECT_EQ(EndCycles(), 0);
}

TEST_P(CMediaControlTest, TwoEndedAnimationsDoNotFloodTheQueue) {
    ASSERT_TRUE(m_pWnd->CreateMessageQueue());
    AddAnim(u"a", false);
    AddAnim(u"b", false);
    m_pWnd->Update(0.3f);
    EXPECT_EQ(m_pWnd->GetQueuedMessageCount(), 2);
    m_pWnd->Update(0.1f);
    m_pWnd->Update(0.1f);
    EXPECT_EQ(m_pWnd->GetQueuedMessageCount(), 0);
    for (int i = 0; i < 100; ++i)
        m_pWnd->Update(0.1f);
    EXPECT_EQ(m_pWnd->GetQueuedMessageCount(), 0);
    EXPECT_EQ(EndCycles(), 2);
}

TEST_P(CMediaControlTest, AnimationCommandsHiddenControlsHitsAndRect) {
    CGUIAnim3* anim = AddAnim(u"a", true);
    CGSpriteAnimation* a = anim->PeekAnimation();
    anim->Update(0.15f);
    ASSERT_EQ(a->m_nCurFrame, 1);
    EXPECT_TRUE(Command(anim, GUISC_AnimStop, u"a"));
    anim->Update(1.0f);
    EXPECT_EQ(a->m_nCurFrame, 1);           // frozen
    EXPECT_TRUE(anim->Render(m_pRenderer)); // still drawn
    EXPECT_TRUE(Command(anim, GUISC_AnimPlay));
    anim->Update(0.06f);
    EXPECT_EQ(a->m_nCurFrame, 0); // continued from frame 1
    EXPECT_TRUE(Command(anim, GUISC_AnimReverse));
    EXPECT_FALSE(Command(anim, GUISC_AnimStop, u"other"));
    EXPECT_EQ(a->m_nAnimFlags & SAF_Paused, 0);
    a->m_nAnimFlags |= SAF_PlayReversed;
    EXPECT_TRUE(Command(anim, GUISC_AnimResetAndPlay));
    EXPECT_EQ(a->m_nCurFrame, 1); // the last frame when reversed
    a->m_nAnimFlags &= ~SAF_PlayReversed;
    EXPECT_TRUE(Command(anim, GUISC_Reset));
    EXPECT_EQ(a->m_nCurFrame, 0);

    // Hidden: no advance.
    anim->ModifyGUIFlags(GUI_FLAG_VISIBLE, 0);
    anim->Update(0.15f);
    EXPECT_EQ(a->m_nCurFrame, 0);
    anim->ModifyGUIFlags(0, GUI_FLAG_VISIBLE);

    // The rectangle under the local matrix: GetRect fills it and answers false; hits use it with z.
    anim->SetPos({100, 50, 4});
    anim->SetScale({2, 1, 1});
    CGRect rect{};
    EXPECT_FALSE(anim->GetRect(rect));
    EXPECT_FLOAT_EQ(rect.left, 80.0f);
    EXPECT_FLOAT_EQ(rect.right, 120.0f);
    EXPECT_FLOAT_EQ(rect.top, 40.0f);
    float depth = 0;
    EXPECT_TRUE(anim->HitTest(119, 59, &depth, true));
    EXPECT_FLOAT_EQ(depth, 4.0f);
    EXPECT_FALSE(anim->HitTest(121, 50, &depth, true));
    anim->SetAnimation(nullptr);
    EXPECT_FALSE(anim->HitTest(100, 50, &depth, false));
    EXPECT_FALSE(anim->Render(m_pRenderer));
    EXPECT_TRUE(Command(anim, GUISC_AnimStop)); // handled without an animation

    // The device: the animation's resources, then the handler.
    CTestHandler own;
    anim->SetHandler(&own);
    anim->SetAnimation(Animation({0.1f}, 0).Get());
    anim->OnFreeResources(m_pRenderer, nEDXRT_Managed);
    anim->OnRecreateResources(m_pRenderer, nEDXRT_Managed);
    EXPECT_EQ(own.m_arrEvents, (std::vector<std::string>{"free16", "recreate16"}));
    anim->SetHandler(nullptr);
}

TEST_P(CMediaControlTest, AnimationRecordsAndCopies) {
    TOwned<CGUIAnim3> anim(new CGUIAnim3);
    anim->SetAnimation(Animation({0.1f, 0.2f}, SAF_PlayLooping).Get());
    anim->m_dwColor = 0x80402010u;
    anim->SetPlayLooping(false);
    anim->m_blDrawFiltered = false;
    anim->m_nGUIMsgEventsMask = 1;
    CEditParamValue id;
    ASSERT_TRUE(anim->GetParam(u"m_pAnim", id));
    EXPECT_EQ(id.m_nType, EPT_STRING);
    const Bytes bytes = guitest::SaveControlBytes(anim.get());
    TOwned<CGUIControl3> read(guitest::ReadControlBytes(bytes, m_pRenderer));
    ASSERT_NE(read.get(), nullptr);
    auto* back = static_cast<CGUIAnim3*>(read.get());
    EXPECT_EQ(guitest::SaveControlBytes(back), bytes);
    EXPECT_EQ(back->PeekAnimation()->m_nAnimFlags & SAF_PlayLooping, 0);
    TOwned<CGUIControl3> copy(back->Clone());
    copy->SetID(back->GetID().GetText()); // the common copy renames it
    EXPECT_EQ(guitest::SaveControlBytes(copy.get()), bytes);
    EXPECT_NE(static_cast<CGUIAnim3*>(copy.get())->PeekAnimation(), back->PeekAnimation());

    // Version 1 has no mask: the control's own (0 for a new one) stays.
    TOwned<CGUIAnim3> none(new CGUIAnim3);
    const Bytes empty = guitest::SaveControlBytes(none.get());
    Bytes emptyV1 = empty;
    const int32_t one = 1;
    std::memcpy(emptyV1.data() + empty.size() - 18, &one, 4);
    emptyV1.resize(empty.size() - 4);
    TOwned<CGUIControl3> old(guitest::ReadControlBytes(emptyV1, m_pRenderer));
    ASSERT_NE(old.get(), nullptr);
    EXPECT_EQ(static_cast<CGUIAnim3*>(old.get())->m_nGUIMsgEventsMask, 0);

    // Cuts and an animation record that does not read fail the whole record.
    guitest::ExpectEveryCutFails(bytes, m_pRenderer);
}

TEST_P(CMediaControlTest, TheEffectPostsItsCompletionEachTime) {
    TOwned<CGUIControl3> made(CreateGUIControl(28));
    ASSERT_NE(dynamic_cast<CGUIEffect3*>(made.get()), nullptr);
    EXPECT_EQ(made->GetParamCount(), 34);
    EXPECT_FALSE(made->CreateObjectOfKind(u"m_pEffect", 3)); // no manager
    EXPECT_EQ(made->GetObjectKindCount(u"m_pEffect"), 4);
    EXPECT_EQ(guitest::Narrow(made->GetObjectKindName(u"m_pEffect", 2)), "Effect SpriteAnim");

    auto* fx = new CGUIEffect3;
    fx->SetID(u"fx");
    m_pWnd->AddChild(fx);
    fx->Release();
    ASSERT_TRUE(fx->CreateObjectOfKind(u"m_pEffect", 3));
    ASSERT_NE(fx->PeekEffect(), nullptr);
    EXPECT_EQ(fx->PeekEffect()->PeekExternalHandler(), static_cast<IGEffectExternalHandler*>(fx));
    guitest::AddMessage(fx->PeekOnCompleteArray(), u"fx", c_nGUIMsg3_Command, u"done");

    TRefPtr<CGCmdEffectEvent> complete = TRefPtr<CGCmdEffectEvent>::Adopt(new CGCmdEffectEvent);
    complete->SetCmdID(ECMD_COMPLETE);
    TRefPtr<CGCmdEffectEvent> other = TRefPtr<CGCmdEffectEvent>::Adopt(new CGCmdEffectEvent);
    other->SetCmdID(ECMD_SHOW);
    for (int i = 0; i < 2; ++i) {
        complete->SetProcessed(false);
        fx->OnEffectEvent(fx->PeekEffect(), complete.Get());
        EXPECT_TRUE(complete->IsProcessed());
    }
    fx->OnEffectEvent(fx->PeekEffect(), other.Get());
    EXPECT_FALSE(other->IsProcessed());
    ASSERT_EQ(m_handler.m_arrMessages.size(), 2u);
    EXPECT_EQ(m_handler.m_arrMessages[1].user, "done");
    m_handler.m_arrMessages.clear();

    // Stop and play set and clear Paused; handled without an effect too.
    EXPECT_TRUE(Command(fx, GUISC_AnimStop));
    EXPECT_NE(fx->PeekEffect()->GetFlags() & EFF_PAUSED, 0u);
    EXPECT_TRUE(Command(fx, GUISC_AnimPlay, u"fx"));
    EXPECT_EQ(fx->PeekEffect()->GetFlags() & EFF_PAUSED, 0u);
    EXPECT_TRUE(Command(fx, GUISC_AnimResetAndPlay));
    EXPECT_FALSE(Command(fx, GUISC_Reset, u"else"));

    // A copy hosts its own clone and posts its own completion.
    auto* copy = static_cast<CGUIEffect3*>(fx->Clone());
    ASSERT_NE(copy, nullptr);
    copy->SetID(u"copy");
    m_pWnd->AddChild(copy);
    copy->Release();
    ASSERT_NE(copy->PeekEffect(), nullptr);
    EXPECT_NE(copy->PeekEffect(), fx->PeekEffect());
    EXPECT_EQ(copy->PeekEffect()->PeekExternalHandler(), static_cast<IGEffectExternalHandler*>(copy));
    copy->OnEffectEvent(copy->PeekEffect(), complete.Get());
    EXPECT_EQ(m_handler.m_arrMessages.size(), 1u);

    // A handler that closes the window on the message: no finding.
    m_handler.m_fnOnMessage = [&](const CGUIMessageRecord&) { m_pWnd->Clear(); };
    fx->AddRef();
    fx->OnEffectEvent(fx->PeekEffect(), complete.Get());
    fx->Release();
}

TEST_P(CMediaControlTest, EffectRecordsAndBadBlocks) {
    auto* fx = new CGUIEffect3;
    m_pWnd->AddChild(fx);
    fx->Release();
    ASSERT_TRUE(fx->CreateObjectOfKind(u"m_pEffect", 3));
    guitest::AddMessage(fx->PeekOnCompleteArray(), u"x", c_nGUIMsg3_Command, u"one");
    const Bytes bytes = guitest::SaveControlBytes(fx);
    TOwned<CGUIControl3> read(guitest::ReadControlBytes(bytes, m_pRenderer));
    ASSERT_NE(read.get(), nullptr);
    auto* back = static_cast<CGUIEffect3*>(read.get());
    EXPECT_EQ(guitest::SaveControlBytes(back), bytes);
    ASSERT_NE(back->PeekEffect(), nullptr);
    EXPECT_EQ(back->PeekEffect()->PeekExternalHandler(), static_cast<IGEffectExternalHandler*>(back));
    EXPECT_EQ(back->PeekOnCompleteArray()->GetMessageCount(), 1);

    // An unknown effect type word fails the load; so does every cut.
    TOwned<CGUIEffect3> bare(new CGUIEffect3);
    // The bare block: version, presence 0, an empty array (version, count): the type word of the
    // full block stands where the array's version does.
    const size_t typeAt = guitest::SaveControlBytes(bare.get()).size() - 8;
    Bytes unknown = bytes;
    const int32_t nine = 9;
    std::memcpy(unknown.data() + typeAt, &nine, 4);
    guitest::ExpectReadRefused(unknown, m_pRenderer);
    guitest::ExpectEveryCutFails(bytes, m_pRenderer);
}

INSTANTIATE_TEST_SUITE_P(Null, CMediaControlTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
