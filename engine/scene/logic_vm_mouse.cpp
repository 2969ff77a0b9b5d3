// The mouse and drag logic of the VM: the object under the mouse, the cursor choice, button events
// handed to objects, clicks that fire rules, picking objects up onto the cursor, drops that fire
// drag rules, the wrong-drop message and the click dialogs.
#include "engine/core/cg_math.h"
#include "engine/core/engine_log.h"
#include "engine/core/random.h"
#include "engine/core/str_loc_table.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/media/snd_manager.h"
#include "engine/objects/level_object.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_predicate.h"
#include "engine/scene/logic_variable.h"
#include "engine/scene/logic_vm.h"
#include "engine/scene/logic_vm_log.h"
#include "engine/scene/scene_clients.h"

#include <utility>

namespace DI20 {

namespace {

constexpr const char16_t* kCursorDefault = u"default";
constexpr const char16_t* kCursorDrag = u"drag_object";
constexpr const char16_t* kSetToCursorVarPrefix = u"OnSetObjToCursor_";
constexpr const char16_t* kTextHelpLog = u"text_help.loc";
constexpr const char16_t* kTextHelpNewLog = u"text_help_new.loc";
// The flag set handed to PickChildAt to find the single object under the mouse, ORed with the
// caller's mask in MouseMoveInFrame; the button-up, right-button and under-GUI handlers pass it
// alone.
constexpr uint32_t kPickFlags = EGLevObjFlags_WantUI | EGLevObjFlags_Enable | EGLevObjFlags_Visible;

// Gives an empty string for a null object or a null id, so the %s fields of the log lines always
// receive a valid string.
const char16_t* IdOf(CGLevelObject* object) {
    const char16_t* id = object ? object->GetID() : nullptr;
    return id ? id : u"";
}

// Turns a float coordinate into the int32 that the %d fields of the log lines expect, through
// TruncToInt32.
int32_t Coord(float v) {
    return TruncToInt32(v);
}

// True when any bit of flags is set, not all of them; every caller here passes a single flag.
bool Has(CGLevelObject* object, uint32_t flags) {
    return (object->m_nFlags & flags) != 0;
}

// The frames an entry point works on, held for the call: the current frame, then the root frame
// unless it is the current one or the caller skips it.
class CInputFrames {
public:
    // Null frames are skipped, so Count() is 0, 1 or 2 and At() never returns null; when the
    // current frame is null, the root can be the only entry.
    CInputFrames(CGLogicVM& vm, bool skipRoot) {
        CGLevelFrame* current = vm.PeekCurrentFrame();
        CGLevelFrame* root = vm.PeekRootFrame();
        Add(current);
        if (root != current && !skipRoot) Add(root);
    }
    CInputFrames(const CInputFrames&) = delete;
    CInputFrames& operator=(const CInputFrames&) = delete;
    int32_t Count() const { return m_nCount; }
    // There is no range check: i must be below Count().
    CGLevelFrame* At(int32_t i) const { return m_frames[i].Get(); }

private:
    // Called at most twice, once from each branch of the constructor, so two slots are enough.
    void Add(CGLevelFrame* frame) {
        if (frame) m_frames[m_nCount++].Reset(frame);
    }
    // These references keep both frames alive while the handlers run, even if the VM switches
    // frames during the call.
    TRefPtr<CGLevelFrame> m_frames[2];
    int32_t m_nCount = 0;
};

// A per-frame handler of a mouse event.
using FrameMouseHandler = bool (CGLogicVM::*)(CGLevelFrame* frame, float x, float y, uint32_t mouseFlags);

// Hands a mouse event to every input frame (see CInputFrames) through handler, whatever the earlier
// frames answered; true when any frame used it.
bool PassToInputFrames(CGLogicVM& vm, bool skipRoot, FrameMouseHandler handler, const CGVec2& pos,
                       uint32_t mouseFlags) {
    bool result = false;
    CInputFrames frames(vm, skipRoot);
    for (int32_t i = 0; i < frames.Count(); ++i)
        result = (vm.*handler)(frames.At(i), pos.x, pos.y, mouseFlags) || result;
    return result;
}

// The same for the operations that take a mask of required flags (0, or the flag of objects drawn
// over the GUI): a move through every input frame, a cursor choice up to the first frame whose
// object chose one, and a left press whose result flags are ORed.
bool MoveInInputFrames(CGLogicVM& vm, bool skipRoot, uint32_t mask, const CGVec2& pos, uint32_t mouseFlags) {
    // As in PassToInputFrames, each frame gets the move whatever the earlier frames returned.
    bool result = false;
    CInputFrames frames(vm, skipRoot);
    for (int32_t i = 0; i < frames.Count(); ++i)
        result = vm.MouseMoveInFrame(mask, frames.At(i), pos.x, pos.y, mouseFlags) || result;
    return result;
}

bool ChooseCursorInInputFrames(CGLogicVM& vm, bool skipRoot, uint32_t mask, const CGVec2& pos,
                               uint32_t mouseFlags) {
    bool decided = false;
    CInputFrames frames(vm, skipRoot);
    // The loop stops at the first frame whose object chose a cursor, so the root is asked only
    // when the current frame decided nothing.
    for (int32_t i = 0; i < frames.Count() && !decided; ++i)
        decided = vm.ChooseCursorInFrame(frames.At(i), mask, pos.x, pos.y, mouseFlags);
    return decided;
}

uint32_t LBtnDownInInputFrames(CGLogicVM& vm, bool skipRoot, uint32_t mask, const CGVec2& pos,
                               uint32_t mouseFlags) {
    uint32_t result = 0;
    CInputFrames frames(vm, skipRoot);
    // The click-result bits of both frames are merged, for example Acted from one frame and
    // SoundEnabled from the other.
    for (int32_t i = 0; i < frames.Count(); ++i)
        result |= vm.LBtnDownInFrame(mask, frames.At(i), pos.x, pos.y, mouseFlags);
    return result;
}

// Sets the root frame's own variable "OnSetObjToCursor_<id>" when it has one.
void SetCursorVariable(CGLevelFrame* root, CGLevelObject* object, bool value) {
    // object must be non-null, because its id is read without a check; for an id of "lamp" the
    // variable looked up is "OnSetObjToCursor_lamp". The found variable is adopted, so its
    // reference is released at the end of the if.
    if (!root) return;
    CGString name;
    name.Assign(kSetToCursorVarPrefix);
    name.Append(object->GetID());
    if (auto v = TRefPtr<CGBasicLogicVariable>::Adopt(root->FindLogicVariable(name.GetText())))
        v->SetValue(value);
}

// Switches the root frame's listener notification off for as long as it lives.
class CSilentRoot {
public:
    // The earlier state is saved and restored rather than forced back to true, so nested silencers
    // leave the root as they found it.
    explicit CSilentRoot(CGLevelFrame* root) : m_pRoot(root) {
        if (!m_pRoot) return;
        m_blWas = m_pRoot->IsNotifyingListeners();
        m_pRoot->SetNotifyListeners(false);
    }
    ~CSilentRoot() {
        if (m_pRoot) m_pRoot->SetNotifyListeners(m_blWas);
    }
    CSilentRoot(const CSilentRoot&) = delete;
    CSilentRoot& operator=(const CSilentRoot&) = delete;

private:
    CGLevelFrame* m_pRoot;
    // The default matters only when the root is null, and then the destructor does nothing.
    bool m_blWas = true;
};

// The debug lines that give a drag rule its text-hint key: "txt_help_<n>" paired with the rule's
// frame path and name in the drag log and the two text-hint tables.
void WriteTextHintLines(int32_t& counter, CGLevelFrame* frame, CGLogicPredicate* predicate) {
    // Each call takes the next counter value, so the first rule logged gets "txt_help_0" and the
    // next "txt_help_1"; the frame path uses backslashes.
    CGString key;
    key.Assign(u"txt_help_");
    key.AppendInt(counter++);
    WriteLog(LogFileName(kDragLogicLog), u"\n\n");
    if (frame) {
        CGString path;
        frame->GetFullPath(path, u'\\');
        const char16_t* name = predicate->m_strName.GetText();
        WriteLog(LogFileName(kDragLogicLog), u"%s=%s{%s}", key.GetText(), path.GetText(), name);
        WriteLog(LogFileName(kTextHelpLog), u"%s{%s}=%s", path.GetText(), name, key.GetText());
        WriteLog(LogFileName(kTextHelpNewLog), u"%s{%s}=%s{%s}", path.GetText(), name, path.GetText(), name);
    }
    LogIndent();
    // Only the rule's left-hand letters are listed; a letter with neither a variable nor an object
    // gets no line.
    for (uint32_t i = 0; i < predicate->m_arrLeft.GetCount(); ++i) {
        CGLetter* letter = predicate->m_arrLeft.GetAt(i);
        if (CGBasicLogicVariable* v = letter->GetVariable()) {
            WriteLog(LogFileName(kDragLogicLog), u"variable [%s]", v->GetName().GetText());
        } else if (CGLevelObject* o = letter->GetObject()) {
            WriteLog(LogFileName(kDragLogicLog), u"object [%s]", IdOf(o));
        }
    }
    LogUnindent();
}

} // namespace

// ---- Entry points ----

bool CGLogicVM::UpdateMouseCursor(const CGVec2& pos, uint32_t mouseFlags) {
    // With nothing carried, the objects under the mouse get first say over the cursor; otherwise,
    // or when none chose one, the root frame sets the drag or default cursor. The result is false
    // only when there is no root frame.
    if (!m_pCursorObject && ChooseCursorInInputFrames(*this, m_blInventoryInputFromGUI, 0, pos, mouseFlags))
        return true;
    if (!m_pRootFrame) return false;
    m_pRootFrame->SetMouseCursorByName(m_pCursorObject ? kCursorDrag : kCursorDefault);
    return true;
}

bool CGLogicVM::UpdateMouseCursorTopLayer(const CGVec2& pos, uint32_t mouseFlags) {
    // Only objects drawn over the GUI are asked, and the root is always included. Unlike
    // UpdateMouseCursor, with nothing carried and no object deciding, the cursor is left alone and
    // false is returned.
    if (!m_pCursorObject &&
        ChooseCursorInInputFrames(*this, false, EGLevObjFlags_DrawOverGUI, pos, mouseFlags))
        return true;
    if (!m_pCursorObject || !m_pRootFrame) return false;
    m_pRootFrame->SetMouseCursorByName(kCursorDrag);
    return true;
}

bool CGLogicVM::OnMouseMove(const CGVec2& pos, uint32_t mouseFlags) {
    // The new stamp lets SetMouseOverObject tell whether any frame confirmed the hovered object
    // during this event. The cleared flag lets MouseMoveInFrame choose the cursor once across the
    // frames.
    ++m_nMouseEventStamp;
    m_blMouseOverFound = false;
    const bool result = MoveInInputFrames(*this, m_blInventoryInputFromGUI, 0, pos, mouseFlags);
    if (!m_pCursorObject) return result;
    // A carried object follows the mouse, and the move then always counts as handled.
    SetMousePos(pos.x, pos.y);
    return true;
}

bool CGLogicVM::OnMouseMoveTopLayer(const CGVec2& pos, uint32_t mouseFlags) {
    ++m_nMouseEventStamp;
    m_blMouseOverFound = false;
    // The top-layer pass neither moves the carried object nor clears the flag's effect on the
    // ordinary pass beyond this event.
    return MoveInInputFrames(*this, false, EGLevObjFlags_DrawOverGUI, pos, mouseFlags);
}

bool CGLogicVM::OnMouseLBtnDown(const CGVec2& pos, uint32_t mouseFlags) {
    ++m_nMouseEventStamp;
    const uint32_t result = LBtnDownInInputFrames(*this, m_blInventoryInputFromGUI, 0, pos, mouseFlags);
    // The client handler gets the merged result flags even when they are zero, so it also learns
    // of clicks that hit nothing.
    if (m_pClientHandler) m_pClientHandler->OnLevelClick(result, pos.x, pos.y, mouseFlags);
    return result != 0;
}

bool CGLogicVM::OnMouseLBtnDownTopLayer(const CGVec2& pos, uint32_t mouseFlags) {
    ++m_nMouseEventStamp;
    return LBtnDownInInputFrames(*this, false, EGLevObjFlags_DrawOverGUI, pos, mouseFlags) != 0;
}

bool CGLogicVM::OnMouseLBtnUp(const CGVec2& pos, uint32_t mouseFlags) {
    ++m_nMouseEventStamp;
    // Button release only reaches the topmost object of each frame; drops and rules happen on the
    // press.
    return PassToInputFrames(*this, m_blInventoryInputFromGUI, &CGLogicVM::LBtnUpInFrame, pos, mouseFlags);
}

bool CGLogicVM::OnMouseRBtnDown(const CGVec2& pos, uint32_t mouseFlags) {
    ++m_nMouseEventStamp;
    // The frames see the press first; then any carried object is always put back, so a right press
    // cancels a drag.
    const bool result =
        PassToInputFrames(*this, m_blInventoryInputFromGUI, &CGLogicVM::RBtnDownInFrame, pos, mouseFlags);
    // DetachCursorObject is on the left of the || so it runs whatever the frames returned; with
    // nothing carried it only clears the parked mark and gives false.
    return DetachCursorObject() || result;
}

bool CGLogicVM::OnMouseRBtnUp(const CGVec2& pos, uint32_t mouseFlags) {
    ++m_nMouseEventStamp;
    return PassToInputFrames(*this, m_blInventoryInputFromGUI, &CGLogicVM::RBtnUpInFrame, pos, mouseFlags);
}

bool CGLogicVM::OnMouseMoveUnderGUI(const CGVec2& pos, uint32_t mouseFlags) {
    ++m_nMouseEventStamp;
    // Hover under the GUI, routed like the other events through the current frame and, unless
    // skipped, the root.
    return PassToInputFrames(*this, m_blInventoryInputFromGUI, &CGLogicVM::MoveUnderGUIInFrame, pos,
                             mouseFlags);
}

bool CGLogicVM::OnMouseLBtnDownUnderGUI(const CGVec2& pos, uint32_t mouseFlags) {
    ++m_nMouseEventStamp;
    // A left press under the GUI goes only to each frame's topmost picked object, with no click
    // rules or drops.
    return PassToInputFrames(*this, m_blInventoryInputFromGUI, &CGLogicVM::LBtnDownUnderGUIInFrame, pos,
                             mouseFlags);
}

// ---- Per-frame operations ----

bool CGLogicVM::MouseMoveInFrame(uint32_t mask, CGLevelFrame* frame, float x, float y, uint32_t mouseFlags) {
    // The position is stored before the null check; AttachCursorObject later places a picked-up
    // object at this point.
    m_fLastMouseX = x;
    m_fLastMouseY = y;
    if (!frame) return false;
    const TRefPtr<CGLevelFrame> keep(frame);
    bool result = false;
    // Only the ordinary pass (mask 0) reports "nothing under the mouse"; a top-layer pass that
    // misses must not clear the hover set by the other pass.
    if (auto over = TRefPtr<CGLevelObject>::Adopt(frame->PickChildAt(x, y, mask | kPickFlags))) {
        result = over->OnMouseOver(x, y, mouseFlags);
        SetMouseOverObject(over.Get(), mouseFlags, x, y);
    } else if (mask == 0) {
        SetMouseOverObject(nullptr, mouseFlags, x, y);
    }
    // With a GUI manager the cursor is chosen through UpdateMouseCursor; once per event otherwise.
    if (!m_blGUIManagerPresent && !m_blMouseOverFound) {
        // While an object is carried, no object may choose the cursor, so the drag cursor is set
        // below.
        if (!m_pCursorObject) m_blMouseOverFound = ChooseCursorInFrame(frame, mask, x, y, mouseFlags);
        if (!m_blMouseOverFound) {
            m_blMouseOverFound = true;
            frame->SetMouseCursorByName(m_pCursorObject ? kCursorDrag : kCursorDefault);
        }
    }
    return result;
}

bool CGLogicVM::ChooseCursorInFrame(CGLevelFrame* frame, uint32_t mask, float x, float y,
                                    uint32_t mouseFlags) {
    // Objects are asked in the order CollectChildrenAt returns them. In advanced mode an object
    // flagged AdvModeIgnoreChangeMC ends the search without changing the cursor. A CatchUI object
    // stops the walk even when it decided nothing, so objects behind it are never asked.
    if (!frame) return false;
    TRefArray<CGLevelObject> hits;
    frame->CollectChildrenAt(hits, x, y, mask | EGLevObjFlags_Visible, nullptr);
    bool decided = false;
    for (uint32_t i = 0; i < hits.GetCount() && !decided; ++i) {
        CGLevelObject* o = hits.GetAt(i);
        if (Has(o, EGLevObjFlags_ChangeMouseCursor)) {
            if (m_blAdvancedMode && Has(o, EGLevObjFlags_AdvModeIgnoreChangeMC)) {
                decided = true;
            } else {
                decided = o->UpdateMouseCursor(x, y, mouseFlags);
            }
        }
        if (Has(o, EGLevObjFlags_CatchUI)) break;
    }
    // The collected references are released here; the objects themselves stay in the frame.
    hits.ReleaseAll();
    return decided;
}

uint32_t CGLogicVM::LBtnDownInFrame(uint32_t mask, CGLevelFrame* frame, float x, float y,
                                    uint32_t mouseFlags) {
    m_fLastMouseX = x;
    m_fLastMouseY = y;
    // The click point is recorded even when there is no frame or UI logic is off.
    m_fLastClickX = x;
    m_fLastClickY = y;
    if (!frame || !m_blUILogic) return 0;
    const TRefPtr<CGLevelFrame> keep(frame);
    // A carried object is never collected: the frame looks past it as if it were hidden and disabled
    // (as far as its class lets those flags change).
    TRefArray<CGLevelObject> hits;
    const CGLevelObject* carried = m_pCursorObject.Get();
    const bool carriedAtStart = carried != nullptr;
    const uint32_t required = mask | EGLevObjFlags_Visible;
    constexpr uint32_t kHidden = EGLevObjFlags_Visible | EGLevObjFlags_Enable;
    // The carried object is excluded exactly when its flags, with its changeable Visible and
    // Enable bits cleared, lack some required bit. With mask 0 and Visible changeable, it loses
    // Visible and is skipped.
    const bool skipCarried =
        carried && ((carried->m_nFlags & ~(carried->m_nAvailableFlags & kHidden)) & required) != required;
    frame->CollectChildrenAt(hits, x, y, required, skipCarried ? carried : nullptr);
    // No hits returns 0 at once, so a drop onto empty space shows no wrong-drop message and keeps
    // the object on the cursor.
    if (hits.GetCount() == 0) return 0;
    uint32_t result = 0;
    // The list holds every object for its turn: click events and rules may delete it meanwhile.
    for (uint32_t i = 0; i < hits.GetCount(); ++i) {
        CGLevelObject* o = hits.GetAt(i);
        // Drop or click is chosen from the state at the start of the press, not rechecked per
        // object; a ConvertDropToClick object is clicked even while something is carried.
        const uint32_t r = carriedAtStart && !Has(o, EGLevObjFlags_ConvertDropToClick)
                               ? DropOnObject(o, frame, x, y, mouseFlags)
                               : ClickObject(o, frame, x, y, mouseFlags);
        const bool acted = (r & EGClickResult_Acted) != 0;
        // The glint goes off only on an acting object: always with GlintOffOnClick, or with
        // GlintOffOnDrag when a drag rule ran.
        if (acted && Has(o, EGLevObjFlags_Glint) &&
            (Has(o, EGLevObjFlags_GlintOffOnClick) ||
             (Has(o, EGLevObjFlags_GlintOffOnDrag) && (r & EGClickResult_DragRule))))
            o->ChangeFlags(0, EGLevObjFlags_Glint);
        result |= r;
        // The walk ends at the first object that acted, or at an enabled CatchUI object even if it
        // did nothing; objects beneath never see the press.
        if (acted || (o->IsEnabled() && Has(o, EGLevObjFlags_CatchUI))) break;
    }
    hits.ReleaseAll();
    // Wrong drop: nothing took the carried object on a scene frame.
    if (carriedAtStart && !(result & EGClickResult_Acted) && frame != m_pRootFrame.Get()) {
        result |= EGClickResult_Dialog;
        const char16_t* message = m_pCursorObject ? m_pCursorObject->GetIncorrectDropMsgID() : nullptr;
        // An empty message id counts as none.
        if (message && !*message) message = nullptr;
        ShowModalDialog(message, nullptr, CGVec3{x, y, 0.0f}, nullptr, true, true, nullptr);
        // The dialog call may already have changed the cursor object, so it is checked again
        // before putting it back.
        if (m_pCursorObject) DetachCursorObject();
    }
    // A result with RestartsHints puts the hint timer back to zero.
    if (result & EGClickResult_RestartsHints) m_fHintTimer = 0.0f;
    return result;
}

bool CGLogicVM::LBtnUpInFrame(CGLevelFrame* frame, float x, float y, uint32_t mouseFlags) {
    if (!frame || !m_blUILogic) return false;
    // Only the single topmost pickable object gets the release.
    auto o = TRefPtr<CGLevelObject>::Adopt(frame->PickChildAt(x, y, kPickFlags));
    if (!o) return false;
    VmLog(m_blDebugLog, u"Call [%s]->OnMouseLBtnUp( %d, %d )...", IdOf(o.Get()), Coord(x), Coord(y));
    return o->OnMouseLBtnUp(x, y, mouseFlags);
}

bool CGLogicVM::RBtnDownInFrame(CGLevelFrame* frame, float x, float y, uint32_t mouseFlags) {
    // Unlike the left press, the positions are stored only after the frame and UI-logic checks
    // pass.
    if (!frame || !m_blUILogic) return false;
    m_fLastMouseX = x;
    m_fLastMouseY = y;
    m_fLastClickX = x;
    m_fLastClickY = y;
    auto o = TRefPtr<CGLevelObject>::Adopt(frame->PickChildAt(x, y, kPickFlags));
    if (!o) return false;
    VmLog(m_blDebugLog, u"Call [%s]->OnMouseRBtnDown( %d, %d )...", IdOf(o.Get()), Coord(x), Coord(y));
    return o->OnMouseRBtnDown(x, y, mouseFlags);
}

bool CGLogicVM::RBtnUpInFrame(CGLevelFrame* frame, float x, float y, uint32_t mouseFlags) {
    // Same as RBtnDownInFrame without storing the position.
    if (!frame || !m_blUILogic) return false;
    auto o = TRefPtr<CGLevelObject>::Adopt(frame->PickChildAt(x, y, kPickFlags));
    if (!o) return false;
    VmLog(m_blDebugLog, u"Call [%s]->OnMouseRBtnUp( %d, %d )...", IdOf(o.Get()), Coord(x), Coord(y));
    return o->OnMouseRBtnUp(x, y, mouseFlags);
}

// The under-GUI handlers ignore m_blUILogic and always report hover, so a miss can end the current
// hover.
bool CGLogicVM::MoveUnderGUIInFrame(CGLevelFrame* frame, float x, float y, uint32_t mouseFlags) {
    m_fLastMouseX = x;
    m_fLastMouseY = y;
    if (!frame) return false;
    auto o = TRefPtr<CGLevelObject>::Adopt(frame->PickChildAt(x, y, kPickFlags));
    const bool result = o && o->OnMouseMoveUnderGUI(x, y, mouseFlags);
    SetMouseOverObject(o.Get(), mouseFlags, x, y);
    return result;
}

bool CGLogicVM::LBtnDownUnderGUIInFrame(CGLevelFrame* frame, float x, float y, uint32_t mouseFlags) {
    m_fLastMouseX = x;
    m_fLastMouseY = y;
    if (!frame) return false;
    // Same as MoveUnderGUIInFrame, for the left press.
    auto o = TRefPtr<CGLevelObject>::Adopt(frame->PickChildAt(x, y, kPickFlags));
    const bool result = o && o->OnMouseLBtnDownUnderGUI(x, y, mouseFlags);
    SetMouseOverObject(o.Get(), mouseFlags, x, y);
    return result;
}

// The stamp of the event that last confirmed the hovered object is kept. When the current frame
// sets the object at stamp 7 and the root then finds nothing at stamp 7, the object stays; a later
// move at stamp 8 that finds nothing sends OnMouseLeave.
void CGLogicVM::SetMouseOverObject(CGLevelObject* object, uint32_t mouseFlags, float x, float y) {
    if (object) {
        if (object != m_pMouseOverObject.Get()) {
            // Taken out of the field first: the leave call may reach the VM again.
            const TRefPtr<CGLevelObject> old =
                std::exchange(m_pMouseOverObject, TRefPtr<CGLevelObject>(object));
            if (old) old->OnMouseLeave(x, y, mouseFlags);
        }
        m_nMouseOverStamp = m_nMouseEventStamp;
        return;
    }
    // No frame confirmed the held object during this event: the mouse left it.
    if (m_pMouseOverObject && m_nMouseOverStamp != m_nMouseEventStamp) {
        // The field is emptied before the leave call, for the same reason as above.
        const TRefPtr<CGLevelObject> old = std::move(m_pMouseOverObject);
        old->OnMouseLeave(x, y, mouseFlags);
    }
}

// ---- Click and drop ----

uint32_t CGLogicVM::ClickObject(CGLevelObject* object, CGLevelFrame* frame, float x, float y,
                                uint32_t mouseFlags) {
    if (!object) return 0;
    // Held for the whole call, because the click events and rules may remove the object from its
    // frame.
    const TRefPtr<CGLevelObject> keep(object);
    uint32_t r = 0;
    // The object's click events are sent before its own press handler, with the frame that was
    // clicked.
    if (object->IsEnabled() && object->PeekOnClickEvents())
        object->PeekOnClickEvents()->SendEvents(this, frame);

    bool consumed = false;
    if (object->IsEnabled() && Has(object, EGLevObjFlags_WantUI)) {
        VmLog(m_blDebugLog, u"Call [%s]->OnMouseLBtnDown( %d, %d )...", IdOf(object), Coord(x), Coord(y));
        object->OnMouseLBtnDown(x, y, mouseFlags);
        // A consumed press skips the click rule, the pickup and the dialog below.
        consumed = object->IsInputConsumed();
        r = consumed ? EGClickResult_LBtnDown | EGClickResult_Consumed : EGClickResult_LBtnDown;
    }
    if (!consumed) {
        // Click takes precedence over DragAndDrop, so an object with both flags is never picked up
        // by a click. Without a matching rule, r keeps only the press bits.
        if (object->IsEnabled() && Has(object, EGLevObjFlags_Click)) {
            VmLog(m_blDebugLog, u"Object <%s> mouse click, find production ...", IdOf(object));
            CGLevelFrame* ruleFrame = nullptr;
            if (CGLogicPredicate* p = FindClickPredicate(object, &ruleFrame)) {
                SetMouseOverObject(object, mouseFlags, x, y);
                ExecPredicate(ruleFrame, p);
                ClearHintHighlights(frame);
                r |= EGClickResult_ClickRule;
            }
        } else if (object->IsEnabled() && Has(object, EGLevObjFlags_DragAndDrop)) {
            SetMouseOverObject(object, mouseFlags, x, y);
            r |= EGClickResult_Attached;
            // AttachCursorObject takes the object out of this frame and puts it at the last mouse
            // position.
            AttachCursorObject(object, frame);
            ClearHintHighlights(frame);
            VmLog(m_blDebugLog, u"Object <%s> attach to mouse cursor...", IdOf(object));
        } else if (object->IsEnabled()) {
            VmLog(m_blDebugLog, u"Object <%s> are not available for UI-operations...", IdOf(object));
        }
        // The flag is checked without IsEnabled, so a disabled object can still open its dialog.
        // It opens only when nothing else set a bit, and r then becomes Dialog alone.
        if (Has(object, EGLevObjFlags_OnClickShowModalDialog) && r == 0) {
            SetMouseOverObject(object, mouseFlags, x, y);
            CGString textId;
            object->BuildModalDialogStrID(textId);
            VmLog(m_blDebugLog, u"Object <%s> mouse click, show modal dialog StrID=<%s> ...", IdOf(object),
                  textId.GetText());
            ShowModalDialog(textId.GetText(), object->GetModalDialogID(), CGVec3{x, y, 0.0f},
                            object->GetModalDlgOnCloseVarName(), false, true, nullptr);
            r = EGClickResult_Dialog;
        }
    }

    // The click sound goes to the root frame's object of that id, whatever else happened.
    if (const char16_t* soundId = object->GetClickSoundID()) {
        // The sound also plays for a disabled object; the result bit records which case applied.
        r |= object->IsEnabled() ? EGClickResult_SoundEnabled : EGClickResult_SoundDisabled;
        auto sound = TRefPtr<CGSoundEvent>::Adopt(new CGSoundEvent());
        sound->m_nCmdID = GSound_Cmd_Play;
        sound->SetInventoryObjectAddress(soundId);
        SendEvent(sound.Get(), nullptr);
    }
    return r;
}

uint32_t CGLogicVM::DropOnObject(CGLevelObject* target, CGLevelFrame* frame, float x, float y,
                                 uint32_t mouseFlags) {
    // A carried object is never the target of its own drop.
    if (!target || !m_pCursorObject || target == m_pCursorObject.Get()) return 0;
    // Held because OnDropObject and the rules may remove the target.
    const TRefPtr<CGLevelObject> keep(target);
    // Parked: the object waits in its place while the target and the rules look at it.
    TRefPtr<CGLevelObject> parked = ParkCursorObject();
    // The raw pointer stays valid for the whole call because parked holds a reference.
    CGLevelObject* carried = parked.Get();
    uint32_t r = 0;
    // A disabled target leaves r at 0, so the carried object is picked up again below.
    if (target->IsEnabled()) {
        if (Has(target, EGLevObjFlags_WantDropObjects)) {
            VmLog(m_blDebugLog, u"Call [%s]->OnDropObject( <%s>, %d, %d )...", IdOf(target), IdOf(carried),
                  Coord(x), Coord(y));
            // The return value chooses a follow-up; any other value adds only the Dropped bit.
            switch (target->OnDropObject(carried, x, y, mouseFlags)) {
                case EGLevObjOnDropRet_FindClickPredicate: {
                    VmLog(m_blDebugLog,
                          u"Object <%s>->OnDropObject() => EGLevObjOnDropRet_FindClickPredicate...",
                          IdOf(target));
                    CGLevelFrame* ruleFrame = nullptr;
                    if (CGLogicPredicate* p = FindClickPredicate(target, &ruleFrame)) {
                        ExecPredicate(ruleFrame, p);
                        ClearHintHighlights(frame);
                        r = EGClickResult_ClickRule;
                    }
                    break;
                }
                case EGLevObjOnDropRet_FindDragPredicate: {
                    VmLog(m_blDebugLog,
                          u"Object <%s>->OnDropObject() => EGLevObjOnDropRet_FindDragPredicate...",
                          IdOf(target));
                    CGLevelFrame* ruleFrame = nullptr;
                    // The rule is looked up with the carried object and the target bound.
                    if (CGLogicPredicate* p = FindDropPredicate(target, carried, &ruleFrame)) {
                        r = EGClickResult_DragRule;
                        ExecPredicate(ruleFrame, p);
                        ClearHintHighlights(frame);
                    }
                    break;
                }
                case EGLevObjOnDropRet_DropCursorObjectToInventory:
                    VmLog(m_blDebugLog,
                          u"Object <%s>->OnDropObject() => EGLevObjOnDropRet_DropCursorObjectToInventory...",
                          IdOf(target));
                    // Clears the parked mark, so the object stays where it was put.
                    DetachCursorObject();
                    break;
                default:
                    break;
            }
            // Dropped is set whatever OnDropObject returned.
            r |= EGClickResult_Dropped;
            if (target->IsInputConsumed()) r |= EGClickResult_Consumed;
            SetMouseOverObject(target, mouseFlags, x, y);
        }
        // A WantUI target also gets the left press after the drop.
        if (Has(target, EGLevObjFlags_WantUI)) {
            VmLog(m_blDebugLog, u"Call [%s]->OnMouseLBtnDown( %d, %d )...", IdOf(target), Coord(x), Coord(y));
            target->OnMouseLBtnDown(x, y, mouseFlags);
            r |= EGClickResult_LBtnDown;
            if (target->IsInputConsumed()) r |= EGClickResult_Consumed;
            SetMouseOverObject(target, mouseFlags, x, y);
        }
        // A consumed press or drop skips the pair rule.
        if (!(r & EGClickResult_Consumed)) {
            if (Has(target, EGLevObjFlags_DragPair)) {
                CGLevelFrame* ruleFrame = nullptr;
                if (CGLogicPredicate* p = FindDropPredicate(target, carried, &ruleFrame)) {
                    // The text-hint lines are written before the rule runs.
                    if (m_blDebugLog) WriteTextHintLines(m_nDebugTextHintCounter, ruleFrame, p);
                    SetMouseOverObject(target, mouseFlags, x, y);
                    r |= EGClickResult_DragRule;
                    ExecPredicate(ruleFrame, p);
                    ClearHintHighlights(frame);
                }
            } else {
                VmLog(m_blDebugLog, u"Object <%s> can't be a pair for <%s> ...", IdOf(target), IdOf(carried));
            }
        }
    }
    // Back onto the cursor: a MultiAction object always, any other when no rule used it up.
    const bool pickUp =
        Has(carried, EGLevObjFlags_MultiAction) || !(r & (EGClickResult_ClickRule | EGClickResult_DragRule));
    // Even with pickUp true, EndCursorObjectParking reattaches only a visible object whose parked
    // mark survived. For r = Dropped|LBtnDown the object comes back; for r with DragRule and no
    // MultiAction it stays where the detach put it.
    EndCursorObjectParking(std::move(parked), pickUp);
    return r;
}

CGLogicPredicate* CGLogicVM::FindClickPredicate(CGLevelObject* object, CGLevelFrame** frameOut) {
    // A click rule is the drop lookup with no carried object.
    return FindDropPredicate(object, nullptr, frameOut);
}

CGLogicPredicate* CGLogicVM::FindDropPredicate(CGLevelObject* target, CGLevelObject* carried,
                                               CGLevelFrame** frameOut) {
    // Cleared first, so callers see null on every failure path.
    if (frameOut) *frameOut = nullptr;
    if (!target || !m_pCurrentFrame) return nullptr;
    CGFrameUpIterator up;
    up.Init(m_pCurrentFrame.Get());
    // The frames come from an iterator started at the current frame; the first frame with a
    // matching rule wins. Each frame is adopted, so its reference is released when f is
    // reassigned.
    for (auto f = TRefPtr<CGLevelFrame>::Adopt(up.Next()); f; f = TRefPtr<CGLevelFrame>::Adopt(up.Next())) {
        // A click binds the clicked object alone; a drop binds the carried object and the target.
        CGLogicPredicate* p = carried ? f->FindDropPredicate(carried, target) : f->FindClickPredicate(target);
        // The tree holds the frame: the pointer handed out stays valid.
        if (p) {
            if (frameOut) *frameOut = f;
            return p;
        }
    }
    return nullptr;
}

// ---- The cursor object ----

CGLevelObject* CGLogicVM::GetCursorObject() {
    // Hands out the carried object through NewRef rather than Get; null when nothing is carried.
    return m_pCursorObject.NewRef();
}

bool CGLogicVM::AttachCursorObject(CGLevelObject* object, CGLevelFrame* frame) {
    // The reference is taken before detaching, so the object stays alive when it is the one
    // already carried.
    TRefPtr<CGLevelObject> held(object);
    DetachCursorObject();
    // A null object only ends the current carry.
    if (!held) return false;
    VmLog(m_blDebugLog, u"Attach to mouse cursor object [%s]...", IdOf(object));
    m_pCursorObject = std::move(held);
    const bool initialPlace = object->m_nInventoryCategory == EGLevObjInventoryCategory_InitialPlaceItems ||
                              object->m_nInventoryCategory == EGLevObjInventoryCategory_CharacterItems;
    // When the object is not in the given frame, an initial-place or character item is taken out
    // of its home frame, found by its stored path.
    if (frame && !frame->RemoveChild(object) && initialPlace && m_pRootFrame) {
        if (auto home = TRefPtr<CGLevelFrame>::Adopt(
                m_pRootFrame->FindFrameByPath(object->m_strInitialPosFramePath.GetText())))
            home->RemoveChild(object);
    }
    object->SetViewMode(EGLevObjViewMode_MouseCursor);
    CGVec3 pos;
    object->GetPos(pos);
    // The object keeps its depth and moves to the last recorded mouse position.
    object->SetPos(m_fLastMouseX, m_fLastMouseY, pos.z);
    // The root variable is set before the set-to-cursor events run, so those events see it as
    // true; they run in the current frame.
    SetCursorVariable(m_pRootFrame, object, true);
    if (object->PeekOnSetToCursorEvents())
        object->PeekOnSetToCursorEvents()->SendEvents(this, m_pCurrentFrame);
    return true;
}

bool CGLogicVM::DetachCursorObject() {
    // The parked mark is cleared even when nothing is carried; the inventory-drop case of
    // DropOnObject depends on this.
    m_blCursorObjectParked = false;
    if (!m_pCursorObject) return false;
    // Out of the field before anything else: the object's own events may attach or detach again.
    const TRefPtr<CGLevelObject> held = std::move(m_pCursorObject);
    CGLevelObject* object = held.Get();
    VmLog(m_blDebugLog, u"Detach from mouse cursor object [%s]...", IdOf(object));
    const bool initialPlace = object->m_nInventoryCategory == EGLevObjInventoryCategory_InitialPlaceItems ||
                              object->m_nInventoryCategory == EGLevObjInventoryCategory_CharacterItems;
    // Initial-place and character items go back to their home frame in frame view and the frame is
    // re-sorted; a missing home puts them in the root as inventory. With no root frame they only
    // move.
    if (initialPlace) {
        object->MoveToInitialPos();
        if (m_pRootFrame) {
            if (auto home = TRefPtr<CGLevelFrame>::Adopt(
                    m_pRootFrame->FindFrameByPath(object->m_strInitialPosFramePath.GetText()))) {
                object->SetViewMode(EGLevObjViewMode_Frame);
                home->AddChild(object);
                home->SortObjects(false);
            } else {
                object->SetViewMode(EGLevObjViewMode_Inventory);
                m_pRootFrame->AddChild(object);
            }
        }
    } else {
        // Any other object becomes an inventory item in the root frame.
        object->SetViewMode(EGLevObjViewMode_Inventory);
        object->MoveToInitialPos();
        if (m_pRootFrame) m_pRootFrame->AddChild(object);
    }
    // The variable is set false before the drop events run.
    SetCursorVariable(m_pRootFrame, object, false);
    if (object->PeekOnDropFromCursorEvents())
        object->PeekOnDropFromCursorEvents()->SendEvents(this, m_pCurrentFrame);
    return true;
}

TRefPtr<CGLevelObject> CGLogicVM::ParkCursorObject() {
    // The reference is copied before detaching, since DetachCursorObject empties the field.
    TRefPtr<CGLevelObject> object = m_pCursorObject;
    if (!object) return object;
    // Root listeners are silenced for the detach, so they do not see the temporary drop.
    CSilentRoot silent(m_pRootFrame.Get());
    DetachCursorObject();
    // Set after the detach, because DetachCursorObject clears the mark.
    m_blCursorObjectParked = true;
    return object;
}

void CGLogicVM::EndCursorObjectParking(TRefPtr<CGLevelObject> parked, bool pickUp) {
    // parked must be non-null, which DropOnObject ensures. Reattaching needs pickUp, a visible
    // object, an empty cursor and an intact parked mark; the root frame is passed, so the object
    // is taken back out of the root or its home.
    if (pickUp && (parked->m_nFlags & EGLevObjFlags_Visible) && !m_pCursorObject && m_blCursorObjectParked) {
        CSilentRoot silent(m_pRootFrame.Get());
        AttachCursorObject(parked.Get(), m_pRootFrame.Get());
    }
    // The parking reference is dropped and the mark cleared in every case.
    parked.Reset();
    m_blCursorObjectParked = false;
}

bool CGLogicVM::PlaySetToCursorSound(CGLevelObject* object) {
    if (!object) return false;
    const char16_t* id = object->GetSetToCursorSoundID();
    // The result is false only for a null object; a missing root, id or sound manager still counts
    // as success with nothing played.
    if (!m_pRootFrame || !id || !*id) return true;
    auto sound = TRefPtr<CGSndManager>::Adopt(m_pRootFrame->GetSoundManager());
    if (!sound) return true;
    CGString chosen;
    chosen.Assign(id);
    // A sound the alias table does not name may come in numbered variants: "<id>_count" of them.
    if (auto aliases = TRefPtr<CStrLocTable>::Adopt(sound->GetAliasTable())) {
        if (!aliases->GetString(id)) {
            CGString countKey;
            countKey.Assign(id);
            countKey.Append(u"_count");
            const int32_t n = aliases->GetInt(countKey.GetText(), 0);
            // With id "step", no alias "step" and "step_count" = 3, RandomValue() % 3 plays one of
            // "step_0" to "step_2"; a count of 0 or none plays the plain id.
            if (n >= 1) {
                chosen.AppendChar(u'_');
                chosen.AppendInt(RandomValue() % n);
            }
        }
    }
    sound->PlayFx(chosen.GetText());
    return true;
}

} // namespace DI20
