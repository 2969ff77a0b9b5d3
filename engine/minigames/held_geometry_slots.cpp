// Held geometry slots lent to the scene controls' geometry-list helpers.
#include "engine/minigames/held_geometry_slots.h"

#include "engine/objects/scene_control_geometry.h"
#include "engine/render/exp_geometry_r.h"

#include <vector>

namespace DI20 {

namespace {
// Copies the raw pointers out of the held slots without changing their reference counts, so the
// returned array only borrows them; a count of zero or less gives an empty array.
std::vector<CGExpSimpleGeometryR*> Lend(const TRefPtr<CGExpSimpleGeometryR>* slots, int32_t count) {
    std::vector<CGExpSimpleGeometryR*> plain(static_cast<size_t>(count > 0 ? count : 0));
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = slots[i];
    return plain;
}
} // namespace

void WriteHeldGeometries(CGRecordWriter& w, CGFile& file, const TRefPtr<CGExpSimpleGeometryR>* slots,
                         int32_t count) {
    const std::vector<CGExpSimpleGeometryR*> plain = Lend(slots, count);
    scene_control::WriteGeometries(w, file, plain.data(), count);
}

void ReadHeldGeometries(CGRecordReader& r, TRefPtr<CGExpSimpleGeometryR>* slots, int32_t count,
                        CGERenderer* renderer, int32_t flag) {
    std::vector<CGExpSimpleGeometryR*> plain(static_cast<size_t>(count > 0 ? count : 0));
    // Each held slot hands its pointer and its reference to the plain slot, which leaves the held
    // slot empty while the reader works on the plain array.
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = slots[i].Detach();
    scene_control::ReadGeometries(r, plain.data(), count, renderer, flag);
    // Whatever the read left in each plain slot is adopted back, taking over its reference without
    // adding one.
    for (size_t i = 0; i < plain.size(); ++i)
        slots[i] = TRefPtr<CGExpSimpleGeometryR>::Adopt(plain[i]);
}

bool UnionOfHeldGeometryRects(const TRefPtr<CGExpSimpleGeometryR>* slots, int32_t count, const CGMatrix& m,
                              CGRect& out) {
    const std::vector<CGExpSimpleGeometryR*> plain = Lend(slots, count);
    return scene_control::UnionOfGeometryRects(plain.data(), count, m, out);
}

} // namespace DI20
