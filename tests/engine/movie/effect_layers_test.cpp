// The particle and animation layers: their records (presence words, the bytes of versions 1 and
// 2, an effect record that does not read), the media commands alone and from a command controller
// in a chunk, the emitter that follows the layer inside a moving container, and clones.
#include "engine/core/mem_file.h"
#include "engine/effects/general_particle_system.h"
#include "engine/effects/sprite_animation.h"
#include "engine/movie/container_movie_layer.h"
#include "engine/movie/effect_movie_layers.h"
#include "engine/movie/movie_command_controller.h"
#include "engine/movie/sound_movie_layer.h"
#include "engine/movie/video_movie_layer.h"
#include "tests/engine/movie/movie_fixture.h"
#include "tests/fixtures/effects/spy_particle_system.h"
#include "tests/fixtures/events/record_builder.h"
#include "tests/fixtures/support/byte_stream.h"
#include "tests/fixtures/support/param_values.h"

#include <algorithm>
#include <array>
#include <cstring>

using namespace DI20;
using namespace movietest;
using events_test::CRecordBuilder;

namespace {

using effectsfix::CSpySystem;

// An animation of three frames of 0.1 s.
TRefPtr<CGSpriteAnimation> ThreeFrames() {
    // The adopted animation is the only holder of each frame once the loop's own reference is
    // released after AppendRef.
    auto animation = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation());
    for (int i = 0; i < 3; ++i) {
        auto* frame = new CGSpriteAnimFrame;
        // Three frames of 0.1 s each: a 0.15 s update lands on the second frame, which is how
        // AnimationCommands tells a rewind (frame 0) from no rewind.
        frame->m_fDelay = 0.1f;
        animation->m_arrFrames.AppendRef(frame);
        frame->Release();
    }
    return animation;
}

class CEffectLayerTest : public CMovieTest {
protected:
    // The base set-up runs first; the particle system classes are registered afterwards, before
    // any test creates or reads a system by type.
    void SetUp() override {
        CMovieTest::SetUp();
        RegisterParticleSystemClasses();
    }
    TRefPtr<CSpySystem> Spy() { return TRefPtr<CSpySystem>::Adopt(new CSpySystem(m_renderer)); }
    // Reads one layer record from the file's current position with the fixture's renderer; the
    // position then lies after that record, which ExpectTail depends on.
    TRefPtr<CGMovieLayer> Read(CGFile& file) {
        return TRefPtr<CGMovieLayer>::Adopt(ReadMovieLayer(file, nullptr, m_renderer, nullptr));
    }
    // The common record of a layer with the ID, version 1.
    static void Common(CRecordBuilder& b, int32_t type, const char16_t* id) {
        // Every record opens with the layer type, a version word of 1 and the ID, ahead of the
        // layer's own version word.
        b.Int32(type).Int32(1).String(id);
    }
    static void Leaf(CRecordBuilder& b) {
        // Nine 4-byte values, 36 bytes in all; the last one, 0.5, is what the particle test reads
        // back as m_fAlpha.
        b.Float32(1).Float32(2).Float32(3).Float32(1).Float32(1).Float32(1).Float32(0).Int32(1).Float32(0.5f);
    }
    // A test layer after the others, to show where the reading stopped.
    static void Tail(CRecordBuilder& b) {
        // A test layer record whose int 1 and float 7 read back as m_fValue 7, so a value of 7
        // proves the effect record ended exactly where it should.
        Common(b, kTestLayerType, u"next");
        b.Int32(1).Float32(7.0f);
    }
    // If the effect layer read too many or too few bytes, this read fails or yields some other
    // value.
    void ExpectTail(CGFile& file) {
        auto next = Read(file);
        ASSERT_TRUE(next);
        EXPECT_EQ(static_cast<CTestLayer*>(next.Get())->m_fValue, 7.0f);
    }
    // Commands arrive as an integer on cmdCtrlInput, the same parameter a command controller binds
    // to; the result is whatever SetParam answers.
    static bool Command(CGMovieLayer& layer, int32_t command) {
        testsupport::SIntValue v(command);
        return layer.SetParam(u"cmdCtrlInput", v);
    }
};

} // namespace

TEST_P(CEffectLayerTest, ParticleRecordsOfBothVersions) {
    // Without a system: presence 0 ends the record and the next layer follows at once.
    auto empty = TRefPtr<CGPSMovieLayer>::Adopt(new CGPSMovieLayer());
    empty->SetID(u"p");
    CRecordBuilder none;
    // The layer without a system is saved by the layer itself, and the tail record follows it
    // directly in the same builder.
    empty->Save(none.File());
    Tail(none);
    CGMemFile& noneFile = none.File();
    auto read = Read(noneFile);
    ASSERT_TRUE(read);
    EXPECT_EQ(static_cast<CGPSMovieLayer*>(read.Get())->PeekParticleSystem(), nullptr);
    ExpectTail(noneFile);

    // Version 1: no move-emitter byte before the presence word; the system's record follows.
    auto system = TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(EPST_GENERAL, m_renderer));
    CGMemFile saved(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(WriteParticleSystem(system.Get(), saved));
    for (int32_t version : {1, 2}) {
        CRecordBuilder b;
        Common(b, MLT_PARTICLES, u"p");
        b.Int32(version);
        Leaf(b);
        // Only version 2 carries the move-emitter byte, and it comes before the presence word;
        // with version 1 the flag reads back false.
        if (version >= 2) b.UInt8(1);
        b.UInt32(1).Bytes(testsupport::FileBytes(saved));
        Tail(b);
        CGMemFile& file = b.File();
        auto layer = Read(file);
        ASSERT_TRUE(layer) << version;
        auto* ps = static_cast<CGPSMovieLayer*>(layer.Get());
        EXPECT_NE(ps->PeekParticleSystem(), nullptr);
        EXPECT_EQ(ps->m_blMoveEmitterPos, version >= 2);
        EXPECT_EQ(ps->m_fAlpha, 0.5f);
        EXPECT_FALSE(ps->IsPaused());
        ExpectTail(file);
    }
}

TEST_P(CEffectLayerTest, AnimationRecordsOfBothVersions) {
    auto animation = ThreeFrames();
    CGMemFile saved(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(SaveSpriteAnimation(saved, animation.Get()));
    for (int32_t version : {1, 2}) {
        CRecordBuilder b;
        Common(b, MLT_ANIMATION, u"a");
        b.Int32(version);
        Leaf(b);
        // Unlike the particle record, version 2's extra byte comes after the animation bytes and
        // sets m_blDrawFiltered.
        b.UInt32(1).Bytes(testsupport::FileBytes(saved));
        if (version >= 2) b.UInt8(1);
        Tail(b);
        CGMemFile& file = b.File();
        auto layer = Read(file);
        ASSERT_TRUE(layer) << version;
        auto* anim = static_cast<CGAnimMovieLayer*>(layer.Get());
        ASSERT_NE(anim->PeekAnimation(), nullptr);
        EXPECT_EQ(anim->PeekAnimation()->GetFrameCount(), 3);
        EXPECT_EQ(anim->m_blDrawFiltered, version >= 2);
        ExpectTail(file);
    }
}

TEST_P(CEffectLayerTest, AnEffectRecordThatDoesNotReadFailsTheMovie) {
    auto movie = TRefPtr<CGMovie>::Adopt(new CGMovie());
    auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
    auto layer = TRefPtr<CGPSMovieLayer>::Adopt(new CGPSMovieLayer());
    layer->SetID(u"p");
    auto system = TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(EPST_GENERAL, m_renderer));
    layer->SetParticleSystem(system.Get());
    chunk->AddChild(layer.Get());
    movie->AddChunk(chunk.Get());
    // The unmodified bytes are loaded first, so the later failure is caused only by the changed
    // type word.
    std::vector<uint8_t> bytes = SaveBytes(*movie);
    auto reread = Load(bytes);
    ASSERT_TRUE(reread);
    Dispose(reread);

    // The system's type word follows the layer's presence word.
    CGMemFile common(64, GENERIC_READ | GENERIC_WRITE);
    // Only the common part is written here; it serves as a search pattern to find the layer inside
    // the movie's bytes.
    layer->CGMovieLayer::Save(common);
    const std::vector<uint8_t> head = testsupport::FileBytes(common);
    auto at = std::search(bytes.begin(), bytes.end(), head.begin(), head.end());
    ASSERT_NE(at, bytes.end());
    // The offset skips the common part, then the layer's version word (4), the nine leaf values
    // (36), the move-emitter byte (1) and the presence word (4); a head of 20 bytes found at
    // offset 100 puts the type word at 165.
    const size_t typeWord = static_cast<size_t>(at - bytes.begin()) + head.size() + 4 + 36 + 1 + 4;
    int32_t type = 0;
    std::memcpy(&type, bytes.data() + typeWord, 4);
    ASSERT_EQ(type, EPST_GENERAL);
    // With a type word of 7 the system record does not read, and loading the whole movie must then
    // answer false.
    type = 7;
    std::memcpy(bytes.data() + typeWord, &type, 4);
    EXPECT_FALSE(Load(bytes));
    Dispose(movie);
}

TEST_P(CEffectLayerTest, ParticleCommands) {
    auto layer = TRefPtr<CGPSMovieLayer>::Adopt(new CGPSMovieLayer());
    // The command is kept in m_nCmdCtrlInput even while the layer has no system to act on.
    EXPECT_TRUE(Command(*layer, MMC_STOP)); // true without a system, the value stored
    EXPECT_EQ(layer->m_nCmdCtrlInput, MMC_STOP);
    auto spy = Spy();
    layer->SetParticleSystem(spy.Get());
    struct SCase {
        int32_t first;
        int32_t second;
        int resets;   // resets the two commands made
        bool updates; // whether the system is updated afterwards
    };
    // Each case starts from PLAY, sends the first command, updates, then sends the second; STOP
    // then REVERSE resets once yet does not resume updates, and PAUSE then the unknown 9 stays
    // paused.
    const SCase cases[] = {
        {MMC_STOP, MMC_PLAY, 1, true},   {MMC_PAUSE, MMC_PLAY, 0, true},   {MMC_STOP, MMC_REVERSE, 1, false},
        {MMC_PAUSE, MMC_RESET, 1, true}, {MMC_PLAY, MMC_FORWARD, 0, true}, {MMC_PAUSE, 9, 0, false},
    };
    for (const SCase& c : cases) {
        Command(*layer, MMC_PLAY);
        const int resets = spy->m_nResets;
        EXPECT_TRUE(Command(*layer, c.first));
        layer->Update(0.1f);
        EXPECT_TRUE(Command(*layer, c.second));
        // Every command, the unknown 9 as well, is stored as the current input.
        EXPECT_EQ(layer->m_nCmdCtrlInput, c.second);
        const int updates = spy->m_nUpdates;
        layer->Update(0.1f);
        // The reset count covers both commands and the update between them, measured from just
        // after the PLAY that opens the case.
        EXPECT_EQ(spy->m_nResets - resets, c.resets) << c.first << " " << c.second;
        EXPECT_EQ(spy->m_nUpdates > updates, c.updates) << c.first << " " << c.second;
    }
    CEditParamValue f;
    f.m_nType = EPT_FLOAT;
    // An integer value is needed; a float value is refused.
    EXPECT_FALSE(layer->SetParam(u"cmdCtrlInput", f));
    EXPECT_TRUE(layer->IsControllableParam(u"cmdCtrlInput"));
    EXPECT_TRUE(layer->IsControllableParam(u"m_fAlpha"));
    layer->Clear();
}

TEST_P(CEffectLayerTest, AnimationCommands) {
    auto layer = TRefPtr<CGAnimMovieLayer>::Adopt(new CGAnimMovieLayer());
    // Unlike the particle layer, which answers true, the animation layer refuses commands while it
    // has no animation.
    EXPECT_FALSE(Command(*layer, MMC_PLAY)); // false without an animation
    auto animation = ThreeFrames();
    layer->SetAnimation(animation.Get());
    const int32_t L = SAF_PlayLooping, P = SAF_Paused, R = SAF_PlayReversed;
    struct SCase {
        int32_t command;
        int32_t before;
        int32_t after;
        bool rewound;
    };
    // STOP pauses and rewinds, PAUSE pauses in place, FORWARD clears only the reversed bit, RESET
    // unpauses and rewinds, and the unknown 8 changes nothing yet still answers true.
    const SCase cases[] = {
        {MMC_PLAY, L | P, L, false},
        {MMC_STOP, L, L | P, true},
        {MMC_PAUSE, L, L | P, false},
        {MMC_REVERSE, L, L | R, false},
        {MMC_FORWARD, L | R | P, L | P, false},
        {MMC_RESET, L | P, L, true},
        {8, L, L, false},
    };
    for (const SCase& c : cases) {
        // Rewound, then updated 0.15 s with the pause bit cleared so playback moves to frame 1;
        // afterwards the case's flags are restored, pause bit included, so frame 0 afterwards can
        // only come from the command.
        animation->Rewind();
        animation->m_nAnimFlags = c.before & ~SAF_Paused;
        layer->Update(0.15f);
        animation->m_nAnimFlags = c.before;
        EXPECT_TRUE(Command(*layer, c.command));
        // The cycle-done bit is masked out of the comparison, so it has no effect on the expected
        // flags.
        EXPECT_EQ(animation->m_nAnimFlags & ~SAF_CycleDone, c.after) << c.command;
        EXPECT_EQ(animation->m_nCurFrame == 0, c.rewound) << c.command;
    }
    CEditParamValue flags;
    ASSERT_TRUE(layer->GetParam(u"m_nAnimFlags", flags));
    EXPECT_EQ(flags.m_nValue, animation->m_nAnimFlags);
    layer->Clear();
    // After Clear the layer has no animation, so the flags parameter can no longer be read.
    EXPECT_FALSE(layer->GetParam(u"m_nAnimFlags", flags));
}

TEST_P(CEffectLayerTest, ACommandControllerDrivesAnAnimationLayer) {
    auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
    auto layer = TRefPtr<CGAnimMovieLayer>::Adopt(new CGAnimMovieLayer());
    layer->SetID(u"a");
    auto animation = ThreeFrames();
    animation->m_nAnimFlags = SAF_PlayLooping | SAF_Paused;
    layer->SetAnimation(animation.Get());
    chunk->AddChild(layer.Get());
    auto c = TRefPtr<CGMoviePSAnimController>::Adopt(
        static_cast<CGMoviePSAnimController*>(CreateMovieController(MCK_PS_ANIM)));
    ASSERT_TRUE(c);
    // Keys at 0.5 s (PLAY) and 2.0 s (STOP) on a paused, looping animation.
    c->AddKey(0.5f, MMC_PLAY);
    c->AddKey(2.0f, MMC_STOP);
    ASSERT_TRUE(c->BindParam(layer.Get(), u"cmdCtrlInput"));
    chunk->AddParamController(c.Get());
    chunk->ComputeLength();
    struct SStep {
        float dt;
        bool paused;
    };
    // The clock reaches 0.4, 0.6, 0.85, 1.85 and 2.05 s: paused before the PLAY key, playing until
    // the STOP key, then paused and rewound to frame 0.
    const SStep steps[] = {{0.4f, true}, {0.2f, false}, {0.25f, false}, {1.0f, false}, {0.2f, true}};
    for (const SStep& s : steps) {
        chunk->Update(s.dt);
        EXPECT_EQ((animation->m_nAnimFlags & SAF_Paused) != 0, s.paused) << chunk->GetTime();
    }
    EXPECT_EQ(animation->m_nCurFrame, 0);
    EXPECT_EQ(layer->m_nCmdCtrlInput, MMC_STOP);
    chunk->Clear();
}

TEST_P(CEffectLayerTest, TheEmitterFollowsTheLayerInAMovingContainer) {
    auto container = TRefPtr<CGContainerMovieLayer>::Adopt(new CGContainerMovieLayer());
    auto layer = TRefPtr<CGPSMovieLayer>::Adopt(new CGPSMovieLayer());
    container->AddChild(layer.Get());
    container->SetPos(100.0f, 50.0f, 0.0f);
    layer->SetPos(10.0f, 0.0f, 0.0f);
    layer->m_vScale = {2.0f, 2.0f, 1.0f};
    // A quarter turn about Z together with a scale of 2 makes the expected matrix differ clearly
    // from a translation alone.
    layer->m_fAngleZ = 1.5707964f;
    auto spy = Spy();
    layer->SetParticleSystem(spy.Get());

    for (bool emitter : {true, false}) {
        layer->m_blMoveEmitterPos = emitter;
        for (float x : {100.0f, 300.0f}) {
            container->SetPos(x, 50.0f, 0.0f);
            layer->Update(0.1f);
            // With the emitter moving, the system gets the container position plus the layer's 10
            // on x (for example 310, 50 when the container is at 300); without it, the position
            // stays at the origin.
            const CGVec3 expected = emitter ? CGVec3{x + 10.0f, 50.0f, 0.0f} : CGVec3{};
            EXPECT_EQ(spy->m_vPosition.x, expected.x);
            EXPECT_EQ(spy->m_vPosition.y, expected.y);

            // Drawn with the layer's turn and scale; its translation only without the emitter.
            ASSERT_TRUE(container->Render(m_renderer));
            ASSERT_FALSE(spy->m_world.empty());
            CGMatrix local, above, want;
            // When the emitter moves, the position already carries the translation, so the
            // expected matrix leaves it out and keeps only the turn and scale; either way the
            // container's transform is applied on top.
            BuildLayerMatrix(local, emitter ? CGVec3{} : layer->m_vPos, CGVec3{}, layer->m_vScale,
                             layer->m_fAngleZ);
            container->GetParentTransform(above);
            local.MultiplyTo(want, above);
            // A tolerance is needed because the quarter-turn angle is a rounded float, so its sine
            // and cosine are not exact.
            for (int i = 0; i < 16; ++i)
                EXPECT_NEAR(spy->m_world.back().m[i], want.m[i], 1e-4f) << i << (emitter ? " emitter" : "");
        }
    }
    container->Clear();
    layer->Clear();
}

TEST_P(CEffectLayerTest, ClonesCopyTheEffect) {
    auto ps = TRefPtr<CGPSMovieLayer>::Adopt(new CGPSMovieLayer());
    ps->SetID(u"p");
    auto system = TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(EPST_GENERAL, m_renderer));
    ps->SetParticleSystem(system.Get());
    ps->m_blMoveEmitterPos = true;
    Command(*ps, MMC_PAUSE);
    // The clone gets its own particle system, not the original's, and keeps the pause state, the
    // emitter flag and the ID with _clone appended.
    auto psClone = TRefPtr<CGPSMovieLayer>::Adopt(static_cast<CGPSMovieLayer*>(ps->Clone()));
    EXPECT_NE(psClone->PeekParticleSystem(), nullptr);
    EXPECT_NE(psClone->PeekParticleSystem(), system.Get());
    EXPECT_TRUE(psClone->IsPaused());
    EXPECT_TRUE(psClone->m_blMoveEmitterPos);
    EXPECT_EQ(psClone->GetID().Compare(u"p_clone"), 0);

    auto anim = TRefPtr<CGAnimMovieLayer>::Adopt(new CGAnimMovieLayer());
    auto animation = ThreeFrames();
    anim->SetAnimation(animation.Get());
    anim->m_blDrawFiltered = true;
    auto animClone = TRefPtr<CGAnimMovieLayer>::Adopt(static_cast<CGAnimMovieLayer*>(anim->Clone()));
    ASSERT_NE(animClone->PeekAnimation(), nullptr);
    EXPECT_NE(animClone->PeekAnimation(), animation.Get());
    EXPECT_EQ(animClone->PeekAnimation()->GetFrameCount(), 3);
    EXPECT_TRUE(animClone->m_blDrawFiltered);

    // The editor replaces the system by kind, through the movie's renderer only.
    EXPECT_EQ(ps->GetObjectKindCount(u"m_pPS"), 3);
    // This layer is in no movie, so the creation fails, and afterwards the layer has no system at
    // all.
    EXPECT_FALSE(ps->CreateObjectOfKind(u"m_pPS", EPST_GENERAL));
    EXPECT_EQ(ps->PeekParticleSystem(), nullptr);
    for (CGMovieLayer* layer :
         {static_cast<CGMovieLayer*>(ps.Get()), static_cast<CGMovieLayer*>(psClone.Get()),
          static_cast<CGMovieLayer*>(anim.Get()), static_cast<CGMovieLayer*>(animClone.Get())})
        layer->Clear();
}

TEST_P(CEffectLayerTest, AChunkOfEveryMediaKindReadsBackTheSameBytes) {
    auto movie = TRefPtr<CGMovie>::Adopt(new CGMovie());
    auto chunk = TRefPtr<CGMovieChunk>::Adopt(new CGMovieChunk());
    auto sound = TRefPtr<CGSndMovieLayer>::Adopt(new CGSndMovieLayer());
    sound->SetID(u"s");
    sound->m_strFilename.Assign(u"voice.ogg");
    sound->m_dwSndFlags = 0x40000003u;
    sound->m_dwSndType = 4;
    auto ps = TRefPtr<CGPSMovieLayer>::Adopt(new CGPSMovieLayer());
    ps->SetID(u"p");
    ps->m_blMoveEmitterPos = true;
    auto system = TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(EPST_3STATE, m_renderer));
    ps->SetParticleSystem(system.Get());
    auto anim = TRefPtr<CGAnimMovieLayer>::Adopt(new CGAnimMovieLayer());
    anim->SetID(u"a");
    // The temporary from ThreeFrames is released at the end of this statement, so the layer's own
    // reference keeps the animation alive until the save.
    anim->SetAnimation(ThreeFrames().Get());
    anim->m_blDrawFiltered = true;
    auto video = TRefPtr<CGVideoMovieLayer>::Adopt(new CGVideoMovieLayer());
    video->SetID(u"v");
    video->m_strVideoFile.Assign(u"intro.ogv");
    video->m_rcOutput = {-100, -50, 100, 50, 2};
    video->m_vPos = {3, 4, 5};
    for (CGMovieLayer* layer :
         {static_cast<CGMovieLayer*>(sound.Get()), static_cast<CGMovieLayer*>(ps.Get()),
          static_cast<CGMovieLayer*>(anim.Get()), static_cast<CGMovieLayer*>(video.Get())})
        chunk->AddChild(layer);
    movie->AddChunk(chunk.Get());
    const std::vector<uint8_t> first = SaveBytes(*movie);
    auto read = Load(first);
    ASSERT_TRUE(read);
    CGMovieChunk* loaded = read->PeekChunk(0);
    // The chunk keeps the order in which the four layers were added, one of each media kind.
    ASSERT_EQ(loaded->GetChildCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        auto layer = TRefPtr<CGMovieLayer>::Adopt(loaded->GetChild(i));
        EXPECT_EQ(layer->GetLayerType(),
                  (std::array<int32_t, 4>{MLT_SOUND, MLT_PARTICLES, MLT_ANIMATION, MLT_VIDEO})[i]);
    }
    // Saving what was read must give back exactly the same bytes, field for field, for all four
    // kinds.
    EXPECT_EQ(SaveBytes(*read), first);
    Dispose(read);
    Dispose(movie);
}

// The suite runs only on the Null graphics backend.
INSTANTIATE_TEST_SUITE_P(Null, CEffectLayerTest, ::testing::Values(plat::GfxBackendKind::Null),
                         rendertest::BackendName);
