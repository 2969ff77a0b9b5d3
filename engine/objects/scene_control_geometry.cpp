// Event lists and geometry lists of the buttons.
#include "engine/objects/scene_control_geometry.h"

#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/objects/level_object.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/exp_geometry_r.h"

namespace DI20 {

namespace scene_control {

bool SendEventList(CGLevelObject* sender, const TRefArray<CGEvent>& list) {
    if (!sender || !sender->PeekFrame()) return false;
    TRefPtr<IGLogicVM> vm = TRefPtr<IGLogicVM>::Adopt(sender->GetLogicVM());
    if (!vm) return false;
    TRefPtr<CGLevelObject> holdSender(sender);
    TRefPtr<IGLevelFrame> frame(sender->PeekFrame());
    TRefArray<CGEvent> snapshot;
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        if (list.GetAt(i)) snapshot.AppendRef(list.GetAt(i));
    for (uint32_t i = 0; i < snapshot.GetCount(); ++i)
        vm->SendEvent(snapshot.GetAt(i), frame.Get());
    return true;
}

void WriteGeometries(CGRecordWriter& w, CGFile& file, CGExpSimpleGeometryR* const* slots, int32_t count) {
    w.WriteInt32(count);
    for (int32_t i = 0; i < count && w.Ok(); ++i) {
        w.WriteBool32(slots[i] != nullptr);
        if (slots[i] && w.Ok() && !slots[i]->SaveAsData(&file)) w.Fail(u"geometry record");
    }
}

void ReadGeometries(CGRecordReader& r, CGExpSimpleGeometryR** slots, int32_t count, CGERenderer* renderer,
                    int32_t flag) {
    // Every entry holds at least its presence word.
    const int32_t stored = r.ReadCount(4);
    if (stored > count)
        CoreLogFailure(u"scene_control::ReadGeometries", u"geometries beyond the slots dropped");
    for (int32_t i = 0; i < stored && r.Ok(); ++i) {
        if (!r.ReadBool32() || !r.Ok()) continue;
        CGExpGeometry* data = ReadExpGeometry(r.GetFile());
        CGExpSimpleGeometryR* geometry = data ? CreateRenderGeometry(data, renderer, flag != 0) : nullptr;
        ReleaseRef(data);
        if (!geometry) {
            r.Fail(u"geometry record");
            return;
        }
        if (i < count) {
            ReleaseRef(slots[i]);
            slots[i] = geometry;
        } else {
            geometry->Release();
        }
    }
}

void ExtendRect(CGRect& all, const CGRect& rc) {
    if (rc.left < all.left) all.left = rc.left;
    if (rc.top < all.top) all.top = rc.top;
    if (rc.right > all.right) all.right = rc.right;
    if (rc.bottom > all.bottom) all.bottom = rc.bottom;
}

bool UnionOfGeometryRects(CGExpSimpleGeometryR* const* slots, int32_t count, const CGMatrix& m, CGRect& out) {
    bool any = false;
    CGRect all{};
    for (int32_t i = 0; i < count; ++i) {
        if (!slots[i]) continue;
        CGRect rc{};
        slots[i]->GetBoundingRectUnder(rc, m);
        if (!any) {
            all = rc;
            any = true;
            continue;
        }
        ExtendRect(all, rc);
    }
    if (any) out = all;
    return any;
}

} // namespace scene_control

} // namespace DI20
