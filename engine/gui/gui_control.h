// The root of every GUI control: an ID and a place in a tree of controls, three flag words, a 2-D
// transform with alpha, show and hide fades and scale animations, screen or parent alignment, a
// tooltip timer and balloon, an optional queue of posted messages and a link to a game-side
// handler. Messages and their routing live here too (HandleMessage, SendMessage, PostMessage and
// the queue); the container control holds and routes to children.
//
// Ownership: a control holds a counted reference to its parent, a container to its children; the
// handler link holds none. A tree is torn down by Clear on its root (the parent links are cycles).
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"
#include "engine/events/ui_message.h"

#include <cstdint>

namespace DI20 {

class CGChanelData;
class CGERenderer;
class CGFile;
class CGSndManager;
class CGImgFontR;
class CGLevelFrame;
class CGUIControlDataBlock;
class CGUICtrlHandler3;
class CGUIManager3;
struct CGParamRow;
struct CGParamTable;

// State flags (m_nCtrlStateFlags).
enum : int32_t {
    GUI_STATE_NORMAL = 0x1,
    GUI_STATE_MOUSE_OVER = 0x2,
    GUI_STATE_MOUSE_PRESSED = 0x4,
    GUI_STATE_DISABLED = 0x8,
    GUI_STATE_CHECKED = static_cast<int32_t>(0x80000000u),
};

// GUI flags (m_nGUICtrlFlags).
enum : int32_t {
    GUI_FLAG_VISIBLE = 0x1,
    GUI_FLAG_WANT_TU = 0x2,
    GUI_FLAG_WANT_UI = 0x4,
    GUI_FLAG_GROUP = 0x8,
    GUI_FLAG_SAVE_DATA_BLOCK = 0x10,
    GUI_FLAG_LBTN_POSTS_COMMAND = 0x20,
    GUI_FLAG_CATCH_UI = 0x40,
};

// Message-event flags (m_nMsgEventFlags).
enum : int32_t {
    GUI_MSGEV_NEED_MOUSE_CLICK = 0x1,
};

// Alignment flags (m_nCtrlAligmentFlags) and types (m_nAligmentType).
enum : int32_t {
    GUI_ALIGN_MOVE_V_TOP = 0x1,
    GUI_ALIGN_MOVE_V_BOTTOM = 0x2,
    GUI_ALIGN_MOVE_H_LEFT = 0x4,
    GUI_ALIGN_MOVE_H_RIGHT = 0x8,
    GUI_ALIGN_SIZE_V_TOP = 0x10,
    GUI_ALIGN_SIZE_V_BOTTOM = 0x20,
    GUI_ALIGN_SIZE_H_LEFT = 0x40,
    GUI_ALIGN_SIZE_H_RIGHT = 0x80,
};
enum : int32_t {
    GUI_ALIGN_NONE = 0,
    GUI_ALIGN_BY_SCREEN = 1,
    GUI_ALIGN_BY_PARENT = 2,
};

// Handler-call flags (m_nHandlerFlags).
enum : int32_t {
    GUI_HANDLER_ON_RENDER = 0x2,
    GUI_HANDLER_ON_UPDATE = 0x4,
    GUI_HANDLER_LOCK = 0x8, // messages are deferred and bypass the handler
};

// Mouse hit codes.
enum : int32_t {
    GUI_HIT_TAKEN = 0x1,
    GUI_HIT_CAUGHT = 0x2,
    GUI_HIT_CURSOR = 0x4,
};

// Fade states.
enum : int32_t {
    GUI_FADE_NONE = 0,
    GUI_FADE_IN = 1,
    GUI_FADE_OUT = 2,
    GUI_SCALE_IN = 3,
    GUI_SCALE_OUT = 4,
};

// What the control base asks of its tooltip balloon beyond the control operations.
class IGUITooltipBalloon {
public:
    // Pulls the balloon inside the screen rectangle.
    virtual void KeepOnScreen(const CGRect& screen) = 0;

protected:
    ~IGUITooltipBalloon() = default;
};

// Copies every field of a message record.
void CopyMessageRecord(CGUIMessageRecord& dst, const CGUIMessageRecord& src);

// A control's queue of posted messages, first in first out; the message last taken out stays in
// the queue until the next pop.
class CGUIMessageQueue {
public:
    CGUIMessageQueue();
    ~CGUIMessageQueue();
    CGUIMessageQueue(const CGUIMessageQueue&) = delete;
    CGUIMessageQueue& operator=(const CGUIMessageQueue&) = delete;

    bool Push(const CGUIMessageRecord& message);
    // The next message (owned by the queue, valid until the next pop), or null.
    CGUIMessageRecord* Pop();
    int32_t GetCount() const { return static_cast<int32_t>(m_arrMessages.GetCount()); }
    void Clear() { m_arrMessages.Clear(); }

private:
    TObjectArray<CGUIMessageRecord> m_arrMessages;
    CGUIMessageRecord m_lastMessage;
};

class CGUIControl3 : public CEditParams {
public:
    CGUIControl3();

    CEditParams* GetObjectPtr() override { return this; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    int32_t GetCLSID() const { return m_nCLSID; }
    const CGString& GetID() const { return m_strID; }
    // Bumped by Clear: an operation that calls out (handler, parent, queue) compares it to see
    // whether the control was cleared meanwhile, and stops there.
    uint32_t GetClearCount() const { return m_nClearCount; }
    void SetID(const char16_t* id) { m_strID.Assign(id); }
    const CGString& GetMouseCursorID() const { return m_strMouseCurID; }
    void SetMouseCursorID(const char16_t* id) { m_strMouseCurID.Assign(id); }

    // ---- Flags: (clear, set) operations answer the new word ----
    int32_t ModifyGUIFlags(int32_t clear, int32_t set);
    int32_t ModifyStateFlags(int32_t clear, int32_t set);
    int32_t ModifyMsgEventFlags(int32_t clear, int32_t set);
    void SetStateFlags(int32_t value) { m_nCtrlStateFlags = value; }
    int32_t GetGUIFlags() const { return m_nGUICtrlFlags; }
    int32_t GetStateFlags() const { return m_nCtrlStateFlags; }
    int32_t GetMsgEventFlags() const { return m_nMsgEventFlags; }
    // Takes pointer and keyboard input (WantUI) and is not disabled.
    bool IsInputEnabled() const {
        return (m_nGUICtrlFlags & GUI_FLAG_WANT_UI) && !(m_nCtrlStateFlags & GUI_STATE_DISABLED);
    }

    // ---- Tree and handler ----
    // Holds the new parent with a reference and releases the old one; null detaches.
    void SetParent(CGUIControl3* parent);
    // The parent with a new reference, or null.
    CGUIControl3* GetParent() const;
    CGUIControl3* PeekParent() const { return m_pParent; }
    void SetHandler(CGUICtrlHandler3* handler) { m_pHandler = handler; }
    CGUICtrlHandler3* PeekHandler() const { return m_pHandler; }
    int32_t GetHandlerFlags() const { return m_nHandlerFlags; }
    void SetHandlerFlags(int32_t value) { m_nHandlerFlags = value; }

    // ---- Transform ----
    const CGVec3& GetPos() const { return m_vPos; }
    void SetPos(const CGVec3& pos) { m_vPos = pos; }
    const CGVec3& GetScale() const { return m_vScale; }
    void SetScale(const CGVec3& scale) { m_vScale = scale; }
    float GetAngleZ() const { return m_fAngleZ; }
    void SetAngleZ(float radians) { m_fAngleZ = radians; }
    float GetAlpha() const { return m_fAlpha; }
    void SetAlpha(float alpha) { m_fAlpha = alpha; }
    CGVec2 GetAlignmentOffset() const { return m_vAlignmentOffset; }
    void GetLocalMatrix(CGMatrix& out) const;
    void GetLocalMatrixUnaligned(CGMatrix& out) const;
    // A hit of a rectangle in the control's own space (edges included) at the parent-space point,
    // with the control's depth; false when visibleOnly is asked of a hidden control.
    bool HitLocalRect(const CGRect& rect, float x, float y, float* depth, bool visibleOnly) const;
    // The parent-space point (x, y) in control's own space; (x, y) for a null control or a
    // matrix that cannot be inverted.
    static CGVec2 ParentToLocal(const CGUIControl3* control, float x, float y);

    // ---- Fades and scale animations ----
    void StartFadeIn(float speed);
    void StartFadeOut(float speed);
    void StartScaleIn(float speed);
    void StartScaleOut(float speed);
    int32_t GetFadeState() const { return m_nFadeState; }
    float GetFadeFactor() const { return m_fFadeFactor; }
    float GetScaleFactor() const { return m_fScaleFactor; }

    // ---- Alignment ----
    int32_t GetAlignmentType() const { return m_nAligmentType; }
    int32_t GetAlignmentFlags() const { return m_nCtrlAligmentFlags; }
    void SetAlignment(int32_t type, int32_t flags) {
        m_nAligmentType = type;
        m_nCtrlAligmentFlags = flags;
    }
    void SetAlignmentShifts(float left, float right, float top, float bottom);
    void GetAlignmentShifts(float& left, float& right, float& top, float& bottom) const;
    void SetMinSize(float width, float height) {
        m_fMinCtrlWidth = width;
        m_fMinCtrlHeight = height;
    }
    float GetMinWidth() const { return m_fMinCtrlWidth; }
    float GetMinHeight() const { return m_fMinCtrlHeight; }
    // The aligned form of in against the screen (type 1) or the parent's rectangle (type 2);
    // false for type 0.
    bool CalcAlignedRect(CGRect& out, const CGRect& in);
    // The manager's screen rectangle; false without a manager.
    bool GetScreenRect(CGRect& out);
    // A rectangle of the control's own space aligned as CalcAlignedRect does it (under the local
    // matrix, times the parent's world matrix when aligned by the screen) and brought back into
    // that space (bounding boxes); false without an alignment or when that matrix cannot be inverted.
    bool AlignOwnRect(const CGRect& rect, CGRect& out);

    // ---- Tooltip ----
    bool IsTooltipEnabled() const { return m_blSysToolTipEnable; }
    // Turns the tooltip on (a balloon made by the control factory when there is none) or off
    // (the balloon cleared and released). The flag follows; false when no balloon could be made.
    bool EnableTooltip(bool enable);
    bool IsTooltipTimerRunning() const { return m_blToolTipTimerRunning; }
    float GetTooltipCountdown() const { return m_fSysToolTipCountdown; }
    float GetTooltipDelay() const { return m_fSysToolTipDelay; }
    const CGVec2& GetTooltipPlacement() const { return m_vSysToolTipPlacement; }
    CGUIControl3* PeekTooltipBalloon() const { return m_pSysToolTipBalon; }

    // ---- Message queue ----
    // Creates the queue (and sets WantTU) when there is none; false when it cannot be made.
    bool CreateMessageQueue();
    void DestroyMessageQueue();
    bool HasMessageQueue() const { return m_pMsgQueue != nullptr; }
    int32_t GetQueuedMessageCount() const { return m_pMsgQueue ? m_pMsgQueue->GetCount() : 0; }

    // The press handlers' common hit code (1, 3, 2 or 0) without posting.
    int32_t OnMouseBtnDefault(float x, float y, uint32_t keys);

    // ---- Virtual operations ----
    virtual void Clear();
    CGUIControl3* Clone() override { return nullptr; }
    // The control record: class id, control block (version 5), then the subclasses' blocks.
    virtual bool Save(CGFile& file);
    // The blocks (the class id was read by the caller). False for a file that is not open, a cut
    // record, or a balloon whose class is not registered.
    virtual bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound);
    // The tooltip fields and balloon in a file of their own ("tooltip_template.guidat") in the
    // data folder.
    virtual bool SaveTooltipTemplate(const char16_t* fileName);
    virtual bool LoadTooltipTemplate(const char16_t* fileName);
    virtual bool InitAlignment();
    virtual bool ApplyAlignment() { return m_nAligmentType != GUI_ALIGN_NONE; }
    virtual void RecalcLayout();
    // A new block of the control's kind filled by StoreDataBlock (the caller deletes it), or null.
    virtual CGUIControlDataBlock* CreateDataBlock();
    // Flags and ID into the block; false for null.
    virtual bool StoreDataBlock(CGUIControlDataBlock* block);
    // The GUI flags from the block (its ID is not compared); false for null.
    virtual bool ApplyDataBlock(CGUIControlDataBlock* block);
    // The manager with a new reference, or null.
    virtual CGUIManager3* GetManager();
    virtual CGImgFontR* GetFont(const char16_t* alias);
    virtual const char16_t* GetLocString(const char16_t* id);
    virtual void OnSysCommandEnabled(const char16_t* commandId) { (void)commandId; }
    virtual void OnSysCommandDisabled(const char16_t* commandId) { (void)commandId; }
    virtual void SetLevelFrame(CGLevelFrame* frame) { (void)frame; }
    virtual bool SetText(const char16_t* text) {
        (void)text;
        return false;
    }
    virtual const char16_t* GetText() { return nullptr; }
    virtual bool SetTooltipText(const char16_t* textId);
    virtual const char16_t* GetTooltipText();
    virtual CGUIMessageRecord* PopPostedMessage();
    virtual void ClearMessageQueue();
    virtual bool SendMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                             int32_t flags);
    virtual bool PostMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                             int32_t flags);
    virtual bool HandleMessage(const char16_t* ctrlId, int32_t msgId, int32_t sysCmd, const char16_t* userCmd,
                               int32_t flags);
    virtual void OnRecreateResources(CGERenderer* renderer, int32_t kind);
    virtual int32_t OnFreeResources(CGERenderer* renderer, int32_t kind);
    virtual bool Render(CGERenderer* renderer) {
        (void)renderer;
        return false;
    }
    virtual bool RenderOverlay(CGERenderer* renderer);
    virtual void Update(float seconds);
    virtual void OnLocTableChanged();
    virtual void ProcessPostedMessages();
    virtual bool OnChar(uint32_t character, uint32_t repeat, uint32_t flags);
    virtual bool OnKeyDown(uint32_t key, uint32_t repeat, uint32_t flags);
    virtual int32_t OnMouseLBtnDown(float x, float y, uint32_t keys);
    virtual int32_t OnMouseLBtnUp(float x, float y, uint32_t keys);
    virtual int32_t OnMouseRBtnDown(float x, float y, uint32_t keys);
    virtual int32_t OnMouseRBtnUp(float x, float y, uint32_t keys);
    virtual int32_t OnMouseMove(float x, float y, uint32_t keys);
    virtual void OnMouseLeave(uint32_t keys);
    virtual int32_t UpdateMouseCursor(float x, float y, uint32_t keys);
    virtual void OnActivate() {}
    virtual void OnDeactivate();
    virtual bool WantsKeyboardFocus() { return false; }
    virtual void SetKeyboardFocus() {}
    virtual void KillKeyboardFocus() {}
    virtual bool OnChannelData(CGChanelData* packet) {
        (void)packet;
        return false;
    }
    virtual bool IsContainer() const { return false; }
    virtual bool IsVisible() const;
    virtual int32_t GetChildCount() const { return 0; }
    // The child with a new reference; null out of range.
    virtual CGUIControl3* GetChild(int32_t index) const {
        (void)index;
        return nullptr;
    }
    virtual bool AddChild(CGUIControl3* control) {
        (void)control;
        return false;
    }
    virtual bool InsertChild(int32_t index, CGUIControl3* control) {
        (void)index;
        (void)control;
        return false;
    }
    virtual bool RemoveChildAt(int32_t index) {
        (void)index;
        return false;
    }
    virtual bool RemoveChild(CGUIControl3* control) {
        (void)control;
        return false;
    }
    virtual bool SwapChildren(int32_t i, int32_t j) {
        (void)i;
        (void)j;
        return false;
    }
    virtual int32_t IndexOfChild(const CGUIControl3* control) const {
        (void)control;
        return -1;
    }
    virtual void GetWorldTransform(CGMatrix& out) const;
    virtual void GetWorldTransformUnaligned(CGMatrix& out) const;
    virtual float GetWorldAlpha() const;
    // The direct child with that ID, new reference.
    virtual CGUIControl3* FindChild(const char16_t* name) {
        (void)name;
        return nullptr;
    }
    // The child under the parent-space point, new reference.
    virtual CGUIControl3* FindChildEx(float x, float y) {
        (void)x;
        (void)y;
        return nullptr;
    }
    // The control at a backslash path starting with this control's ID (and its child of that
    // name when a name is given), new reference.
    virtual CGUIControl3* FindByPath(const char16_t* path, const char16_t* name);
    virtual void OnLoaded(bool ascending) { (void)ascending; }
    virtual float GetZ() const { return m_vPos.z; }
    virtual bool HitTest(float x, float y, float* depth, bool visibleOnly) {
        (void)x;
        (void)y;
        (void)depth;
        (void)visibleOnly;
        return false;
    }
    virtual bool GetRect(CGRect& out) {
        (void)out;
        return false;
    }
    virtual bool GetFullPath(CGString& out) const;
    virtual bool SetChildText(const char16_t* name, const char16_t* text);
    virtual const char16_t* GetChildText(const char16_t* name);
    virtual int32_t ModifyChildGUIFlags(const char16_t* name, int32_t set, int32_t clear);
    virtual int32_t ModifyChildGUIFlagsByPath(const char16_t* path, int32_t set, int32_t clear);
    virtual int32_t ModifyChildStateFlags(const char16_t* name, int32_t set, int32_t clear);
    virtual int32_t ModifyChildStateFlagsByPath(const char16_t* path, int32_t set, int32_t clear);
    virtual int32_t ModifyChildMsgEventFlags(const char16_t* name, int32_t set, int32_t clear);
    virtual bool ShowChild(const char16_t* name, bool show);
    virtual bool IsChildVisible(const char16_t* name);
    virtual void CopyFrom(const CGUIControl3* other);

protected:
    ~CGUIControl3() override;

    // Takes the first queued message and delivers it: the handler, else up the chain.
    void DeliverPostedMessage();
    // Sends a message on to the parent (posting or sending), else to the manager.
    bool PassOnToParent(bool post, const char16_t* ctrlId, int32_t msgId, int32_t sysCmd,
                        const char16_t* userCmd, int32_t flags);
    // The tooltip fields and the balloon record, as the control block and the template hold them.
    void WriteTooltipFields(CGFile& file);
    bool ReadTooltipFields(CGFile& file, CGERenderer* renderer, CGSndManager* sound, const char16_t* method);
    // Calls the handler's OnAnimDone (when there is a handler).
    void NotifyAnimDone(int32_t kind);

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nCLSID = 0;
    CGString m_strID;
    TRefPtr<CGUIControl3> m_pParent;
    CGUICtrlHandler3* m_pHandler = nullptr;
    int32_t m_nHandlerFlags = 0;
    CGUIMessageQueue* m_pMsgQueue = nullptr;
    int32_t m_nCtrlStateFlags = 0;
    int32_t m_nGUICtrlFlags = GUI_FLAG_VISIBLE;
    int32_t m_nMsgEventFlags = 0;
    int32_t m_nCtrlAligmentFlags = 0;
    int32_t m_nAligmentType = GUI_ALIGN_NONE;
    float m_fAlignmentShiftLeft = 0.0f;
    float m_fAlignmentShiftRight = 0.0f;
    float m_fAlignmentShiftTop = 0.0f;
    float m_fAlignmentShiftBottom = 0.0f;
    float m_fMinCtrlWidth = -1.0f;
    float m_fMinCtrlHeight = -1.0f;
    CGVec3 m_vPos;
    CGVec2 m_vAlignmentOffset;
    CGVec3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    float m_fAlpha = 1.0f;
    CGString m_strMouseCurID;
    int32_t m_nFadeState = GUI_FADE_NONE;
    int32_t m_nSavedGUIFlags = 0;
    float m_fFadeFactor = 1.0f;
    float m_fFadeInSpeed = 1.0f;
    float m_fFadeOutSpeed = 1.0f;
    float m_fScaleFactor = 1.0f;
    float m_fScaleInSpeed = 1.0f;
    float m_fScaleOutSpeed = 1.0f;
    bool m_blSysToolTipEnable = false;
    float m_fSysToolTipCountdown = 0.75f;
    float m_fSysToolTipDelay = 0.75f;
    CGVec2 m_vSysToolTipPlacement{0.0f, 32.0f};
    bool m_blToolTipTimerRunning = false;
    TRefPtr<CGUIControl3> m_pSysToolTipBalon; // class 16

private:
    // Starts an animation: saved flags, state, the factor at its start, the speed, WantTU and flags.
    void StartAnimation(int32_t state, float& factor, float& speedSlot, float speed, int32_t flags);
    uint32_t m_nClearCount = 0;
};

// Override groups a control class declares in one line of its class body; the class defines each
// function of the group.
// The record, copies and place of a drawn control: clearing, writing and reading its blocks, a new
// copy, copying another's settings, the hit test and the rectangle.
#define DI20_GUI_CONTROL_OVERRIDES                                                                           \
    void Clear() override;                                                                                   \
    bool Save(CGFile& file) override;                                                                        \
    bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) override;                            \
    CGUIControl3* Clone() override;                                                                          \
    void CopyFrom(const CGUIControl3* other) override;                                                       \
    bool HitTest(float x, float y, float* depth, bool visibleOnly) override;                                 \
    bool GetRect(CGRect& out) override
// Device resources made again after a device change and freed, and the drawing that uses them.
#define DI20_GUI_CONTROL_RESOURCE_OVERRIDES                                                                  \
    void OnRecreateResources(CGERenderer* renderer, int32_t kind) override;                                  \
    int32_t OnFreeResources(CGERenderer* renderer, int32_t kind) override;                                   \
    bool Render(CGERenderer* renderer) override
// The left button going down and up, the pointer moving and leaving.
#define DI20_GUI_CONTROL_MOUSE_OVERRIDES                                                                     \
    int32_t OnMouseLBtnDown(float x, float y, uint32_t keys) override;                                       \
    int32_t OnMouseLBtnUp(float x, float y, uint32_t keys) override;                                         \
    int32_t OnMouseMove(float x, float y, uint32_t keys) override;                                           \
    void OnMouseLeave(uint32_t keys) override
// The record written and read, and a new copy.
#define DI20_GUI_CONTROL_RECORD_OVERRIDES                                                                    \
    bool Save(CGFile& file) override;                                                                        \
    bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound) override;                            \
    CGUIControl3* Clone() override
// The saved-state data block: a new one, the state into it, the state from it.
#define DI20_GUI_CONTROL_DATA_BLOCK_OVERRIDES                                                                \
    CGUIControlDataBlock* CreateDataBlock() override;                                                        \
    bool StoreDataBlock(CGUIControlDataBlock* block) override;                                               \
    bool ApplyDataBlock(CGUIControlDataBlock* block) override

// Sends every message of the array: to the control its control id names in the sender's manager,
// else through the sender itself. The OR of the answers; false and nothing sent for a null array
// or sender, or a sender without a manager.
bool SendAll(const CGUIMessageArray* messages, CGUIControl3* sender);
// Posts every message of the array through the control; the OR of the answers; false for a null
// array or control.
bool PostAll(const CGUIMessageArray* messages, CGUIControl3* control);

// A new block of the registered kind filled by the control's StoreDataBlock; null (the block
// deleted) when the kind is not registered or the store fails.
CGUIControlDataBlock* MakeStoredDataBlock(CGUIControl3* control, int32_t kind);

// Names the window file being read in the readers' log lines while it lives.
class CGUIReadingFileScope {
public:
    explicit CGUIReadingFileScope(const char16_t* name);
    ~CGUIReadingFileScope();
    CGUIReadingFileScope(const CGUIReadingFileScope&) = delete;
    CGUIReadingFileScope& operator=(const CGUIReadingFileScope&) = delete;

private:
    const char16_t* m_szPrevious;
};

// A new control of the source's own kind holding a copy of its settings (Clone's one form).
template <class T>
CGUIControl3* CloneGUIControl(const T* source) {
    T* copy = new T;
    copy->CopyFrom(source);
    return copy;
}

// Any class id, for CopyGUIBaseFrom.
inline constexpr int32_t kAnyGUIClassID = -1;

// The head of a control's CopyFrom: nothing for null or the control itself; otherwise TBase's copy
// runs, and the other control is answered as the control's own kind when it is one and carries
// the class id (any with kAnyGUIClassID), else null.
template <class TBase, class T>
const T* CopyGUIBaseFrom(T* self, const CGUIControl3* other, int32_t classId) {
    if (!other || other == self) return nullptr;
    self->TBase::CopyFrom(other);
    if (classId != kAnyGUIClassID && other->GetCLSID() != classId) return nullptr;
    return dynamic_cast<const T*>(other);
}

// The rectangle under the control's local matrix (bounding box of the moved corners, depth 0).
CGRect LocalRectBounds(const CGUIControl3* control, const CGRect& rect);
// False when only visible controls count and the control is hidden; else whether the rectangle
// under the local matrix holds the point (edges included), the control's z written to depth.
bool HitLocalRectBounds(const CGUIControl3* control, const CGRect& rect, float x, float y, float* depth,
                        bool visibleOnly);

// Reads one control record (class id, then the control's Load) as a child of parent: a new
// control with one reference, or null with a log line for an unregistered class id, a failed
// load or records nested deeper than 32 (the half-read control is cleared and released).
CGUIControl3* ReadGUIControl(CGFile& file, CGERenderer* renderer, CGSndManager* sound, CGUIControl3* parent);

} // namespace DI20
