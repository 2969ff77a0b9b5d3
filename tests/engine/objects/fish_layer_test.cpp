// The fish layer: launching from the edges, the depth order, swimming out, "feed", "go_away",
// clicks and hovering, the animation rate, and its records, for fish of every kind of placement.
#include "engine/core/mem_file.h"
#include "engine/core/random.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/button_level_object.h"
#include "engine/objects/fish_layer_level_object.h"
#include "engine/objects/static_level_object.h"
#include "tests/engine/objects/null_renderer.h"
#include "tests/engine/objects/record_checks.h"
#include "tests/engine/objects/test_util.h"
#include "tests/fixtures/render/geometry_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>

using namespace DI20;
using namespace objects_test;

namespace {

// A fish: a 20 x 10 rectangle around its position that counts its updates.
class CTestFish : public CGLevelObject {
public:
    void SetPos(float x, float y, float z) override { m_vPos = CGVec3{x, y, z}; }
    void GetPos(CGVec3& out) override { out = m_vPos; }
    void SetScale(float x, float y, float z) override { m_vScale = CGVec3{x, y, z}; }
    void GetScale(CGVec3& out) override { out = m_vScale; }
    float GetRealZ() override { return m_vPos.z; }
    bool GetBoundingRect(CGRect* out, bool world) override {
        CGVec3 at = m_vPos;
        if (!world) at = CGVec3{};
        *out = CGRect{at.x - 10.0f, at.y - 5.0f, at.x + 10.0f, at.y + 5.0f, 0.0f};
        return true;
    }
    int32_t OnTimeUpdate(int32_t tickId, float dt) override {
        ++m_nUpdates;
        m_fLastDt = dt;
        return CGLevelObject::OnTimeUpdate(tickId, dt);
    }
    CGVec3 m_vPos;
    CGVec3 m_vScale{1.0f, 1.0f, 1.0f};
    int32_t m_nUpdates = 0;
    float m_fLastDt = 0.0f;
};

class FishLayerTest : public CObjectsTest {
protected:
    void SetUp() override {
        CObjectsTest::SetUp();
        SeedRandom(55);
        m_pLayer = new CGFishLayerLevelObject;
        m_pLayer->m_rcGame = CGRect{0.0f, 0.0f, 800.0f, 400.0f, 0.0f};
        m_pLayer->m_fUpdatePriod = 1000.0f; // no top-ups unless a case asks for them
        for (int32_t i = 0; i < 5; ++i) {
            auto* fish = new CTestFish;
            m_pLayer->AddChild(fish);
            fish->Release();
        }
        m_pLayer->Init();
    }
    void TearDown() override { Destroy(m_pLayer); }

    CTestFish* Fish(int32_t active) {
        return static_cast<CTestFish*>(m_pLayer->GetActiveFish(active)->m_pObject.Get());
    }
    void Command(const char16_t* text) {
        auto* event = new CGCmdStringEvent;
        event->m_strCmdID.Assign(text);
        m_pLayer->HandleEvent(event);
        EXPECT_TRUE(event->IsProcessed());
        event->Release();
    }

    CGFishLayerLevelObject* m_pLayer = nullptr;
    int32_t m_nTick = 0;
};

TEST_F(FishLayerTest, InitLaunchesTheTargetFromTheEdgesFarToNear) {
    EXPECT_EQ(m_pLayer->GetTargetFishCount(), 3);
    ASSERT_EQ(m_pLayer->GetActiveCount(), 3);
    EXPECT_EQ(m_pLayer->GetFreeCount(), 2);
    for (int32_t i = 0; i < 3; ++i) {
        CTestFish* fish = Fish(i);
        const bool left = fish->m_vPos.x == -20.0f;
        EXPECT_TRUE(left || fish->m_vPos.x == 820.0f) << fish->m_vPos.x;
        EXPECT_EQ(fish->m_vScale.x, left ? -1.0f : 1.0f);
        EXPECT_EQ(m_pLayer->GetActiveFish(i)->m_vDir.x, left ? 1.0f : -1.0f);
        EXPECT_GE(fish->m_vPos.y, 5.0f);
        EXPECT_LE(fish->m_vPos.y, 395.0f);
        EXPECT_GE(fish->m_vPos.z, 0.0f);
        EXPECT_LT(fish->m_vPos.z, 1.0f);
        const float speed = m_pLayer->GetActiveFish(i)->m_fCurSpeed;
        EXPECT_GE(speed, 15.0f);
        EXPECT_LT(speed, 95.0f);
        if (i > 0) {
            EXPECT_GE(Fish(i - 1)->m_vPos.z + 0.01f, fish->m_vPos.z);
        }
    }
    // Equal limits draw that count every time.
    m_pLayer->m_nMinFishCount = m_pLayer->m_nMaxFishCount = 4;
    m_pLayer->Init();
    EXPECT_EQ(m_pLayer->GetActiveCount(), 4);
}

TEST_F(FishLayerTest, TicksCarryFishAcrossAndOutToTheFreeList) {
    CGFishLayerLevelObject::CGFishData* data = m_pLayer->GetActiveFish(0);
    CTestFish* fish = Fish(0);
    const float x0 = fish->m_vPos.x;
    const float speed = data->m_fCurSpeed;
    const float dir = data->m_vDir.x;
    m_pLayer->OnTimeUpdate(++m_nTick, 0.5f);
    EXPECT_FLOAT_EQ(fish->m_vPos.x, x0 + dir * speed * 0.5f);
    EXPECT_FLOAT_EQ(data->m_fCurSpeed, speed + data->m_fCurAccel * 0.5f);
    EXPECT_GT(fish->m_nUpdates, 0);
    EXPECT_FLOAT_EQ(fish->m_fLastDt, 0.5f * data->m_fCurSpeed / 140.0f);

    // Swim until every fish has left: each goes back to the free list.
    for (int32_t i = 0; i < 2000 && m_pLayer->GetActiveCount() > 0; ++i)
        m_pLayer->OnTimeUpdate(++m_nTick, 0.1f);
    EXPECT_EQ(m_pLayer->GetActiveCount(), 0);
    EXPECT_EQ(m_pLayer->GetFreeCount(), 5);
    // The same tick id does nothing twice.
    m_pLayer->Init();
    const float x = Fish(0)->m_vPos.x;
    m_pLayer->OnTimeUpdate(m_nTick, 0.5f);
    EXPECT_EQ(Fish(0)->m_vPos.x, x);
}

TEST_F(FishLayerTest, FeedDoublesWhatTheFreeListAllows) {
    Command(u"feed");
    EXPECT_EQ(m_pLayer->GetActiveCount(), 5);
    EXPECT_EQ(m_pLayer->GetFreeCount(), 0);
    Command(u"FEED"); // case-sensitive: nothing, but taken
    EXPECT_EQ(m_pLayer->GetActiveCount(), 5);
}

TEST_F(FishLayerTest, GoAwayTurnsOnlyFishHeadingForTheCentre) {
    // All three enter at an edge heading inward; put one past the centre heading outward.
    CGFishLayerLevelObject::CGFishData* outward = m_pLayer->GetActiveFish(0);
    Fish(0)->m_vPos.x = outward->m_vDir.x > 0.0f ? 600.0f : 200.0f;
    const float outwardDir = outward->m_vDir.x;
    const float scale1 = Fish(1)->m_vScale.x;
    const float dir1 = m_pLayer->GetActiveFish(1)->m_vDir.x;
    const float speed1 = m_pLayer->GetActiveFish(1)->m_fCurSpeed;
    const float accel1 = m_pLayer->GetActiveFish(1)->m_fCurAccel;
    Command(u"go_away");
    EXPECT_EQ(outward->m_vDir.x, outwardDir);
    EXPECT_EQ(m_pLayer->GetActiveFish(1)->m_vDir.x, -dir1);
    EXPECT_EQ(Fish(1)->m_vScale.x, scale1); // not mirrored
    EXPECT_FLOAT_EQ(m_pLayer->GetActiveFish(1)->m_fCurSpeed, speed1 + 7.0f * 80.0f);
    EXPECT_FLOAT_EQ(m_pLayer->GetActiveFish(1)->m_fCurAccel, accel1 + 12.0f * 5.0f);
}

TEST_F(FishLayerTest, ClickTurnsTheNearestFishAndHoverSpeedsItUp) {
    // Two fish on one spot: the smaller depth reacts.
    Fish(0)->m_vPos = CGVec3{100.0f, 100.0f, 0.8f};
    Fish(1)->m_vPos = CGVec3{105.0f, 100.0f, 0.2f};
    CGFishLayerLevelObject::CGFishData* near = m_pLayer->GetActiveFish(1);
    const float dir = near->m_vDir.x;
    const float scale = Fish(1)->m_vScale.x;
    EXPECT_TRUE(m_pLayer->OnMouseLBtnDown(102.0f, 100.0f, 0));
    EXPECT_EQ(near->m_vDir.x, -dir);
    EXPECT_EQ(Fish(1)->m_vScale.x, -scale);
    EXPECT_TRUE(m_pLayer->IsInputConsumed());
    EXPECT_FALSE(m_pLayer->IsInputConsumed());
    EXPECT_FALSE(m_pLayer->OnMouseLBtnDown(500.0f, 300.0f, 0));
    EXPECT_FALSE(m_pLayer->IsInputConsumed());

    const float speed = near->m_fCurSpeed;
    const float accel = near->m_fCurAccel;
    EXPECT_TRUE(m_pLayer->OnMouseOver(102.0f, 100.0f, 0));
    EXPECT_FLOAT_EQ(near->m_fCurSpeed, speed + 15.0f);
    EXPECT_FLOAT_EQ(near->m_fCurAccel, accel + 5.0f);
}

TEST_F(FishLayerTest, SpeedOneZeroMovesWithoutAnimating) {
    m_pLayer->m_fFishSpeedOne = 0.0f;
    const float x = Fish(0)->m_vPos.x;
    m_pLayer->OnTimeUpdate(++m_nTick, 0.5f);
    EXPECT_NE(Fish(0)->m_vPos.x, x);
    EXPECT_EQ(Fish(0)->m_nUpdates, 0);
}

TEST_F(FishLayerTest, EmptyLayerAndNaNTimesStayQuiet) {
    auto* empty = new CGFishLayerLevelObject;
    empty->Init();
    EXPECT_EQ(empty->GetActiveCount(), 0);
    empty->OnTimeUpdate(1, 5.0f);
    empty->Feed();
    empty->GoAway();
    EXPECT_EQ(empty->GetActiveCount() + empty->GetFreeCount(), 0);
    CGLevelObject* object = empty;
    Destroy(object);
    // A NaN step finishes its update.
    m_pLayer->OnTimeUpdate(++m_nTick, std::numeric_limits<float>::quiet_NaN());
    SUCCEED();
}

TEST_F(FishLayerTest, TargetsOfExtremeCountsStayBetweenThem) {
    // A record may hold any counts; their difference may not fit in 32 bits.
    const int32_t cases[][2] = {{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}, {-5, -5}, {0, 1}};
    for (const auto& c : cases) {
        m_pLayer->m_nMinFishCount = c[0];
        m_pLayer->m_nMaxFishCount = c[1];
        for (int i = 0; i < 8; ++i) {
            m_pLayer->Init();
            const int32_t target = m_pLayer->GetTargetFishCount();
            EXPECT_GE(target, std::min(c[0], c[1])) << c[0] << " " << c[1];
            EXPECT_LE(target, std::max(c[0], c[1])) << c[0] << " " << c[1];
        }
    }
}

TEST_F(FishLayerTest, RecordsRoundTripAndRunInit) {
    auto* layer = new CGFishLayerLevelObject;
    layer->m_rcGame = CGRect{1.0f, 2.0f, 3.0f, 4.0f, 5.0f};
    layer->m_nMinFishCount = 4;
    layer->m_fScaleFactor = 0.5f;
    const std::vector<uint8_t> base = BaseBytes(layer);
    const std::vector<uint8_t> whole = SaveBytes(layer);
    // The container's record (version, position, scale, angle, ID, switch, count) and 64 bytes.
    CGLevelObject* container = layer;
    EXPECT_EQ(whole.size(), base.size() + 4 + 12 + 12 + 4 + 4 + 2 * 11 + 1 + 4 + 64);
    CGLevelObject* copy = LevelRoundTrip(layer);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<CGFishLayerLevelObject*>(copy)->GetTargetFishCount(), 4); // Init ran
    Destroy(copy);
    copy = StateRoundTrip(layer);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<CGFishLayerLevelObject*>(copy)->GetTargetFishCount(), 4);
    Destroy(copy);
    ExpectEveryCutRefused(layer);
    Destroy(container);

    CGVec3 v{1.9f, -1.9f, 0.5f};
    v.Truncate();
    EXPECT_EQ(v.x, 1.0f);
    EXPECT_EQ(v.y, -1.0f);
    EXPECT_EQ(v.z, 0.0f);
}

// Fish made by the level's own classes, placed and scaled as a designer leaves them: reading the
// layer launches them from the edges, yet every writing (before or after they swim, level or saved
// game) holds the placements the level gave them, so a level read and written again keeps its bytes.
TEST_F(FishLayerTest, ReadLevelsLaunchTheirFishAndWriteThePlacementsTheyRead) {
    auto* layer = new CGFishLayerLevelObject;
    layer->m_rcGame = CGRect{0.0f, 0.0f, 800.0f, 400.0f, 0.0f};
    layer->m_nMinFishCount = layer->m_nMaxFishCount = 2;
    const int32_t fishClasses[] = {EGLevObjCLSID_Static, EGLevObjCLSID_Animation, EGLevObjCLSID_Static};
    for (int32_t i = 0; i < 3; ++i) {
        CGLevelObject* fish = CGLevelObject::CreateObject(fishClasses[i]);
        ASSERT_NE(fish, nullptr);
        fish->SetPos(100.0f * static_cast<float>(i) + 0.3f, 50.0f, 0.25f);
        fish->SetScale(0.7f, 0.7f, 1.0f);
        layer->AddChild(fish);
        fish->Release();
    }
    const std::vector<uint8_t> authored = SaveBytes(layer);
    CGLevelObject* container = layer;

    // Read, written and read again (the round trip compares the second writing with the first).
    CGLevelObject* copy = LevelRoundTrip(layer);
    ASSERT_NE(copy, nullptr);
    auto* read = static_cast<CGFishLayerLevelObject*>(copy);
    ASSERT_EQ(read->GetActiveCount(), 2);
    for (int32_t i = 0; i < 2; ++i) {
        CGVec3 pos;
        read->GetActiveFish(i)->m_pObject->GetPos(pos);
        EXPECT_TRUE(pos.x <= 0.0f || pos.x >= 800.0f) << pos.x; // launched from an edge
    }
    // Swimming and launched again, the fish still write where the level placed them, and go on
    // swimming where they were.
    for (int32_t tick = 1; tick <= 5; ++tick)
        read->OnTimeUpdate(tick, 0.5f);
    read->Init();
    CGVec3 swimming;
    read->GetActiveFish(0)->m_pObject->GetPos(swimming);
    EXPECT_EQ(SaveBytes(read), authored);
    CGVec3 after;
    read->GetActiveFish(0)->m_pObject->GetPos(after);
    EXPECT_EQ(after.x, swimming.x);
    EXPECT_EQ(after.y, swimming.y);
    Destroy(copy);

    // A saved game of a read level is written the same, read after read (each read launches anew).
    CGLevelObject* first = ReadBytes(authored);
    ASSERT_NE(first, nullptr);
    copy = StateRoundTrip(first);
    ASSERT_NE(copy, nullptr);
    Destroy(copy);
    Destroy(first);
    Destroy(container);
}

// Fish whose answered position is not the one their record holds: on the cursor with a drag
// delta, under a geometry placed off its origin, or counting in a placed child. Read, swum and
// written, level or saved game, each is written where the record placed it, and swims on where it
// was.
class FishKinds : public CRenderedObjectsTest {
protected:
    enum Extra {
        None,
        PlacedChild,
        PlacedGeometry
    };

    CGLevelObject* MakeFish(int32_t clsid, Extra extra) {
        CGLevelObject* fish = CGLevelObject::CreateObject(clsid);
        if (!fish) return nullptr;
        if (extra == PlacedChild) {
            CGLevelObject* child = CGLevelObject::CreateObject(EGLevObjCLSID_Static);
            child->SetPos(7.3f, -11.1f, 0.125f);
            fish->AddChild(child);
            child->Release();
        } else if (extra == PlacedGeometry) {
            renderfix::QuadGeometrySpec spec;
            spec.matrix = Translation(1000.7f, -333.3f, 0.1f);
            CGExpSimpleGeometryR* geometry = renderfix::MakeQuadGeometry(m_host.Get(), spec);
            if (clsid == EGLevObjCLSID_Button)
                static_cast<CGButtonLevelObject*>(fish)->SetGeometry(CGButtonLevelObject::StateNormal,
                                                                     geometry);
            else
                static_cast<CGStaticLevelObject*>(fish)->SetGeometry(geometry);
            geometry->Release();
        }
        return fish;
    }
    // A few ticks of swimming; then write writes the layer, which leaves its fish where they were.
    template <class Write>
    void SwimAndWrite(CGLevelObject* layer, Write write) {
        for (int32_t tick = 1; tick <= 3; ++tick)
            layer->OnTimeUpdate(tick, 0.25f);
        CGLevelObject* fish = static_cast<CGFishLayerLevelObject*>(layer)->GetActiveFish(0)->m_pObject.Get();
        CGVec3 swimming;
        fish->GetPos(swimming);
        write(layer);
        CGVec3 after;
        fish->GetPos(after);
        EXPECT_EQ(after.x, swimming.x);
        EXPECT_EQ(after.y, swimming.y);
        EXPECT_EQ(after.z, swimming.z);
    }
};

TEST_F(FishKinds, EveryKindIsWrittenAsItWasRead) {
    struct Kind {
        const char* name;
        int32_t clsid;
        Extra extra;
    };
    const Kind kinds[] = {
        {"static", EGLevObjCLSID_Static, None},
        {"animation", EGLevObjCLSID_Animation, None},
        {"container", EGLevObjCLSID_Container, None},
        {"particle system", EGLevObjCLSID_ParticleSystem, None},
        {"counter with a placed child", EGLevObjCLSID_Counter, PlacedChild},
        {"static with a placed geometry", EGLevObjCLSID_Static, PlacedGeometry},
        {"button with a placed geometry", EGLevObjCLSID_Button, PlacedGeometry},
    };
    CGERenderer* renderer = m_host.Get();
    for (const Kind& kind : kinds) {
        for (const bool onCursor : {false, true}) {
            SCOPED_TRACE(std::string(kind.name) + (onCursor ? " on the cursor" : " in the frame"));
            SeedRandom(7);
            auto* layer = new CGFishLayerLevelObject;
            layer->m_rcGame = CGRect{0.0f, 0.0f, 800.0f, 400.0f, 0.0f};
            layer->m_nMinFishCount = layer->m_nMaxFishCount = 1;
            CGLevelObject* fish = MakeFish(kind.clsid, kind.extra);
            ASSERT_NE(fish, nullptr);
            fish->SetPos(100.3f, 50.7f, 0.25f);
            fish->SetScale(0.7f, 0.7f, 1.0f);
            if (onCursor) {
                fish->SetViewMode(EGLevObjViewMode_MouseCursor);
                fish->SetDragPosDelta(CGVec3{3.0f, -4.0f, 0.5f});
            }
            layer->AddChild(fish);
            fish->Release();
            std::vector<uint8_t> level = SaveBytes(layer);
            CGLevelObject* container = layer;
            Destroy(container);

            // The level read, swum and written, twice: the second writing holds the first one's
            // bytes. The saved game of each, read, swum and written: the last two the same (the
            // first one notes where the level's read found its second stream).
            std::vector<uint8_t> levels[2];
            std::vector<uint8_t> games[3][2];
            for (int pass = 0; pass < 2; ++pass) {
                CGLevelObject* read = ReadBytes(level, nullptr, renderer);
                ASSERT_NE(read, nullptr);
                SwimAndWrite(read, [&](CGLevelObject* o) { level = levels[pass] = SaveBytes(o); });
                if (pass == 1) SaveStateStreams(read, games[0][0], games[0][1]);
                Destroy(read);
            }
            EXPECT_TRUE(levels[1] == levels[0]) << "the level written again differs";
            for (int pass = 1; pass < 3; ++pass) {
                CGLevelObject* read =
                    ReadStateStreams(games[pass - 1][0], games[pass - 1][1], renderer, nullptr);
                ASSERT_NE(read, nullptr);
                SwimAndWrite(read,
                             [&](CGLevelObject* o) { SaveStateStreams(o, games[pass][0], games[pass][1]); });
                Destroy(read);
            }
            EXPECT_TRUE(games[2][0] == games[1][0]) << "the saved game written again differs";
            EXPECT_TRUE(games[2][1] == games[1][1]) << "its second stream written again differs";
        }
    }
}

} // namespace
