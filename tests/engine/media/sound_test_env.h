// Shared pieces of the sound manager's suites: a fresh folder for each test (the sound folder
// "sounds" inside it, the engine log "sound.log" beside it), the data-file layer set up as at
// start-up, a sound manager opened on the manual device (or on the SDL driver the run was started
// with), sound files written into the sound folder, and reading back the log and the output.
#pragma once

#include "engine/core/engine_log.h"
#include "engine/core/folders.h"
#include "engine/core/ref_counter.h"
#include "engine/core/scramble.h"
#include "engine/core/shipped_names.h"
#include "engine/core/utf_convert.h"
#include "engine/media/bass_sound.h"
#include "engine/media/snd_manager.h"
#include "platform/audio/sound_library.h"
#include "platform/files/paths.h"
#include "tests/fixtures/audio/sound_fixtures.h"
#include "tests/fixtures/support/log_capture.h"
#include "tests/fixtures/support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace DI20 {
class CGSoundCPI;
} // namespace DI20

namespace sound_test {

// A sound clip description the test holds.
using CpiPtr = DI20::TRefPtr<DI20::CGSoundCPI>;

using Bytes = std::vector<uint8_t>;
using SoundPtr = DI20::TRefPtr<DI20::CGBassSound>;

inline bool DriverIs(const char* name) {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    return driver && std::strcmp(driver, name) == 0;
}

// A 16-bit mono wave at 44100 Hz whose value at frame i is (i + offset) mod 32768: positions can be
// read from the output.
inline Bytes RampWav(uint32_t frames, int32_t offset = 0) {
    std::vector<int16_t> values(frames);
    for (uint32_t i = 0; i < frames; ++i)
        values[i] = static_cast<int16_t>((i + static_cast<uint32_t>(offset)) % 32768u);
    return audio_fixtures::WriteWav(audio_fixtures::WavFormat{}, values);
}

// A 16-bit mono wave of one value.
inline Bytes FlatWav(uint32_t frames, int16_t value) {
    return audio_fixtures::WriteWav(audio_fixtures::WavFormat{}, std::vector<int16_t>(frames, value));
}

// The 16-bit value of an output sample.
inline int Value16(float sample) {
    return static_cast<int>(std::lround(sample * 32768.0f));
}

// The data-file layer as the game sets it up at start: no search folders, the scramble constants and
// the shipped-name table.
inline void StartDataFiles() {
    DI20::ClearSearchFolders();
    DI20::InitScrambleTag();
    ASSERT_TRUE(DI20::InitScrambleKey());
    ASSERT_TRUE(DI20::InitScrambleSignature());
    ASSERT_TRUE(DI20::InitShippedNameTable());
}

// Cleans up and releases the manager (when there is one), leaves the manual device and takes the
// data-file layer down.
inline void CloseSoundManager(DI20::CGSndManager*& manager) {
    if (manager) {
        manager->CleanUp();
        manager->Release();
        manager = nullptr;
    }
    plat::audio::UseManualDevice(false);
    DI20::ClearSearchFolders();
    DI20::ShutdownDataFiles();
}

class SoundEnv : public ::testing::Test {
protected:
    SoundEnv() = default;
    // A group that runs only under one SDL driver (CTest runs the program once per driver): skipped
    // under any other, and the manager opens on that driver instead of the manual device.
    explicit SoundEnv(const char* driver) : m_pDriver(driver) {}

    // Manual device unless a subclass says otherwise before SetUp.
    void SetUp() override {
        if (m_pDriver != nullptr) {
            if (!DriverIs(m_pDriver)) GTEST_SKIP() << "runs under SDL_AUDIODRIVER=" << m_pDriver;
            m_blManual = false;
        }
        m_savedFolder = plat::GetCurrentFolder();
        m_root = m_temp.Make("sound");
        ASSERT_FALSE(m_root.empty());
        std::filesystem::create_directories(Abs("sounds"));
        DI20::SetLogFolder(Wide(m_root).c_str());
        ASSERT_TRUE(DI20::OpenLogFile(u"sound.log", true));
        ASSERT_NO_FATAL_FAILURE(StartDataFiles());
        plat::audio::UseManualDevice(m_blManual);
        m_pManager = new DI20::CGSndManager;
        m_blOpened = m_pManager->Initialize(Wide(Abs("sounds")).c_str(), nullptr);
        if (m_blManual) {
            ASSERT_TRUE(m_blOpened);
        }
    }

    void TearDown() override {
        CloseSoundManager(m_pManager);
        DI20::ShutdownLog();
        DI20::SetCurrentFolder(Wide(m_savedFolder).c_str(), true);
        m_temp.Remove();
    }

    static std::u16string Wide(const std::string& utf8) { return DI20::Utf8ToUtf16(utf8); }
    std::string Abs(const std::string& relative) const { return m_root + "/" + relative; }

    // Writes a file under the sound folder (folders made as needed).
    void WriteSound(const std::string& relative, const Bytes& content) const {
        ASSERT_TRUE(m_temp.MakeFile("sounds/" + relative, content)) << relative;
    }

    // The lines of the engine log (tabs of the nesting kept), UTF-8.
    std::vector<std::string> LogLines() const { return testsupport::EngineLogLines(Abs("sound.log")); }

    // True when a log line holds the text.
    bool LogHas(const std::string& part) const {
        for (const std::string& line : LogLines())
            if (line.find(part) != std::string::npos) return true;
        return false;
    }

    // Mixes frames on the manual device; interleaved stereo.
    static std::vector<float> Mix(uint32_t frames) {
        std::vector<float> out(2 * static_cast<size_t>(frames));
        EXPECT_TRUE(plat::audio::MixForTest(out.data(), frames));
        return out;
    }

    SoundPtr Get(const char16_t* name, uint32_t options, int32_t group = DI20::SndType_FX) {
        return SoundPtr::Adopt(m_pManager->GetSound(name, options, group));
    }

    bool m_blManual = true;
    bool m_blOpened = false;
    DI20::CGSndManager* m_pManager = nullptr;
    std::string m_root;

private:
    const char* m_pDriver = nullptr;
    testsupport::CTempFolder m_temp;
    std::string m_savedFolder;
};

// Waits (at most `seconds`) until done() holds.
template <typename F>
bool WaitFor(F done, double seconds = 5.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace sound_test
