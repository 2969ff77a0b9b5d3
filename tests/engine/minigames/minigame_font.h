// The fonts of the mini-game suites: a fixture whose GUI manager offers the ten-pixel test font,
// measuring only (no picture), under the name the suite's game asks for, recording what it is
// asked to draw.
#pragma once

#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/render/font_test_support.h"

namespace minigametest {

class CFontGameTest : public CMiniGameTest {
protected:
    // The font the games ask for by `fontName`; its data is named `faceName`.
    explicit CFontGameTest(const char16_t* fontName, const char16_t* faceName = u"")
        : m_szFontName(fontName), m_szFaceName(faceName) {}
    void SetUp() override {
        CMiniGameTest::SetUp();
        m_font = rendertest::MakeRecordingFont(Renderer(), m_szFaceName);
        m_gui->SetFont(m_szFontName, m_font.Get());
    }
    void TearDown() override {
        m_gui->SetFont(m_szFontName, nullptr);
        CMiniGameTest::TearDown();
    }

    TRefPtr<rendertest::CRecordingFont> m_font;

private:
    const char16_t* m_szFontName;
    const char16_t* m_szFaceName;
};

} // namespace minigametest
