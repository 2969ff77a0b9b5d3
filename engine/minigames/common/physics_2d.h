// A small fixed-step 2D particle engine for mini-games whose pieces bump into each other: material
// points, circles and links (segments stretched between two other bodies). Each substep of 0.0001 s
// finds circle-circle and circle-link contacts, pushes overlapping circles apart, exchanges their
// velocities elastically, spreads the push of a circle on a link over the link's two end bodies and
// integrates velocity and position with linear damping. The engine draws nothing; bodies carry
// their own records.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/edit_params.h"
#include "engine/core/ref_counter.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace DI20 {

class CGFile;

enum EPhysics2DBodyKind : int32_t {
    P2D_MATERIAL_POINT = 0,
    P2D_CIRCLE = 1,
    P2D_LINK = 2,
};

class CGGamePhysics2DObjectMaterialPoint : public CEditParams {
public:
    CGGamePhysics2DObjectMaterialPoint() = default;

    // Bodies have no editor class id and no properties of their own.
    int32_t GetClassID() override { return 0; }
    CEditParams* GetObjectPtr() override { return this; }

    int32_t GetKind() const { return m_nKind; }

    virtual CGVec2& GetPos(CGVec2& out) const { return out = m_vPos; }
    virtual void SetPos(float x, float y) { m_vPos.Set(x, y); }
    virtual void MovePos(float dx, float dy) { m_vPos.Set(m_vPos.x + dx, m_vPos.y + dy); }
    virtual CGVec2& GetVelocity(CGVec2& out) const { return out = m_vVelocity; }
    virtual void SetVelocity(float x, float y) { m_vVelocity.Set(x, y); }
    virtual void AddVelocity(float dx, float dy) { m_vVelocity.Set(m_vVelocity.x + dx, m_vVelocity.y + dy); }
    virtual CGVec2& GetCarryVelocity(CGVec2& out) const { return out = m_vCarry; }
    virtual void SetCarryVelocity(float x, float y) { m_vCarry.Set(x, y); }
    virtual void AddCarryVelocity(float dx, float dy) { m_vCarry.Set(m_vCarry.x + dx, m_vCarry.y + dy); }
    virtual CGVec2& GetForce(CGVec2& out) const { return out = m_vForce; }
    virtual void SetForce(float x, float y) { m_vForce.Set(x, y); }
    virtual void AddForce(float dx, float dy) { m_vForce.Set(m_vForce.x + dx, m_vForce.y + dy); }
    virtual float GetSpareValue() const { return m_fSpareValue; }
    virtual void SetSpareValue(float v) { m_fSpareValue = v; }
    virtual uint8_t GetSpareFlag() const { return m_bySpareFlag; }
    virtual void SetSpareFlag(uint8_t v) { m_bySpareFlag = v; }
    virtual int32_t GetID() const { return m_nID; }
    virtual void SetID(int32_t id) { m_nID = id; }
    virtual float GetMass() const { return m_fMass; }
    virtual void SetMass(float mass) { m_fMass = mass; }
    // The body record; false when the stream is not open or a write fails.
    virtual bool Save(CGFile& file);
    // Reads the same fields in the same order (version words not tested); false on a cut record.
    virtual bool Load(CGFile& file);
    // Nothing for points and circles; a link releases both ends (ids stay) and its contacts.
    virtual void ReleaseLinks() {}

    // Shorthands for the engine.
    CGVec2 Pos() const { return m_vPos; }
    CGVec2 Velocity() const { return m_vVelocity; }
    CGVec2 CarryVelocity() const { return m_vCarry; }

protected:
    ~CGGamePhysics2DObjectMaterialPoint() override = default;

    int32_t m_nKind = P2D_MATERIAL_POINT;
    int32_t m_nID = -1;
    CGVec2 m_vPos;
    float m_fMass = 1.0f;
    CGVec2 m_vVelocity;
    CGVec2 m_vCarry;
    CGVec2 m_vForce;
    float m_fSpareValue = 0.0f;
    uint8_t m_bySpareFlag = 0;
};

class CGGamePhysics2DObjectCircle : public CGGamePhysics2DObjectMaterialPoint {
public:
    CGGamePhysics2DObjectCircle() { m_nKind = P2D_CIRCLE; }

    virtual float GetRadius() const { return m_fRadius; }
    virtual void SetRadius(float r) { m_fRadius = r; }
    bool Save(CGFile& file) override;
    bool Load(CGFile& file) override;

protected:
    ~CGGamePhysics2DObjectCircle() override = default;

    float m_fRadius = 0.0f;
};

class CGGamePhysics2DObjectLink : public CGGamePhysics2DObjectMaterialPoint {
public:
    CGGamePhysics2DObjectLink() { m_nKind = P2D_LINK; }

    // On a link the radius operations work on its width.
    virtual float GetRadius() const { return m_fWidth; }
    virtual void SetRadius(float w) { m_fWidth = w; }
    bool Save(CGFile& file) override;
    // Restores the end ids only, not the ends.
    bool Load(CGFile& file) override;
    void ReleaseLinks() override;

    // Release the end held before and hold the new one, storing its id; a null body leaves the end
    // empty and the id unchanged.
    void SetEndA(CGGamePhysics2DObjectMaterialPoint* body);
    void SetEndB(CGGamePhysics2DObjectMaterialPoint* body);
    void SetEnds(CGGamePhysics2DObjectMaterialPoint* a, CGGamePhysics2DObjectMaterialPoint* b) {
        SetEndA(a);
        SetEndB(b);
    }
    CGGamePhysics2DObjectMaterialPoint* GetEndA() const { return m_pEndA; }
    CGGamePhysics2DObjectMaterialPoint* GetEndB() const { return m_pEndB; }
    int32_t GetEndAID() const { return m_nEndAID; }
    int32_t GetEndBID() const { return m_nEndBID; }
    bool HasBothEnds() const { return m_pEndA && m_pEndB; }

    void AddContact(CGGamePhysics2DObjectCircle* circle);
    int32_t GetContactCount() const { return static_cast<int32_t>(m_contacts.size()); }
    void ClearContacts() { m_contacts.clear(); }

    // (sum of mass x position) / (sum of mass) over the ends that exist; (0, 0) for a zero sum.
    CGVec2 GetMassCentre() const;
    // The point of the link's line nearest q; (0, 0) without end A.
    CGVec2 ClosestPoint(const CGVec2& q) const;
    // q - A projected on the link's direction; (0, 0) unless both ends exist.
    CGVec2 OffsetAlong(const CGVec2& q) const;
    // The mass the link offers at q (the nearer end weighs more); -1 without end A.
    float EffectiveMassAt(const CGVec2& q) const;
    // The velocity the link's ends give it at q; (0, 0) unless both ends exist. False (and (0, 0))
    // when the mass centre lies on an end, where the spread is undefined.
    bool VelocityAt(const CGVec2& q, CGVec2& out) const;

    // Bounces every contact circle off the link and pushes it out, spreading the push over the
    // two end bodies' carry velocities. Nothing when either end is missing.
    void ResolveContacts(class CGGamePhysics2DEngine& engine);

protected:
    ~CGGamePhysics2DObjectLink() override;

    float m_fWidth = 0.0f;
    std::vector<TRefPtr<CGGamePhysics2DObjectCircle>> m_contacts;
    int32_t m_nEndAID = -1;
    TRefPtr<CGGamePhysics2DObjectMaterialPoint> m_pEndA;
    int32_t m_nEndBID = -1;
    TRefPtr<CGGamePhysics2DObjectMaterialPoint> m_pEndB;
};

// The engine's time source: a monotonic counter in nanoseconds. The default reads the platform's
// performance counter; tests put a clock of their own in its place.
using Physics2DClock = std::function<int64_t()>;

class CGGamePhysics2DEngine : public CRefCounter {
public:
    // The length of one substep in seconds.
    static constexpr float kSubstep = 0.0001f;
    // The most time one Tick catches up; the rest of a long pause is dropped.
    static constexpr float kMaxTickElapsed = 0.05f;

    explicit CGGamePhysics2DEngine(float damping, Physics2DClock clock = {});

    void AddBody(CGGamePhysics2DObjectMaterialPoint* body);
    void AddLink(CGGamePhysics2DObjectLink* link, int32_t indexA, int32_t indexB);
    void Clear();
    // Step(Elapsed()), with the elapsed time capped at kMaxTickElapsed.
    void Tick();
    void Step(float elapsed);
    // Seconds since the last reading; the last reading becomes now.
    float Elapsed();
    // Seconds since the engine's construction, in single precision.
    float ReadClock();

    int32_t GetBodyCount() const { return static_cast<int32_t>(m_bodies.size()); }
    CGGamePhysics2DObjectMaterialPoint* GetBody(int32_t i) const;
    float GetAccumulatedTime() const { return m_fAccumulated; }
    float GetDamping() const { return m_fDamping; }
    void SetDamping(float k) { m_fDamping = k; }
    // Substeps run since construction.
    int64_t GetSubstepCount() const { return m_nSubsteps; }

    static CGVec2 PointOffset(const CGGamePhysics2DObjectMaterialPoint* a,
                              const CGGamePhysics2DObjectMaterialPoint* b);
    static CGVec2 PointNormal(const CGGamePhysics2DObjectMaterialPoint* a,
                              const CGGamePhysics2DObjectMaterialPoint* b);
    static CGVec2 LineRejection(const CGGamePhysics2DObjectMaterialPoint* a,
                                const CGGamePhysics2DObjectMaterialPoint* b, const CGVec2& q);

    static bool CirclesOverlap(const CGGamePhysics2DObjectCircle& j, const CGGamePhysics2DObjectCircle& k);
    // Pushes overlapping circles apart along the line of centres (the lighter moves further);
    // nothing for coincident centres.
    static void SeparateCircles(CGGamePhysics2DObjectCircle& j, CGGamePhysics2DObjectCircle& k);
    // Elastic exchange along the line of centres into the carry velocities; nothing when the
    // masses sum to 0.
    static void Bounce(CGGamePhysics2DObjectMaterialPoint& p, CGGamePhysics2DObjectMaterialPoint& q);
    static bool CircleTouchesLink(const CGGamePhysics2DObjectCircle& c,
                                  const CGGamePhysics2DObjectLink& link);
    // Moves c out of the link's contact point t; false (nothing moved) when c sits on it.
    static bool PushCircleOut(CGGamePhysics2DObjectCircle& c, const CGGamePhysics2DObjectCircle& t);
    void UpdateVelocity(CGGamePhysics2DObjectMaterialPoint& body, float h) const;
    void Integrate(float h);
    void UpdateLinks();

protected:
    ~CGGamePhysics2DEngine() override;

private:
    void Substep(float h);
    // Step with at most maxSubsteps substeps.
    void Run(float elapsed, int64_t maxSubsteps);

    float m_fAccumulated = 0.0f;
    std::vector<TRefPtr<CGGamePhysics2DObjectMaterialPoint>> m_bodies;
    float m_fDamping;
    float m_fLastReading = 0.0f;
    float m_fFrequency = 1e9f;
    Physics2DClock m_clock;
    int64_t m_nOrigin = 0;
    int64_t m_nSubsteps = 0;
};

} // namespace DI20
