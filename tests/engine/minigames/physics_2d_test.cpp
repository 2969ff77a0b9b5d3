// The 2D physics engine: substep counting over exact time steps and the capped test-clock Tick,
// circle separation and bounce, circle-link contacts, link midpoints, degenerate contacts that
// must not produce NaN, and the body records.
#include "engine/minigames/common/physics_2d.h"

#include "engine/core/cg_file.h"
#include "engine/core/mem_file.h"
#include "engine/core/record_io.h"
#include "platform/files/win_constants.h"
#include "tests/fixtures/support/log_capture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace DI20;

namespace {

template <class T>
TRefPtr<T> Make() {
    return TRefPtr<T>::Adopt(new T());
}

TRefPtr<CGGamePhysics2DObjectCircle> Circle(float x, float y, float r, float mass = 1.0f) {
    auto c = Make<CGGamePhysics2DObjectCircle>();
    c->SetPos(x, y);
    c->SetRadius(r);
    c->SetMass(mass);
    return c;
}

struct Engine {
    explicit Engine(float damping = 0.0f) : p(new CGGamePhysics2DEngine(damping, [this] { return now; })) {}
    ~Engine() { p->Release(); }
    int64_t now = 5'000'000'000;
    CGGamePhysics2DEngine* p;
};

bool Finite(const CGVec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

TEST(Physics2D, StepRunsCeilingSubstepsAndKeepsShortTime) {
    struct Case {
        std::vector<float> steps;
        int64_t substeps;
        float kept;
    };
    const Case cases[] = {
        {{0.00005f}, 1, 0.00005f},
        {{0.00005f, 0.00005f}, 2, 0.0001f},
        {{0.00025f}, 3, 0.0f},
        {{0.0f}, 0, 0.0f},
    };
    for (const Case& c : cases) {
        Engine e;
        for (float s : c.steps)
            e.p->Step(s);
        EXPECT_EQ(e.p->GetSubstepCount(), c.substeps) << c.steps.size();
        EXPECT_FLOAT_EQ(e.p->GetAccumulatedTime(), c.kept);
    }
}

TEST(Physics2D, TickCatchesUpAtMostAFewHundredthsOfASecond) {
    Engine e;
    auto c = Circle(0, 0, 1);
    c->SetVelocity(1, 0);
    c->SetCarryVelocity(1, 0);
    e.p->AddBody(c.Get());
    e.now += 3'000'000'000; // a three-second pause
    e.p->Tick();
    EXPECT_EQ(e.p->GetSubstepCount(), 500);
    // Only the capped 0.05 s moved the circle.
    EXPECT_NEAR(c->Pos().x, 0.05f, 1e-4f);
    e.now += 1'000'000; // one millisecond
    e.p->Tick();
    EXPECT_EQ(e.p->GetSubstepCount(), 510);
}

TEST(Physics2D, CirclesSeparateByMassAndBounceElastically) {
    auto a = Circle(0, 0, 10, 1);
    auto b = Circle(15, 0, 10, 3);
    ASSERT_TRUE(CGGamePhysics2DEngine::CirclesOverlap(*a, *b));
    CGGamePhysics2DEngine::SeparateCircles(*a, *b);
    EXPECT_NEAR(a->Pos().x, -3.7501125f, 1e-5f);
    EXPECT_NEAR(b->Pos().x, 15.0f + 1.2500375f, 1e-5f);
    EXPECT_NEAR(b->Pos().x - a->Pos().x, 20.00015f, 1e-5f);

    auto p = Circle(0, 0, 10);
    auto q = Circle(19, 0, 10);
    p->SetVelocity(1, 0);
    q->SetVelocity(-1, 0);
    CGGamePhysics2DEngine::Bounce(*p, *q);
    EXPECT_FLOAT_EQ(p->CarryVelocity().x, -1.0f);
    EXPECT_FLOAT_EQ(q->CarryVelocity().x, 1.0f);
    EXPECT_FLOAT_EQ(p->Velocity().x, 1.0f); // the velocity itself stays

    // A very heavy circle is not moved visibly by separation or bounce.
    auto heavy = Circle(0, 0, 10, 1e10f);
    auto light = Circle(15, 0, 10, 1);
    light->SetVelocity(-1, 0);
    CGGamePhysics2DEngine::SeparateCircles(*heavy, *light);
    CGGamePhysics2DEngine::Bounce(*heavy, *light);
    EXPECT_NEAR(heavy->Pos().x, 0.0f, 1e-6f);
    EXPECT_NEAR(heavy->CarryVelocity().x, 0.0f, 1e-6f);
    EXPECT_NEAR(light->CarryVelocity().x, 1.0f, 1e-5f);
}

// Two end circles at (0, 0) and (100, 0) and the link between them, in an engine.
struct LinkScene {
    LinkScene() {
        e.p->AddBody(a.Get());
        e.p->AddBody(b.Get());
        e.p->AddLink(link.Get(), 0, 1);
    }
    Engine e;
    TRefPtr<CGGamePhysics2DObjectCircle> a = Circle(0, 0, 5);
    TRefPtr<CGGamePhysics2DObjectCircle> b = Circle(100, 0, 5);
    TRefPtr<CGGamePhysics2DObjectLink> link = Make<CGGamePhysics2DObjectLink>();
};

TEST(Physics2D, CircleTouchesLinkOnlyBetweenItsEnds) {
    LinkScene s;
    EXPECT_EQ(s.link->GetID(), 2);
    EXPECT_EQ(s.link->GetEndAID(), 0);
    EXPECT_EQ(s.link->GetEndBID(), 1);
    struct Case {
        float x, y;
        bool touches;
    } cases[] = {{50, 5, true}, {50, 10.5f, false}, {-5, 1, false}, {104, -1, false}, {99, 9.99f, true}};
    for (const Case& c : cases) {
        auto circle = Circle(c.x, c.y, 10);
        EXPECT_EQ(CGGamePhysics2DEngine::CircleTouchesLink(*circle, *s.link), c.touches) << c.x << "," << c.y;
    }
    // A circle that is an end of the link is not tested against it.
    s.e.p->Step(0.0001f);
    EXPECT_EQ(s.link->GetContactCount(), 0);
    EXPECT_FLOAT_EQ(s.a->Velocity().y, 0.0f);
}

TEST(Physics2D, ContactPushesTheCircleOutAndMovesTheEnds) {
    LinkScene s;
    auto c = Circle(50, 5, 10);
    c->SetVelocity(0, -1);
    c->SetCarryVelocity(0, -1);
    s.e.p->AddBody(c.Get());
    s.e.p->Step(0.0001f);
    EXPECT_GE(c->Pos().y, 10.0f - 1e-3f);
    EXPECT_NEAR(c->Velocity().y, 0.0f, 1e-5f); // equal masses: the circle hands its velocity on
    EXPECT_LT(s.a->Velocity().y, 0.0f);        // the push carries the ends along
    EXPECT_LT(s.b->Velocity().y, 0.0f);
    // The link sits at the midpoint of its ends and has no velocity of its own.
    EXPECT_FLOAT_EQ(s.link->Pos().x, (s.a->Pos().x + s.b->Pos().x) / 2);
    EXPECT_FLOAT_EQ(s.link->Pos().y, (s.a->Pos().y + s.b->Pos().y) / 2);
    EXPECT_FLOAT_EQ(s.link->Velocity().x, 0.0f);
    EXPECT_FLOAT_EQ(s.link->Velocity().y, 0.0f);
}

TEST(Physics2D, DegenerateContactsLeaveNoNaN) {
    // Coincident circles, a circle centred on a link's line, a link whose end B is massless (its
    // mass centre on end A) and a massless free body.
    LinkScene s;
    s.b->SetMass(0.0f);
    auto on = Circle(50, 0, 3);
    on->SetVelocity(0, 1);
    auto c1 = Circle(300, 300, 4);
    auto c2 = Circle(300, 300, 4);
    auto free = Circle(-300, 0, 1, 0.0f);
    for (auto* body : {on.Get(), c1.Get(), c2.Get(), free.Get()})
        s.e.p->AddBody(body);
    for (int i = 0; i < 10; ++i)
        s.e.p->Step(0.0003f);
    for (int32_t i = 0; i < s.e.p->GetBodyCount(); ++i) {
        CGVec2 pos, vel;
        s.e.p->GetBody(i)->GetPos(pos);
        s.e.p->GetBody(i)->GetVelocity(vel);
        EXPECT_TRUE(Finite(pos) && Finite(vel)) << i;
    }
}

TEST(Physics2D, BodyRecordsRoundTripAndLinksReloadTheirIdsOnly) {
    LinkScene s;
    s.a->SetVelocity(1, 2);
    s.a->SetCarryVelocity(3, 4);
    s.a->SetForce(5, 6);
    s.a->SetSpareValue(7);
    s.a->SetSpareFlag(8);
    s.a->SetMass(9);
    CGMemFile f(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(s.a->Save(f));
    ASSERT_TRUE(s.link->Save(f));
    const uint32_t size = f.Tell();
    EXPECT_EQ(size, (4 + 4 + 4 + 32 + 4 + 1 + 4) * 2 + 8 + 12u);
    f.Seek(0, SEEK_ORIGIN_BEGIN);
    auto c = Make<CGGamePhysics2DObjectCircle>();
    auto l = Make<CGGamePhysics2DObjectLink>();
    ASSERT_TRUE(c->Load(f));
    ASSERT_TRUE(l->Load(f));
    EXPECT_FLOAT_EQ(c->GetRadius(), 5.0f);
    EXPECT_FLOAT_EQ(c->CarryVelocity().y, 4.0f);
    EXPECT_EQ(c->GetSpareFlag(), 8);
    EXPECT_FLOAT_EQ(c->GetMass(), 9.0f);
    EXPECT_EQ(l->GetEndAID(), 0);
    EXPECT_EQ(l->GetEndBID(), 1);
    EXPECT_EQ(l->GetEndA(), nullptr);
    // Saved again, the records are byte-identical.
    CGMemFile g(256, GENERIC_READ | GENERIC_WRITE);
    ASSERT_TRUE(c->Save(g));
    ASSERT_TRUE(l->Save(g));
    ASSERT_EQ(g.Tell(), size);

    // A cut record and a record of another body kind fail with a log line.
    testsupport::CLogCapture log;
    g.Seek(0, SEEK_ORIGIN_BEGIN);
    g.Seek(static_cast<int32_t>(size - 3), SEEK_ORIGIN_BEGIN);
    g.Truncate();
    g.Seek(0, SEEK_ORIGIN_BEGIN);
    auto c2 = Make<CGGamePhysics2DObjectCircle>();
    auto l2 = Make<CGGamePhysics2DObjectLink>();
    EXPECT_TRUE(c2->Load(g));
    EXPECT_FALSE(l2->Load(g));
    EXPECT_TRUE(log.Has(u"CGGamePhysics2DObjectLink::Load"));
    g.Seek(0, SEEK_ORIGIN_BEGIN);
    EXPECT_FALSE(l2->Load(g));
    EXPECT_TRUE(log.Has(u"CGGamePhysics2DObjectMaterialPoint::Load"));
}

} // namespace
