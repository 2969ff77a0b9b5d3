// The tower of Hanoi.
#include "engine/minigames/pointer/game_hanoi_tower_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/cg_math.h"
#include "engine/core/param_rows.h"
#include "engine/core/quick_sort.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_arrays.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_state_stream.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <cmath>
#include <vector>

namespace DI20 {

namespace {

// Written first by each ring's Save and passed to the game head by WriteGame; CRing::Load reads
// the ring's copy back and does not check it.
constexpr int32_t kRecordVersion = 1;
// The inner and outer colors handed to DrawRectFrame2 for every debug outline.
constexpr uint32_t kFrameInner = 0xFFFFFFFFu;
constexpr uint32_t kFrameOuter = 0xFF000000u;
// The least a stored ring takes: version, position, size, look and two presence words.
constexpr uint32_t kRingRecordBytes = 4 + 8 + 8 + 1 + 8;
// The same in the state record's main stream.
constexpr uint32_t kRingStateBytes = 4 + 8 + 8 + 1;

using CRing = CGGameHanoiTowerLevelObject::CRing;

// Draws a debug frame in whatever world matrix is current; rings call it inside their own
// translation, the towers inside the game matrix only.
void OutlineRect(CGERenderer* renderer, const CGRect& rc) {
    renderer->DrawRectFrame2(rc, kFrameInner, kFrameOuter);
}

} // namespace

// ---- Rings ----

CRing::~CRing() {
    // Drops this ring's references to both looks.
    m_pNorm = nullptr;
    m_pOver = nullptr;
}

// Inclusive box test centred on the ring, in game coordinates (callers subtract m_vPos first); a
// ring 40 wide at x 0 is hit at x 20 but not at x 20.1. A ring of size zero is hit only at its
// exact centre.
bool CRing::HitTest(float x, float y) const {
    return std::fabs(x - m_vPos.x) <= m_vRingSize.x / 2.0f && std::fabs(y - m_vPos.y) <= m_vRingSize.y / 2.0f;
}

// Index 0 sets the normal look, any other index the over look. Only a new non-null normal look
// resizes the ring, from its bounding rect; a null normal look keeps the old size, and a geometry
// with no bounding rect leaves the ring sized zero.
void CRing::SetGeometry(int32_t index, CGExpSimpleGeometryR* geometry) {
    (index == 0 ? m_pNorm : m_pOver).Reset(geometry);
    if (index != 0 || !m_pNorm) return;
    CGRect bounds;
    if (m_pNorm->GetBoundingRect(bounds)) {
        m_vRingSize = CGVec2{bounds.right - bounds.left, bounds.bottom - bounds.top};
    } else {
        m_vRingSize = CGVec2{};
    }
}

// Draws at m_vPos with the over look when the ring is highlighted and has one, otherwise the
// normal look; the outline is centred on the same point because it is drawn after the translation.
bool CRing::Render(CGERenderer* renderer, float alpha) {
    if (!renderer) return false;
    CGMatrix place;
    place.SetTranslation(m_vPos.x, m_vPos.y, 0.0f);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(place);
    renderer->ApplyFixedFunctionTransforms();
    CGExpSimpleGeometryR* look = m_blOverState && m_pOver ? m_pOver : m_pNorm;
    if (look) {
        look->SetAlpha(alpha);
        look->Render(renderer);
    }
    if (m_blDrawRect) {
        const float w = m_vRingSize.x / 2.0f, h = m_vRingSize.y / 2.0f;
        OutlineRect(renderer, CGRect{-w, -h, w, h, 0.0f});
    }
    renderer->PopWorldMatrix();
    return true;
}

// The field order here must match Load; the two geometries follow the plain fields.
void CRing::Save(CGRecordWriter& w) {
    w.WriteInt32(kRecordVersion);
    w.WriteVec2(m_vPos);
    w.WriteVec2(m_vRingSize);
    w.WriteBool8(m_blOverState);
    WriteGameGeometry(w, m_pNorm, u"ring geometry");
    WriteGameGeometry(w, m_pOver, u"ring geometry");
}

// The over look is read only if the normal look was read without failure, so a broken record stops
// before the second geometry.
void CRing::Load(CGRecordReader& r, CGERenderer* renderer, bool build) {
    r.ReadInt32();
    m_vPos = r.ReadVec2();
    m_vRingSize = r.ReadVec2();
    m_blOverState = r.ReadBool8();
    ReadGameGeometry(r, &m_pNorm, renderer, build, u"ring geometry");
    if (r.Ok()) ReadGameGeometry(r, &m_pOver, renderer, build, u"ring geometry");
}

// Plain fields go to the main stream and looks to the second; a null second stream writes the
// fields only, which is how WriteGame stores rings in a state record.
void CRing::SaveState(CGRecordWriter& main, CGRecordWriter* second) {
    main.WriteInt32(1);
    main.WriteVec2(m_vPos);
    main.WriteVec2(m_vRingSize);
    main.WriteBool8(m_blOverState);
    if (!second) return;
    second->WriteInt32(1);
    WriteGameGeometry(*second, m_pNorm, u"ring geometry");
    WriteGameGeometry(*second, m_pOver, u"ring geometry");
}

// With no second stream, or one that has already failed, the ring keeps the looks it had and only
// its position, size and highlight change.
void CRing::LoadState(CGRecordReader& main, CGRecordReader* second, CGERenderer* renderer, bool build) {
    main.ReadInt32();
    m_vPos = main.ReadVec2();
    m_vRingSize = main.ReadVec2();
    m_blOverState = main.ReadBool8();
    if (!second || !second->Ok()) return;
    second->ReadInt32();
    ReadGameGeometry(*second, &m_pNorm, renderer, build, u"ring geometry");
    if (second->Ok()) ReadGameGeometry(*second, &m_pOver, renderer, build, u"ring geometry");
}

void CRing::CreateResources(CGERenderer* renderer) {
    BuildGeometries({&m_pNorm, &m_pOver}, renderer);
}
void CRing::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    RecreateGeometries({&m_pNorm, &m_pOver}, renderer, kind);
}
void CRing::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    FreeGeometries({&m_pNorm, &m_pOver}, renderer, kind);
}

constinit const CGParamRow CRing::s_paramRows[] = {
    ParamRow(u"m_blDrawRect", EPT_BOOL, u"Draw Rect").Member<&CRing::m_blDrawRect>(),
    ParamRow(u"m_vPos", EPT_VEC2, u"Pos").Member<&CRing::m_vPos>(),
    ParamRow(u"m_vRingSize", EPT_VEC2, u"Size").Member<&CRing::m_vRingSize>(),
    ParamRow(u"m_blOverState", EPT_BOOL, u"Over State").Member<&CRing::m_blOverState>(),
    // The normal look also gives the ring its size.
    GameGeometryRow<&CRing::m_pNorm>(u"m_pNorm", u"Normal")
        .Set([](CEditParams* self, const void* value) -> bool {
            // Rejects any object that is not a game geometry; null is accepted and clears the
            // normal look without touching the ring's size.
            CEditParams* object = *static_cast<CEditParams* const*>(value);
            if (object && object->GetClassID() != kGameGeometryClassID) return false;
            static_cast<CRing*>(self)->SetGeometry(0, static_cast<CGExpSimpleGeometryR*>(object));
            return true;
        }),
    GameGeometryRow<&CRing::m_pOver>(u"m_pOver", u"Over"),
};
constinit const CGParamTable CRing::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The puzzle ----

CGGameHanoiTowerLevelObject::CGGameHanoiTowerLevelObject() : CGMiniGameLevelObject(u"hanoi_") {
    // The object is ticked from the start and may later be flagged done.
    m_nCLSID = kClassID;
    m_nFlags = kMiniGameTickedFlags;
    m_nAvailableFlags = kMiniGameTickedFlags | kMiniGameDoneFlags;
    m_rcGame = CGRect{-256.0f, -256.0f, 256.0f, 256.0f, 0.0f};
}

// Drops the rings, including one being dragged, and both sounds.
CGGameHanoiTowerLevelObject::~CGGameHanoiTowerLevelObject() {
    ReleaseRings();
    ReleaseGameSound(m_pMoveSnd);
    ReleaseGameSound(m_pCantMoveSnd);
}

// The drag is cleared first, then the three towers, so no ring reference survives.
void CGGameHanoiTowerLevelObject::ReleaseRings() {
    ReleaseDragged();
    m_arrTowerStart.ReleaseItems();
    m_arrTowerMiddle.ReleaseItems();
    m_arrTowerTarget.ReleaseItems();
}

void CGGameHanoiTowerLevelObject::ReleaseDragged() {
    m_pDraggedRing = nullptr;
    m_nDragSource = -1;
}

// The flags are saved before the base CleanUp and put back after it, so whatever it does to them
// is undone; the solved mark and all rings are cleared.
void CGGameHanoiTowerLevelObject::CleanUp() {
    const uint32_t flags = m_nFlags, available = m_nAvailableFlags;
    m_blSolved = false;
    ReleaseRings();
    ReleaseGameSound(m_pMoveSnd);
    ReleaseGameSound(m_pCantMoveSnd);
    CGMiniGameLevelObject::CleanUp();
    m_nFlags = flags;
    m_nAvailableFlags = available;
}

void CGGameHanoiTowerLevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    CGMiniGameLevelObject::SetServices(renderer, sound);
    LoadSounds();
}

// Both sounds are always tried, the move sound first; the result is true only when both loaded.
bool CGGameHanoiTowerLevelObject::LoadSounds() {
    const bool move = LoadGameSound(m_pMoveSnd, m_strMoveSndFilename);
    return LoadGameSound(m_pCantMoveSnd, m_strCantMoveSndEffectFilename) && move;
}

// Only the three tower ids give an array; any other id, such as the drag source -1, gives null.
// The loops over kTowerStart..kTowerTarget dereference the result directly.
TRefArray<CRing>* CGGameHanoiTowerLevelObject::Tower(int32_t tower) {
    switch (tower) {
        case kTowerStart:
            return &m_arrTowerStart;
        case kTowerMiddle:
            return &m_arrTowerMiddle;
        case kTowerTarget:
            return &m_arrTowerTarget;
        default:
            return nullptr;
    }
}

// Any id other than start or middle gives the target rect, including invalid ids.
const CGRect& CGGameHanoiTowerLevelObject::TowerRect(int32_t tower) const {
    return tower == kTowerStart ? m_rcTowerStart : tower == kTowerMiddle ? m_rcTowerMiddle : m_rcTowerTarget;
}

// Tower is not const, hence the cast; an unknown tower counts as 0 rings.
int32_t CGGameHanoiTowerLevelObject::GetRingCount(int32_t tower) const {
    auto* self = const_cast<CGGameHanoiTowerLevelObject*>(this);
    TRefArray<CRing>* rings = self->Tower(tower);
    return rings ? static_cast<int32_t>(rings->GetCount()) : 0;
}

// Index 0 is the bottom of the stack and the last index its top; a negative index gives null, the
// upper bound is left to GetAt.
CRing* CGGameHanoiTowerLevelObject::PeekRing(int32_t tower, int32_t i) const {
    auto* self = const_cast<CGGameHanoiTowerLevelObject*>(this);
    TRefArray<CRing>* rings = self->Tower(tower);
    return rings && i >= 0 ? rings->GetAt(static_cast<uint32_t>(i)) : nullptr;
}

// Adopt takes the new ring's own reference and the array adds one; the local pointer lets go on
// return, so the array is left the only owner. If the append fails, null is returned and the ring
// is not kept.
CRing* CGGameHanoiTowerLevelObject::AddRing(int32_t tower, float width, float height) {
    TRefArray<CRing>* rings = Tower(tower);
    if (!rings) return nullptr;
    const auto ring = TRefPtr<CRing>::Adopt(new CRing());
    ring->m_vRingSize = CGVec2{width, height};
    const bool added = rings->AppendRef(ring);
    return added ? ring : nullptr;
}

// Visits the dragged ring first, then start, middle and target from bottom to top. WriteGame,
// ReadGame, SaveState and LoadState all depend on this exact order to pair each stored ring with
// the right object.
template <class F>
void CGGameHanoiTowerLevelObject::ForEachRing(F f) {
    if (m_pDraggedRing) f(*m_pDraggedRing);
    for (int32_t t = kTowerStart; t <= kTowerTarget; ++t) {
        TRefArray<CRing>& rings = *Tower(t);
        for (uint32_t i = 0; i < rings.GetCount(); ++i)
            if (CRing* ring = rings.GetAt(i)) f(*ring);
    }
}

// ---- Play ----

void CGGameHanoiTowerLevelObject::LayOut(const CGRect& rc, TRefArray<CRing>& rings) {
    // Centres every ring on the rect's horizontal middle and stacks from the bottom edge toward
    // smaller y; with bottom 100 and heights 20 then 10, the centres are at 90 and 75.
    const float x = rc.left + (rc.right - rc.left) / 2.0f;
    float y = rc.bottom;
    for (uint32_t i = 0; i < rings.GetCount(); ++i) {
        CRing* ring = rings.GetAt(i);
        ring->m_vPos = CGVec2{x, y - ring->m_vRingSize.y / 2.0f};
        y -= ring->m_vRingSize.y;
    }
}

// Called by Reset with the start tower and by Skip with the target tower; every ring, including a
// dragged one, ends on that tower, sorted and laid out.
void CGGameHanoiTowerLevelObject::Gather(int32_t tower) {
    TRefArray<CRing>& to = *Tower(tower);
    // The middle tower first, then the other one.
    const int32_t other = tower == kTowerStart ? kTowerTarget : kTowerStart;
    // The destination appends the rings before the source array releases them, so no ring loses
    // its last reference in between.
    for (const int32_t from : {static_cast<int32_t>(kTowerMiddle), other}) {
        TRefArray<CRing>& rings = *Tower(from);
        to.Append(rings);
        rings.ReleaseItems();
    }
    // The dragged ring joins too, and the drag ends, so no ring remains on the mouse.
    if (m_pDraggedRing) to.AppendRef(m_pDraggedRing);
    ReleaseDragged();

    // Widest first; widths within a thousandth count as equal.
    std::vector<CRing*> order;
    // These references keep every ring alive while the tower array is emptied below.
    std::vector<TRefPtr<CRing>> held; // while the tower is refilled
    for (uint32_t i = 0; i < to.GetCount(); ++i) {
        order.push_back(to.GetAt(i));
        held.emplace_back(to.GetAt(i));
    }
    // Sorted widest first; the difference is scaled by 1000 and truncated, so widths 30 and
    // 30.0005 give 0 and count as equal, while 30 against 40 gives 10000 and puts the 40 ring
    // first.
    QuickSortItems(order.data(), order.size(), [](CRing* a, CRing* b) {
        return TruncToInt32((b->m_vRingSize.x - a->m_vRingSize.x) * 1000.0f);
    });
    to.ReleaseItems();
    for (CRing* ring : order)
        to.AppendRef(ring);
    // Relays the sorted stack so its positions match the new order.
    LayOut(TowerRect(tower), to);
}

// Clears completion and the solved mark before gathering everything onto the start tower.
void CGGameHanoiTowerLevelObject::Reset() {
    ClearCompletion();
    m_blSolved = false;
    Gather(kTowerStart);
}

// Marks the game complete and puts every ring, sorted, on the target tower.
void CGGameHanoiTowerLevelObject::Skip() {
    CompleteGame();
    m_blSolved = true;
    Gather(kTowerTarget);
}

// The puzzle counts as solved only with no ring on the mouse, start and middle empty and at least
// one ring on the target; each move's size rule keeps that stack in order.
void CGGameHanoiTowerLevelObject::SolvedCheck() {
    if (!m_pDraggedRing && !m_blSolved && m_arrTowerStart.GetCount() == 0 &&
        m_arrTowerMiddle.GetCount() == 0 && m_arrTowerTarget.GetCount() > 0)
        Skip();
}

// Needs a dragged ring. It goes back on top of its source tower; with no valid source it is only
// dropped.
void CGGameHanoiTowerLevelObject::ReturnDragged() {
    if (TRefArray<CRing>* source = Tower(m_nDragSource)) {
        source->AppendRef(m_pDraggedRing);
        LayOut(TowerRect(m_nDragSource), *source);
    }
    m_pDraggedRing->m_blOverState = false;
    ReleaseDragged();
}

// No new pick while solved or while already dragging. Only the top ring of a tower can be taken,
// and the first tower hit in start, middle, target order wins.
bool CGGameHanoiTowerLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    if (m_blSolved || m_pDraggedRing) return true;
    x -= m_vPos.x;
    y -= m_vPos.y;
    for (int32_t t = kTowerStart; t <= kTowerTarget; ++t) {
        TRefArray<CRing>& rings = *Tower(t);
        if (rings.GetCount() == 0) continue;
        CRing* top = rings.GetAt(rings.GetCount() - 1);
        if (!top->HitTest(x, y)) continue;
        // The array's reference passes to the dragged ring.
        rings.EraseAt(rings.GetCount() - 1);
        m_pDraggedRing = TRefPtr<CRing>::Adopt(top);
        m_nDragSource = t;
        top->m_blOverState = true;
        break;
    }
    return true;
}

// While dragging, the ring is centred on the pointer and kept highlighted; otherwise each tower's
// top ring is highlighted exactly when the pointer is over it.
bool CGGameHanoiTowerLevelObject::OnMouseOver(float x, float y, uint32_t) {
    if (m_blSolved) return true;
    x -= m_vPos.x;
    y -= m_vPos.y;
    if (m_pDraggedRing) {
        m_pDraggedRing->m_vPos = CGVec2{x, y};
        m_pDraggedRing->m_blOverState = true;
        return true;
    }
    for (int32_t t = kTowerStart; t <= kTowerTarget; ++t) {
        TRefArray<CRing>& rings = *Tower(t);
        if (rings.GetCount() == 0) continue;
        CRing* top = rings.GetAt(rings.GetCount() - 1);
        top->m_blOverState = top->HitTest(x, y);
    }
    return true;
}

// The drop point is the dragged ring's last position from OnMouseOver, not the coordinates passed
// here.
bool CGGameHanoiTowerLevelObject::OnMouseLBtnUp(float, float, uint32_t) {
    if (m_blSolved || !m_pDraggedRing) return true;
    m_pDraggedRing->m_blOverState = false;
    const CGVec2 drop = m_pDraggedRing->m_vPos;
    int32_t tower = -1;
    for (int32_t t = kTowerStart; t <= kTowerTarget && tower < 0; ++t)
        if (TowerRect(t).Contains(drop.x, drop.y)) tower = t;
    bool accepted = false;
    if (tower >= 0) {
        TRefArray<CRing>& rings = *Tower(tower);
        const uint32_t n = rings.GetCount();
        // An empty tower takes any ring; otherwise the dragged ring must be no wider than the top
        // ring, so equal widths are allowed: 30 onto 40 is accepted, 50 onto 40 is not.
        accepted = n == 0 || m_pDraggedRing->m_vRingSize.x <= rings.GetAt(n - 1)->m_vRingSize.x;
        if (accepted) {
            if (m_pMoveSnd) m_pMoveSnd->Play(true); // without its fade-in
            rings.AppendRef(m_pDraggedRing);
            LayOut(TowerRect(tower), rings);
            ReleaseDragged();
        }
    }
    // A drop outside every tower or onto a narrower ring sends the ring back to its source and
    // plays the refusal sound.
    if (!accepted) {
        ReturnDragged();
        if (m_pCantMoveSnd) m_pCantMoveSnd->Play(true); // without its fade-in
    }
    // Checked after every release, accepted or not.
    SolvedCheck();
    return true;
}

// Leaving the area cancels any drag by putting the ring back.
bool CGGameHanoiTowerLevelObject::OnMouseLeave(float, float, uint32_t) {
    if (m_pDraggedRing) ReturnDragged();
    return true;
}

// Every command is reported handled; only the skip command acts, and only before the puzzle is
// solved.
bool CGGameHanoiTowerLevelObject::OnCommand(int32_t command) {
    if (command == kMiniGameCmdDoSkip && !m_blSolved) Skip();
    return true;
}

// Both spellings of each button name are accepted; once solved, even reset is ignored.
bool CGGameHanoiTowerLevelObject::OnCommandString(const CGString& command) {
    if (m_blSolved) return true;
    if (command.Compare(u"skip_btn") == 0 || command.Compare(u"btn_skip") == 0) {
        Skip();
    } else if (command.Compare(u"reset_btn") == 0 || command.Compare(u"btn_reset") == 0) {
        Reset();
    }
    return true;
}

// ---- Drawing and resources ----

bool CGGameHanoiTowerLevelObject::Render(CGERenderer* renderer) {
    // Everything is drawn in the game matrix centred on m_rcGame, towers first, then the optional
    // rect outlines, then the dragged ring on top of all.
    if (!renderer) return false;
    PushGameMatrix(renderer, (m_rcGame.left + m_rcGame.right) / 2.0f,
                   (m_rcGame.top + m_rcGame.bottom) / 2.0f);
    const float alpha = GetAlpha();
    for (int32_t t = kTowerStart; t <= kTowerTarget; ++t) {
        TRefArray<CRing>& rings = *Tower(t);
        for (uint32_t i = 0; i < rings.GetCount(); ++i)
            rings.GetAt(i)->Render(renderer, alpha);
    }
    if (m_blDrawTowersRects) {
        renderer->ApplyFixedFunctionTransforms();
        for (int32_t t = kTowerStart; t <= kTowerTarget; ++t)
            OutlineRect(renderer, TowerRect(t));
    }
    if (m_pDraggedRing) m_pDraggedRing->Render(renderer, alpha);
    renderer->PopWorldMatrix();
    return true;
}

// The base resources first, then each ring's looks, the dragged one included.
void CGGameHanoiTowerLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CGLevelObject::PrecacheResources(renderer, sound);
    ForEachRing([renderer](CRing& ring) { ring.CreateResources(renderer); });
}

void CGGameHanoiTowerLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnRecreateResources(renderer, kind);
    ForEachRing([renderer, kind](CRing& ring) { ring.OnRecreateResources(renderer, kind); });
}

void CGGameHanoiTowerLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnFreeResources(renderer, kind);
    ForEachRing([renderer, kind](CRing& ring) { ring.OnFreeResources(renderer, kind); });
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameHanoiTowerLevelObject)

void CGGameHanoiTowerLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // A full record stores each ring after its tower's count; a state record stores only the drag
    // source and counts here, then every ring's plain fields in ForEachRing order.
    WriteFixedGameHead(w, kRecordVersion);
    w.WriteBool8(m_blSolved);
    w.WriteString(m_strMoveSndFilename);
    w.WriteString(m_strCantMoveSndEffectFilename);
    w.WriteRect(m_rcTowerStart);
    w.WriteRect(m_rcTowerMiddle);
    w.WriteRect(m_rcTowerTarget);
    w.WriteBool32(m_pDraggedRing != nullptr);
    if (m_pDraggedRing) {
        w.WriteInt32(m_nDragSource);
        if (!state) m_pDraggedRing->Save(w);
    }
    for (int32_t t = kTowerStart; t <= kTowerTarget; ++t) {
        TRefArray<CRing>& rings = *Tower(t);
        w.WriteInt32(static_cast<int32_t>(rings.GetCount()));
        for (uint32_t i = 0; i < rings.GetCount() && !state; ++i)
            rings.GetAt(i)->Save(w);
    }
    // The state record's rings follow the three counts (see SaveState).
    if (state) ForEachRing([&w](CRing& ring) { ring.SaveState(w, nullptr); });
}

// Towers and any drag are emptied first so the record's rings replace them rather than add to
// them.
void CGGameHanoiTowerLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                           CGSndManager* sound, bool createResources) {
    ReleaseRings();
    ReadFixedGameHead(r);
    m_blSolved = r.ReadBool8();
    r.ReadString(m_strMoveSndFilename);
    r.ReadString(m_strCantMoveSndEffectFilename);
    m_rcTowerStart = r.ReadRect();
    m_rcTowerMiddle = r.ReadRect();
    m_rcTowerTarget = r.ReadRect();
    // The drag source is read only if the drag flag was set and the read still succeeds.
    if (r.ReadBool32() && r.Ok()) {
        const int32_t source = r.ReadInt32();
        // A ring on the mouse must have a tower to go back to.
        if (r.Ok() && !Tower(source)) r.Fail(u"drag source");
        if (r.Ok()) {
            // In a state record the dragged ring is created here and filled by the LoadState pass
            // below.
            m_pDraggedRing = TRefPtr<CRing>::Adopt(new CRing());
            m_nDragSource = source;
            if (!state) m_pDraggedRing->Load(r, renderer, createResources);
        }
    }
    for (int32_t t = kTowerStart; t <= kTowerTarget && r.Ok(); ++t) {
        // Each count is read with the least size one ring takes in that kind of record, given by
        // the two constants at the top.
        const int32_t count = r.ReadListCount(state ? kRingStateBytes : kRingRecordBytes);
        for (int32_t i = 0; i < count && r.Ok(); ++i) {
            CRing* ring = AddRing(t, 16.0f, 16.0f);
            // A ring that cannot be added fails the whole read.
            if (!ring) {
                r.Fail(u"ring");
            } else if (!state) {
                ring->Load(r, renderer, createResources);
            }
        }
    }
    // Runs in the same order WriteGame used, reading only plain fields; looks come from the second
    // stream in LoadState.
    if (state && r.Ok()) ForEachRing([&r](CRing& ring) { ring.LoadState(r, nullptr, nullptr, false); });
    // Any failure leaves the puzzle with no rings at all rather than a partial board.
    if (!r.Ok()) {
        ReleaseRings();
        return;
    }
    // Sounds are reloaded only when a sound manager is given.
    if (sound) SetServices(renderer, sound);
}

// The second stream holds each ring's version word and two looks, in ForEachRing order, matching
// LoadState.
bool CGGameHanoiTowerLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGMiniGameLevelObject::SaveState(main, second)) return false;
    return WriteStateStream(second, RecordNames().szSaveState, [&](CGRecordWriter& s) {
        ForEachRing([&s](CRing& ring) {
            s.WriteInt32(1);
            WriteGameGeometry(s, ring.m_pNorm, u"ring geometry");
            WriteGameGeometry(s, ring.m_pOver, u"ring geometry");
        });
    });
}

bool CGGameHanoiTowerLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                            CGSndManager* sound, int32_t flag) {
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    // Without a second stream the rings keep their current looks and loading still succeeds.
    if (!second || !second->IsOpen()) return true;
    CGRecordReader s(*second, RecordNames().szLoadState);
    ForEachRing([&](CRing& ring) {
        if (!s.Ok()) return;
        s.ReadInt32();
        ReadGameGeometry(s, &ring.m_pNorm, renderer, flag != 0, u"ring geometry");
        if (s.Ok()) ReadGameGeometry(s, &ring.m_pOver, renderer, flag != 0, u"ring geometry");
    });
    // A failure in the looks stream removes every ring.
    if (!s.Ok()) ReleaseRings();
    return s.Ok();
}

// ---- The tower arrays ----

std::vector<SMiniGameArray> CGGameHanoiTowerLevelObject::EditArrays() {
    // Exposes the three towers to the editor under their member names, in start, middle, target
    // order.
    return {MiniGameArray(u"m_arrTowerStart", m_arrTowerStart),
            MiniGameArray(u"m_arrTowerMiddle", m_arrTowerMiddle),
            MiniGameArray(u"m_arrTowerTarget", m_arrTowerTarget)};
}

// ---- Properties ----

constinit const CGParamRow CGGameHanoiTowerLevelObject::s_paramRows[] = {
    ParamSection(u"Hanoi Tower Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameHanoiTowerLevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGGameHanoiTowerLevelObject::m_rcGame>(),
    MiniGameSoundRow<&CGGameHanoiTowerLevelObject::m_strMoveSndFilename>(u"m_strMoveSndFilename",
                                                                         u"Move sound"),
    MiniGameSoundRow<&CGGameHanoiTowerLevelObject::m_strCantMoveSndEffectFilename>(
        u"m_strCantMoveSndEffectFilename", u"Can't Move sound"),
    ParamRow(u"m_blDrawTowersRects", EPT_BOOL, u"Draw Towers Rects")
        .Member<&CGGameHanoiTowerLevelObject::m_blDrawTowersRects>(),
    ParamRow(u"m_rcTowerStart", EPT_RECT, u"RECT Tower Start")
        .Member<&CGGameHanoiTowerLevelObject::m_rcTowerStart>(),
    ParamRow(u"m_rcTowerMiddle", EPT_RECT, u"RECT Tower Middle")
        .Member<&CGGameHanoiTowerLevelObject::m_rcTowerMiddle>(),
    ParamRow(u"m_rcTowerTarget", EPT_RECT, u"RECT Tower Target")
        .Member<&CGGameHanoiTowerLevelObject::m_rcTowerTarget>(),
    ParamRow(u"m_arrTowerStart", EPT_ARRAY, u"Array Tower Start"),
    ParamRow(u"m_arrTowerMiddle", EPT_ARRAY, u"Array Tower Middle"),
    ParamRow(u"m_arrTowerTarget", EPT_ARRAY, u"Array Tower Target"),
    ParamRow(u"m_pDraggedRing", EPT_OBJECT, u"Dragged Ring").Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<CGGameHanoiTowerLevelObject*>(self)->PeekDraggedRing();
    }),
    MiniGameCommandRow<&CGGameHanoiTowerLevelObject::Reset>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&CGGameHanoiTowerLevelObject::Skip>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__Hanoi Tower Level Object"),
};
// Chains to the level object's table, so its rows follow this object's own.
constinit const CGParamTable CGGameHanoiTowerLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
