// DI20::CGLevelObject: the base of every object that lives in a frame of a level. It owns what the
// logic VM and the events act on: a flag word guarded by a mask of available flags, the fade and
// scale-pulse state of showing and hiding, the mouse cursors, click sounds, modal dialogs and
// wrong-drop message, the inventory category and view mode, the visibility per game mode and three
// optional event arrays (click, pick-up onto the cursor, drop from the cursor).
//
// Flags change through ChangeFlags (set, clear): only bits of the available mask move, then
// OnFlagsChanged is told the newly set and newly cleared bits; showing starts the alpha fade-in and
// the scale pulse, hiding the pulse and then the alpha fade-out (the available mask decides which
// fades run). OnTimeUpdate runs the fades once per tick id.
//
// Records: Save / Load write and read the level record (class id, version 36 and the common
// fields, then the class's own part); SaveState / LoadState the state record. The factory
// (CreateObject, ReadObjectFromFile) turns a class id into an object of a registered class: the
// classes of this library are registered by RegisterBaseObjectClasses(), later libraries register
// theirs through RegisterObjectClass at start-up.
//
// Ownership: objects are counted (one reference at birth); the frame, the parent and the attached
// object are held with a reference, the three event arrays are owned. Objects and frames hold
// each other, so teardown goes through CleanUp, never through counts reaching zero.
// Main thread only.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/param_rows.h"
#include "engine/core/ref_counter.h"
#include "engine/events/scene_api.h"
#include "engine/objects/own_param_table.h"
#include "engine/objects/scene_node_overrides.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGEventArray;
class CGFile;
class CGRecordReader;
class CGRecordWriter;
class CGSndManager;
class IGLevelFrame;
class IGLogicVM;

// Flags of m_nFlags and m_nAvailableFlags.
enum EGLevObjFlags : uint32_t {
    EGLevObjFlags_AutoLogic = 0x1,
    EGLevObjFlags_Visible = 0x2,
    EGLevObjFlags_Enable = 0x4,
    EGLevObjFlags_DragAndDrop = 0x8,
    EGLevObjFlags_DragPair = 0x10,
    EGLevObjFlags_Click = 0x20,
    EGLevObjFlags_UILogicClick = 0x40,
    EGLevObjFlags_UILogicDrag = 0x80,
    EGLevObjFlags_MultiAction = 0x100,
    EGLevObjFlags_CatchUI = 0x200,
    EGLevObjFlags_WantDropObjects = 0x400,
    EGLevObjFlags_MouseAttach = 0x800,
    EGLevObjFlags_DrawOverGUI = 0x1000,
    EGLevObjFlags_HintInsideLO = 0x8000,
    EGLevObjFlags_GlintOffOnClick = 0x10000,
    EGLevObjFlags_GlintOffOnDrag = 0x20000,
    EGLevObjFlags_Glint = 0x40000,
    EGLevObjFlags_ConvertDropToClick = 0x80000,
    EGLevObjFlags_AdvModeIgnoreChangeMC = 0x100000,
    EGLevObjFlags_OnDropDontShowModalDialog = 0x200000,
    EGLevObjFlags_OnClickShowModalDialog = 0x400000,
    EGLevObjFlags_DrawnByHandler = 0x800000, // a flight handler draws the object itself
    EGLevObjFlags_ScaleFadeIn = 0x1000000,
    EGLevObjFlags_ScaleFadeOut = 0x2000000,
    EGLevObjFlags_ChangeMouseCursor = 0x4000000,
    EGLevObjFlags_AlphaFadeIn = 0x8000000,
    EGLevObjFlags_AlphaFadeOut = 0x10000000,
    EGLevObjFlags_WantTU = 0x20000000,
    EGLevObjFlags_WantUI = 0x40000000,

    EGLevObjFlags_LogicMask = 0xC1,          // counts as present for the production letters
    EGLevObjFlags_PresenceMask = 0xC3,       // what a production sets or clears to add or remove
    EGLevObjFlags_DrawableMask = 0x1B000002, // Visible or any fade
    EGLevObjFlags_UpdateMask = 0x3B000000,   // any fade or WantTU
};

// Number of named flags the editor shows.
constexpr int32_t kLevObjFlagCount = 28;
// The names and values of the named flags, in the editor's order.
extern const char16_t* const kLevObjFlagNames[kLevObjFlagCount];
extern const uint32_t kLevObjFlagValues[kLevObjFlagCount];

enum EGLevObjViewMode : int32_t {
    EGLevObjViewMode_Frame = 0,
    EGLevObjViewMode_MouseCursor = 1,
    EGLevObjViewMode_Inventory = 2,
};

enum EGLevObjInventoryCategory : int32_t {
    EGLevObjInventoryCategory_Default = 0,
    EGLevObjInventoryCategory_TextItems = 1,
    EGLevObjInventoryCategory_InventoryItems = 2,
    EGLevObjInventoryCategory_SilhouetteItems = 3,
    EGLevObjInventoryCategory_NoArrangeableItems = 4,
    EGLevObjInventoryCategory_InitialPlaceItems = 5,
    EGLevObjInventoryCategory_CharacterItems = 6,
};

enum EGLevObjVisibilityMode : int32_t {
    EGLevObjVisibilityMode_All = 0x7fffffff,
    EGLevObjVisibilityMode_HardAdvNorm = 3,
    EGLevObjVisibilityMode_AdvNorm = 2,
    EGLevObjVisibilityMode_NormOnly = 1,
};

// What OnDropObject tells the logic VM to do next.
enum EGLevObjOnDropRet : int32_t {
    EGLevObjOnDropRet_None = 0,
    EGLevObjOnDropRet_FindClickPredicate = 1,
    EGLevObjOnDropRet_FindDragPredicate = 2,
    EGLevObjOnDropRet_DropCursorObjectToInventory = 3,
};

// Factory class ids (the first int32 of every object record). Ids run from 0 to 59 and from 10000
// to 10031; 35 names a class that is never created.
enum EGLevObjCLSID : int32_t {
    EGLevObjCLSID_GLevelObject = 0,
    EGLevObjCLSID_Static = 1,
    EGLevObjCLSID_Animation = 2,
    EGLevObjCLSID_ParticleSystem = 3,
    EGLevObjCLSID_Sound = 4,
    EGLevObjCLSID_Container = 5,
    EGLevObjCLSID_ActiveRect = 6,
    EGLevObjCLSID_TextMessage = 7,
    EGLevObjCLSID_TextString = 8,
    EGLevObjCLSID_Button = 10,
    EGLevObjCLSID_Number = 13,
    EGLevObjCLSID_SkipButton = 16,
    EGLevObjCLSID_BalonMsg = 29,
    EGLevObjCLSID_FishLayer = 30,
    EGLevObjCLSID_Hint = 31,
    EGLevObjCLSID_Counter = 32,
    EGLevObjCLSID_SysHandler = 35,
    EGLevObjCLSID_Replace = 36,
    EGLevObjCLSID_Path = 37,
    EGLevObjCLSID_EditString = 38,
    EGLevObjCLSID_AppearEffect = 39,
    EGLevObjCLSID_ActiveMesh = 42,
    EGLevObjCLSID_Scanner = 47,
    EGLevObjCLSID_SendMsgToBlackBar = 50,
    EGLevObjCLSID_SequenceTrigger = 51,
    EGLevObjCLSID_Effect = 53,
    EGLevObjCLSID_Video = 56,
    EGLevObjCLSID_SndPalette = 58,
    EGLevObjCLSID_DialogPlayer = 59,
    EGLevObjCLSID_LastBase = 59,
    EGLevObjCLSID_FirstExt = 10000,
    EGLevObjCLSID_LastExt = 10031,
};

// Version of the common part of the level record.
constexpr int32_t kLevObjRecordVersion = 36;
// Depth of a level object without one of its own: it sorts behind every other object.
constexpr float kLevObjNoDepth = 1e38f;

class CGLevelObject : public IGLVCAPI {
public:
    // ---- The factory ----

    using CreateFunc = CGLevelObject* (*)();
    // Registers the constructor of a class id of the table (35 excluded); null unregisters. False
    // for an id outside the table.
    static bool RegisterObjectClass(int32_t classId, CreateFunc create);
    // A new object of that class with one reference, or null (logged) for an id outside the table
    // or whose class is not registered.
    static CGLevelObject* CreateObject(int32_t classId);
    // The class's type name (static text), or null for an id outside the table.
    static const char16_t* GetObjectTypeName(int32_t classId);
    // Reads one level record (class id first): the object with one reference, or null (logged)
    // when the file is not open, the class is unknown or unregistered, or the record is bad.
    static CGLevelObject* ReadObjectFromFile(CGFile& file, CGERenderer* renderer, CGSndManager* sound,
                                             int32_t flag);
    // The same for a state record: main must be given and open.
    static CGLevelObject* ReadObjectStateFromFile(CGFile* main, CGFile* second, CGERenderer* renderer,
                                                  CGSndManager* sound, int32_t flag);

    // ---- Non-virtual operations ----

    // flags = (flags | (set & available)) & ~(clear & available), then OnFlagsChanged with the
    // newly set and newly cleared bits; answers m_nFlags as it stands after OnFlagsChanged.
    uint32_t ChangeFlags(uint32_t set, uint32_t clear);
    // Visible or fading, not drawn by a handler, and allowed in the level's game mode.
    bool IsDrawable();
    // True without a frame or level; else m_nVisibilityMode >= the level's game mode.
    bool IsVisibleInGameMode();
    // Holds parent with a reference (the old one released); false, left null, for null.
    bool SetParent(CGLevelObject* parent);
    // The owning frame's logic VM with a new reference, or null.
    IGLogicVM* GetLogicVM();
    // Stores the category; 5 and 6 also capture the frame's full path and the current position.
    void SetInventoryCategory(int32_t category);
    void MoveToInitialPos();
    // out = the ID followed by "_e" while enabled, "_d" while disabled.
    void BuildModalDialogStrID(CGString& out);
    // The enabled or disabled on-close variable name; null when empty.
    const char16_t* GetModalDlgOnCloseVarName();
    bool IsEnabled() const { return (m_nFlags & EGLevObjFlags_Enable) != 0; }
    // out = local times the parent's world transform (local alone without a parent).
    void ComposeWorldTransform(const CGMatrix& local, CGMatrix& out);
    // The position as given, plus the drag offset while shown as the mouse cursor.
    CGVec3 PlaceWithDragDelta(float x, float y, float z) const;
    // out = the parent's world position (the base GetWorldPos) plus local.
    void WorldPosOf(const CGVec3& local, CGVec3& out);

    // ---- The scene-node interface (61-88) ----

    const char16_t* GetID() override { return nullptr; }
    void SetID(const char16_t* id) override { (void)id; }
    bool HandleEvent(CGEvent* event) override;
    bool GetOutputVarNames(CGStringArray& names) override;
    bool IsContainer() override { return false; }
    IGLVCAPI* GetParent() override;
    int32_t GetChildCount() override { return 0; }
    CGLevelObject* GetChild(int32_t index) override;
    bool AddChild(CGLevelObject* child) override;
    bool InsertChild(int32_t index, CGLevelObject* child) override;
    bool RemoveChildAt(int32_t index) override;
    bool RemoveChild(CGLevelObject* child) override;
    bool SwapChildren(int32_t i, int32_t j) override;
    int32_t IndexOfChild(CGLevelObject* child) override;
    void GetWorldPos(CGVec3& out) override;
    void GetWorldTransform(CGMatrix& out) override;
    IGLevelFrame* FindFrame(const char16_t* path) override;
    CGLevelObject* FindObjectByPath(const char16_t* path) override;
    CGLevelObject* FindChildWithFlagsExcept(const char16_t* name, uint32_t required,
                                            uint32_t excluded) override;
    // FindChildWithFlagsExcept with nothing excluded (and nothing required): a class with children
    // overrides that one alone.
    CGLevelObject* FindChildWithFlags(const char16_t* name, uint32_t required) override;
    CGLevelObject* FindChild(const char16_t* name) override;
    CGLevelObject* PickChildAt(float x, float y, uint32_t required) override;
    int32_t CollectChildrenAt(TRefArray<CGLevelObject>& list, float x, float y, uint32_t required,
                              const CGLevelObject* skip) override;
    int32_t CollectChildren(TRefArray<CGLevelObject>& list, uint32_t required) override;
    bool GetFullPath(CGString& out, char16_t separator) override;
    void SortChildren(bool ascending) override { (void)ascending; }
    float GetZ() override { return GetRealZ(); }
    float GetAlpha() override;

    // ---- Level-object operations (89-144) ----

    // Returns the object to an empty state (see the source for what it keeps).
    virtual void CleanUp();
    // Holds frame with a reference (the old one released); false, left null, for null.
    virtual bool SetFrame(IGLevelFrame* frame);
    virtual bool HasInsideHint() { return false; }
    virtual void GetInsideHintPos(CGVec3& out) { out = CGVec3{}; }
    virtual bool IsSysHandler() { return false; }
    // Shows the enabled or disabled cursor through the frame; true when the object chose one.
    virtual bool UpdateMouseCursor(float x, float y, uint32_t flags);
    virtual bool OnMouseLeave(float x, float y, uint32_t flags);
    virtual bool OnMouseOver(float x, float y, uint32_t flags);
    virtual bool OnMouseLBtnDown(float x, float y, uint32_t flags);
    virtual bool OnMouseLBtnUp(float x, float y, uint32_t flags);
    virtual bool OnMouseRBtnDown(float x, float y, uint32_t flags);
    virtual bool OnMouseRBtnUp(float x, float y, uint32_t flags);
    virtual bool IsInputConsumed() { return false; }
    virtual bool OnMouseMoveUnderGUI(float x, float y, uint32_t flags);
    virtual bool OnMouseLBtnDownUnderGUI(float x, float y, uint32_t flags);
    // EGLevObjOnDropRet_*.
    virtual int32_t OnDropObject(CGLevelObject* carried, float x, float y, uint32_t flags);
    virtual void SetViewMode(int32_t mode) { m_nViewMode = mode; }
    virtual int32_t GetViewMode() { return m_nViewMode; }
    virtual void SetPos(float x, float y, float z);
    virtual void SetLocalPos(float x, float y, float z);
    virtual void GetPos(CGVec3& out) { out = CGVec3{}; }
    virtual void GetLocalPos(CGVec3& out) { out = CGVec3{}; }
    // The position the object's records hold, as it stands: GetPos may answer it moved (to the
    // shown geometry's origin, by a child's position) and SetPos may move what it is given (by
    // the drag delta on the cursor); these do neither, so a position taken and put back is the
    // same bits. The defaults go through GetPos and SetPos, for the kinds whose two keep it as is.
    virtual void GetStoredPos(CGVec3& out) { GetPos(out); }
    virtual void SetStoredPos(const CGVec3& pos) { SetPos(pos.x, pos.y, pos.z); }
    virtual void SetScale(float x, float y, float z);
    virtual void GetScale(CGVec3& out) { out = CGVec3{1.0f, 1.0f, 1.0f}; }
    virtual void SetAngleZ(float radians) { (void)radians; }
    virtual float GetAngleZ() { return 0.0f; }
    // Detaches the current one; a non-null object takes this object's frame and this object as
    // its parent and is held with a reference.
    virtual void AttachObject(CGLevelObject* object);
    virtual void DetachObject();
    // Draws the attached object at this object's world position.
    virtual void RenderAttached(CGERenderer* renderer);
    virtual int32_t GetCLSID() { return m_nCLSID; }
    // A new object of the same class with the same properties (ID + "_clone"), or null.
    CGLevelObject* Clone() override { return nullptr; }
    virtual void SetServices(CGERenderer* renderer, CGSndManager* sound);
    virtual void RefreshTexts() {}
    virtual void Start() {}
    // Sends every event of events through the frame's VM with the frame as sender; false without
    // a frame or VM.
    virtual bool ExecEvents(CGEventArray* events);
    virtual void Pause() {}
    virtual void Resume() {}
    virtual bool Render(CGERenderer* renderer);
    // 1 when already updated in this tick, else 0.
    virtual int32_t OnTimeUpdate(int32_t tickId, float dt);
    virtual bool IsAlive() { return true; }
    // The device-resource calls (and PrecacheResources) are passed on to each child by default.
    virtual void OnRecreateResources(CGERenderer* renderer, int32_t kind);
    virtual void OnFreeResources(CGERenderer* renderer, int32_t kind);
    virtual float GetRealZ() { return kLevObjNoDepth; }
    // depth (optional) receives the hit depth.
    virtual bool HitTest(float x, float y, float* depth);
    virtual bool GetBoundingRect(CGRect* out, bool world);
    virtual const char16_t* GetModalDialogID();
    virtual const char16_t* GetClickSoundID();
    virtual const char16_t* GetIncorrectDropMsgID() { return m_strOnIncorrectDropMsg.GetText(); }
    virtual const char16_t* GetSetToCursorSoundID() { return m_strOnSetToCursorSndID.GetText(); }
    virtual bool Save(CGFile& file);
    virtual bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag);
    virtual void PrecacheResources(CGERenderer* renderer, CGSndManager* sound);
    virtual bool SaveState(CGFile* main, CGFile* second);
    virtual bool LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound,
                           int32_t flag);
    virtual void OnFlagsChanged(uint32_t newlySet, uint32_t newlyCleared);
    virtual void CopyFrom(CGLevelObject* source);

    // ---- Property protocol ----

    int32_t GetClassID() override { return 1079; }
    CEditParams* GetObjectPtr() override { return this; }
    const char16_t* GetControlID() override { return GetID(); }
    DI20_OWN_PARAM_TABLE;
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;
    bool GetParam(const char16_t* name, CEditParamValue& value) override;

    // ---- Fields (read and written by frames, the VM, handlers and events) ----

    uint32_t m_nFlags = 0;
    uint32_t m_nAvailableFlags = EGLevObjFlags_Visible | EGLevObjFlags_Enable;
    int32_t m_nUserExecFlags = 0;
    float m_fVibroTime = 0.0f;
    int32_t m_nInventoryCategory = EGLevObjInventoryCategory_Default;
    CGVec3 m_vHintPos;
    bool m_blHintPosEnable = false;
    CGString m_strInitialPosFramePath;
    float m_fAlphaFactor = 1.0f;
    int32_t m_nDrawOrder = -1;
    int32_t m_nGlintStamp = -1;

    // Class id 0 with the defaults above and one reference.
    CGLevelObject();

    // ---- Links and event lists (borrowed) ----

    IGLevelFrame* PeekFrame() const { return m_pFrame.Get(); }
    CGLevelObject* PeekParent() const { return m_pParent.Get(); }
    CGLevelObject* PeekAttachedObject() const { return m_pAttachedObject.Get(); }
    // Each list may be absent (null); the editor's switches create and drop them.
    CGEventArray* PeekOnClickEvents() const { return m_pArrOnClickEvents.Get(); }
    CGEventArray* PeekOnSetToCursorEvents() const { return m_pArrOnSetToCursorEvents.Get(); }
    CGEventArray* PeekOnDropFromCursorEvents() const { return m_pArrOnDropFromCursorEvents.Get(); }
    // Hold events (null allowed) with a new reference in place of the current list.
    void SetOnClickEvents(CGEventArray* events);
    void SetOnSetToCursorEvents(CGEventArray* events);
    void SetOnDropFromCursorEvents(CGEventArray* events);
    // Tick id of the last update (-1 before the first).
    int32_t GetLastTickID() const { return m_nLastTickID; }

    // ---- Fade, pulse and placement settings ----

    float GetMinAlphaValue() const { return m_fMinAlphaValue; }
    void SetMinAlphaValue(float value) { m_fMinAlphaValue = value; }
    float GetMaxAlphaValue() const { return m_fMaxAlphaValue; }
    void SetMaxAlphaValue(float value) { m_fMaxAlphaValue = value; }
    float GetFadeAlphaSpeedIn() const { return m_fFadeAlphaSpeedIn; }
    void SetFadeAlphaSpeedIn(float speed) { m_fFadeAlphaSpeedIn = speed; }
    float GetFadeAlphaSpeedOut() const { return m_fFadeAlphaSpeedOut; }
    float GetFadeScaleSpeedOut() const { return m_fFadeScaleSpeedOut; }
    // Half-swings of the scale pulse still to run.
    int32_t GetPulseCount() const { return m_nPulseCount; }
    const CGVec3& GetInitialPos() const { return m_vInitialPos; }
    void SetDragPosDelta(const CGVec3& delta) { m_vDragPosDelta = delta; }
    void SetSetToCursorSoundID(const char16_t* id) { m_strOnSetToCursorSndID.Assign(id); }
    // EGLevObjVisibilityMode_*: the highest game mode the object shows in.
    int32_t GetVisibilityMode() const { return m_nVisibilityMode; }
    void SetVisibilityMode(int32_t mode) { m_nVisibilityMode = mode; }
    // The current fade alpha and pulse scale (1 at rest).
    float GetFadeAlpha() const { return m_fFadeAlpha; }
    void SetFadeAlpha(float alpha) { m_fFadeAlpha = alpha; }
    float GetPulseScale() const { return m_fPulseScale; }
    void SetPulseScale(float scale) { m_fPulseScale = scale; }
    void SetCLSID(int32_t id) { m_nCLSID = id; }

    // ---- Cursor, dialog and click-sound names ----

    const CGString& GetMouseCur() const { return m_strMouseCur; }
    void SetMouseCur(const char16_t* name) { m_strMouseCur.Assign(name); }
    void SetMouseCurDisable(const char16_t* name) { m_strMouseCurDisable.Assign(name); }
    void SetEnableModalDlgOnCloseVarName(const char16_t* v) { m_strEnableModalDlgOnCloseVarName.Assign(v); }
    void SetDisableModalDlgOnCloseVarName(const char16_t* v) { m_strDisableModalDlgOnCloseVarName.Assign(v); }
    const CGString& GetEnableSound() const { return m_strEnableSound; }
    void SetEnableSound(const char16_t* id) { m_strEnableSound.Assign(id); }
    void SetDisableSound(const char16_t* id) { m_strDisableSound.Assign(id); }

protected:
    // The class id, the fade alpha and pulse scale, the cursors, the modal dialogs with their
    // on-close variables and the click sounds for the enabled and disabled states.
    int32_t m_nCLSID = EGLevObjCLSID_GLevelObject;
    float m_fFadeAlpha = 1.0f;
    float m_fPulseScale = 1.0f;
    CGString m_strMouseCur;
    CGString m_strMouseCurDisable;
    CGString m_strDisableModalDialog;
    CGString m_strEnableModalDialog;
    CGString m_strEnableModalDlgOnCloseVarName;
    CGString m_strDisableModalDlgOnCloseVarName;
    CGString m_strDisableSound;
    CGString m_strEnableSound;
    // Fade and pulse settings and state, the view mode, the wrong-drop message, the set-to-cursor
    // sound, the drag offset on the cursor, the initial position and the visibility per game mode.
    float m_fMinAlphaValue = 0.0f;
    float m_fMaxAlphaValue = 1.0f;
    float m_fFadeAlphaSpeedIn = 1.7f;
    float m_fFadeAlphaSpeedOut = 1.7f;
    float m_fFadeScaleSpeedIn = 1.025f;
    float m_fFadeScaleSpeedOut = 1.025f;
    int32_t m_nPulseCount = 0;
    CGString m_strOnIncorrectDropMsg;
    CGString m_strOnSetToCursorSndID;
    int32_t m_nViewMode = EGLevObjViewMode_Frame;
    CGVec3 m_vDragPosDelta;
    CGVec3 m_vInitialPos{-10000.0f, -10000.0f, 0.0f};
    int32_t m_nVisibilityMode = EGLevObjVisibilityMode_All;

    TRefPtr<IGLevelFrame> m_pFrame;
    TRefPtr<CGLevelObject> m_pParent;
    TRefPtr<CGLevelObject> m_pAttachedObject;

    // Runs the base's own clean-up (not an override) for whatever is still held.
    ~CGLevelObject() override;

    // The common fields after the header (rows flags to visibility mode), shared by the level and
    // state records.
    void SaveCommonFields(CGRecordWriter& w, CGFile& file);
    // version: the record's version (36 for state records, which have no gates).
    void LoadCommonFields(CGRecordReader& r, int32_t version);

private:
    TRefPtr<CGEventArray> m_pArrOnClickEvents;          // owned
    TRefPtr<CGEventArray> m_pArrOnSetToCursorEvents;    // owned
    TRefPtr<CGEventArray> m_pArrOnDropFromCursorEvents; // owned
    int32_t m_nLastTickID = -1;
    int32_t m_nStateBlockPos = -1;

    void CleanUpBase();
    // The event list a switch or object property names, or null for other names.
    TRefPtr<CGEventArray>* EventListSlot(const char16_t* name, bool* isSwitch);
};

// Depth comparators over object pointers: the sign of (GetZ(a) - GetZ(b)) x 100000 (GetRealZ and x
// 10000 for the real-depth pair), computed in double; a product below 1 in magnitude, NaN or a
// null entry compares equal.
int32_t CompareObjectsByZ(CGLevelObject* a, CGLevelObject* b);
int32_t CompareObjectsByRealZ(CGLevelObject* a, CGLevelObject* b);
// CompareObjectsByRealZ(b, a): nearest first.
int32_t CompareObjectsByRealZReverse(CGLevelObject* a, CGLevelObject* b);

// Exact ID comparison for name look-ups: a null or empty name matches nothing, and neither does an
// object with an empty ID.
bool LevelObjectIDEquals(CGLevelObject* object, const char16_t* name);

// Objects placed by a position with a rectangle around it: the rectangle moved by pos holds (x, y)
// (edges included); depth (optional) receives the moved rectangle's z.
bool HitTestRectAt(const CGRect& rc, const CGVec3& pos, float x, float y, float* depth);
// *out = rc moved by the object's world position (world set) or by pos; false for a null out.
bool GetRectBoundsAt(CGLevelObject* object, const CGRect& rc, const CGVec3& pos, bool world, CGRect* out);

// Objects holding one counted child (an icon): Take gives child (not null) the owner's frame and
// the owner as parent and stores it in slot with a reference; Drop empties the slot and releases
// the child, which is cleaned up (cleanUp) or only loses its parent and frame when the owner is
// still its parent. GetOwnedChild is the child with a new reference for index 0, else null.
void TakeOwnedChild(CGLevelObject* owner, TRefPtr<CGLevelObject>& slot, CGLevelObject* child);
void DropOwnedChild(CGLevelObject* owner, TRefPtr<CGLevelObject>& slot, bool cleanUp);
CGLevelObject* GetOwnedChild(const TRefPtr<CGLevelObject>& slot, int32_t index);

// The SetID of the objects that keep their ID in a string of their own: stores text (null: empty)
// and tells the name look-ups that a name changed.
void AssignObjectID(CGString& id, const char16_t* text);
// The ID a clone starts with: the source's ID followed by "_clone".
void AssignCloneID(CGString& id, const CGString& source);

// Registers the classes of this library with the factory: 0 (the base), 5 (container) and 6
// (active rectangle). Safe to call more than once.
void RegisterBaseObjectClasses();

// Override groups a level-object class declares in one line of its class body; the class defines
// each function of the group.
// The level record and the state record.
#define DI20_LEVEL_OBJECT_RECORD_OVERRIDES                                                                   \
    bool Save(CGFile& file) override;                                                                        \
    bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) override;              \
    DI20_LEVEL_OBJECT_STATE_OVERRIDES
// The state record alone.
#define DI20_LEVEL_OBJECT_STATE_OVERRIDES                                                                    \
    bool SaveState(CGFile* main, CGFile* second) override;                                                   \
    bool LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, CGSndManager* sound, int32_t flag)   \
        override
// Device resources: made again after a device change, freed, loaded ahead.
#define DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES                                                                 \
    void OnRecreateResources(CGERenderer* renderer, int32_t kind) override;                                  \
    void OnFreeResources(CGERenderer* renderer, int32_t kind) override;                                      \
    void PrecacheResources(CGERenderer* renderer, CGSndManager* sound) override
// The pointer leaving, moving over, and the left button going down and up.
#define DI20_LEVEL_OBJECT_MOUSE_OVERRIDES                                                                    \
    bool OnMouseLeave(float x, float y, uint32_t flags) override;                                            \
    bool OnMouseOver(float x, float y, uint32_t flags) override;                                             \
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;                                         \
    bool OnMouseLBtnUp(float x, float y, uint32_t flags) override
// The frame's draw, the hit test and the bounding rectangle.
#define DI20_LEVEL_OBJECT_DRAW_OVERRIDES                                                                     \
    bool Render(CGERenderer* renderer) override;                                                             \
    bool HitTest(float x, float y, float* depth) override;                                                   \
    bool GetBoundingRect(CGRect* out, bool world) override

} // namespace DI20
