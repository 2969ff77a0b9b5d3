// DI20::CGLevelFrame: one scene of a level (a hub, a zoom, a hidden-object scene, a mini-game screen
// or the inventory). Frames form a tree under the level's root frame; each frame owns its level
// objects, logic variables, predicates, child frames and its on-active and on-close event arrays.
// A frame is also a node of the scene-node interface, so events and the logic VM address frames and
// objects alike, by name and by '\'-separated path (the root frame's name first; a full path ends
// with '\'; look-ups accept it with or without that separator).
//
// Frame record (version 9): int32 version | name | v>=2 u8 draw with parent | v>=3 on-close path,
// f32 close timer | v>=4 u32 flags, f32 fade-in speed, f32 fade-out speed | v>=5 locked dialog id,
// f32 lock-dialog timer, locked dialog text | v>=6 int32 presence + on-active events, int32
// presence + on-close events | v>=7 u8 on-demand loading | v>=8 ambient sound file | v>=9
// description, int32 frame type | int32 visible | u32 n + n objects (class id first) | u32 n + n
// variables | u32 n + n predicates | u32 n + n child frames (nested at most 64 deep).
//
// Ownership: a frame holds its children, objects, variables and event arrays, and its parent and
// level; CleanUp breaks those cycles.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/load_progress.h"
#include "engine/core/name_index.h"
#include "engine/core/param_rows.h"
#include "engine/core/ref_counter.h"
#include "engine/events/scene_api.h"
#include "engine/objects/child_index.h"
#include "engine/objects/own_param_table.h"
#include "engine/objects/scene_node_overrides.h"
#include "engine/scene/logic_predicate.h"
#include "engine/scene/logic_variable.h"

#include <cstdint>

namespace DI20 {

class CGAmbientSndPlayer;
class CGEventArray;
class CGFile;
class CGLevel;
class CGLogicVM;
class CGSndManager;
class CGSysCommand;

enum EGFrameType : int32_t {
    EGFrameType_Hub = 0,
    EGFrameType_FullScreenZoom = 1,
    EGFrameType_MiniZoom = 2,
    EGFrameType_HO = 3,
    EGFrameType_MG = 4,
    EGFrameType_Inventory = 5,
};

enum EGFrameFlags : uint32_t {
    EGFrameFlags_AlphaFadeIn = 0x1,
    EGFrameFlags_AlphaFadeOut = 0x2,
    EGFrameFlags_Locked = 0x4,
    EGFrameFlags_ShowMapEnable = 0x8,
    EGFrameFlags_ShowAchievement = 0x10,
    EGFrameFlags_LockDiscover = 0x10000000,
    EGFrameFlags_Objective = 0x20000000,
    EGFrameFlags_Disable = 0x40000000,
    EGFrameFlags_Discovered = 0x80000000,
};

// Nesting of frame records that a level file may hold.
constexpr int32_t kMaxFrameDepth = 64;

class CGLevelFrame : public IGLevelFrame {
public:
    // Empty, reference count 1.
    CGLevelFrame();

    // ---- Records ----

    // Reads the record into a new, empty frame; children are read recursively (depth counts this
    // frame; above kMaxFrameDepth the read fails). False (logged) without a renderer, for a closed
    // file, a bad record, an unknown object, variable, letter or event id, a failing child or a
    // progress callback answering -1.
    bool ReadFrameDataFromFile(CGFile& file, CGERenderer* renderer, CGSndManager* sound, CGLevel* level,
                               LoadProgressCallback callback, void* data, int32_t depth = 1);
    // Writes the record; every frame adds 4 units to unitsDone, reported as unitsDone / totalUnits.
    // False for a closed file, a failed write or a callback answering -1.
    bool WriteFrameDataToFile(CGFile& file, LoadProgressCallback callback, void* data, int32_t totalUnits,
                              int32_t& unitsDone);

    // ---- Tree and links ----

    void SetParentFrame(CGLevelFrame* frame);
    CGLevelFrame* PeekParentFrame() const { return m_pParent.Get(); }
    // The level (new reference), or null.
    IGLevel* GetLevel() override;
    CGLevel* PeekLevel() const { return m_pLevel.Get(); }
    // This frame's and every child's level link.
    void SetLevel(CGLevel* level);
    IGLogicVM* GetLogicVM() override;
    CGLogicVM* PeekLogicVM() const { return m_pLogicVM.Get(); }
    // This frame's and every frame's below; true.
    bool SetLogicVM(CGLogicVM* vm);
    // The frame at the path with a new reference, or null.
    CGLevelFrame* FindFrameByPath(const char16_t* path);
    bool HasObjective();
    void MarkChildrenDiscovered(bool discovered);
    bool IsUnderDiscoveredHub();

    // ---- Own virtual operations ----

    virtual int32_t GetChildFrameCount() { return static_cast<int32_t>(m_arrChildFrames.GetCount()); }
    virtual int32_t CountFrames();
    virtual CGLevelFrame* GetChildFrame(int32_t index);
    // False for null, the frame itself or one of its ancestors.
    virtual bool AddChildFrame(CGLevelFrame* frame);
    virtual bool RemoveChildFrameAt(int32_t index);
    virtual bool RemoveChildFrame(CGLevelFrame* frame);
    virtual int32_t IndexOfChildFrame(CGLevelFrame* frame);
    virtual bool SwapChildFrames(int32_t i, int32_t j);
    // Set 0, OR 1, AND 2, XOR 3, NOT 4 on the frame's own variable; false when it is missing.
    virtual bool ApplyLogicVariableOp(const char16_t* name, int32_t op, bool value);

    // ---- Objects, variables and predicates ----

    CGBasicLogicVariable* FindLogicVariable(const char16_t* name) override;
    CGBasicLogicVariable* FindTrueLogicVariable(const char16_t* name);
    CGBasicLogicVariable* FindFalseLogicVariable(const char16_t* name);
    // Look-ups in two steps, for many look-ups during which nothing changes: PrepareLookups brings
    // the object and variable indexes up to date once, then the Peek...Prepared calls answer from
    // them by a name hashed once (borrowed pointers, no change counters looked at): the first object
    // with every required flag and no excluded one, the first variable whose value `values` allows
    // (bit 0 false, bit 1 true).
    void PrepareLookups();
    CGLevelObject* PeekPreparedChild(const CGHashedName& name, uint32_t required, uint32_t excluded) const {
        return PeekIndexedChild(m_idxObjects, name, required, excluded);
    }
    CGBasicLogicVariable* PeekPreparedVariable(const CGHashedName& name, uint32_t values) const {
        const std::vector<CGBasicLogicVariable*>* hits = m_idxVariables.FindUpdated(name);
        if (!hits) return nullptr;
        for (CGBasicLogicVariable* v : *hits) {
            if ((values & (v->GetValue() ? 2u : 1u)) != 0) return v;
        }
        return nullptr;
    }
    // Borrowed; null when none.
    CGLogicPredicate* FindPredicate(const char16_t* name);
    int32_t GetPredicateCount() const { return static_cast<int32_t>(m_arrPredicates.GetCount()); }
    CGLogicPredicate* GetPredicate(int32_t i) const {
        return m_arrPredicates.GetAt(static_cast<uint32_t>(i));
    }
    // The frame takes the predicate over.
    bool AddPredicate(CGLogicPredicate* predicate);
    int32_t GetLogicVariableCount() const { return static_cast<int32_t>(m_arrVariables.GetCount()); }
    CGBasicLogicVariable* GetLogicVariable(int32_t i) const {
        return m_arrVariables.GetAt(static_cast<uint32_t>(i));
    }
    bool AddLogicVariable(CGBasicLogicVariable* variable);
    // Sorts the objects by real depth (ascending or descending), containers' children and child
    // frames too.
    void SortObjects(bool ascending);
    bool AddListener(IGCmdListener* listener) override;
    bool RemoveListener(IGCmdListener* listener) override;
    void NotifyListeners(int32_t code, void* argument) override;
    void SetNotifyListeners(bool on) { m_blNotifyListeners = on; }

    // ---- Passed to the level (null, false or the input back without one) ----

    CGERenderer* GetRenderer() override;
    CGSndManager* GetSoundManager();
    const char16_t* GetLocString(const char16_t* id) override;
    CGImgFontR* GetFont(const char16_t* name) override;
    void SetMouseCursor(const char16_t* name) override;
    void SetMouseCursorByName(const char16_t* name) { SetMouseCursor(name); }
    bool GetMousePos(CGVec2& out) override;
    void SetDefaultTextHint(const char16_t* key);
    const char16_t* GetCurrentTextHint();
    bool SetSysCommand(CGSysCommand* command);
    bool AddSysCommandEvents(CGSysCommand* command);
    bool DeleteSysCommand(const char16_t* id);

    // ---- Work over the tree ----

    // ---- Running ----

    // One update: objects (dead ones removed when asked and logic is active), variables, child
    // frames when asked, the lock-dialog timer, the fade and the close timer. Nothing unless the
    // frame is visible and has a level.
    void OnTimeUpdate(int32_t tickId, float dt, bool updateChildren, bool removeDead);
    void StartFadeIn(float speed);
    void StartFadeOut(float speed);
    // Sends the player to the stored on-close path.
    void Close();
    void ShowLockObject();
    void ShowLockDialog();
    void HideLockObject();
    // Every balloon (class 29) among the direct children closes.
    void CloseModalDialogs();
    void SetLockDiscover();
    void ClearLockDiscover();
    // The rule a click on object or a drop of dropped on target fires, its letters left resolved;
    // null when none holds.
    CGLogicPredicate* FindClickPredicate(CGLevelObject* object);
    CGLogicPredicate* FindDropPredicate(CGLevelObject* dropped, CGLevelObject* target);
    bool Render(CGERenderer* renderer);
    bool RenderTopLayer(CGERenderer* renderer);
    // Input routed through this frame by a GUI control that draws it (false without VM or while
    // the level's logic is inactive).
    bool OnMouseMove(float x, float y, uint32_t mouseFlags);
    bool OnMouseLBtnDown(float x, float y, uint32_t mouseFlags);
    bool OnMouseLBtnUp(float x, float y, uint32_t mouseFlags);
    bool OnMouseRBtnDown(float x, float y, uint32_t mouseFlags);
    bool OnMouseRBtnUp(float x, float y, uint32_t mouseFlags);
    bool HasCursorObject();
    // The frame became the level's active frame.
    void OnActivated();

    void StartObjects();
    void PauseObjects();
    void ResumeObjects();
    void RefreshTexts();
    void OnCreateResources(CGERenderer* renderer, int32_t kind);
    void OnReleaseResources(CGERenderer* renderer, int32_t kind);
    void LoadResources();
    void LoadIfDemanded();
    // Releases everything the frame holds, its subtree too; callback (optional) is called between
    // the steps. Objects still referenced elsewhere are logged.
    void CleanUp(void (*callback)(void* data), void* data);

    // ---- The scene-node interface ----

    const char16_t* GetID() override { return m_strName.GetText(); }
    void SetID(const char16_t* id) override { m_strName.Assign(id ? id : u""); }
    bool HandleEvent(CGEvent* event) override;
    bool GetOutputVarNames(CGStringArray& names) override;
    bool IsContainer() override { return true; }
    IGLVCAPI* GetParent() override;
    int32_t GetChildCount() override { return static_cast<int32_t>(m_arrObjects.GetCount()); }
    DI20_SCENE_NODE_CHILD_OVERRIDES;
    bool InsertChild(int32_t index, CGLevelObject* child) override;
    bool SwapChildren(int32_t i, int32_t j) override;
    void GetWorldPos(CGVec3& out) override;
    void GetWorldTransform(CGMatrix& out) override;
    IGLevelFrame* FindFrame(const char16_t* path) override { return FindFrameByPath(path); }
    CGLevelObject* FindObjectByPath(const char16_t* path) override;
    CGLevelObject* FindChildWithFlagsExcept(const char16_t* name, uint32_t required,
                                            uint32_t excluded) override;
    CGLevelObject* FindChildWithFlags(const char16_t* name, uint32_t required) override;
    CGLevelObject* FindChild(const char16_t* name) override;
    CGLevelObject* PickChildAt(float x, float y, uint32_t required) override;
    int32_t CollectChildrenAt(TRefArray<CGLevelObject>& list, float x, float y, uint32_t required,
                              const CGLevelObject* skip) override;
    int32_t CollectChildren(TRefArray<CGLevelObject>& list, uint32_t required) override;
    // Empties out, then writes every name from the root down, each followed by the separator.
    bool GetFullPath(CGString& out, char16_t separator) override;
    void SortChildren(bool ascending) override { SortObjects(ascending); }
    float GetZ() override { return 0.0f; }
    float GetAlpha() override;
    CGLevelFrame* GetParentFrame() override;

    // ---- Property protocol ----

    // The class id of a frame, which tells a frame from the other objects that take events.
    static constexpr int32_t kClassID = 1024;
    int32_t GetClassID() override { return kClassID; }
    CEditParams* GetObjectPtr() override { return this; }
    const char16_t* GetControlID() override { return m_strName.GetText(); }
    DI20_OWN_PARAM_TABLE;

    // ---- Fields ----

    bool m_blOnDemandLoading = true;
    bool m_blDrawWithParent = false;
    uint32_t m_nFlags = 0;
    CGString m_strName;
    float m_fFadeInAlphaSpeed = 0.8f;
    float m_fFadeOutAlphaSpeed = 2.5f;
    int32_t m_nFrameType = EGFrameType_Hub;

    // ---- Run-time state and held lists (borrowed views) ----

    const TRefArray<CGLevelObject>& PeekObjects() const { return m_arrObjects; }
    const TRefArray<CGLevelFrame>& PeekChildFrames() const { return m_arrChildFrames; }
    CGEventArray* PeekOnActiveEvents() const { return m_pOnAciveEvents.Get(); }
    CGEventArray* PeekOnCloseEvents() const { return m_pOnCloseEvents.Get(); }
    // Holds events (null allowed) with a new reference in place of the current array.
    void SetOnActiveEvents(CGEventArray* events);
    void SetOnCloseEvents(CGEventArray* events);
    CGAmbientSndPlayer* PeekAmbientSndPlayer() const { return m_pAmbientSndPlayer.Get(); }
    uint32_t GetListenerCount() const { return m_arrListeners.GetCount(); }
    bool IsNotifyingListeners() const { return m_blNotifyListeners; }
    bool IsWaitingForLoading() const { return m_blWaitingForLoading; }
    // Seconds to the delayed close (-1: not running) and to the locked dialog (-1: not running).
    float GetCloseTimer() const { return m_fCloseTimer; }
    void SetCloseTimer(float seconds) { m_fCloseTimer = seconds; }
    float GetLockDialogTimer() const { return m_fLockDialogTimer; }
    void SetLockDialogTimer(float seconds) { m_fLockDialogTimer = seconds; }
    // 0 none, 1 fading in, 2 fading out; the alpha is the current fade alpha.
    int32_t GetFadeState() const { return m_nFadeState; }
    float GetFadeAlpha() const { return m_fAlpha; }
    // Where the player goes when the frame closes, and the text of the dialog a locked frame shows.
    void SetOnCloseSetActiveFramePath(const char16_t* path) { m_strOnCloseSetActiveFramePath.Assign(path); }
    void SetLockedDialogText(const char16_t* text) { m_strLockedDialogText.Assign(text); }

protected:
    ~CGLevelFrame() override;

private:
    // Stored settings reached through the property table and the frame record.
    bool m_blVisible = true;
    CGString m_strAmbientSndFrameID;
    CGString m_strOnCloseSetActiveFramePath;
    CGString m_strLockedDialogId;
    CGString m_strLockedDialogText;
    CGString m_strDescription;

    TRefPtr<CGLogicVM> m_pLogicVM;
    TRefPtr<CGLevelFrame> m_pParent;
    TRefPtr<CGLevel> m_pLevel;
    TRefPtr<CGAmbientSndPlayer> m_pAmbientSndPlayer;
    TValueArray<IGCmdListener*> m_arrListeners;
    bool m_blNotifyListeners = true;
    bool m_blWaitingForLoading = true;
    float m_fCloseTimer = -1.0f;
    int32_t m_nFadeState = 0;
    float m_fAlpha = 1.0f;
    float m_fLockDialogTimer = -1.0f;
    TRefArray<CGLevelFrame> m_arrChildFrames;
    TRefArray<CGLevelObject> m_arrObjects;
    TRefPtr<CGEventArray> m_pOnAciveEvents;
    TRefPtr<CGEventArray> m_pOnCloseEvents;
    TObjectArray<CGLogicPredicate> m_arrPredicates;
    TRefArray<CGBasicLogicVariable> m_arrVariables;

    bool RenderObjects(CGERenderer* renderer, bool topLayer);
    // Calls op on every object of this frame, then does the same in each child frame.
    void ForEachObjectInTree(void (CGLevelObject::*op)());
    CGBasicLogicVariable* FindVariableWithValue(const char16_t* name, uint32_t values);
    void UpdateVariableIndex();
    CGChildIndex m_idxObjects;                       // objects by ID, for the look-ups
    TNameIndex<CGBasicLogicVariable> m_idxVariables; // variables by name
    int32_t ReportProgress(CGFile& file, LoadProgressCallback callback, void* data);
};

// Counts the children of node (any container) that are drawable and of the inventory category;
// category 0 leaves out text strings (class id 8).
int32_t CountVisibleObjectsOfCategory(IGLVCAPI* node, int32_t category);

// Walks from a frame up to the root.
class CGFrameUpIterator {
public:
    CGFrameUpIterator() = default;
    ~CGFrameUpIterator() { Release(); }
    CGFrameUpIterator(const CGFrameUpIterator&) = delete;
    CGFrameUpIterator& operator=(const CGFrameUpIterator&) = delete;
    void Init(CGLevelFrame* frame);
    // The held frame with a new reference, moving to its parent; null at the end.
    CGLevelFrame* Next();
    void Release();

private:
    TRefPtr<CGLevelFrame> m_pFrame;
};

// Visits a frame and every frame below it, breadth first.
class CGFrameTreeIterator {
public:
    CGFrameTreeIterator() { m_arrFrames.Reserve(1024); }
    ~CGFrameTreeIterator() { Release(); }
    CGFrameTreeIterator(const CGFrameTreeIterator&) = delete;
    CGFrameTreeIterator& operator=(const CGFrameTreeIterator&) = delete;
    void Init(CGLevelFrame* start);
    // The next frame with a new reference, null after the last.
    CGLevelFrame* Next();
    void Release();

private:
    TRefArray<CGLevelFrame> m_arrFrames;
    uint32_t m_nNext = 0;
};

} // namespace DI20
