// Sound events on a container with a palette and sprite-animation frame sounds, heard on the sound library's
// manual device.
#include "engine/effects/effect_container.h"
#include "engine/effects/effect_event.h"
#include "engine/effects/sprite_animation.h"
#include "engine/media/sound_cpi.h"
#include "engine/media/sound_palette.h"
#include "tests/engine/media/sound_test_env.h"

using namespace DI20;
using namespace sound_test;

namespace {

class CEffectSoundTest : public SoundEnv {};

bool Loud(const std::vector<float>& samples) {
    for (float s : samples) {
        if (s != 0.0f) return true;
    }
    return false;
}

void AddCommand(CGSpriteAnimFrame* frame, int32_t cmd, const char16_t* id = u"ding") {
    frame->m_arrSndCmd = TRefPtr<CGSndCmdArray>::Adopt(new CGSndCmdArray);
    auto* command = new CGSndCmd;
    command->SetCmd(cmd);
    command->SetSndID(id);
    frame->m_arrSndCmd->Append(command);
    command->Release();
}

} // namespace

TEST_F(CEffectSoundTest, SoundEventsPlayAndStopThePaletteSound) {
    RegisterEffectClasses();
    WriteSound("ding.wav", FlatWav(44100, 8000));
    auto* box = new CGEffectContainer;
    box->SetContexts(nullptr, m_pManager);
    TRefPtr<CGSoundEffectEvent> event(new CGSoundEffectEvent);
    event->Release();
    event->SetAddrType(EAT_TO_SELF);
    event->m_strSoundID.Assign(u"ding");

    // Without a palette the event does nothing.
    box->ProcessEvent(event.Get(), nullptr);
    EXPECT_FALSE(event->IsProcessed());

    box->EnableSndPalette(true);
    TRefPtr<CGSoundCPI> ding = TRefPtr<CGSoundCPI>::Adopt(
        CreateSoundCPI(m_pManager, u"ding", u"ding.wav", SndType_FX, SND_FLAG_STATIC));
    ASSERT_TRUE(box->PeekSndPalette()->Add(ding.Get()));
    EXPECT_FALSE(Loud(Mix(512)));
    box->ProcessEvent(event.Get(), nullptr);
    EXPECT_TRUE(event->IsProcessed());
    EXPECT_TRUE(Loud(Mix(512)));

    event->m_nCmdID = ESND_STOP;
    event->SetProcessed(false);
    box->ProcessEvent(event.Get(), nullptr);
    EXPECT_TRUE(event->IsProcessed());
    EXPECT_FALSE(Loud(Mix(512)));

    // An unknown id plays nothing (the event is still taken by the palette).
    event->m_nCmdID = ESND_PLAY;
    event->m_strSoundID.Assign(u"nothing");
    box->ProcessEvent(event.Get(), nullptr);
    EXPECT_FALSE(Loud(Mix(512)));
    box->Clear();
    box->Release();
}

TEST_F(CEffectSoundTest, FrameCommandsRunOncePerVisitOnThePalette) {
    WriteSound("ding.wav", FlatWav(44100, 8000));
    TRefPtr<CGSpriteAnimation> animation = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
    for (int32_t cmd : {SndCmd_PlayFX, SndCmd_Stop}) {
        auto* frame = new CGSpriteAnimFrame;
        frame->m_fDelay = 0.1f;
        AddCommand(frame, cmd);
        animation->m_arrFrames.AppendRef(frame);
        frame->Release();
    }
    // Without a palette or a manager the commands do nothing.
    UpdateSpriteAnimation(animation.Get(), 0.05f, nullptr, nullptr);
    EXPECT_FALSE(Loud(Mix(512)));

    animation->Rewind();
    animation->m_pArrSndPalette = TRefPtr<CGSoundPalette>::Adopt(new CGSoundPalette);
    TRefPtr<CGSoundCPI> ding = TRefPtr<CGSoundCPI>::Adopt(
        CreateSoundCPI(m_pManager, u"ding", u"ding.wav", SndType_FX, SND_FLAG_STATIC));
    ASSERT_TRUE(animation->m_pArrSndPalette->Add(ding.Get()));
    UpdateSpriteAnimation(animation.Get(), 0.05f, nullptr, nullptr);
    EXPECT_TRUE(Loud(Mix(512)));
    // Once per visit: stopped by hand, the frame does not start it again.
    animation->m_pArrSndPalette->Stop(u"ding");
    UpdateSpriteAnimation(animation.Get(), 0.01f, nullptr, nullptr);
    EXPECT_FALSE(Loud(Mix(512)));
    // The next visit of the first frame plays it again; the second frame's command stops it.
    UpdateSpriteAnimation(animation.Get(), 0.1f, nullptr, nullptr);
    EXPECT_EQ(animation->m_nCurFrame, 1);
    EXPECT_FALSE(Loud(Mix(512)));
    UpdateSpriteAnimation(animation.Get(), 0.1f, nullptr, nullptr);
    EXPECT_EQ(animation->m_nCurFrame, 0);
    EXPECT_TRUE(Loud(Mix(512)));
    ClearSpriteAnimation(animation.Get());
}

// A clone carries no palette of its own: its frame commands go to the manager's effect player,
// once per visit, while the source keeps playing them on its palette.
TEST_F(CEffectSoundTest, CloneFrameCommandsPlayThroughTheManager) {
    WriteSound("ding.wav", FlatWav(44100, 8000));
    TRefPtr<CGSpriteAnimation> animation = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
    auto* frame = new CGSpriteAnimFrame;
    frame->m_fDelay = 0.1f;
    AddCommand(frame, SndCmd_PlayFX, u"ding.wav");
    animation->m_arrFrames.AppendRef(frame);
    frame->Release();
    animation->m_pSndManager.Reset(m_pManager);
    animation->m_pArrSndPalette = TRefPtr<CGSoundPalette>::Adopt(new CGSoundPalette);
    TRefPtr<CGSoundCPI> ding = TRefPtr<CGSoundCPI>::Adopt(
        CreateSoundCPI(m_pManager, u"ding.wav", u"ding.wav", SndType_FX, SND_FLAG_STATIC));
    ASSERT_TRUE(animation->m_pArrSndPalette->Add(ding.Get()));

    TRefPtr<CGSpriteAnimation> clone =
        TRefPtr<CGSpriteAnimation>::Adopt(CloneSpriteAnimation(animation.Get()));
    ASSERT_TRUE(clone);
    EXPECT_FALSE(clone->m_pArrSndPalette);
    UpdateSpriteAnimation(clone.Get(), 0.05f, nullptr, nullptr);
    EXPECT_TRUE(m_pManager->IsFxPlaying(u"ding.wav"));
    EXPECT_TRUE(Loud(Mix(512)));
    // Once per visit on the clone too.
    ASSERT_TRUE(m_pManager->StopFx(nullptr));
    UpdateSpriteAnimation(clone.Get(), 0.01f, nullptr, nullptr);
    EXPECT_FALSE(m_pManager->IsFxPlaying(u"ding.wav"));

    // The source still plays on its own palette.
    UpdateSpriteAnimation(animation.Get(), 0.05f, nullptr, nullptr);
    EXPECT_TRUE(Loud(Mix(512)));
    ClearSpriteAnimation(clone.Get());
    ClearSpriteAnimation(animation.Get());
}
