/*
 * Implements the container effect: a node that holds an ordered, reference-counted list of child
 * effects and passes update, reset, resource, geometry and ID-building calls on to them. Most
 * walks iterate a snapshot of the child references, so a child's handler may add, remove or
 * reorder children mid-walk without breaking the loop. Liveness comes from the death method:
 * either some child is alive, or no Kill command has arrived yet. An optional sound palette plays
 * and stops sound events sent to the container. Save writes the base effect and then a version-3
 * record of children, death method, alive flag and palette, which Load reads back behind a
 * nesting-depth guard.
 */
#include "engine/effects/effect_container.h"

#include "engine/core/clone_by_copy.h"
#include "engine/core/engine_log.h"
#include "engine/core/nesting_scope.h"
#include "engine/core/param_rows.h"
#include "engine/core/quick_sort.h"
#include "engine/core/record_io.h"
#include "engine/effects/effect_event.h"
#include "engine/effects/effect_snapshot.h"
#include "engine/media/sound_palette.h"
#include "engine/render/renderer.h"
#include "engine/render/world_matrix_scope.h"

#include <cmath>
#include <vector>

namespace DI20 {

namespace {

// Display names for the DeathMethod enum row; each name pairs with the value at the same index in
// kDeathValues.
constexpr const char16_t* kDeathNames[] = {u"IfAllChildsDead", u"ByCommand"};
constexpr int32_t kDeathValues[] = {EDM_IF_ALL_CHILDS_DEAD, EDM_BY_COMMAND};

// Containers read inside containers; a deeper record is refused.
constexpr int32_t kMaxContainerDepth = 32;

// True only when both strings exist and match, so a container with no ID buffer never matches.
bool SameID(const CGString& a, const char16_t* b) {
    return a.GetBuffer() && b && a.Compare(b) == 0;
}

// Example: depths 1.0 and 2.0 give -10000, so -1; depths 0.5 and 0.50005 give -0.5, so 0. Null
// pointers compare equal.
int32_t CompareDepths(CGEffect* a, CGEffect* b) {
    if (!a || !b) return 0;
    // In double: NaN and large depths compare without undefined behaviour; a difference below
    // 0.0001 compares equal.
    const double product = (static_cast<double>(a->GetZ()) - static_cast<double>(b->GetZ())) * 10000.0;
    if (std::isnan(product) || std::fabs(product) < 1.0) return 0;
    return product < 0.0 ? -1 : 1;
}

} // namespace

int32_t CompareEffectsByZAscending(CGEffect* a, CGEffect* b) {
    return CompareDepths(a, b);
}

// Swapping the arguments reverses the order, so larger depths sort first.
int32_t CompareEffectsByZDescending(CGEffect* a, CGEffect* b) {
    return CompareDepths(b, a);
}

// Editor rows added on top of the base effect rows, which are chained through s_containerTable:
// the death method, a boolean that creates or drops the sound palette, and a read-only view of the
// palette object.
constinit const CGParamRow CGEffectContainer::s_containerRows[] = {
    ParamSection(u"Container properties"),
    ParamRow(u"m_nDeathMethod", EPT_ENUM, u"DeathMethod")
        .Member<&CGEffectContainer::m_nDeathMethod>()
        .Enum(kDeathNames, kDeathValues),
    ParamRow(u"m_pArrSndPalette_ENABLE", EPT_BOOL, u"Sound Pallete Enable")
        .Get([](CEditParams* self, void* out) {
            *static_cast<bool*>(out) = static_cast<CGEffectContainer*>(self)->m_pArrSndPalette != nullptr;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // Toggling goes through EnableSndPalette, so enabling keeps an existing palette and
            // disabling cleans it up before release.
            static_cast<CGEffectContainer*>(self)->EnableSndPalette(*static_cast<const bool*>(value));
            return true;
        }),
    ParamRow(u"m_pArrSndPalette", EPT_OBJECT, u"Sound Pallete")
        .ReadOnly()
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<CGEffectContainer*>(self)->m_pArrSndPalette;
        }),
    ParamSectionEnd(u"__Container properties"),
};
constinit const CGParamTable CGEffectContainer::s_containerTable =
    ParamTable(s_containerRows, &CGEffect::s_paramTable);

CGEffectContainer::CGEffectContainer() : CGEffect(EFFECT_CONTAINER, u"c_") {
    m_arrChildren.SetGrowStep(8);
}

CGEffectContainer::~CGEffectContainer() = default;

void CGEffectContainer::EnableSndPalette(bool enable) {
    if (enable) {
        if (!m_pArrSndPalette) {
            // A new palette gets this container's current sound manager; an existing palette is
            // kept unchanged.
            m_pArrSndPalette = TRefPtr<CGSoundPalette>::Adopt(new CGSoundPalette);
            m_pArrSndPalette->SetManager(m_pSndManager);
        }
        return;
    }
    // CleanUp runs before the reference is dropped, whether or not other references to the palette
    // remain.
    if (m_pArrSndPalette) m_pArrSndPalette->CleanUp();
    m_pArrSndPalette = nullptr;
}

void CGEffectContainer::Clear() {
    // Holds a reference to itself so the object outlives the calls below even if one of them
    // releases the last other reference.
    TRefPtr<CGEffect> hold(this);
    for (const TRefPtr<CGEffect>& child : SnapshotRefs(m_arrChildren))
        child->Clear();
    // Children are cleared first, then released from the array, then the palette is dropped, and
    // only then is the base state cleared.
    m_arrChildren.ReleaseAll();
    EnableSndPalette(false);
    CGEffect::Clear();
}

// ---- children ----

CGEffect* CGEffectContainer::GetChild(int32_t index) {
    // Negative indices return null before the unsigned cast could turn them into huge positions.
    return index < 0 ? nullptr : m_arrChildren.GetRefAt(static_cast<uint32_t>(index));
}

bool CGEffectContainer::AddChild(CGEffect* child) {
    // Appending is inserting at an index equal to the count.
    return InsertChild(GetChildCount(), child);
}

bool CGEffectContainer::InsertChild(int32_t index, CGEffect* child) {
    // index may equal the count (append) but not exceed it. The child gets this container as
    // parent and takes its renderer and sound manager before it enters the array.
    if (!child || index < 0 || index > GetChildCount()) return false;
    child->SetParent(this);
    child->SetContexts(m_pRenderer, m_pSndManager);
    return m_arrChildren.InsertAt(static_cast<uint32_t>(index), child);
}

bool CGEffectContainer::RemoveChildAt(int32_t index) {
    if (index < 0 || index >= GetChildCount()) return false;
    // The local reference keeps the child alive after the array releases it, so SetParent(nullptr)
    // still reaches a live object.
    TRefPtr<CGEffect> child(m_arrChildren.GetAt(static_cast<uint32_t>(index)));
    m_arrChildren.RemoveRefAt(static_cast<uint32_t>(index));
    child->SetParent(nullptr);
    return true;
}

bool CGEffectContainer::RemoveChild(CGEffect* child) {
    const int32_t index = IndexOfChild(child);
    return index >= 0 && RemoveChildAt(index);
}

bool CGEffectContainer::SwapChildren(int32_t i, int32_t j) {
    // Negative indices are refused here, before the unsigned cast.
    return i >= 0 && j >= 0 && m_arrChildren.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

// Compares pointers, not IDs; the result is -1 when the child is not found.
int32_t CGEffectContainer::IndexOfChild(CGEffect* child) {
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i) {
        if (m_arrChildren.GetAt(i) == child) return static_cast<int32_t>(i);
    }
    return -1;
}

CGEffect* CGEffectContainer::FindChild(const char16_t* id) {
    if (!id) return nullptr;
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i) {
        CGEffect* child = m_arrChildren.GetAt(i);
        // Only direct children are searched; the first match in array order wins.
        if (SameID(child->GetID(), id)) return m_arrChildren.GetRefAt(i);
    }
    return nullptr;
}

// path is a chain of IDs separated by backslashes, starting with this container's own ID. Example:
// for path "a\b" on container "a", the head "a" matches and the rest "b" goes to each child in
// turn. On child "b", with no segments left, id picks one of its direct children, or the child
// itself is returned when id is null. With a null path, only this container's own ID is compared
// with id.
CGEffect* CGEffectContainer::FindByPath(const char16_t* path, const char16_t* id) {
    if (!path) {
        if (id && SameID(m_strID, id)) {
            return NewRef(this);
        }
        return nullptr;
    }
    const char16_t* slash = path;
    while (*slash && *slash != u'\\')
        ++slash;
    CGString head;
    head.AssignN(path, static_cast<int32_t>(slash - path));
    if (!m_strID.GetBuffer() || m_strID.Compare(head.GetText()) != 0) return nullptr;
    // A trailing backslash with nothing after it counts as the end of the path.
    if (*slash == u'\\' && slash[1]) {
        // The first child whose subtree matches wins.
        for (const TRefPtr<CGEffect>& child : SnapshotRefs(m_arrChildren)) {
            if (CGEffect* hit = child->FindByPath(slash + 1, id)) return hit;
        }
        return nullptr;
    }
    if (id) return FindChild(id);
    return NewRef(this);
}

void CGEffectContainer::SortChildren(bool ascending) {
    if (m_arrChildren.GetCount() == 0) return;
    // Sorts a plain pointer copy, then rearranges the reference array to match, so no references
    // change hands during the sort.
    std::vector<CGEffect*> order;
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i)
        order.push_back(m_arrChildren.GetAt(i));
    QuickSortItems(order.data(), order.size(),
                   ascending ? &CompareEffectsByZAscending : &CompareEffectsByZDescending);
    // Put the array into the sorted order (the same items, moved by swaps).
    for (uint32_t i = 0; i < order.size(); ++i) {
        // Positions below i already hold order[0..i-1], so order[i] sits at i or later and one
        // swap puts it in place. Example: [C,A,B] sorted to [A,B,C]. At i=0 positions 0 and 1
        // swap, giving [A,C,B]; at i=1 positions 1 and 2 swap, giving [A,B,C]; at i=2 C is already
        // in place.
        const int32_t at = IndexOfChild(order[i]);
        if (at > static_cast<int32_t>(i)) m_arrChildren.Swap(i, static_cast<uint32_t>(at));
    }
    // Sorting recurses into each child's own children.
    for (const TRefPtr<CGEffect>& child : SnapshotRefs(m_arrChildren))
        child->SortChildren(ascending);
}

// ---- life and update ----

bool CGEffectContainer::IsAlive() {
    // The immortal flag overrides the death method.
    if (m_nFlags & EFF_IMMORTAL) return true;
    // An empty container with this method counts as dead.
    if (m_nDeathMethod == EDM_IF_ALL_CHILDS_DEAD) {
        for (const TRefPtr<CGEffect>& child : SnapshotRefs(m_arrChildren)) {
            if (child->IsAlive()) return true;
        }
        return false;
    }
    if (m_nDeathMethod == EDM_BY_COMMAND) return m_blAlive;
    // Any other death method value counts as dead.
    return false;
}

void CGEffectContainer::UpdateVisual(float dt) {
    // Templates never update; a paused container still updates while a fade is running.
    if (m_nFlags & EFF_TEMPLATE) return;
    if ((m_nFlags & EFF_PAUSED) && m_nFadeState == EFS_NONE) return;
    TRefPtr<CGEffect> hold(this);
    CGEffect::UpdateVisual(dt);
    // A snapshot: a trigger may add, remove or sort children during the walk. Children added now
    // update from the next update on; a dead child is removed by identity.
    const std::vector<TRefPtr<CGEffect>> children = SnapshotRefs(m_arrChildren);
    // Walks back to front. The first check skips children a trigger has already removed, and
    // children already dead are not updated again.
    for (size_t i = children.size(); i-- > 0;) {
        CGEffect* child = children[i].Get();
        if (IndexOfChild(child) < 0 || !child->IsAlive()) continue;
        child->UpdateVisual(dt);
        // Dead children are removed, after OnEffectDead, only when this container raises events;
        // otherwise they stay in the array and are skipped on later updates.
        if (m_blRaiseEvents && !child->IsAlive()) {
            ExecHandler(u"OnEffectDead", nullptr);
            RemoveChild(child);
        }
    }
}

void CGEffectContainer::UpdateLogic(float dt) {
    // Children advance their logic before the container's own logic runs.
    TRefPtr<CGEffect> hold(this);
    for (const TRefPtr<CGEffect>& child : SnapshotRefs(m_arrChildren))
        child->UpdateLogic(dt);
    CGEffect::UpdateLogic(dt);
}

void CGEffectContainer::ResetLogic() {
    for (const TRefPtr<CGEffect>& child : SnapshotRefs(m_arrChildren))
        child->ResetLogic();
    CGEffect::ResetLogic();
}

// Resets each child and revives a container killed by command. It then resets only the base logic
// state before firing OnReset.
void CGEffectContainer::Reset() {
    TRefPtr<CGEffect> hold(this);
    for (const TRefPtr<CGEffect>& child : SnapshotRefs(m_arrChildren))
        child->Reset();
    m_blAlive = true;
    CGEffect::ResetLogic();
    ExecHandler(u"OnReset", nullptr);
}

void CGEffectContainer::BuildFullID() {
    CGEffect::BuildFullID();
    for (const TRefPtr<CGEffect>& child : SnapshotRefs(m_arrChildren))
        child->BuildFullID();
}

// Children are visited while the world-matrix scope built from LocalMatrix is in effect. Their
// results do not change the return value, which depends only on the base check.
bool CGEffectContainer::IsDrawable() {
    if (!CGEffect::IsDrawable()) return false;
    TRefPtr<CGEffect> hold(this);
    const CGWorldMatrixScope world(m_pRenderer, LocalMatrix());
    for (const TRefPtr<CGEffect>& child : SnapshotRefs(m_arrChildren))
        child->IsDrawable();
    return true;
}

void CGEffectContainer::ExecEvent(CGEffectEvent* event, CGEffectEventContext* context) {
    if (!event) return;
    TRefPtr<CGEffectEvent> holdEvent(event);
    // Sound commands are handled only when a palette exists; without one, the event reaches the
    // base handler untouched by this code.
    if (event->GetEventID() == EEV_SOUND && m_pArrSndPalette) {
        auto* sound = static_cast<CGSoundEffectEvent*>(event);
        if (sound->m_nCmdID == ESND_PLAY) {
            m_pArrSndPalette->Play(sound->m_strSoundID.GetText());
            event->SetProcessed(true);
        } else if (sound->m_nCmdID == ESND_STOP) {
            m_pArrSndPalette->Stop(sound->m_strSoundID.GetText());
            event->SetProcessed(true);
        }
    } else if (event->GetEventID() == EEV_CMD &&
               static_cast<CGCmdEffectEvent*>(event)->GetCmdID() == ECMD_KILL) {
        // Kill marks the event processed under either death method, but clears the alive flag only
        // under EDM_BY_COMMAND. Under EDM_IF_ALL_CHILDS_DEAD, the container's life still follows
        // its children.
        if (m_nDeathMethod == EDM_BY_COMMAND) m_blAlive = false;
        event->SetProcessed(true);
    }
    // The base handler runs for every event, whether processed or not.
    CGEffect::ExecEvent(event, context);
}

// ---- resources ----

void CGEffectContainer::OnRecreateResources(int32_t kind) {
    for (const TRefPtr<CGEffect>& child : SnapshotRefs(m_arrChildren))
        child->OnRecreateResources(kind);
}

void CGEffectContainer::OnFreeResources(int32_t kind) {
    for (const TRefPtr<CGEffect>& child : SnapshotRefs(m_arrChildren))
        child->OnFreeResources(kind);
}

// The children's results are ignored; the container itself always reports success.
bool CGEffectContainer::CreateResources() {
    for (const TRefPtr<CGEffect>& child : SnapshotRefs(m_arrChildren))
        child->CreateResources();
    return true;
}

// ---- geometry ----

bool CGEffectContainer::GetBoundingRect(CGRect& out, bool world) {
    // Child rectangles are requested with world false and merged into bounds; only FinishBounds
    // receives the caller's world flag.
    CGRect bounds;
    bool first = true;
    for (const TRefPtr<CGEffect>& child : SnapshotRefs(m_arrChildren)) {
        CGRect rect;
        child->GetBoundingRect(rect, false);
        MergeBounds(bounds, rect, first);
    }
    FinishBounds(out, bounds, world);
    return true;
}

bool CGEffectContainer::HitTest(float x, float y, float& depth) {
    CGRect rect;
    GetBoundingRect(rect, false);
    // Edges count as inside; the depth reported is the container's own z, not a child's.
    if (!(rect.left <= x && x <= rect.right && rect.top <= y && y <= rect.bottom)) return false;
    depth = m_vPos.z;
    return true;
}

CGEffect* CGEffectContainer::PickChildAt(float x, float y) {
    // The point is mapped into this container's local space by the inverse of its local matrix; a
    // matrix that cannot be inverted picks nothing.
    CGMatrix inverse;
    BuildLocalMatrix(inverse, this);
    if (!inverse.Invert()) return nullptr;
    CGVec3 point{x, y, 0.0f};
    point.TransformCoord(inverse);
    const std::vector<TRefPtr<CGEffect>> children = SnapshotRefs(m_arrChildren);
    TRefPtr<CGEffect> candidate;
    float best = 0.0f;
    // Children are tested back to front and the smallest depth wins. On equal depths the one met
    // first, the later array entry, stays: depths 0.5 at index 0 and 0.5 at index 2 pick index 2.
    for (size_t i = children.size(); i-- > 0;) {
        float depth = 0.0f;
        if (!children[i]->HitTest(point.x, point.y, depth)) continue;
        if (!candidate || depth < best) {
            candidate = children[i];
            best = depth;
        }
    }
    // Detach hands the candidate's reference to the caller; the result is null when nothing was
    // hit.
    return candidate.Detach();
}

// ---- copy and records ----

CGEffectContainer* CGEffectContainer::Clone() {
    return CloneByCopyFrom(this);
}

void CGEffectContainer::CopyFrom(CGEffect* source) {
    // Copying from null or from itself does nothing.
    if (!source || source == this) return;
    CGEffect::CopyFrom(source);
    // A source that is not a container copies only the base effect state.
    if (!source->IsContainer()) return;
    auto* container = static_cast<CGEffectContainer*>(source);
    for (const TRefPtr<CGEffect>& child : SnapshotRefs(container->m_arrChildren)) {
        // Each child is cloned, so the copy shares no children with the source. A clone that comes
        // back null is skipped, and the clones are appended after any children already present.
        TRefPtr<CGEffect> copy = TRefPtr<CGEffect>::Adopt(child->Clone());
        if (copy) AddChild(copy.Get());
    }
    // Only the death method is taken; the alive flag and the sound palette stay as they are.
    m_nDeathMethod = container->m_nDeathMethod;
}

bool CGEffectContainer::Save(CGFile& file) {
    if (!CGEffect::Save(file)) return false;
    CGRecordWriter w(file, u"CGEffectContainer::Save");
    // Version 3 layout: the children; then death method and alive flag (read from version 2 on);
    // then the palette flag and the palette (version 3).
    w.WriteUInt32(3);
    WriteRecordList(w, file, m_arrChildren, u"child effect");
    if (!w.Ok()) return false;
    w.WriteInt32(m_nDeathMethod);
    w.WriteBool8(m_blAlive);
    w.WriteBool32(m_pArrSndPalette != nullptr);
    if (!w.Ok()) return false;
    // The palette record follows the container record and is written only when the flag says a
    // palette exists.
    return !m_pArrSndPalette || m_pArrSndPalette->Save(file);
}

bool CGEffectContainer::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sndManager,
                             bool createResources) {
    static int32_t s_nDepth = 0; // containers being read, one inside the other (main thread only)
    // The scope counts this call in s_nDepth, and TooDeep refuses a record nested more than
    // kMaxContainerDepth containers deep.
    const CNestingScope depth(s_nDepth, kMaxContainerDepth);
    if (depth.TooDeep()) {
        WriteLog(u"CGEffectContainer::Load: containers nested deeper than %d", kMaxContainerDepth);
        return false;
    }
    if (!CGEffect::Load(file, renderer, sndManager, createResources)) return false;
    CGRecordReader r(file, u"CGEffectContainer::Load");
    const int32_t version = r.ReadInt32();
    const int32_t count = r.ReadCount(4);
    // A read failure stops the loop, and the final r.Ok() reports it.
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        TRefPtr<CGEffect> child =
            TRefPtr<CGEffect>::Adopt(ReadEffect(file, renderer, sndManager, createResources));
        if (!child) {
            WriteLog(u"CGEffectContainer::Load: child %d of \"%s\" does not read", i, m_strID.GetText());
            return false;
        }
        // Children are appended directly with this container as parent; the renderer and sound
        // manager were already passed to ReadEffect.
        child->SetParent(this);
        m_arrChildren.AppendRef(child.Get());
    }
    // Version 1 records end after the children, leaving the death method and alive flag at their
    // current values.
    if (version >= 2) {
        m_nDeathMethod = r.ReadInt32();
        m_blAlive = r.ReadBool8();
    }
    if (version >= 3 && r.ReadBool32()) {
        // A failed flag read is refused before any palette is created.
        if (!r.Ok()) return false;
        if (!m_pArrSndPalette) m_pArrSndPalette = TRefPtr<CGSoundPalette>::Adopt(new CGSoundPalette);
        if (!m_pArrSndPalette->Load(file, sndManager)) {
            WriteLog(u"CGEffectContainer::Load: the sound palette of \"%s\" does not read",
                     m_strID.GetText());
            return false;
        }
    }
    return r.Ok();
}

} // namespace DI20
