// Event lists and geometry lists of the buttons.
#include "engine/objects/scene_control_geometry.h"

#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/objects/level_object.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"

#include <utility>

namespace DI20 {

namespace scene_control {

bool SendEventList(CGLevelObject* sender, const TRefArray<CGEvent>& list) {
    if (!sender || !sender->PeekFrame()) return false;
    // Adopt takes over the reference GetLogicVM returns without adding one.
    TRefPtr<IGLogicVM> vm = TRefPtr<IGLogicVM>::Adopt(sender->GetLogicVM());
    if (!vm) return false;
    TRefPtr<CGLevelObject> holdSender(sender);
    TRefPtr<IGLevelFrame> frame(sender->PeekFrame());
    // Null entries are skipped, so a list [A, null, B] sends A and then B, and the VM never
    // receives a null event.
    TRefArray<CGEvent> snapshot;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i)) snapshot.AppendRef(list.GetAt(i));
    for (uint32_t i = 0; i < snapshot.GetCount(); ++i)
        vm->SendEvent(snapshot.GetAt(i), frame.Get());
    return true;
}

void WriteGeometryEntry(CGRecordWriter& w, CGFile& file, CGExpSimpleGeometryR* geometry) {
    w.WriteBool32(geometry != nullptr);
    // Geometry data is written only while w is still good; a failed SaveAsData fails w, so the
    // later entries are not written.
    if (geometry && w.Ok() && !geometry->SaveAsData(&file)) w.Fail(u"geometry record");
}

int32_t ReadGeometryCount(CGRecordReader& r, int32_t count) {
    // Every entry holds at least its presence word.
    const int32_t stored = r.ReadCount(4);
    // The full stored count is still returned, so the caller reads and drops the surplus entries
    // and the file position stays right for the fields that follow.
    if (stored > count)
        CoreLogFailure(u"scene_control::ReadGeometries", u"geometries beyond the slots dropped");
    return stored;
}

namespace {

// The entry's geometry (a new reference), or null when it is absent or cannot be read (r failed).
TRefPtr<CGExpSimpleGeometryR> ReadEntry(CGRecordReader& r, CGERenderer* renderer, int32_t flag) {
    // An absent entry, or a reader that has already failed, returns null and leaves the caller's
    // slot as it was.
    if (!r.ReadBool32() || !r.Ok()) return nullptr;
    const auto data = TRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(r.GetFile()));
    auto geometry = TRefPtr<CGExpSimpleGeometryR>::Adopt(
        data ? CreateRenderGeometry(data, renderer, flag != 0) : nullptr);
    if (!geometry) r.Fail(u"geometry record");
    return geometry;
}

} // namespace

void ReadGeometryEntry(CGRecordReader& r, CGERenderer* renderer, int32_t flag,
                       TRefPtr<CGExpSimpleGeometryR>* slot) {
    TRefPtr<CGExpSimpleGeometryR> geometry = ReadEntry(r, renderer, flag);
    // A null result leaves the slot's current geometry in place, so an empty stored entry does not
    // clear a slot.
    if (geometry && slot) *slot = std::move(geometry);
}

void WriteGeometries(CGRecordWriter& w, CGFile& file, const TRefPtr<CGExpSimpleGeometryR>* slots,
                     int32_t count) {
    w.WriteInt32(count);
    // The loop stops at the first failed write, so a broken record is not padded with further
    // entries.
    for (int32_t i = 0; i < count && w.Ok(); ++i)
        WriteGeometryEntry(w, file, slots[i]);
}

void ReadGeometries(CGRecordReader& r, TRefPtr<CGExpSimpleGeometryR>* slots, int32_t count,
                    CGERenderer* renderer, int32_t flag) {
    const int32_t stored = ReadGeometryCount(r, count);
    for (int32_t i = 0; i < stored && r.Ok(); ++i)
        ReadGeometryEntry(r, renderer, flag, i < count ? &slots[i] : nullptr);
}

bool UnionOfGeometryRects(const TRefPtr<CGExpSimpleGeometryR>* slots, int32_t count, const CGMatrix& m,
                          CGRect& out) {
    bool any = false;
    CGRect all{};
    for (int32_t i = 0; i < count; ++i)
        ExtendByGeometry(slots[i], m, all, any);
    // out is assigned only when at least one slot held a geometry, so callers can keep a fallback
    // rectangle.
    if (any) out = all;
    return any;
}

CGVec3 PosAtGeometryOrigin(const CGVec3& pos, CGExpSimpleGeometryR* geometry) {
    CGVec3 out = pos;
    if (!geometry) return out;
    CGVec3 offset;
    // The point moved by the world matrix gives the geometry's origin offset, which is added
    // component by component to pos.
    offset.TransformCoord(geometry->m_mtrxWorld);
    out.x += offset.x;
    out.y += offset.y;
    out.z += offset.z;
    return out;
}

void ExtendByGeometry(CGExpSimpleGeometryR* geometry, const CGMatrix& m, CGRect& all, bool& any) {
    if (!geometry) return;
    CGRect rc{};
    geometry->GetBoundingRectUnder(rc, m);
    // The first rectangle seeds the union rather than extending the zero rect all starts as;
    // otherwise the union would wrongly stretch to include (0, 0).
    if (any) {
        all.Extend(rc);
    } else {
        all = rc;
        any = true;
    }
}

} // namespace scene_control

} // namespace DI20
