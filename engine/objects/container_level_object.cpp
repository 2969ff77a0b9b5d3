// The container level object.
#include "engine/objects/container_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/quick_sort.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/objects/angle_param.h"
#include "engine/objects/object_list_sort.h"
#include "engine/objects/second_stream_header.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

// Highest record version Save writes. Load takes the scale and angle only from version 2 on, and
// the dead-children switch only from version 3 on.
constexpr int32_t kContainerVersion = 3;

} // namespace

// Logs the failure line only when the plain TooDeep reports too deep, so a caller can return at
// once on true and go on quietly on false.
bool CReadDepthGuard::TooDeep(const char16_t* method, const char16_t* what) const {
    if (!TooDeep()) return false;
    CoreLogFailure(method, what);
    return true;
}

// Visible and WantTU are set and also marked available, so a parent container's OnFlagsChanged may
// later set or clear them on this object. Other bits it passes down are masked away.
CGContainerLevelObject::CGContainerLevelObject() {
    m_nCLSID = EGLevObjCLSID_Container;
    m_strID.Assign(u"cont_");
    m_arrChildren.SetGrowStep(8);
    m_nFlags |= EGLevObjFlags_WantTU | EGLevObjFlags_Visible;
    m_nAvailableFlags |= EGLevObjFlags_WantTU | EGLevObjFlags_Visible;
}

// In the destructor only this class's CleanUp can run. It releases the children and cleans up
// those it owns, then clears the common part.
CGContainerLevelObject::~CGContainerLevelObject() {
    CGContainerLevelObject::CleanUp();
}

// Each child is appended with its own reference, so a walk keeps it alive even if a call removes
// it from m_arrChildren. Null entries are skipped. An empty list gives true with out untouched,
// and a failed reservation gives false with out unchanged.
bool CGContainerLevelObject::SnapshotChildren(TRefArray<CGLevelObject>& out) const {
    const uint32_t n = m_arrChildren.GetCount();
    if (n == 0) return true;
    if (!out.Reserve(n)) return false;
    for (uint32_t i = 0; i < n; ++i) {
        CGLevelObject* child = m_arrChildren.GetAt(i);
        if (child) out.AppendRef(child);
    }
    return true;
}

// ---- Children ----

CGLevelObject* CGContainerLevelObject::GetChild(int32_t index) {
    // Negative indexes are turned away before the unsigned conversion, which would otherwise make
    // -1 a huge index.
    return index < 0 ? nullptr : m_arrChildren.GetRefAt(static_cast<uint32_t>(index));
}

// The frame and parent are set before the append, so the child is wired as it enters the list. If
// the append fails, both links are cut again and false is returned.
bool CGContainerLevelObject::AddChild(CGLevelObject* child) {
    if (!child) return false;
    child->SetFrame(m_pFrame.Get());
    child->SetParent(this);
    if (!m_arrChildren.AppendRef(child)) {
        child->SetParent(nullptr);
        child->SetFrame(nullptr);
        return false;
    }
    return true;
}

// The links are cut while the array still holds the child, because RemoveRefAt may drop the last
// reference to it.
bool CGContainerLevelObject::RemoveChildAt(int32_t index) {
    if (index < 0 || static_cast<uint32_t>(index) >= m_arrChildren.GetCount()) return false;
    CGLevelObject* child = m_arrChildren.GetAt(static_cast<uint32_t>(index));
    if (child) {
        child->SetParent(nullptr);
        child->SetFrame(nullptr);
    }
    return m_arrChildren.RemoveRefAt(static_cast<uint32_t>(index));
}

// A null or absent child gives -1 from IndexOfChild and so false here.
bool CGContainerLevelObject::RemoveChild(CGLevelObject* child) {
    const int32_t index = IndexOfChild(child);
    return index >= 0 && RemoveChildAt(index);
}

int32_t CGContainerLevelObject::IndexOfChild(CGLevelObject* child) {
    return IndexOfRef(m_arrChildren, child);
}

CGLevelObject* CGContainerLevelObject::FindChildWithFlagsExcept(const char16_t* name, uint32_t required,
                                                                uint32_t excluded) {
    // The shared helper brings the index up to date with m_arrChildren on every call, so children
    // added since the last look-up are found.
    return FindIndexedChild(m_idxChildren, m_arrChildren, name, required, excluded);
}

// A path equal to this ID resolves to the container itself. Otherwise the part before the first
// '\' must be this ID exactly. An empty rest, as in cont_a\, also gives the container. Any other
// rest goes to each child in order, and the first non-null answer wins. Example: for cont_a\btn\x,
// cont_a is matched here and btn\x is handed to the children.
CGLevelObject* CGContainerLevelObject::FindObjectByPath(const char16_t* path) {
    if (!path) return nullptr;
    if (LevelObjectIDEquals(this, path)) {
        return NewRef(this);
    }
    const char16_t* slash = path;
    while (*slash && *slash != u'\\')
        ++slash;
    // Without a separator the path can only name this object, and that case was checked above.
    if (!*slash) return nullptr;
    // The part before the separator must be this container's ID exactly.
    const int32_t partLength = static_cast<int32_t>(slash - path);
    // An empty first part never matches. A container with ID cont_ab does not take the part
    // cont_a, because the lengths 7 and 6 differ before any character is compared.
    if (partLength == 0 || partLength != m_strID.GetLength()) return nullptr;
    const char16_t* id = m_strID.GetText();
    for (int32_t i = 0; i < partLength; ++i) {
        if (id[i] != path[i]) return nullptr;
    }
    const char16_t* rest = slash + 1;
    if (!*rest) {
        return NewRef(this);
    }
    TRefArray<CGLevelObject> children;
    SnapshotChildren(children);
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        if (CGLevelObject* found = children.GetAt(i)->FindObjectByPath(rest)) return found;
    }
    return nullptr;
}

// The parent fills out first with '\' separators, and only this container's own ID is followed by
// the caller's separator. Example: under a container with ID root, ID cont_a and separator '/'
// give root\cont_a/. The result is true in every case.
bool CGContainerLevelObject::GetFullPath(CGString& out, char16_t separator) {
    out.Empty();
    // GetParent hands out a reference, and Adopt takes it over so it is released when the method
    // returns.
    TRefPtr<IGLVCAPI> parent = TRefPtr<IGLVCAPI>::Adopt(GetParent());
    if (parent) parent->GetFullPath(out, u'\\');
    out.Append(m_strID);
    out.AppendChar(separator);
    return true;
}

void CGContainerLevelObject::SortChildren(bool ascending) {
    SortObjectList(m_arrChildren, ascending ? &CompareObjectsByRealZ : &CompareObjectsByRealZReverse);
}

// ---- Links and life ----

void CGContainerLevelObject::CleanUp() {
    // Children are taken from the end one at a time and erased before their own CleanUp runs. A
    // clean-up that reaches back into this container therefore never finds itself still listed.
    // The count is re-read each round, so children removed meanwhile are not visited.
    m_vPos = CGVec3{};
    while (m_arrChildren.GetCount() > 0) {
        const uint32_t last = m_arrChildren.GetCount() - 1;
        // The array's reference is taken over.
        const auto child = TRefPtr<CGLevelObject>::Adopt(m_arrChildren.GetAt(last));
        m_arrChildren.EraseAt(last);
        // A child it owns is cleaned up too: children hold their parent, their frame and their own
        // children, and those links would otherwise keep the tree alive.
        if (child && child->PeekParent() == this) child->CleanUp();
    }
    // The common part is cleared only after every child has been released.
    CGLevelObject::CleanUp();
}

bool CGContainerLevelObject::SetFrame(IGLevelFrame* frame) {
    // The frame goes down the whole subtree. Only the container's own result is returned, and the
    // children's results are ignored.
    const bool result = CGLevelObject::SetFrame(frame);
    TRefArray<CGLevelObject> children;
    SnapshotChildren(children);
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        children.GetAt(i)->SetFrame(frame);
    return result;
}

void CGContainerLevelObject::SetPos(float x, float y, float z) {
    m_vPos = PlaceWithDragDelta(x, y, z);
}

// With the switch off the container lives regardless of its children. With it on, an empty
// container is dead at once, since the loop finds no live child.
bool CGContainerLevelObject::IsAlive() {
    if (!m_blRemoveIfDeadChilds) return true;
    TRefArray<CGLevelObject> children;
    SnapshotChildren(children);
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        if (children.GetAt(i)->IsAlive()) return true;
    }
    return false;
}

// CopyFromTemplate first copies the plain ID, then the suffix is appended. Example: cont_a becomes
// cont_a_clone.
CGContainerLevelObject* CGContainerLevelObject::Clone() {
    CGContainerLevelObject* clone = new CGContainerLevelObject;
    clone->CopyFromTemplate(this);
    clone->m_strID.Append(u"_clone");
    return clone;
}

void CGContainerLevelObject::CopyFromTemplate(CGContainerLevelObject* source) {
    // A null or self source changes nothing, which also keeps a container from appending clones of
    // its own children to itself.
    if (!source || source == this) return;
    m_strID.Assign(source->m_strID);
    NoteNameChange();
    m_vPos = source->m_vPos;
    // Children already present stay in place, and the clones are appended after them.
    m_arrChildren.AppendClones(source->m_arrChildren);
    m_blRemoveIfDeadChilds = source->m_blRemoveIfDeadChilds;
    CGLevelObject::CopyFrom(source);
}

// ---- Forwarding ----

bool CGContainerLevelObject::HandleEvent(CGEvent* event) {
    // The container's own handling decides the result. Every child then gets the same event, and
    // the loop does not check whether it was already handled.
    const bool result = CGLevelObject::HandleEvent(event);
    if (!event) return result;
    TRefArray<CGLevelObject> children;
    SnapshotChildren(children);
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        children.GetAt(i)->HandleEvent(event);
    return result;
}

void CGContainerLevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    TRefArray<CGLevelObject> children;
    SnapshotChildren(children);
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        children.GetAt(i)->SetServices(renderer, sound);
}

void CGContainerLevelObject::RefreshTexts() {
    TRefArray<CGLevelObject> children;
    SnapshotChildren(children);
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        children.GetAt(i)->RefreshTexts();
}

void CGContainerLevelObject::Start() {
    TRefArray<CGLevelObject> children;
    SnapshotChildren(children);
    for (uint32_t i = 0; i < children.GetCount(); ++i)
        children.GetAt(i)->Start();
}

void CGContainerLevelObject::OnFlagsChanged(uint32_t newlySet, uint32_t newlyCleared) {
    TRefArray<CGLevelObject> children;
    SnapshotChildren(children);
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        CGLevelObject* child = children.GetAt(i);
        // Each child takes only the bits it lists as available and hears only of real changes.
        // Example: old flags 01, newlySet 11, available 10 give set 10, new flags 11, and the
        // child is told 10 was newly set. A cleared bit the child never had is not reported.
        // Children are updated before the container's own handler runs.
        const uint32_t set = newlySet & child->m_nAvailableFlags;
        const uint32_t clear = newlyCleared & child->m_nAvailableFlags;
        const uint32_t old = child->m_nFlags;
        child->m_nFlags = (old | set) & ~clear;
        child->OnFlagsChanged(set & ~old, clear & old);
    }
    CGLevelObject::OnFlagsChanged(newlySet, newlyCleared);
}

int32_t CGContainerLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // A non-zero result from the common update is passed up at once, and no child is updated that
    // tick.
    const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt);
    if (done) return done;
    TRefArray<CGLevelObject> children;
    SnapshotChildren(children);
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        CGLevelObject* child = children.GetAt(i);
        // A child is updated only when it has an update flag, a running vibration or an attached
        // object. All others are skipped.
        if ((child->m_nFlags & EGLevObjFlags_UpdateMask) || child->m_fVibroTime > 0.0f ||
            child->PeekAttachedObject())
            child->OnTimeUpdate(tickId, dt);
    }
    return 0;
}

// ---- Placement and picking ----

void CGContainerLevelObject::BuildWorldMatrix(CGMatrix& out) {
    // Pulse scales x and y only. Example: scale (2,2,1) with pulse 1.5 builds (3,3,1).
    const float p = m_fPulseScale;
    BuildPosScaleAngleMatrix(out, m_vPos, CGVec3{m_vScale.x * p, m_vScale.y * p, m_vScale.z}, m_fAngleZ);
}

void CGContainerLevelObject::GetWorldTransform(CGMatrix& out) {
    // The own matrix without the pulse, then the parent's.
    const float pulse = m_fPulseScale;
    m_fPulseScale = 1.0f;
    CGMatrix own;
    BuildWorldMatrix(own);
    m_fPulseScale = pulse;
    TRefPtr<IGLVCAPI> parent = TRefPtr<IGLVCAPI>::Adopt(GetParent());
    if (!parent) {
        out = own;
        return;
    }
    // Preset to identity, so a parent that writes nothing leaves the result equal to the own
    // matrix.
    CGMatrix parentMatrix = kIdentityMatrix;
    parent->GetWorldTransform(parentMatrix);
    CGMatrix result;
    // The product own × parent applies the container's own placement first and the parent's after,
    // as the row-vector matrices require.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += own.At(r, k) * parentMatrix.At(k, c);
            result.At(r, c) = sum;
        }
    }
    out = result;
}

// The smallest child depth plus the own z. Example: children at 3 and 7 with z 10 give 13. With no
// children the result is kLevObjNoDepth + z. The array is read directly, without a snapshot.
float CGContainerLevelObject::GetRealZ() {
    float smallest = kLevObjNoDepth;
    for (uint32_t i = 0; i < m_arrChildren.GetCount(); ++i) {
        const float z = m_arrChildren.GetAt(i)->GetRealZ();
        if (z < smallest) smallest = z;
    }
    return smallest + m_vPos.z;
}

bool CGContainerLevelObject::HitTest(float x, float y, float* depth) {
    // Only the position is subtracted, so children test the point in the container's unscaled,
    // unrotated space.
    const float lx = x - m_vPos.x;
    const float ly = y - m_vPos.y;
    bool hit = false;
    float nearest = kLevObjNoDepth;
    TRefArray<CGLevelObject> children;
    SnapshotChildren(children);
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        float childDepth = kLevObjNoDepth;
        if (children.GetAt(i)->HitTest(lx, ly, &childDepth)) {
            hit = true;
            if (childDepth < nearest) nearest = childDepth;
        }
    }
    // Depth is written even on a miss, and then it holds kLevObjNoDepth + z.
    if (depth) *depth = nearest + m_vPos.z;
    return hit;
}

// Among children that carry every required bit and are hit, the one with the smallest depth wins
// and is returned with a new reference. On a tie the earlier child stays, because only a strictly
// smaller depth replaces it.
CGLevelObject* CGContainerLevelObject::PickChildAt(float x, float y, uint32_t required) {
    const float lx = x - m_vPos.x;
    const float ly = y - m_vPos.y;
    CGLevelObject* best = nullptr;
    float bestDepth = 0.0f;
    TRefArray<CGLevelObject> children;
    SnapshotChildren(children);
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        CGLevelObject* child = children.GetAt(i);
        if ((child->m_nFlags & required) != required) continue;
        // Preset for every child: one that hits without writing a depth ranks last.
        float childDepth = kLevObjNoDepth;
        if (!child->HitTest(lx, ly, &childDepth)) continue;
        if (!best || childDepth < bestDepth) {
            best = child;
            bestDepth = childDepth;
        }
    }
    return NewRef(best);
}

// Children that give no rectangle are skipped. out is written even when none give one, and then it
// holds the default CGRect. The local rectangle is moved by the container's position. The world
// one is taken as the children report it.
bool CGContainerLevelObject::GetBoundingRect(CGRect* out, bool world) {
    if (!out) return false;
    bool any = false;
    CGRect total;
    TRefArray<CGLevelObject> children;
    SnapshotChildren(children);
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        CGRect rc;
        if (!children.GetAt(i)->GetBoundingRect(&rc, world)) continue;
        UniteRect(total, any, rc);
    }
    *out = total;
    if (!world) out->OffsetVec3(m_vPos);
    return any;
}

// ---- Drawing ----

bool CGContainerLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    CGMatrix matrix;
    BuildWorldMatrix(matrix);
    // Vibration moves the translation row by RandomUnit()*2-1 in x and y for this frame only. This
    // maps a unit value onto -1..1.
    if (m_fVibroTime > 0.0f) {
        matrix.At(3, 0) += RandomUnit() * 2.0f - 1.0f;
        matrix.At(3, 1) += RandomUnit() * 2.0f - 1.0f;
    }
    // The push and pop bracket the children, so they draw in the container's space and siblings
    // drawn later keep the outer matrix.
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(matrix);
    TRefArray<CGLevelObject> children;
    SnapshotChildren(children);
    for (uint32_t i = 0; i < children.GetCount(); ++i) {
        CGLevelObject* child = children.GetAt(i);
        if (child->IsDrawable()) child->Render(renderer);
    }
    renderer->PopWorldMatrix();
    return true;
}

// ---- Records ----

void CGContainerLevelObject::WriteOwnFields(CGRecordWriter& w) {
    w.WriteVec3(m_vPos);
    w.WriteVec3(m_vScale);
    w.WriteFloat(m_fAngleZ);
    w.WriteString(m_strID);
    w.WriteBool8(m_blRemoveIfDeadChilds);
    // The count is written last, so Load knows how many child records follow the own fields.
    w.WriteInt32(static_cast<int32_t>(m_arrChildren.GetCount()));
}

// Layout: the common record, version 3, the own fields, then each child's full record in list
// order. Writing stops at the first child that fails.
bool CGContainerLevelObject::Save(CGFile& file) {
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGContainerLevelObject::Save");
    w.WriteInt32(kContainerVersion);
    WriteOwnFields(w);
    const uint32_t n = m_arrChildren.GetCount();
    for (uint32_t i = 0; i < n && w.Ok(); ++i) {
        if (!m_arrChildren.GetAt(i)->Save(file)) w.Fail(u"child record");
    }
    return w.Ok();
}

bool CGContainerLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    // The guard lives for the whole call, so every nested record read through ReadObjectFromFile
    // counts one level. Past the limit the load fails before anything is read.
    CReadDepthGuard depth;
    if (depth.TooDeep(u"CGContainerLevelObject::Load", u"containers nested too deeply")) return false;
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGContainerLevelObject::Load");
    const int32_t version = r.ReadVersion(kContainerVersion);
    m_vPos = r.ReadVec3();
    // A version 1 record leaves the current scale and angle in place, and below version 3 the
    // current dead-children switch stays.
    if (version >= 2) {
        m_vScale = r.ReadVec3();
        m_fAngleZ = r.ReadFloat();
    }
    r.ReadString(m_strID);
    NoteNameChange();
    if (version >= 3) m_blRemoveIfDeadChilds = r.ReadBool8();
    // Every child record holds at least its class id.
    const int32_t count = r.ReadCount(4);
    // The loop stops on the first failure. Children read before it stay attached.
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        const auto child = TRefPtr<CGLevelObject>::Adopt(ReadObjectFromFile(file, renderer, sound, flag));
        if (!child) {
            // Records carry no length: what follows cannot be read.
            r.Fail(u"child record");
            break;
        }
        // AddChild gives each child this container's frame and sets this container as its parent.
        if (!AddChild(child)) r.Fail(u"child list");
    }
    return r.Ok();
}

// The own fields go under state version 1, then a header in the second stream, then each child's
// state.
bool CGContainerLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGContainerLevelObject::SaveState");
    w.WriteInt32(1);
    WriteOwnFields(w);
    const uint32_t n = m_arrChildren.GetCount();
    WriteSecondHeader(w, second, u"CGContainerLevelObject::SaveState", {1});
    for (uint32_t i = 0; i < n && w.Ok(); ++i) {
        if (!m_arrChildren.GetAt(i)->SaveState(main, second)) w.Fail(u"child record");
    }
    return w.Ok();
}

// Mirrors SaveState. All own fields are read, and the second-stream header is skipped before the
// child states are read.
bool CGContainerLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                       CGSndManager* sound, int32_t flag) {
    CReadDepthGuard depth;
    if (depth.TooDeep(u"CGContainerLevelObject::LoadState", u"containers nested too deeply")) return false;
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGContainerLevelObject::LoadState");
    r.ReadVersion(1);
    m_vPos = r.ReadVec3();
    m_vScale = r.ReadVec3();
    m_fAngleZ = r.ReadFloat();
    r.ReadString(m_strID);
    NoteNameChange();
    m_blRemoveIfDeadChilds = r.ReadBool8();
    const int32_t count = r.ReadCount(4);
    SkipSecondHeader(r, second, u"CGContainerLevelObject::LoadState", 1);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        const auto child =
            TRefPtr<CGLevelObject>::Adopt(ReadObjectStateFromFile(main, second, renderer, sound, flag));
        if (!child) {
            r.Fail(u"child record");
            break;
        }
        if (!AddChild(child)) r.Fail(u"child list");
    }
    return r.Ok();
}

// ---- Properties ----

const CGParamTable* CGContainerLevelObject::GetParamTable() {
    return &s_paramTable;
}

// Editor rows for the container. The angle goes through the degree get and set helpers, and only
// the position is marked controllable.
constinit const CGParamRow CGContainerLevelObject::s_paramRows[] = {
    ParamSection(u"Container Level Object"),
    ParamRow(u"m_strID", EPT_STRING, u"ObjectID").Member<&CGContainerLevelObject::m_strID>(),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGContainerLevelObject::m_vPos>().Controllable(),
    ParamRow(u"m_vScale", EPT_VEC3, u"Scale").Member<&CGContainerLevelObject::m_vScale>(),
    ParamRow(u"m_fAngleZ", EPT_FLOAT, u"AngleZ")
        .Get(&GetDegreesParam<&CGContainerLevelObject::m_fAngleZ>)
        .Set(&SetDegreesParam<&CGContainerLevelObject::m_fAngleZ>),
    ParamRow(u"m_blRemoveIfDeadChilds", EPT_BOOL, u"Remove If Dead Childs")
        .Member<&CGContainerLevelObject::m_blRemoveIfDeadChilds>(),
    ParamSectionEnd(u"__Container Level Object"),
};
// The table chains to the common level-object table for the rows it does not list.
constinit const CGParamTable CGContainerLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
