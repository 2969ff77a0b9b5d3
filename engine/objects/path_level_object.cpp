// The path level object, its controlled-object records and its marker handlers.
#include "engine/objects/path_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/core/scalar_function.h"
#include "engine/core/vector_function.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/objects/container_level_object.h"
#include "engine/objects/second_stream_header.h"
#include "engine/objects/text_draw.h"
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>

namespace DI20 {

namespace {

// Both versions are written into the records, but Load, LoadState and CGPathEventHandler::Load
// read the version word and ignore it.
constexpr int32_t kPathVersion = 1;
constexpr int32_t kElementVersion = 1;
// The smallest records of the lists: a controlled object without an object (version, four floats,
// presence) and a handler with empty strings and no array.
constexpr uint32_t kMinObjectRecordBytes = 24;
constexpr uint32_t kMinHandlerRecordBytes = 16;
// 2π, used by PlaceAt to carry the arc cosine's range of 0..π over to a full turn.
constexpr float kTwoPi = 6.2831855f;

constexpr const char16_t* kObjectsName = u"m_arrObjects";
constexpr const char16_t* kHandlersName = u"m_arrHandlers";
constexpr const char16_t* kPathName = u"m_pPath";
constexpr const char16_t* kVelocityName = u"m_pVelocity";
// GetObjectKindID answers the index into these arrays as the kind id, and CreateObjectOfKind
// passes that kind id on to the function factory.
constexpr const char16_t* kPathKindNames[] = {u"Circle", u"Spline"};
constexpr const char16_t* kVelocityKindNames[] = {u"Spline", u"Linear"};

// Writes a presence word and, when present, the function's record.
template <class F>
void WriteFunction(CGRecordWriter& w, CGFile& file, F* function) {
    // The presence word comes first so that ReadHead can tell an absent function from a present
    // one before it tries to read a function record.
    w.WriteBool32(function != nullptr);
    if (function && w.Ok() && !function->Save(file)) w.Fail(u"function record");
}

} // namespace

// ---- CGPathControlledObjectData ----

CGPathLevelObject::CGPathControlledObjectData::~CGPathControlledObjectData() {
    // Removing a record from m_arrObjects therefore also cleans up its object, which is why
    // ReleaseObjects only has to empty the list.
    if (m_pLO) m_pLO->CleanUp();
    m_pLO = nullptr;
}

void CGPathLevelObject::CGPathControlledObjectData::SetObject(CGLevelObject* object) {
    m_pLO.Reset(object);
}

const CGParamTable* CGPathLevelObject::CGPathControlledObjectData::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGPathLevelObject::CGPathControlledObjectData::s_paramRows[] = {
    ParamRow(u"Controller", EPT_NONE),
    ParamRow(u"m_fStartLength", EPT_FLOAT, u"StartLength")
        .Member<&CGPathControlledObjectData::m_fStartLength>(),
    ParamRow(u"m_fDelay", EPT_FLOAT, u"Delay").Member<&CGPathControlledObjectData::m_fDelay>(),
    ParamRow(u"m_fTimeFactor", EPT_FLOAT, u"TimeFactor").Member<&CGPathControlledObjectData::m_fTimeFactor>(),
    ParamRow(u"m_pLO", EPT_OBJECT, u"Object").ReadOnly().Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<CGPathControlledObjectData*>(self)->m_pLO;
    }),
    ParamRow(u"__Controller", EPT_NONE),
};
// The base table is null, so a controlled-object record exposes only these rows.
constinit const CGParamTable CGPathLevelObject::CGPathControlledObjectData::s_paramTable =
    ParamTable(s_paramRows, nullptr);

// ---- CGPathEventHandler ----

CGPathLevelObject::CGPathEventHandler::CGPathEventHandler()
    : m_pEventArray(TRefPtr<CGEventArray>::Adopt(new CGEventArray)) {}

// The events are cleared before the reference is dropped, so any other holder of the array ends up
// with an empty list.
CGPathLevelObject::CGPathEventHandler::~CGPathEventHandler() {
    if (m_pEventArray) m_pEventArray->Clear();
    m_pEventArray = nullptr;
}

// The layout is version, marker id, object id, then a presence word and the event array; Load
// reads the fields back in this same order.
bool CGPathLevelObject::CGPathEventHandler::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGPathEventHandler::Save");
    w.WriteInt32(kElementVersion);
    w.WriteString(m_strMarkerID);
    w.WriteString(m_strObjectID);
    w.WriteBool32(m_pEventArray != nullptr);
    if (m_pEventArray && w.Ok() && !m_pEventArray->Save(file)) w.Fail(u"event array");
    return w.Ok();
}

// A handler created by the constructor already has an array, so a new one is made here only when
// the current one is null.
bool CGPathLevelObject::CGPathEventHandler::Load(CGFile& file) {
    CGRecordReader r(file, u"CGPathEventHandler::Load");
    r.ReadInt32(); // version
    r.ReadString(m_strMarkerID);
    r.ReadString(m_strObjectID);
    if (r.ReadBool32() && r.Ok()) {
        if (!m_pEventArray) m_pEventArray = TRefPtr<CGEventArray>::Adopt(new CGEventArray);
        if (!m_pEventArray->Load(file)) r.Fail(u"event array");
    }
    return r.Ok();
}

const CGParamTable* CGPathLevelObject::CGPathEventHandler::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGPathLevelObject::CGPathEventHandler::s_paramRows[] = {
    ParamRow(u"m_strMarkerID", EPT_STRING, u"MarkerID").Member<&CGPathEventHandler::m_strMarkerID>(),
    ParamRow(u"m_strObjectID", EPT_STRING, u"ObjectID").Member<&CGPathEventHandler::m_strObjectID>(),
    ParamRow(u"m_pEventArray", EPT_OBJECT, u"Events").ReadOnly().Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<CGPathEventHandler*>(self)->m_pEventArray;
    }),
};
constinit const CGParamTable CGPathLevelObject::CGPathEventHandler::s_paramTable =
    ParamTable(s_paramRows, nullptr);

// ---- The path ----

CGPathLevelObject::CGPathLevelObject() {
    // A path starts with the id prefix "path_" and with the visible and time-update flags both set
    // and marked as available, so it is drawn and receives OnTimeUpdate.
    m_nCLSID = EGLevObjCLSID_Path;
    m_strID.Assign(u"path_");
    m_nFlags |= EGLevObjFlags_Visible | EGLevObjFlags_WantTU;
    m_nAvailableFlags |= EGLevObjFlags_Visible | EGLevObjFlags_WantTU;
}

// The controlled objects, both functions and the event handlers are all released here, whereas
// CleanUp leaves the handlers in place.
CGPathLevelObject::~CGPathLevelObject() {
    ReleaseObjects();
    m_pVelocity = nullptr;
    m_pPath = nullptr;
    m_arrHandlers.ReleaseAll();
}

void CGPathLevelObject::ReleaseObjects() {
    // The records clean their objects up as they go.
    m_arrObjects.ReleaseAll();
}

// The position and the controlled objects are reset and both functions dropped before the base
// cleanup runs; m_arrHandlers is left as it is.
void CGPathLevelObject::CleanUp() {
    m_vPos = CGVec3{};
    ReleaseObjects();
    m_pVelocity = nullptr;
    m_pPath = nullptr;
    CGLevelObject::CleanUp();
}

void CGPathLevelObject::SetVelocity(CGBaseScalarFunction* velocity) {
    m_pVelocity.Reset(velocity);
}

void CGPathLevelObject::SetPathFunction(CGBaseVectorFunction* path) {
    m_pPath.Reset(path);
}

// A negative index answers null, and every other index is passed to GetAt.
CGPathLevelObject::CGPathControlledObjectData* CGPathLevelObject::GetRecord(int32_t index) const {
    return index < 0 ? nullptr : m_arrObjects.GetAt(static_cast<uint32_t>(index));
}

CGPathLevelObject::CGPathEventHandler* CGPathLevelObject::GetHandler(int32_t index) const {
    return index < 0 ? nullptr : m_arrHandlers.GetAt(static_cast<uint32_t>(index));
}

// AddChild, CopyFrom and TakeRecord each call this before storing an object, so every controlled
// object shares the path's frame and has the path as its parent.
void CGPathLevelObject::Adopt(CGLevelObject* object) {
    if (m_pFrame) object->SetFrame(m_pFrame.Get());
    object->SetParent(this);
}

// ---- Motion ----

void CGPathLevelObject::PlaceAt(CGPathControlledObjectData* record, float s) {
    // Callers check m_pPath before calling this. When m_blUseDirection is set, the heading comes
    // from the direction's x and y: for d = (0, -1), acos(0) = π/2, and since y is negative, a =
    // 2π − π/2 = 3π/2, so the object gets angle −3π/2.
    CGLevelObject* object = record->m_pLO;
    if (m_blUseDirection) {
        CGVec3 d;
        m_pPath->GetDirection(d, s);
        // Rounding may carry d.x a hair past +-1, where the arc cosine has no value.
        const float dx = std::clamp(d.x, -1.0f, 1.0f);
        // A NaN component is treated as 1, which gives an angle of 0.
        float a = std::acos(std::isnan(dx) ? 1.0f : dx);
        if (d.y < 0.0f) a = kTwoPi - a;
        object->SetAngleZ(-a);
    }
    CGVec3 p;
    // Only x and y follow the path; the object keeps its own z, which preserves its depth order.
    m_pPath->GetPoint(p, s);
    CGVec3 current;
    object->GetPos(current);
    object->SetPos(p.x, p.y, current.z);
}

// Every record that holds an object has its clock, its last fired marker and its current length
// reset; it is placed at its start length only when a path exists.
void CGPathLevelObject::Init() {
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGPathControlledObjectData* record = m_arrObjects.GetAt(i);
        if (!record->m_pLO) continue;
        record->m_fElapsed = 0.0f;
        record->m_nLastMarker = -1;
        record->m_fCurLength = record->m_fStartLength;
        if (m_pPath) PlaceAt(record, record->m_fStartLength);
    }
}

int32_t CGPathLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // A non-zero result from the base update is passed on unchanged and skips all motion; a path
    // that is not drawable neither moves its objects nor fires markers.
    const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt);
    if (done != 0) return done;
    if (!IsDrawable()) return 0;
    TRefPtr<CGPathLevelObject> hold(this); // an object's update may release the path
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        // Both the record and its object are held, because the object's own update may remove it
        // from the list.
        TRefPtr<CGPathControlledObjectData> record(m_arrObjects.GetAt(i));
        TRefPtr<CGLevelObject> object(record->m_pLO);
        if (!object) continue;
        if (m_pVelocity) {
            record->m_fElapsed += dt;
            // For example, elapsed 3, delay 1 and time factor 2 give t = 4; a negative t, meaning
            // the delay has not yet run out, falls below minX.
            const float t = (record->m_fElapsed - record->m_fDelay) * record->m_fTimeFactor;
            float minX = 0.0f;
            float maxX = 0.0f;
            m_pVelocity->GetRangeX(minX, maxX);
            // Until t reaches the start of the velocity's range the object keeps the place Init
            // gave it.
            if (t >= minX && m_pPath) {
                float k = 1.0f;
                if (m_blCorrectVelocityByPath) {
                    // A velocity without area has nothing to stretch: no correction then.
                    const float whole = m_pVelocity->GetIntegral(maxX);
                    // The correction scales the velocity so that its integral up to maxX equals
                    // the path length: a length of 100 with an integral of 50 gives k = 2.
                    const float corrected = m_pPath->GetLength() / whole;
                    if (whole != 0.0f && std::isfinite(corrected)) k = corrected;
                }
                // With k = 2, a velocity factor of 1, a start of 10 and an integral of 25 at t,
                // the object moves to s = 25 × 2 × 1 + 10 = 60.
                const float s = m_pVelocity->GetIntegral(t) * k * m_fVelocityFactor + record->m_fStartLength;
                record->m_fCurLength = s;
                PlaceAt(record.Get(), s);
            }
        }
        // A child is updated only when it has an update flag, a running vibration or an attached
        // object.
        if ((object->m_nFlags & EGLevObjFlags_UpdateMask) || object->m_fVibroTime > 0.0f ||
            object->PeekAttachedObject())
            object->OnTimeUpdate(tickId, dt);
    }
    // Markers are checked after every object has moved, so each one is compared against its length
    // from this frame.
    FireMarkers();
    return 0;
}

// Markers are walked from the one after the last fired, and the walk stops at the first marker
// whose length has not yet been reached. Each marker therefore fires once per record until Init
// resets m_nLastMarker to −1.
void CGPathLevelObject::FireMarkers() {
    if (!m_pPath) return;
    TRefPtr<CGBaseVectorFunction> path(m_pPath);
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        TRefPtr<CGPathControlledObjectData> record(m_arrObjects.GetAt(i));
        if (!record->m_pLO) continue;
        const int32_t markers = path->GetMarkerCount();
        for (int32_t m = record->m_nLastMarker + 1; m >= 0 && m < markers; ++m) {
            TRefPtr<CGBaseVectorFunction::CGVFMarker> marker =
                TRefPtr<CGBaseVectorFunction::CGVFMarker>::Adopt(path->GetMarker(m));
            // Written as a negated <=, the test also stops the walk when either length is NaN.
            if (!marker || !(marker->m_fLength <= record->m_fCurLength)) break;
            record->m_nLastMarker = m;
            SendMarkerEvents(marker->m_strMarkerID, record->m_pLO ? record->m_pLO->GetID() : nullptr);
        }
    }
}

// Nothing fires for an empty marker id. A handler runs when its marker id matches case-sensitively
// and either side's object id is empty or the two object ids are equal; every matching handler
// runs, in list order.
void CGPathLevelObject::SendMarkerEvents(const CGString& markerID, const char16_t* objectID) {
    if (!markerID.HasText()) return;
    const bool anyObject = !objectID || !objectID[0];
    for (uint32_t i = 0; i < m_arrHandlers.GetCount(); ++i) {
        TRefPtr<CGPathEventHandler> handler(m_arrHandlers.GetAt(i));
        if (handler->m_strMarkerID.Compare(markerID.GetText()) != 0) continue;
        if (!anyObject && handler->m_strObjectID.HasText() && handler->m_strObjectID.Compare(objectID) != 0)
            continue;
        if (handler->m_pEventArray) ExecEvents(handler->m_pEventArray);
    }
}

// ---- Events ----

bool CGPathLevelObject::HandleEvent(CGEvent* event) {
    if (!event) return false;
    TRefPtr<CGPathLevelObject> hold(this);
    // Stop, Reset and ResetAndPlay put every object back at its start; Play and Pause are marked
    // as processed with no other effect, since the motion comes only from time updates.
    if (event->GetEventID() == EGLEID_AnimationEvent) {
        const int32_t cmd = static_cast<CGAnimationEvent*>(event)->m_nCmdID;
        if (cmd == GAnim_Cmd_Stop || cmd == GAnim_Cmd_Reset || cmd == GAnim_Cmd_ResetAndPlay) {
            Init();
            event->SetProcessed(true);
        } else if (cmd == GAnim_Cmd_Play || cmd == GAnim_Cmd_Pause) {
            event->SetProcessed(true);
        }
    } else if (event->GetEventID() == EGLEID_CmdStringEvent) {
        const CGString& cmd = static_cast<CGCmdStringEvent*>(event)->m_strCmdID;
        // An empty command, "reset" or "init" (in any case) reinitialises; every other command
        // string is still marked as processed.
        if (!cmd.HasText() || cmd.CompareNoCase(u"reset") == 0 || cmd.CompareNoCase(u"init") == 0) Init();
        event->SetProcessed(true);
    } else {
        CGLevelObject::HandleEvent(event);
    }
    // An unprocessed event is offered to every controlled object in turn, even after one of them
    // marks it processed.
    if (!event->IsProcessed()) {
        for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
            TRefPtr<CGLevelObject> object(m_arrObjects.GetAt(i)->m_pLO);
            if (object) object->HandleEvent(event);
        }
    }
    return event->IsProcessed();
}

// ---- Children ----

CGLevelObject* CGPathLevelObject::GetChild(int32_t index) {
    CGPathControlledObjectData* record = GetRecord(index);
    // The caller receives a new reference, or null for a missing index.
    return record ? record->m_pLO.NewRef() : nullptr;
}

bool CGPathLevelObject::AddChild(CGLevelObject* child) {
    if (!child) return false;
    Adopt(child);
    const auto record = TRefPtr<CGPathControlledObjectData>::Adopt(new CGPathControlledObjectData);
    // The new record keeps its default start length, delay and time factor; these can be changed
    // through the record's property rows.
    record->SetObject(child);
    return m_arrObjects.AppendRef(record);
}

bool CGPathLevelObject::RemoveChildAt(int32_t index) {
    TRefPtr<CGPathControlledObjectData> record(GetRecord(index));
    if (!record) return false;
    if (CGLevelObject* object = record->m_pLO) {
        // The object is held while it is detached so that removing the record cannot free it while
        // it is still being used here. Its frame is cleared through the base-class SetFrame.
        TRefPtr<CGLevelObject> hold(object);
        object->SetParent(nullptr);
        object->CGLevelObject::SetFrame(nullptr);
        object->CleanUp();
    }
    return m_arrObjects.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGPathLevelObject::RemoveChild(CGLevelObject* child) {
    const int32_t index = IndexOfChild(child);
    if (index < 0) return false;
    // Once the child is found, the answer is true whatever RemoveChildAt reports.
    RemoveChildAt(index);
    return true;
}

int32_t CGPathLevelObject::IndexOfChild(CGLevelObject* child) {
    if (!child) return -1;
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i)
        if (m_arrObjects.GetAt(i)->m_pLO == child) return static_cast<int32_t>(i);
    return -1;
}

void CGPathLevelObject::GetWorldTransform(CGMatrix& out) {
    // Without a parent, out is left untouched. Otherwise the parent's world matrix is combined
    // with a translation by m_vPos; the path adds no rotation or scale of its own.
    TRefPtr<IGLVCAPI> parent = TRefPtr<IGLVCAPI>::Adopt(GetParent());
    if (!parent) return;
    CGMatrix parentWorld = kIdentityMatrix;
    parent->GetWorldTransform(parentWorld);
    CGMatrix translation;
    translation.SetTranslation(m_vPos.x, m_vPos.y, m_vPos.z);
    parentWorld.MultiplyTo(out, translation);
}

CGLevelObject* CGPathLevelObject::FindObjectByPath(const char16_t* path) {
    // The base class's own match is tried first. Otherwise the path must have the form "id\rest"
    // with id equal to m_strID, compared case-sensitively and over its full length: with m_strID
    // "path_1", the path "path_1\lamp" searches each child for "lamp", and "path_1\" answers the
    // path itself.
    if (CGLevelObject* self = CGLevelObject::FindObjectByPath(path)) return self;
    if (!path || !m_strID.HasText()) return nullptr;
    const char16_t* slash = path;
    while (*slash && *slash != u'\\')
        ++slash;
    if (!*slash) return nullptr;
    const int32_t headLength = static_cast<int32_t>(slash - path);
    if (headLength != m_strID.GetLength() || !std::equal(path, slash, m_strID.GetText())) return nullptr;
    const char16_t* rest = slash + 1;
    if (!*rest) {
        return NewRef(this);
    }
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        TRefPtr<CGLevelObject> object(m_arrObjects.GetAt(i)->m_pLO);
        if (!object) continue;
        if (CGLevelObject* hit = object->FindObjectByPath(rest)) return hit;
    }
    return nullptr;
}

CGLevelObject* CGPathLevelObject::FindChildWithFlagsExcept(const char16_t* name, uint32_t required,
                                                           uint32_t excluded) {
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO;
        // The first child with the given id that has every required flag and none of the excluded
        // flags is answered, as a new reference.
        if (!object || !LevelObjectIDEquals(object, name)) continue;
        if ((object->m_nFlags & required) != required || (object->m_nFlags & excluded)) continue;
        return NewRef(object);
    }
    return nullptr;
}

CGLevelObject* CGPathLevelObject::PickChildAt(float x, float y, uint32_t required) {
    // The point is moved into the path's local space, and the hit child with the smallest reported
    // depth wins; on a tie the earlier child in the list is kept.
    const float lx = x - m_vPos.x;
    const float ly = y - m_vPos.y;
    CGLevelObject* best = nullptr;
    float bestDepth = 1e38f;
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO;
        if (!object || (object->m_nFlags & required) != required) continue;
        float depth = 1e38f;
        if (!object->HitTest(lx, ly, &depth)) continue;
        if (!best || depth < bestDepth) {
            best = object;
            bestDepth = depth;
        }
    }
    return NewRef(best);
}

bool CGPathLevelObject::GetFullPath(CGString& out, char16_t separator) {
    out.Reserve(256);
    TRefPtr<IGLVCAPI> parent = TRefPtr<IGLVCAPI>::Adopt(GetParent());
    // The parent always joins with a backslash, while only this path's own id is followed by the
    // separator the caller asked for.
    if (parent) parent->GetFullPath(out, u'\\');
    out.Append(m_strID);
    out.AppendChar(separator);
    return true;
}

// ---- Passed on to the objects ----

void CGPathLevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i)
        if (CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO) object->SetServices(renderer, sound);
}

void CGPathLevelObject::RefreshTexts() {
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i)
        if (CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO) object->RefreshTexts();
}

void CGPathLevelObject::Start() {
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i)
        if (CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO) object->Start();
}

void CGPathLevelObject::OnFlagsChanged(uint32_t newlySet, uint32_t newlyCleared) {
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO;
        if (!object) continue;
        const uint32_t before = object->m_nFlags;
        const uint32_t after =
            (before | (newlySet & object->m_nAvailableFlags)) & ~(newlyCleared & object->m_nAvailableFlags);
        object->m_nFlags = after;
        object->OnFlagsChanged(after & ~before, before & ~after);
    }
    CGLevelObject::OnFlagsChanged(newlySet, newlyCleared);
}

// ---- Drawing and hits ----

bool CGPathLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // The children are drawn in list order inside a matrix built from the position, the pulse
    // scale and the vibration, and the world matrix is restored afterwards.
    const CGMatrix matrix = BuildTextMatrix(m_vPos, m_fPulseScale, m_fVibroTime);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(matrix);
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        TRefPtr<CGLevelObject> object(m_arrObjects.GetAt(i)->m_pLO);
        if (object && object->IsDrawable()) object->Render(renderer);
    }
    renderer->PopWorldMatrix();
    return true;
}

bool CGPathLevelObject::HitTest(float x, float y, float* depth) {
    bool hit = false;
    // The search stops at the first child that is hit. The reported depth is always the path's own
    // z, whether or not anything was hit.
    for (uint32_t i = 0; i < m_arrObjects.GetCount() && !hit; ++i) {
        CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO;
        if (object && object->HitTest(x - m_vPos.x, y - m_vPos.y, nullptr)) hit = true;
    }
    if (depth) *depth = m_vPos.z;
    return hit;
}

// The rectangle is the union of every child's rectangle; in local mode it is shifted by the path's
// x and y. The answer is false when no child supplies a rectangle.
bool CGPathLevelObject::GetBoundingRect(CGRect* out, bool world) {
    if (!out) return false;
    bool any = false;
    CGRect all;
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* object = m_arrObjects.GetAt(i)->m_pLO;
        CGRect rc;
        if (!object || !object->GetBoundingRect(&rc, world)) continue;
        if (!any) {
            all = rc;
        } else {
            all.left = std::min(all.left, rc.left);
            all.top = std::min(all.top, rc.top);
            all.right = std::max(all.right, rc.right);
            all.bottom = std::max(all.bottom, rc.bottom);
        }
        any = true;
    }
    if (!any) return false;
    if (!world) all.OffsetVec3(CGVec3{m_vPos.x, m_vPos.y, 0.0f});
    *out = all;
    return true;
}

// ---- Cloning ----

void CGPathLevelObject::CopyFrom(CGLevelObject* source) {
    CGLevelObject::CopyFrom(source);
    // Fields are copied only from another path object. Both functions are shared with the source,
    // each controlled object is cloned and adopted, and the last fired marker and current length
    // are not copied, so they keep the record's defaults.
    if (!source || source == this || source->GetCLSID() != EGLevObjCLSID_Path) return;
    auto* other = static_cast<CGPathLevelObject*>(source);
    m_strID.Assign(other->m_strID);
    m_vPos = other->m_vPos;
    m_pPath.Reset(other->m_pPath);
    m_pVelocity.Reset(other->m_pVelocity);
    for (uint32_t i = 0; i < other->m_arrObjects.GetCount(); ++i) {
        CGPathControlledObjectData* from = other->m_arrObjects.GetAt(i);
        const auto record = TRefPtr<CGPathControlledObjectData>::Adopt(new CGPathControlledObjectData);
        if (from->m_pLO) {
            if (const auto copy = TRefPtr<CGLevelObject>::Adopt(from->m_pLO->Clone())) {
                Adopt(copy);
                record->SetObject(copy);
            }
        }
        record->m_fStartLength = from->m_fStartLength;
        record->m_fDelay = from->m_fDelay;
        record->m_fTimeFactor = from->m_fTimeFactor;
        record->m_fElapsed = from->m_fElapsed;
        m_arrObjects.AppendRef(record);
    }
}

CGPathLevelObject* CGPathLevelObject::Clone() {
    auto* clone = new CGPathLevelObject;
    clone->CopyFrom(this);
    // The clone's id gets a suffix, so a source named "path_3" becomes "path_3_clone".
    clone->m_strID.Append(u"_clone");
    return clone;
}

// ---- Records ----

void CGPathLevelObject::WriteRecordFields(CGRecordWriter& w, CGPathControlledObjectData* record) {
    // The order here is version, start length, elapsed time, time factor, delay and presence; the
    // record loops in Load and LoadState read the fields back in exactly this order.
    w.WriteInt32(kElementVersion);
    w.WriteFloat(record->m_fStartLength);
    w.WriteFloat(record->m_fElapsed);
    w.WriteFloat(record->m_fTimeFactor);
    w.WriteFloat(record->m_fDelay);
    w.WriteBool32(record->m_pLO != nullptr);
}

void CGPathLevelObject::TakeRecord(CGRecordReader& r, CGPathControlledObjectData* record, bool present,
                                   CGLevelObject* object, const char16_t* step) {
    // A record marked present whose object could not be read fails r. An object that was read is
    // still adopted, but the record is kept only while r has not failed.
    if (present && r.Ok() && !object) r.Fail(step);
    if (object) {
        Adopt(object);
        record->SetObject(object);
    }
    if (r.Ok()) m_arrObjects.AppendRef(record);
}

void CGPathLevelObject::WriteHead(CGRecordWriter& w, CGFile& file) {
    // ReadHead reads these fields back in the same order: version, position, id, the two flags,
    // the velocity factor, then the velocity function followed by the path function.
    w.WriteInt32(kPathVersion);
    w.WriteVec3(m_vPos);
    w.WriteString(m_strID);
    w.WriteBool8(m_blUseDirection);
    w.WriteBool8(m_blCorrectVelocityByPath);
    w.WriteFloat(m_fVelocityFactor);
    WriteFunction(w, file, m_pVelocity.Get());
    WriteFunction(w, file, m_pPath.Get());
}

bool CGPathLevelObject::ReadHead(CGRecordReader& r, CGFile& file) {
    r.ReadInt32(); // version
    m_vPos = r.ReadVec3();
    r.ReadString(m_strID);
    // The id has just changed, so the change is reported right after it is read.
    NoteNameChange();
    m_blUseDirection = r.ReadBool8();
    m_blCorrectVelocityByPath = r.ReadBool8();
    m_fVelocityFactor = r.ReadFloat();
    if (r.ReadBool32() && r.Ok()) {
        const auto velocity = TRefPtr<CGBaseScalarFunction>::Adopt(ReadScalarFunction(file));
        // A function marked present that cannot be read fails r, and the setter still runs with
        // null, which drops the previous function.
        if (!velocity) r.Fail(u"velocity function");
        SetVelocity(velocity);
    }
    if (r.ReadBool32() && r.Ok()) {
        const auto path = TRefPtr<CGBaseVectorFunction>::Adopt(ReadVectorFunction(file));
        if (!path) r.Fail(u"path function");
        SetPathFunction(path);
    }
    return r.Ok();
}

bool CGPathLevelObject::ReadHandlers(CGRecordReader& r, CGFile& file) {
    // The count is checked against the smallest handler record before anything is read, and the
    // existing handlers are released first; reading stops at the first handler that fails.
    const int32_t count = r.ReadListCount(kMinHandlerRecordBytes);
    m_arrHandlers.ReleaseAll();
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        const auto handler = TRefPtr<CGPathEventHandler>::Adopt(new CGPathEventHandler);
        if (!handler->Load(file))
            r.Fail(u"event handler");
        else
            m_arrHandlers.AppendRef(handler);
    }
    return r.Ok();
}

bool CGPathLevelObject::Save(CGFile& file) {
    // The base record comes first, then the head, the controlled objects and finally the handlers;
    // Load expects exactly this order.
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGPathLevelObject::Save");
    WriteHead(w, file);
    w.WriteInt32(static_cast<int32_t>(m_arrObjects.GetCount()));
    for (uint32_t i = 0; i < m_arrObjects.GetCount() && w.Ok(); ++i) {
        CGPathControlledObjectData* record = m_arrObjects.GetAt(i);
        WriteRecordFields(w, record);
        if (record->m_pLO && w.Ok() && !record->m_pLO->Save(file)) w.Fail(u"object record");
    }
    WriteRecordList(w, file, m_arrHandlers, u"event handler");
    return w.Ok();
}

bool CGPathLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    CReadDepthGuard depth;
    // A controlled object may itself hold objects, so the guard limits how deeply the readers can
    // recurse.
    if (depth.TooDeep(u"CGPathLevelObject::Load", u"object records nested too deeply")) return false;
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGPathLevelObject::Load");
    ReadHead(r, file);
    ReleaseObjects();
    const int32_t count = r.ReadListCount(kMinObjectRecordBytes);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        const auto record = TRefPtr<CGPathControlledObjectData>::Adopt(new CGPathControlledObjectData);
        r.ReadInt32(); // version
        record->m_fStartLength = r.ReadFloat();
        r.ReadFloat(); // the elapsed time of a level record starts again at 0
        record->m_fTimeFactor = r.ReadFloat();
        record->m_fDelay = r.ReadFloat();
        const bool present = r.ReadBool32();
        const auto object = TRefPtr<CGLevelObject>::Adopt(
            present && r.Ok() ? ReadObjectFromFile(file, renderer, sound, flag) : nullptr);
        TakeRecord(r, record, present, object, u"object record");
    }
    ReadHandlers(r, file);
    // On failure the controlled objects are dropped, while the head fields and the handlers keep
    // whatever was read.
    if (!r.Ok()) {
        ReleaseObjects();
        return false;
    }
    // After a successful load every object is placed at its start length.
    Init();
    return true;
}

bool CGPathLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGPathLevelObject::SaveState");
    WriteHead(w, *main);
    // The state record keeps a different order from the level record: the head, then the handlers,
    // then the objects, with a second-stream header before the list and before each object.
    w.WriteInt32(static_cast<int32_t>(m_arrHandlers.GetCount()));
    for (uint32_t i = 0; i < m_arrHandlers.GetCount() && w.Ok(); ++i)
        if (!m_arrHandlers.GetAt(i)->Save(*main)) w.Fail(u"event handler");
    w.WriteInt32(static_cast<int32_t>(m_arrObjects.GetCount()));
    WriteSecondHeader(w, second, u"CGPathLevelObject::SaveState", {kPathVersion});
    for (uint32_t i = 0; i < m_arrObjects.GetCount() && w.Ok(); ++i) {
        CGPathControlledObjectData* record = m_arrObjects.GetAt(i);
        WriteRecordFields(w, record);
        WriteSecondHeader(w, second, u"CGPathLevelObject::SaveState", {kElementVersion});
        if (record->m_pLO && w.Ok() && !record->m_pLO->SaveState(main, second)) w.Fail(u"object state");
    }
    return w.Ok();
}

bool CGPathLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound,
                                  int32_t flag) {
    CReadDepthGuard depth;
    if (depth.TooDeep(u"CGPathLevelObject::LoadState", u"object records nested too deeply")) return false;
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGPathLevelObject::LoadState");
    ReadHead(r, *main);
    ReadHandlers(r, *main);
    const int32_t count = r.ReadListCount(kMinObjectRecordBytes);
    // Whether a usable second stream exists is decided before reading, and that decides whether
    // Init runs at the end.
    const bool withSecond = second && second->IsOpen();
    SkipSecondHeader(r, second, u"CGPathLevelObject::LoadState", 1);
    ReleaseObjects();
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        const auto record = TRefPtr<CGPathControlledObjectData>::Adopt(new CGPathControlledObjectData);
        r.ReadInt32(); // version
        record->m_fStartLength = r.ReadFloat();
        record->m_fElapsed = r.ReadFloat(); // a saved game keeps its clock
        record->m_fTimeFactor = r.ReadFloat();
        record->m_fDelay = r.ReadFloat();
        const bool present = r.ReadBool32();
        SkipSecondHeader(r, second, u"CGPathLevelObject::LoadState", 1);
        const auto object = TRefPtr<CGLevelObject>::Adopt(
            present && r.Ok() ? ReadObjectStateFromFile(main, second, renderer, sound, flag) : nullptr);
        TakeRecord(r, record, present, object, u"object state");
    }
    if (!r.Ok()) {
        ReleaseObjects();
        return false;
    }
    // Init runs only when a second stream was open.
    if (withSecond) Init();
    return true;
}

// ---- Properties ----

bool CGPathLevelObject::SetParam(const char16_t* name, const CEditParamValue& value) {
    // Any object that is not of the expected function type is refused with false; a null object is
    // accepted and clears the function.
    if (value.m_nType == EPT_OBJECT && ParamNamesEqual(name, kPathName)) {
        TRefPtr<CEditParams> object = TRefPtr<CEditParams>::Adopt(value.GetObject());
        auto* path = dynamic_cast<CGBaseVectorFunction*>(object.Get());
        if (object && !path) return false; // only a vector function can be a path
        SetPathFunction(path);
        return true;
    }
    if (value.m_nType == EPT_OBJECT && ParamNamesEqual(name, kVelocityName)) {
        TRefPtr<CEditParams> object = TRefPtr<CEditParams>::Adopt(value.GetObject());
        auto* velocity = dynamic_cast<CGBaseScalarFunction*>(object.Get());
        if (object && !velocity) return false;
        SetVelocity(velocity);
        return true;
    }
    return CGLevelObject::SetParam(name, value);
}

bool CGPathLevelObject::GetParam(const char16_t* name, CEditParamValue& value) {
    if (ParamNamesEqual(name, kPathName)) {
        value.SetObject(m_pPath);
        return true;
    }
    if (ParamNamesEqual(name, kVelocityName)) {
        value.SetObject(m_pVelocity);
        return true;
    }
    return CGLevelObject::GetParam(name, value);
}

int32_t CGPathLevelObject::GetObjectKindCount(const char16_t* name) {
    // The path and the velocity each offer two kinds, and the kind id is simply the index.
    if (ParamNamesEqual(name, kPathName) || ParamNamesEqual(name, kVelocityName)) return 2;
    return CGLevelObject::GetObjectKindCount(name);
}

int32_t CGPathLevelObject::GetObjectKindID(const char16_t* name, int32_t index) {
    if (ParamNamesEqual(name, kPathName) || ParamNamesEqual(name, kVelocityName)) return index;
    return CGLevelObject::GetObjectKindID(name, index);
}

const char16_t* CGPathLevelObject::GetObjectKindName(const char16_t* name, int32_t index) {
    // For the path and velocity names, the index selects a name from the two-entry kind arrays.
    if (index < 0 || index > 1) return nullptr;
    if (ParamNamesEqual(name, kPathName)) return kPathKindNames[index];
    if (ParamNamesEqual(name, kVelocityName)) return kVelocityKindNames[index];
    return CGLevelObject::GetObjectKindName(name, index);
}

bool CGPathLevelObject::CreateObjectOfKind(const char16_t* name, int32_t classId) {
    // A kind id the function factory cannot make answers false and leaves the current function in
    // place.
    if (ParamNamesEqual(name, kPathName)) {
        const auto path = TRefPtr<CGBaseVectorFunction>::Adopt(CreateVectorFunction(classId));
        if (!path) return false;
        SetPathFunction(path);
        return true;
    }
    if (ParamNamesEqual(name, kVelocityName)) {
        const auto velocity = TRefPtr<CGBaseScalarFunction>::Adopt(CreateScalarFunction(classId));
        if (!velocity) return false;
        SetVelocity(velocity);
        return true;
    }
    return CGLevelObject::CreateObjectOfKind(name, classId);
}

int32_t CGPathLevelObject::GetArrayElementType(const char16_t* name) {
    if (ParamNamesEqual(name, kObjectsName) || ParamNamesEqual(name, kHandlersName)) return EPT_OBJECT;
    return CGLevelObject::GetArrayElementType(name);
}

int32_t CGPathLevelObject::GetArraySize(const char16_t* name) {
    // Both arrays report their current counts; only the handler list can be grown, shrunk, cleared
    // or reordered through these editor calls, while controlled objects go through AddChild and
    // RemoveChild.
    if (ParamNamesEqual(name, kObjectsName)) return static_cast<int32_t>(m_arrObjects.GetCount());
    if (ParamNamesEqual(name, kHandlersName)) return static_cast<int32_t>(m_arrHandlers.GetCount());
    return CGLevelObject::GetArraySize(name);
}

bool CGPathLevelObject::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (ParamNamesEqual(name, kObjectsName)) {
        // An index with no record leaves value untouched but still answers true.
        if (CGPathControlledObjectData* record = GetRecord(index)) value.SetObject(record);
        return true;
    }
    if (ParamNamesEqual(name, kHandlersName)) {
        if (CGPathEventHandler* handler = GetHandler(index)) value.SetObject(handler);
        return true;
    }
    return CGLevelObject::GetArrayElement(name, index, value);
}

int32_t CGPathLevelObject::AddArrayElement(const char16_t* name) {
    if (!ParamNamesEqual(name, kHandlersName)) return CGLevelObject::AddArrayElement(name);
    const bool added = m_arrHandlers.AppendRef(TRefPtr<CGPathEventHandler>::Adopt(new CGPathEventHandler));
    // Answers the new handler's index, which is the last one, or −1 when it cannot be appended.
    return added ? static_cast<int32_t>(m_arrHandlers.GetCount()) - 1 : -1;
}

bool CGPathLevelObject::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kHandlersName)) return CGLevelObject::RemoveArrayElement(name, index);
    return index >= 0 && m_arrHandlers.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGPathLevelObject::ClearArray(const char16_t* name) {
    if (!ParamNamesEqual(name, kHandlersName)) return CGLevelObject::ClearArray(name);
    m_arrHandlers.ReleaseItems();
    return true;
}

bool CGPathLevelObject::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!ParamNamesEqual(name, kHandlersName)) return CGLevelObject::SwapArrayElements(name, i, j);
    // A negative index is ignored, and the answer is true in every case.
    if (i >= 0 && j >= 0) m_arrHandlers.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
    return true;
}

const CGParamTable* CGPathLevelObject::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGPathLevelObject::s_paramRows[] = {
    ParamSection(u"Path Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGPathLevelObject::m_vPos>(),
    ParamRow(u"m_blUseDirection", EPT_BOOL, u"Use Direction").Member<&CGPathLevelObject::m_blUseDirection>(),
    ParamRow(u"m_blCorrectVelocityByPath", EPT_BOOL, u"CorrectVelocityByPath")
        .Member<&CGPathLevelObject::m_blCorrectVelocityByPath>(),
    ParamRow(u"m_fVelocityFactor", EPT_FLOAT, u"VelocityFactor")
        .Member<&CGPathLevelObject::m_fVelocityFactor>(),
    ParamRow(kVelocityName, EPT_OBJECT, u"Velocity").Editor(u"CEditParams_ScalarFunction"),
    ParamRow(kPathName, EPT_OBJECT, u"Path Function").Editor(u"CEditParams_TimeFunction"),
    ParamRow(kObjectsName, EPT_ARRAY, u"Controlled Objects"),
    ParamRow(kHandlersName, EPT_ARRAY, u"Event Handlers"),
    ParamRow(u"cmd_init", EPT_COMMAND, u"Init").Set([](CEditParams* self, const void*) -> bool {
        // The Init command resets every controlled object to its start, the same as the "init"
        // command string.
        static_cast<CGPathLevelObject*>(self)->Init();
        return true;
    }),
    ParamSectionEnd(u"__Path Level Object"),
};
// This table is chained to the base level object's table, so the base properties are listed after
// these rows.
constinit const CGParamTable CGPathLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
