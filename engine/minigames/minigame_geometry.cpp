// The geometry fields and angle helpers of the turning games.
#include "engine/minigames/minigame_geometry.h"

#include "engine/core/cg_file.h"
#include "engine/core/cg_math.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"

#include <cmath>

namespace DI20 {

// Corrects by one turn at most. For example, kMiniGameTwoPi + 0.5 gives 0.5 and -1 gives
// kMiniGameTwoPi - 1. A value of exactly kMiniGameTwoPi or exactly 0 is returned unchanged. An
// angle more than one turn outside the range stays outside it.
float WrapGameAngle(float a) {
    if (a > kMiniGameTwoPi) return a - kMiniGameTwoPi;
    if (a < 0.0f) return kMiniGameTwoPi - std::fabs(a);
    return a;
}

// A NaN or infinite word reads as 0, so no such value reaches the wrap or the alignment test.
float ReadGameAngle(CGRecordReader& r) {
    const float a = r.ReadFloat();
    return std::isfinite(a) ? a : 0.0f;
}

// The reference is 0 when fixedZero is set or the list is empty, and otherwise the first angle. An
// angle counts as aligned when its distance from the reference is at most epsilon, or at least
// kMiniGameTwoPi - epsilon, so a difference just short of a full turn also passes. An empty list
// is aligned.
bool GameAnglesAligned(const float* angles, int32_t count, bool fixedZero, float epsilon) {
    const float reference = fixedZero || count <= 0 ? 0.0f : angles[0];
    for (int32_t i = 0; i < count; ++i) {
        const float c = std::fabs(angles[i] - reference);
        if (epsilon < c && c < kMiniGameTwoPi - epsilon) return false;
    }
    return true;
}

// The larger of the two moves drives the turn, and a tie counts as horizontal. The sign flips with
// the side of the centre: a horizontal drag below the centre (y greater than centreY) or a
// vertical drag left of it turns the other way. The factors reduce to delta x sign x 3.1415927 /
// width. For example, delta 100 on width 200 gives about 1.571. A width of 0, below 0 or NaN gives
// 0.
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
    if (!(width > 0.0f)) return 0.0f;
    return delta * sign * 3.1415927f / 360.0f * (360.0f / width);
}

// The result is always a whole multiple of click: k = trunc(r x steps), where steps =
// trunc(kMiniGameTwoPi / click). A click of 0 or less gives 0 steps, so the angle is 0.
float ShuffledRingAngle(float click) {
    const int32_t steps = click > 0.0f ? TruncToInt32(kMiniGameTwoPi / click) : 0;
    const float r = static_cast<float>(RandomValue()) / 32768.0f;
    const int32_t k = steps > 0 ? TruncToInt32(r * static_cast<float>(steps)) : 0;
    return static_cast<float>(k) * click;
}

// The presence word comes first. Nothing follows it for a null geometry or a failed writer. A
// writer without a file, or a geometry whose SaveAsData fails, fails w with the step.
void WriteGameGeometry(CGRecordWriter& w, CGExpSimpleGeometryR* geometry, const char16_t* step) {
    w.WriteBool32(geometry != nullptr);
    if (!geometry || !w.Ok()) return;
    if (!w.GetFile() || !geometry->SaveAsData(w.GetFile())) w.Fail(step);
}

// The held geometry is released before anything is read. False therefore means either an absent
// geometry or a failure, and only r tells which. The render geometry is built from the read data,
// then the data's own reference is dropped.
bool ReadGameGeometry(CGRecordReader& r, CGExpSimpleGeometryR** slot, CGERenderer* renderer, bool build,
                      const char16_t* step) {
    ReleaseRef(*slot);
    if (!r.ReadBool32() || !r.Ok()) return false;
    CGExpGeometry* data = r.GetFile() ? ReadExpGeometry(r.GetFile()) : nullptr;
    if (!data) {
        r.Fail(step);
        return false;
    }
    *slot = CreateRenderGeometry(data, renderer, build);
    ReleaseRef(data);
    return true;
}

// No second stream, or a closed one, counts as success. The slots are written in order, each only
// while the writer is still good.
bool WriteGeometryStream(CGFile* second, const char16_t* method, const GameGeometrySlots& slots,
                         const char16_t* step) {
    if (!second || !second->IsOpen()) return true;
    CGRecordWriter w(*second, method);
    for (CGExpSimpleGeometryR** slot : slots)
        if (w.Ok()) WriteGameGeometry(w, *slot, step);
    return w.Ok();
}

// This mirrors WriteGeometryStream, slot for slot and in the same order. A missing or closed
// stream leaves the slots untouched and answers true.
bool ReadGeometryStream(CGFile* second, const char16_t* method, const GameGeometrySlots& slots,
                        CGERenderer* renderer, bool build, const char16_t* step) {
    if (!second || !second->IsOpen()) return true;
    CGRecordReader r(*second, method);
    for (CGExpSimpleGeometryR** slot : slots)
        if (r.Ok()) ReadGameGeometry(r, slot, renderer, build, step);
    return r.Ok();
}

// Null slots are skipped. The same holds for FreeGeometries and BuildGeometries below.
void RecreateGeometries(const GameGeometrySlots& slots, CGERenderer* renderer, int32_t kind) {
    for (CGExpSimpleGeometryR** slot : slots)
        if (*slot) (*slot)->OnCreateResources(renderer, kind);
}

void FreeGeometries(const GameGeometrySlots& slots, CGERenderer* renderer, int32_t kind) {
    for (CGExpSimpleGeometryR** slot : slots)
        if (*slot) (*slot)->OnReleaseResources(renderer, kind);
}

void BuildGeometries(const GameGeometrySlots& slots, CGERenderer* renderer) {
    for (CGExpSimpleGeometryR** slot : slots)
        if (*slot) (*slot)->Rebuild(renderer);
}

} // namespace DI20
