// Shared pieces of the video-clip suites: a fresh folder for each test, made the current folder
// and the log folder (the engine log goes to "video.log" in it), the shipped-name table set up as
// at start-up; fixture videos written into it; bounded polls for decoded frames.
#pragma once

#include "engine/core/engine_log.h"
#include "engine/core/folders.h"
#include "engine/core/shipped_names.h"
#include "engine/core/utf_convert.h"
#include "engine/media/video_clips.h"
#include "platform/files/paths.h"
#include "tests/fixtures/support/log_capture.h"
#include "tests/fixtures/support/temp_folder.h"
#include "tests/fixtures/video/theora_fixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace video_clip_test {

using Bytes = std::vector<unsigned char>;

class VideoFolder : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedFolder = plat::GetCurrentFolder();
        m_root = m_temp.Make("video");
        ASSERT_FALSE(m_root.empty());
        DI20::SetLogFolder(Wide(m_root).c_str());
        ASSERT_TRUE(DI20::OpenLogFile(u"video.log", true));
        DI20::ClearSearchFolders();
        ASSERT_TRUE(DI20::InitShippedNameTable());
    }

    void TearDown() override {
        DI20::ClearSearchFolders();
        DI20::ShutdownLog();
        DI20::SetCurrentFolder(Wide(m_savedFolder).c_str(), true);
        m_temp.Remove();
    }

    static std::u16string Wide(const std::string& utf8) { return DI20::Utf8ToUtf16(utf8); }

    std::string Abs(const std::string& relative) const { return m_root + "/" + relative; }

    void WriteFile(const std::string& relative, const Bytes& content) const {
        ASSERT_TRUE(m_temp.MakeFile(relative, content)) << relative;
    }

    // The engine log so far, as UTF-8.
    std::string LogText() const { return DI20::Utf16ToUtf8(testsupport::ReadEngineLog(Abs("video.log"))); }

private:
    testsupport::CTempFolder m_temp;
    std::string m_savedFolder;
    std::string m_root;
};

// The standard clip: 64 x 48 frame, 60 x 40 picture at (2, 4), 10 fps, 24 grey frames, frame 20 red.
inline const video_fixture::Clip& PlainClip() {
    static const video_fixture::Clip clip = video_fixture::Encode({});
    return clip;
}

// Polls for a due frame for at most 5 s.
inline bool WaitFrame(TheoraVideoClip* clip, DI20::CGVideoFrameInfo& frame) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    do {
        if (DI20::GetVideoClipFrame(clip, frame)) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    } while (std::chrono::steady_clock::now() < deadline);
    return false;
}

struct Bgr {
    int b, g, r;
};

inline Bgr PixelAt(const DI20::CGVideoFrameInfo& frame, int bytesPerPixel, int x, int y) {
    const unsigned char* p =
        frame.pPixels + (static_cast<size_t>(y) * frame.nStride + x) * static_cast<size_t>(bytesPerPixel);
    return {p[0], p[1], p[2]};
}

constexpr int kRedFrame = 20;

// The number of the grey-ramp frame whose picture centre shows; -1 when it is neither a grey of
// the ramp nor the red frame.
inline int NameFrame(const DI20::CGVideoFrameInfo& frame, int bytesPerPixel) {
    const Bgr c = PixelAt(frame, bytesPerPixel, frame.nWidth / 2, frame.nHeight / 2);
    if (std::abs(c.b) <= 4 && std::abs(c.g) <= 4 && std::abs(c.r - 254) <= 4) return kRedFrame;
    if (std::abs(c.b - c.g) > 4 || std::abs(c.r - c.g) > 4) return -1;
    return static_cast<int>(std::lround(c.g / (1.164 * 8.0)));
}

} // namespace video_clip_test
