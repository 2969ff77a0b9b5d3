// Sound events on a container with a palette, heard on the sound library's manual device.
#include "engine/effects/effect_container.h"
#include "engine/effects/effect_event.h"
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
