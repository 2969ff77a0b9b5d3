// DI20::CGLogicVM: the engine of a level's scenario. It knows the level's root (inventory) frame,
// its templates frame and the current frame, and reports to the level's client. This part holds the
// VM's state, its binding to the frames and the current frame; firing rules, routing events,
// flights, dialogs, hints and the mouse logic build on it.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/events/scene_api.h"
#include "engine/scene/level_frame.h"

#include <cstdint>

namespace DI20 {

class CGChanelData;
class CGCloneTemplateLOEvent;
class CGCreatePSLOEvent;
class CGERenderer;
class CGEvent;
class CGLevel;
class CGLevelObject;
class CGLogicPredicate;
class CGSysCommandEvent;
class CGStringArray;
class CGSysHandler;
class IUserHandler;

// Click result flags: what a left press on the scene did.
enum EGClickResult : uint32_t {
    EGClickResult_LBtnDown = 0x1,       // an object received the press
    EGClickResult_Consumed = 0x2,       // that object consumed the input
    EGClickResult_Dropped = 0x4,        // the drop target was told of the drop
    EGClickResult_ClickRule = 0x8,      // a click rule fired
    EGClickResult_DragRule = 0x10,      // a drag rule fired
    EGClickResult_Attached = 0x20,      // an object was picked up on the cursor
    EGClickResult_Dialog = 0x40,        // a modal dialog or the wrong-drop message showed
    EGClickResult_SoundDisabled = 0x80, // a click sound of a disabled object
    EGClickResult_SoundEnabled = 0x100, // a click sound of an enabled object
    // Everything but 0x1 and 0x4: the press did something that ends the walk.
    EGClickResult_Acted = 0x1FA,
    // What restarts the idle-hint timer.
    EGClickResult_RestartsHints = 0x3A,
};

// How deep sends and firings may nest (a rule calling itself, frames switching from their own
// activation); a deeper call is refused with a log line.
constexpr int32_t kMaxLogicNesting = 32;

class CGLogicVM : public IGLogicVM {
public:
    CGLogicVM();

    // Unbinds the previous root and templates frames, binds the new ones (every frame of their
    // trees gets the VM link), then UI logic and automatic hints on, hint state 0, debug text-hint
    // counter 0. True only when both frames are given and accepted the VM.
    bool Init(CGLevelFrame* rootFrame, CGLevelFrame* templatesFrame);
    // Releases the mouse-over object, the cursor object and the current frame, unbinds and releases
    // the root and templates frames, clears the client handler and the mouse stamps.
    void CleanUp();

    // Before a saved game is written: running handlers finish at once and leave the list.
    void PrepareForSave();
    // Switches the current frame: the old frame's on-close events, the new frame's on-active
    // events, the fades, the silhouette items, then the client is told.
    void SetCurrentFrame(CGLevelFrame* frame);
    // One tick: fires the first automatic rule that holds (current frame up to the root), then
    // updates the running handlers. True when a rule fired.
    bool OnTimeUpdate(int32_t tickId, float dt);
    // Every running handler draws, then the carried object; the carried object's result (false
    // when nothing is carried).
    bool Render(CGERenderer* renderer);
    // True when no handler runs and no object rides the cursor.
    bool CanSave() const;
    // True when a handler has not finished yet.
    bool HasRunningHandler() const;
    // New references, or null.
    CGLevelFrame* GetRootFrame() override;
    CGLevelFrame* GetCurrentFrame() override;
    CGLevelFrame* GetTemplatesFrame();
    bool IsRootFrame(IGLevelFrame* frame) override;
    // Tells the root frame's listeners (code 0) that its content changed.
    void NotifyRootFrameListeners() override;
    // Borrowed pointers.
    CGLevelFrame* PeekRootFrame() const { return m_pRootFrame.Get(); }
    CGLevelFrame* PeekCurrentFrame() const { return m_pCurrentFrame.Get(); }
    CGLevelFrame* PeekTemplatesFrame() const { return m_pTemplatesFrame.Get(); }

    void SetClientHandler(IUserHandler* handler) { m_pClientHandler = handler; }
    IUserHandler* GetClientHandler() const { return m_pClientHandler; }
    void SetGUIManagerPresent(bool present) { m_blGUIManagerPresent = present; }
    bool IsGUIManagerPresent() const { return m_blGUIManagerPresent; }
    // Stores the switch and sets the level's "SysVar_AdvancedMode" to it.
    void SetAdvancedMode(bool on);
    bool IsAdvancedMode() const override { return m_blAdvancedMode; }
    bool IsUILogicEnabled() const { return m_blUILogic; }
    void SetInventoryInputFromGUI(bool on) { m_blInventoryInputFromGUI = on; }

    // Stores the switch, passes it to the level's system-command execution and tells the client.
    void SetUILogic(bool on);
    bool GetSystemVariable(const char16_t* name);
    // Stores the mouse position and moves the object on the cursor there, keeping its depth.
    void SetMousePos(float x, float y) override;
    // The level of the root frame, or null (borrowed).
    CGLevel* PeekLevel() const;

    // ---- Firing and dispatch ----

    // Routes one event; frame is the frame it is sent for (null: the current frame where a mode
    // needs one). True when the delivery reported success.
    bool SendEvent(CGEvent* event, IGLevelFrame* frame) override;
    // Fires a rule of frame: consumes its left part, sets its right part, sends its events.
    bool ExecPredicate(CGLevelFrame* frame, CGLogicPredicate* predicate);
    bool SendEventToLetterObject(CGEvent* event, CGLevelObject* object);
    bool SendToFrame(CGLevelFrame* frame, CGEvent* event);
    bool SendEventToFrame(CGLevelFrame* frame, CGEvent* event);
    bool SendEventToFrameLOID(CGLevelFrame* frame, CGEvent* event, const char16_t* id);
    // Executes an event addressed to the system itself.
    bool ExecSystemEvent(CGLevelFrame* frame, CGEvent* event);
    bool ExecDeleteObjectEvent(CGLevelFrame* frame, CGEvent* event);
    bool ExecDeleteObjectEventLOID(CGLevelFrame* frame, CGEvent* event, const char16_t* id);
    // Places an object by a position source (1 coordinates, 2 last mouse position, 3 last click,
    // 4 centre of a frame object, 5 keep); false for another source or a missing object.
    bool ExecSysEventSetObjectPos(int32_t posSource, CGLevelFrame* frame, CGLevelObject* object,
                                  const CGVec3& pos, const char16_t* objectId);
    // Starts the flight of a replace or auto-replace event (false when no replace object is found;
    // true, with a log line, when the flying or the replaced object is missing).
    bool ExecReplaceLOEvent(CGEvent* event);
    // While "SysVar_HOTestMode" is TRUE, a found hidden-object list entry (a text string) is
    // written to "HO_test.txt" and shown in the root frame's "sysstrcont_TestHO_" container; false
    // (nothing done) otherwise.
    bool ReportHOTestFind(CGLevelObject* replaced);
    // Starts the flight of an add-to-inventory or auto-add-to-inventory event into the inventory.
    bool ExecAddToInventoryEvent(CGEvent* event);
    // Hint-rule, rule-params and i-spy events on the rules of frame named by the event.
    bool ApplyRuleEvent(CGEvent* event, CGLevelFrame* frame);
    // Channel data addressed to the level: a "send to system" event packet is sent into the
    // current frame.
    bool OnChanelData(const char16_t* address, CGChanelData* data);
    // Root items of the silhouette category gain or lose their bit 0x1 by whether the current
    // frame shows what they stand for.
    void UpdateSilhouetteItems();
    CGLevelObject* FindSystemObject(int32_t classId, int32_t addrMode, const char16_t* name) override;
    CGLevelObject* FindObjectForSilhouette(IGLevelFrame* frame, const char16_t* silhouetteId) override;
    // Clears the hint highlights of the objects of frame.
    void ClearHintHighlights(CGLevelFrame* frame);

    // ---- Modal dialogs ----

    // Shows a text as a modal balloon cloned from a class-29 template into the current frame, or
    // through the black bar when there is no balloon template, and starts the voice of its id.
    // dragMessage picks the wrong-drop defaults instead of the click defaults. The voice's result
    // when a text id remains, else whether the balloon was added or the packet delivered.
    bool ShowModalDialog(const char16_t* textId, const char16_t* templateName, const CGVec3& pos,
                         const char16_t* onCloseVar, bool dragMessage, bool posByAppendix,
                         const char16_t* dialogId);
    // Shows the text hint in a "blmsg_DefTextHint" balloon; always false.
    bool ShowTextHintDialog(const char16_t* textId, float x, float y);

    // ---- Mouse and drag ----
    // Entry points from the level, the point as one value and the mouse flags after it: each works
    // on the current frame, then on the root frame (unless it is the current one; skipped when
    // inventory input comes from the GUI, except for the top-layer variants).

    bool UpdateMouseCursor(const CGVec2& pos, uint32_t mouseFlags);
    bool UpdateMouseCursorTopLayer(const CGVec2& pos, uint32_t mouseFlags);
    bool OnMouseMove(const CGVec2& pos, uint32_t mouseFlags);
    bool OnMouseMoveTopLayer(const CGVec2& pos, uint32_t mouseFlags);
    // Hands the click result to the client; true when any result flag is set.
    bool OnMouseLBtnDown(const CGVec2& pos, uint32_t mouseFlags);
    bool OnMouseLBtnDownTopLayer(const CGVec2& pos, uint32_t mouseFlags);
    bool OnMouseLBtnUp(const CGVec2& pos, uint32_t mouseFlags);
    // Also puts the carried object back.
    bool OnMouseRBtnDown(const CGVec2& pos, uint32_t mouseFlags);
    bool OnMouseRBtnUp(const CGVec2& pos, uint32_t mouseFlags);
    bool OnMouseMoveUnderGUI(const CGVec2& pos, uint32_t mouseFlags);
    bool OnMouseLBtnDownUnderGUI(const CGVec2& pos, uint32_t mouseFlags);

    // Per-frame operations (also used by frames that GUI controls draw). mask is 0, or 0x1000 for
    // objects drawn over the GUI.
    bool MouseMoveInFrame(uint32_t mask, CGLevelFrame* frame, float x, float y, uint32_t mouseFlags);
    // The click result flags.
    uint32_t LBtnDownInFrame(uint32_t mask, CGLevelFrame* frame, float x, float y, uint32_t mouseFlags);
    bool LBtnUpInFrame(CGLevelFrame* frame, float x, float y, uint32_t mouseFlags);
    bool RBtnDownInFrame(CGLevelFrame* frame, float x, float y, uint32_t mouseFlags);
    bool RBtnUpInFrame(CGLevelFrame* frame, float x, float y, uint32_t mouseFlags);
    bool MoveUnderGUIInFrame(CGLevelFrame* frame, float x, float y, uint32_t mouseFlags);
    bool LBtnDownUnderGUIInFrame(CGLevelFrame* frame, float x, float y, uint32_t mouseFlags);
    // True when an object of frame chose the cursor.
    bool ChooseCursorInFrame(CGLevelFrame* frame, uint32_t mask, float x, float y, uint32_t mouseFlags);
    // Holds object as the object under the mouse (null: lets go of one no frame confirmed).
    void SetMouseOverObject(CGLevelObject* object, uint32_t mouseFlags, float x, float y);
    // A click on object (result flags).
    uint32_t ClickObject(CGLevelObject* object, CGLevelFrame* frame, float x, float y, uint32_t mouseFlags);
    // A drop of the carried object on target (result flags).
    uint32_t DropOnObject(CGLevelObject* target, CGLevelFrame* frame, float x, float y, uint32_t mouseFlags);
    // From the current frame up to the root: the first rule a click on object (or a drop of
    // carried on target) fires, with its frame (borrowed); null when none holds.
    CGLogicPredicate* FindClickPredicate(CGLevelObject* object, CGLevelFrame** frameOut);
    CGLogicPredicate* FindDropPredicate(CGLevelObject* target, CGLevelObject* carried,
                                        CGLevelFrame** frameOut);

    bool HasCursorObject() const { return static_cast<bool>(m_pCursorObject); }
    // The carried object with a new reference, or null.
    CGLevelObject* GetCursorObject();
    // Picks object up on the cursor, taking it out of frame (null: none).
    bool AttachCursorObject(CGLevelObject* object, CGLevelFrame* frame);
    // Puts the carried object back to its place; false when nothing is carried.
    bool DetachCursorObject();
    bool PlaySetToCursorSound(CGLevelObject* object);

    // ---- Hints ----

    // The player's hint: true when a highlight showed or the client processed the text event.
    bool DoHint();
    // 3 after an inside-object hint, else the highlight result of a drawn rule, else 0.
    uint32_t HintStep(bool automatic);
    bool DoHintInsideObject(bool automatic);
    // 0x1 a highlight was made, 0x2 one of the objects lies in the root frame.
    uint32_t HighLightHintProduction(CGLogicPredicate* predicate, bool automatic);
    bool HighLightGlintObject(CGLevelObject* object);
    // The usable hint rules with an object in the current frame: each record holds the rule and
    // its frame (referenced).
    int32_t CollectHintPredicates(CGHintCandidateArray& out);
    // Sorted full paths of the discovered frames that hold hint objects; the count.
    int32_t GetHintFramePaths(CGStringArray& out, const char16_t* separator);
    bool AutoHintCycle();
    bool GlintTick();
    bool GlintStep();
    void SetAutoHintPeriod(float seconds) { m_fAutoHintPeriod = seconds; }
    void SetGlintPeriod(float seconds) { m_fGlintPeriod = seconds; }

    bool DoSkip();
    bool DoHelp();
    bool DoBack();
    bool AddTarget(const char16_t* id);
    bool DelTarget(const char16_t* id);

    // ---- Running handlers ----

    // Takes ownership; false for null.
    bool AddSysHandler(CGSysHandler* handler);
    int32_t GetSysHandlerCount() const { return static_cast<int32_t>(m_arrSysHandlers.GetCount()); }
    // Null for an index outside the list.
    CGSysHandler* PeekSysHandler(int32_t index) const;

    // ---- State seen from outside ----

    CGLevelObject* PeekMouseOverObject() const { return m_pMouseOverObject.Get(); }
    CGLevelObject* PeekCursorObject() const { return m_pCursorObject.Get(); }
    // Turns the scenario and drag logs on (nothing in the game does).
    void SetDebugLog(bool on) { m_blDebugLog = on; }
    float GetLastClickX() const { return m_fLastClickX; }
    float GetLastClickY() const { return m_fLastClickY; }
    void SetLastClickPos(float x, float y) {
        m_fLastClickX = x;
        m_fLastClickY = y;
    }
    int32_t GetHintState() const { return m_nHintState; }
    void SetHintState(int32_t state) { m_nHintState = state; }
    float GetHintTimer() const { return m_fHintTimer; }
    void SetHintTimer(float seconds) { m_fHintTimer = seconds; }
    int32_t GetHintCycle() const { return m_nHintCycle; }
    bool IsAutoHintsOn() const { return m_blAutoHintsOn; }
    float GetAutoHintPeriod() const { return m_fAutoHintPeriod; }
    float GetGlintPeriod() const { return m_fGlintPeriod; }
    // How deep sends and firings nest right now (0 outside them).
    int32_t GetNestingDepth() const { return m_nNesting; }

protected:
    ~CGLogicVM() override;

private:
    // The events the system executes itself, one small handler each.
    struct SSystemCommands;

    // The frame's child frames (recursively, in order), then the frame itself; results OR-ed.
    bool SendToFrameTree(CGLevelFrame* frame, CGEvent* event, int32_t depth);
    // Clones a template object into frame (or hands it to the addressed running handler).
    bool ExecCloneTemplate(CGLevelFrame* frame, CGCloneTemplateLOEvent* event);
    // The level's renderer (borrowed) with the data folder made current; null without one.
    CGERenderer* EnterLevelDataFolder();
    bool ExecCreatePSLO(CGLevelFrame* frame, CGCreatePSLOEvent* event);
    // Adds an object made by an event: to the addressed system handler (on its flying object),
    // dropped with a log line when the index names none; else placed by the position source and
    // added to frame. Added objects are hidden and shown again so that they fade in.
    void AddCreatedObject(CGLevelFrame* frame, CGEvent* event, CGLevelObject* object, const char16_t* kind,
                          int32_t posSource, const CGVec3& vPos, bool sortByZ);
    // Fires the named rule of a subroutine event when its left part holds from the call frame.
    bool ExecSubRoutine(CGSysCommandEvent* event);
    // Parks the carried object while a rule or a drop looks at it: put back to its place (the
    // inventory's listeners not told) and marked parked. Null when nothing is carried.
    TRefPtr<CGLevelObject> ParkCursorObject();
    // Ends a parking: when pickUp is set, the object is still visible, nothing else is carried and
    // it is still marked parked, it goes back onto the cursor (listeners not told). Lets go of the
    // object and clears the mark.
    void EndCursorObjectParking(TRefPtr<CGLevelObject> parked, bool pickUp);
    // The idle timers (one step of the automatic step; not in advanced mode).
    void UpdateHintTimers(float dt);

    // ---- State (the field table; used by the production system, hints and mouse logic) ----
    bool m_blInventoryInputFromGUI = false;
    TRefPtr<CGLevelFrame> m_pRootFrame;
    TRefPtr<CGLevelFrame> m_pTemplatesFrame;
    bool m_blUILogic = true;
    IUserHandler* m_pClientHandler = nullptr; // not owned
    bool m_blDebugLog = false;
    bool m_blMouseOverFound = false;
    float m_fLastMouseX = 0.0f;
    float m_fLastMouseY = 0.0f;
    float m_fLastClickX = 0.0f;
    float m_fLastClickY = 0.0f;
    bool m_blGUIManagerPresent = false;
    int32_t m_nMouseEventStamp = 0;
    int32_t m_nMouseOverStamp = 0;
    TRefPtr<CGLevelObject> m_pMouseOverObject;
    TRefPtr<CGLevelObject> m_pCursorObject;
    TRefPtr<CGLevelFrame> m_pCurrentFrame;
    bool m_blCursorObjectParked = false;
    bool m_blAdvancedMode = false;
    int32_t m_nHintState = 1;
    bool m_blGlintToggle = true;
    bool m_blAutoHintsOn = true;
    float m_fAutoHintPeriod = 35.0f;
    float m_fGlintPeriod = 4.0f;
    float m_fHintTimer = 0.0f;
    int32_t m_nHintCycle = 0;
    int32_t m_nDebugTextHintCounter = 0;
    TObjectArray<CGSysHandler> m_arrSysHandlers;
    // Depth of nested sends and firings.
    int32_t m_nNesting = 0;
    // Depth of the tick's walk over the running handlers: while it walks, a save only finishes
    // handlers and the walk removes them.
    int32_t m_nHandlerWalk = 0;
};

} // namespace DI20
