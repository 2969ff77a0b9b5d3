// The key-frame controllers: the camera path on the chunk's viewport, vector and float splines,
// timed media commands, the interpolation functions, windows of no length and the records of all
// ten kinds.
#include "engine/movie/movie_command_controller.h"
#include "engine/movie/movie_controllers.h"
#include "engine/movie/movie_spline_controllers.h"
#include "tests/engine/movie/movie_fixture.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/support/param_values.h"

#include <cmath>

using namespace DI20;
using namespace movietest;

namespace {

// A stand-in for a media layer's command property: what SetParam receives is written down (integers
// as they are, a float seek t as -100 - t).
class CCommandTarget : public CTestLayer {
public:
    // The number 92 passed to the base is the same one EveryKindInOneChunkReadsBackTheSame
    // registers for this class, so a saved command target loads back as a CCommandTarget.
    CCommandTarget() : CTestLayer(92) {}
    // The table chains to CTestLayer's, so the base layer's parameters are still found next to
    // cmdCtrlInput.
    const CGParamTable* GetParamTable() override { return &s_cmdTable; }
    bool SetParam(const char16_t* name, const CEditParamValue& v) override {
        // Integers go in unchanged, so play and stop log as 1 and 2; any other value is taken as a
        // float seek time and logged as -100 - t, truncated: t = 0 gives -100 and t = 2.5 gives
        // -102.
        got.push_back(v.m_nType == EPT_INT ? v.m_nValue : -100 - static_cast<int>(v.m_fValue));
        // The value is passed on as well, so the base still sees every write the log records.
        return CTestLayer::SetParam(name, v);
    }
    // Values in the order SetParam received them; the tests compare whole sequences, so order and
    // repeats both count.
    std::vector<int> got;
    // Storage for the cmdCtrlInput row, through its Member binding.
    int32_t m_nInput = 0;
    static const CGParamRow s_cmdRows[];
    static const CGParamTable s_cmdTable;
};

// The names and the values below pair by index: Cmd_Play with 1, Cmd_Stop with 2.
constexpr const char16_t* kCmdNames[] = {u"Cmd_Play", u"Cmd_Stop"};
constexpr int32_t kCmdValues[] = {1, 2};
// One enum row, cmdCtrlInput, the parameter a command controller binds to.
constinit const CGParamRow CCommandTarget::s_cmdRows[] = {
    ParamRow(u"cmdCtrlInput", EPT_ENUM).Member<&CCommandTarget::m_nInput>().Enum(kCmdNames, kCmdValues),
};
constinit const CGParamTable CCommandTarget::s_cmdTable = ParamTable(s_cmdRows, &CTestLayer::s_table);

// Each test gets a fresh chunk holding one CTestLayer with ID "l"; controllers are added to that
// chunk and stepped one at a time.
class CSplineTest : public CMovieTest {
protected:
    void SetUp() override {
        CMovieTest::SetUp();
        m_chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
        m_layer = new CTestLayer();
        m_layer->SetID(u"l");
        m_chunk->AddChild(m_layer);
        // AddChild took its own reference, so dropping ours leaves the chunk as owner; m_layer is
        // valid only while m_chunk holds it.
        m_layer->Release();
    }
    void TearDown() override {
        // The chunk is emptied of children and controllers before its last reference is dropped.
        m_chunk->Clear();
        m_chunk.Reset();
        CMovieTest::TearDown();
    }
    template <class T>
    T* Add(int32_t kind, CGControlable* target, const char16_t* param, float delay) {
        auto c = TRefPtr<CGMovieParamController>::Adopt(CreateMovieController(kind));
        c->SetStartDelay(delay);
        // A null target leaves the controller unbound, so a test can bind it later to an object
        // outside the chunk, as the vector splines do.
        if (target) {
            EXPECT_TRUE(c->BindParam(target, param));
        }
        // The chunk keeps a reference, so the raw pointer returned below outlives the local
        // TRefPtr.
        m_chunk->AddParamController(c.Get());
        return static_cast<T*>(c.Get());
    }
    // Each pair is a key's time and its centre x; the width 100 + x gives every key a distinct
    // width as well.
    CGMovieViewportController* Camera(const std::vector<std::pair<float, float>>& keys, int32_t type,
                                      float delay) {
        // The controller is bound to the chunk's own viewport, so CameraX reads what it writes.
        auto* c = Add<CGMovieViewportController>(MCK_VIEWPORT, m_chunk.Get(), u"m_pMovieViewport", delay);
        for (const auto& [time, x] : keys) {
            const int32_t i = c->AddArrayElement(u"m_arrPoints");
            auto* key = static_cast<CGMovieViewportController::CGMVPSplineKey*>(c->PeekKey(i));
            key->m_fKeyTime = time;
            key->m_pVP->m_vCenterPoint = {x, 0.0f, 0.0f};
            key->m_pVP->m_fWidth = 100.0f + x;
        }
        c->m_nSplineType = type;
        // The keys were edited directly, so start times, window and action time have to be
        // recomputed here.
        c->OnParamsChanged();
        return c;
    }
    // Steps the controller by dt under a new, rising tick number each time, starting at 101.
    void Tick(CGMovieParamController* c, float dt) { c->UpdateControl(++m_nTick, dt); }
    float CameraX() const { return m_chunk->PeekViewport()->m_vCenterPoint.x; }

    TRefPtr<CGMovieChunk> m_chunk;
    CTestLayer* m_layer = nullptr;
    int32_t m_nTick = 100;
};

} // namespace

TEST_P(CSplineTest, TheCameraFollowsItsKeys) {
    // Keys 2, 3, 4 (centres 0, 10, 20): action time 9; linear segments 0-1 and 1-2.
    auto* c = Camera({{2.0f, 0.0f}, {3.0f, 10.0f}, {4.0f, 20.0f}}, 0, 0.0f);
    // The action time is the sum of the key times: 2 + 3 + 4 = 9.
    EXPECT_EQ(c->GetActionTime(), 9.0f);
    EXPECT_EQ(c->m_nWindowIndex, 0);
    // The first window runs from key 0 to key 1 and lasts key 0's time, 2.
    EXPECT_EQ(c->m_fWindowDuration, 2.0f);
    struct SStep {
        float dt;
        float x;
    };
    // Elapsed 1 is halfway from 0 to 10, so 5; elapsed 2 reaches key 1 at 10; elapsed 3.5 is 1.5
    // into the three-second segment from key 1, so 15; elapsed 5 reaches key 2 at 20; elapsed 7
    // and 9 hold 20.
    const SStep steps[] = {{1.0f, 5.0f},  {1.0f, 10.0f}, {1.5f, 15.0f},
                           {1.5f, 20.0f}, {2.0f, 20.0f}, {2.0f, 20.0f}};
    for (const SStep& s : steps) {
        Tick(c, s.dt);
        EXPECT_FLOAT_EQ(CameraX(), s.x) << c->GetLocalTime();
    }
    // The window index stops at the last segment, 1, and does not run past it.
    EXPECT_EQ(c->m_nWindowIndex, 1);
    EXPECT_EQ(m_chunk->PeekViewport()->m_strID.Compare(u"Viewport"), 0); // the ID stays the chunk's
    // A seek finds the segment from key 0; a large step jumps segment by segment.
    c->ResetControllers();
    EXPECT_EQ(CameraX(), 0.0f);
    EXPECT_EQ(c->m_nWindowIndex, 0);
    // Local 4 is 2 s into the segment that starts at 2 and lasts 3, two thirds of the way from 10
    // to 20.
    c->SetTime(4.0f);
    EXPECT_FLOAT_EQ(CameraX(), 10.0f + 20.0f / 3.0f); // two thirds into keys 1-2
    c->ResetControllers();
    Tick(c, 0.0f);
    // One step of 8 crosses segment 0 into segment 1 and clamps at key 2's centre.
    Tick(c, 8.0f);
    EXPECT_EQ(c->m_nWindowIndex, 1);
    EXPECT_FLOAT_EQ(CameraX(), 20.0f);

    // Swapping keys changes start times at once.
    EXPECT_TRUE(c->SwapArrayElements(u"m_arrPoints", 0, 2));
    EXPECT_EQ(c->PeekKey(1)->m_fStartTime, 4.0f);
    // With three keys, index 3 is out of range and the swap is refused.
    EXPECT_FALSE(c->SwapArrayElements(u"m_arrPoints", 0, 3));
    // The action time follows the keys and cannot be set.
    testsupport::SFloatValue v(1.0f);
    // The action time is derived from the keys, so writing it through the protocol fails.
    EXPECT_FALSE(c->SetParam(u"m_fActionTime", v));
}

TEST_P(CSplineTest, SegmentsOfEachSplineType) {
    // Four keys, quadratic: one segment of keys 0-2; key 3 never reached.
    auto* q = Camera({{1.0f, 0.0f}, {1.0f, 10.0f}, {1.0f, 20.0f}, {1.0f, 90.0f}}, 1, 0.0f);
    // A quadratic segment spans keys 0 to 2, so its window is 1 + 1 = 2 s.
    EXPECT_EQ(q->m_fWindowDuration, 2.0f);
    // Key 3 cannot begin another full quadratic segment, so there is no window to step to.
    EXPECT_FALSE(q->StepForward());
    Tick(q, 3.5f);
    // Elapsed 3.5 is past the two-second window, so the value is key 2's 20, not key 3's 90.
    EXPECT_FLOAT_EQ(CameraX(), 20.0f);
    Tick(q, 0.0f);

    // Two keys (first 2), delay 1: local time 1 lies halfway; action time 3.
    auto* half = Camera({{2.0f, 0.0f}, {1.0f, 10.0f}}, 0, 1.0f);
    // The expected action time, 3, equals the key times 2 + 1.
    EXPECT_EQ(half->GetActionTime(), 3.0f);
    Tick(half, 1.0f);
    // The first window is key 0's 2 s, and the centre 5 found after this step is halfway from 0 to
    // 10.
    EXPECT_FLOAT_EQ(CameraX(), 5.0f);

    // Five keys switched from linear to quartic: keys 0-4 with the sum of the first four times.
    auto* five = Camera({{1.0f, 0.0f}, {2.0f, 0.0f}, {3.0f, 0.0f}, {4.0f, 0.0f}, {5.0f, 0.0f}}, 0, 0.0f);
    testsupport::SIntValue type(3);
    // Changing the type through SetParam recomputes the windows without a separate
    // OnParamsChanged: one quartic segment over keys 0 to 4 lasting 1 + 2 + 3 + 4 = 10.
    EXPECT_TRUE(five->SetParam(u"m_nSplineType", type));
    EXPECT_EQ(five->m_nWindowIndex, 0);
    EXPECT_EQ(five->m_fWindowDuration, 10.0f);

    // Fewer keys than a segment: updates never write, a reset hands on key 0.
    auto* few = Camera({{1.0f, 33.0f}, {1.0f, 44.0f}}, 2, 0.0f);
    // The sentinel -1 shows whether the update writes anything at all.
    m_chunk->PeekViewport()->m_vCenterPoint.x = -1.0f;
    Tick(few, 0.5f);
    EXPECT_EQ(CameraX(), -1.0f);
    few->ResetControllers();
    // The reset writes key 0's centre, 33, even though no segment exists.
    EXPECT_EQ(CameraX(), 33.0f);
}

TEST_P(CSplineTest, VectorAndFloatSplines) {
    // Created unbound, with a delay of 1, so it can be bound to a viewport that is not the
    // chunk's.
    auto* v = Add<CGMovieVectorSplineController>(MCK_VECTOR_SPLINE, nullptr, nullptr, 1.0f);
    auto target = TRefPtr<CGMovieViewport>::Adopt(new CGMovieViewport());
    ASSERT_TRUE(v->BindParam(target.Get(), u"m_vCenterPoint"));
    target->m_vCenterPoint = {7.0f, 8.0f, 9.0f};
    // The first key gets index 0.
    ASSERT_EQ(v->AddArrayElement(u"m_arrPoints"), 0);
    // A new key takes the target's present value.
    auto* k0 = static_cast<CGMovieVectorSplineController::CGMVSplineKey*>(v->PeekKey(0));
    // The new key copied the target's current centre, whose y is 8.
    EXPECT_EQ(k0->m_vPos.y, 8.0f);
    k0->m_vPos = {0, 0, 0};
    k0->m_fKeyTime = 2.0f;
    v->AddArrayElement(u"m_arrPoints");
    static_cast<CGMovieVectorSplineController::CGMVSplineKey*>(v->PeekKey(1))->m_vPos = {10, 0, 0};
    // Keys were written directly, so the windows and action time are recomputed here.
    v->OnParamsChanged();
    EXPECT_EQ(v->GetActionTime(), 3.0f);
    Tick(v, 2.0f);
    // A step of 2 with the start delay of 1 puts local time at 1, halfway through key 0's two
    // seconds: 0 + 10 × 0.5 = 5.
    EXPECT_EQ(target->m_vCenterPoint.x, 5.0f);
    Tick(v, 1.5f);
    // Local 2.5 is past the window, so the value is the end key's 10.
    EXPECT_EQ(target->m_vCenterPoint.x, 10.0f);
    Tick(v, 1.0f); // elapsed 3.5 before: nothing more
    target->m_vCenterPoint.x = -1.0f;
    Tick(v, 1.0f);
    // Once past its end the controller no longer writes, so the sentinel -1 survives.
    EXPECT_EQ(target->m_vCenterPoint.x, -1.0f);
    // The link is undone from both ends, because target lives outside the chunk and goes when the
    // test's scope ends.
    v->ClearControlLinks();
    target->ClearControlLinks();

    // The text template: rise, hold, fall over 6 s.
    auto* f = Add<CGMovieFloatSplineController>(MCK_FLOAT_SPLINE, m_layer, u"m_fValue", 0.0f);
    CEditParamValue run;
    // An empty value is enough to trigger the command; it appends four keys whose times add to 6.
    EXPECT_TRUE(f->SetParam(u"Add_Text_Template", run));
    ASSERT_EQ(f->GetKeyCount(), 4);
    EXPECT_EQ(f->GetActionTime(), 6.0f);
    // The values fit a rise from 0 to 1 over the first quarter second, a hold over key 1's 5.5 s,
    // and a fall back to 0 over the last quarter second; 0.125 and 5.875 are the midpoints of the
    // two ramps.
    const std::pair<float, float> at[] = {{0.125f, 0.5f}, {3.0f, 1.0f}, {5.875f, 0.5f}, {6.0f, 0.0f}};
    for (const auto& [time, value] : at) {
        f->SetTime(time);
        EXPECT_FLOAT_EQ(m_layer->m_fValue, value) << time;
    }
    // A second call appends four more keys, and the fifth of them starts at 6, where the first
    // template ends.
    f->SetParam(u"Add_Text_Template", run);
    EXPECT_EQ(f->GetKeyCount(), 8);
    EXPECT_EQ(f->PeekKey(4)->m_fStartTime, 6.0f);

    // One key: never written by updates, written by a reset.
    auto* one = Add<CGMovieFloatSplineController>(MCK_FLOAT_SPLINE, m_layer, u"m_fValue", 0.0f);
    one->AddArrayElement(u"m_arrPoints");
    static_cast<CGMovieFloatSplineController::CGMFSplineKey*>(one->PeekKey(0))->m_fValue = 0.75f;
    m_layer->m_fValue = -1.0f;
    // A single key forms no segment, so the update leaves the sentinel in place.
    Tick(one, 0.5f);
    EXPECT_EQ(m_layer->m_fValue, -1.0f);
    one->ResetControllers();
    // A reset writes key 0's 0.75 even though no segment exists.
    EXPECT_EQ(m_layer->m_fValue, 0.75f);

    // A key of the other kind, or a camera key, is refused.
    CEditParamValue other;
    // A vector-spline key does not fit a float spline's array.
    other.SetObject(v->PeekKey(0));
    EXPECT_FALSE(one->SetArrayElement(u"m_arrPoints", 0, other));
    auto* cam = Camera({{1.0f, 0.0f}}, 0, 0.0f);
    // A camera key is refused too.
    other.SetObject(cam->PeekKey(0));
    EXPECT_FALSE(one->SetArrayElement(u"m_arrPoints", 0, other));
    other.SetObject(f->PeekKey(1));
    // A key of the same kind is accepted and copied, time included: f's key 1 has the template's
    // 5.5.
    EXPECT_TRUE(one->SetArrayElement(u"m_arrPoints", 0, other));
    EXPECT_EQ(one->PeekKey(0)->m_fKeyTime, 5.5f);
}

TEST_P(CSplineTest, WindowsOfNoLengthGiveTheEndKey) {
    // Key times 0 and 1: the first segment has no length; the value is its end key, never NaN.
    auto* cam = Camera({{0.0f, 0.0f}, {1.0f, 10.0f}}, 0, 0.0f);
    auto* vec = Add<CGMovieVectorSplineController>(MCK_VECTOR_SPLINE, nullptr, nullptr, 0.0f);
    auto* flt = Add<CGMovieFloatSplineController>(MCK_FLOAT_SPLINE, m_layer, u"m_fValue", 0.0f);
    auto point = TRefPtr<CGMovieViewport>::Adopt(new CGMovieViewport());
    ASSERT_TRUE(vec->BindParam(point.Get(), u"m_vCenterPoint"));
    for (CGMovieKeyTrackController* c : std::initializer_list<CGMovieKeyTrackController*>{vec, flt}) {
        c->AddArrayElement(u"m_arrPoints");
        c->AddArrayElement(u"m_arrPoints");
        // Each track gets two keys, and key 0's time is zeroed to match the camera.
        c->PeekKey(0)->m_fKeyTime = 0.0f;
    }
    static_cast<CGMovieVectorSplineController::CGMVSplineKey*>(vec->PeekKey(1))->m_vPos = {10, 0, 0};
    static_cast<CGMovieFloatSplineController::CGMFSplineKey*>(flt->PeekKey(1))->m_fValue = 10.0f;
    vec->OnParamsChanged();
    flt->OnParamsChanged();
    for (CGMovieParamController* c : std::initializer_list<CGMovieParamController*>{cam, vec, flt}) {
        c->SetTime(0.0f);
        // All three are sought to 0 and then stepped by 0.25, which still lies in that empty first
        // window.
        Tick(c, 0.25f);
    }
    EXPECT_EQ(CameraX(), 10.0f);
    EXPECT_EQ(point->m_vCenterPoint.x, 10.0f);
    EXPECT_EQ(m_layer->m_fValue, 10.0f);
    // As above, the link to point is undone from both ends because point lives outside the chunk.
    vec->ClearControlLinks();
    point->ClearControlLinks();

    // Key counts no file can hold fail at once.
    for (int32_t kind : {MCK_VIEWPORT, MCK_VECTOR_SPLINE, MCK_FLOAT_SPLINE, MCK_PS_ANIM}) {
        events_test::CRecordBuilder b;
        // The same leading words for every kind, except one extra word that the command
        // controller's record leaves out.
        b.Int32(1).String(u"k").Float32(0).Float32(1).Int32(1).Int32(0).Int32(1);
        if (kind != MCK_PS_ANIM) b.Int32(0);
        // A key count of 0x7FFFFFFF followed by a single float; Load must refuse it instead of
        // trying to read that many keys.
        b.Int32(0x7FFFFFFF).Float32(1.0f);
        auto c = TRefPtr<CGMovieParamController>::Adopt(CreateMovieController(kind));
        EXPECT_FALSE(c->Load(b.File())) << kind;
        // Clear drops whatever the failed load had already set up.
        c->Clear();
    }
}

TEST_P(CSplineTest, CommandsAreSentOnceAndArmedAgainByASeek) {
    // Unbound at first, with a delay of 1; a command controller with no keys has action time 0.
    auto* c = Add<CGMoviePSAnimController>(MCK_PS_ANIM, nullptr, nullptr, 1.0f);
    EXPECT_EQ(c->GetActionTime(), 0.0f);
    auto* t = new CCommandTarget();
    ASSERT_TRUE(c->BindParam(t, u"cmdCtrlInput"));
    c->AddKey(0.5f, MMC_PLAY);
    c->AddKey(2.0f, MMC_STOP);
    // The action time is the last key's own time, 2, not a sum of the key times.
    EXPECT_EQ(c->GetActionTime(), 2.0f);
    // Local time 0.4 has not reached the play key at 0.5.
    Tick(c, 1.4f);
    EXPECT_TRUE(t->got.empty());
    // Local 0.6 passes 0.5, so play is sent once.
    Tick(c, 0.2f);
    EXPECT_EQ(t->got, (std::vector<int>{1}));
    Tick(c, 1.5f); // local 3.1: stop
    EXPECT_EQ(t->got, (std::vector<int>{1, 2}));
    // Past every key nothing is sent again.
    Tick(c, 1.0f);
    EXPECT_EQ(t->got.size(), 2u);
    // Back to 0: the float seek first, then every key armed and sent again at its time.
    t->got.clear();
    // The seek is sent as a float, so it logs as -100 - 0.
    c->SetTime(0.0f);
    EXPECT_EQ(t->got, (std::vector<int>{-100}));
    // Local 0.6 passes the play key again, so it was armed anew by the seek.
    Tick(c, 1.6f);
    EXPECT_EQ(t->got, (std::vector<int>{-100, 1}));
    // Keys for this controller come only through AddKey; inserting through the array protocol is
    // refused.
    EXPECT_FALSE(c->InsertArrayElement(u"m_arrPoints", 0));
    c->ClearControlLinks();
    t->ClearControlLinks();
    // t was created with new and never added to a chunk, so the test releases it itself.
    t->Release();
}

TEST(MovieInterpolation, FormsInKeyOrder) {
    // The weight t goes to the first argument: 1 × 0.25 + 5 × 0.75 = 4, and likewise 5 and 6 for y
    // and z.
    const CGVec3 l = LerpVector3(CGVec3{1, 2, 3}, CGVec3{5, 6, 7}, 0.25f);
    EXPECT_EQ(l.x, 4.0f);
    EXPECT_EQ(l.y, 5.0f);
    EXPECT_EQ(l.z, 6.0f);
    const float k[5] = {1.0f, 3.0f, 7.0f, 2.0f, 5.0f};
    struct SCase {
        float t;
        float quad, cubic, quartic;
    };
    // At t = 0 each form gives its first key, 1; at t = 1 its last key, 7, 2 or 5; at t = 0.5 the
    // weights are 1/4, 2/4, 1/4, then 1/8, 3/8, 3/8, 1/8, then 1/16, 4/16, 6/16, 4/16, 1/16.
    const SCase cases[] = {
        {0.0f, 1.0f, 1.0f, 1.0f},
        {1.0f, 7.0f, 2.0f, 5.0f},
        {0.5f, 0.25f * 1 + 0.5f * 3 + 0.25f * 7, 0.125f * 1 + 0.375f * 3 + 0.375f * 7 + 0.125f * 2,
         0.0625f * 1 + 0.25f * 3 + 0.375f * 7 + 0.25f * 2 + 0.0625f * 5},
    };
    for (const SCase& c : cases) {
        EXPECT_FLOAT_EQ(QuadraticBezierScalar(k[0], k[1], k[2], c.t), c.quad) << c.t;
        EXPECT_FLOAT_EQ(CubicBezierScalar(k[0], k[1], k[2], k[3], c.t), c.cubic) << c.t;
        EXPECT_FLOAT_EQ(QuarticBezierScalar(k[0], k[1], k[2], k[3], k[4], c.t), c.quartic) << c.t;
        CGVec3 v[5];
        for (int i = 0; i < 5; ++i)
            v[i] = {k[i], 2 * k[i], 0};
        CGVec3 q;
        // The vector quadratic takes its points end first, so v[2], v[1], v[0] here match the
        // scalar call's k[0], k[1], k[2] order.
        q.QuadraticBezier(v[2], v[1], v[0], c.t);
        CGVec3 cu;
        cu.CubicBezier(v[0], v[1], v[2], v[3], c.t);
        CGVec3 qu;
        qu.QuarticBezier(v[0], v[1], v[2], v[3], v[4], c.t);
        EXPECT_FLOAT_EQ(q.x, c.quad);
        // Each y is twice its x, so the cubic's y is twice the scalar result.
        EXPECT_FLOAT_EQ(cu.y, 2 * c.cubic);
        EXPECT_FLOAT_EQ(qu.x, c.quartic);
    }
}

TEST_P(CSplineTest, EveryKindInOneChunkReadsBackTheSame) {
    // The loader needs type 92 registered to rebuild the command target from its record.
    RegisterMovieLayerType(
        92, []() -> CGMovieLayer* { return new CCommandTarget(); }, u"Command_Test_Layer");
    auto built = TRefPtr<CGMovie>::Adopt(new CGMovie());
    auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
    auto* l = new CTestLayer();
    l->SetID(u"l");
    chunk->AddChild(l);
    l->Release();
    auto* cmd = new CCommandTarget();
    cmd->SetID(u"cmd");
    chunk->AddChild(cmd);
    cmd->Release();
    CGMovieViewport* camera = chunk->PeekViewport();
    struct SBind {
        int32_t kind;
        CGControlable* target;
        const char16_t* param;
    };
    // One binding for each of the ten kinds, each aimed at a parameter of the matching type.
    const SBind binds[] = {
        {MCK_INTERVAL_FLOAT, l, u"m_fValue"},
        {MCK_LINE_PATH, camera, u"m_vCenterPoint"},
        {MCK_SOUND, cmd, u"cmdCtrlInput"},
        {MCK_VIEWPORT, chunk.Get(), u"m_pMovieViewport"},
        {MCK_ALPHA_TIME, camera, u"m_fAspectRatio"},
        {MCK_FLOAT_FUNCTION, camera, u"m_fAngleZ"},
        {MCK_VECTOR_COMPOSER, camera, u"m_vCenterPoint"},
        {MCK_VECTOR_SPLINE, camera, u"m_vCenterPoint"},
        {MCK_PS_ANIM, cmd, u"cmdCtrlInput"},
        {MCK_FLOAT_SPLINE, l, u"m_fValue"},
    };
    for (const SBind& b : binds) {
        auto c = TRefPtr<CGMovieParamController>::Adopt(CreateMovieController(b.kind));
        ASSERT_TRUE(c) << b.kind;
        // The delays 0.1 × kind differ from one controller to the next, so a controller read back
        // with another's delay would show.
        c->SetStartDelay(0.1f * static_cast<float>(b.kind));
        ASSERT_TRUE(c->BindParam(b.target, b.param)) << b.kind;
        // Every key-track controller gets three keys, with key 1's time set to 2 so they are not
        // all alike.
        if (auto* track = dynamic_cast<CGMovieKeyTrackController*>(c.Get())) {
            for (int i = 0; i < 3; ++i)
                track->AddArrayElement(u"m_arrPoints");
            track->PeekKey(1)->m_fKeyTime = 2.0f;
            track->OnParamsChanged();
        }
        // A wider last key gives the camera width something to change.
        if (b.kind == MCK_VIEWPORT) {
            auto* vp = static_cast<CGMovieViewportController*>(c.Get());
            static_cast<CGMovieViewportController::CGMVPSplineKey*>(vp->PeekKey(2))->m_pVP->m_fWidth = 300.0f;
        }
        if (b.kind == MCK_PS_ANIM) {
            static_cast<CGMoviePSAnimController*>(c.Get())->AddKey(0.5f, MMC_PLAY);
            static_cast<CGMoviePSAnimController*>(c.Get())->AddKey(1.5f, MMC_RESET);
        }
        // Function 3 is an arbitrary choice; it only has to survive the round trip.
        if (b.kind == MCK_FLOAT_FUNCTION) static_cast<CGMovieFloatFuncController*>(c.Get())->m_nFuncID = 3;
        chunk->AddParamController(c.Get());
    }
    chunk->AddTimeMarker(1.0f);
    built->AddChunk(chunk.Get());
    const auto bytes = SaveBytes(*built);
    auto loaded = Load(bytes);
    ASSERT_TRUE(loaded);
    CGMovieChunk* back = loaded->PeekChunk(0);
    // All ten controllers came back, and each still has exactly one bound parameter.
    ASSERT_EQ(back->GetControllerListCount(), 10);
    for (int32_t i = 0; i < 10; ++i)
        EXPECT_EQ(back->PeekControllerAt(i)->GetBoundParamCount(), 1) << i;
    // A second save of the loaded movie matches the first byte for byte.
    EXPECT_EQ(SaveBytes(*loaded), bytes);

    // The same values at the same times, before and after the trip.
    built->SetCurrentChunk(0);
    for (float t : {0.0f, 0.7f, 1.9f, 3.3f}) {
        chunk->SetTime(t);
        back->SetTime(t);
        const CGMovieViewport* a = chunk->PeekViewport();
        const CGMovieViewport* b = back->PeekViewport();
        EXPECT_EQ(a->m_vCenterPoint.x, b->m_vCenterPoint.x) << t;
        EXPECT_EQ(a->m_fWidth, b->m_fWidth) << t;
        EXPECT_EQ(a->m_fAspectRatio, b->m_fAspectRatio) << t;
        EXPECT_EQ(a->m_fAngleZ, b->m_fAngleZ) << t;
        // Index 0 is layer "l" and index 1 is the command target, in the order they were added.
        EXPECT_EQ(TestLayer(chunk.Get(), 0)->m_fValue, TestLayer(back, 0)->m_fValue) << t;
        EXPECT_EQ(static_cast<CCommandTarget*>(TestLayer(chunk.Get(), 1))->got,
                  static_cast<CCommandTarget*>(TestLayer(back, 1))->got)
            << t;
    }
    // Both movies are disposed here because the test built them itself.
    Dispose(built);
    Dispose(loaded);
}

// Runs on the Null backend: nothing here reads back pixels.
INSTANTIATE_TEST_SUITE_P(Null, CSplineTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
