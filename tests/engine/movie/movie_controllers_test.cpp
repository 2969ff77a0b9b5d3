// The simple controller kinds: interval float and line path, sound commands, alpha time, functions
// and the vector composer, each driving a recording target or a chunk's layer.
#include "engine/movie/movie_controllers.h"
#include "tests/engine/movie/movie_fixture.h"
#include "tests/fixtures/support/param_values.h"

#include <cmath>
#include <limits>
#include <string>

using namespace DI20;
using namespace movietest;

namespace {

// A controllable target: a float and a vector with storage, a command property with a setter and
// one without; every SetParam and setter call is written down.
class CRecordingTarget : public CGControlable {
public:
    int32_t GetClassID() override { return 0x7F10; }
    CEditParams* GetObjectPtr() override { return this; }
    const char16_t* GetControlID() override { return u"target"; }
    const CGParamTable* GetParamTable() override { return &s_table; }
    bool SetParam(const char16_t* name, const CEditParamValue& value) override {
        // Records the call as "param <name> <type>:<value>", printing the value as a float only
        // for EPT_FLOAT and as an integer otherwise, then lets the base store it. In the sound
        // test "param cmdCtrlInput 3:2" is an integer command and "param m_dwSndPlay 4:2.500000"
        // is a float.
        std::string text = "param " + Utf16ToUtf8(name) + " " + std::to_string(value.m_nType) + ":";
        text += value.m_nType == EPT_FLOAT ? std::to_string(value.m_fValue) : std::to_string(value.m_nValue);
        calls.push_back(text);
        return CGControlable::SetParam(name, value);
    }

    // Each field starts at a value no controller writes in these tests (-1 or 0), so an unchanged
    // value means nothing was written.
    float m_fValue = -1.0f;
    CGVec3 m_vPos = {-1.0f, -1.0f, -1.0f};
    int32_t m_nPlay = 0;
    int32_t m_nInput = 0;
    std::vector<std::string> calls;

    static const CGParamRow s_rows[];
    static const CGParamTable s_table;

protected:
    // Protected, so the target can only be freed through its reference count (TRefPtr::Adopt and
    // Reset), never deleted directly.
    ~CRecordingTarget() override = default;
};

// Names and values pair by index: None 1, Play 2, Stop 4. The sound tests expect 2 on start and 4
// on stop.
constexpr const char16_t* kPlayNames[] = {u"None", u"Play", u"Stop"};
constexpr int32_t kPlayValues[] = {1, 2, 4};

constinit const CGParamRow CRecordingTarget::s_rows[] = {
    ParamRow(u"m_fValue", EPT_FLOAT).Member<&CRecordingTarget::m_fValue>().Controllable(),
    ParamRow(u"m_vPos", EPT_VEC3).Member<&CRecordingTarget::m_vPos>().Controllable(),
    ParamRow(u"m_dwSndPlay", EPT_ENUM)
        .Member<&CRecordingTarget::m_nPlay>()
        .Enum(kPlayNames, kPlayValues)
        .Set([](CEditParams* self, const void* value) -> bool {
            // The setter stores the command itself and logs "setter N". Returning true reports the
            // write as done, so a command through this row is logged as a setter call, not as a
            // param call.
            auto* t = static_cast<CRecordingTarget*>(self);
            t->m_nPlay = *static_cast<const int32_t*>(value);
            t->calls.push_back("setter " + std::to_string(t->m_nPlay));
            return true;
        })
        .Controllable(),
    ParamRow(u"cmdCtrlInput", EPT_ENUM).Member<&CRecordingTarget::m_nInput>().Enum(kPlayNames, kPlayValues),
};
// A nullptr base table: the target has only these four rows.
constinit const CGParamTable CRecordingTarget::s_table = ParamTable(s_rows, nullptr);

class CControllerTest : public CMovieTest {
protected:
    // Every controller is cleared and unlinked before the list drops its references. The shared
    // target's links are cleared before it is reset, so neither side stays linked to the other.
    void TearDown() override {
        for (auto& c : m_controllers) {
            c->Clear();
            c->ClearControlLinks();
        }
        m_controllers.clear();
        if (m_target) m_target->ClearControlLinks();
        m_target.Reset();
        CMovieTest::TearDown();
    }
    template <class T>
    T* Make(int32_t kind, const char16_t* param, float delay, float action) {
        auto c = TRefPtr<CGMovieParamController>::Adopt(CreateMovieController(kind));
        EXPECT_TRUE(c);
        c->SetStartDelay(delay);
        testsupport::SFloatValue v(action);
        c->SetParam(u"m_fActionTime", v);
        if (!m_target) m_target = TRefPtr<CRecordingTarget>::Adopt(new CRecordingTarget());
        if (param) {
            EXPECT_TRUE(c->BindParam(m_target.Get(), param));
        }
        m_controllers.push_back(c);
        return static_cast<T*>(c.Get());
    }
    // One update with a fresh tick id.
    void Tick(CGMovieParamController* c, float dt) { c->UpdateControl(++m_nTick, dt); }

    TRefPtr<CRecordingTarget> m_target;
    std::vector<TRefPtr<CGMovieParamController>> m_controllers;
    // Pre-incremented by Tick, so the first update uses id 101 and no two updates share an id.
    int32_t m_nTick = 100;
};

} // namespace

TEST_P(CControllerTest, IntervalAndLinePath) {
    auto* f = Make<CGMovieIntervalFloatParamController>(MCK_INTERVAL_FLOAT, u"m_fValue", 1.0f, 2.0f);
    f->m_fStartValue = 2.0f;
    f->m_fEndValue = 4.0f;
    struct SStep {
        float dt;
        float value; // what the target holds afterwards
    };
    // Delay 1, action 2, values 2 to 4. At local time 0.5, before the delay, nothing is written.
    // At 2.0, elapsed 1 of 2 gives 2 + 2·0.5 = 3. At 3.0 the end gives 4. At 8.0, past the end, it
    // stays 4.
    const SStep steps[] = {{0.5f, -1.0f}, {1.5f, 3.0f}, {1.0f, 4.0f}, {5.0f, 4.0f}};
    for (const SStep& s : steps) {
        Tick(f, s.dt);
        EXPECT_EQ(m_target->m_fValue, s.value) << f->GetLocalTime();
    }
    // A reset writes the start value even though no update asked for it.
    f->ResetControllers();
    EXPECT_EQ(m_target->m_fValue, 2.0f);

    // Action time 0: nothing in updates, the start value through a reset.
    m_target->m_fValue = -1.0f;
    auto* idle = Make<CGMovieIntervalFloatParamController>(MCK_INTERVAL_FLOAT, u"m_fValue", 0.0f, 0.0f);
    idle->m_fStartValue = 7.0f;
    Tick(idle, 1.0f);
    EXPECT_EQ(m_target->m_fValue, -1.0f);
    idle->ResetControllers();
    EXPECT_EQ(m_target->m_fValue, 7.0f);

    // The line path writes its start point at exactly its delay.
    auto* line = Make<CGMovieLinePathController>(MCK_LINE_PATH, u"m_vPos", 1.0f, 2.0f);
    line->m_vStartPos = {1.0f, 2.0f, 3.0f};
    line->m_vEndPos = {5.0f, 6.0f, 7.0f};
    Tick(line, 1.0f);
    EXPECT_EQ(m_target->m_vPos.x, 1.0f);
    EXPECT_EQ(m_target->m_vPos.z, 3.0f);
    // At local time 2, elapsed 1 of 2, y goes halfway from 2 to 6, which is 4.
    Tick(line, 1.0f);
    EXPECT_EQ(m_target->m_vPos.y, 4.0f);

    // The class name reads and refuses writes; the kind's rows follow the base's six.
    CEditParamValue v;
    // The class id parameter answers a readable name string.
    ASSERT_TRUE(f->GetParam(u"m_nClassID", v));
    EXPECT_EQ(v.m_strValue.Compare(u"dt_float Lerp(a, b) controller"), 0);
    EXPECT_FALSE(f->SetParam(u"m_nClassID", v));
    EXPECT_EQ(f->GetParamCount(), 10);
    EXPECT_EQ(line->GetParamCount(), 10);
    EXPECT_EQ(std::u16string(line->GetParamCaption(u"m_vEndPos")), u"End Position");
    CEditParamValue wrong;
    wrong.m_nType = EPT_VEC3;
    // A vector value for a float row is refused.
    EXPECT_FALSE(f->SetParam(u"m_fStartValue", wrong));
}

TEST_P(CControllerTest, SoundCommands) {
    struct SCase {
        const char* what;
        float delay;
        float action;
        std::vector<float> steps;
        std::vector<std::string> calls;
    };
    // Delay 0 starts the sound on the first step but a total of 0.2 never reaches the end at 5.
    // One step of 1 with action 1 passes both start and stop. A step landing exactly on delay 1
    // sends nothing, unlike the line path; 0.01 more sends play. Action 0 sends nothing.
    const SCase cases[] = {
        {"delay 0", 0.0f, 5.0f, {0.0f, 0.1f, 0.1f}, {"setter 2"}},
        {"both in one step", 0.0f, 1.0f, {1.0f}, {"setter 2", "setter 4"}},
        {"on the delay", 1.0f, 1.0f, {1.0f}, {}},
        {"past the delay", 1.0f, 1.0f, {1.0f, 0.01f}, {"setter 2"}},
        {"action 0", 0.0f, 0.0f, {1.0f}, {}},
    };
    for (const SCase& c : cases) {
        auto* s = Make<CGMovieSndController>(MCK_SOUND, u"m_dwSndPlay", c.delay, c.action);
        // Cleared after Make, so only calls made by the ticks are compared.
        m_target->calls.clear();
        for (float dt : c.steps)
            Tick(s, dt);
        EXPECT_EQ(m_target->calls, c.calls) << c.what;
        // Unlinked so that only the next case's controller drives the shared target.
        s->ClearControlLinks();
        m_target->ClearControlLinks();
    }

    // A reset sends stop and clears both flags; the seek replays what is due and moves the sound.
    auto* s = Make<CGMovieSndController>(MCK_SOUND, u"m_dwSndPlay", 1.0f, 5.0f);
    // Local time 2 is past delay 1, so play has been sent.
    Tick(s, 2.0f);
    EXPECT_TRUE(s->IsStarted());
    m_target->calls.clear();
    s->ResetControllers();
    EXPECT_FALSE(s->IsStarted());
    EXPECT_FALSE(s->IsStopped());
    // Seeking to 2.5, past delay 1, replays the start ("setter 2"). It then sends the seek time
    // 2.5 to the same property as a float value. The "setter 4" before them came from the reset.
    s->SetTime(2.5f);
    EXPECT_EQ(m_target->calls,
              (std::vector<std::string>{"setter 4", "setter 2", "param m_dwSndPlay 4:2.500000"}));
    // Six: the sound kind adds no rows to the base's.
    EXPECT_EQ(s->GetParamCount(), 6);

    // Without a setter the command goes through SetParam as an integer.
    auto* plain = Make<CGMovieSndController>(MCK_SOUND, u"cmdCtrlInput", 0.0f, 1.0f);
    m_target->calls.clear();
    Tick(plain, 0.5f);
    // With no setter the play command (2) arrives as an integer SetParam and the base stores it in
    // m_nInput.
    EXPECT_EQ(m_target->calls, (std::vector<std::string>{"param cmdCtrlInput 3:2"}));
    EXPECT_EQ(m_target->m_nInput, 2);
}

TEST_P(CControllerTest, AlphaTimeFunctionAndComposer) {
    auto* alpha = Make<CGMovieAlphaTimeController>(MCK_ALPHA_TIME, u"m_fValue", 1.0f, 4.0f);
    alpha->m_fAlpha = 0.5f;
    Tick(alpha, 3.0f); // local time 3: elapsed 2
    EXPECT_EQ(m_target->m_fValue, 1.0f);
    Tick(alpha, 1.9f); // elapsed 3.9
    Tick(alpha, 0.2f); // elapsed 4.1: the step that crosses the end still writes
    // 2.05 is 0.5 × 4.1: the crossing step writes alpha times the unclamped elapsed time, not
    // alpha × 4.
    EXPECT_NEAR(m_target->m_fValue, 2.05f, 1e-5f);
    // Once past the end no further writes happen, so the value stays 2.05.
    Tick(alpha, 0.2f);
    EXPECT_NEAR(m_target->m_fValue, 2.05f, 1e-5f);
    EXPECT_EQ(alpha->GetParamCount(), 9);

    // Bound to nothing; the function is checked only through Evaluate, with A = 3.
    auto* fn = Make<CGMovieFloatFuncController>(MCK_FLOAT_FUNCTION, nullptr, 0.0f, 1.0f);
    fn->m_fA = 3.0f;
    struct SFunc {
        int32_t id;
        float b;
        float x;
        float result;
    };
    // For id 4 a tiny positive B (0.000005) yields 1e38, while a tiny negative B divides normally
    // to -300000. Id 7 gives 0 for B = -1. The unknown ids 9 and -5 both give 3, which equals A.
    // The id 0 value 3·sin(0.5) matches A·sin(B·X).
    const SFunc funcs[] = {
        {4, 0.000005f, 1.0f, 1e38f}, {4, -0.00001f, 1.0f, 3.0f / -0.00001f},
        {7, -1.0f, 1.0f, 0.0f},      {7, 4.0f, 1.0f, 6.0f},
        {9, 2.0f, 2.0f, 3.0f},       {-5, 2.0f, 2.0f, 3.0f},
        {3, 2.0f, 5.0f, 30.0f},      {5, 2.0f, 5.0f, 13.0f},
        {6, 2.0f, 5.0f, -7.0f},      {0, 0.5f, 1.0f, 3.0f * SinF(0.5f)},
    };
    for (const SFunc& t : funcs) {
        fn->m_nFuncID = t.id;
        fn->m_fB = t.b;
        fn->m_fX = t.x;
        EXPECT_EQ(fn->Evaluate(), t.result) << t.id;
    }
    EXPECT_EQ(fn->GetParamCount(), 12);
    // Eight enum entries for the function id.
    EXPECT_EQ(fn->GetParamEnumCount(u"m_nFuncID"), 8);
    // X is controllable while the id is not, which is what lets another controller bind to m_fX in
    // the chunk test.
    EXPECT_TRUE(fn->IsControllableParam(u"m_fX"));
    EXPECT_FALSE(fn->IsControllableParam(u"m_nFuncID"));

    auto* composer = Make<CGMovieVectorComposerController>(MCK_VECTOR_COMPOSER, u"m_vPos", 0.0f, 2.0f);
    composer->m_vValue = {4.0f, 5.0f, 6.0f};
    for (int i = 0; i < 3; ++i) {
        // The vector is zeroed before every tick, so a y of 5 afterwards proves that tick wrote
        // it. Three steps of 0.5 stay inside action time 2.
        m_target->m_vPos = {};
        Tick(composer, 0.5f);
        EXPECT_EQ(m_target->m_vPos.y, 5.0f) << i;
    }
    EXPECT_EQ(composer->GetParamCount(), 11);
    testsupport::SFloatValue v(9.0f);
    // A dotted component path sets one element of the vector row.
    EXPECT_TRUE(composer->SetParam(u"m_vValue.z", v));
    EXPECT_EQ(composer->m_vValue.z, 9.0f);

    // Reset: with delay 0 the value for time 0 (alpha time writes 0); with a delay nothing.
    auto* zero = Make<CGMovieAlphaTimeController>(MCK_ALPHA_TIME, u"m_fValue", 0.0f, 4.0f);
    // Zero delay means time 0 is inside the action, so a reset writes alpha × 0 = 0.
    m_target->m_fValue = -1.0f;
    zero->ResetControllers();
    EXPECT_EQ(m_target->m_fValue, 0.0f);
    m_target->m_fValue = -1.0f;
    // With delay 1 a reset writes nothing and -1 survives.
    alpha->ResetControllers();
    EXPECT_EQ(m_target->m_fValue, -1.0f);
}

TEST_P(CControllerTest, AnAlphaTimeControllerFeedsAFunctionInAChunk) {
    auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
    auto* layer = new CTestLayer();
    layer->SetID(u"l");
    chunk->AddChild(layer);
    layer->Release();
    auto fn = TRefPtr<CGMovieParamController>::Adopt(CreateMovieController(MCK_FLOAT_FUNCTION));
    auto alpha = TRefPtr<CGMovieParamController>::Adopt(CreateMovieController(MCK_ALPHA_TIME));
    auto* f = static_cast<CGMovieFloatFuncController*>(fn.Get());
    f->m_nFuncID = 0;
    f->m_fA = 2.0f;
    f->m_fB = 0.5f;
    testsupport::SFloatValue action(4.0f);
    fn->SetParam(u"m_fActionTime", action);
    alpha->SetParam(u"m_fActionTime", action);
    ASSERT_TRUE(fn->BindParam(layer, u"m_fValue"));
    ASSERT_TRUE(alpha->BindParam(fn.Get(), u"m_fX"));
    chunk->AddParamController(fn.Get()); // the function first in the list
    chunk->AddParamController(alpha.Get());
    chunk->ComputeLength();
    for (int i = 1; i <= 3; ++i) {
        chunk->Update(1.0f);
        // The function's output after update i uses X = i from that same update, even though the
        // function comes first in the list. With alpha left at its default, X equals the elapsed
        // time.
        EXPECT_EQ(layer->m_fValue, 2.0f * SinF(0.5f * static_cast<float>(i))) << i;
    }
    // Taken apart before its reference is dropped.
    chunk->Clear();
}

TEST_P(CControllerTest, EveryKindReadsBackWhatItWrote) {
    auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
    auto* layer = new CTestLayer();
    layer->SetID(u"l");
    chunk->AddChild(layer);
    layer->Release();
    const int32_t kinds[] = {MCK_INTERVAL_FLOAT, MCK_LINE_PATH,      MCK_SOUND,
                             MCK_ALPHA_TIME,     MCK_FLOAT_FUNCTION, MCK_VECTOR_COMPOSER};
    for (int32_t kind : kinds) {
        auto c = TRefPtr<CGMovieParamController>::Adopt(CreateMovieController(kind));
        ASSERT_TRUE(c) << kind;
        EXPECT_EQ(c->GetClassID(), GetMovieControllerKindInfo(kind)->nClassID);
        EXPECT_EQ(c->GetID().Compare(GetMovieControllerKindInfo(kind)->szDefaultID), 0);
        // Distinct delays per kind (0.25 × kind), so each controller's saved delay differs.
        c->SetStartDelay(0.25f * static_cast<float>(kind));
        // The result is not checked: kinds that drive vectors cannot bind a float and stay
        // unbound.
        c->BindParam(layer, u"m_fValue");
        chunk->AddParamController(c.Get());
    }
    // Controllers are reached by the order they were added, matching the kinds array.
    auto* f = static_cast<CGMovieIntervalFloatParamController*>(chunk->PeekControllerAt(0));
    f->m_fStartValue = 1.5f;
    f->m_fEndValue = 2.5f;
    static_cast<CGMovieLinePathController*>(chunk->PeekControllerAt(1))->m_vEndPos = {1, 2, 3};
    static_cast<CGMovieAlphaTimeController*>(chunk->PeekControllerAt(3))->m_fAlpha = 0.75f;
    static_cast<CGMovieFloatFuncController*>(chunk->PeekControllerAt(4))->m_nFuncID = 6;
    static_cast<CGMovieVectorComposerController*>(chunk->PeekControllerAt(5))->m_vValue = {7, 8, 9};
    auto movie = TRefPtr<CGMovie>::Adopt(new CGMovie());
    movie->AddChunk(chunk.Get());
    // The original is saved and disposed, so every check below reads only what came back through a
    // file.
    const auto bytes = SaveBytes(*movie);
    Dispose(movie);
    auto loaded = Load(bytes);
    ASSERT_TRUE(loaded);
    CGMovieChunk* back = loaded->PeekChunk(0);
    ASSERT_EQ(back->GetControllerListCount(), 6);
    EXPECT_EQ(static_cast<CGMovieIntervalFloatParamController*>(back->PeekControllerAt(0))->m_fEndValue,
              2.5f);
    EXPECT_EQ(static_cast<CGMovieFloatFuncController*>(back->PeekControllerAt(4))->m_nFuncID, 6);
    EXPECT_EQ(static_cast<CGMovieVectorComposerController*>(back->PeekControllerAt(5))->m_vValue.y, 8.0f);
    // Kinds 1 and 6 drive vectors: their float link was never bound.
    EXPECT_EQ(back->PeekControllerAt(0)->GetBoundParamCount(), 1);
    EXPECT_EQ(back->PeekControllerAt(1)->GetBoundParamCount(), 0);
    // Saving the loaded movie reproduces the original bytes exactly, so every field written is
    // also read back.
    EXPECT_EQ(SaveBytes(*loaded), bytes);
    Dispose(loaded);
}

TEST(MovieMatrix, PositionScaleAngle) {
    CGMatrix m;
    BuildPosScaleAngleMatrix(m, CGVec3{5, 6, 7}, CGVec3{1, 1, 1}, 0.0f);
    // Unit scale and angle 0 leave the identity, with the position in elements 12 to 14.
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m.m[i], expected[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(Null, CControllerTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
