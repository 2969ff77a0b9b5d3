// The search with a scanner, played through the level: the scanner's active rectangle is centred
// on (300, 300); three targets (squares 20 wide) stand at (-80, 0), (0, 60) and (80, -40) of it;
// the ending waits 0.5 s and flies for 1 s to the collecting point (0, -100). Found, complete and
// end events are command events counted by a recorder in the same frame.
#include "engine/effects/general_particle_system.h"
#include "engine/effects/particle_system.h"
#include "engine/effects/sprite_animation.h"
#include "engine/events/event_array.h"
#include "engine/minigames/pointer/game_scanner_level_object.h"
#include "engine/objects/static_level_object.h"
#include "tests/engine/minigames/minigame_fixture.h"
#include "tests/engine/minigames/turning_fixture.h"

namespace {

using namespace minigametest;
using Scanner = CGGameScannerLevelObject;

// The scanner stands here, and every target offset and click below is taken from this point.
constexpr float kCentre = 300.0f;
// Offsets of the three targets from the scanner. They are set with SetPos on children of the
// scanner, so they are in its local space, and clicks add kCentre to reach the screen.
constexpr CGVec2 kTarget[3] = {{-80.0f, 0.0f}, {0.0f, 60.0f}, {80.0f, -40.0f}};

// Fixture that builds a started scanner with three square targets, found sound, particle effects,
// a command-event recorder and a logic variable.
class ScannerTest : public CMiniGameTest {
protected:
    // The children, settings, effects, events and variable are all attached before StartLevel,
    // which runs last.
    Scanner* MakeScanner() {
        auto* s = Place<Scanner>(47, u"scan", kCentre, kCentre);
        for (int32_t i = 0; i < 3; ++i) {
            // Adopt takes the new target's only reference; the TRefPtr drops it at the end of each
            // pass, after AddChild was given the raw pointer.
            auto target = TRefPtr<CGStaticLevelObject>::Adopt(new CGStaticLevelObject());
            target->SetID(i == 0 ? u"t0" : i == 1 ? u"t1" : u"t2");
            // A half size of 10 gives the 20-wide squares that the tests hit with clicks up to 3
            // units off centre.
            CGExpSimpleGeometryR* square = turningtest::Square(Renderer(), 10.0f, u"target");
            target->SetGeometry(square);
            // The fixture gives up its own reference to the square once the target holds the
            // geometry.
            ReleaseRef(square);
            target->SetPos(kTarget[i].x, kTarget[i].y, 0.0f);
            s->AddChild(target.Get());
        }
        // The wait before the flight, then the flight time and the collecting point in scanner
        // space.
        s->m_fPreCompleteDelay = 0.5f;
        s->m_fCompleteFlyingTime = 1.0f;
        s->m_vCompletePos = CGVec2{0.0f, -100.0f};
        s->m_blShadePlaneEnable = true;
        s->m_vShadePlaneColor = 0xC0000000u;
        s->m_strSndFilename.Assign(SoundFile("found.wav").c_str());
        s->LoadFoundSound(Sound());
        // Effects of one life each, the flying ones outliving the flight.
        for (Scanner::EEffect e : {Scanner::kFoundPS, Scanner::kCompletePS, Scanner::kTargetPointPS}) {
            auto ps = TRefPtr<CGeneralParticleSystem>::Adopt(
                static_cast<CGeneralParticleSystem*>(CreateParticleSystem(EPST_GENERAL, Renderer())));
            // The complete effect lives 2 s, longer than the 1 s flight; the found and
            // target-point effects live 0.3 s.
            const float life = e == Scanner::kCompletePS ? 2.0f : 0.3f;
            ps->Emitter().m_fLifeTime = CGFloatRange{life, life};
            // A single life cycle lets each effect die on its own, and the ending waits for every
            // effect to die before it sets the flags.
            ps->Emitter().m_nMaxLifeCycles = 1;
            ps->Emitter().m_nEnableSmallSizeDead = 0;
            s->SetEffect(e, ps.Get());
        }
        // The recorder counts each command event it receives in rec->received.
        rec = AddRec(*cur, u"rec");
        // Event lists 0, 1 and 2 each send command 100 + index to the recorder; the counts the
        // tests expect (3 after the finds, 4 after the wait, 5 at idle) follow the header's order
        // of found, complete and end.
        for (int32_t which = 0; which < 3; ++which) {
            auto e = MakeEvent<CGCmdEvent>(EGLEID_CmdEvent, EGEFA_Current);
            e->m_nCmdID = 100 + which;
            e->SetLOID(u"rec");
            s->PeekEvents(which)->Append(e.Get());
        }
        // Starts false; the main test expects it true once the scanner reaches the ending state.
        variable = AddVar(*cur, u"scan.OnEventTargetPointPS", false);
        StartLevel();
        return s;
    }
    // The state record written, read into a new scanner and written again: the same bytes but for
    // the block position word of the scanner and of each child (the second stream's place when
    // read), and the same second stream.
    void ExpectStateRoundTrip(Scanner* s) {
        CGMemFile main(256, GENERIC_READ | GENERIC_WRITE), second(64, GENERIC_READ | GENERIC_WRITE);
        // Writes the scanner's state into main and second and reads it back as a new object.
        CGLevelObject* copy = StateCopy(*s, main, second);
        ASSERT_NE(copy, nullptr);
        CGMemFile again(256, GENERIC_READ | GENERIC_WRITE), second2(64, GENERIC_READ | GENERIC_WRITE);
        EXPECT_TRUE(copy->SaveState(&again, &second2));
        // Both records must keep their sizes, so the differing words can be counted by position.
        ASSERT_EQ(again.GetSize(false), main.GetSize(false));
        ASSERT_EQ(second2.GetSize(false), second.GetSize(false));
        EXPECT_EQ(std::memcmp(second2.GetData(), second.GetData(), second.GetSize(false)), 0);
        // On each mismatch the loop skips the rest of the 4-byte word, so a changed word counts
        // once, however many of its bytes differ.
        int32_t words = 0;
        for (uint32_t i = 0; i < main.GetSize(false); ++i) {
            if (main.GetData()[i] == again.GetData()[i]) continue;
            ++words;
            i += 3;
        }
        // With three targets this allows at most four changed words: one for the scanner and one
        // per child.
        EXPECT_LE(words, 1 + s->GetChildCount());
        copy->CleanUp();
        copy->Release();
    }
    // Target i is the i-th child in the order MakeScanner added them.
    CGLevelObject* Target(Scanner* s, int32_t i) { return Borrow(s->GetChild(i)); }
    void ClickAt(float x, float y) { Click(kCentre + x, kCentre + y); }
    // Ticks until the state changes or the limit passes; the ticks taken.
    int32_t TickUntilState(Scanner* s, int32_t state, int32_t limit = 200) {
        int32_t n = 0;
        while (s->GetState() != state && n < limit) {
            Tick(0.05f);
            ++n;
        }
        return n;
    }

    vmtest::CRecObject* rec = nullptr;
    CGBasicLogicVariable* variable = nullptr;
};

// Each case resets every alpha factor to -1 before drawing, so a factor still at -1 means the
// target was not drawn.
TEST_F(ScannerTest, UnfoundTargetsAreDrawnByTheScannersDistanceAndFoundOnesFully) {
    Scanner* s = MakeScanner();
    struct Case {
        float dx;     // the scanner right of target 0 by
        float factor; // its alpha factor when drawn, -1 when not drawn
    } const cases[] = {{32.0f, 0.5f}, {0.0f, 1.0f}, {64.0f, -1.0f}, {70.0f, -1.0f}};
    for (const Case& c : cases) {
        for (int32_t i = 0; i < 3; ++i)
            Target(s, i)->m_fAlphaFactor = -1.0f;
        Move(kCentre + kTarget[0].x + c.dx, kCentre + kTarget[0].y);
        Draw();
        EXPECT_FLOAT_EQ(Target(s, 0)->m_fAlphaFactor, c.factor) << c.dx;
        EXPECT_FLOAT_EQ(Target(s, 2)->m_fAlphaFactor, -1.0f);
    }
    // Once target 0 is found, it is drawn at full alpha even with the pointer 150 away.
    ClickAt(kTarget[0].x, kTarget[0].y);
    Move(kCentre + 150.0f, kCentre + 150.0f);
    Target(s, 0)->m_fAlphaFactor = -1.0f;
    Draw();
    EXPECT_FLOAT_EQ(Target(s, 0)->m_fAlphaFactor, 1.0f);
}

TEST_F(ScannerTest, TheShadePlaneGivesTheDepthStatesBack) {
    MakeScanner();
    Move(kCentre, kCentre);
    IDirect3DDevice9* device = Renderer()->PeekDevice();
    ASSERT_NE(device, nullptr);
    // Both mixes of Z-enable and Z-write are set before drawing, and each must be the same after
    // the draw.
    for (DWORD before : {DWORD{0}, DWORD{1}}) {
        device->SetRenderState(D3DRS_ZENABLE, before);
        device->SetRenderState(D3DRS_ZWRITEENABLE, 1 - before);
        Draw();
        // 7 is neither 0 nor 1, so a read that wrote nothing would fail the checks.
        DWORD z = 7, write = 7;
        device->GetRenderState(D3DRS_ZENABLE, &z);
        device->GetRenderState(D3DRS_ZWRITEENABLE, &write);
        EXPECT_EQ(z, before);
        EXPECT_EQ(write, 1 - before);
    }
}

TEST_F(ScannerTest, ClicksFindEachTargetAndTheEndingRunsItsStatesInOrder) {
    Scanner* s = MakeScanner();
    ASSERT_EQ(s->GetState(), Scanner::kScanning);
    EXPECT_TRUE(s->HasInsideHint());
    CGVec3 hint;
    // The hint x equals the target's offset, so the hint is given in scanner space; it points at
    // the first unfound target.
    s->GetInsideHintPos(hint);
    EXPECT_FLOAT_EQ(hint.x, kTarget[0].x);
    // A miss finds nothing.
    ClickAt(40.0f, 40.0f);
    EXPECT_EQ(rec->received, 0);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_TRUE(s->HasInsideHint());
        // Hits 3 units off the centre still fall inside the 20-wide square.
        ClickAt(kTarget[i].x + 3.0f, kTarget[i].y - 3.0f);
        EXPECT_NE(Target(s, i)->m_nUserExecFlags & static_cast<int32_t>(Scanner::kFoundBit), 0) << i;
        EXPECT_EQ(rec->received, i + 1);
        EXPECT_TRUE(Playing(s->PeekFoundSound()));
        if (i < 2) {
            s->GetInsideHintPos(hint);
            EXPECT_FLOAT_EQ(hint.x, kTarget[i + 1].x);
        }
    }
    EXPECT_FALSE(s->HasInsideHint());
    // One found effect is still running for each of the three finds.
    EXPECT_EQ(s->GetRunningEffects().GetCount(), 3);
    ASSERT_EQ(s->GetState(), Scanner::kWaiting);
    // State 2 for the delay, then the targets hide and the "fly" copies start at them.
    Tick(0.25f);
    EXPECT_EQ(s->GetState(), Scanner::kWaiting);
    Tick(0.3f);
    ASSERT_EQ(s->GetState(), Scanner::kFlying);
    EXPECT_EQ(rec->received, 4); // the complete events
    int32_t flies = 0;
    for (int32_t i = 0; i < s->GetRunningEffects().GetCount(); ++i) {
        const char16_t* name = s->GetRunningEffects().GetName(i);
        if (name && std::u16string(name) == u"fly") ++flies;
    }
    EXPECT_EQ(flies, 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Target(s, i)->m_nFlags & EGLevObjFlags_Visible, 0u) << i;
    // Half way, a fly's emitter has covered half the way to the collecting point.
    Tick(0.5f);
    const int32_t fly = s->GetRunningEffects().FindByName(u"fly");
    ASSERT_GE(fly, 0);
    auto system = TRefPtr<CParticleSystem>::Adopt(s->GetRunningEffects().GetSystem(fly));
    const CGVec3 entry = s->GetRunningEffects().GetPosition(fly);
    // At 0.5 s of the 1 s flight, the emitter's y offset from its entry is half the gap to the
    // collecting point at -100.
    EXPECT_NEAR(system->m_vPosition.y, (-100.0f - entry.y) * 0.5f, 1.0f);
    EXPECT_FALSE(variable->GetValue());
    TickUntilState(s, Scanner::kEnding);
    ASSERT_EQ(s->GetState(), Scanner::kEnding);
    EXPECT_TRUE(variable->GetValue());
    // The flags and the end events wait for every effect to die.
    EXPECT_EQ(s->m_nFlags & kMiniGameDoneFlags, 0u);
    EXPECT_EQ(rec->received, 4);
    // The larger limit of 100 s leaves time for the 2 s complete effects and the rest of the
    // ending to die out.
    TickUntilState(s, Scanner::kIdle, 2000);
    ASSERT_EQ(s->GetState(), Scanner::kIdle);
    EXPECT_EQ(s->GetRunningEffects().GetCount(), 0);
    EXPECT_EQ(s->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    EXPECT_EQ(rec->received, 5);
}

TEST_F(ScannerTest, AClickOnTwoOverlappingTargetsFindsBothWithAnEffectEach) {
    Scanner* s = MakeScanner();
    // Target 1 is moved to 4 right of target 0, so a click 2 right of target 0 lies inside both
    // 20-wide squares.
    Target(s, 1)->SetPos(kTarget[0].x + 4.0f, kTarget[0].y, 0.0f);
    ClickAt(kTarget[0].x + 2.0f, kTarget[0].y);
    for (int32_t i = 0; i < 2; ++i)
        EXPECT_NE(Target(s, i)->m_nUserExecFlags & static_cast<int32_t>(Scanner::kFoundBit), 0) << i;
    EXPECT_EQ(Target(s, 2)->m_nUserExecFlags & static_cast<int32_t>(Scanner::kFoundBit), 0);
    EXPECT_EQ(s->GetRunningEffects().GetCount(), 2);
    // Finding two targets in one click still leaves the third, so scanning goes on and the hint
    // moves to target 2.
    EXPECT_EQ(s->GetState(), Scanner::kScanning);
    CGVec3 hint;
    s->GetInsideHintPos(hint);
    EXPECT_FLOAT_EQ(hint.x, kTarget[2].x);
}

TEST_F(ScannerTest, SkipAndEmptyScannersGoStraightToTheWaitAndOnlyWhileScanning) {
    Scanner* s = MakeScanner();
    // The capitalised name is accepted as a command but does not skip; the command skip does.
    EXPECT_TRUE(SendCmdString(u"scan", u"Skip_btn"));
    EXPECT_EQ(s->GetState(), Scanner::kScanning);
    EXPECT_TRUE(SendCmd(u"scan", kMiniGameCmdDoSkip));
    EXPECT_EQ(s->GetState(), Scanner::kWaiting);
    EXPECT_FALSE(s->HasInsideHint());
    // No found events, sound or effects.
    EXPECT_EQ(rec->received, 0);
    EXPECT_EQ(s->GetRunningEffects().GetCount(), 0);
    const float timer = s->GetTimer();
    // In the waiting state, the lower-case skip leaves the timer as it was, so skips act only
    // while scanning.
    EXPECT_TRUE(SendCmdString(u"scan", u"skip_btn"));
    EXPECT_EQ(s->GetTimer(), timer);

    // A scanner with no targets goes to the wait on its first click.
    auto* empty = Place<Scanner>(47, u"empty", 900.0f, 900.0f);
    empty->Start();
    Click(900.0f, 900.0f);
    EXPECT_EQ(empty->GetState(), Scanner::kWaiting);
}

TEST_F(ScannerTest, TheBeepRateJumpsNearATargetAndFallsByAFortiethOfTheGap) {
    Scanner* s = MakeScanner();
    Move(kCentre + kTarget[1].x, kCentre + kTarget[1].y);
    EXPECT_FLOAT_EQ(s->GetNearestDistance(), 0.0f);
    Tick(0.05f);
    // At distance 0 the rate jumps straight to 12.8 in one tick.
    EXPECT_FLOAT_EQ(s->GetBeepRate(), 12.8f);
    Move(kCentre + 120.0f, kCentre + 120.0f);
    Tick(0.05f);
    // Away from the targets the rate falls by a fortieth of the gap in one tick: 12.8 - 11.8 *
    // 0.025 = 12.505, so the gap is measured to 1.0.
    EXPECT_NEAR(s->GetBeepRate(), 12.8f - 11.8f * 0.025f, 1e-4f);
    // The pointer over a window hides the scanner.
    level->OnMouseMoveUnderGUI(CGVec2(kCentre, kCentre), 0);
    EXPECT_FALSE(s->IsScannerShown());
}

TEST_F(ScannerTest, ALevelSavedWithOneTargetFoundReloadsAndFinishes) {
    Scanner* s = MakeScanner();
    ClickAt(kTarget[0].x, kTarget[0].y);
    auto* back = SaveAndReload<Scanner>(u"scan");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetState(), Scanner::kScanning);
    EXPECT_EQ(back->GetChildCount(), 3);
    EXPECT_NE(back->m_nFlags & 0x8000u, 0u);
    EXPECT_TRUE(back->HasInsideHint());
    CGVec3 hint;
    back->GetInsideHintPos(hint);
    // After the reload the hint skips the found target 0 and points at target 1.
    EXPECT_FLOAT_EQ(hint.x, kTarget[1].x);
    for (int32_t i = 1; i < 3; ++i)
        back->OnMouseLBtnDown(kCentre + kTarget[i].x, kCentre + kTarget[i].y, 0);
    EXPECT_EQ(back->GetState(), Scanner::kWaiting);
    // Time stamps rise from 1000 by one per tick; 400 ticks of 0.05 s allow up to 20 s to reach
    // idle.
    for (int32_t n = 0; n < 400 && back->GetState() != Scanner::kIdle; ++n)
        back->OnTimeUpdate(1000 + n, 0.05f);
    EXPECT_EQ(back->GetState(), Scanner::kIdle);
    EXPECT_EQ(back->m_nFlags & kMiniGameDoneFlags, kMiniGameDoneFlags);
    // The round trip is run on the original scanner, which finished none of its ending.
    ExpectStateRoundTrip(s);
}

TEST_F(ScannerTest, RecordsRefuseCutsAndUnknownParticleTypes) {
    Scanner* s = MakeScanner();
    const Bytes record = Record(*s);
    ExpectEveryCutRefused(record, u"CGGameScannerLevelObject::Load");
    // A record with a state outside the known ones is refused too.
    auto* bare = Place<Scanner>(47, u"scan");
    const Bytes plain = Record(*bare);
    // The state follows the version, the active rect and four floats, after the container's part.
    bare->m_rcActiveRect.left = -127.0f;
    const Bytes moved = Record(*bare);
    // -128 and -127 as floats differ from their third byte on.
    size_t rectAt = 0;
    while (rectAt < plain.size() && plain[rectAt] == moved[rectAt])
        ++rectAt;
    // The first difference is the float's third byte, so stepping back two bytes reaches its
    // start.
    rectAt -= 2;
    // Past the 20 bytes of the five-float rect and the 16 bytes of four floats lies the state.
    const size_t stateAt = rectAt + 20 + 16;
    // A state of 7 is refused with a log line naming the state, while a state of 2 reads.
    EXPECT_FALSE(Reads(Patched(plain, stateAt, 3 + 4)));
    EXPECT_TRUE(LogHas(u"state"));
    EXPECT_TRUE(Reads(Patched(plain, stateAt, 2)));
}

} // namespace

namespace {

using namespace minigametest;

// Same fixture, with a found animation added in the test.
class ScannerFoundAnimation : public ScannerTest {};

TEST_F(ScannerFoundAnimation, AFindPlaysTheFoundAnimationOnceAndTheRecordKeepsIt) {
    Scanner* s = MakeScanner();
    // Two frames of 0.1 s, played once.
    auto found = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation());
    found->m_nAnimFlags = 0;
    for (int32_t i = 0; i < 2; ++i) {
        auto frame = TRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame());
        frame->m_fDelay = 0.1f;
        found->m_arrFrames.AppendRef(frame.Get());
    }
    s->SetAnimation(Scanner::kAnimFound, found.Get());
    EXPECT_FALSE(s->IsFoundAnimationPlaying());
    ClickAt(kTarget[0].x, kTarget[0].y);
    // The animation starts with the find; two 0.1 s frames still play at 0.05 s and have ended by
    // 0.35 s.
    EXPECT_TRUE(s->IsFoundAnimationPlaying());
    Tick(0.05f);
    EXPECT_TRUE(s->IsFoundAnimationPlaying());
    for (int32_t i = 0; i < 6; ++i)
        Tick(0.05f);
    EXPECT_FALSE(s->IsFoundAnimationPlaying());
    // The reloaded scanner keeps the found animation with both of its frames.
    auto* back = SaveAndReload<Scanner>(u"scan");
    ASSERT_NE(back, nullptr);
    ASSERT_NE(back->m_pAnims[Scanner::kAnimFound], nullptr);
    EXPECT_EQ(back->m_pAnims[Scanner::kAnimFound]->GetFrameCount(), 2);
}

} // namespace
