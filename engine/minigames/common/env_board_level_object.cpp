// The geometry array of the cell-matrix games that draw from one.
#include "engine/minigames/common/env_board_level_object.h"

#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/minigames/common/minigame_arrays.h"
#include "engine/render/exp_geometry_r.h"

namespace DI20 {

namespace {
constexpr const char16_t* kStep = u"env geometry";
} // namespace

// Gives the geometry of element i, or null when i is negative, i is at or past the count, or the
// element itself is null. The negative test comes before the cast to uint32_t, because -1 would
// otherwise become 4294967295.
CGExpSimpleGeometryR* CGEnvBoardLevelObject::PeekEnvGeometry(int32_t i) {
    EnvGeometryArray& a = EnvGeometries();
    if (i < 0 || static_cast<uint32_t>(i) >= a.GetCount() || !a.GetAt(static_cast<uint32_t>(i)))
        return nullptr;
    return a.GetAt(static_cast<uint32_t>(i))->m_pGeometry;
}

void CGEnvBoardLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // The base's resources are handled first, then every environment geometry that is present.
    CGCellMatrixLevelObject::OnRecreateResources(renderer, kind);
    RecreateEnvGeometries(EnvGeometries(), renderer, kind);
}

void CGEnvBoardLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGCellMatrixLevelObject::OnFreeResources(renderer, kind);
    FreeEnvGeometries(EnvGeometries(), renderer, kind);
}

void CGEnvBoardLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CGCellMatrixLevelObject::PrecacheResources(renderer, sound);
    BuildEnvGeometries(EnvGeometries(), renderer);
}

// ---- The array ----

std::vector<SMiniGameArray> CGEnvBoardLevelObject::EditArrays() {
    // The editor sees one array for this game, under the name that EnvArrayName gives.
    return {MiniGameArray(EnvArrayName(), EnvGeometries())};
}

// ---- State records ----

void CGEnvBoardLevelObject::WriteEnvPositions(CGRecordWriter& w) {
    EnvGeometryArray& a = EnvGeometries();
    // The count and every position are written, so that ReadEnvPositions makes the same number of
    // elements. A null element writes a zero vector and comes back as an element at (0, 0, 0).
    w.WriteInt32(static_cast<int32_t>(a.GetCount()));
    for (uint32_t i = 0; i < a.GetCount(); ++i)
        w.WriteVec3(a.GetAt(i) ? a.GetAt(i)->m_vPos : CGVec3{});
}

void CGEnvBoardLevelObject::ReadEnvPositions(CGRecordReader& r) {
    EnvGeometryArray& a = EnvGeometries();
    a.ReleaseAll();
    // 12 is the least that each element takes, which is one position.
    const int32_t count = r.ReadListCount(12);
    // When the reader fails partway, the elements already read stay in the array;
    // ReadEnvGeometries empties the array instead.
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // Each element is made without a geometry, because the geometries come later from the
        // second stream.
        const auto e = TRefPtr<CGEnvGeometry>::Adopt(new CGEnvGeometry());
        e->m_vPos = r.ReadVec3();
        a.AppendRef(e);
    }
}

void CGEnvBoardLevelObject::WriteSecondStream(CGRecordWriter& w) {
    // The base's objects come first. After them comes one geometry record per element, with no
    // count of its own, since the count comes from the main stream.
    CGCellMatrixLevelObject::WriteSecondStream(w);
    EnvGeometryArray& a = EnvGeometries();
    for (uint32_t i = 0; i < a.GetCount() && w.Ok(); ++i)
        WriteGameGeometry(w, a.GetAt(i) ? a.GetAt(i)->m_pGeometry : nullptr, kStep);
}

void CGEnvBoardLevelObject::ReadSecondStream(CGRecordReader& r, CGERenderer* renderer, bool build) {
    CGCellMatrixLevelObject::ReadSecondStream(r, renderer, build);
    EnvGeometryArray& a = EnvGeometries();
    // The number of records read is the number of elements in the array, so ReadEnvPositions must
    // have run on the main stream first. The elements it makes are never null.
    for (uint32_t i = 0; i < a.GetCount() && r.Ok(); ++i)
        if (CGEnvGeometry* e = a.GetAt(i)) ReadGameGeometry(r, &e->m_pGeometry, renderer, build, kStep);
}

} // namespace DI20
