// The geometry fields and angle helpers of the turning games.
#include "engine/minigames/common/minigame_geometry.h"

#include "engine/core/cg_file.h"
#include "engine/core/cg_math.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/minigames/common/minigame_state_stream.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <cmath>

namespace DI20 {

// Only one step is taken, so an angle more than one turn out stays out: 13.0 becomes 6.717, still
// above 2π, while -1.0 becomes 5.283. An angle of exactly 2π or 0 is returned unchanged.
float WrapGameAngle(float a) {
    if (a > kMiniGameTwoPi) return a - kMiniGameTwoPi;
    if (a < 0.0f) return kMiniGameTwoPi - std::fabs(a);
    return a;
}

float ReadGameAngle(CGRecordReader& r) {
    const float a = r.ReadFloat();
    // A NaN or infinite angle read as 0 cannot spread into the wrap, the alignment test or the
    // ring matrices.
    return std::isfinite(a) ? a : 0.0f;
}

bool GameAnglesAligned(const float* angles, int32_t count, bool fixedZero, float epsilon) {
    // With no angles the reference is never read, so a null array with a count of 0 is accepted.
    const float reference = fixedZero || count <= 0 ? 0.0f : angles[0];
    for (int32_t i = 0; i < count; ++i) {
        const float c = std::fabs(angles[i] - reference);
        // Angles near a full turn also count as aligned: with epsilon 0.01, a difference of 6.28
        // is above 2π - 0.01 and passes.
        if (epsilon < c && c < kMiniGameTwoPi - epsilon) return false;
    }
    return true;
}

float RingDragTurn(float lastX, float lastY, float x, float y, float centreX, float centreY, float width) {
    const float dx = x - lastX, dy = y - lastY;
    float delta = 0.0f, sign = 1.0f;
    if (std::fabs(dx) >= std::fabs(dy)) {
        delta = dx;
        sign = y > centreY ? -1.0f : 1.0f;
    } else {
        delta = dy;
        sign = x < centreX ? -1.0f : 1.0f;
    }
    // Checked after the direction is chosen; the negated test also yields no turn for a NaN width.
    if (!(width > 0.0f)) return 0.0f;
    // The factors reduce to delta * sign * π / width. For a width of 200 and a drag of 50, the
    // turn is π/4, about 0.785; a drag of the full 200 gives π.
    return delta * sign * 3.1415927f / 360.0f * (360.0f / width);
}

float ShuffledRingAngle(float click) {
    // The number of whole clicks in a turn: a click of π/2 gives 4 steps.
    const int32_t steps = click > 0.0f ? TruncToInt32(kMiniGameTwoPi / click) : 0;
    const float r = static_cast<float>(RandomValue()) / 32768.0f;
    // RandomValue is scaled by 1/32768 and multiplied by steps, then truncated, so the result is
    // always a whole multiple of click.
    const int32_t k = steps > 0 ? TruncToInt32(r * static_cast<float>(steps)) : 0;
    return static_cast<float>(k) * click;
}

namespace {
CGMatrix RingMatrix(float angle, const CGVec3& centre) {
    CGMatrix rotation, translation, out;
    // Rotation is combined with the move to the centre in the same order that RenderGameRings
    // pushes them, so hit tests match what is drawn.
    rotation.SetRotationZ(angle);
    translation.SetTranslationVec(centre);
    rotation.MultiplyTo(out, translation);
    return out;
}
} // namespace

int32_t FindGameRingAt(const std::vector<SGameRingView>& rings, const CGVec3& centre, float x, float y) {
    // Walks from the last ring to the first because later rings are drawn over earlier ones, so
    // the topmost hit wins. The current ring is still tested by its normal shape.
    for (int32_t i = static_cast<int32_t>(rings.size()) - 1; i >= 0; --i) {
        const SGameRingView& ring = rings[static_cast<size_t>(i)];
        if (ring.pNormal && ring.pNormal->HitTestUnder(x, y, nullptr, RingMatrix(ring.fAngle, centre)))
            return i;
    }
    return -1;
}

float GameRingWidth(CGExpSimpleGeometryR* geometry, const CGVec3& centre) {
    CGMatrix translation;
    translation.SetTranslationVec(centre);
    CGRect rc;
    // Yields 0 when there is no geometry or when the bounding rectangle cannot be taken; turning
    // is ignored.
    return geometry && geometry->GetBoundingRectUnder(rc, translation) ? rc.right - rc.left : 0.0f;
}

void PushGameTranslation(CGERenderer* renderer, const CGVec3& at) {
    CGMatrix place;
    place.SetTranslation(at.x, at.y, at.z);
    // Pushes before multiplying, so the caller's pop restores the matrix exactly.
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(place);
}

void RenderGameGeometryAt(CGERenderer* renderer, CGExpSimpleGeometryR* geometry, const CGVec3& at,
                          float alpha) {
    if (!geometry) return;
    PushGameTranslation(renderer, at);
    geometry->SetAlpha(alpha);
    geometry->Render(renderer);
    renderer->PopWorldMatrix();
}

void RenderGameRings(CGERenderer* renderer, const std::vector<SGameRingView>& rings, int32_t current,
                     const CGVec3& centre, float shakeX, float shakeY, float alpha) {
    CGMatrix place;
    // The shake moves only the shared centre, so every ring shifts together.
    place.SetTranslation(centre.x + shakeX, centre.y + shakeY, centre.z);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(place);
    for (size_t i = 0; i < rings.size(); ++i) {
        CGMatrix rotation;
        rotation.SetRotationZ(rings[i].fAngle);
        // Each ring's rotation is pushed and popped inside the centre move, so the angles do not
        // add up from ring to ring.
        renderer->PushWorldMatrix();
        renderer->MultiplyWorldMatrix(rotation);
        if (CGExpSimpleGeometryR* g =
                static_cast<int32_t>(i) == current ? rings[i].pOver : rings[i].pNormal) {
            g->SetAlpha(alpha);
            g->Render(renderer);
        }
        renderer->PopWorldMatrix();
    }
    renderer->PopWorldMatrix();
}

bool GameRingNameLess(CGExpSimpleGeometryR* a, CGExpSimpleGeometryR* b) {
    const char16_t* na = a ? a->GetName() : nullptr;
    const char16_t* nb = b ? b->GetName() : nullptr;
    // A missing geometry or name returns false in both argument orders, so neither side sorts
    // before the other.
    if (!na || !nb) return false;
    // The loop stops at the end of the first name or at the first differing unit. A prefix sorts
    // first: for "ring_1" against "ring_10", the terminating 0 is compared with '0' and the result
    // is true.
    while (*na && *na == *nb) {
        ++na;
        ++nb;
    }
    return *na < *nb;
}

void WriteGameGeometry(CGRecordWriter& w, CGExpSimpleGeometryR* geometry, const char16_t* step) {
    w.WriteBool32(geometry != nullptr);
    if (geometry) WriteGameGeometryRecord(w, geometry, step);
}

void WriteGameGeometryRecord(CGRecordWriter& w, CGExpSimpleGeometryR* geometry, const char16_t* step) {
    // Once the writer has failed, nothing is added, so the step of the first failure is the one
    // kept.
    if (!w.Ok()) return;
    if (!w.GetFile() || !geometry->SaveAsData(w.GetFile())) w.Fail(step);
}

bool ReadGameGeometry(CGRecordReader& r, TRefPtr<CGExpSimpleGeometryR>* slot, CGERenderer* renderer,
                      bool build, const char16_t* step) {
    *slot = nullptr;
    // A clear presence word returns false without failing the reader.
    if (!r.ReadBool32() || !r.Ok()) return false;
    return ReadGameGeometryRecord(r, slot, renderer, build, step);
}

bool ReadGameGeometryRecord(CGRecordReader& r, TRefPtr<CGExpSimpleGeometryR>* slot, CGERenderer* renderer,
                            bool build, const char16_t* step) {
    *slot = nullptr;
    if (!r.Ok()) return false;
    // Adopt takes over the reference returned by ReadExpGeometry, so the data is released when
    // this function returns unless the render geometry keeps it.
    const auto data = TRefPtr<CGExpGeometry>::Adopt(r.GetFile() ? ReadExpGeometry(r.GetFile()) : nullptr);
    if (!data) {
        r.Fail(step);
        return false;
    }
    *slot = TRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderGeometry(data, renderer, build));
    return true;
}

bool WriteGeometryStream(CGFile* second, const char16_t* method, const GameGeometrySlots& slots,
                         const char16_t* step) {
    return WriteStateStream(second, method, [&](CGRecordWriter& w) {
        // The writer's state is checked before each slot, so the first failure stops writing the
        // rest.
        for (TRefPtr<CGExpSimpleGeometryR>* slot : slots)
            if (w.Ok()) WriteGameGeometry(w, *slot, step);
    });
}

bool ReadGeometryStream(CGFile* second, const char16_t* method, const GameGeometrySlots& slots,
                        CGERenderer* renderer, bool build, const char16_t* step) {
    return ReadStateStream(second, method, [&](CGRecordReader& r) {
        for (TRefPtr<CGExpSimpleGeometryR>* slot : slots)
            if (r.Ok()) ReadGameGeometry(r, slot, renderer, build, step);
    });
}

void ReleaseGeometrySlots(const GameGeometrySlots& slots) {
    for (TRefPtr<CGExpSimpleGeometryR>* slot : slots)
        *slot = nullptr;
}

void WriteGeometrySlots(CGRecordWriter& w, const GameGeometrySlots& slots, const char16_t* step) {
    for (TRefPtr<CGExpSimpleGeometryR>* slot : slots)
        WriteGameGeometry(w, *slot, step);
}

void ReadGeometrySlots(CGRecordReader& r, const GameGeometrySlots& slots, CGERenderer* renderer, bool build,
                       const char16_t* step) {
    for (TRefPtr<CGExpSimpleGeometryR>* slot : slots)
        if (r.Ok()) ReadGameGeometry(r, slot, renderer, build, step);
}

void RecreateGeometries(const GameGeometrySlots& slots, CGERenderer* renderer, int32_t kind) {
    for (TRefPtr<CGExpSimpleGeometryR>* slot : slots)
        if (*slot) (*slot)->OnCreateResources(renderer, kind);
}

void FreeGeometries(const GameGeometrySlots& slots, CGERenderer* renderer, int32_t kind) {
    for (TRefPtr<CGExpSimpleGeometryR>* slot : slots)
        if (*slot) (*slot)->OnReleaseResources(renderer, kind);
}

void BuildGeometries(const GameGeometrySlots& slots, CGERenderer* renderer) {
    for (TRefPtr<CGExpSimpleGeometryR>* slot : slots)
        if (*slot) (*slot)->Rebuild(renderer);
}

} // namespace DI20
