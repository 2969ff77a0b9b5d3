// A window's sound messages on a real sound manager (the sound library's manual device): the
// window's own palette first, the manager's effect player and music lists for every other id.
#include "engine/events/ui_message.h"
#include "engine/gui/gui_factory.h"
#include "engine/gui/gui_manager.h"
#include "engine/gui/gui_wnd.h"
#include "engine/media/snd_manager.h"
#include "engine/media/sound_cpi.h"
#include "engine/media/sound_palette.h"
#include "tests/engine/media/sound_test_env.h"

using namespace DI20;
using namespace sound_test;

namespace {

class CWndSoundTest : public SoundEnv {
protected:
    void SetUp() override {
        SoundEnv::SetUp();
        RegisterGUIControlClasses();
        for (const char* name : {"pal.wav", "tune_a.wav", "tune_b.wav", "fx.wav"})
            WriteSound(name, FlatWav(44100, 8000));
        const std::u16string block =
            u"<MUSIC_BLOCK name=\"m\">\r\n<ITEM cmd=\"TRACK\" file=\"fx.wav\" volume=\"1\" loop=\"-1\"/>\r\n"
            u"</MUSIC_BLOCK>";
        WriteSound("m.xml", Bytes(reinterpret_cast<const uint8_t*>(block.data()),
                                  reinterpret_cast<const uint8_t*>(block.data() + block.size())));
        m_gui = new CGUIManager3;
        ASSERT_TRUE(m_gui->Bind(nullptr, m_pManager, nullptr));
        m_wnd = new CGUIWnd3;
        m_wnd->SetID(u"w");
        m_wnd->SetManager(m_gui);
        ASSERT_TRUE(m_wnd->EnableSoundPalette(true));
        Add(u"pal", u"pal.wav", SndType_FX);
        Add(u"tune_a", u"tune_a.wav", SndType_Music);
        Add(u"tune_b", u"tune_b.wav", SndType_Music);
    }
    void TearDown() override {
        m_wnd->Clear();
        m_wnd->Release();
        m_gui->CleanUp();
        m_gui->Release();
        SoundEnv::TearDown();
    }
    void Add(const char16_t* id, const char16_t* file, int32_t type) {
        TRefPtr<CGSoundCPI> cpi = TRefPtr<CGSoundCPI>::Adopt(CreateSoundCPI(m_pManager, id, file, type, 0));
        ASSERT_TRUE(m_wnd->PeekSoundPalette()->Add(cpi.Get()));
    }
    bool Playing(const char16_t* id) { return m_wnd->PeekSoundPalette()->IsPlaying(id); }
    bool Send(int32_t msg, const char16_t* userCmd) {
        return m_wnd->HandleMessage(nullptr, msg, 0, userCmd, 0);
    }

    CGUIManager3* m_gui = nullptr;
    CGUIWnd3* m_wnd = nullptr;
};

TEST_F(CWndSoundTest, PaletteSoundsFirstThenTheManager) {
    // An id of the palette plays there, not on the effect player.
    EXPECT_TRUE(Send(c_nGUIMsg3_PlayFx, u"pal"));
    EXPECT_TRUE(Playing(u"pal"));
    EXPECT_FALSE(m_pManager->IsFxPlaying(u"pal"));
    // Any other id goes to the effect player.
    EXPECT_TRUE(Send(c_nGUIMsg3_PlayFx, u"fx.wav"));
    EXPECT_TRUE(m_pManager->IsFxPlaying(u"fx.wav"));

    // Music of the palette plays solo among its type; any other id switches the music list.
    EXPECT_TRUE(Send(c_nGUIMsg3_PlayMusic, u"tune_a"));
    EXPECT_TRUE(Playing(u"tune_a"));
    EXPECT_TRUE(Send(c_nGUIMsg3_PlayMusic, u"tune_b"));
    EXPECT_FALSE(Playing(u"tune_a"));
    EXPECT_TRUE(Playing(u"tune_b"));
    EXPECT_TRUE(Playing(u"pal"));
    EXPECT_TRUE(Send(c_nGUIMsg3_PlayMusic, u"m.xml"));
    EXPECT_TRUE(m_pManager->IsMusicPlaying());
    EXPECT_EQ(std::u16string(m_pManager->GetMusicListName()), u"m.xml");

    // A named stop ends that palette sound only; without a name the palette and the effect player
    // stop.
    EXPECT_TRUE(Send(c_nGUIMsg3_StopSound, u"tune_b"));
    EXPECT_FALSE(Playing(u"tune_b"));
    EXPECT_TRUE(Playing(u"pal"));
    EXPECT_TRUE(m_pManager->IsFxPlaying(u"fx.wav"));
    EXPECT_TRUE(Send(c_nGUIMsg3_StopSound, nullptr));
    EXPECT_FALSE(Playing(u"pal"));
    EXPECT_FALSE(m_pManager->IsFxPlaying(u"fx.wav"));
}

} // namespace
