// What the movie suite shares: a test-only leaf layer type and a test-only controller kind (a
// linear ramp of one float) under ids no file uses, a resource host with one font and a string
// table standing in for the GUI manager, a fixture with a renderer on the null device, and
// writers and readers of whole movies through files.
#pragma once

#include "engine/core/cg_file.h"
#include "engine/core/mem_file.h"
#include "engine/core/record_io.h"
#include "engine/core/utf_convert.h"
#include "engine/movie/movie.h"
#include "engine/movie/movie_chunk.h"
#include "engine/render/img_font_r.h"
#include "engine/render/renderer.h"
#include "engine/render/resource_host.h"
#include "platform/files/win_constants.h"
#include "tests/engine/render/test_render_host.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace movietest {

constexpr int32_t kTestLayerType = 90;
constexpr int32_t kTestRampKind = 91;

// A leaf that draws nothing but remembers how it was asked to: a controllable float, a kind block
// of one float, a hit answer, and counts of the calls the chunk and the movie make.
class CTestLayer : public DI20::CGMovieLayer {
public:
    CTestLayer() : CGMovieLayer(kTestLayerType) {}
    // A test kind of its own type.
    explicit CTestLayer(int32_t type) : CGMovieLayer(type) {}

    int32_t GetClassID() override { return 0x7F00; }
    DI20::CEditParams* QueryInterface(int32_t id) override {
        if (id != 0 && id != 1) return nullptr;
        return NewRef(this);
    }
    const DI20::CGParamTable* GetParamTable() override { return &s_table; }
    bool Save(DI20::CGFile& file) override {
        if (!CGMovieLayer::Save(file)) return false;
        DI20::CGRecordWriter w(file, u"CTestLayer::Save");
        w.WriteInt32(1);
        w.WriteFloat(m_fValue);
        return w.Ok();
    }
    bool Load(DI20::CGFile& file, DI20::CGMovieChunk* chunk, DI20::CGERenderer* renderer,
              DI20::CGSndManager* sound) override {
        if (!CGMovieLayer::Load(file, chunk, renderer, sound)) return false;
        DI20::CGRecordReader r(file, u"CTestLayer::Load");
        r.ReadInt32();
        m_fValue = r.ReadFloat();
        return r.Ok();
    }
    bool Render(DI20::CGERenderer* renderer) override {
        ++renders;
        if (renderer) world = renderer->GetWorldMatrix();
        return true;
    }
    bool RenderInRect(DI20::CGERenderer* renderer, const DI20::CGRect& target) override {
        ++rectRenders;
        lastTarget = target;
        world = renderer->GetWorldMatrix();
        projection = renderer->GetProjectionMatrix();
        view = renderer->GetViewMatrix();
        viewport = renderer->GetViewport();
        return true;
    }
    bool HitTest(float, float, float& depth) override {
        depth = hitDepth;
        return hits;
    }
    bool GetBoundingRect(DI20::CGRect& out) override {
        if (hasBounds) out = bounds;
        return hasBounds;
    }
    void RefreshTexts() override { ++refreshes; }
    void OnFreeResources(DI20::CGERenderer*, int32_t kind) override { freed.push_back(kind); }
    bool CreateResources(DI20::CGERenderer*) override {
        ++creates;
        return true;
    }

    float m_fValue = 0.0f;
    bool hits = false;
    bool hasBounds = false;
    DI20::CGRect bounds;
    float hitDepth = 0.0f;
    int renders = 0;
    int rectRenders = 0;
    int refreshes = 0;
    int creates = 0;
    std::vector<int32_t> freed;
    DI20::CGRect lastTarget;
    DI20::CGMatrix world;
    DI20::CGMatrix projection;
    DI20::CGMatrix view;
    D3DVIEWPORT9 viewport = {};

    static const DI20::CGParamRow s_rows[];
    static const DI20::CGParamTable s_table;
};

// A linear ramp of one float from m_fFrom to m_fTo over the action time, after the start delay;
// other controllers may drive m_fTo.
class CTestRamp : public DI20::CGMovieParamController {
public:
    CTestRamp() : CGMovieParamController(kTestRampKind) { m_strID.Assign(u"Ramp_"); }

    int32_t GetClassID() override { return 0x7F01; }
    const DI20::CGParamTable* GetParamTable() override { return &s_table; }
    bool CanControlParamType(int32_t type) override { return type == DI20::EPT_FLOAT; }
    bool UpdateControl(int32_t id, float dt) override {
        if (!CGMovieParamController::UpdateControl(id, dt)) return false;
        const float before = m_fElapsedTime;
        const float elapsed = AdvanceTime(dt);
        if (!IsActing(before)) return true;
        float f = elapsed / m_fActionTime;
        f = f < 0 ? 0 : (f > 1 ? 1 : f);
        WriteFloat(m_fFrom + (m_fTo - m_fFrom) * f);
        ++writes;
        return true;
    }
    void ResetControllers() override {
        CGMovieParamController::ResetControllers();
        WriteFloat(m_fFrom);
        ++resets;
    }
    bool Save(DI20::CGFile& file) override {
        if (!CGMovieParamController::Save(file)) return false;
        DI20::CGRecordWriter w(file, u"CTestRamp::Save");
        w.WriteInt32(1);
        w.WriteFloat(m_fFrom);
        w.WriteFloat(m_fTo);
        return w.Ok();
    }
    bool Load(DI20::CGFile& file) override {
        if (!CGMovieParamController::Load(file)) return false;
        DI20::CGRecordReader r(file, u"CTestRamp::Load");
        r.ReadInt32();
        m_fFrom = r.ReadFloat();
        m_fTo = r.ReadFloat();
        return r.Ok();
    }
    void SetRange(float delay, float action, float from, float to) {
        m_fStartDelay = delay;
        m_fActionTime = action;
        m_fFrom = from;
        m_fTo = to;
    }

    float m_fFrom = 0.0f;
    float m_fTo = 1.0f;
    int writes = 0;
    int resets = 0;

    static const DI20::CGParamRow s_rows[];
    static const DI20::CGParamTable s_table;
};

void RegisterTestMovieTypes();

// Fonts by alias (one font, "main") and strings from a table; counts the questions.
class CTestResourceHost : public DI20::CGResourceHost {
public:
    CTestResourceHost() { m_pFont = new DI20::CGImgFontR(); }
    const char16_t* GetLocString(const char16_t* key) override {
        ++stringCalls;
        auto found = table.find(key);
        return found != table.end() ? found->second.c_str() : key;
    }
    DI20::CGImgFontR* GetFont(const char16_t* alias) override {
        if (std::u16string(alias ? alias : u"") != u"main") return nullptr;
        m_pFont->AddRef();
        return m_pFont;
    }

    std::map<std::u16string, std::u16string> table;
    DI20::CGImgFontR* m_pFont;
    int stringCalls = 0;

protected:
    ~CTestResourceHost() override { m_pFont->Release(); }
};

// A fixture on the null device: the renderer, the test types, files in the test's folder.
class CMovieTest : public rendertest::CRenderTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A movie built in code: soundtrack flags 0x20000001, type 3, two chunks. Chunk 0: viewport
    // "Cam" (width 1000, aspect 2), layers "a" (value 1) and "b", a ramp (delay 1, action 3, 0 to 10)
    // on "a"'s m_fValue and one on the viewport's m_fWidth, markers {2, 5}. Chunk 1: one layer "c",
    // a ramp (delay 0, action 2) on "c".
    DI20::TRefPtr<DI20::CGMovie> BuildMovie();
    std::vector<uint8_t> SaveBytes(DI20::CGMovie& movie);
    // Writes the bytes as a file of the test folder; answers its engine name.
    std::u16string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes);
    // LoadMovieFile over the bytes, with the test's renderer (or none) and the host.
    DI20::TRefPtr<DI20::CGMovie> Load(const std::vector<uint8_t>& bytes, bool withRenderer = true,
                                      DI20::CGSndManager* sound = nullptr);
    bool LogHasText(const std::string& text) const;

    DI20::CGERenderer* m_renderer = nullptr;
    DI20::TRefPtr<CTestResourceHost> m_resources;
};

// The fixture with the sound manager on the sound library's manual device, its sound folder
// holding "track.wav": ten seconds of a rising wave (sample i is i % 30000), so that every
// position sounds different.
class CMovieSoundTest : public CMovieTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A one-chunk movie of the given length with the soundtrack and its flags.
    DI20::TRefPtr<DI20::CGMovie> SoundtrackMovie(uint32_t flags, float length);
    // Mixes frames and answers the left channel of the first one mixed.
    static float Mix(uint32_t frames = 1);

    DI20::CGSndManager* m_sound = nullptr;
    std::string m_savedFolder;
};

// Takes a movie apart and releases it.
inline void Dispose(DI20::TRefPtr<DI20::CGMovie>& movie) {
    if (movie) movie->Clear();
    movie.Reset();
}

// A layer of a chunk as the test type (borrowed).
CTestLayer* TestLayer(DI20::CGMovieChunk* chunk, int32_t index);

} // namespace movietest
