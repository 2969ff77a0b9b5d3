/*
 * Implements sprite animations. An animation holds a name-sorted palette of render geometries and
 * a list of frames; each frame is a timed transform with an optional marker and sound commands,
 * plus layers that point into the palette by geometry name. The loaders read either a versioned
 * single stream or a header/data pair, resolving layer names after the palette is read, and clear
 * the whole animation on any failure; the savers write every field. UpdateSpriteAnimation moves
 * the current frame on by elapsed time and fires markers and sounds once per visit, while the draw
 * call combines frame and layer transforms over the renderer's world matrix. Parameter tables
 * expose frames, layers and the palette to an editor, and running-animation lists place animations
 * at positions and count down their plays.
 */
#include "engine/effects/sprite_animation.h"

#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/media/snd_manager.h"
#include "engine/media/sound_palette.h"
#include "engine/render/exp_geometry.h"
#include "engine/render/renderer.h"
#include "platform/files/win_constants.h"

namespace DI20 {

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;
// The highest record version the loader understands; SaveSpriteAnimation always writes this
// version, with every field.
constexpr int32_t kNewestVersion = 7;
// The smallest records a count may stand for: a version-1 frame without layers, a version-1 layer
// with an empty name, a geometry's class word.
constexpr uint32_t kMinFrameBytes = 36;
constexpr uint32_t kMinLayerBytes = 36;
constexpr uint32_t kMinGeometryBytes = 4;

// Orders by unsigned 16-bit code units, not by locale or case. A prefix sorts first because its
// terminating zero compares below any unit, so "ab" sorts before "abc".
int32_t CompareNames(const char16_t* a, const char16_t* b) {
    for (;; ++a, ++b) {
        const auto ua = static_cast<uint16_t>(*a);
        const auto ub = static_cast<uint16_t>(*b);
        if (ua != ub) return ua < ub ? -1 : 1;
        if (ua == 0) return 0;
    }
}

// Sort callback for the palette. Both arguments point at array slots that hold geometry pointers,
// hence the extra dereference; the palette stays ordered by geometry name.
int32_t CompareGeometries(const void* key, const void* item) {
    auto* a = *static_cast<CGExpSimpleGeometryR* const*>(key);
    auto* b = *static_cast<CGExpSimpleGeometryR* const*>(item);
    return CompareNames(a->GetName(), b->GetName());
}

// Every array hook of the animation uses this test to decide whether to handle the palette itself
// or to pass the call on to CEditParams.
bool IsPalette(const char16_t* name) {
    return ParamNamesEqual(name, u"m_arrGeometry");
}

// Editor angles are given in degrees and stored in radians, so 90 becomes about 1.5708. Always
// reports success.
bool SetAngle(float& field, const void* value) {
    field = *static_cast<const float*>(value) * kDegToRad;
    return true;
}

void MakeTransform(CGMatrix& out, const CGVec3& pos, const CGVec3& scale, float angle) {
    BuildPosScaleAngleMatrix(out, pos, scale, angle);
}

// An optional owned object: the owner's slot that holds it.
template <class M>
struct SOwnedSlot;
template <class Owner, class T>
struct SOwnedSlot<TRefPtr<T> Owner::*> {
    using OwnerType = Owner;
    using Type = T;
};
// SOwnedSlot deduces the owner class and the pointee from a pointer to a TRefPtr member, so this
// can cast the generic CEditParams to the owner and reach the slot.
template <auto Slot>
auto& OwnedSlot(CEditParams* self) {
    return static_cast<typename SOwnedSlot<decltype(Slot)>::OwnerType*>(self)->*Slot;
}

// The switch of an optional owned object: on creates it empty when missing, off empties it
// (`Empty`) and releases it.
template <auto Slot, auto Empty>
constexpr CGParamRow OwnedSwitchRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_BOOL, caption)
        .Get([](CEditParams* self, void* out) {
            *static_cast<bool*>(out) = static_cast<bool>(OwnedSlot<Slot>(self));
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            auto& slot = OwnedSlot<Slot>(self);
            using T = typename SOwnedSlot<decltype(Slot)>::Type;
            // Switching on keeps an existing object. Switching off calls Empty first, so the owned
            // content is cleared even if another holder keeps the object after the reference is
            // dropped.
            if (*static_cast<const bool*>(value)) {
                // Adopt takes over the single reference from new, making the slot the sole owner.
                if (!slot) slot = TRefPtr<T>::Adopt(new T);
            } else if (slot) {
                (slot.Get()->*Empty)();
                slot.Reset();
            }
            return true;
        });
}

// The optional owned object itself (null while switched off).
template <auto Slot>
constexpr CGParamRow OwnedObjectRow(const char16_t* name, const char16_t* caption) {
    // Read-only: there is no setter. The editor works on the object through the returned pointer,
    // which is null while the switch is off.
    return ParamRow(name, EPT_OBJECT, caption).Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = OwnedSlot<Slot>(self).Get();
    });
}

} // namespace

// ---- Layer ----

constinit const CGParamRow CGSpriteAnimFrameLayer::s_paramRows[] = {
    ParamSection(u"Animation Frame Layer"),
    ParamRow(u"m_strGeomID", EPT_STRING, u"Geometry").Get([](CEditParams* self, void* out) {
        auto* layer = static_cast<CGSpriteAnimFrameLayer*>(self);
        // Shows the name of the palette geometry the layer points to, or an empty string when it
        // has none; GetParam below refuses that read anyway.
        static_cast<CGString*>(out)->Assign(layer->m_pGeometry ? layer->m_pGeometry->GetName() : u"");
    }),
    ParamRow(u"f_real_z", EPT_FLOAT, u"Real Z[Read only]").Get([](CEditParams* self, void* out) {
        // The layer's nearest depth in frame space: the geometry's minimum depth times the layer's
        // z scale, plus its z position. For example, depth 2, scale 0.5 and position 1 give 2.
        // With no geometry, a very large value is shown instead.
        auto* layer = static_cast<CGSpriteAnimFrameLayer*>(self);
        *static_cast<float*>(out) =
            layer->m_pGeometry ? layer->m_pGeometry->GetMinDepth() * layer->m_vScale.z + layer->m_vPos.z
                               : 1e38f;
    }),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGSpriteAnimFrameLayer::m_vPos>(),
    ParamRow(u"m_vScale", EPT_VEC3, u"Scale").Member<&CGSpriteAnimFrameLayer::m_vScale>(),
    ParamRow(u"m_fAngleZ", EPT_FLOAT, u"Angle Z")
        .Get([](CEditParams* self, void* out) {
            *static_cast<float*>(out) = static_cast<CGSpriteAnimFrameLayer*>(self)->m_fAngleZ * kRadToDeg;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            return SetAngle(static_cast<CGSpriteAnimFrameLayer*>(self)->m_fAngleZ, value);
        }),
    ParamRow(u"m_nVisible", EPT_INT, u"Visible").Member<&CGSpriteAnimFrameLayer::m_nVisible>(),
    ParamRow(u"m_fAlpha", EPT_FLOAT, u"Alpha").Member<&CGSpriteAnimFrameLayer::m_fAlpha>(),
    ParamRow(u"m_dwColor", EPT_COLOR, u"Color").Member<&CGSpriteAnimFrameLayer::m_dwColor>(),
    ParamSectionEnd(u"__Animation Frame Layer"),
};
constinit const CGParamTable CGSpriteAnimFrameLayer::s_paramTable = ParamTable(s_paramRows, nullptr);

bool CGSpriteAnimFrameLayer::GetParam(const char16_t* name, CEditParamValue& value) {
    // Reading the geometry name fails for a layer with no geometry, rather than returning an empty
    // string.
    if (ParamNamesEqual(name, u"m_strGeomID") && !m_pGeometry) return false;
    return CEditParams::GetParam(name, value);
}

// ---- Frame ----

constinit const CGParamRow CGSpriteAnimFrame::s_paramRows[] = {
    ParamSection(u"Sprite Animation"),
    ParamRow(u"m_fDelay", EPT_FLOAT, u"Delay (s)").Member<&CGSpriteAnimFrame::m_fDelay>(),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGSpriteAnimFrame::m_vPos>(),
    ParamRow(u"m_vScale", EPT_VEC3, u"Scale").Member<&CGSpriteAnimFrame::m_vScale>(),
    ParamRow(u"m_fAngleZ", EPT_FLOAT, u"Angle Z")
        .Get([](CEditParams* self, void* out) {
            *static_cast<float*>(out) = static_cast<CGSpriteAnimFrame*>(self)->m_fAngleZ * kRadToDeg;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            return SetAngle(static_cast<CGSpriteAnimFrame*>(self)->m_fAngleZ, value);
        }),
    ParamRow(u"m_strMarkerID", EPT_STRING, u"Marker ID")
        .Member<&CGSpriteAnimFrame::m_strMarkerID>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // Goes through SetMarkerID so that m_blHasMarker follows the new text; storing the
            // string alone would leave the flag unchanged.
            static_cast<CGSpriteAnimFrame*>(self)->SetMarkerID(
                static_cast<const CGString*>(value)->GetText());
            return true;
        }),
    ParamRow(u"m_vMarkerPos", EPT_VEC3, u"Marker Pos").Member<&CGSpriteAnimFrame::m_vMarkerPos>(),
    OwnedSwitchRow<&CGSpriteAnimFrame::m_arrSndCmd, &CGSndCmdArray::Clear>(u"m_arrSndCmdEnable",
                                                                           u"Enable Sound Cmd"),
    OwnedObjectRow<&CGSpriteAnimFrame::m_arrSndCmd>(u"m_arrSndCmd", u"Sound Cmd"),
    ParamSectionEnd(u"__Sprite Animation"),
};
constinit const CGParamTable CGSpriteAnimFrame::s_paramTable = ParamTable(s_paramRows, nullptr);

CGSpriteAnimFrame::~CGSpriteAnimFrame() {
    Clear();
}

// Returns the frame to its defaults: no delay, unit scale, no marker, no layers and no sound
// commands, with both done flags cleared.
void CGSpriteAnimFrame::Clear() {
    m_fDelay = 0.0f;
    m_vPos = {};
    m_vScale = {1.0f, 1.0f, 1.0f};
    m_fAngleZ = 0.0f;
    m_blMarkerDone = false;
    m_blHasMarker = false;
    m_strMarkerID.Empty();
    m_vMarkerPos = {};
    m_arrLayers.ReleaseAll();
    m_arrSndCmd.Reset();
    m_blSndCmdDone = false;
}

void CGSpriteAnimFrame::SetMarkerID(const char16_t* id) {
    m_strMarkerID.Assign(id);
    // An empty ID means no marker; playback and TakeSpriteAnimationMarker test this flag, not the
    // string.
    m_blHasMarker = m_strMarkerID.GetLength() > 0;
}

// ---- Palette ----

CGSpriteGeometryPalette::CGSpriteGeometryPalette() : TSortedRefArray(&CompareGeometries) {
    SetGrowStep(8);
}

bool CGSpriteGeometryPalette::ReplaceAt(uint32_t i, CGExpSimpleGeometryR* p) {
    // Fails for a null geometry or for an index past the end, so this path never puts null into a
    // slot.
    if (!p || i >= GetCount()) return false;
    // The slot's reference to the old geometry is dropped once the new one holds the slot.
    const auto old = TRefPtr<CGExpSimpleGeometryR>::Adopt(GetAt(i));
    // The slot gets a reference of its own before old is released on return, so replacing a
    // geometry with itself does not free it first.
    SetPtrAt(i, NewRef(p));
    return true;
}

// Scans in palette order and returns the first exact match, without adding a reference. An empty
// name returns null, so a layer saved without a geometry is read back without one.
CGExpSimpleGeometryR* CGSpriteGeometryPalette::FindFirstNamed(const CGString& name) const {
    if (name.GetLength() <= 0) return nullptr;
    for (uint32_t i = 0; i < GetCount(); ++i) {
        CGExpSimpleGeometryR* geometry = GetAt(i);
        if (geometry && CompareNames(geometry->GetName(), name.GetText()) == 0) return geometry;
    }
    return nullptr;
}

// ---- Animation ----

constinit const CGParamRow CGSpriteAnimation::s_paramRows[] = {
    ParamSection(u"Sprite Animation"),
    ParamRow(u"m_strID", EPT_STRING, u"Animation ID").Member<&CGSpriteAnimation::m_strID>(),
    ParamRow(u"m_arrGeometry", EPT_ARRAY, u"Geometryes Palette").Editor(u"Array_Geometries"),
    OwnedSwitchRow<&CGSpriteAnimation::m_pArrSndPalette, &CGSoundPalette::CleanUp>(u"m_pArrSndPalette_ENABLE",
                                                                                   u"Sound Pallete Enable"),
    OwnedObjectRow<&CGSpriteAnimation::m_pArrSndPalette>(u"m_pArrSndPalette", u"Sound Pallete"),
    ParamSectionEnd(u"__Sprite Animation"),
};
constinit const CGParamTable CGSpriteAnimation::s_paramTable = ParamTable(s_paramRows, nullptr);

CGSpriteAnimation::~CGSpriteAnimation() {
    ClearSpriteAnimation(this);
}

// The palette is presented to the editor as an object array with its own editor; any other name
// falls back to the base class.
const char16_t* CGSpriteAnimation::GetParamEditorType(const char16_t* name) {
    return IsPalette(name) ? u"Array_Geometries" : CEditParams::GetParamEditorType(name);
}

int32_t CGSpriteAnimation::GetArrayElementType(const char16_t* name) {
    return IsPalette(name) ? EPT_OBJECT : CEditParams::GetArrayElementType(name);
}

int32_t CGSpriteAnimation::GetArraySize(const char16_t* name) {
    return IsPalette(name) ? static_cast<int32_t>(m_arrGeometry.GetCount()) : CEditParams::GetArraySize(name);
}

// An index inside the palette replaces that geometry. An index at or past the end inserts the
// geometry instead, at its sorted place rather than at that index, and reports success even when
// nothing was inserted.
bool CGSpriteAnimation::SetArrayElement(const char16_t* name, int32_t index, const CEditParamValue& value) {
    if (!IsPalette(name)) return CEditParams::SetArrayElement(name, index, value);
    if (index < 0) return false;
    // The object from value is adopted, so that reference is released on return; the palette keeps
    // the geometry alive through the reference that Insert or ReplaceAt takes.
    TRefPtr<CEditParams> object = TRefPtr<CEditParams>::Adopt(value.GetObject());
    // A value that is not a geometry becomes null here: ReplaceAt then fails, and past the end
    // nothing is inserted.
    auto* geometry = dynamic_cast<CGExpSimpleGeometryR*>(object.Get());
    if (static_cast<uint32_t>(index) < m_arrGeometry.GetCount())
        return m_arrGeometry.ReplaceAt(static_cast<uint32_t>(index), geometry);
    if (geometry) m_arrGeometry.Insert(geometry);
    return true;
}

bool CGSpriteAnimation::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!IsPalette(name)) return CEditParams::GetArrayElement(name, index, value);
    if (index < 0 || static_cast<uint32_t>(index) >= m_arrGeometry.GetCount()) return false;
    value.SetObject(m_arrGeometry.GetAt(static_cast<uint32_t>(index)));
    return true;
}

int32_t CGSpriteAnimation::AddArrayElement(const char16_t* name) {
    if (!IsPalette(name)) return CEditParams::AddArrayElement(name);
    TRefPtr<CGExpSimpleGeometryR> geometry = TRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR);
    // Returns -1 if Insert fails. Either way the local reference is dropped on return, leaving
    // only the palette's.
    if (!m_arrGeometry.Insert(geometry.Get())) return -1;
    return static_cast<int32_t>(m_arrGeometry.GetCount()) - 1;
}

bool CGSpriteAnimation::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!IsPalette(name)) return CEditParams::RemoveArrayElement(name, index);
    return index >= 0 && m_arrGeometry.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGSpriteAnimation::ClearArray(const char16_t* name) {
    if (!IsPalette(name)) return CEditParams::ClearArray(name);
    m_arrGeometry.ReleaseItems();
    return true;
}

// Clears the pause and cycle-done flags and restarts at the first frame, or at the last when
// playing reversed. Every frame's marker and sound are rearmed so they fire again on the next
// visit.
void CGSpriteAnimation::Rewind() {
    m_nAnimFlags &= ~(SAF_Paused | SAF_CycleDone);
    m_nCurFrame = (m_nAnimFlags & SAF_PlayReversed) ? GetFrameCount() - 1 : 0;
    for (uint32_t i = 0; i < m_arrFrames.GetCount(); ++i) {
        CGSpriteAnimFrame* frame = m_arrFrames.GetAt(i);
        frame->m_blMarkerDone = false;
        frame->m_blSndCmdDone = false;
    }
    m_fFrameTime = 0.0f;
    m_fPlayTime = 0.0f;
}

// Resets playback to its defaults (looping, opaque white, not ready) and releases the frames, the
// palette, the sound palette and the sound manager; m_strID is left as it is.
void ClearSpriteAnimation(CGSpriteAnimation* animation) {
    if (!animation) return;
    animation->m_fFrameTime = 0.0f;
    animation->m_fPlayTime = 0.0f;
    animation->m_fAlpha = 1.0f;
    animation->m_blReady = false;
    animation->m_nAnimFlags = SAF_PlayLooping;
    animation->m_nCurFrame = 0;
    animation->m_dwColor = 0xFFFFFFFFu;
    // Each frame is cleared before release, so its layers and sound commands go even if another
    // reference keeps the frame object alive.
    for (uint32_t i = 0; i < animation->m_arrFrames.GetCount(); ++i)
        animation->m_arrFrames.GetAt(i)->Clear();
    animation->m_arrFrames.ReleaseAll();
    animation->m_arrGeometry.ReleaseAll();
    // CleanUp runs before the reference is dropped, so the sound palette's content is cleared even
    // if another holder keeps the object.
    if (animation->m_pArrSndPalette) animation->m_pArrSndPalette->CleanUp();
    animation->m_pArrSndPalette.Reset();
    animation->m_pSndManager.Reset();
}

namespace {

// Copies every layer field. The geometry is the same object as in the source, which matches the
// clone's palette, since that palette holds the same geometries.
CGSpriteAnimFrameLayer* CloneLayer(const CGSpriteAnimFrameLayer* source) {
    auto* layer = new CGSpriteAnimFrameLayer;
    layer->m_vPos = source->m_vPos;
    layer->m_vScale = source->m_vScale;
    layer->m_fAngleZ = source->m_fAngleZ;
    layer->m_nVisible = source->m_nVisible;
    layer->m_fAlpha = source->m_fAlpha;
    layer->m_dwColor = source->m_dwColor;
    layer->m_pGeometry = source->m_pGeometry;
    return layer;
}

// Copies the marker and sound done flags too, so the copy stands in the same state mid-frame.
// Sound commands are deep-copied and layers are cloned one by one.
CGSpriteAnimFrame* CloneFrame(const CGSpriteAnimFrame* source) {
    auto* frame = new CGSpriteAnimFrame;
    frame->m_fDelay = source->m_fDelay;
    frame->m_vPos = source->m_vPos;
    frame->m_vScale = source->m_vScale;
    frame->m_fAngleZ = source->m_fAngleZ;
    // The flag is copied directly instead of going through SetMarkerID, so it matches the ID only
    // as far as the source's two fields do.
    frame->m_blHasMarker = source->m_blHasMarker;
    frame->m_blMarkerDone = source->m_blMarkerDone;
    frame->m_blSndCmdDone = source->m_blSndCmdDone;
    frame->m_strMarkerID.Assign(source->m_strMarkerID);
    frame->m_vMarkerPos = source->m_vMarkerPos;
    if (source->m_arrSndCmd)
        frame->m_arrSndCmd = TRefPtr<CGSndCmdArray>::Adopt(CreateSndCmdArrayCopy(source->m_arrSndCmd.Get()));
    for (uint32_t i = 0; i < source->m_arrLayers.GetCount(); ++i) {
        // Adopt holds the only reference from CloneLayer until AppendRef adds the frame's own; the
        // local reference then drops, leaving the frame as owner.
        TRefPtr<CGSpriteAnimFrameLayer> layer =
            TRefPtr<CGSpriteAnimFrameLayer>::Adopt(CloneLayer(source->m_arrLayers.GetAt(i)));
        frame->m_arrLayers.AppendRef(layer.Get());
    }
    return frame;
}

} // namespace

// Copies the playback state, shares the palette geometries and the sound manager, and deep-copies
// the frames. The ID and the sound palette are not copied, so the clone has an empty ID and plays
// frame sounds through the sound manager.
CGSpriteAnimation* CloneSpriteAnimation(CGSpriteAnimation* animation) {
    if (!animation) return nullptr;
    auto* copy = new CGSpriteAnimation;
    copy->m_fPlayTime = animation->m_fPlayTime;
    copy->m_fFrameTime = animation->m_fFrameTime;
    copy->m_nCurFrame = animation->m_nCurFrame;
    copy->m_nAnimFlags = animation->m_nAnimFlags;
    copy->m_fAlpha = animation->m_fAlpha;
    copy->m_dwColor = animation->m_dwColor;
    copy->m_blReady = animation->m_blReady;
    // Insert gives the clone its own reference to each shared geometry and keeps the name order.
    for (uint32_t i = 0; i < animation->m_arrGeometry.GetCount(); ++i)
        copy->m_arrGeometry.Insert(animation->m_arrGeometry.GetAt(i));
    for (uint32_t i = 0; i < animation->m_arrFrames.GetCount(); ++i) {
        TRefPtr<CGSpriteAnimFrame> frame =
            TRefPtr<CGSpriteAnimFrame>::Adopt(CloneFrame(animation->m_arrFrames.GetAt(i)));
        copy->m_arrFrames.AppendRef(frame.Get());
    }
    copy->m_pSndManager = animation->m_pSndManager;
    return copy;
}

const char16_t* GetSpriteAnimationID(CGSpriteAnimation* animation) {
    return animation ? animation->m_strID.GetText() : nullptr;
}

void SetSpriteAnimationID(CGSpriteAnimation* animation, const char16_t* id) {
    if (animation) animation->m_strID.Assign(id);
}

void SetSpriteAnimationAlpha(CGSpriteAnimation* animation, float alpha) {
    if (animation) animation->m_fAlpha = alpha;
}

void SetSpriteAnimationColor(CGSpriteAnimation* animation, uint32_t argb) {
    if (animation) animation->m_dwColor = argb;
}

// Does nothing without a sound palette; frame sounds played through the sound manager are not
// paused here.
void PauseSpriteAnimationSounds(CGSpriteAnimation* animation) {
    if (animation && animation->m_pArrSndPalette) animation->m_pArrSndPalette->PauseAll();
}

void ResumeSpriteAnimationSounds(CGSpriteAnimation* animation) {
    if (animation && animation->m_pArrSndPalette) animation->m_pArrSndPalette->ResumeAll();
}

// ---- Device resources ----

void SpriteAnimationCreateResources(CGSpriteAnimation* animation, CGERenderer* renderer) {
    // Rebuilds every palette geometry for this renderer, then marks the animation ready, which
    // DrawSpriteAnimation requires before it draws anything.
    if (!animation) return;
    for (uint32_t i = 0; i < animation->m_arrGeometry.GetCount(); ++i)
        animation->m_arrGeometry.GetAt(i)->Rebuild(renderer);
    animation->m_blReady = true;
}

void SpriteAnimationOnRecreateResources(CGSpriteAnimation* animation, CGERenderer* renderer, int32_t kind) {
    if (!animation) return;
    for (uint32_t i = 0; i < animation->m_arrGeometry.GetCount(); ++i)
        animation->m_arrGeometry.GetAt(i)->OnCreateResources(renderer, kind);
    animation->m_blReady = true;
}

// Ready goes false first, so DrawSpriteAnimation skips the animation until a create or recreate
// call sets the flag again.
void SpriteAnimationOnFreeResources(CGSpriteAnimation* animation, CGERenderer* renderer, int32_t kind) {
    if (!animation) return;
    animation->m_blReady = false;
    for (uint32_t i = 0; i < animation->m_arrGeometry.GetCount(); ++i)
        animation->m_arrGeometry.GetAt(i)->OnReleaseResources(renderer, kind);
}

void SetSpriteAnimationFiltered(CGSpriteAnimation* animation, bool filtered) {
    if (!animation) return;
    // Walks from the last entry down. Because i-- > 0 tests before it decrements, an empty palette
    // runs zero times and index 0 is still visited.
    for (uint32_t i = animation->m_arrGeometry.GetCount(); i-- > 0;)
        animation->m_arrGeometry.GetAt(i)->SetFiltered(filtered);
}

// ---- Records ----

namespace {

// Which fields a frame or layer record carries: the full record by version, or the data stream of
// the two-stream form (every field, behind a record version word).
struct SRecordForm {
    int32_t nVersion = kNewestVersion;
    bool blSplit = false;
    // Has(v) tells whether a field added in record version v is present; split data carries every
    // field. For example, a version-3 record has the marker (2) and the flags (3) but no layer
    // alpha (4), sound commands (6) or marker position (7).
    bool Has(int32_t version) const { return blSplit || nVersion >= version; }
};

// Reads the counted geometries and inserts each one into the sorted palette. ReadCount is given
// the smallest size a geometry record can take.
bool ReadGeometries(CGRecordReader& r, CGFile& file, CGSpriteAnimation* animation, CGERenderer* renderer,
                    bool createNow) {
    const int32_t count = r.ReadCount(kMinGeometryBytes);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // A geometry that fails to read, or fails to become a render geometry, fails the whole
        // palette; createNow is passed on to CreateRenderGeometry.
        TRefPtr<CGExpGeometry> data = TRefPtr<CGExpGeometry>::Adopt(ReadExpGeometry(&file));
        TRefPtr<CGExpSimpleGeometryR> geometry;
        if (data)
            geometry =
                TRefPtr<CGExpSimpleGeometryR>::Adopt(CreateRenderGeometry(data.Get(), renderer, createNow));
        if (!geometry) {
            r.Fail(u"palette geometry");
            return false;
        }
        // The palette is kept in name order, not file order, so layers find their geometries by
        // name only.
        animation->m_arrGeometry.Insert(geometry.Get());
    }
    return r.Ok();
}

bool ReadLayer(CGRecordReader& r, const SRecordForm& form, CGSpriteAnimation* animation,
               CGSpriteAnimFrame* frame) {
    // The split form puts a version word before each layer; it is read and skipped.
    if (form.blSplit) r.ReadInt32(); // layer record version
    TRefPtr<CGSpriteAnimFrameLayer> layer =
        TRefPtr<CGSpriteAnimFrameLayer>::Adopt(new CGSpriteAnimFrameLayer);
    layer->m_vPos = r.ReadVec3();
    layer->m_vScale = r.ReadVec3();
    layer->m_fAngleZ = r.ReadFloat();
    layer->m_nVisible = r.ReadInt32();
    // Records older than version 4 have no alpha, and those older than 5 have no colour; the new
    // layer's defaults stand in those cases.
    if (form.Has(4)) layer->m_fAlpha = r.ReadFloat();
    if (form.Has(5)) layer->m_dwColor = r.ReadUInt32();
    CGString name;
    r.ReadString(name);
    if (!r.Ok()) return false;
    // The layer points at the first palette geometry with this name, or at none. This needs the
    // palette to be read before the frames, which both loaders do.
    layer->m_pGeometry.Reset(animation->m_arrGeometry.FindFirstNamed(name));
    return frame->m_arrLayers.AppendRef(layer.Get());
}

bool ReadFrame(CGRecordReader& r, CGFile& file, const SRecordForm& form, CGSpriteAnimation* animation) {
    if (form.blSplit) r.ReadInt32(); // frame record version
    TRefPtr<CGSpriteAnimFrame> frame = TRefPtr<CGSpriteAnimFrame>::Adopt(new CGSpriteAnimFrame);
    frame->m_fDelay = r.ReadFloat();
    frame->m_vPos = r.ReadVec3();
    frame->m_vScale = r.ReadVec3();
    frame->m_fAngleZ = r.ReadFloat();
    if (form.Has(2)) {
        CGString marker;
        r.ReadString(marker);
        frame->SetMarkerID(marker.GetText());
    }
    // Ok is tested after the flag so that sound commands are not loaded from a failed stream. The
    // commands are read straight from file, right after the flag.
    if (form.Has(6) && r.ReadBool32() && r.Ok()) {
        frame->m_arrSndCmd = TRefPtr<CGSndCmdArray>::Adopt(new CGSndCmdArray);
        if (!frame->m_arrSndCmd->Load(file)) r.Fail(u"frame sound commands");
    }
    if (form.Has(7)) frame->m_vMarkerPos = r.ReadVec3();
    // A layer that fails marks the reader failed, which ends the loop at the next Ok test.
    const int32_t layers = r.ReadCount(kMinLayerBytes);
    for (int32_t i = 0; i < layers && r.Ok(); ++i)
        if (!ReadLayer(r, form, animation, frame.Get())) r.Fail(u"layer");
    // A frame with any failed field is dropped, not appended.
    if (!r.Ok()) return false;
    return animation->m_arrFrames.AppendRef(frame.Get());
}

bool ReadFrames(CGRecordReader& r, CGFile& file, const SRecordForm& form, CGSpriteAnimation* animation) {
    const int32_t count = r.ReadCount(kMinFrameBytes);
    // Grows the frame array once for the whole count, on top of any frames already present.
    if (count > 0)
        animation->m_arrFrames.Reserve(animation->m_arrFrames.GetCount() + static_cast<uint32_t>(count));
    for (int32_t i = 0; i < count && r.Ok(); ++i)
        if (!ReadFrame(r, file, form, animation)) r.Fail(u"frame");
    return r.Ok();
}

bool ReadSoundPalette(CGRecordReader& r, CGFile& file, CGSpriteAnimation* animation, CGSndManager* manager) {
    // A false flag means the record has no sound palette and returns true, leaving any existing
    // one. A failed read of the flag returns false.
    if (!r.ReadBool32() || !r.Ok()) return r.Ok();
    // An existing sound palette is reused and loaded into.
    if (!animation->m_pArrSndPalette)
        animation->m_pArrSndPalette = TRefPtr<CGSoundPalette>::Adopt(new CGSoundPalette);
    if (!animation->m_pArrSndPalette->Load(file, manager)) r.Fail(u"sound palette");
    return r.Ok();
}

void WriteLayer(CGRecordWriter& w, const SRecordForm& form, const CGSpriteAnimFrameLayer* layer) {
    // The split form writes layer record version 1 before each layer; this is the word ReadLayer
    // skips. Alpha and colour are always written.
    if (form.blSplit) w.WriteInt32(1);
    w.WriteVec3(layer->m_vPos);
    w.WriteVec3(layer->m_vScale);
    w.WriteFloat(layer->m_fAngleZ);
    w.WriteInt32(layer->m_nVisible);
    w.WriteFloat(layer->m_fAlpha);
    w.WriteUInt32(layer->m_dwColor);
    CGString name;
    // A layer with no geometry is saved with an empty name, which FindFirstNamed maps back to no
    // geometry.
    if (layer->m_pGeometry) name.Assign(layer->m_pGeometry->GetName());
    w.WriteString(name);
}

bool WriteFrames(CGRecordWriter& w, CGFile& file, const SRecordForm& form, CGSpriteAnimation* animation) {
    w.WriteInt32(animation->GetFrameCount());
    for (uint32_t i = 0; i < animation->m_arrFrames.GetCount() && w.Ok(); ++i) {
        const CGSpriteAnimFrame* frame = animation->m_arrFrames.GetAt(i);
        if (form.blSplit) w.WriteInt32(1);
        // Fields follow the version-7 order that ReadFrame reads: delay, position, scale, angle,
        // marker, sound flag and commands, marker position, layer count, layers.
        w.WriteFloat(frame->m_fDelay);
        w.WriteVec3(frame->m_vPos);
        w.WriteVec3(frame->m_vScale);
        w.WriteFloat(frame->m_fAngleZ);
        w.WriteString(frame->m_strMarkerID);
        w.WriteBool32(static_cast<bool>(frame->m_arrSndCmd));
        // Sound commands are written straight to file between the flag and the marker position,
        // matching ReadFrame; a failed save ends the write at once.
        if (frame->m_arrSndCmd && w.Ok() && !frame->m_arrSndCmd->Save(file)) return false;
        w.WriteVec3(frame->m_vMarkerPos);
        w.WriteInt32(static_cast<int32_t>(frame->m_arrLayers.GetCount()));
        for (uint32_t j = 0; j < frame->m_arrLayers.GetCount(); ++j)
            WriteLayer(w, form, frame->m_arrLayers.GetAt(j));
    }
    return w.Ok();
}

bool WriteGeometries(CGRecordWriter& w, CGFile& file, CGSpriteAnimation* animation) {
    w.WriteInt32(static_cast<int32_t>(animation->m_arrGeometry.GetCount()));
    // Each geometry writes itself to file, in palette (name) order.
    for (uint32_t i = 0; i < animation->m_arrGeometry.GetCount() && w.Ok(); ++i)
        if (!animation->m_arrGeometry.GetAt(i)->SaveAsData(&file)) return false;
    return w.Ok();
}

bool WriteSoundPalette(CGRecordWriter& w, CGFile& file, CGSpriteAnimation* animation) {
    // A presence flag comes first, then the palette itself only when there is one.
    w.WriteBool32(static_cast<bool>(animation->m_pArrSndPalette));
    if (animation->m_pArrSndPalette && w.Ok()) return animation->m_pArrSndPalette->Save(file);
    return w.Ok();
}

// Logs with the animation's ID, then clears the animation, so a failed load never leaves a
// half-read animation. Always returns false, so callers can return its result directly.
bool FailLoad(CGSpriteAnimation* animation, const char16_t* method) {
    WriteLog(u"%s: the sprite animation \"%s\" does not read; it is left empty", method,
             animation->m_strID.GetText());
    ClearSpriteAnimation(animation);
    return false;
}

} // namespace

bool LoadSpriteAnimation(CGSpriteAnimation* animation, CGFile& file, CGERenderer* renderer,
                         CGSndManager* sndManager, bool createNow) {
    if (!animation) return false;
    // The sound manager is kept for frames whose sounds play without a sound palette.
    animation->m_pSndManager.Reset(sndManager);
    // Ready is set before reading; a failed load clears it again through FailLoad.
    animation->m_blReady = true;
    CGRecordReader r(file, u"LoadSpriteAnimation");
    SRecordForm form;
    // Versions below 1 fail the load.
    form.nVersion = r.ReadVersion(kNewestVersion);
    if (r.Ok() && form.nVersion < 1) r.Fail(u"version");
    r.ReadString(animation->m_strID);
    // Each step runs only while the reader is fine; the first failure skips the rest and ends in
    // FailLoad.
    if (r.Ok()) ReadGeometries(r, file, animation, renderer, createNow);
    // Flags exist from version 3 on; older records leave the animation's current flags.
    if (form.Has(3)) animation->m_nAnimFlags = r.ReadInt32();
    if (r.Ok()) ReadFrames(r, file, form, animation);
    // Records before version 6 have no sound palette.
    if (r.Ok() && form.Has(6)) ReadSoundPalette(r, file, animation, sndManager);
    // Returns true on success; otherwise FailLoad logs, clears the animation and returns false.
    return r.Ok() || FailLoad(animation, u"LoadSpriteAnimation");
}

bool SaveSpriteAnimation(CGFile& file, CGSpriteAnimation* animation) {
    if (!animation) return false;
    CGRecordWriter w(file, u"SaveSpriteAnimation");
    const SRecordForm form;
    // The newest version is always written, so every optional field follows in the order
    // LoadSpriteAnimation reads.
    w.WriteInt32(kNewestVersion);
    w.WriteString(animation->m_strID);
    if (!WriteGeometries(w, file, animation)) return false;
    w.WriteInt32(animation->m_nAnimFlags);
    return WriteFrames(w, file, form, animation) && WriteSoundPalette(w, file, animation);
}

// Writes a header (version word 1, ID, flags) and a data stream (palette, frames, sound palette).
// Either file may be null so that only the other part is written, but not both.
bool SaveSpriteAnimationSplit(CGSpriteAnimation* animation, CGFile* header, CGFile* data) {
    if (!animation || (!header && !data)) return false;
    if (header) {
        CGRecordWriter w(*header, u"SaveSpriteAnimationSplit");
        w.WriteInt32(1);
        w.WriteString(animation->m_strID);
        w.WriteInt32(animation->m_nAnimFlags);
        if (!w.Ok()) return false;
    }
    if (data) {
        CGRecordWriter w(*data, u"SaveSpriteAnimationSplit");
        SRecordForm form;
        form.blSplit = true;
        if (!WriteGeometries(w, *data, animation) || !WriteFrames(w, *data, form, animation) ||
            !WriteSoundPalette(w, *data, animation))
            return false;
    }
    return true;
}

bool LoadSpriteAnimationSplit(CGFile* header, CGSpriteAnimation* animation, CGFile* data,
                              CGERenderer* renderer, CGSndManager* sndManager, bool createNow) {
    if (!animation || (!header && !data)) return false;
    if (header) {
        CGRecordReader r(*header, u"LoadSpriteAnimationSplit");
        // The header version is read but not checked.
        r.ReadInt32(); // header version, not checked
        r.ReadString(animation->m_strID);
        const int32_t flags = r.ReadInt32();
        if (!r.Ok()) return FailLoad(animation, u"LoadSpriteAnimationSplit");
        // Flags and readiness are stored only after the whole header has read without failure.
        animation->m_nAnimFlags = flags;
        animation->m_blReady = true;
    }
    if (data) {
        CGRecordReader r(*data, u"LoadSpriteAnimationSplit");
        SRecordForm form;
        form.blSplit = true;
        // The data stream has no version word of its own; every field is present, with each frame
        // and layer behind its own version word.
        if (!ReadGeometries(r, *data, animation, renderer, createNow) ||
            !ReadFrames(r, *data, form, animation) || !ReadSoundPalette(r, *data, animation, sndManager))
            return FailLoad(animation, u"LoadSpriteAnimationSplit");
    }
    return true;
}

// Loads with no sound manager and with device resources created at once. Returns an animation
// whose single reference belongs to the caller, or null on any failure.
CGSpriteAnimation* LoadSpriteAnimationFile(const char16_t* name, CGERenderer* renderer) {
    if (!name || !renderer) return nullptr;
    CGDiskFile file(0);
    if (!file.Open(name, GENERIC_READ, true)) return nullptr;
    TRefPtr<CGSpriteAnimation> animation = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation);
    const bool loaded = LoadSpriteAnimation(animation.Get(), file, renderer, nullptr, true);
    file.Close();
    if (!loaded) {
        WriteLog(u"LoadSpriteAnimationFile: \"%s\" does not read", name);
        return nullptr;
    }
    return animation.Detach();
}

// ---- Playback ----

bool UpdateSpriteAnimation(CGSpriteAnimation* animation, float dt, SpriteMarkerFunc callback, void* owner) {
    // A paused animation does not advance and reports no marker.
    if (!animation || (animation->m_nAnimFlags & SAF_Paused)) return false;
    // This reference keeps the animation alive if a marker callback drops the last other
    // reference.
    TRefPtr<CGSpriteAnimation> hold(animation);
    animation->m_fFrameTime += dt;
    animation->m_fPlayTime += dt;
    bool result = false;
    int32_t addFlags = 0;
    // A play whose delays are all 0 or less would never leave the loop: one cycle of frame changes
    // per step at most.
    int32_t changesLeft = animation->GetFrameCount();
    // Each pass handles the current frame: it fires the frame's marker and sounds, and moves on if
    // the frame time has reached the frame's delay. For example, with delays of 0.1 and a frame
    // time of 0.25, frames 0 and 1 are passed and 0.05 remains on frame 2.
    for (;;) {
        const int32_t count = animation->GetFrameCount();
        TRefPtr<CGSpriteAnimFrame> frame(animation->PeekFrame(animation->m_nCurFrame));
        if (!frame) break;
        // The marker is reported on every update while its frame shows, until
        // TakeSpriteAnimationMarker marks it done; true tells the caller a marker is pending.
        if (frame->m_blHasMarker && !frame->m_blMarkerDone) {
            result = true;
            if (callback) callback(owner);
        }
        // Sounds play once per visit: through the animation's sound palette when it has one,
        // otherwise through its sound manager.
        if (frame->m_arrSndCmd && !frame->m_blSndCmdDone) {
            if (animation->m_pArrSndPalette)
                frame->m_arrSndCmd->ExecuteOnPalette(animation->m_pArrSndPalette.Get());
            else
                frame->m_arrSndCmd->ExecuteOnManager(animation->m_pSndManager.Get());
            frame->m_blSndCmdDone = true;
        }
        // changesLeft limits the frame changes in one call to the frame count, so a run of zero
        // delays moves at most one full cycle per update.
        if (frame->m_fDelay > animation->m_fFrameTime || changesLeft-- <= 0) break;
        // Leaving a frame rearms its marker and sounds for the next visit.
        frame->m_blMarkerDone = false;
        frame->m_blSndCmdDone = false;
        animation->m_fFrameTime -= frame->m_fDelay;
        const bool looping = (animation->m_nAnimFlags & SAF_PlayLooping) != 0;
        const bool reversed = (animation->m_nAnimFlags & SAF_PlayReversed) != 0;
        const int32_t next = animation->m_nCurFrame + (reversed ? -1 : 1);
        // past means the step ran off the end, or off the start when reversed.
        const bool past = reversed ? next < 0 : next >= count;
        if (!past) {
            animation->m_nCurFrame = next;
            // A move within a looping cycle clears cycle-done, both the stored flag and the one
            // gathered in this call, so CycleDone stays set only while the animation sits on the
            // frame it wrapped to.
            if (looping) {
                animation->m_nAnimFlags &= ~SAF_CycleDone;
                addFlags &= ~SAF_CycleDone;
            }
            continue;
        }
        // A non-looping play stops on its last frame (the first when reversed), pauses itself and
        // flags the cycle done; Rewind clears both flags.
        if (!looping) {
            animation->m_nCurFrame = reversed ? 0 : count - 1;
            addFlags |= SAF_Paused | SAF_CycleDone;
            break;
        }
        // A looping play wraps to the other end and restarts the play time, and the loop goes on
        // in case the remaining time covers more frames.
        animation->m_nCurFrame = reversed ? count - 1 : 0;
        animation->m_fPlayTime = 0.0f;
        addFlags |= SAF_CycleDone;
    }
    // Flags gathered during the call are added only now, after any clearing the loop did.
    animation->m_nAnimFlags |= addFlags;
    return result;
}

// Hands over the current frame's marker and marks it done, so that Update stops reporting it until
// the frame is left and revisited. The position is the frame position plus the marker offset,
// without frame scale or angle; for example, (10,0,0) plus (2,3,0) gives (12,3,0).
const char16_t* TakeSpriteAnimationMarker(CGSpriteAnimation* animation, CGVec3* pos) {
    CGSpriteAnimFrame* frame = animation ? animation->PeekFrame(animation->m_nCurFrame) : nullptr;
    if (!frame || !frame->m_blHasMarker) return nullptr;
    frame->m_blMarkerDone = true;
    if (pos) {
        pos->x = frame->m_vPos.x + frame->m_vMarkerPos.x;
        pos->y = frame->m_vPos.y + frame->m_vMarkerPos.y;
        pos->z = frame->m_vPos.z + frame->m_vMarkerPos.z;
    }
    return frame->m_strMarkerID.GetText();
}

const char16_t* GetSpriteAnimFrameMarkerID(CGSpriteAnimation* animation, int32_t index) {
    CGSpriteAnimFrame* frame = animation ? animation->PeekFrame(index) : nullptr;
    return frame && frame->m_blHasMarker ? frame->m_strMarkerID.GetText() : nullptr;
}

bool DrawSpriteAnimation(CGSpriteAnimation* animation, CGERenderer* renderer) {
    // Nothing is drawn before resources are created, nor when the current index has no frame.
    if (!animation || !animation->m_blReady || !renderer) return false;
    TRefPtr<CGSpriteAnimFrame> frame(animation->PeekFrame(animation->m_nCurFrame));
    if (!frame) return false;
    CGMatrix frameMatrix;
    // The frame transform is combined with the world matrix read before the push. Each layer then
    // sets the world matrix to its own transform combined with that base, and the pop restores the
    // caller's matrix.
    MakeTransform(frameMatrix, frame->m_vPos, frame->m_vScale, frame->m_fAngleZ);
    const CGMatrix world = renderer->GetWorldMatrix();
    renderer->PushWorldMatrix();
    CGMatrix base;
    frameMatrix.MultiplyTo(base, world);
    // The animation colour tints every layer by multiplying channel by channel; for example, a
    // white layer under an animation colour with alpha 0.5 gets alpha 0.5.
    const CGColor tint = ARGBToColor4f(animation->m_dwColor);
    for (uint32_t i = 0; i < frame->m_arrLayers.GetCount(); ++i) {
        CGSpriteAnimFrameLayer* layer = frame->m_arrLayers.GetAt(i);
        // Layers with no geometry, or with m_nVisible of zero or less, are skipped.
        if (!layer->m_pGeometry || layer->m_nVisible <= 0) continue;
        CGMatrix layerMatrix;
        MakeTransform(layerMatrix, layer->m_vPos, layer->m_vScale, layer->m_fAngleZ);
        CGMatrix full;
        layerMatrix.MultiplyTo(full, base);
        CGColor colour = ARGBToColor4f(layer->m_dwColor);
        colour.r *= tint.r;
        colour.g *= tint.g;
        colour.b *= tint.b;
        colour.a *= tint.a;
        renderer->SetWorldMatrix(full);
        // The alphas multiply: a layer alpha of 0.5 under an animation alpha of 0.5 renders at
        // 0.25.
        layer->m_pGeometry->RenderTinted(renderer, Color4fToARGB(colour),
                                         layer->m_fAlpha * animation->m_fAlpha);
    }
    renderer->PopWorldMatrix();
    return true;
}

namespace {

// Unites the bounds of every layer geometry across all frames, not only the current one, and
// ignores visibility. When m is given, the bounds are taken through it. Returns false when no
// layer of any frame has a geometry.
bool AnimationRect(CGRect& out, CGSpriteAnimation* animation, const CGMatrix* m) {
    if (!animation) return false;
    CGRect bounds;
    bool any = false;
    for (uint32_t i = 0; i < animation->m_arrFrames.GetCount(); ++i) {
        const CGSpriteAnimFrame* frame = animation->m_arrFrames.GetAt(i);
        CGRect frameBounds;
        bool frameAny = false;
        for (uint32_t j = 0; j < frame->m_arrLayers.GetCount(); ++j) {
            CGExpSimpleGeometryR* geometry = frame->m_arrLayers.GetAt(j)->m_pGeometry.Get();
            if (!geometry) continue;
            CGRect rect;
            if (m)
                geometry->GetBoundingRectUnder(rect, *m);
            else
                geometry->GetBoundingRect(rect);
            UniteRect(frameBounds, frameAny, rect);
        }
        if (frameAny) UniteRect(bounds, any, frameBounds);
    }
    if (!any) return false;
    out = bounds;
    return true;
}

} // namespace

bool GetSpriteAnimationRect(CGRect& out, CGSpriteAnimation* animation) {
    return AnimationRect(out, animation, nullptr);
}

bool GetSpriteAnimationRectTransformed(CGRect& out, CGSpriteAnimation* animation, const CGMatrix& m) {
    return AnimationRect(out, animation, &m);
}

// Tests only the visible layers of the current frame, in layer order, and stops at the first hit;
// depth is filled in by that layer's HitTestUnder.
bool HitTestSpriteAnimation(CGSpriteAnimation* animation, float x, float y, float& depth, const CGMatrix& m) {
    CGSpriteAnimFrame* frame = animation ? animation->PeekFrame(animation->m_nCurFrame) : nullptr;
    if (!frame) return false;
    for (uint32_t i = 0; i < frame->m_arrLayers.GetCount(); ++i) {
        CGSpriteAnimFrameLayer* layer = frame->m_arrLayers.GetAt(i);
        if (layer->m_nVisible <= 0 || !layer->m_pGeometry) continue;
        if (layer->m_pGeometry->HitTestUnder(x, y, &depth, m)) return true;
    }
    return false;
}

// ---- Running animations ----

bool AddRunningSpriteAnimation(CGSpriteAnimation* animation, CGRunningSpriteAnimList& list, const CGVec3& pos,
                               int32_t plays) {
    if (!animation) return false;
    auto* record = new CGRunningSpriteAnim;
    record->vPos = pos;
    // The animation is referenced, not cloned.
    record->pAnimation.Reset(animation);
    record->nPlaysLeft = plays;
    if (list.AddPointer(record)) return true;
    delete record;
    return false;
}

void UpdateRunningSpriteAnimations(CGRunningSpriteAnimList& list, float dt) {
    // Walks from the end, so DeleteAt never disturbs the entries still to be visited.
    for (uint32_t i = list.GetCount(); i-- > 0;) {
        CGRunningSpriteAnim* record = list.GetAt(i);
        if (!record) continue;
        // A record whose count has reached zero is removed before it updates, so a record added
        // with 0 plays goes on the next update without playing.
        if (record->nPlaysLeft == 0) {
            list.DeleteAt(i);
            continue;
        }
        UpdateSpriteAnimation(record->pAnimation.Get(), dt, nullptr, nullptr);
        // Each update that ends with CycleDone set uses one play. A non-looping animation keeps
        // that flag while paused, so every later update takes another play. A negative count keeps
        // decreasing and does not reach zero here.
        if ((record->pAnimation->m_nAnimFlags & SAF_CycleDone) && --record->nPlaysLeft == 0) list.DeleteAt(i);
    }
}

void DrawRunningSpriteAnimations(CGRunningSpriteAnimList& list, CGERenderer* renderer) {
    if (!renderer) return;
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        CGRunningSpriteAnim* record = list.GetAt(i);
        renderer->PushWorldMatrix();
        // Translation only: the position goes into the matrix's translation entries 12 to 14 and
        // is applied under the caller's world matrix.
        CGMatrix shift = kIdentityMatrix;
        shift.m[12] = record->vPos.x;
        shift.m[13] = record->vPos.y;
        shift.m[14] = record->vPos.z;
        renderer->MultiplyWorldMatrix(shift);
        DrawSpriteAnimation(record->pAnimation.Get(), renderer);
        renderer->PopWorldMatrix();
    }
}

void CreateRunningSpriteAnimationResources(CGRunningSpriteAnimList& list, CGERenderer* renderer) {
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        SpriteAnimationCreateResources(list.GetAt(i)->pAnimation.Get(), renderer);
}

void RecreateRunningSpriteAnimationResources(CGRunningSpriteAnimList& list, CGERenderer* renderer,
                                             int32_t kind) {
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        SpriteAnimationOnRecreateResources(list.GetAt(i)->pAnimation.Get(), renderer, kind);
}

void FreeRunningSpriteAnimationResources(CGRunningSpriteAnimList& list, CGERenderer* renderer, int32_t kind) {
    for (uint32_t i = 0; i < list.GetCount(); ++i)
        SpriteAnimationOnFreeResources(list.GetAt(i)->pAnimation.Get(), renderer, kind);
}

bool RemoveRunningSpriteAnimation(int32_t index, CGRunningSpriteAnimList& list) {
    return index >= 0 && list.DeleteAt(static_cast<uint32_t>(index));
}

void ClearRunningSpriteAnimations(CGRunningSpriteAnimList& list) {
    list.DeleteAll();
}

} // namespace DI20
