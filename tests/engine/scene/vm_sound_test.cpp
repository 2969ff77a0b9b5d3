// The logic VM's sound events on a real sound manager (the sound library's manual device): effects,
// music lists, the music factor, voices and their delayed forms.
#include "engine/events/event_kinds.h"
#include "engine/media/snd_manager.h"
#include "tests/engine/scene/vm_fixture.h"
#include "tests/fixtures/support/file_write.h"

#include <string>

using namespace vmtest;

namespace {

class CVMSoundTest : public CVMTest {
protected:
    CVMSoundTest() : CVMTest(true) {}
    void SetUp() override {
        CVMTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        voices.Write("ding.wav");
        voices.Write("hello");
        // A music block of one looping track, UTF-16 LE.
        const std::u16string block = u"<MUSIC_BLOCK name=\"m\">\r\n<ITEM cmd=\"TRACK\" file=\"ding.wav\" "
                                     u"volume=\"1\" loop=\"-1\"/>\r\n</MUSIC_BLOCK>";
        for (const char* name : {"/sounds/m.xml", "/sounds/n.xml"})
            testsupport::WriteFileBytes(m_folder + name, block);
    }
    // Sends a sound event with its command; answers whether it came back processed.
    bool Send(int32_t cmd, const char16_t* id, float delay = 0.0f, float volume = 1.0f) {
        auto e = MakeEvent<CGSoundEvent>(EGLEID_SoundEvent, EGEFA_System);
        e->m_nCmdID = cmd;
        e->m_strSoundID.Assign(id);
        e->m_fDelay = delay;
        e->m_fVolume = volume;
        vm->SendEvent(e.Get(), nullptr);
        return e->IsProcessed();
    }
};

TEST_F(CVMSoundTest, EachCommandReachesTheManager) {
    EXPECT_TRUE(Send(GSound_Cmd_Play, u"ding.wav"));
    EXPECT_TRUE(sound->IsFxPlaying(u"ding.wav"));
    EXPECT_TRUE(Send(GSound_Cmd_Stop, u"ding.wav"));
    EXPECT_FALSE(sound->IsFxPlaying(u"ding.wav"));

    EXPECT_TRUE(Send(GSound_Cmd_MusicListPlay, u"m.xml"));
    EXPECT_TRUE(sound->IsMusicPlaying());
    EXPECT_EQ(std::u16string(sound->GetMusicListName()), u"m.xml");
    EXPECT_TRUE(Send(GSound_Cmd_MusicListStop, nullptr));
    EXPECT_FALSE(sound->IsMusicPlaying());

    const float master = sound->GetMasterVolume(1);
    EXPECT_TRUE(Send(GSound_Cmd_SetMusicVolume, nullptr, 0.0f, 0.25f));
    EXPECT_FLOAT_EQ(sound->GetVolume(1), master * 0.25f);

    EXPECT_TRUE(Send(GSound_Cmd_PlayVoice, u"hello"));
    EXPECT_TRUE(sound->IsFxPlaying(u"hello"));
    sound->StopFx(nullptr);

    // The delayed forms start after their delay, not before.
    EXPECT_TRUE(Send(GSound_Cmd_DelayedPlayFX, u"ding.wav", 0.5f));
    EXPECT_TRUE(Send(GSound_Cmd_DelayedPlayVoice, u"hello", 0.5f));
    sound->Update(0.3f);
    EXPECT_FALSE(sound->IsFxPlaying(u"ding.wav"));
    EXPECT_FALSE(sound->IsFxPlaying(u"hello"));
    sound->Update(0.3f);
    EXPECT_TRUE(sound->IsFxPlaying(u"ding.wav"));
    EXPECT_TRUE(sound->IsFxPlaying(u"hello"));

    // An unknown command does nothing and is still taken.
    sound->StopFx(nullptr);
    EXPECT_TRUE(Send(GSound_Cmd_Pause, u"ding.wav"));
    EXPECT_FALSE(sound->IsFxPlaying(u"ding.wav"));
}

// A level saved while a music list played names it, and reading it with a sound manager starts
// that list again.
TEST_F(CVMSoundTest, ALoadedLevelStartsItsMusicList) {
    ASSERT_TRUE(sound->PlayMusic(u"m.xml"));
    level->SetSoundManager(sound);
    const std::vector<uint8_t> bytes = Write(*level);
    ASSERT_TRUE(sound->PlayMusic(u"n.xml"));
    CGMemFile f(4096, GENERIC_READ | GENERIC_WRITE);
    f.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    f.Seek(0, SEEK_ORIGIN_BEGIN);
    auto loaded = TRefPtr<CGLevel>::Adopt(new CGLevel());
    ASSERT_TRUE(loaded->LoadFromFile(m_gui.Get(), f, m_renderer.Get(), sound, nullptr, nullptr, nullptr));
    EXPECT_TRUE(sound->IsMusicPlaying());
    EXPECT_EQ(std::u16string(sound->GetMusicListName()), u"m.xml");
    scenetest::Dispose(loaded);
}

} // namespace
