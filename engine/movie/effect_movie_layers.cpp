/*
 * Two effect movie layers, one holding a particle system and one a sprite animation, over a shared
 * base. The base turns the control-input parameter into a RunCommand call. It draws only when the
 * layer is visible, holds an effect and has enough alpha, and it wraps each kind's DrawEffect in
 * the matrix pushes. Each kind holds one reference-counted effect object and passes it alpha,
 * updates, resource events, hit tests and bounds. Each record is the leaf values and a presence
 * word, followed by the effect's own record.
 */
#include "engine/movie/effect_movie_layers.h"

#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/effects/particle_system.h"
#include "engine/effects/sprite_animation.h"
#include "engine/movie/movie_command_controller.h"
#include "engine/render/renderer.h"

namespace DI20 {

namespace {

// The parameter name the base intercepts and routes to RunCommand. Both kinds list it in their
// parameter rows.
constexpr const char16_t* kCmdInput = u"cmdCtrlInput";
constexpr const char16_t* kSystemParam = u"m_pPS";
constexpr const char16_t* kAnimFlagsParam = u"m_nAnimFlags";
// The number of particle system kinds the editor offers for the m_pPS parameter.
constexpr int32_t kParticleKinds = 3;
// Paired by index with kAnimFlagValues for the flags row.
constexpr const char16_t* kAnimFlagNames[] = {u"Paused", u"PlayReversed", u"PlayLooping"};
constexpr uint32_t kAnimFlagValues[] = {SAF_Paused, SAF_PlayReversed, SAF_PlayLooping};

// Commands arrive as a plain int or an enum value. Any other type is refused.
bool IsIntValue(const CEditParamValue& value) {
    return value.m_nType == EPT_INT || value.m_nType == EPT_ENUM;
}

} // namespace

// ---- What both share ----

bool CGEffectMovieLayer::SetParam(const char16_t* name, const CEditParamValue& value) {
    // Other names fall through to the leaf layer. The command value is stored first, then run, and
    // the answer is RunCommand's.
    if (!ParamNamesEqual(name, kCmdInput)) return CGLeafMovieLayer::SetParam(name, value);
    if (!IsIntValue(value)) return false;
    m_nCmdCtrlInput = value.m_nValue;
    return RunCommand(value.m_nValue);
}

bool CGEffectMovieLayer::IsControllableParam(const char16_t* name) {
    return ParamNamesEqual(name, kCmdInput) || CGLeafMovieLayer::IsControllableParam(name);
}

bool CGEffectMovieLayer::CanDraw(CGERenderer* renderer, float& alpha) {
    // The alpha is passed out for DrawEffect. Written as >= so a NaN alpha also draws nothing.
    if (!renderer || m_nVisible == 0 || !HasEffect()) return false;
    alpha = GetAlpha();
    return alpha >= kMinDrawnAlpha;
}

bool CGEffectMovieLayer::Render(CGERenderer* renderer) {
    float alpha = 0.0f;
    if (!CanDraw(renderer, alpha)) return false;
    CGMatrix local;
    GetDrawMatrix(local);
    // The world matrix is pushed around DrawEffect, so the effect draws under the layer's draw
    // matrix and the caller's matrix comes back unchanged.
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(local);
    const bool drawn = DrawEffect(renderer, alpha);
    renderer->PopWorldMatrix();
    return drawn;
}

bool CGEffectMovieLayer::RenderInRect(CGERenderer* renderer, const CGRect& target) {
    float alpha = 0.0f;
    if (!CanDraw(renderer, alpha)) return false;
    CGMatrix local;
    GetDrawMatrix(local);
    // Pushes both world and projection matrices, popped in reverse after the draw.
    PushLayerPlacement(renderer, local, m_blViewportSpace, target);
    const bool drawn = DrawEffect(renderer, alpha);
    renderer->PopProjectionMatrix();
    renderer->PopWorldMatrix();
    return drawn;
}

// ---- Particle layer ----

constinit const CGParamRow CGPSMovieLayer::s_paramRows[] = {
    ParamSection(u"PS Movie Layer"),
    leaf_rows::kPos,
    leaf_rows::kScale,
    leaf_rows::kAngleZ,
    leaf_rows::kVisible,
    leaf_rows::kAlpha,
    ParamRow(u"m_blMoveEmitterPos", EPT_BOOL, u"Move Emitter Position")
        .Member<&CGPSMovieLayer::m_blMoveEmitterPos>(),
    ParamRow(kCmdInput, EPT_ENUM, u"Ctrl input")
        .Member<&CGEffectMovieLayer::m_nCmdCtrlInput>()
        .Enum(kMovieMediaCommandNames, kMovieMediaCommandValues),
    ParamRow(kSystemParam, EPT_OBJECT, u"Emitter params").ReadOnly().Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<CGPSMovieLayer*>(self)->PeekParticleSystem();
    }),
    ParamSectionEnd(u"__PS Movie Layer"),
};
constinit const CGParamTable CGPSMovieLayer::s_paramTable =
    ParamTable(s_paramRows, &CGMovieLayer::s_paramTable);

CGPSMovieLayer::CGPSMovieLayer() : CGEffectMovieLayer(MLT_PARTICLES) {}

CGPSMovieLayer::~CGPSMovieLayer() = default;

void CGPSMovieLayer::SetParticleSystem(CParticleSystem* system) {
    m_pPS.Reset(system);
}

// Only the m_pPS parameter offers particle kinds. Other names go to the base.
int32_t CGPSMovieLayer::GetObjectKindCount(const char16_t* name) {
    return ParamNamesEqual(name, kSystemParam) ? kParticleKinds
                                               : CGEffectMovieLayer::GetObjectKindCount(name);
}

int32_t CGPSMovieLayer::GetObjectKindID(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kSystemParam)) return CGEffectMovieLayer::GetObjectKindID(name, index);
    // Editor indices 0 to 2 are mapped to the particle system type ids. Anything else gives -1.
    return index >= 0 && index < kParticleKinds ? MapParticleSystemTypeIndex(index) : -1;
}

const char16_t* CGPSMovieLayer::GetObjectKindName(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kSystemParam)) return CGEffectMovieLayer::GetObjectKindName(name, index);
    return index >= 0 && index < kParticleKinds ? GetParticleSystemTypeName(MapParticleSystemTypeIndex(index))
                                                : nullptr;
}

bool CGPSMovieLayer::CreateObjectOfKind(const char16_t* name, int32_t classId) {
    if (!ParamNamesEqual(name, kSystemParam)) return CGEffectMovieLayer::CreateObjectOfKind(name, classId);
    // The current system is dropped first, so a failed create leaves the layer with none.
    m_pPS = nullptr;
    // GetRenderer's reference is adopted and released at the end of the call. Without a renderer,
    // no system is made.
    const TRefPtr<CGERenderer> renderer = TRefPtr<CGERenderer>::Adopt(GetRenderer());
    if (renderer) m_pPS = TRefPtr<CParticleSystem>::Adopt(CreateParticleSystem(classId, renderer.Get()));
    return m_pPS != nullptr;
}

void CGPSMovieLayer::Clear() {
    // The local reference keeps this layer alive while the system and the base are cleared.
    const TRefPtr<CGMovieLayer> self(this);
    m_pPS = nullptr;
    CGEffectMovieLayer::Clear();
}

CGMovieLayer* CGPSMovieLayer::Clone() {
    auto* copy = new CGPSMovieLayer();
    CopyCloneInto(*copy);
    copy->m_nCmdCtrlInput = m_nCmdCtrlInput;
    // The paused state and the emitter option are copied along with the command value. The system
    // itself is cloned, not shared.
    copy->m_blPaused = m_blPaused;
    copy->m_blMoveEmitterPos = m_blMoveEmitterPos;
    if (m_pPS) copy->m_pPS = TRefPtr<CParticleSystem>::Adopt(m_pPS->Clone());
    return copy;
}

void CGPSMovieLayer::SetContentAlpha(float alpha) {
    if (m_pPS) m_pPS->SetAlpha(alpha);
}

void CGPSMovieLayer::Update(float dt) {
    if (!m_pPS || m_blPaused) return;
    CGVec3 emitter;
    // With m_blMoveEmitterPos set, the emitter follows the layer's world position. GetDrawMatrix
    // then drops the translation so the particles are not moved a second time.
    if (m_blMoveEmitterPos) GetWorldPos(emitter);
    m_pPS->m_vPosition = emitter;
    m_pPS->Update(dt, nullptr, nullptr);
}

void CGPSMovieLayer::GetDrawMatrix(CGMatrix& out) {
    GetLocalMatrix(out);
    // Without the emitter option, the full local matrix moves the whole system.
    if (!m_blMoveEmitterPos) return;
    // Clears the translation part of the matrix, leaving scale and turn.
    out.At(3, 0) = 0.0f;
    out.At(3, 1) = 0.0f;
    out.At(3, 2) = 0.0f;
}

bool CGPSMovieLayer::DrawEffect(CGERenderer*, float alpha) {
    m_pPS->SetAlpha(alpha);
    return m_pPS->Render();
}

bool CGPSMovieLayer::RunCommand(int32_t command) {
    // A layer without a system takes every command as done.
    if (!m_pPS) return true;
    switch (command) {
        case MMC_PLAY:
            m_blPaused = false;
            break;
        case MMC_STOP:
            // Stop resets the system and pauses it. Reset below resets it and plays on. Unknown
            // commands change nothing.
            m_pPS->Reset();
            m_blPaused = true;
            break;
        case MMC_PAUSE:
            m_blPaused = true;
            break;
        case MMC_RESET:
            m_pPS->Reset();
            m_blPaused = false;
            break;
        default:
            break;
    }
    return true;
}

bool CGPSMovieLayer::HitTest(float x, float y, float& depth) {
    CGRect rect;
    if (!m_pPS || !m_pPS->GetBoundingRect(rect)) return false;
    // The system's rect is moved only by m_vPos x and y. Edges count as inside.
    rect.left += m_vPos.x;
    rect.right += m_vPos.x;
    rect.top += m_vPos.y;
    rect.bottom += m_vPos.y;
    if (x < rect.left || x > rect.right || y < rect.top || y > rect.bottom) return false;
    depth = m_vPos.z + rect.z;
    return true;
}

bool CGPSMovieLayer::GetBoundingRect(CGRect& out) {
    if (!m_pPS || !m_pPS->GetBoundingRect(out)) return false;
    CGMatrix full;
    GetParentTransform(full);
    // The system's rect is turned into the parent space's bounds.
    RectTransformBounds(out, full);
    return true;
}

bool CGPSMovieLayer::CreateResources(CGERenderer*) {
    if (!m_pPS) return false;
    // Both resource kinds are recreated, then the system restarts from its first state.
    m_pPS->OnRecreateResources(nEDXRT_Pure);
    m_pPS->OnRecreateResources(nEDXRT_Managed);
    m_pPS->Reset();
    return true;
}

void CGPSMovieLayer::OnRecreateResources(CGERenderer*, int32_t kind) {
    if (m_pPS) m_pPS->OnRecreateResources(kind);
}

void CGPSMovieLayer::OnFreeResources(CGERenderer*, int32_t kind) {
    if (m_pPS) m_pPS->OnFreeResources(kind);
}

bool CGPSMovieLayer::Save(CGFile& file) {
    if (!CGMovieLayer::Save(file)) return false;
    {
        CGRecordWriter w(file, u"CGPSMovieLayer::Save");
        // Layout: version 2, the leaf values, the emitter-option byte, and a presence word of 1 or
        // 0. The system's record follows only when present.
        w.WriteInt32(2);
        WriteLeafValues(w);
        w.WriteByte(m_blMoveEmitterPos ? 1 : 0);
        w.WriteUInt32(m_pPS ? 1u : 0u);
        if (!w.Ok()) return false;
    }
    return !m_pPS || WriteParticleSystem(m_pPS, file);
}

bool CGPSMovieLayer::Load(CGFile& file, CGMovieChunk* chunk, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGMovieLayer::Load(file, chunk, renderer, sound)) return false;
    uint32_t present = 0;
    {
        CGRecordReader r(file, u"CGPSMovieLayer::Load");
        const int32_t version = r.ReadInt32();
        ReadLeafValues(r);
        // Version 1 records have no emitter byte, so the option keeps its current value.
        if (version >= 2) m_blMoveEmitterPos = r.ReadByte() != 0;
        present = r.ReadUInt32();
        if (!r.Ok()) return false;
    }
    // Any earlier system is dropped, so a record without one leaves the layer empty.
    m_pPS = nullptr;
    if (present == 0) return true;
    m_pPS = TRefPtr<CParticleSystem>::Adopt(ReadParticleSystem(file, renderer, 1));
    if (!m_pPS) {
        WriteLog(u"CGPSMovieLayer::Load: the particle system of '%s' could not be read\n", m_strID.GetText());
        return false;
    }
    // A freshly read system starts from its first state and plays.
    m_pPS->Reset();
    m_blPaused = false;
    return true;
}

// ---- Animation layer ----

constinit const CGParamRow CGAnimMovieLayer::s_paramRows[] = {
    ParamSection(u"Anim Movie Layer"),
    leaf_rows::kPos,
    leaf_rows::kScale,
    leaf_rows::kAngleZ,
    leaf_rows::kVisible,
    leaf_rows::kAlpha,
    ParamRow(kAnimFlagsParam, EPT_FLAGS, u"Animation flags").Flags(kAnimFlagNames, kAnimFlagValues),
    ParamRow(u"m_blDrawFiltered", EPT_BOOL, u"Draw filtered")
        .Member<&CGAnimMovieLayer::m_blDrawFiltered>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // The setter goes through SetDrawFiltered, so a held animation takes the new filtering
            // at once.
            static_cast<CGAnimMovieLayer*>(self)->SetDrawFiltered(*static_cast<const bool*>(value));
            return true;
        }),
    ParamRow(kCmdInput, EPT_ENUM, u"Ctrl command")
        .Member<&CGEffectMovieLayer::m_nCmdCtrlInput>()
        .Enum(kMovieMediaCommandNames, kMovieMediaCommandValues),
    ParamSectionEnd(u"__Anim Movie Layer"),
};
constinit const CGParamTable CGAnimMovieLayer::s_paramTable =
    ParamTable(s_paramRows, &CGMovieLayer::s_paramTable);

CGAnimMovieLayer::CGAnimMovieLayer() : CGEffectMovieLayer(MLT_ANIMATION) {}

CGAnimMovieLayer::~CGAnimMovieLayer() = default;

void CGAnimMovieLayer::SetAnimation(CGSpriteAnimation* animation) {
    m_pAnimation.Reset(animation);
}

void CGAnimMovieLayer::SetDrawFiltered(bool filtered) {
    m_blDrawFiltered = filtered;
    // The flag is stored even with no animation, and is applied when one is set through
    // SetDrawFiltered.
    if (m_pAnimation) SetSpriteAnimationFiltered(m_pAnimation, filtered);
}

bool CGAnimMovieLayer::SetParam(const char16_t* name, const CEditParamValue& value) {
    if (!ParamNamesEqual(name, kAnimFlagsParam)) return CGEffectMovieLayer::SetParam(name, value);
    // The flags live on the animation, so without one the set is refused. Only int or flags values
    // are taken.
    if (!m_pAnimation || (value.m_nType != EPT_INT && value.m_nType != EPT_FLAGS)) return false;
    m_pAnimation->m_nAnimFlags = value.m_nValue;
    return true;
}

bool CGAnimMovieLayer::GetParam(const char16_t* name, CEditParamValue& value) {
    if (!ParamNamesEqual(name, kAnimFlagsParam)) return CGEffectMovieLayer::GetParam(name, value);
    if (!m_pAnimation) return false;
    // The flags are read straight from the animation, and the value is reported as a flags type.
    value.m_nValue = m_pAnimation->m_nAnimFlags;
    value.m_nType = EPT_FLAGS;
    return true;
}

void CGAnimMovieLayer::Clear() {
    const TRefPtr<CGMovieLayer> self(this);
    m_pAnimation = nullptr;
    CGEffectMovieLayer::Clear();
}

CGMovieLayer* CGAnimMovieLayer::Clone() {
    auto* copy = new CGAnimMovieLayer();
    CopyCloneInto(*copy);
    copy->m_nCmdCtrlInput = m_nCmdCtrlInput;
    // The command value and the filtering are copied. The animation is cloned through
    // CloneSpriteAnimation.
    copy->m_blDrawFiltered = m_blDrawFiltered;
    if (m_pAnimation)
        copy->m_pAnimation = TRefPtr<CGSpriteAnimation>::Adopt(CloneSpriteAnimation(m_pAnimation));
    return copy;
}

void CGAnimMovieLayer::SetContentAlpha(float alpha) {
    if (m_pAnimation) SetSpriteAnimationAlpha(m_pAnimation, alpha);
}

void CGAnimMovieLayer::SetContentColor(uint32_t argb) {
    if (m_pAnimation) SetSpriteAnimationColor(m_pAnimation, argb);
}

void CGAnimMovieLayer::Update(float dt) {
    if (m_pAnimation) UpdateSpriteAnimation(m_pAnimation, dt, nullptr, nullptr);
}

bool CGAnimMovieLayer::DrawEffect(CGERenderer* renderer, float alpha) {
    // The alpha from CanDraw is applied to the animation just before it draws.
    SetSpriteAnimationAlpha(m_pAnimation, alpha);
    return DrawSpriteAnimation(m_pAnimation, renderer);
}

bool CGAnimMovieLayer::RunCommand(int32_t command) {
    // Unlike the particle layer, a layer with no animation refuses every command.
    if (!m_pAnimation) return false;
    int32_t& flags = m_pAnimation->m_nAnimFlags;
    switch (command) {
        case MMC_PLAY:
            flags &= ~SAF_Paused;
            break;
        case MMC_STOP:
            m_pAnimation->Rewind();
            flags |= SAF_Paused;
            break;
        case MMC_PAUSE:
            flags |= SAF_Paused;
            break;
        case MMC_REVERSE:
            flags |= SAF_PlayReversed;
            break;
        case MMC_FORWARD:
            flags &= ~SAF_PlayReversed;
            break;
        // Reset only rewinds, so a paused animation stays paused. Stop rewinds and pauses.
        case MMC_RESET:
            m_pAnimation->Rewind();
            break;
        default:
            break;
    }
    return true;
}

bool CGAnimMovieLayer::HitTest(float x, float y, float& depth) {
    if (!m_pAnimation) return false;
    CGMatrix move;
    // Only the position is passed as the hit transform, not the scale or turn.
    move.SetTranslation(m_vPos.x, m_vPos.y, m_vPos.z);
    return HitTestSpriteAnimation(m_pAnimation, x, y, depth, move);
}

bool CGAnimMovieLayer::GetBoundingRect(CGRect& out) {
    if (!m_pAnimation) return false;
    CGMatrix full;
    GetParentTransform(full);
    return GetSpriteAnimationRectTransformed(out, m_pAnimation, full);
}

bool CGAnimMovieLayer::CreateResources(CGERenderer* renderer) {
    if (!m_pAnimation) return false;
    // Creates the animation's resources, recreates both kinds, then rewinds it to its start.
    SpriteAnimationCreateResources(m_pAnimation, renderer);
    SpriteAnimationOnRecreateResources(m_pAnimation, renderer, nEDXRT_Pure);
    SpriteAnimationOnRecreateResources(m_pAnimation, renderer, nEDXRT_Managed);
    m_pAnimation->Rewind();
    return true;
}

void CGAnimMovieLayer::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    if (m_pAnimation) SpriteAnimationOnRecreateResources(m_pAnimation, renderer, kind);
}

void CGAnimMovieLayer::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    if (m_pAnimation) SpriteAnimationOnFreeResources(m_pAnimation, renderer, kind);
}

bool CGAnimMovieLayer::Save(CGFile& file) {
    // Layout: version 2, the leaf values, a presence word, the animation's record when present,
    // then a separate filtering byte. The first writer is closed before the animation writes.
    if (!CGMovieLayer::Save(file)) return false;
    {
        CGRecordWriter w(file, u"CGAnimMovieLayer::Save");
        w.WriteInt32(2);
        WriteLeafValues(w);
        w.WriteUInt32(m_pAnimation ? 1u : 0u);
        if (!w.Ok()) return false;
    }
    if (m_pAnimation && !SaveSpriteAnimation(file, m_pAnimation)) return false;
    CGRecordWriter w(file, u"CGAnimMovieLayer::Save");
    w.WriteByte(m_blDrawFiltered ? 1 : 0);
    return w.Ok();
}

bool CGAnimMovieLayer::Load(CGFile& file, CGMovieChunk* chunk, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGMovieLayer::Load(file, chunk, renderer, sound)) return false;
    int32_t version = 0;
    uint32_t present = 0;
    {
        CGRecordReader r(file, u"CGAnimMovieLayer::Load");
        version = r.ReadInt32();
        ReadLeafValues(r);
        present = r.ReadUInt32();
        if (!r.Ok()) return false;
    }
    // Any earlier animation is dropped. If the new one fails to read, the layer is left without
    // one.
    m_pAnimation = nullptr;
    if (present != 0) {
        auto animation = TRefPtr<CGSpriteAnimation>::Adopt(new CGSpriteAnimation());
        if (!LoadSpriteAnimation(animation.Get(), file, renderer, sound, false)) {
            WriteLog(u"CGAnimMovieLayer::Load: the animation of '%s' could not be read\n", m_strID.GetText());
            return false;
        }
        SetAnimation(animation.Get());
    }
    // Version 1 records end after the animation, so the filtering keeps its current value.
    if (version < 2) return true;
    CGRecordReader r(file, u"CGAnimMovieLayer::Load");
    const bool filtered = r.ReadByte() != 0;
    if (!r.Ok()) return false;
    // Applied after the animation is set, so the loaded animation takes the filtering.
    SetDrawFiltered(filtered);
    return true;
}

void RegisterEffectMovieLayerTypes() {
    // Each factory is registered under its layer type and its name.
    RegisterMovieLayerType(
        MLT_PARTICLES, []() -> CGMovieLayer* { return new CGPSMovieLayer(); }, u"PS_Movie_Layer");
    RegisterMovieLayerType(
        MLT_ANIMATION, []() -> CGMovieLayer* { return new CGAnimMovieLayer(); }, u"Anim_Movie_Layer");
}

} // namespace DI20
