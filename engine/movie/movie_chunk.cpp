/*
 * Implements the movie's viewport, a camera of centre, aspect ratio, width and Z rotation plus an
 * editor frame, and the chunk, which owns layers, parameter controllers, sorted time markers and
 * one viewport and plays them as a timeline. Load reads the viewport, layers, controllers and
 * markers in that order; BindControllers, run separately, then resolves each controller's stored
 * target paths through FindByPath and sets the length to the latest controller end. Update moves
 * layers and then controllers once per tick until the time reaches that length, and SetTime jumps
 * by letting the earliest-starting controller of each target parameter reset first. The chunk
 * reaches the renderer, sound manager, fonts and strings only through its movie pointer.
 * Near-equal times share one tolerance for sorting, searching and marker insertion.
 */
#include "engine/movie/movie_chunk.h"

#include "engine/core/engine_log.h"
#include "engine/core/quick_sort.h"
#include "engine/core/record_io.h"
#include "engine/movie/movie.h"
#include "engine/render/renderer.h"

#include <cstring>

namespace DI20 {

namespace {

// Chunk records of version 2 carry a marker block after the controllers; version 1 records end
// after the controllers.
constexpr int32_t kChunkRecordVersion = 2;
// Viewport records of version 2 carry the visible frame; for older ones Load derives it from width
// and aspect ratio.
constexpr int32_t kViewportRecordVersion = 2;
// Start delay larger than any real one: SetTime writes it into each start entry, so the first
// controller seen for a target always counts as earlier.
constexpr float kNoDelay = 1e38f;
// The smallest records a count can stand for: a layer's type and version words; a controller's
// kind, version, empty ID, delay, action time and empty link block; a marker.
constexpr uint32_t kMinLayerBytes = 8;
constexpr uint32_t kMinControllerBytes = 28;
constexpr uint32_t kMarkerBytes = 4;
// The angle is stored in radians and shown to the editor in degrees; these factors convert each
// way, so 90 typed is stored as about 1.5708.
constexpr float kDegreesPerRadian = 57.29578f;
constexpr float kRadiansPerDegree = 0.017453292f;

// Parameter names shared by the chunk's table rows and its array and controller hooks, which
// compare against them.
constexpr const char16_t* kTimeMarkers = u"m_arrTimeMarkers";
constexpr const char16_t* kViewportParam = u"m_pMovieViewport";

// The viewport a controller hands the chunk's m_pMovieViewport: only its camera is taken.
bool SetChunkCamera(CEditParams* self, const void* value) {
    // The value points at a CEditParams pointer, not at an object. Null, another class, or a chunk
    // whose viewport was cleared leave the camera unchanged and give false. Only centre, aspect,
    // width and angle are copied, so the own viewport keeps its ID and visible frame.
    CEditParams* given = value ? *static_cast<CEditParams* const*>(value) : nullptr;
    if (!given || given->GetClassID() != CGMovieViewport::kClassID) return false;
    CGMovieViewport* own = static_cast<CGMovieChunk*>(self)->PeekViewport();
    if (!own) return false;
    own->CopyCamera(*static_cast<CGMovieViewport*>(given));
    return true;
}

} // namespace

// Reads a u32 count and checks it against what the reader still holds, so a corrupt count cannot
// drive a huge Reserve. The product is taken in 64 bits so it cannot wrap, and a zero size counts
// as one byte. Example: 10 controllers at 28 bytes need 280 bytes, so with 200 left the reader is
// failed and 0 comes back. Counts above the int32 range fail too, keeping the cast positive.
int32_t ReadMovieCount(CGRecordReader& reader, uint32_t bytesPerElement) {
    const uint32_t count = reader.ReadUInt32();
    if (reader.Failed()) return 0;
    const uint64_t need = static_cast<uint64_t>(count) * (bytesPerElement ? bytesPerElement : 1);
    if (count > 0x7FFFFFFFu || need > reader.GetBytesLeft()) {
        reader.Fail(u"count larger than the bytes left");
        return 0;
    }
    return static_cast<int32_t>(count);
}

// Times count as equal when their difference scaled by 10000 truncates to zero: 1.00005 against
// 1.0 scales to 0.5 and matches, 1.0002 against 1.0 scales to 2 and does not.
bool MovieTimesEqual(float a, float b) {
    return TruncToInt32((static_cast<double>(a) - b) * 10000.0) == 0;
}

// Orders times under that same tolerance, so sorting, FindMarker and AddTimeMarker agree on which
// markers are duplicates.
int32_t CompareMovieTimes(float a, float b) {
    if (MovieTimesEqual(a, b)) return 0;
    return a < b ? -1 : 1;
}

// ---- The viewport ----

constinit const CGParamRow CGMovieViewport::s_paramRows[] = {
    ParamSection(u"Movie Viewport properties"),
    ParamRow(u"m_strID", EPT_STRING, u"ObjectID").Member<&CGMovieViewport::m_strID>(),
    ParamRow(u"m_vCenterPoint", EPT_VEC3, u"Center Point").Member<&CGMovieViewport::m_vCenterPoint>(),
    ParamRow(u"m_fAspectRatio", EPT_FLOAT, u"Aspect Ratio").Member<&CGMovieViewport::m_fAspectRatio>(),
    ParamRow(u"m_fWidth", EPT_FLOAT, u"Width").Member<&CGMovieViewport::m_fWidth>(),
    ParamRow(u"m_fAngleZ", EPT_FLOAT, u"Rotation Angle Z")
        .Get([](CEditParams* self, void* out) {
            *static_cast<float*>(out) = static_cast<CGMovieViewport*>(self)->m_fAngleZ * kDegreesPerRadian;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // Stores the degrees the editor gives as radians; the getter above converts back.
            static_cast<CGMovieViewport*>(self)->m_fAngleZ =
                *static_cast<const float*>(value) * kRadiansPerDegree;
            return true;
        }),
    ParamRow(u"m_rcVisibleFrame", EPT_RECT, u"HELPER: Visible Frame")
        .Member<&CGMovieViewport::m_rcVisibleFrame>(),
    ParamSectionEnd(u"__Movie Viewport properties"),
};
constinit const CGParamTable CGMovieViewport::s_paramTable = ParamTable(s_paramRows, nullptr);

// The default ID; Load overwrites it.
CGMovieViewport::CGMovieViewport() {
    m_strID.Assign(u"Viewport");
}

CEditParams* CGMovieViewport::QueryInterface(int32_t interfaceId) {
    // Answers only the two movie interfaces, with a new reference to itself; any other ID gets
    // null.
    if (interfaceId != kMovieInterfaceObject && interfaceId != kMovieInterfaceMovie) return nullptr;
    return NewRef(this);
}

bool CGMovieViewport::IsControllableParam(const char16_t* name) {
    // Controllers may drive exactly the fields GetParamPtr exposes, the four camera values, never
    // the ID or the visible frame.
    return GetParamPtr(name) != nullptr;
}

void* CGMovieViewport::GetParamPtr(const char16_t* name) {
    if (ParamNamesEqual(name, u"m_vCenterPoint")) return &m_vCenterPoint;
    if (ParamNamesEqual(name, u"m_fAspectRatio")) return &m_fAspectRatio;
    if (ParamNamesEqual(name, u"m_fWidth")) return &m_fWidth;
    if (ParamNamesEqual(name, u"m_fAngleZ")) return &m_fAngleZ;
    return nullptr;
}

bool CGMovieViewport::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGMovieViewport::Save");
    // The field order must match Load field for field; the visible frame goes last, so version 1
    // records, which lack it, stay readable.
    w.WriteInt32(kViewportRecordVersion);
    w.WriteString(m_strID);
    w.WriteVec3(m_vCenterPoint);
    w.WriteFloat(m_fAspectRatio);
    w.WriteFloat(m_fWidth);
    w.WriteFloat(m_fAngleZ);
    w.WriteRect(m_rcVisibleFrame);
    return w.Ok();
}

bool CGMovieViewport::Load(CGFile& file) {
    CGRecordReader r(file, u"CGMovieViewport::Load");
    const int32_t version = r.ReadVersion(kViewportRecordVersion);
    r.ReadString(m_strID);
    m_vCenterPoint = r.ReadVec3();
    m_fAspectRatio = r.ReadFloat();
    m_fWidth = r.ReadFloat();
    m_fAngleZ = r.ReadFloat();
    if (version >= 2) {
        m_rcVisibleFrame = r.ReadRect();
    } else {
        // The derived frame is centred on the origin with the stored width and height width /
        // aspect, so width 16 and aspect 1.6 give -8, -5, 8, 5.
        const float w = m_fWidth;
        const float h = w / m_fAspectRatio;
        m_rcVisibleFrame = {-w / 2, -h / 2, w / 2, h / 2, 0.0f};
    }
    return r.Ok();
}

CGMovieViewportView CGMovieViewport::GetView() const {
    // Copies the four camera fields only.
    CGMovieViewportView view;
    view.m_vCenterPoint = m_vCenterPoint;
    view.m_fAspectRatio = m_fAspectRatio;
    view.m_fWidth = m_fWidth;
    view.m_fAngleZ = m_fAngleZ;
    return view;
}

// Leaves the ID, the frame and any control links untouched, so controllers bound to this viewport
// keep it.
void CGMovieViewport::CopyCamera(const CGMovieViewport& other) {
    m_vCenterPoint = other.m_vCenterPoint;
    m_fAspectRatio = other.m_fAspectRatio;
    m_fWidth = other.m_fWidth;
    m_fAngleZ = other.m_fAngleZ;
}

// ---- The chunk ----

constinit const CGParamRow CGMovieChunk::s_paramRows[] = {
    ParamSection(u"Movie chunk"),
    ParamRow(kTimeMarkers, EPT_ARRAY, u"Time markers"),
    ParamRow(kViewportParam, EPT_EMBEDDED_OBJECT, u"Viewport").Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<CGMovieChunk*>(self)->PeekViewport();
    }),
    ParamSectionEnd(u"__Movie chunk"),
};
constinit const CGParamTable CGMovieChunk::s_paramTable = ParamTable(s_paramRows, nullptr);

CGMovieChunk::CGMovieChunk() {
    m_arrLayers.SetGrowStep(8);
    m_arrParamControllers.SetGrowStep(8);
    m_arrTimeMarkers.SetGrowStep(16);
    // A chunk starts with a viewport of its own; only Clear or a Load that reads a viewport
    // replaces it.
    m_pMovieViewport = TRefPtr<CGMovieViewport>::Adopt(new CGMovieViewport());
}

CGMovieChunk::~CGMovieChunk() {
    CGMovieChunk::Clear();
}

CEditParams* CGMovieChunk::QueryInterface(int32_t interfaceId) {
    if (interfaceId != kMovieInterfaceObject && interfaceId != kMovieInterfaceMovie) return nullptr;
    return NewRef(this);
}

bool CGMovieChunk::IsControllableParam(const char16_t* name) {
    // Only the viewport as a whole can be driven; SetChunkCamera applies what a controller sets.
    return ParamNamesEqual(name, kViewportParam);
}

CGParamSetFunc CGMovieChunk::GetParamSetter(const char16_t* name) {
    return ParamNamesEqual(name, kViewportParam) ? &SetChunkCamera : nullptr;
}

// ---- Time markers ----

int32_t CGMovieChunk::GetArrayElementType(const char16_t* name) {
    return ParamNamesEqual(name, kTimeMarkers) ? EPT_FLOAT : EPT_NONE;
}

int32_t CGMovieChunk::GetArraySize(const char16_t* name) {
    return ParamNamesEqual(name, kTimeMarkers) ? GetMarkerCount() : 0;
}

bool CGMovieChunk::SetArrayElement(const char16_t* name, int32_t index, const CEditParamValue& value) {
    if (!ParamNamesEqual(name, kTimeMarkers) || value.m_nType != EPT_FLOAT) return false;
    // Writes in place without re-sorting; OnParamsChanged sorts afterwards. An index past the end
    // gives a null slot and false.
    float* slot = index >= 0 ? m_arrTimeMarkers.GetItemPtr(static_cast<uint32_t>(index)) : nullptr;
    if (!slot) return false;
    *slot = value.m_fValue;
    return true;
}

bool CGMovieChunk::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!ParamNamesEqual(name, kTimeMarkers) || index < 0 || index >= GetMarkerCount()) return false;
    value.m_fValue = GetMarker(index);
    value.m_nType = EPT_FLOAT;
    return true;
}

int32_t CGMovieChunk::AddArrayElement(const char16_t* name) {
    // A new element is a marker at time 0 placed in order; when a marker at 0 already exists its
    // index comes back and nothing is added.
    return ParamNamesEqual(name, kTimeMarkers) ? AddTimeMarker(0.0f) : -1;
}

bool CGMovieChunk::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kTimeMarkers) || index < 0) return false;
    return m_arrTimeMarkers.EraseAt(static_cast<uint32_t>(index));
}

bool CGMovieChunk::ClearArray(const char16_t* name) {
    if (!ParamNamesEqual(name, kTimeMarkers)) return false;
    m_arrTimeMarkers.FreeBuffer();
    return true;
}

void CGMovieChunk::OnParamsChanged() {
    // SetArrayElement may leave markers unsorted; sorting here restores the order FindMarker's
    // binary search needs.
    SortTimeMarkers();
}

void CGMovieChunk::SortTimeMarkers() {
    // Under the tolerant comparison near-equal markers end up next to each other but are not
    // merged.
    QuickSortItems(m_arrTimeMarkers.GetData(), m_arrTimeMarkers.GetCount(), &CompareMovieTimes);
}

int32_t CGMovieChunk::FindMarker(float t) const {
    // Binary search under the time comparison: an equal marker's index, else the count below t.
    int32_t lo = 0;
    // The markers must be sorted. With markers 1, 2, 3: t 2.5 gives 2, t 2 gives 1, t 0.5 gives 0
    // and t 5 gives 3, the count.
    int32_t hi = GetMarkerCount();
    while (lo < hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t c = CompareMovieTimes(GetMarker(mid), t);
        if (c == 0) return mid;
        if (c < 0) {
            lo = mid + 1;
        } else {
            hi = mid;
        }
    }
    return lo;
}

int32_t CGMovieChunk::AddTimeMarker(float t) {
    const int32_t i = FindMarker(t);
    // A marker within tolerance of t is reused rather than doubled; otherwise t goes where
    // FindMarker says, keeping the list sorted, and -1 means the insert failed.
    if (i < GetMarkerCount() && MovieTimesEqual(GetMarker(i), t)) return i;
    return m_arrTimeMarkers.InsertAt(static_cast<uint32_t>(i), t) ? i : -1;
}

bool CGMovieChunk::NextTimeMarker() {
    const int32_t count = GetMarkerCount();
    if (count == 0) return false;
    // With markers 1, 2, 3 and time 1.5, FindMarker gives 1 and the time jumps to 2; when no
    // marker lies at or after the time nothing moves.
    const int32_t i = FindMarker(m_fTime);
    if (i == count) return false;
    float v = GetMarker(i);
    // FindMarker can return a marker counted equal although the time lies just above it; the one
    // after it is then the target.
    if (m_fTime > v && i + 1 < count) v = GetMarker(i + 1);
    if (m_fTime < v) {
        SetTime(v);
        return true;
    }
    return false;
}

bool CGMovieChunk::PrevTimeMarker() {
    // Kept as it stands: moves only when the time lies just above a marker that is not the first.
    const int32_t count = GetMarkerCount();
    if (count == 0) return false;
    const int32_t i = FindMarker(m_fTime);
    if (i == 0 || i == count) return false;
    float v = GetMarker(i);
    if (m_fTime > v) v = GetMarker(i - 1);
    if (m_fTime > v) {
        SetTime(v);
        return true;
    }
    return false;
}

// ---- Children ----

CGMovieLayer* CGMovieChunk::GetChild(int32_t index) {
    // Negative indices are refused before the unsigned cast; the layer comes back through
    // GetRefAt, as in FindLayer.
    return index >= 0 ? m_arrLayers.GetRefAt(static_cast<uint32_t>(index)) : nullptr;
}

bool CGMovieChunk::AddChild(CGMovieLayer* layer) {
    if (!layer) return false;
    // The layer learns its chunk before it enters the list, so its services resolve through this
    // chunk from the start.
    layer->SetChunk(this);
    return m_arrLayers.AppendRef(layer);
}

bool CGMovieChunk::RemoveChildAt(int32_t index) {
    // Refuses negative indices before the unsigned cast would turn them into huge ones.
    return index >= 0 && m_arrLayers.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGMovieChunk::RemoveChild(CGMovieLayer* layer) {
    return RemoveChildAt(IndexOfChild(layer));
}

int32_t CGMovieChunk::IndexOfChild(CGMovieLayer* layer) {
    return IndexOfLayer(m_arrLayers, layer);
}

bool CGMovieChunk::SwapChildren(int32_t i, int32_t j) {
    // Swapping changes the draw order, since Render walks the list front to back.
    if (i < 0 || j < 0) return false;
    return m_arrLayers.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

CGMovieLayer* CGMovieChunk::PickChildAt(float x, float y, float& depth) {
    return PickLayerAt(m_arrLayers, x, y, depth);
}

CGMovieParamController* CGMovieChunk::PeekControllerAt(int32_t index) const {
    // Borrowed, unlike GetChild.
    return index >= 0 ? m_arrParamControllers.GetAt(static_cast<uint32_t>(index)) : nullptr;
}

bool CGMovieChunk::AddParamController(CGMovieParamController* controller) {
    // Unlike AddChild the controller is not told of the chunk, and its stored links stay
    // unresolved until BindControllers runs.
    return m_arrParamControllers.AppendRef(controller);
}

// ---- Life ----

void CGMovieChunk::Clear() {
    // Held for the walk, unless the destructor runs it (the count is spent then).
    const TRefPtr<CGMovieChunk> self(GetRefCount() > 0 ? this : nullptr);
    // The start map holds references to controlled objects, so it is emptied before those objects
    // are taken apart.
    m_mapStart.clear();
    m_arrTimeMarkers.FreeBuffer();
    // A kind's own Clear may keep its links: the chunk drops them, or targets and controllers would
    // hold each other.
    for (uint32_t i = 0; i < m_arrParamControllers.GetCount(); ++i) {
        CGMovieParamController* c = m_arrParamControllers.GetAt(i);
        c->Clear();
        c->ClearControlLinks();
    }
    m_arrParamControllers.ReleaseAll();
    // Taken out of the list first: a layer's clearing may reach back into the chunk.
    TRefArray<CGMovieLayer> layers;
    layers.Reserve(m_arrLayers.GetCount());
    for (uint32_t i = 0; i < m_arrLayers.GetCount(); ++i)
        layers.AppendRef(m_arrLayers.GetAt(i));
    m_arrLayers.ReleaseAll();
    for (uint32_t i = 0; i < layers.GetCount(); ++i)
        layers.GetAt(i)->Clear();
    layers.ReleaseAll();
    // The viewport may be driven too, so its links go before it is released. Afterwards
    // PeekViewport gives null and SetChunkCamera fails until a Load supplies a viewport.
    if (m_pMovieViewport) m_pMovieViewport->ClearControlLinks();
    m_pMovieViewport = nullptr;
    ClearControlLinks();
    // The movie is held without a reference, so only the pointer is dropped; services then fall
    // back as GetLocString and GetFont show below.
    m_pMovie = nullptr;
    m_fLength = 0.0f;
    m_nSkipCounter = 0;
    m_fTime = 0.0f;
}

void CGMovieChunk::OnRecreateResources(CGERenderer* renderer, int32_t resourceKind) {
    for (uint32_t i = 0; i < m_arrLayers.GetCount(); ++i)
        m_arrLayers.GetAt(i)->OnRecreateResources(renderer, resourceKind);
    // The next four Update calls then return 1 without moving time, layers or controllers.
    m_nSkipCounter = 4;
}

void CGMovieChunk::OnFreeResources(CGERenderer* renderer, int32_t resourceKind) {
    for (uint32_t i = 0; i < m_arrLayers.GetCount(); ++i)
        m_arrLayers.GetAt(i)->OnFreeResources(renderer, resourceKind);
}

bool CGMovieChunk::CreateResources(CGERenderer* renderer) {
    // A null renderer gives false and leaves the skip counter as it was.
    if (!renderer) return false;
    for (uint32_t i = 0; i < m_arrLayers.GetCount(); ++i)
        m_arrLayers.GetAt(i)->CreateResources(renderer);
    m_nSkipCounter = 4;
    return true;
}

CGMovie* CGMovieChunk::GetMovie() {
    // A new reference, or null when no movie is set.
    return NewRef(m_pMovie);
}

CGMovieViewport* CGMovieChunk::GetViewport() {
    return m_pMovieViewport.NewRef();
}

// ---- Time ----

int32_t CGMovieChunk::Update(float dt) {
    // While the counter runs the chunk reports itself alive without moving; after Load four calls
    // pass before the first real step.
    if (m_nSkipCounter > 0) {
        --m_nSkipCounter;
        return 1;
    }
    // The negated comparison also ends the chunk on a NaN time or length. Length 2, time 1.9 and
    // dt 0.2 run once more and leave time 2.1, so the next call returns 0; a chunk without
    // controllers has length 0 and ends on its first real call.
    if (!(m_fLength > m_fTime)) return 0;
    // Held because a layer or controller update may drop the last outside reference to the chunk.
    const TRefPtr<CGMovieChunk> self(this);
    for (uint32_t i = 0; i < m_arrLayers.GetCount(); ++i)
        m_arrLayers.GetAt(i)->Update(dt);
    // One ID per tick, handed to every controller of that tick.
    ++m_nUpdateID;
    // Copied with references, so controllers added or removed during UpdateControl neither shift
    // the walk nor free one in use.
    TRefArray<CGMovieParamController> controllers;
    controllers.Reserve(m_arrParamControllers.GetCount());
    for (uint32_t i = 0; i < m_arrParamControllers.GetCount(); ++i)
        controllers.AppendRef(m_arrParamControllers.GetAt(i));
    for (uint32_t i = 0; i < controllers.GetCount(); ++i)
        controllers.GetAt(i)->UpdateControl(m_nUpdateID, dt);
    // Time advances after layers and controllers ran, so they see the time at the start of the
    // step.
    m_fTime += dt;
    return 1;
}

float CGMovieChunk::ComputeLength() {
    float length = 0.0f;
    for (uint32_t i = 0; i < m_arrParamControllers.GetCount(); ++i) {
        CGMovieParamController* c = m_arrParamControllers.GetAt(i);
        const float end = c->GetStartDelay() + c->GetActionTime();
        // i == 0 lets the first controller set the length even when its end is negative; with no
        // controllers it stays 0. Ends of 3 (delay 1, action 2) and 4 (delay 0, action 4) give 4.
        if (i == 0 || end > length) length = end;
    }
    m_fLength = length;
    return length;
}

void CGMovieChunk::SetTime(float t) {
    const TRefPtr<CGMovieChunk> self(this);
    m_fTime = t;
    for (auto& [key, entry] : m_mapStart)
        entry.fDelay = kNoDelay;
    TRefArray<CGMovieParamController> controllers;
    controllers.Reserve(m_arrParamControllers.GetCount());
    for (uint32_t i = 0; i < m_arrParamControllers.GetCount(); ++i)
        controllers.AppendRef(m_arrParamControllers.GetAt(i));
    for (uint32_t i = 0; i < controllers.GetCount(); ++i) {
        CGMovieParamController* c = controllers.GetAt(i);
        const float delay = c->GetStartDelay();
        for (int32_t l = 0; l < c->GetBoundParamCount(); ++l) {
            const CGControllerBinding* link = c->GetBoundParamEntry(l);
            if (!link || !link->m_pObject) continue;
            // Keyed by object pointer and parameter name; the entry also holds a reference to the
            // object, keeping the pointer key valid.
            auto key = std::make_pair(link->m_pObject, std::u16string(link->m_strParamName.GetText()));
            auto found = m_mapStart.find(key);
            if (found != m_mapStart.end()) {
                // Controller A with delay 2 and then B with delay 1 on the same parameter both
                // reset, in list order; a later C with delay 3 does not.
                if (delay < found->second.fDelay) {
                    found->second.fDelay = delay;
                    c->ResetControllers();
                }
            } else {
                SStartEntry entry;
                entry.target.Reset(link->m_pObject);
                entry.fDelay = delay;
                m_mapStart.emplace(std::move(key), std::move(entry));
                c->ResetControllers();
            }
        }
        // Every controller gets the new time, whether it reset or not.
        c->SetTime(t);
    }
    // A zero step applies the new time at once; with the skip counter running it only spends one
    // count, and at or past the length nothing runs.
    Update(0.0f);
}

bool CGMovieChunk::BindControllers() {
    const TRefPtr<CGMovieChunk> self(this);
    for (uint32_t i = 0; i < m_arrParamControllers.GetCount(); ++i) {
        CGMovieParamController* c = m_arrParamControllers.GetAt(i);
        // The count is taken once; each pass handles the front entry and then removes it, so
        // exactly n front entries are consumed.
        const int32_t n = c->GetBoundParamCount();
        for (int32_t k = 0; k < n; ++k) {
            const CGControllerBinding* first = c->GetBoundParamEntry(0);
            if (!first) break;
            CGString id;
            CGString name;
            // Copied because removing the entry below frees its strings.
            id.Assign(first->m_strTargetID);
            name.Assign(first->m_strParamName);
            // A link bound before (the chunk became current again) leaves its old target first.
            if (CGControlable* old = first->m_pObject) old->RemoveController(c, name.GetText());
            // A path that resolves to nothing leaves the controller without this binding; the
            // stored entry is removed either way.
            const TRefPtr<CGControlable> target = TRefPtr<CGControlable>::Adopt(FindByPath(id.GetText()));
            if (target) c->BindParam(target.Get(), name.GetText());
            RemoveControllerBindingAt(*c, 0);
        }
    }
    // The length is taken from the controllers just bound.
    ComputeLength();
    return true;
}

// ---- Look-ups ----

CGControlable* CGMovieChunk::FindInContainer(IGMovieLayerCAPI* container, const char16_t* containerID,
                                             const char16_t* path) {
    const char16_t* slash = nullptr;
    for (const char16_t* p = path; *p; ++p) {
        if (*p == u'\\') {
            slash = p;
            break;
        }
    }
    CGString wanted;
    wanted.Assign(containerID);
    wanted.AppendChar(u'\\');
    // Children carry full IDs: container ID, backslash, own name. For Group\Sub\Text, FindByPath
    // enters layer Group with Sub\Text; here wanted becomes Group\Sub, that container child is
    // entered with Text, and Group\Sub\Text is matched against its children. A leading backslash
    // stays in the leaf name.
    if (!slash || slash == path) {
        wanted.Append(path);
        for (int32_t i = 0; i < container->GetChildCount(); ++i) {
            TRefPtr<CGMovieLayer> child = TRefPtr<CGMovieLayer>::Adopt(container->GetChild(i));
            // Detach hands the child's reference to the caller.
            if (child && ParamNamesEqual(child->GetControlID(), wanted.GetText())) return child.Detach();
        }
        return nullptr;
    }
    CGString head;
    head.AssignN(path, static_cast<int32_t>(slash - path));
    wanted.Append(head);
    for (int32_t i = 0; i < container->GetChildCount(); ++i) {
        TRefPtr<CGMovieLayer> child = TRefPtr<CGMovieLayer>::Adopt(container->GetChild(i));
        // Further containers with the same ID are tried when an earlier one yields nothing.
        if (!child || !child->IsContainer() || !ParamNamesEqual(child->GetControlID(), wanted.GetText()))
            continue;
        if (CGControlable* hit = FindInContainer(child.Get(), wanted.GetText(), slash + 1)) return hit;
    }
    return nullptr;
}

CGControlable* CGMovieChunk::FindByPath(const char16_t* path) {
    if (!path) return nullptr;
    // Checked in order: the chunk itself, top-level layers, controllers, the viewport, then a
    // nested path through container layers; the first match wins and comes back as a counted
    // reference, which BindControllers adopts.
    if (ParamNamesEqual(path, GetControlID())) {
        return NewRef(this);
    }
    for (uint32_t i = 0; i < m_arrLayers.GetCount(); ++i) {
        if (ParamNamesEqual(m_arrLayers.GetAt(i)->GetControlID(), path)) return m_arrLayers.GetRefAt(i);
    }
    for (uint32_t i = 0; i < m_arrParamControllers.GetCount(); ++i) {
        if (ParamNamesEqual(m_arrParamControllers.GetAt(i)->GetControlID(), path))
            return m_arrParamControllers.GetRefAt(i);
    }
    if (m_pMovieViewport && ParamNamesEqual(m_pMovieViewport->GetControlID(), path))
        return m_pMovieViewport.NewRef();
    const char16_t* slash = nullptr;
    for (const char16_t* p = path; *p; ++p) {
        if (*p == u'\\') {
            slash = p;
            break;
        }
    }
    // A path without a backslash, or one starting with it, has no head to descend into.
    if (!slash || slash == path) return nullptr;
    CGString head;
    head.AssignN(path, static_cast<int32_t>(slash - path));
    for (uint32_t i = 0; i < m_arrLayers.GetCount(); ++i) {
        CGMovieLayer* layer = m_arrLayers.GetAt(i);
        if (!layer->IsContainer() || !ParamNamesEqual(layer->GetControlID(), head.GetText())) continue;
        // Holds the layer while the search runs inside it.
        const TRefPtr<CGMovieLayer> hold(layer);
        if (CGControlable* hit = FindInContainer(layer, head.GetText(), slash + 1)) return hit;
    }
    return nullptr;
}

CGMovieLayer* CGMovieChunk::FindLayer(const char16_t* id) {
    // Top-level layers only; nested ones need FindByPath.
    for (uint32_t i = 0; id && i < m_arrLayers.GetCount(); ++i) {
        if (ParamNamesEqual(m_arrLayers.GetAt(i)->GetControlID(), id)) return m_arrLayers.GetRefAt(i);
    }
    return nullptr;
}

CGMovieLayer* CGMovieChunk::GetSubtitlesLayer() {
    for (uint32_t i = 0; i < m_arrLayers.GetCount(); ++i) {
        // The first top-level subtitles layer, returned like FindLayer's match.
        if (m_arrLayers.GetAt(i)->GetLayerType() == MLT_SUBTITLES) return m_arrLayers.GetRefAt(i);
    }
    return nullptr;
}

void CGMovieChunk::SetContentAlpha(float alpha) {
    for (uint32_t i = 0; i < m_arrLayers.GetCount(); ++i)
        m_arrLayers.GetAt(i)->SetContentAlpha(alpha);
}

void CGMovieChunk::SetContentColor(uint32_t argb) {
    for (uint32_t i = 0; i < m_arrLayers.GetCount(); ++i)
        m_arrLayers.GetAt(i)->SetContentColor(argb);
}

// ---- Drawing ----

bool CGMovieChunk::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // The push and pop bracket the layers so their matrix changes do not reach what is drawn after
    // the chunk; layers draw in list order.
    renderer->PushWorldMatrix();
    for (uint32_t i = 0; i < m_arrLayers.GetCount(); ++i)
        m_arrLayers.GetAt(i)->Render(renderer);
    renderer->PopWorldMatrix();
    return true;
}

bool CGMovieChunk::RenderInRect(CGERenderer* renderer, const CGRect& target) {
    if (!renderer) return false;
    renderer->PushWorldMatrix();
    for (uint32_t i = 0; i < m_arrLayers.GetCount(); ++i)
        m_arrLayers.GetAt(i)->RenderInRect(renderer, target);
    renderer->PopWorldMatrix();
    return true;
}

// ---- Services ----

const char16_t* CGMovieChunk::GetLocString(const char16_t* key) {
    // Without a movie the key itself is the string, and font, renderer and sound manager are null.
    return m_pMovie ? m_pMovie->GetLocString(key) : key;
}

CGImgFontR* CGMovieChunk::GetFont(const char16_t* alias) {
    return m_pMovie ? m_pMovie->GetFont(alias) : nullptr;
}

CGERenderer* CGMovieChunk::GetRenderer() {
    return m_pMovie ? m_pMovie->GetRenderer() : nullptr;
}

CGSndManager* CGMovieChunk::GetSoundManager() {
    return m_pMovie ? m_pMovie->GetSoundManager() : nullptr;
}

// ---- Records ----

bool CGMovieChunk::Progress(CGFile& file, LoadProgressCallback progress, void* progressData) {
    // Without a movie or a callback loading always goes on; only an answer of -1 stops it.
    if (!m_pMovie || !progress) return true;
    if (ReportLoadProgress(file, progress, progressData) != -1) return true;
    WriteLog(u"CGMovieChunk::Load: aborted by the progress callback\n");
    return false;
}

bool CGMovieChunk::Save(CGFile& file) {
    // Rewinds first, so the records hold each layer and controller as it stands at time 0; the
    // chunk stays at time 0 afterwards.
    SetTime(0.0f);
    {
        CGRecordWriter w(file, u"CGMovieChunk::Save");
        // Layout: version, viewport flag and record, layer count and records, controller count and
        // records, marker count and floats. Each writer closes before a child's Save writes to the
        // same file.
        w.WriteInt32(kChunkRecordVersion);
        w.WriteUInt32(m_pMovieViewport ? 1u : 0u);
        if (!w.Ok()) return false;
    }
    if (m_pMovieViewport && !m_pMovieViewport->Save(file)) return false;
    {
        CGRecordWriter w(file, u"CGMovieChunk::Save");
        w.WriteUInt32(m_arrLayers.GetCount());
        if (!w.Ok()) return false;
    }
    for (uint32_t i = 0; i < m_arrLayers.GetCount(); ++i)
        if (!m_arrLayers.GetAt(i)->Save(file)) return false;
    {
        CGRecordWriter w(file, u"CGMovieChunk::Save");
        w.WriteUInt32(m_arrParamControllers.GetCount());
        if (!w.Ok()) return false;
    }
    for (uint32_t i = 0; i < m_arrParamControllers.GetCount(); ++i)
        if (!m_arrParamControllers.GetAt(i)->Save(file)) return false;
    CGRecordWriter w(file, u"CGMovieChunk::Save");
    w.WriteUInt32(m_arrTimeMarkers.GetCount());
    for (uint32_t i = 0; i < m_arrTimeMarkers.GetCount(); ++i)
        w.WriteFloat(m_arrTimeMarkers.GetAt(i));
    return w.Ok();
}

bool CGMovieChunk::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, CGMovie* movie,
                        LoadProgressCallback progress, void* progressData) {
    CGRecordReader r(file, u"CGMovieChunk::Load");
    if (!r.Ok()) return false;
    // Set first, so Progress and layers that ask for fonts, strings or sound while reading find
    // the movie's services.
    SetMovie(movie);
    const int32_t version = r.ReadVersion(kChunkRecordVersion);
    const bool hasViewport = r.ReadUInt32() != 0;
    if (!r.Ok()) return false;
    if (hasViewport) {
        auto viewport = TRefPtr<CGMovieViewport>::Adopt(new CGMovieViewport());
        // The read viewport replaces the current one even when its read fails; the old one's links
        // are dropped first.
        const bool read = viewport->Load(file);
        if (m_pMovieViewport) m_pMovieViewport->ClearControlLinks();
        m_pMovieViewport = std::move(viewport);
        if (!read) return false;
    }
    if (!Progress(file, progress, progressData)) return false;

    // Layers and controllers are appended to any already held; each count is checked against a
    // minimum record size before space is reserved.
    const int32_t layerCount = ReadMovieCount(r, kMinLayerBytes);
    if (!r.Ok() || !m_arrLayers.Reserve(m_arrLayers.GetCount() + static_cast<uint32_t>(layerCount)))
        return false;
    for (int32_t i = 0; i < layerCount; ++i) {
        // A layer that cannot be read stops the load; layers already added stay in the chunk.
        const auto layer = TRefPtr<CGMovieLayer>::Adopt(ReadMovieLayer(file, this, renderer, sound));
        if (!layer) {
            WriteLog(u"CGMovieChunk::Load: layer %d of %d could not be read\n", i, layerCount);
            return false;
        }
        AddChild(layer);
        if (!Progress(file, progress, progressData)) return false;
    }

    const int32_t controllerCount = ReadMovieCount(r, kMinControllerBytes);
    if (!r.Ok() || !m_arrParamControllers.Reserve(m_arrParamControllers.GetCount() +
                                                  static_cast<uint32_t>(controllerCount)))
        return false;
    for (int32_t i = 0; i < controllerCount; ++i) {
        // Controllers keep their stored target paths; BindControllers resolves them.
        const auto controller = TRefPtr<CGMovieParamController>::Adopt(ReadMovieController(file));
        if (!controller) {
            WriteLog(u"CGMovieChunk::Load: controller %d of %d could not be read\n", i, controllerCount);
            return false;
        }
        m_arrParamControllers.AppendRef(controller);
        if (!Progress(file, progress, progressData)) return false;
    }

    // A positive count replaces the held markers, zero keeps them; markers are taken in file order
    // without sorting.
    if (version >= 2) {
        const int32_t markerCount = ReadMovieCount(r, kMarkerBytes);
        if (!r.Ok()) return false;
        if (markerCount > 0) {
            m_arrTimeMarkers.FreeBuffer();
            if (!m_arrTimeMarkers.Reserve(static_cast<uint32_t>(markerCount))) return false;
            for (int32_t i = 0; i < markerCount; ++i)
                m_arrTimeMarkers.Add(r.ReadFloat());
            if (!r.Ok()) return false;
        }
    }
    if (!Progress(file, progress, progressData)) return false;
    // The same four-tick pause as after resource creation.
    m_nSkipCounter = 4;
    return true;
}

} // namespace DI20
