// DI20::CGLogicVM: the engine of a level's scenario. It knows the level's root (inventory) frame,
// its templates frame and the current frame, and reports to the level's client. This part holds the
// VM's state, its binding to the frames and the current frame; firing rules, routing events, the
// hint timers and the mouse logic build on it.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/events/scene_api.h"
#include "engine/scene/level_frame.h"

#include <cstdint>

namespace DI20 {

class CGChanelData;
class CGCloneTemplateLOEvent;
class CGERenderer;
class CGEvent;
class CGLevel;
class CGLevelObject;
class CGLogicPredicate;
class CGSysCommandEvent;
class CGSysHandler;
class IUserHandler;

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
    // Every running handler draws; false (no object rides the cursor here).
    bool Render(CGERenderer* renderer);
    // True when no handler runs and no object rides the cursor.
    bool CanSave() const;
    // New references, or null.
    CGLevelFrame* GetRootFrame() override;
    CGLevelFrame* GetCurrentFrame() override;
    CGLevelFrame* GetTemplatesFrame();
    bool IsRootFrame(IGLevelFrame* frame) override;
    // Tells the root frame's listeners (code 0) that its content changed.
    void NotifyRootFrameListeners() override;
    // Borrowed pointers.
    CGLevelFrame* PeekRootFrame() const { return m_pRootFrame; }
    CGLevelFrame* PeekCurrentFrame() const { return m_pCurrentFrame; }
    CGLevelFrame* PeekTemplatesFrame() const { return m_pTemplatesFrame; }

    void SetClientHandler(IUserHandler* handler) { m_pClientHandler = handler; }
    IUserHandler* GetClientHandler() const { return m_pClientHandler; }
    void SetGUIManagerPresent(bool present) { m_blGUIManagerPresent = present; }
    bool IsGUIManagerPresent() const { return m_blGUIManagerPresent; }
    // Stores the switch and sets the level's "SysVar_AdvancedMode" to it.
    void SetAdvancedMode(bool on);
    bool IsAdvancedMode() const { return m_blAdvancedMode; }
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
    // The frame's child frames (recursively, in order), then the frame itself; results OR-ed.
    bool SendToFrameTree(CGLevelFrame* frame, CGEvent* event, int32_t depth);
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
    // Clones a template object into frame (or hands it to the addressed running handler).
    bool ExecCloneTemplate(CGLevelFrame* frame, CGCloneTemplateLOEvent* event);
    // Starts the flight of a replace or auto-replace event (false when no replace object is found;
    // true, with a log line, when the flying or the replaced object is missing).
    bool ExecReplaceLOEvent(CGEvent* event);
    // Starts the flight of an add-to-inventory or auto-add-to-inventory event into the inventory.
    bool ExecAddToInventoryEvent(CGEvent* event);
    // Fires the named rule of a subroutine event when its left part holds from the call frame.
    bool ExecSubRoutine(CGSysCommandEvent* event);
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
    // Shows a modal dialog (built with the input logic; answers false until then).
    bool ShowModalDialog(const char16_t* textId, const char16_t* templateName, const CGVec3& pos,
                         const char16_t* onCloseVar, bool clickDialog, bool posByAppendix,
                         const char16_t* dialogId);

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

    // ---- State (the field table; used by the production system, hints and mouse logic) ----
    bool m_blInventoryInputFromGUI = false;
    CGLevelFrame* m_pRootFrame = nullptr;      // counted
    CGLevelFrame* m_pTemplatesFrame = nullptr; // counted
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
    CGLevelObject* m_pMouseOverObject = nullptr; // counted
    CGLevelObject* m_pCursorObject = nullptr;    // counted
    CGLevelFrame* m_pCurrentFrame = nullptr;     // counted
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

protected:
    ~CGLogicVM() override;
};

} // namespace DI20
