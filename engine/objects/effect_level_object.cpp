// The effect level object.
#include "engine/objects/effect_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/effects/effect_event.h"
#include "engine/events/event_kinds.h"
#include "engine/media/snd_manager.h"
#include "engine/objects/angle_param.h"
#include "engine/objects/frame_variable.h"
#include "engine/objects/text_draw.h"
#include "engine/render/renderer.h"

#include <utility>

namespace DI20 {

namespace {

// Version that Save writes. Load reads it and ignores it.
constexpr int32_t kEffectObjectVersion = 1;
// Name of the effect property row. The object-kind queries answer only for this name.
constexpr const char16_t* kEffectName = u"m_pEffect";
// Number of effect kinds offered for the effect row. Indices 0 to 3 go through MapEffectTypeIndex
// and GetEffectTypeName.
constexpr int32_t kEffectKindCount = 4;

} // namespace

CGEffectLevelObject::CGEffectLevelObject() {
    m_nCLSID = EGLevObjCLSID_Effect;
    m_strID.Assign(u"effect_");
    // Adds to the base flags. WantTU asks for time updates, which OnTimeUpdate uses to advance the
    // effect.
    m_nFlags |= EGLevObjFlags_Visible | EGLevObjFlags_WantTU;
    m_nAvailableFlags = EGLevObjFlags_WantTU | EGLevObjFlags_Enable | EGLevObjFlags_Visible;
}

CGEffectLevelObject::~CGEffectLevelObject() {
    // Unbinds the effect's callback before the object goes away, so the effect keeps no pointer to
    // freed memory.
    DropEffect();
    m_pRenderer = nullptr;
    m_pSndManager = nullptr;
}

void CGEffectLevelObject::DropEffect() {
    if (!m_pEffect) return;
    // The effect holds this object without a reference: unbind before letting it go.
    CGEffect::SetExtVarCallback(m_pEffect, nullptr, nullptr);
    // The effect is cleared before the reference is released, even if other holders keep it alive.
    m_pEffect->Clear();
    m_pEffect = nullptr;
}

void CGEffectLevelObject::SetEffect(CGEffect* effect) {
    // Holding the new effect first keeps it alive when it is the current one, because DropEffect
    // releases the current reference. Passing the current effect therefore binds the same object
    // again, but only after DropEffect has cleared it.
    TRefPtr<CGEffect> held(effect); // it may be the effect being dropped
    DropEffect();
    m_pEffect = std::move(held);
    if (!m_pEffect) return;
    // This object is passed as the callback context. OnExtVarChanged casts it back to reach this
    // object.
    CGEffect::SetExtVarCallback(m_pEffect, &CGEffectLevelObject::OnExtVarChanged, this);
    m_pEffect->SetExternalHandler(this);
}

void CGEffectLevelObject::CleanUp() {
    DropEffect();
    m_pRenderer = nullptr;
    m_pSndManager = nullptr;
    ResetPlacement();
    m_strID.Empty();
    CGLevelObject::CleanUp();
}

void CGEffectLevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    // Without an effect the services are not stored either. Load therefore calls this only after
    // SetEffect.
    if (!m_pEffect) return;
    m_pRenderer.Reset(renderer);
    m_pSndManager.Reset(sound);
    m_pEffect->SetContexts(renderer, sound);
}

// ---- The effect's logic ----

void CGEffectLevelObject::OnExtVarChanged(const char16_t* name, void* context, bool value) {
    auto* self = static_cast<CGEffectLevelObject*>(context);
    // A null context or an empty variable name is ignored.
    if (!self || !name || !name[0]) return;
    CGString full;
    // Builds "<object variable name>.OnExtVarChanged.<name>" and sets that frame variable to the
    // value the effect reports.
    BuildObjectVarName(self, u".OnExtVarChanged.", full);
    full.Append(name);
    SetOwnFrameVariable(self, full, value);
}

void CGEffectLevelObject::OnEffectEvent(CGEffect* effect, CGEffectEvent* event) {
    (void)effect;
    // Only the complete command sets the ".OnComplete" variable. Every other effect event is left
    // unprocessed.
    if (!event || event->GetEventID() != EEV_CMD) return;
    if (static_cast<CGCmdEffectEvent*>(event)->GetCmdID() != ECMD_COMPLETE) return;
    CGString name;
    BuildObjectVarName(this, u".OnComplete", name);
    SetOwnFrameVariable(this, name, true);
    event->SetProcessed(true);
}

bool CGEffectLevelObject::GetOutputVarNames(CGStringArray& names) {
    CGLevelObject::GetOutputVarNames(names);
    if (m_pEffect) {
        CGString name;
        BuildObjectVarName(this, u".OnComplete", name);
        AppendVarName(names, name);
        // Adds one output name for each logic variable flagged external, which matches the names
        // that OnExtVarChanged sets. The result is true when any name was listed, base names
        // included.
        CGEffectLogicVarArray& variables = m_pEffect->GetLogicVars();
        for (uint32_t i = 0; i < variables.GetCount(); ++i) {
            CGBasicEffectLogicVariable* variable = variables.GetAt(i);
            if (!variable || !(variable->GetFlags() & ELVF_EXTERNAL)) continue;
            BuildObjectVarName(this, u".OnExtVarChanged.", name);
            name.Append(variable->GetName());
            AppendVarName(names, name);
        }
    }
    return names.GetCount() > 0;
}

// ---- Events ----

void CGEffectLevelObject::SetPaused(bool paused) {
    const uint32_t flags = m_pEffect->GetFlags();
    // Only the pause flag changes. The effect's other flags are written back as they were.
    m_pEffect->SetFlags(paused ? (flags | EFF_PAUSED) : (flags & ~EFF_PAUSED));
}

bool CGEffectLevelObject::HandleEvent(CGEvent* event) {
    if (!event) return false;
    if (event->GetEventID() != EGLEID_AnimationEvent) return CGLevelObject::HandleEvent(event);
    if (!m_pEffect) return false;
    // The extra reference keeps the effect alive if a handler replaces it during Reset.
    TRefPtr<CGEffect> effect(m_pEffect); // a handler of the effect may replace it
    switch (static_cast<CGAnimationEvent*>(event)->m_nCmdID) {
        case GAnim_Cmd_Play:
            SetPaused(false);
            break;
        case GAnim_Cmd_Stop:
            effect->Reset();
            SetPaused(true);
            break;
        case GAnim_Cmd_Pause:
            SetPaused(true);
            break;
        case GAnim_Cmd_Reset:
            effect->Reset();
            break;
        case GAnim_Cmd_ResetAndPlay:
            effect->Reset();
            SetPaused(false);
            break;
        case GAnim_Cmd_PlayAndSetVisible:
            SetPaused(false);
            ChangeFlags(EGLevObjFlags_Visible, 0);
            break;
        case GAnim_Cmd_StopAndSetInvisible:
            effect->Reset();
            SetPaused(true);
            ChangeFlags(0, EGLevObjFlags_Visible);
            break;
        default:
            return false; // Reverse, Forward and the particle commands go on to other handlers
    }
    event->SetProcessed(true);
    return true;
}

// ---- Time, drawing and place ----

int32_t CGEffectLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt);
    // A non-zero result from the base returns before the effect advances.
    if (done != 0) return done;
    // An effect that is not drawable does not advance, so its time stands still while it is
    // hidden.
    if (!m_pEffect || !IsDrawable()) return 0;
    if (m_pEffect->IsAlive() && !(m_pEffect->GetFlags() & EFF_PAUSED)) {
        // The reference is held across Update in case the effect is replaced during the update.
        TRefPtr<CGEffect> effect(m_pEffect);
        effect->Update(dt);
    }
    return 0;
}

void CGEffectLevelObject::BuildWorldMatrix(CGMatrix& out) {
    // The pulse scales all three axes alike. Scale (2, 1, 1) with pulse 1.5 becomes (3, 1.5, 1.5).
    const float p = m_fPulseScale;
    BuildPosScaleAngleMatrix(out, m_vPos, CGVec3{m_vScale.x * p, m_vScale.y * p, m_vScale.z * p}, m_fAngleZ);
}

void CGEffectLevelObject::GetWorldTransform(CGMatrix& out) {
    CGMatrix local;
    BuildWorldMatrix(local);
    ComposeWorldTransform(local, out);
}

bool CGEffectLevelObject::Render(CGERenderer* renderer) {
    if (!m_pEffect || !renderer) return false;
    CGMatrix local;
    BuildWorldMatrix(local);
    // Vibration is added only for drawing. GetWorldTransform leaves it out.
    AddVibration(local, m_fVibroTime);
    const CGWorldMatrixScope world(renderer, local);
    // Render calls no draw on the effect. It sets the world matrix for the scope's lifetime and
    // the forced alpha, then reports whether the effect can draw.
    m_pEffect->SetForcedAlpha(GetAlpha());
    return m_pEffect->IsDrawable();
}

bool CGEffectLevelObject::GetBoundingRect(CGRect* out, bool world) {
    if (!m_pEffect || !out) return false;
    CGRect rc;
    m_pEffect->GetBoundingRect(rc, true);
    CGVec3 at = m_vPos;
    if (world) GetWorldPos(at);
    CGMatrix translation;
    translation.SetTranslation(at.x, at.y, at.z);
    *out = RectTransformBounds(rc, translation);
    return true;
}

bool CGEffectLevelObject::HitTest(float x, float y, float* depth) {
    CGRect rc;
    // Hit tests use the non-world box, in the same space as x and y. The reported depth is the
    // object's own z.
    if (!GetBoundingRect(&rc, false) || !rc.Contains(x, y)) return false;
    if (depth) *depth = m_vPos.z;
    return true;
}

void CGEffectLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    (void)renderer;
    // Resource calls go to the effect only when one is hosted. Without an effect they do nothing.
    if (m_pEffect) m_pEffect->OnRecreateResources(kind);
}

void CGEffectLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    (void)renderer;
    if (m_pEffect) m_pEffect->OnFreeResources(kind);
}

void CGEffectLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    (void)renderer;
    (void)sound;
    if (m_pEffect) m_pEffect->CreateResources();
}

CGEffectLevelObject* CGEffectLevelObject::Clone() {
    auto* clone = new CGEffectLevelObject;
    // The clone shares the renderer and sound services. The effect is cloned into a new object,
    // not shared.
    clone->m_pRenderer = m_pRenderer;
    clone->m_pSndManager = m_pSndManager;
    AssignCloneID(clone->m_strID, m_strID);
    clone->CopyFrom(this);
    // The copy stays unbound: the cloning events place the clone and bind what they need.
    if (m_pEffect) clone->m_pEffect = TRefPtr<CGEffect>::Adopt(m_pEffect->Clone());
    return clone;
}

// ---- Records ----

bool CGEffectLevelObject::Save(CGFile& file) {
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGEffectLevelObject::Save");
    w.WriteInt32(kEffectObjectVersion);
    w.WriteString(m_strID);
    w.WriteVec3(m_vPos);
    w.WriteVec3(m_vScale);
    w.WriteFloat(m_fAngleZ);
    // This flag tells Load whether an effect record follows.
    w.WriteBool32(m_pEffect != nullptr);
    // The effect writes its own record straight to the file, and only when everything before it
    // was written.
    if (m_pEffect && w.Ok() && !m_pEffect->Save(file)) w.Fail(u"effect record");
    return w.Ok();
}

bool CGEffectLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGEffectLevelObject::Load");
    r.ReadInt32(); // version
    r.ReadString(m_strID);
    NoteNameChange();
    m_vPos = r.ReadVec3();
    m_vScale = r.ReadVec3();
    m_fAngleZ = r.ReadFloat();
    // The effect record is read only if the flag says one follows and the reader has not failed.
    if (r.ReadBool32() && r.Ok()) {
        // An effect that does not read (an unknown type among them) leaves the rest unreadable.
        const auto effect = TRefPtr<CGEffect>::Adopt(ReadEffect(file, renderer, sound, flag != 0));
        if (!effect) {
            r.Fail(u"effect record");
        } else {
            // SetEffect binds the callback and handler first, so that SetServices finds an effect
            // and stores the services.
            SetEffect(effect);
            SetServices(renderer, sound);
        }
    }
    return r.Ok();
}

// ---- Properties ----

int32_t CGEffectLevelObject::GetObjectKindCount(const char16_t* name) {
    return ParamNamesEqual(name, kEffectName) ? kEffectKindCount : 0;
}

int32_t CGEffectLevelObject::GetObjectKindID(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kEffectName)) return 0;
    // Maps the editor's kind index to an effect class ID.
    return MapEffectTypeIndex(index);
}

const char16_t* CGEffectLevelObject::GetObjectKindName(const char16_t* name, int32_t index) {
    return ParamNamesEqual(name, kEffectName) ? GetEffectTypeName(index) : nullptr;
}

bool CGEffectLevelObject::CreateObjectOfKind(const char16_t* name, int32_t classId) {
    if (!ParamNamesEqual(name, kEffectName)) return false;
    // The current effect is dropped first. An unknown class ID therefore leaves no effect and
    // returns false.
    DropEffect();
    const auto effect = TRefPtr<CGEffect>::Adopt(CreateEffect(classId));
    if (!effect) return false;
    SetEffect(effect);
    return true;
}

namespace {

using CGEffectObject = CGEffectLevelObject;

} // namespace

const CGParamTable* CGEffectLevelObject::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGEffectLevelObject::s_paramRows[] = {
    ParamSection(u"Effect Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGEffectObject::m_vPos>(),
    ParamRow(u"m_vScale", EPT_VEC3, u"Scale").Member<&CGEffectObject::m_vScale>(),
    ParamRow(u"m_fAngleZ", EPT_FLOAT, u"AngleZ")
        .Get(&GetDegreesParam<&CGEffectLevelObject::m_fAngleZ>)
        .Set(&SetDegreesParam<&CGEffectLevelObject::m_fAngleZ>),
    ParamRow(kEffectName, EPT_OBJECT, u"Effect")
        .ObjectClass(4098)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<CGEffectObject*>(self)->PeekEffect();
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // A null object clears the effect. A non-null object that is not an effect is rejected
            // and the current effect stays.
            CEditParams* object = *static_cast<CEditParams* const*>(value);
            auto* effect = dynamic_cast<CGEffect*>(object);
            if (object && !effect) return false; // only an effect can be hosted
            static_cast<CGEffectObject*>(self)->SetEffect(effect);
            return true;
        }),
    ParamSectionEnd(u"__Effect Level Object"),
};
// Links the level-object table as the parent of these rows.
constinit const CGParamTable CGEffectLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
