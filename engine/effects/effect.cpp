/*
 * Implements the base node of the effect tree: identity, flags and fades, transform, alpha, time
 * functions, logic rules, named handlers and event routing shared by every effect kind. Update
 * runs UpdateVisual, which advances fades and passes position, scale, angle and alpha through the
 * time functions, and then UpdateLogic, which ticks the logic variables and runs the rules.
 * Parents are reached through m_pParent, which the world matrix, alpha, full id and callback
 * lookup all walk upward. Children are reached only through the virtual child operations, which
 * answer empty at this level. Look-ups such as GetParent, GetRoot and FindEffect return a new
 * reference that the caller adopts.
 */
#include "engine/effects/effect.h"

#include "engine/core/param_rows.h"
#include "engine/effects/effect_event.h"
#include "engine/effects/effect_handler.h"
#include "engine/effects/effect_snapshot.h"
#include "engine/media/snd_manager.h"
#include "engine/render/renderer.h"

#include <cmath>
#include <string>
#include <vector>

namespace DI20 {

namespace {

// Angles are stored in radians and shown in the editor in degrees, so entering 90 stores about
// 1.5708.
constexpr float kDegToRad = 0.017453292f;
constexpr float kRadToDeg = 57.29578f;

// Names and values are parallel arrays: entry i of one labels entry i of the other, so both must
// change together. The execution type arrays below pair up the same way.
constexpr const char16_t* kFlagNames[] = {u"Visible",  u"AlphaFadeIn", u"AlphaFadeOut", u"Paused",
                                          u"Immortal", u"Template",    u"Mouse Attach"};
constexpr uint32_t kFlagValues[] = {EFF_VISIBLE,  EFF_ALPHA_FADE_IN, EFF_ALPHA_FADE_OUT, EFF_PAUSED,
                                    EFF_IMMORTAL, EFF_TEMPLATE,      EFF_MOUSE_ATTACH};
constexpr const char16_t* kExecTypeNames[] = {u"Only First proc", u"All proc"};
constexpr int32_t kExecTypeValues[] = {EET_ONLY_FIRST, EET_ALL};

constexpr const char16_t* kDynProcsName = u"m_arrDynProcs";

// Routes the editor's array calls: only the time functions array is handled here, and every other
// name goes to CEditParams.
bool IsDynProcs(const char16_t* name) {
    return ParamNamesEqual(name, kDynProcsName);
}

// A string with no storage never matches, and neither does a null name.
bool SameText(const CGString& a, const char16_t* b) {
    return a.GetBuffer() && b && a.Compare(b) == 0;
}

} // namespace

constinit const CGParamRow CGEffect::s_paramRows[] = {
    ParamSection(u"Common properties"),
    ParamRow(u"m_nClassID", EPT_STRING, u"ClassID").Get([](CEditParams* self, void* out) {
        // The row has a getter that names the class and no setter, so the class can be shown but
        // not edited.
        static_cast<CGString*>(out)->Assign(GetEffectTypeName(static_cast<CGEffect*>(self)->m_nClassID));
    }),
    ParamRow(u"m_strID", EPT_STRING, u"ID")
        .Member<&CGEffect::m_strID>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // Edits go through SetID so the full id is rebuilt.
            static_cast<CGEffect*>(self)->SetID(static_cast<const CGString*>(value)->GetText());
            return true;
        }),
    ParamRow(u"m_strNamespaceID", EPT_STRING, u"NamespaceID")
        .Member<&CGEffect::m_strNamespaceID>()
        .Set([](CEditParams* self, const void* value) -> bool {
            static_cast<CGEffect*>(self)->SetNamespaceID(static_cast<const CGString*>(value)->GetText());
            return true;
        }),
    ParamRow(u"m_strFullID", EPT_STRING, u"FullID").Member<&CGEffect::m_strFullID>().ReadOnly(),
    ParamRow(u"m_nFlags", EPT_FLAGS, u"Flags")
        .Member<&CGEffect::m_nFlags>()
        .Flags(kFlagNames, kFlagValues)
        .Set([](CEditParams* self, const void* value) -> bool {
            // Flags go through SetFlags, so showing or hiding from the editor starts fades and
            // fires visibility handlers just as at run time.
            static_cast<CGEffect*>(self)->SetFlags(
                static_cast<uint32_t>(*static_cast<const int32_t*>(value)));
            return true;
        }),
    ParamRow(u"m_fFadeInSpeed", EPT_FLOAT, u"FadeIn Speed").Member<&CGEffect::m_fFadeInSpeed>(),
    ParamRow(u"m_fFadeOutSpeed", EPT_FLOAT, u"FadeOut Speed").Member<&CGEffect::m_fFadeOutSpeed>(),
    ParamRow(u"m_nExecType", EPT_ENUM, u"Execution Type")
        .Member<&CGEffect::m_nExecType>()
        .Enum(kExecTypeNames, kExecTypeValues),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGEffect::m_vPos>(),
    ParamRow(u"m_vScale", EPT_VEC3, u"Scale").Member<&CGEffect::m_vScale>(),
    ParamRow(u"m_fAngleZ", EPT_FLOAT, u"AngleZ")
        .Get([](CEditParams* self, void* out) {
            *static_cast<float*>(out) = static_cast<CGEffect*>(self)->m_fAngleZ * kRadToDeg;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            static_cast<CGEffect*>(self)->m_fAngleZ = *static_cast<const float*>(value) * kDegToRad;
            return true;
        }),
    ParamRow(u"m_fForcedAlpha", EPT_FLOAT, u"Alpha").Member<&CGEffect::m_fForcedAlpha>(),
    ParamRow(u"m_arrDynProcs", EPT_ARRAY, u"Time Functions Array").ObjectClass(EPT_OBJECT),
    ParamRow(u"btnResetEffect", EPT_COMMAND, u"Reset Effect").Set([](CEditParams* self, const void*) -> bool {
        // A command row: setting it resets the effect, and the value passed is ignored.
        static_cast<CGEffect*>(self)->Reset();
        return true;
    }),
    ParamSectionEnd(u"__Common properties"),
};
constinit const CGParamTable CGEffect::s_paramTable = ParamTable(s_paramRows, nullptr);

// Each list grows by 8 entries at a time.
CGEffect::CGEffect(int32_t classId, const char16_t* defaultId) : m_nClassID(classId) {
    m_strID.Assign(defaultId);
    m_arrLogicVars.SetGrowStep(8);
    m_arrPredicates.SetGrowStep(8);
    m_arrHandlers.SetGrowStep(8);
    m_arrDynProcs.SetGrowStep(8);
}

CGEffect::~CGEffect() {
    m_pParent = nullptr;
    m_pRenderer = nullptr;
    m_pSndManager = nullptr;
}

// ---- time functions array ----

int32_t CGEffect::GetArrayElementType(const char16_t* name) {
    return IsDynProcs(name) ? EPT_OBJECT : CEditParams::GetArrayElementType(name);
}

int32_t CGEffect::GetArraySize(const char16_t* name) {
    return IsDynProcs(name) ? static_cast<int32_t>(m_arrDynProcs.GetCount())
                            : CEditParams::GetArraySize(name);
}

bool CGEffect::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!IsDynProcs(name)) return CEditParams::GetArrayElement(name, index, value);
    // Out-of-range indices, negative ones included, answer false.
    if (index < 0 || static_cast<uint32_t>(index) >= m_arrDynProcs.GetCount()) return false;
    value.SetObject(m_arrDynProcs.GetAt(static_cast<uint32_t>(index)));
    value.m_nType = EPT_OBJECT;
    return true;
}

bool CGEffect::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!IsDynProcs(name)) return CEditParams::RemoveArrayElement(name, index);
    return index >= 0 && m_arrDynProcs.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGEffect::ClearArray(const char16_t* name) {
    if (!IsDynProcs(name)) return CEditParams::ClearArray(name);
    m_arrDynProcs.ReleaseItems();
    return true;
}

bool CGEffect::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!IsDynProcs(name)) return CEditParams::SwapArrayElements(name, i, j);
    return i >= 0 && j >= 0 && m_arrDynProcs.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

int32_t CGEffect::GetArrayKindCount(const char16_t* name) {
    return IsDynProcs(name) ? 1 : CEditParams::GetArrayKindCount(name);
}

int32_t CGEffect::GetArrayKindID(const char16_t* name, int32_t index) {
    return IsDynProcs(name) ? MapDynProcKindIndex(index) : CEditParams::GetArrayKindID(name, index);
}

const char16_t* CGEffect::GetArrayKindName(const char16_t* name, int32_t index) {
    return IsDynProcs(name) ? GetDynProcKindName(MapDynProcKindIndex(index))
                            : CEditParams::GetArrayKindName(name, index);
}

int32_t CGEffect::AddArrayElementOfKind(const char16_t* name, int32_t classId) {
    if (!IsDynProcs(name)) return CEditParams::AddArrayElementOfKind(name, classId);
    // Adopt takes over the creation reference, and AppendRef adds the array's own. The answer is
    // the new element's index, or -1 when creation or appending fails.
    TRefPtr<CGEffectDynParamProc> proc = TRefPtr<CGEffectDynParamProc>::Adopt(CreateDynParamProc(classId));
    if (!proc || !m_arrDynProcs.AppendRef(proc.Get())) return -1;
    return static_cast<int32_t>(m_arrDynProcs.GetCount()) - 1;
}

// ---- life and contexts ----

void CGEffect::Clear() {
    // The external handler is detached before it is told, so a call back into this effect from
    // OnEffectCleared finds no handler.
    IGEffectExternalHandler* host = m_pExtHandler;
    m_pExtHandler = nullptr;
    if (host) host->OnEffectCleared();
    m_arrLogicVars.ReleaseAll();
    // While rules are running, they are moved to the retired list instead of deleted, because
    // RunEffectRules may still be using them. UpdateLogic deletes that list when the outermost run
    // ends, and a rule the list cannot take is deleted at once.
    if (m_nRulesRunning > 0) {
        while (m_arrPredicates.GetCount() > 0) {
            CGEffectLogicProc* rule = m_arrPredicates.GetAt(0);
            m_arrPredicates.EraseAt(0);
            if (!m_arrRetiredRules.AddPointer(rule)) delete rule;
        }
    }
    m_arrPredicates.DeleteAll();
    m_arrHandlers.ReleaseAll();
    m_arrDynProcs.ReleaseAll();
    m_strID.Empty();
    m_strNamespaceID.Empty();
    m_strFullID.Empty();
    m_pRenderer = nullptr;
    m_pSndManager = nullptr;
    m_pParent = nullptr;
}

void CGEffect::SetContexts(CGERenderer* renderer, CGSndManager* sndManager) {
    m_pRenderer.Reset(renderer);
    m_pSndManager.Reset(sndManager);
}

void CGEffect::SetParent(CGEffect* parent) {
    m_pParent.Reset(parent);
}

CGEffect* CGEffect::GetParent() {
    // The caller receives a new reference and must release it.
    return m_pParent.NewRef();
}

// Walks m_pParent to the topmost effect; an effect with no parent is its own root.
CGEffect* CGEffect::GetRoot() {
    CGEffect* root = this;
    while (root->m_pParent)
        root = root->m_pParent;
    return NewRef(root);
}

// An effect's own callback wins; otherwise the root's is used, so one callback set on the root
// serves the whole tree.
void CGEffect::ChooseCallback(ExtVarCallback& callback, void*& context) {
    if (m_pfnExtVarCallback) {
        callback = m_pfnExtVarCallback;
        context = m_pExtVarContext;
        return;
    }
    TRefPtr<CGEffect> root = TRefPtr<CGEffect>::Adopt(GetRoot());
    callback = root->m_pfnExtVarCallback;
    context = root->m_pExtVarContext;
}

void CGEffect::SetExtVarCallback(CGEffect* effect, ExtVarCallback callback, void* context) {
    if (!effect) return;
    effect->m_pfnExtVarCallback = callback;
    effect->m_pExtVarContext = context;
}

bool CGEffect::SetExternalHandler(IGEffectExternalHandler* handler) {
    // The handler is stored on the root, where Clear and ProcessEvent read it.
    TRefPtr<CGEffect> root = TRefPtr<CGEffect>::Adopt(GetRoot());
    root->m_pExtHandler = handler;
    return true;
}

// ---- flags and fades ----

void CGEffect::SetFlags(uint32_t flags) {
    // Set bits are those new in flags and cleared bits those gone: old 0b0101 and new 0b0011 give
    // set 0b0010 and cleared 0b0100.
    const uint32_t old = m_nFlags;
    m_nFlags = flags;
    OnFlagsChanged(this, flags & ~old, old & ~flags);
}

void CGEffect::OnFlagsChanged(CGEffect* effect, uint32_t bitsSet, uint32_t bitsCleared) {
    if (!effect) return;
    TRefPtr<CGEffect> hold(effect);
    // Only the visible bit does work here; calls for other bits, such as paused from Pause and
    // Resume, change no fade.
    if (bitsSet & EFF_VISIBLE) {
        // With fade-in on, alpha restarts at 0, and OnVisibleOn waits until UpdateVisual brings
        // alpha to 1.
        if (effect->m_nFlags & EFF_ALPHA_FADE_IN) {
            effect->m_nFadeState = EFS_FADING_IN;
            effect->m_fFadeAlpha = 0.0f;
        } else {
            // Showing ends a running fade-out: the effect stays visible at full alpha.
            effect->m_fFadeAlpha = 1.0f;
            if (effect->m_nFadeState == EFS_FADING_OUT) effect->m_nFadeState = EFS_NONE;
            effect->ExecHandler(u"OnVisibleOn", nullptr);
        }
    }
    if (bitsCleared & EFF_VISIBLE) {
        // A fade-out starts from full alpha, and OnVisibleOff fires when UpdateVisual brings alpha
        // to 0.
        effect->m_fFadeAlpha = 1.0f;
        if (effect->m_nFlags & EFF_ALPHA_FADE_OUT) {
            effect->m_nFadeState = EFS_FADING_OUT;
        } else {
            // Hiding at once also ends a running fade-in, which would keep the effect drawn.
            if (effect->m_nFadeState == EFS_FADING_IN) effect->m_nFadeState = EFS_NONE;
            effect->ExecHandler(u"OnVisibleOff", nullptr);
        }
    }
}

void CGEffect::Resume() {
    const uint32_t old = m_nFlags;
    m_nFlags &= ~EFF_PAUSED;
    OnFlagsChanged(this, 0, old & EFF_PAUSED);
}

void CGEffect::Pause() {
    const uint32_t old = m_nFlags;
    m_nFlags |= EFF_PAUSED;
    OnFlagsChanged(this, ~old & EFF_PAUSED, 0);
}

// ---- update ----

void CGEffect::UpdateVisual(float dt) {
    // Handlers fired below may drop outside references; the hold keeps this effect alive until the
    // update returns.
    TRefPtr<CGEffect> hold(this);
    if (m_nFadeState == EFS_FADING_IN) {
        // Fade speed is alpha per unit of time: speed 2 with dt 0.1 adds 0.2 per step, reaching
        // full alpha after five steps.
        m_fFadeAlpha += dt * m_fFadeInSpeed;
        if (m_fFadeAlpha >= 1.0f) {
            m_fFadeAlpha = 1.0f;
            m_nFadeState = EFS_NONE;
            ExecHandler(u"OnVisibleOn", nullptr);
        }
    } else if (m_nFadeState == EFS_FADING_OUT) {
        m_fFadeAlpha -= dt * m_fFadeOutSpeed;
        if (m_fFadeAlpha <= 0.0f) {
            m_fFadeAlpha = 0.0f;
            m_nFadeState = EFS_NONE;
            ExecHandler(u"OnVisibleOff", nullptr);
        }
    }
    // With mouse attach, the effect follows the renderer's mouse position in x and y and keeps its
    // z.
    if ((m_nFlags & EFF_MOUSE_ATTACH) && m_pRenderer) {
        CGVec2 mouse;
        if (m_pRenderer->GetMousePos(&mouse)) {
            m_vPos.x = mouse.x;
            m_vPos.y = mouse.y;
        }
    }
    if (m_arrDynProcs.GetCount() > 0) {
        // The eight animated values travel through the time functions in one block, in a fixed
        // order: position x, y, z, then scale x, y, z, then angle, then alpha. Each function sees
        // what the ones before it wrote, and the loop runs over a snapshot of references.
        SGEffectDynParams block;
        block.values[0] = m_vPos.x;
        block.values[1] = m_vPos.y;
        block.values[2] = m_vPos.z;
        block.values[3] = m_vScale.x;
        block.values[4] = m_vScale.y;
        block.values[5] = m_vScale.z;
        block.values[6] = m_fAngleZ;
        block.values[7] = m_fForcedAlpha;
        for (const TRefPtr<CGEffectDynParamProc>& proc : SnapshotRefs(m_arrDynProcs))
            proc->Update(dt, block);
        m_vPos.Set(block.values[0], block.values[1], block.values[2]);
        m_vScale.Set(block.values[3], block.values[4], block.values[5]);
        m_fAngleZ = block.values[6];
        m_fForcedAlpha = block.values[7];
    }
}

void CGEffect::Update(float dt) {
    TRefPtr<CGEffect> hold(this);
    // Visual runs before logic, so the rules see values after this step's fades and time
    // functions.
    UpdateVisual(dt);
    UpdateLogic(dt);
}

namespace {
float StepOrDefault(float dt) {
    // A step within 0.00001 of zero becomes 0.02, so repeated updates with a zero step still
    // advance.
    return (dt >= -0.00001f && dt <= 0.00001f) ? 0.02f : dt;
}
} // namespace

void CGEffect::UpdateTimes(int32_t n, float dt) {
    dt = StepOrDefault(dt);
    for (int32_t i = 0; i < n; ++i)
        Update(dt);
}

void CGEffect::UpdateVisualTimes(int32_t n, float dt) {
    dt = StepOrDefault(dt);
    for (int32_t i = 0; i < n; ++i)
        UpdateVisual(dt);
}

void CGEffect::UpdateLogic(float dt) {
    TRefPtr<CGEffect> hold(this);
    ExtVarCallback callback = nullptr;
    void* context = nullptr;
    ChooseCallback(callback, context);
    for (const TRefPtr<CGBasicEffectLogicVariable>& var : SnapshotRefs(m_arrLogicVars)) {
        // Only variables flagged ELVF_WANT_TU receive the elapsed time.
        if (var->GetFlags() & ELVF_WANT_TU) var->OnTimeUpdate(dt);
    }
    // The counter lets a Clear run from inside a rule retire the rules instead of deleting them.
    // Nested runs only raise the counter, so the retired rules are deleted when the outermost run
    // finishes.
    ++m_nRulesRunning;
    RunEffectRules(m_arrPredicates, m_nExecType, this, nullptr, nullptr, callback, context);
    if (--m_nRulesRunning == 0) m_arrRetiredRules.DeleteAll();
}

void CGEffect::ResetLogic() {
    ExtVarCallback callback = nullptr;
    void* context = nullptr;
    ChooseCallback(callback, context);
    for (const TRefPtr<CGBasicEffectLogicVariable>& var : SnapshotRefs(m_arrLogicVars))
        var->Reset(callback, context);
    for (uint32_t i = 0; i < m_arrPredicates.GetCount(); ++i)
        m_arrPredicates.GetAt(i)->Reset();
}

void CGEffect::ResetTimesAndLogic() {
    for (const TRefPtr<CGEffectDynParamProc>& proc : SnapshotRefs(m_arrDynProcs))
        proc->Reset();
    ResetLogic();
}

void CGEffect::Reset() {
    TRefPtr<CGEffect> hold(this);
    // Time functions and logic are reset before OnReset fires, so the handler sees the reset
    // state.
    ResetTimesAndLogic();
    ExecHandler(u"OnReset", nullptr);
}

// ---- drawing and transform ----

bool CGEffect::CanUpdateVisual() const {
    // A template never updates, and a paused effect updates only while it is fading. Otherwise the
    // effect needs to be visible or fading, so a hidden effect keeps updating until its fade-out
    // ends.
    const bool fading = m_nFadeState != EFS_NONE;
    if (m_nFlags & EFF_TEMPLATE) return false;
    if ((m_nFlags & EFF_PAUSED) && !fading) return false;
    return (m_nFlags & EFF_VISIBLE) || fading;
}

bool CGEffect::IsDrawable() {
    if (!m_pRenderer) return false;
    if (m_nFlags & EFF_TEMPLATE) return false;
    if (!(m_nFlags & EFF_VISIBLE) && m_nFadeState == EFS_NONE) return false;
    // A root effect records the renderer's current world matrix as its host matrix each time it is
    // asked to draw.
    if (!m_pParent) m_matHost = m_pRenderer->GetWorldMatrix();
    return true;
}

void CGEffect::BuildLocalMatrix(CGMatrix& out, CGEffect* effect) {
    if (!effect) {
        out = kIdentityMatrix;
        return;
    }
    BuildPosScaleAngleMatrix(out, effect->m_vPos, effect->m_vScale, effect->m_fAngleZ);
}

void CGEffect::GetWorldMatrix(CGMatrix& out) {
    BuildLocalMatrix(out, this);
    if (m_pParent) {
        CGMatrix parent;
        // The parent's world matrix is built recursively and applied after the local transform, so
        // the whole chain up to the root is walked on each call.
        m_pParent->GetWorldMatrix(parent);
        out.Multiply(parent);
    }
}

float CGEffect::GetAlpha() {
    // Alpha multiplies down the tree: a fade of 0.5, a forced alpha of 0.8 and a parent total of
    // 0.5 give 0.2.
    float alpha = m_fFadeAlpha * m_fForcedAlpha;
    if (m_pParent) alpha *= m_pParent->GetAlpha();
    return alpha;
}

void CGEffect::MergeBounds(CGRect& into, const CGRect& rect, bool& first) {
    // The first rectangle replaces into, and each later one only widens it.
    if (first) {
        into = rect;
        first = false;
        return;
    }
    into.left = std::fmin(into.left, rect.left);
    into.top = std::fmin(into.top, rect.top);
    into.right = std::fmax(into.right, rect.right);
    into.bottom = std::fmax(into.bottom, rect.bottom);
}

// bounds is a copy, so the caller's rectangle is untouched. world applies the whole parent chain;
// otherwise only the local matrix is used.
void CGEffect::FinishBounds(CGRect& out, CGRect bounds, bool world) {
    CGMatrix m;
    if (world) {
        GetWorldMatrix(m);
    } else {
        BuildLocalMatrix(m, this);
    }
    RectTransformBounds(bounds, m);
    out = bounds;
}

CGMatrix CGEffect::LocalMatrix() {
    CGMatrix local;
    BuildLocalMatrix(local, this);
    return local;
}

// ---- handlers ----

bool CGEffect::GetTriggerNames(CGStringArray& names) {
    static constexpr const char16_t* kTriggers[] = {u"OnReset", u"OnEffectDead", u"OnVisibleOn",
                                                    u"OnVisibleOff"};
    for (const char16_t* trigger : kTriggers) {
        // Only names that have no handler yet are offered, and a name the array refuses is
        // deleted.
        if (HasHandler(trigger)) continue;
        CGString* name = new CGString;
        name->Assign(trigger);
        if (!names.AddPointer(name)) delete name;
    }
    return names.GetCount() > 0;
}

// Hands back a new reference through GetRefAt, which callers adopt.
CGEffectEventHandler* CGEffect::FindHandler(const char16_t* name) {
    if (!name) return nullptr;
    for (uint32_t i = 0; i < m_arrHandlers.GetCount(); ++i) {
        CGEffectEventHandler* handler = m_arrHandlers.GetAt(i);
        // A handler whose id has no storage matches every name.
        if (handler->GetID().Compare(name) == 0) return m_arrHandlers.GetRefAt(i);
    }
    return nullptr;
}

bool CGEffect::HasHandler(const char16_t* name) {
    TRefPtr<CGEffectEventHandler> handler = TRefPtr<CGEffectEventHandler>::Adopt(FindHandler(name));
    return handler.Get() != nullptr;
}

CGEffectEventHandler* CGEffect::GetOrCreateHandler(const char16_t* name) {
    // An existing handler for the name is returned first, so repeated calls reuse one handler per
    // name.
    if (CGEffectEventHandler* found = FindHandler(name)) return found;
    CGEffectEventHandler* handler = new CGEffectEventHandler;
    handler->SetID(name);
    m_arrHandlers.AppendRef(handler);
    return handler;
}

bool CGEffect::ExecHandler(const char16_t* name, CGEffectEventContext* argument) {
    // A name with no handler answers false; otherwise the handler runs with the callback chosen by
    // ChooseCallback, and its answer is returned.
    TRefPtr<CGEffectEventHandler> handler = TRefPtr<CGEffectEventHandler>::Adopt(FindHandler(name));
    if (!handler) return false;
    TRefPtr<CGEffect> hold(this);
    ExtVarCallback callback = nullptr;
    void* context = nullptr;
    ChooseCallback(callback, context);
    return handler->Exec(this, argument, callback, context);
}

bool CGEffect::SetVarTrue(const char16_t* name, CGEffect* effect) {
    if (!effect || !name) return false;
    // Only the first variable with that name is set; any later one with the same name is left as
    // it is.
    for (uint32_t i = 0; i < effect->m_arrLogicVars.GetCount(); ++i) {
        TRefPtr<CGBasicEffectLogicVariable> var(effect->m_arrLogicVars.GetAt(i));
        if (!SameText(var->GetName(), name)) continue;
        ExtVarCallback callback = nullptr;
        void* context = nullptr;
        effect->ChooseCallback(callback, context);
        var->SetValue(true, callback, context);
        return true;
    }
    return false;
}

// ---- ids and look-ups ----

void CGEffect::SetID(const char16_t* id) {
    m_strID.Assign(id);
    BuildFullID();
}

void CGEffect::SetNamespaceID(const char16_t* id) {
    m_strNamespaceID.Assign(id);
    BuildFullID();
}

// Builds the effect's own namespace and id, then puts each ancestor's namespace in front, skipping
// ancestors without one. For example, id "btn" in namespace "ui", with parent namespace "menu" and
// grandparent namespace "root", gives "root.menu.ui.btn".
void CGEffect::BuildFullID() {
    m_strFullID.Reserve(128);
    m_strFullID.Empty();
    if (m_strNamespaceID.HasText()) {
        m_strFullID.Append(m_strNamespaceID);
        m_strFullID.Append(u".");
    }
    m_strFullID.Append(m_strID);
    for (CGEffect* ancestor = m_pParent; ancestor; ancestor = ancestor->m_pParent) {
        if (!ancestor->m_strNamespaceID.HasText()) continue;
        m_strFullID.Prepend(u".");
        m_strFullID.Prepend(ancestor->m_strNamespaceID.GetText());
    }
}

// Parents come first and each id is followed by a backslash, as in "root\panel\btn\"; out is
// appended to, not cleared.
bool CGEffect::GetFullPath(CGString& out) {
    out.Reserve(256);
    if (m_pParent) m_pParent->GetFullPath(out);
    out.Append(m_strID);
    out.Append(u"\\");
    return true;
}

CGEffect* CGEffect::FindByFullID(const char16_t* id) {
    if (!id) return nullptr;
    // A full id never built (no storage) matches every id.
    if (!m_strFullID.GetBuffer() || m_strFullID.Compare(id) == 0) {
        return NewRef(this);
    }
    // The search is depth-first: this effect, then each child's whole subtree in order.
    if (!IsContainer()) return nullptr;
    for (int32_t i = 0; i < GetChildCount(); ++i) {
        TRefPtr<CGEffect> child = TRefPtr<CGEffect>::Adopt(GetChild(i));
        if (!child) continue;
        if (CGEffect* hit = child->FindByFullID(id)) return hit;
    }
    return nullptr;
}

CGEffect* CGEffect::FindEffectInScope(const char16_t* id) {
    if (!id) return nullptr;
    // The search starts in the subtree of the nearest namespaced effect at or above this one and
    // widens outward, with the root's whole tree as the last resort.
    for (CGEffect* node = this; node; node = node->m_pParent) {
        if (!node->m_strNamespaceID.HasText()) continue;
        if (CGEffect* hit = node->FindByFullID(id)) return hit;
    }
    TRefPtr<CGEffect> root = TRefPtr<CGEffect>::Adopt(GetRoot());
    return root->FindByFullID(id);
}

// Path addressing finds nothing at this level.
CGEffect* CGEffect::FindEffectByPath(const char16_t*) {
    return nullptr;
}

// Every hit is a new reference, and unknown address types find nothing.
CGEffect* CGEffect::FindEffect(int32_t addrType, const char16_t* id) {
    switch (addrType) {
        case EAT_BY_ID:
            return FindEffectInScope(id);
        case EAT_BY_PATH:
            return FindEffectByPath(id);
        case EAT_TO_SELF:
            return NewRef(this);
        case EAT_TO_PARENT:
            return GetParent();
        default:
            return nullptr;
    }
}

bool CGEffect::SetPosFrom(int32_t posSource, const CGVec3& pos, CGEffectEventContext* context) {
    if (posSource == EPS_FROM_CONTEXT) {
        // The position comes from the context when one is given; with no context the position
        // stays and the call still answers true.
        if (context) m_vPos = context->vPos;
        return true;
    }
    if (posSource == EPS_COORDS) {
        m_vPos = pos;
        return true;
    }
    return false;
}

// ---- events ----

bool CGEffect::ProcessEvent(CGEffectEvent* event, CGEffectEventContext* context) {
    if (!event) return false;
    TRefPtr<CGEffectEvent> holdEvent(event);
    TRefPtr<CGEffect> hold(this);
    const int32_t handlerType = event->GetEventHandler();
    // External events go to the root's external handler, with this effect as the source, and
    // always count as handled.
    if (handlerType == EEH_TO_EXTERNAL_HANDLER) {
        TRefPtr<CGEffect> root = TRefPtr<CGEffect>::Adopt(GetRoot());
        if (root->m_pExtHandler) root->m_pExtHandler->OnEffectEvent(this, event);
        return true;
    }
    // Handler kinds other than object are ignored but still answer true.
    if (handlerType != EEH_TO_OBJECT) return true;
    switch (event->GetAddrType()) {
        case EAT_TO_PARENT:
            if (m_pParent) TRefPtr<CGEffect>(m_pParent)->ExecEvent(event, context);
            break;
        case EAT_TO_SELF:
            ExecEvent(event, context);
            break;
        case EAT_TO_CHILDS:
        case EAT_TO_CHILDS_RECURSIVE: {
            const bool recursive = event->GetAddrType() == EAT_TO_CHILDS_RECURSIVE;
            // Children are collected as references before any of them runs, so handlers that add
            // or remove children do not disturb the loop.
            std::vector<TRefPtr<CGEffect>> children;
            for (int32_t i = 0; i < GetChildCount(); ++i)
                children.push_back(TRefPtr<CGEffect>::Adopt(GetChild(i)));
            for (const TRefPtr<CGEffect>& child : children) {
                if (!child) continue;
                child->ExecEvent(event, context);
                // In recursive mode each child routes the same event to its own children, so every
                // descendant receives it.
                if (recursive) child->ProcessEvent(event, context);
            }
            break;
        }
        default: {
            // With no ids, the event is addressed to this effect itself.
            const int32_t count = event->GetAddrIDCount();
            if (count == 0) {
                ExecEvent(event, context);
                break;
            }
            // The ids are copied out first, so a target that changes the event's ids cannot
            // invalidate the strings still in use.
            std::vector<std::u16string> ids;
            for (int32_t i = 0; i < count; ++i) {
                const CGString* id = event->GetAddrID(i);
                ids.emplace_back(id ? id->GetText() : u"");
            }
            for (const std::u16string& id : ids) {
                TRefPtr<CGEffect> target =
                    TRefPtr<CGEffect>::Adopt(FindEffect(event->GetAddrType(), id.c_str()));
                if (target) target->ExecEvent(event, context);
            }
            break;
        }
    }
    return true;
}

void CGEffect::ExecEvent(CGEffectEvent* event, CGEffectEventContext* context) {
    ExecBaseEvent(event, context);
}

void CGEffect::ExecBaseEvent(CGEffectEvent* event, CGEffectEventContext* context) {
    if (!event) return;
    TRefPtr<CGEffectEvent> holdEvent(event);
    TRefPtr<CGEffect> hold(this);
    // Commands that run set the processed mark; an unknown command returns without it.
    if (event->GetEventID() == EEV_CMD) {
        auto* cmd = static_cast<CGCmdEffectEvent*>(event);
        switch (cmd->GetCmdID()) {
            // Show and hide go through OnFlagsChanged, starting fades and firing visibility
            // handlers, while VISIBLE_ON and VISIBLE_OFF below change only the bit.
            case ECMD_SHOW: {
                const uint32_t old = m_nFlags;
                m_nFlags |= EFF_VISIBLE;
                OnFlagsChanged(this, ~old & EFF_VISIBLE, 0);
                break;
            }
            case ECMD_HIDE: {
                const uint32_t old = m_nFlags;
                m_nFlags &= ~EFF_VISIBLE;
                OnFlagsChanged(this, 0, old & EFF_VISIBLE);
                break;
            }
            case ECMD_VISIBLE_ON:
                m_nFlags |= EFF_VISIBLE;
                break;
            case ECMD_VISIBLE_OFF:
                m_nFlags &= ~EFF_VISIBLE;
                break;
            case ECMD_RESET:
                Reset();
                break;
            case ECMD_PLAY:
                Resume();
                break;
            case ECMD_PAUSE:
                Pause();
                break;
            case ECMD_RESET_AND_PLAY:
                Reset();
                Resume();
                break;
            case ECMD_EXEC_HANDLER:
                ExecHandler(cmd->GetArg1().GetText(), context);
                break;
            default:
                return;
        }
        event->SetProcessed(true);
        return;
    }
    if (event->GetEventID() == EEV_CLONE) {
        // Only containers act on clone events. The template is found through its address, cloned,
        // added as a child and positioned; the sort and the processed mark happen even when no
        // template is found.
        if (!IsContainer()) return;
        auto* clone = static_cast<CGCloneEffectEvent*>(event);
        TRefPtr<CGEffect> source = TRefPtr<CGEffect>::Adopt(
            FindEffect(clone->m_nTemplateSrcAddrType, clone->m_strTemplateSrcID.GetText()));
        if (source) {
            TRefPtr<CGEffect> copy = TRefPtr<CGEffect>::Adopt(source->Clone());
            if (copy && AddChild(copy.Get())) copy->SetPosFrom(clone->m_nPosSrc, clone->m_vPos, context);
        }
        if (clone->m_blSortEffectsByZ) SortChildren(false);
        event->SetProcessed(true);
    }
}

// ---- copy ----

void CGEffect::CopyFrom(CGEffect* source) {
    if (!source || source == this) return;
    // Copies get "_clone" added to both the id and the namespace, so "spark" becomes
    // "spark_clone".
    m_strID.Assign(source->m_strID);
    m_strID.Append(u"_clone");
    m_strNamespaceID.Assign(source->m_strNamespaceID);
    m_strNamespaceID.Append(u"_clone");
    m_nExecType = source->m_nExecType;
    m_vPos = source->m_vPos;
    m_vScale = source->m_vScale;
    m_fAngleZ = source->m_fAngleZ;
    m_fForcedAlpha = source->m_fForcedAlpha;
    m_fFadeAlpha = source->m_fFadeAlpha;
    m_fFadeInSpeed = source->m_fFadeInSpeed;
    m_fFadeOutSpeed = source->m_fFadeOutSpeed;
    m_nFadeState = source->m_nFadeState;
    // The template flag is never copied, so a copy of a template is live. The dropped bit goes
    // through OnFlagsChanged, which acts only on the visible bit.
    m_nFlags = source->m_nFlags & ~EFF_TEMPLATE;
    OnFlagsChanged(this, 0, source->m_nFlags & EFF_TEMPLATE);
    SetContexts(source->m_pRenderer, source->m_pSndManager);
    CloneLogicLists(m_arrLogicVars, m_arrPredicates, source->m_arrLogicVars, source->m_arrPredicates);
    for (uint32_t i = 0; i < source->m_arrHandlers.GetCount(); ++i) {
        TRefPtr<CGEffectEventHandler> handler =
            TRefPtr<CGEffectEventHandler>::Adopt(source->m_arrHandlers.GetAt(i)->Clone());
        if (handler) m_arrHandlers.AppendRef(handler.Get());
    }
    for (uint32_t i = 0; i < source->m_arrDynProcs.GetCount(); ++i) {
        TRefPtr<CGEffectDynParamProc> proc =
            TRefPtr<CGEffectDynParamProc>::Adopt(source->m_arrDynProcs.GetAt(i)->Clone());
        if (proc) m_arrDynProcs.AppendRef(proc.Get());
    }
    // The full id is rebuilt last, from the new ids and this effect's own parent.
    BuildFullID();
}

// ---- the base answers of the child operations ----

CGEffect* CGEffect::GetChild(int32_t) {
    // A plain effect has no children, so the child operations answer nothing found or nothing
    // done.
    return nullptr;
}
bool CGEffect::AddChild(CGEffect*) {
    return false;
}
bool CGEffect::InsertChild(int32_t, CGEffect*) {
    return false;
}
bool CGEffect::RemoveChildAt(int32_t) {
    return false;
}
bool CGEffect::RemoveChild(CGEffect*) {
    return false;
}
bool CGEffect::SwapChildren(int32_t, int32_t) {
    return false;
}
int32_t CGEffect::IndexOfChild(CGEffect*) {
    return -1;
}
CGEffect* CGEffect::FindChild(const char16_t*) {
    return nullptr;
}
CGEffect* CGEffect::PickChildAt(float, float) {
    return nullptr;
}
CGEffect* CGEffect::FindByPath(const char16_t*, const char16_t*) {
    return nullptr;
}
void CGEffect::SortChildren(bool) {}
bool CGEffect::HitTest(float, float, float&) {
    return false;
}
bool CGEffect::GetBoundingRect(CGRect&, bool) {
    return false;
}

// ---- free functions ----

CGEffect* StepToParentEffect(CGEffect*& cursor) {
    CGEffect* held = cursor;
    // A null cursor answers null and stays null; at the root, the cursor becomes null.
    if (!held) return nullptr;
    cursor = held->GetParent(); // the cursor's hold moves to the parent
    return held;                // the old hold becomes the caller's reference
}

int32_t MapEffectTypeIndex(int32_t type) {
    // Types 0 to 3 map to themselves, and any other type gives 5.
    return (type >= 0 && type <= 3) ? type : 5;
}

const char16_t* GetEffectTypeName(int32_t type) {
    switch (type) {
        case EFFECT_BASE:
            return u"Effect";
        case EFFECT_CONTAINER:
            return u"Effect Container";
        case EFFECT_PARTICLE:
            return u"Effect PS";
        case EFFECT_ANIMATION:
            return u"Effect SpriteAnim";
        case EFFECT_STATIC:
            return u"Effect Static";
        default:
            return nullptr;
    }
}

int32_t MapDynProcKindIndex(int32_t index) {
    // Indices of 0 and below pass through unchanged, and every positive index maps to 2.
    return index <= 0 ? index : 2;
}

const char16_t* GetDynProcKindName(int32_t kind) {
    // Names exist only for kinds 0 and -1; any other kind gives null.
    if (kind == 0) return u"Time Function";
    if (kind == -1) return u"Basic class";
    return nullptr;
}

} // namespace DI20
