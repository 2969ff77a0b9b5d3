// A real sound manager for a test level: opened on the sound library's manual device with its
// sound folder "sounds" inside the test folder, and sound files written there on demand.
#pragma once

#include "engine/core/disk_file.h"
#include "engine/scene/level.h"
#include "tests/engine/media/sound_test_env.h"
#include "tests/fixtures/support/file_write.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace scenetest {

class CLevelSound {
public:
    // In SetUp, once the level exists: the level holds the manager.
    void Open(const std::string& folder, DI20::CGLevel& level) {
        m_folder = folder + "/sounds";
        m_savedFolder = plat::GetCurrentFolder();
        std::filesystem::create_directories(m_folder);
        ASSERT_NO_FATAL_FAILURE(sound_test::StartDataFiles());
        plat::audio::UseManualDevice(true);
        sound = new DI20::CGSndManager();
        ASSERT_TRUE(sound->Initialize(DI20::Utf8ToUtf16(m_folder).c_str(), nullptr));
        level.SetSoundManager(sound);
    }
    // In TearDown, after the level was taken apart.
    void Close() {
        sound_test::CloseSoundManager(sound);
        plat::SetCurrentFolder(m_savedFolder.c_str());
    }
    // A short wave file of that name in the sound folder.
    void Write(const std::string& name) const {
        testsupport::WriteFileBytes(
            m_folder + "/" + name,
            audio_fixtures::WriteWav(audio_fixtures::WavFormat{}, std::vector<int16_t>(4410, 1000)));
    }

    DI20::CGSndManager* sound = nullptr;

private:
    std::string m_folder;
    std::string m_savedFolder;
};

} // namespace scenetest
