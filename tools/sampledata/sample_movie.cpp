#include "tools/sampledata/sample_movie.h"

#include "engine/core/mem_file.h"
#include "engine/gui/gui_hide_panel.h"
#include "engine/gui/gui_movie_ctrl.h"
#include "engine/gui/gui_static.h"
#include "engine/movie/movie.h"
#include "engine/movie/movie_chunk.h"
#include "engine/movie/movie_controllers.h"
#include "engine/movie/simple_movie_layer.h"
#include "engine/movie/text_movie_layer.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/post_effect.h"
#include "engine/render/renderer.h"
#include "platform/files/win_constants.h"
#include "tools/sampledata/dot_font.h"
#include "tools/sampledata/level_builder.h"
#include "tools/sampledata/made_file.h"
#include "tools/sampledata/picture_paint.h"
#include "tools/sampledata/sample_tree.h"
#include "tools/sampledata/sample_windows.h"
#include "tools/sampledata/window_builder.h"

namespace sampledata {
namespace {

using namespace DI20;

constexpr int kWidth = 1366;
constexpr int kHeight = 768;
// The camera shows this much of the picture's width, so that its glide never shows an edge.
constexpr float kCameraWidth = 1100.0f;
// The captions' half width; larger depths are drawn first (the movie goes behind its buttons).
constexpr float kCaptionHalfWidth = 400.0f;
constexpr float kBehind = 10.0f;
constexpr float kButtonWidth = 140.0f;

struct SChunk {
    const char16_t* picture;
    const char16_t* textKey;
    const char16_t* text;
    uint32_t sky;
    uint32_t ground;
    CGVec3 from; // the camera's centre at the start and at the end of the glide
    CGVec3 to;
};
constexpr SChunk kChunks[] = {
    {u"movie_1.png", u"movie_text_1", u"The chest held a map of the old road.", 0xFF34506Cu, 0xFF4A3A28u,
     CGVec3{560.0f, 400.0f, 0.0f}, CGVec3{806.0f, 400.0f, 0.0f}},
    {u"movie_2.png", u"movie_text_2", u"It led down to the river gate.", 0xFF283C50u, 0xFF2E4A3Au,
     CGVec3{683.0f, 320.0f, 0.0f}, CGVec3{683.0f, 448.0f, 0.0f}},
};
static_assert(std::size(kChunks) == kSampleMovieChunks);
// The end screen's OK face lies wholly below the second level's panel.
static_assert(kSampleEndOkY - kSampleButtonHalfHeight > kSampleDoneBottom);

std::string Narrow(const char16_t* text) {
    std::string out;
    for (; *text; ++text)
        out.push_back(static_cast<char>(*text));
    return out;
}

// Sky, ground and a row of hills, so that the camera's glide shows.
std::vector<uint8_t> ChunkPicture(const SChunk& chunk) {
    gfxfix::Picture p = Fill(kWidth, kHeight, chunk.sky);
    FillRect(p, 0, 520, kWidth, kHeight, chunk.ground);
    for (int hill = 0; hill < 7; ++hill) {
        const int centre = 100 + hill * 200, top = 380 + (hill % 3) * 40;
        for (int y = top; y < 520; ++y) {
            const int half = (y - top) * 2;
            FillRect(p, std::max(0, centre - half), y, std::min(kWidth, centre + half), y + 1, 0xFF1E2A22u);
        }
    }
    FillRect(p, static_cast<int>(kSampleMoonLeft), static_cast<int>(kSampleMoonTop),
             static_cast<int>(kSampleMoonLeft + kSampleMoonSide),
             static_cast<int>(kSampleMoonTop + kSampleMoonSide), kSampleMoonColor);
    return gfxfix::WritePng(p, gfxfix::PngKind::Rgb8);
}

bool MovieBytes(std::vector<uint8_t>& out) {
    RegisterMovieClasses();
    TRefPtr<CGERenderer> renderer = TRefPtr<CGERenderer>::Adopt(new CGERenderer());
    TRefPtr<CGMovie> movie = TRefPtr<CGMovie>::Adopt(new CGMovie());
    for (const SChunk& made : kChunks) {
        auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
        CGMovieViewport* camera = chunk->PeekViewport();
        camera->m_fWidth = kCameraWidth;
        camera->m_fAspectRatio = static_cast<float>(kWidth) / static_cast<float>(kHeight);
        camera->m_vCenterPoint = made.from;

        auto picture = TRefPtr<CGSimpleMovieLayer>::Adopt(new CGSimpleMovieLayer());
        picture->SetID(u"picture");
        auto geometry = TRefPtr<CGExpSimpleGeometryR>::Adopt(
            PictureGeometry(renderer.Get(), made.picture, kWidth, kHeight, 0.0f, 0.0f, kWidth, kHeight));
        picture->SetGeometry(geometry.Get());
        chunk->AddChild(picture.Get());

        auto* text = static_cast<CGTextMovieLayer*>(CreateMovieLayer(MLT_TEXT));
        text->SetID(u"caption");
        text->m_strFontName.Assign(u"Font_big");
        // A text layer lies in viewport space: its origin is the middle of the picture.
        text->m_rcTextArea = CGRect{-kCaptionHalfWidth, kSampleCaptionTop - kHeight / 2.0f, kCaptionHalfWidth,
                                    kSampleCaptionBottom - kHeight / 2.0f, 0.0f};
        text->m_dwFontTextParams = 0x3; // centred
        auto* key = new CGString();
        key->Assign(made.textKey);
        text->m_arrStrIDList.AddPointer(key);
        chunk->AddChild(text);
        text->Release();

        auto glide = TRefPtr<CGMovieParamController>::Adopt(CreateMovieController(MCK_LINE_PATH));
        auto* line = static_cast<CGMovieLinePathController*>(glide.Get());
        line->SetID(u"camera_glide");
        line->m_vStartPos = made.from;
        line->m_vEndPos = made.to;
        CEditParamValue seconds;
        seconds.m_nType = EPT_FLOAT;
        seconds.m_fValue = kSampleMovieChunkSeconds;
        bool ok = line->SetParam(u"m_fActionTime", seconds) && line->BindParam(camera, u"m_vCenterPoint") &&
                  chunk->AddParamController(line);
        chunk->ComputeLength();
        ok = ok && movie->AddChunk(chunk.Get());
        if (!ok) {
            movie->Clear();
            return false;
        }
    }
    CGMemFile file(4096, GENERIC_READ | GENERIC_WRITE);
    const bool ok = movie->Save(file);
    if (ok) out.assign(file.GetData(), file.GetData() + file.GetSize(false));
    movie->Clear();
    return ok;
}

void Label(CGUIStaticText3* label, const CGRect& area, const char16_t* key) {
    label->m_strFontName.Assign(u"Font_big");
    label->m_strTextID.Assign(key);
    label->m_dwFontColor = 0xFFFFFFFFu;
    label->m_dwTextBoxAlignParams = 0x3; // centred both ways
    label->m_dwFontTextParams = 0x3;
    label->SetTextArea(area);
}

// How long the game's fade in from black lasts (clicks do not count while it runs).
float FadeInSeconds() {
    auto fade = TRefPtr<CGERFadePostEffect>::Adopt(new CGERFadePostEffect());
    fade->StartFade(true);
    return fade->GetAlpha() / -fade->GetSpeed();
}

// The movie screen: the movie over the whole screen behind the skip button and the (hidden) next
// one, which keep to the screen's bottom corners whatever its shape. The skip button comes in once
// the screen's fade in is over, so that it takes a click as soon as it shows: its corner is a
// hide panel whose resting look is clear; it rests for the fade's length, then moves into its
// other look, the button in full, and stays there (no click or pointer moves it back).
bool MovieWindowBytes(std::vector<uint8_t>& out) {
    TRefPtr<CGERenderer> renderer = TRefPtr<CGERenderer>::Adopt(new CGERenderer());
    CWindowBuilder b(u"wnd_movie");
    auto* movie = b.Control<CGUIMovie3>(u"movie_2");
    movie->SetArea(CGRect{0.0f, 0.0f, kWidth, kHeight, 0.0f});
    movie->SetPos(CGVec3{0.0f, 0.0f, kBehind});
    auto* left = b.Control<CGUIHidePanel3>(u"c_left");
    left->m_fAlphaActive = 0.0f;
    left->m_fAlphaHide = 1.0f;
    left->m_fShowDelay = FadeInSeconds();
    left->SetUIMask(0);
    AddSampleButton(b, renderer.Get(), u"btn_x", left, kSampleMovieSkipX, kSampleMovieSkipY, kButtonWidth,
                    u"label_skip");
    AnchorToScreen(left, GUI_ALIGN_MOVE_H_LEFT | GUI_ALIGN_MOVE_V_BOTTOM);
    CGUIContainer3* right = b.Container(u"c_right");
    AddSampleButton(b, renderer.Get(), u"btn_next", right, kWidth - kSampleMovieSkipX, kSampleMovieSkipY,
                    kButtonWidth, u"label_continue");
    AnchorToScreen(right, GUI_ALIGN_MOVE_H_RIGHT | GUI_ALIGN_MOVE_V_BOTTOM);
    return b.SaveBytes(out);
}

// The end screen: a dark screen with the closing words and OK, which lies below the place of the
// second level's panel: a second click meant for the panel does not end the game.
bool EndWindowBytes(std::vector<uint8_t>& out) {
    TRefPtr<CGERenderer> renderer = TRefPtr<CGERenderer>::Adopt(new CGERenderer());
    CWindowBuilder b(u"wnd_survey_screen");
    auto* back = b.Control<CGUIRect3>(u"rc_back");
    back->SetPos(CGVec3{0.0f, 0.0f, 10.0f});
    back->m_rcArea = CGRect{0.0f, 0.0f, kWidth, kHeight, 0.0f};
    back->m_dwColor = kSampleEndColor;
    back->m_blFillRect = true;
    const struct {
        const char16_t* id;
        const char16_t* key;
        float y;
    } lines[] = {{u"stext_caption", u"end_caption", 300.0f}, {u"stext_text", u"end_text", 360.0f}};
    for (const auto& line : lines) {
        CGUIStaticText3* text = b.Text(line.id);
        text->SetPos(CGVec3{kWidth / 2.0f, line.y, 0.0f});
        Label(text, CGRect{-500.0f, -20.0f, 500.0f, 20.0f, 0.0f}, line.key);
    }
    AddSampleButton(b, renderer.Get(), u"btn_ok", nullptr, kWidth / 2.0f, kSampleEndOkY, kButtonWidth,
                    u"label_ok");
    return b.SaveBytes(out);
}

} // namespace

bool BuildSampleMovie(std::vector<std::pair<std::string, std::vector<uint8_t>>>& files) {
    files.clear();
    for (const SChunk& chunk : kChunks)
        files.emplace_back(Narrow(chunk.picture), ChunkPicture(chunk));
    bool ok = AddMadeFile(files, "movie", Narrow(kSampleMovieFile), MovieBytes);
    ok = AddMadeFile(files, "window", "wnd_movie.wnd", MovieWindowBytes) && ok;
    ok = AddMadeFile(files, "window", "wnd_survey_screen.wnd", EndWindowBytes) && ok;
    return ok;
}

std::vector<std::pair<const char16_t*, std::u16string>> SampleMovieStrings() {
    std::vector<std::pair<const char16_t*, std::u16string>> strings;
    for (const SChunk& chunk : kChunks)
        strings.emplace_back(chunk.textKey, chunk.text);
    strings.emplace_back(u"end_caption", u"The end");
    strings.emplace_back(u"end_text", u"Thank you for playing the sample.");
    return strings;
}

} // namespace sampledata
