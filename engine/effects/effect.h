// The node of an effect tree: identifiers and look-ups, flags with fades in and out, a 2D transform
// and alpha that combine down the tree, logic (variables and rules), named handlers, time
// functions, and the routing of effect events to their targets or to the host.
//
// Effects are counted: every operation that answers an effect (a child, the parent, the root, a
// search result) answers it with a new reference. Hosts install themselves as the root's external
// handler (held without a reference: a host clears the effect before it goes).
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"
#include "engine/core/param_rows.h"
#include "engine/effects/effect_logic_base.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGSndManager;
class CGFile;
class CGEffect;
class CGEffectEvent;
class CGEffectEventHandler;

enum EGEffectType : int32_t {
    EFFECT_BASE = -1,
    EFFECT_CONTAINER = 0,
    EFFECT_PARTICLE = 1,
    EFFECT_ANIMATION = 2,
    EFFECT_STATIC = 3,
};

enum EGEffectFlags : uint32_t {
    EFF_VISIBLE = 0x1,
    EFF_ALPHA_FADE_IN = 0x2,
    EFF_ALPHA_FADE_OUT = 0x4,
    EFF_PAUSED = 0x8,
    EFF_IMMORTAL = 0x10,
    EFF_MOUSE_ATTACH = 0x20,
    EFF_TEMPLATE = 0x80000000u,
};

enum EGEffectFadeState : int32_t {
    EFS_NONE = 0,
    EFS_FADING_IN = 1,
    EFS_FADING_OUT = 2,
};

enum EGEffectExecType : int32_t {
    EET_ONLY_FIRST = 0,
    EET_ALL = 1,
};

enum EGEffectContextKind : int32_t {
    ECK_FRAME_MARKER = 1,
    ECK_PS_DEAD = 2,
    ECK_PARTICLE_DEAD = 3,
    ECK_PARTICLE_BORN = 4,
};

// The argument particle and animation effects hand to their handlers.
struct CGEffectEventContext {
    int32_t nKind = 0; // EGEffectContextKind
    CGVec3 vPos;
};

// A host of an effect tree.
class IGEffectExternalHandler {
public:
    virtual void OnEffectCleared() = 0;
    // An event sent "To External Handler", with the effect that processed it.
    virtual void OnEffectEvent(CGEffect* effect, CGEffectEvent* event) = 0;

protected:
    ~IGEffectExternalHandler() = default;
};

class CGEffect : public CEditParams {
public:
    CGEffect(const CGEffect&) = delete;
    CGEffect& operator=(const CGEffect&) = delete;

    // ---- property protocol ----
    int32_t GetClassID() override { return 4098; }
    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    DI20_EDIT_PARAM_KIND_LIST_OVERRIDES;

    // ---- the effect's operations ----
    virtual void Clear();
    virtual void SetContexts(CGERenderer* renderer, CGSndManager* sndManager);
    virtual bool Save(CGFile& file);
    virtual bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sndManager, bool createResources);
    virtual void OnRecreateResources(int32_t kind) { (void)kind; }
    virtual void OnFreeResources(int32_t kind) { (void)kind; }
    virtual bool CreateResources() { return true; }
    CGEffect* Clone() override = 0;
    virtual bool IsAlive() = 0;
    virtual void Reset();
    virtual void Resume();
    virtual void Pause();
    virtual bool IsDrawable();
    virtual void UpdateVisual(float dt);
    virtual void Update(float dt);
    virtual void UpdateTimes(int32_t n, float dt);
    virtual void UpdateVisualTimes(int32_t n, float dt);
    virtual void ResetLogic();
    virtual void UpdateLogic(float dt);
    virtual bool ProcessEvent(CGEffectEvent* event, CGEffectEventContext* context);
    virtual bool SetExternalHandler(IGEffectExternalHandler* handler);
    virtual bool GetTriggerNames(CGStringArray& names);
    virtual CGEffectEventHandler* GetOrCreateHandler(const char16_t* name);
    virtual CGEffectEventHandler* FindHandler(const char16_t* name);
    virtual bool HasHandler(const char16_t* name);
    virtual bool ExecHandler(const char16_t* name, CGEffectEventContext* argument);
    virtual CGEffect* FindEffect(int32_t addrType, const char16_t* id);
    virtual CGEffect* FindEffectInScope(const char16_t* id);
    virtual CGEffect* FindEffectByPath(const char16_t* id);
    virtual bool SetPosFrom(int32_t posSource, const CGVec3& pos, CGEffectEventContext* context);
    virtual const CGString& GetID() { return m_strID; }
    virtual void SetID(const char16_t* id);
    virtual const CGString& GetNamespaceID() { return m_strNamespaceID; }
    virtual void SetNamespaceID(const char16_t* id);
    virtual const CGString& GetFullID() { return m_strFullID; }
    virtual void BuildFullID();
    virtual void ExecEvent(CGEffectEvent* event, CGEffectEventContext* context);
    virtual CGEffect* GetRoot();
    virtual bool IsContainer() { return false; }
    virtual int32_t GetChildCount() { return 0; }
    virtual CGEffect* GetChild(int32_t index);
    virtual bool AddChild(CGEffect* child);
    virtual bool InsertChild(int32_t index, CGEffect* child);
    virtual bool RemoveChildAt(int32_t index);
    virtual bool RemoveChild(CGEffect* child);
    virtual bool SwapChildren(int32_t i, int32_t j);
    virtual int32_t IndexOfChild(CGEffect* child);
    virtual void GetWorldMatrix(CGMatrix& out);
    virtual float GetAlpha();
    virtual CGEffect* FindChild(const char16_t* id);
    virtual CGEffect* PickChildAt(float x, float y);
    virtual CGEffect* FindByPath(const char16_t* path, const char16_t* id);
    virtual void SortChildren(bool ascending);
    virtual float GetZ() { return m_vPos.z; }
    virtual bool HitTest(float x, float y, float& depth);
    virtual bool GetBoundingRect(CGRect& out, bool world);
    virtual bool GetFullPath(CGString& out);
    virtual void SetParent(CGEffect* parent);
    virtual CGEffect* GetParent();
    virtual void CopyFrom(CGEffect* source);

    // ---- functions of the base ----
    static void SetExtVarCallback(CGEffect* effect, ExtVarCallback callback, void* context);
    static void OnFlagsChanged(CGEffect* effect, uint32_t bitsSet, uint32_t bitsCleared);
    static bool SetVarTrue(const char16_t* name, CGEffect* effect);
    static void BuildLocalMatrix(CGMatrix& out, CGEffect* effect);
    // This effect when its full id is the id (or was never built), else the first hit below it.
    CGEffect* FindByFullID(const char16_t* id);

    int32_t GetTypeWord() const { return m_nClassID; }
    uint32_t GetFlags() const { return m_nFlags; }
    // Stores the word and tells OnFlagsChanged what went on and off.
    void SetFlags(uint32_t flags);
    CGEffect* PeekParent() const { return m_pParent; }
    CGERenderer* PeekRenderer() const { return m_pRenderer; }
    CGSndManager* PeekSndManager() const { return m_pSndManager; }
    IGEffectExternalHandler* PeekExternalHandler() const { return m_pExtHandler; }
    ExtVarCallback GetExtVarCallback() const { return m_pfnExtVarCallback; }
    void* GetExtVarContext() const { return m_pExtVarContext; }
    const CGMatrix& GetHostMatrix() const { return m_matHost; }
    bool GetRaiseEvents() const { return m_blRaiseEvents; }

    const CGVec3& GetPos() const { return m_vPos; }
    void SetPos(const CGVec3& pos) { m_vPos = pos; }
    const CGVec3& GetScale() const { return m_vScale; }
    void SetScale(const CGVec3& scale) { m_vScale = scale; }
    float GetAngleZ() const { return m_fAngleZ; }
    void SetAngleZ(float radians) { m_fAngleZ = radians; }
    float GetForcedAlpha() const { return m_fForcedAlpha; }
    void SetForcedAlpha(float alpha) { m_fForcedAlpha = alpha; }
    float GetFadeAlpha() const { return m_fFadeAlpha; }
    int32_t GetFadeState() const { return m_nFadeState; }
    void SetFadeSpeeds(float fadeIn, float fadeOut) {
        m_fFadeInSpeed = fadeIn;
        m_fFadeOutSpeed = fadeOut;
    }
    int32_t GetExecType() const { return m_nExecType; }
    void SetExecType(int32_t type) { m_nExecType = type; }

    CGEffectLogicVarArray& GetLogicVars() { return m_arrLogicVars; }
    CGEffectLogicProcArray& GetPredicates() { return m_arrPredicates; }
    TRefArray<CGEffectEventHandler>& GetHandlers() { return m_arrHandlers; }
    TRefArray<CGEffectDynParamProc>& GetDynProcs() { return m_arrDynProcs; }

protected:
    CGEffect(int32_t classId, const char16_t* defaultId);
    ~CGEffect() override;

    // The callback pair of the logic: the effect's own when set, else the root's.
    void ChooseCallback(ExtVarCallback& callback, void*& context);
    // The base part of ExecEvent (commands and clones).
    void ExecBaseEvent(CGEffectEvent* event, CGEffectEventContext* context);
    // The base part of Reset without the handler: the time functions, then ResetLogic.
    void ResetTimesAndLogic();
    // A kind's visual update runs: not a template, and not paused or hidden unless a fade runs.
    bool CanUpdateVisual() const;
    // The effect's local matrix (BuildLocalMatrix): a kind draws its parts inside it.
    CGMatrix LocalMatrix();
    // Bounds of the kinds: MergeBounds takes the first rectangle whole and widens by the later
    // ones (the first one's depth kept); FinishBounds moves the result by the world matrix (world
    // true) or the local matrix into its bounding box.
    static void MergeBounds(CGRect& into, const CGRect& rect, bool& first);
    void FinishBounds(CGRect& out, CGRect bounds, bool world);

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nClassID = EFFECT_BASE;
    CGString m_strID;
    CGString m_strNamespaceID;
    CGString m_strFullID;
    TRefPtr<CGEffect> m_pParent;
    TRefPtr<CGERenderer> m_pRenderer;
    TRefPtr<CGSndManager> m_pSndManager;
    IGEffectExternalHandler* m_pExtHandler = nullptr;
    uint32_t m_nFlags = EFF_VISIBLE;
    bool m_blRaiseEvents = true;
    ExtVarCallback m_pfnExtVarCallback = nullptr;
    void* m_pExtVarContext = nullptr;
    CGMatrix m_matHost = kIdentityMatrix;
    CGVec3 m_vPos;
    CGVec3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    float m_fForcedAlpha = 1.0f;
    float m_fFadeAlpha = 1.0f;
    float m_fFadeInSpeed = 1.5f;
    float m_fFadeOutSpeed = 1.5f;
    int32_t m_nFadeState = EFS_NONE;
    int32_t m_nExecType = EET_ONLY_FIRST;
    CGEffectLogicVarArray m_arrLogicVars;
    CGEffectLogicProcArray m_arrPredicates;
    // While the rules run, Clear moves them here; the last run to end deletes them (a rule's
    // event may reach a host that clears the effect while that rule is still executing).
    int32_t m_nRulesRunning = 0;
    CGEffectLogicProcArray m_arrRetiredRules;
    TRefArray<CGEffectEventHandler> m_arrHandlers;
    TRefArray<CGEffectDynParamProc> m_arrDynProcs;
};

// The held effect (with a new reference), the cursor moved to its parent; null for an empty cursor.
CGEffect* StepToParentEffect(CGEffect*& cursor);
// Editors' type index: 0 to 3 unchanged, anything else 5.
int32_t MapEffectTypeIndex(int32_t type);
// "Effect", "Effect Container", "Effect PS", "Effect SpriteAnim", "Effect Static"; null otherwise.
const char16_t* GetEffectTypeName(int32_t type);
// Array kind i of the time functions: values of 0 and below unchanged, anything else 2.
int32_t MapDynProcKindIndex(int32_t index);
// "Time Function" (0), "Basic class" (-1); null otherwise.
const char16_t* GetDynProcKindName(int32_t kind);

// ---- the type registry and the readers ----
using CreateEffectFunc = CGEffect* (*)();
// Registers the constructor of a type word (0 to 3); null unregisters. False for another word.
bool RegisterEffectType(int32_t type, CreateEffectFunc create);
// Registers the effect kinds and the particle-system kinds of this library.
void RegisterEffectClasses();
// Installs the sprite-animation services the renderer's cursors use (RegisterEffectClasses calls it).
void InstallSpriteAnimationServices();
// A new effect of that type with one reference for the caller; null for an unknown word.
CGEffect* CreateEffect(int32_t type);
// Reads one effect record (type word first); null, with a log line, for an unknown word or a
// record that does not read whole (the effect is released).
CGEffect* ReadEffect(CGFile& file, CGERenderer* renderer, CGSndManager* sndManager, bool createResources);
// Reads "ClickPenalty.fx" (or its shipped name); null when missing or unreadable.
CGEffect* LoadClickPenaltyEffect(CGERenderer* renderer);

} // namespace DI20
