/*
 * Implements the 2D bodies' records, the link geometry and the engine's fixed-step loop. Tick and
 * Step go through Run, which calls Substep once per 0.0001 s of accumulated time. Substep pairs
 * every two bodies once: overlapping circles are separated and bounced, and circles touching a
 * link are queued on that link. Integrate then turns each link's queue into carry velocity on its
 * two ends, and turns every non-link body's carry velocity into velocity and movement. UpdateLinks
 * then moves each link to its ends' midpoint. The carry velocity is the state that collisions
 * write and integration reads; each body's record is the material point's record followed by its
 * own part.
 */
#include "engine/minigames/common/physics_2d.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "platform/win/timing.h"

#include <cmath>
#include <cstdint>

namespace DI20 {

namespace {

CGVec2 V(float x, float y) {
    CGVec2 v;
    v.Set(x, y);
    return v;
}
CGVec2 Sub(const CGVec2& a, const CGVec2& b) {
    return V(a.x - b.x, a.y - b.y);
}
CGVec2 Add(const CGVec2& a, const CGVec2& b) {
    return V(a.x + b.x, a.y + b.y);
}
CGVec2 Scale(const CGVec2& a, float k) {
    return V(a.x * k, a.y * k);
}
float Len(const CGVec2& a) {
    return SqrtF(a.x * a.x + a.y * a.y);
}

// The projection of a onto the direction d; (0, 0) for a zero d.
CGVec2 Project(const CGVec2& a, const CGVec2& d) {
    const float l = SqrtF(d.x * d.x + d.y * d.y);
    if (l == 0.0f) return {};
    const float k = 1.0f / l;
    const float s = a.x * d.x + a.y * d.y;
    return V(k * ((d.x * k) * s), k * ((d.y * k) * s));
}

// The part of q - p1 perpendicular to the line through p1 and p2.
CGVec2 Reject(const CGVec2& p1, const CGVec2& p2, const CGVec2& q) {
    const CGVec2 t = Sub(q, p1);
    return Sub(t, Project(t, Sub(p2, p1)));
}

// Unit length, unless the squared length is below 0.00001 (then left as it is).
void Normalize(CGVec2& v) {
    const float sq = v.x * v.x + v.y * v.y;
    if (sq < 0.00001f) return;
    const float l = SqrtF(sq);
    v.x /= l;
    v.y /= l;
}

bool IsFinite(const CGVec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// The kind is tested before the static_cast, so a body of another kind, or null, gives null.
CGGamePhysics2DObjectCircle* AsCircle(CGGamePhysics2DObjectMaterialPoint* b) {
    return b && b->GetKind() == P2D_CIRCLE ? static_cast<CGGamePhysics2DObjectCircle*>(b) : nullptr;
}
CGGamePhysics2DObjectLink* AsLink(CGGamePhysics2DObjectMaterialPoint* b) {
    return b && b->GetKind() == P2D_LINK ? static_cast<CGGamePhysics2DObjectLink*>(b) : nullptr;
}

// A body's own part after the material point's: version 1, then what write writes; false when a
// write fails.
template <class F>
bool WriteBodyPart(CGFile& file, const char16_t* step, F&& write) {
    CGRecordWriter w(file, step);
    w.WriteInt32(1);
    write(w);
    return w.Ok();
}
// Reads what WriteBodyPart wrote (any version); false on a cut record.
template <class F>
bool ReadBodyPart(CGFile& file, const char16_t* step, F&& read) {
    // The version word is read and dropped, so this part of a record carries no version test.
    CGRecordReader r(file, step);
    r.ReadInt32(); // version
    read(r);
    return r.Ok();
}

} // namespace

// ---- material point ----

bool CGGamePhysics2DObjectMaterialPoint::Save(CGFile& file) {
    // The fields are written in this fixed order, with mass last even though it is declared after
    // the position. Load reads them back in the same order.
    CGRecordWriter w(file, u"CGGamePhysics2DObjectMaterialPoint::Save");
    w.WriteInt32(1);
    w.WriteInt32(m_nKind);
    w.WriteInt32(m_nID);
    w.WriteVec2(m_vPos);
    w.WriteVec2(m_vVelocity);
    w.WriteVec2(m_vCarry);
    w.WriteVec2(m_vForce);
    w.WriteFloat(m_fSpareValue);
    w.WriteByte(m_bySpareFlag);
    w.WriteFloat(m_fMass);
    return w.Ok();
}

bool CGGamePhysics2DObjectMaterialPoint::Load(CGFile& file) {
    // Every field is read into a local first, so a cut record or a kind mismatch returns false and
    // leaves this body unchanged.
    CGRecordReader r(file, u"CGGamePhysics2DObjectMaterialPoint::Load");
    r.ReadInt32(); // version
    const int32_t kind = r.ReadInt32();
    const int32_t id = r.ReadInt32();
    const CGVec2 pos = r.ReadVec2();
    const CGVec2 vel = r.ReadVec2();
    const CGVec2 carry = r.ReadVec2();
    const CGVec2 force = r.ReadVec2();
    const float spare = r.ReadFloat();
    const uint8_t flag = r.ReadByte();
    const float mass = r.ReadFloat();
    // The kind is compared and never assigned, because the constructor fixes it. A circle record
    // read into a link fails here.
    if (r.Ok() && kind != m_nKind) r.Fail(u"body kind");
    if (!r.Ok()) return false;
    m_nID = id;
    m_vPos = pos;
    m_vVelocity = vel;
    m_vCarry = carry;
    m_vForce = force;
    m_fSpareValue = spare;
    m_bySpareFlag = flag;
    m_fMass = mass;
    return true;
}

// ---- circle ----

bool CGGamePhysics2DObjectCircle::Save(CGFile& file) {
    // The && means the circle's own part is only written after the material point's part has
    // succeeded.
    return CGGamePhysics2DObjectMaterialPoint::Save(file) &&
           WriteBodyPart(file, u"CGGamePhysics2DObjectCircle::Save",
                         [&](CGRecordWriter& w) { w.WriteFloat(m_fRadius); });
}

bool CGGamePhysics2DObjectCircle::Load(CGFile& file) {
    float radius = 0.0f;
    if (!CGGamePhysics2DObjectMaterialPoint::Load(file) ||
        !ReadBodyPart(file, u"CGGamePhysics2DObjectCircle::Load",
                      [&](CGRecordReader& r) { radius = r.ReadFloat(); }))
        return false;
    // The radius is assigned only when both parts were read. The base fields have already been
    // assigned once the first part succeeds.
    m_fRadius = radius;
    return true;
}

// ---- link ----

CGGamePhysics2DObjectLink::~CGGamePhysics2DObjectLink() {
    // This drops the link's references to its ends and to any queued contact circles.
    ReleaseLinks();
}

bool CGGamePhysics2DObjectLink::Save(CGFile& file) {
    return CGGamePhysics2DObjectMaterialPoint::Save(file) &&
           WriteBodyPart(file, u"CGGamePhysics2DObjectLink::Save", [&](CGRecordWriter& w) {
               w.WriteInt32(m_nEndAID);
               w.WriteInt32(m_nEndBID);
           });
}

bool CGGamePhysics2DObjectLink::Load(CGFile& file) {
    int32_t a = 0, b = 0;
    if (!CGGamePhysics2DObjectMaterialPoint::Load(file) ||
        !ReadBodyPart(file, u"CGGamePhysics2DObjectLink::Load", [&](CGRecordReader& r) {
            a = r.ReadInt32();
            b = r.ReadInt32();
        }))
        return false;
    m_nEndAID = a;
    m_nEndBID = b;
    return true;
}

void CGGamePhysics2DObjectLink::ReleaseLinks() {
    m_pEndA = nullptr;
    m_pEndB = nullptr;
    m_contacts.clear();
}

void CGGamePhysics2DObjectLink::SetEndA(CGGamePhysics2DObjectMaterialPoint* body) {
    // The old end is released first, so a null body leaves the end empty.
    m_pEndA = nullptr;
    if (!body) return;
    m_pEndA.Reset(body);
    m_nEndAID = body->GetID();
}

void CGGamePhysics2DObjectLink::SetEndB(CGGamePhysics2DObjectMaterialPoint* body) {
    m_pEndB = nullptr;
    if (!body) return;
    m_pEndB.Reset(body);
    m_nEndBID = body->GetID();
}

// A null circle is ignored. Substep visits each pair once and Integrate clears the queue, so a
// circle is queued at most once per substep.
void CGGamePhysics2DObjectLink::AddContact(CGGamePhysics2DObjectCircle* circle) {
    if (circle) m_contacts.emplace_back(circle);
}

CGVec2 CGGamePhysics2DObjectLink::GetMassCentre() const {
    CGVec2 sum;
    float mass = 0.0f;
    // For A of mass 1 at (0, 0) and B of mass 3 at (4, 0): sum = (12, 0) and mass = 4, giving (3,
    // 0). With one end only, the result is that end's position.
    for (const CGGamePhysics2DObjectMaterialPoint* end : {m_pEndA, m_pEndB}) {
        if (!end) continue;
        sum = Add(sum, Scale(end->Pos(), end->GetMass()));
        mass += end->GetMass();
    }
    if (mass == 0.0f) return {};
    return Scale(sum, 1.0f / mass);
}

CGVec2 CGGamePhysics2DObjectLink::ClosestPoint(const CGVec2& q) const {
    // Without end B the offset is zero and the projection is (0, 0), so the result is end A's
    // position.
    if (!m_pEndA) return {};
    const CGVec2 a = m_pEndA->Pos();
    return Add(a, Project(Sub(q, a), CGGamePhysics2DEngine::PointOffset(m_pEndA, m_pEndB)));
}

CGVec2 CGGamePhysics2DObjectLink::OffsetAlong(const CGVec2& q) const {
    if (!HasBothEnds()) return {};
    return Project(Sub(q, m_pEndA->Pos()), CGGamePhysics2DEngine::PointOffset(m_pEndA, m_pEndB));
}

float CGGamePhysics2DObjectLink::EffectiveMassAt(const CGVec2& q) const {
    if (!m_pEndA) return -1.0f;
    const CGVec2 d = CGGamePhysics2DEngine::PointOffset(m_pEndA, m_pEndB);
    // pa and pb are the distances along the link from each end to q's foot. Each end's mass is
    // weighted by how near that foot is to it. For A of mass 2, B of mass 4, length 10 and a foot
    // 2.5 from A: 2·0.75 + 4·0.25 = 2.5.
    const float pa = Len(Project(Sub(q, m_pEndA->Pos()), d));
    const float pb = m_pEndB ? Len(Project(Sub(q, m_pEndB->Pos()), d)) : 0.0f;
    const float s = pa + pb;
    const float ma = m_pEndA->GetMass();
    const float mb = m_pEndB ? m_pEndB->GetMass() : 0.0f;
    // s is 0 for a zero-length link or a missing end B, which gives the plain sum of the end
    // masses.
    if (s == 0.0f) return ma + mb;
    return ma * (1.0f - pa / s) + mb * (1.0f - pb / s);
}

bool CGGamePhysics2DObjectLink::VelocityAt(const CGVec2& q, CGVec2& out) const {
    out = {};
    if (!HasBothEnds()) return true;
    const CGVec2 a = m_pEndA->Pos();
    // rej is q's offset perpendicular to the link; r below keeps only the ends' summed velocity
    // along that perpendicular. A q on the line gives (0, 0).
    const CGVec2 rej = CGGamePhysics2DEngine::LineRejection(m_pEndA, m_pEndB, q);
    const float c = Len(Sub(GetMassCentre(), a));
    const float f = Len(OffsetAlong(q));
    const float g = f - c;
    const CGVec2 r = Project(Add(m_pEndA->Velocity(), m_pEndB->Velocity()), rej);
    const float d = Len(CGGamePhysics2DEngine::PointOffset(m_pEndA, m_pEndB));
    // The factor |g| / denom runs from 0 at the mass centre to 1 at the end on q's side. For a
    // length of 10, a centre at 4 and a foot at 9: g = 5, denom = 6, factor 5/6.
    const float denom = g < 0.0f ? c : d - c;
    // A mass centre on an end leaves the spread undefined.
    if (denom == 0.0f) return false;
    out = Scale(r, std::fabs(g) / denom);
    // When the result is not finite, out keeps that value and the call returns false.
    return IsFinite(out);
}

void CGGamePhysics2DObjectLink::ResolveContacts(CGGamePhysics2DEngine& engine) {
    (void)engine;
    if (!HasBothEnds()) return;
    const CGVec2 a = m_pEndA->Pos();
    const CGVec2 b = m_pEndB->Pos();
    const CGVec2 d = CGGamePhysics2DEngine::PointOffset(m_pEndA, m_pEndB);
    const float dLen = Len(d);
    const CGVec2 e = GetMassCentre();
    const CGVec2 n = CGGamePhysics2DEngine::PointNormal(m_pEndA, m_pEndB);
    // Each contact is treated as a collision with a temporary point-sized circle t. t sits at the
    // circle's nearest point on the link and carries the link's velocity and effective mass there.
    for (const TRefPtr<CGGamePhysics2DObjectCircle>& ref : m_contacts) {
        CGGamePhysics2DObjectCircle& c = *ref;
        CGVec2 tv;
        if (!VelocityAt(c.Pos(), tv) || dLen == 0.0f) continue;
        TRefPtr<CGGamePhysics2DObjectCircle> t =
            TRefPtr<CGGamePhysics2DObjectCircle>::Adopt(new CGGamePhysics2DObjectCircle());
        const CGVec2 p = ClosestPoint(c.Pos());
        t->SetPos(p.x, p.y);
        t->SetVelocity(tv.x, tv.y);
        t->SetMass(EffectiveMassAt(c.Pos()));
        t->SetRadius(0.00001f);
        // The circle's velocity is taken before Bounce, which writes only the carry velocities, so
        // cv is its velocity at the start of the substep.
        const CGVec2 cv = c.Velocity();
        CGGamePhysics2DEngine::Bounce(c, *t);
        // When the circle's centre lies on the link's line it is not pushed, and the ends get
        // nothing. The bounce has already set the circle's carry velocity.
        if (!CGGamePhysics2DEngine::PushCircleOut(c, *t)) continue;
        const float a1 = Len(Sub(a, p));
        const float a2 = Len(Sub(b, p));
        // delta is the distance from A to the mass centre minus the distance from A to the
        // contact. It is positive when the contact lies between A and the mass centre.
        const float delta = Len(Sub(a, e)) - a1;
        const CGVec2 j = Project(t->CarryVelocity(), n);
        // A contact at the mass centre moves both ends by the same amount. Otherwise the ends move
        // in opposite directions, each scaled by its distance to the contact over the length. For
        // a length of 10, a1 = 2, a2 = 8 and delta > 0: sa = 0.2 and sb = -0.8.
        if (std::fabs(delta) < 0.00001f) {
            m_pEndA->AddCarryVelocity(j.x, j.y);
            m_pEndB->AddCarryVelocity(j.x, j.y);
        } else {
            const float sa = (delta > 0.0f ? 1.0f : -1.0f) * a1 / dLen;
            const float sb = (delta > 0.0f ? -1.0f : 1.0f) * a2 / dLen;
            m_pEndA->AddCarryVelocity(sa * j.x, sa * j.y);
            m_pEndB->AddCarryVelocity(sb * j.x, sb * j.y);
        }
        // The circle's own normal velocity from before the bounce is added to both ends as well.
        const CGVec2 pv = Project(cv, n);
        m_pEndA->AddCarryVelocity(pv.x, pv.y);
        m_pEndB->AddCarryVelocity(pv.x, pv.y);
    }
}

// ---- engine ----

CGGamePhysics2DEngine::CGGamePhysics2DEngine(float damping, Physics2DClock clock)
    : m_fDamping(damping), m_clock(std::move(clock)) {
    // The default clock is the platform's counter, and its frequency is used for every clock. A
    // non-positive frequency falls back to 1000.
    if (!m_clock) m_clock = [] { return plat::GetPerformanceCounter(); };
    const int64_t freq = plat::GetPerformanceFrequency();
    m_fFrequency = freq > 0 ? static_cast<float>(freq) : 1000.0f;
    // The origin makes the first reading about 0, and the first Elapsed measures from
    // construction.
    m_nOrigin = m_clock();
    m_fLastReading = ReadClock();
}

CGGamePhysics2DEngine::~CGGamePhysics2DEngine() {
    Clear();
}

float CGGamePhysics2DEngine::ReadClock() {
    // Seconds from construction keep sub-millisecond steps exact however long the machine runs.
    const int64_t ticks = m_clock() - m_nOrigin;
    // Dividing in double before narrowing to float: with a frequency of 1e7, 5e6 ticks give 0.5 s.
    return static_cast<float>(static_cast<double>(ticks) / static_cast<double>(m_fFrequency));
}

float CGGamePhysics2DEngine::Elapsed() {
    const float now = ReadClock();
    const float elapsed = now - m_fLastReading;
    m_fLastReading = now;
    return elapsed;
}

void CGGamePhysics2DEngine::Tick() {
    float elapsed = Elapsed();
    if (elapsed > kMaxTickElapsed) elapsed = kMaxTickElapsed;
    // 0.05 s is a hair above 500 substeps in single precision: the bound keeps it at 500.
    Run(elapsed, static_cast<int64_t>(kMaxTickElapsed / kSubstep + 0.5f));
}

CGGamePhysics2DObjectMaterialPoint* CGGamePhysics2DEngine::GetBody(int32_t i) const {
    // An out-of-range index gives null, so AddLink with a bad index leaves that end empty.
    return i >= 0 && i < GetBodyCount() ? m_bodies[static_cast<size_t>(i)].Get() : nullptr;
}

void CGGamePhysics2DEngine::AddBody(CGGamePhysics2DObjectMaterialPoint* body) {
    if (!body) return;
    // Any ID the body had is replaced by one more than the last body's ID, starting at 0. After
    // Clear, numbering starts again at 0.
    body->SetID(m_bodies.empty() ? 0 : m_bodies.back()->GetID() + 1);
    m_bodies.emplace_back(body);
}

void CGGamePhysics2DEngine::AddLink(CGGamePhysics2DObjectLink* link, int32_t indexA, int32_t indexB) {
    if (!link) return;
    // The ends are looked up before the link is appended, so the indices name bodies already
    // added.
    link->SetEnds(GetBody(indexA), GetBody(indexB));
    AddBody(link);
}

void CGGamePhysics2DEngine::Clear() {
    m_bodies.clear();
}

CGVec2 CGGamePhysics2DEngine::PointOffset(const CGGamePhysics2DObjectMaterialPoint* a,
                                          const CGGamePhysics2DObjectMaterialPoint* b) {
    if (!a || !b) return {};
    return Sub(b->Pos(), a->Pos());
}

CGVec2 CGGamePhysics2DEngine::PointNormal(const CGGamePhysics2DObjectMaterialPoint* a,
                                          const CGGamePhysics2DObjectMaterialPoint* b) {
    if (!a || !b) return {};
    // This is the offset from a to b turned a quarter turn, with the same length: for a = (0, 0)
    // and b = (1, 0) it is (0, 1).
    return V(a->Pos().y - b->Pos().y, b->Pos().x - a->Pos().x);
}

CGVec2 CGGamePhysics2DEngine::LineRejection(const CGGamePhysics2DObjectMaterialPoint* a,
                                            const CGGamePhysics2DObjectMaterialPoint* b, const CGVec2& q) {
    if (!a || !b) return {};
    return Reject(a->Pos(), b->Pos(), q);
}

bool CGGamePhysics2DEngine::CirclesOverlap(const CGGamePhysics2DObjectCircle& j,
                                           const CGGamePhysics2DObjectCircle& k) {
    const float dist = Len(Sub(j.Pos(), k.Pos()));
    // A gap below 0.00001 counts, so circles that exactly touch overlap.
    return dist - j.GetRadius() - k.GetRadius() < 0.00001f;
}

void CGGamePhysics2DEngine::SeparateCircles(CGGamePhysics2DObjectCircle& j, CGGamePhysics2DObjectCircle& k) {
    const CGVec2 d = Sub(k.Pos(), j.Pos());
    const float len = Len(d);
    const float mass = j.GetMass() + k.GetMass();
    // Coincident centres give no direction to push along.
    if (len == 0.0f || mass == 0.0f) return;
    // After the move the centres lie (radius sum + 0.00001·len) apart. For radii 1 and 1 at len
    // 1.5: s ≈ 0.33334, so c has length 0.5.
    const float s = (j.GetRadius() + k.GetRadius()) / len - 1.0f + 0.00001f;
    const CGVec2 c = Scale(d, s);
    // Each circle moves by the other's share of the mass. With j of mass 1 and k of mass 3, k
    // moves 1/4 of c and j moves 3/4 of c the opposite way.
    const CGVec2 mk = Scale(c, j.GetMass() / mass);
    const CGVec2 mj = Scale(c, k.GetMass() / mass);
    if (!IsFinite(mk) || !IsFinite(mj)) return;
    k.MovePos(mk.x, mk.y);
    j.MovePos(-mj.x, -mj.y);
}

void CGGamePhysics2DEngine::Bounce(CGGamePhysics2DObjectMaterialPoint& p,
                                   CGGamePhysics2DObjectMaterialPoint& q) {
    // Coincident positions give a zero n, which Normalize leaves as it is. Both projections are
    // then zero, and each carry velocity is set to that body's unchanged velocity.
    CGVec2 n = Sub(q.Pos(), p.Pos());
    Normalize(n);
    const CGVec2 up = Project(p.Velocity(), n);
    const CGVec2 uq = Project(q.Velocity(), n);
    const float mp = p.GetMass();
    const float mq = q.GetMass();
    const float m = mp + mq;
    if (m == 0.0f) return;
    // This is the one-dimensional elastic exchange along n; the tangential parts are kept. Equal
    // masses swap their normal components.
    const CGVec2 up2 = Scale(Add(Scale(up, mp - mq), Scale(uq, 2.0f * mq)), 1.0f / m);
    const CGVec2 uq2 = Scale(Add(Scale(uq, mq - mp), Scale(up, 2.0f * mp)), 1.0f / m);
    const CGVec2 wp = Sub(Add(p.Velocity(), up2), up);
    const CGVec2 wq = Sub(Add(q.Velocity(), uq2), uq);
    if (!IsFinite(wp) || !IsFinite(wq)) return;
    // The carry velocity is set rather than added, and it comes from the velocity, which the
    // collision pass leaves unchanged. A later Bounce in the same substep therefore replaces this
    // result.
    p.SetCarryVelocity(wp.x, wp.y);
    q.SetCarryVelocity(wq.x, wq.y);
}

bool CGGamePhysics2DEngine::CircleTouchesLink(const CGGamePhysics2DObjectCircle& c,
                                              const CGGamePhysics2DObjectLink& link) {
    if (!link.HasBothEnds()) return false;
    const CGVec2 a = link.GetEndA()->Pos();
    const CGVec2 b = link.GetEndB()->Pos();
    const CGVec2 p = c.Pos();
    const float l = Len(Sub(a, b));
    // Both ends must be nearer than the link's length, which bounds the test around the segment. A
    // zero length fails here, before the division below.
    if (!(Len(Sub(p, a)) < l) || !(Len(Sub(p, b)) < l)) return false;
    const float ca = a.y - b.y;
    const float cb = b.x - a.x;
    const float cc = a.x * b.y - b.x * a.y;
    // This is the distance from the line ca·x + cb·y + cc = 0 through A and B to the circle's
    // centre.
    const float dist = std::fabs(ca * p.x + cb * p.y + cc) / SqrtF(ca * ca + cb * cb);
    return dist - c.GetRadius() < 0.00001f;
}

bool CGGamePhysics2DEngine::PushCircleOut(CGGamePhysics2DObjectCircle& c,
                                          const CGGamePhysics2DObjectCircle& t) {
    const CGVec2 d = Sub(c.Pos(), t.Pos());
    const float len = Len(d);
    // A centre on the link's line gives no side to push to.
    if (len == 0.0f) return false;
    // This leaves c (t's radius + c's radius + 0.00001·len) from t; t itself is not moved.
    const CGVec2 move = Scale(d, (t.GetRadius() + c.GetRadius()) / len - 1.0f + 0.00001f);
    if (!IsFinite(move)) return false;
    c.MovePos(move.x, move.y);
    return true;
}

void CGGamePhysics2DEngine::UpdateVelocity(CGGamePhysics2DObjectMaterialPoint& body, float h) const {
    const CGVec2 w = body.CarryVelocity();
    // The new velocity starts from the carry velocity, not the current velocity, with the damping
    // fraction removed. Damping 0.001 turns (10, 0) into (9.99, 0).
    CGVec2 v = Sub(w, Scale(w, m_fDamping));
    // A massless body takes no force (its acceleration would be undefined).
    if (body.GetMass() != 0.0f) {
        CGVec2 f;
        body.GetForce(f);
        // The force is added as f·h/m and is not cleared here, so it acts again in every substep.
        v = Add(v, Scale(Scale(f, h), 1.0f / body.GetMass()));
    }
    // A non-finite result keeps the old velocity, but the carry velocity is still zeroed.
    if (IsFinite(v)) body.SetVelocity(v.x, v.y);
    body.SetCarryVelocity(0.0f, 0.0f);
}

void CGGamePhysics2DEngine::Integrate(float h) {
    // Links go first so that their ends' carry velocities include the contact pushes before the
    // ends are integrated. The queues are emptied every substep.
    for (const auto& body : m_bodies) {
        if (CGGamePhysics2DObjectLink* link = AsLink(body.Get())) {
            link->ResolveContacts(*this);
            link->ClearContacts();
        }
    }
    for (const auto& body : m_bodies) {
        if (body->GetKind() == P2D_LINK) continue;
        UpdateVelocity(*body, h);
        const CGVec2 v = body->Velocity();
        body->MovePos(v.x * h, v.y * h);
        // The carry velocity is left holding the new velocity, which is what the next substep's
        // damping and collisions start from.
        body->SetCarryVelocity(v.x, v.y);
    }
}

void CGGamePhysics2DEngine::UpdateLinks() {
    for (const auto& body : m_bodies) {
        CGGamePhysics2DObjectLink* link = AsLink(body.Get());
        if (!link) continue;
        // Links are never integrated: they get zero velocity and sit at the midpoint of their
        // ends.
        link->SetVelocity(0.0f, 0.0f);
        if (link->HasBothEnds()) {
            const CGVec2 a = link->GetEndA()->Pos();
            const CGVec2 b = link->GetEndB()->Pos();
            link->SetPos((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
        }
    }
}

void CGGamePhysics2DEngine::Substep(float h) {
    const size_t count = m_bodies.size();
    // Each unordered pair is visited once, in body order. Pairs without a circle, or pairs of two
    // links, are skipped.
    for (size_t j = 0; j + 1 < count; ++j) {
        for (size_t k = j + 1; k < count; ++k) {
            CGGamePhysics2DObjectMaterialPoint* bj = m_bodies[j].Get();
            CGGamePhysics2DObjectMaterialPoint* bk = m_bodies[k].Get();
            CGGamePhysics2DObjectCircle* cj = AsCircle(bj);
            CGGamePhysics2DObjectCircle* ck = AsCircle(bk);
            if (cj && ck) {
                if (CirclesOverlap(*cj, *ck)) {
                    SeparateCircles(*cj, *ck);
                    Bounce(*cj, *ck);
                }
                continue;
            }
            CGGamePhysics2DObjectLink* link = AsLink(bj) ? AsLink(bj) : AsLink(bk);
            CGGamePhysics2DObjectCircle* circle = cj ? cj : ck;
            if (!link || !circle || !link->HasBothEnds()) continue;
            // A circle that is an end of the link never collides with it.
            if (circle->GetID() == link->GetEndA()->GetID() || circle->GetID() == link->GetEndB()->GetID())
                continue;
            if (CircleTouchesLink(*circle, *link)) link->AddContact(circle);
        }
    }
    Integrate(h);
    UpdateLinks();
    ++m_nSubsteps;
}

void CGGamePhysics2DEngine::Step(float elapsed) {
    Run(elapsed, INT64_MAX);
}

void CGGamePhysics2DEngine::Run(float elapsed, int64_t maxSubsteps) {
    m_fAccumulated += elapsed;
    // n is the substep count as a fraction, so h equals kSubstep up to rounding. The loop runs n
    // rounded up, but never more than maxSubsteps: n = 2.5 runs three substeps.
    const float n = m_fAccumulated / kSubstep;
    if (n > 0.0f) {
        const float h = m_fAccumulated / n;
        for (int64_t i = 0; static_cast<float>(i) < n && i < maxSubsteps; ++i)
            Substep(h);
    }
    // Above one substep, the accumulator is cleared and anything beyond maxSubsteps is dropped. At
    // n ≤ 1, one substep has run and the time stays accumulated.
    if (n > 1.0f) m_fAccumulated = 0.0f;
}

} // namespace DI20
