/*
 * Holds one node of a level's frame tree: its objects, logic variables, predicates and child
 * frames, along with the editor rows, the file record and the walkers over the tree. A frame
 * record is read with fields gated by its version, then its objects, variables and predicates;
 * resources are loaded unless the frame loads on demand, and the child frames are read recursively
 * under a depth limit. Writing mirrors the read at version 9 and shares one progress counter
 * across the recursion. The level and the VM are pushed down to every descendant when set, and
 * most level queries return a neutral value while no level is held. CleanUp releases in a fixed
 * order, calling back between steps, and the two iterators walk up the parent chain or over a
 * breadth-first snapshot of the tree.
 */
#include "engine/scene/level_frame.h"

#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/engine_log.h"
#include "engine/core/quick_sort.h"
#include "engine/core/record_io.h"
#include "engine/events/event_array.h"
#include "engine/media/ambient_snd_player.h"
#include "engine/media/snd_manager.h"
#include "engine/objects/child_index.h"
#include "engine/objects/level_object.h"
#include "engine/objects/object_list_sort.h"
#include "engine/render/renderer.h"
#include "engine/scene/frame_chain.h"
#include "engine/scene/level.h"
#include "engine/scene/logic_vm.h"
#include "engine/scene/scene_records.h"

#include <vector>

namespace DI20 {

namespace {

// The smallest object record (its class id), variable record and so on: counts are checked
// against the bytes left with these sizes before anything is allocated.
constexpr uint32_t kMinObjectBytes = 4;
constexpr uint32_t kMinVariableBytes = 20;
constexpr uint32_t kMinPredicateBytes = 20;
// A child frame count is checked against this size before any child is allocated, the same way
// objects, variables and predicates are.
constexpr uint32_t kMinFrameBytes = 28;

// Each name pairs with the value at the same position, so both arrays must keep the same length
// and order for the Frame Type enum row.
constexpr const char16_t* kFrameTypeNames[] = {u"Hub", u"FullScreenZoom", u"MiniZoom", u"HO",
                                               u"MG",  u"Inventory"};
constexpr int32_t kFrameTypeValues[] = {0, 1, 2, 3, 4, 5};
// Paired by position with kFrameFlagValues for the Flags row; a flag added to one array needs its
// partner at the same index.
constexpr const char16_t* kFrameFlagNames[] = {u"AlphaFadeIn",     u"AlphaFadeOut", u"ShowMapEnable",
                                               u"ShowAchievement", u"Discovered",   u"Disable",
                                               u"Objective",       u"LockDiscover"};
constexpr uint32_t kFrameFlagValues[] = {EGFrameFlags_AlphaFadeIn,   EGFrameFlags_AlphaFadeOut,
                                         EGFrameFlags_ShowMapEnable, EGFrameFlags_ShowAchievement,
                                         EGFrameFlags_Discovered,    EGFrameFlags_Disable,
                                         EGFrameFlags_Objective,     EGFrameFlags_LockDiscover};

// False when either side is null or empty, so two unnamed items never match each other; otherwise
// the comparison is exact.
bool NameEquals(const CGString& own, const char16_t* name) {
    if (!name || !name[0] || !own.HasText()) return false;
    return own.Compare(name) == 0;
}

// The rows of an event list of the frame: its switch (on: a new empty list, off: none) and the list.
template <TRefPtr<CGEventArray> CGLevelFrame::*M>
void GetEventListSwitch(CEditParams* self, void* out) {
    *static_cast<bool*>(out) = static_cast<bool>(static_cast<CGLevelFrame*>(self)->*M);
}

// Switching on always puts a new empty list in place, even over one that is already there, so its
// events are dropped; switching off drops the list. Never fails.
template <TRefPtr<CGEventArray> CGLevelFrame::*M>
bool SetEventListSwitch(CEditParams* self, const void* value) {
    const bool on = *static_cast<const bool*>(value);
    static_cast<CGLevelFrame*>(self)->*M = on ? TRefPtr<CGEventArray>::Adopt(new CGEventArray()) : nullptr;
    return true;
}

// Hands out the held list without a new reference, or null while the switch is off.
template <TRefPtr<CGEventArray> CGLevelFrame::*M>
void GetEventList(CEditParams* self, void* out) {
    *static_cast<CEditParams**>(out) = (static_cast<CGLevelFrame*>(self)->*M).Get();
}

// Walks from frame up through its parents; true when candidate is frame itself or any of its
// ancestors.
bool IsAncestorOrSelf(CGLevelFrame* candidate, CGLevelFrame* frame) {
    for (CGLevelFrame* f = frame; f; f = f->PeekParentFrame()) {
        if (f == candidate) return true;
    }
    return false;
}

} // namespace

// ---- Properties ----

const CGParamTable* CGLevelFrame::GetParamTable() {
    // One static table is shared by every frame.
    return &s_paramTable;
}

// The bl_ rows have no member of their own: they read and write whether the matching event list
// exists. The str_frame_path row only has a getter.
constinit const CGParamRow CGLevelFrame::s_paramRows[] = {
    ParamSection(u"Common properties"),
    ParamRow(u"m_strName", EPT_STRING, u"Frame Name").Member<&CGLevelFrame::m_strName>(),
    ParamRow(u"m_strDescription", EPT_STRING, u"Description").Member<&CGLevelFrame::m_strDescription>(),
    ParamRow(u"m_nFrameType", EPT_ENUM, u"Frame Type")
        .Member<&CGLevelFrame::m_nFrameType>()
        .Enum(kFrameTypeNames, kFrameTypeValues),
    ParamRow(u"m_blVisible", EPT_BOOL, u"Visible").Member<&CGLevelFrame::m_blVisible>(),
    ParamRow(u"m_blDrawWithParent", EPT_BOOL, u"Draw with Parent")
        .Member<&CGLevelFrame::m_blDrawWithParent>(),
    ParamRow(u"m_blOnDemandLoading", EPT_BOOL, u"OnDemand Loading")
        .Member<&CGLevelFrame::m_blOnDemandLoading>(),
    ParamRow(u"m_nFlags", EPT_FLAGS, u"Flags")
        .Member<&CGLevelFrame::m_nFlags>()
        .Flags(kFrameFlagNames, kFrameFlagValues),
    ParamRow(u"m_fFadeInAlphaSpeed", EPT_FLOAT, u"FadeInAlphaSpeed")
        .Member<&CGLevelFrame::m_fFadeInAlphaSpeed>(),
    ParamRow(u"m_fFadeOutAlphaSpeed", EPT_FLOAT, u"FadeOutAlphaSpeed")
        .Member<&CGLevelFrame::m_fFadeOutAlphaSpeed>(),
    ParamRow(u"m_strLockedDialogId", EPT_STRING, u"Locked Dialog Name")
        .Member<&CGLevelFrame::m_strLockedDialogId>()
        .Editor(u"CGString_TemplateObjectName"),
    ParamRow(u"m_strLockedDialogText", EPT_STRING, u"Locked Dialog Text")
        .Member<&CGLevelFrame::m_strLockedDialogText>(),
    ParamRow(u"m_strOnCloseSetActiveFramePath", EPT_STRING, u"OnClose SetActiveFramePath")
        .Member<&CGLevelFrame::m_strOnCloseSetActiveFramePath>()
        .Editor(u"CGString_FramePath"),
    ParamRow(u"bl_OnActiveEvents", EPT_BOOL, u"Enable OnActiveEvents")
        .Get(&GetEventListSwitch<&CGLevelFrame::m_pOnAciveEvents>)
        .Set(&SetEventListSwitch<&CGLevelFrame::m_pOnAciveEvents>),
    ParamRow(u"m_pOnAciveEvents", EPT_OBJECT, u"m_pOnAciveEvents")
        .ObjectClass(1075)
        .Get(&GetEventList<&CGLevelFrame::m_pOnAciveEvents>),
    ParamRow(u"bl_OnCloseEvents", EPT_BOOL, u"Enable OnCloseEvents")
        .Get(&GetEventListSwitch<&CGLevelFrame::m_pOnCloseEvents>)
        .Set(&SetEventListSwitch<&CGLevelFrame::m_pOnCloseEvents>),
    ParamRow(u"m_pOnCloseEvents", EPT_OBJECT, u"m_pOnCloseEvents")
        .ObjectClass(1075)
        .Get(&GetEventList<&CGLevelFrame::m_pOnCloseEvents>),
    ParamRow(u"m_strAmbientSndFrameID", EPT_STRING, u"Ambient Snd File")
        .Member<&CGLevelFrame::m_strAmbientSndFrameID>(),
    ParamRow(u"str_frame_path", EPT_STRING, u"Frame Path [Read Only]").Get([](CEditParams* self, void* out) {
        // Built with a backslash, the same separator FindFrameByPath splits on, so the shown path
        // can be resolved back to this frame.
        static_cast<CGLevelFrame*>(self)->GetFullPath(*static_cast<CGString*>(out), u'\\');
    }),
    ParamSectionEnd(u"__Common properties"),
};
constinit const CGParamTable CGLevelFrame::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- Construction ----

CGLevelFrame::CGLevelFrame() = default;

// The member arrays are released by their own destructors after this body runs.
CGLevelFrame::~CGLevelFrame() {
    // The links go first, in this order, before the lists.
    m_pOnAciveEvents.Reset();
    m_pOnCloseEvents.Reset();
    m_pParent.Reset();
    m_pLogicVM.Reset();
    m_pLevel.Reset();
    m_pAmbientSndPlayer.Reset();
}

// Replaces the held list; null drops it.
void CGLevelFrame::SetOnActiveEvents(CGEventArray* events) {
    m_pOnAciveEvents.Reset(events);
}

void CGLevelFrame::SetOnCloseEvents(CGEventArray* events) {
    m_pOnCloseEvents.Reset(events);
}

// ---- Records ----

int32_t CGLevelFrame::ReportProgress(CGFile& file, LoadProgressCallback callback, void* data) {
    // A frame not yet attached to a level reports nothing and never stops the read; otherwise -1
    // from the report aborts the caller's read.
    if (!m_pLevel) return 0;
    return ReportLoadProgress(file, callback, data);
}

// Reads one frame record at the given nesting depth. On any failure it returns false and leaves
// what was read so far in place, including objects and child frames already attached.
bool CGLevelFrame::ReadFrameDataFromFile(CGFile& file, CGERenderer* renderer, CGSndManager* sound,
                                         CGLevel* level, LoadProgressCallback callback, void* data,
                                         int32_t depth) {
    // A renderer is required; the sound manager may be null.
    if (!renderer || !file.IsOpen()) {
        CoreLogFailure(u"CGLevelFrame::ReadFrameDataFromFile", u"no renderer or file not open");
        return false;
    }
    // Each child is read at depth + 1, so this bounds recursion on nested child records.
    if (depth > kMaxFrameDepth) {
        WriteLog(u"CGLevelFrame::ReadFrameDataFromFile(): frames nested deeper than %d\n", kMaxFrameDepth);
        return false;
    }
    // The reader keeps the first failure; Failed() is checked where later work depends on good
    // data.
    CGRecordReader r(file, u"CGLevelFrame::ReadFrameDataFromFile");
    // Fields are gated by the version read: a version 1 record holds only the name and the visible
    // flag, and everything else keeps its default.
    const int32_t version = r.ReadVersion(9);
    r.ReadString(m_strName);
    // Width matters: this flag and the on-demand flag are one byte, while the visible flag and the
    // event-list presence flags are four.
    if (version >= 2) m_blDrawWithParent = r.ReadBool8();
    if (version >= 3) {
        r.ReadString(m_strOnCloseSetActiveFramePath);
        m_fCloseTimer = r.ReadFloat();
    }
    if (version >= 4) {
        m_nFlags = r.ReadUInt32();
        m_fFadeInAlphaSpeed = r.ReadFloat();
        m_fFadeOutAlphaSpeed = r.ReadFloat();
    }
    if (version >= 5) {
        r.ReadString(m_strLockedDialogId);
        m_fLockDialogTimer = r.ReadFloat();
        r.ReadString(m_strLockedDialogText);
    }
    if (version >= 6) {
        // Two optional lists in a fixed order, active then close, each preceded by a 32-bit
        // presence flag; an absent list leaves the slot as it was.
        for (TRefPtr<CGEventArray>* slot : {&m_pOnAciveEvents, &m_pOnCloseEvents}) {
            if (!r.ReadBool32()) continue;
            // A failed presence read ends the loop; the failure is caught at the header check
            // below.
            if (r.Failed()) break;
            *slot = TRefPtr<CGEventArray>::Adopt(new CGEventArray());
            // A list that fails to load marks the reader failed, so the header check below returns
            // false.
            if (!(*slot)->Load(file)) {
                r.Fail(u"event array");
                break;
            }
        }
    }
    if (version >= 7) m_blOnDemandLoading = r.ReadBool8();
    if (version >= 8) {
        r.ReadString(m_strAmbientSndFrameID);
        // The player is made only for a non-empty id and a good read. The sound manager's folder
        // is entered first and the renderer's data folder afterwards, before the objects below are
        // read.
        if (r.Ok() && m_strAmbientSndFrameID.HasText()) {
            if (sound) sound->EnterSoundFolder();
            m_pAmbientSndPlayer = TRefPtr<CGAmbientSndPlayer>::Adopt(
                LoadAmbientSndPlayer(m_strAmbientSndFrameID.GetText(), sound));
            if (renderer) renderer->EnterDataFolder();
        }
    }
    if (version >= 9) {
        r.ReadString(m_strDescription);
        m_nFrameType = r.ReadInt32();
    }
    // On-demand frames start out waiting for their resources; all others start not waiting.
    m_blWaitingForLoading = m_blOnDemandLoading;
    // The visible flag closes the header in every version.
    m_blVisible = r.ReadBool32();
    if (r.Failed()) return false;

    // The level is set before objects and children are added, so ReportProgress sees it and
    // AddChildFrame passes it on to each child.
    SetLevel(level);
    // A callback answering -1 ends the read with false.
    if (level && ReportProgress(file, callback, data) == -1) return false;

    // Objects: an unknown or unregistered class id cannot be skipped and fails the frame.
    const int32_t objectCount = ReadListCount(r, kMinObjectBytes);
    if (r.Failed()) return false;
    // Reserves from the current count, so reading into a frame that already has objects appends to
    // them.
    m_arrObjects.Reserve(m_arrObjects.GetCount() + static_cast<uint32_t>(objectCount));
    for (int32_t i = 0; i < objectCount; ++i) {
        const auto object =
            TRefPtr<CGLevelObject>::Adopt(CGLevelObject::ReadObjectFromFile(file, renderer, sound, 0));
        if (!object) {
            WriteLog(u"CGLevelFrame::ReadFrameDataFromFile(%s): object %d could not be read\n",
                     m_strName.GetText(), i);
            return false;
        }
        // AddChild sets the object's frame, lowers its draw order by one and may notify listeners.
        AddChild(object);
        object->RefreshTexts();
    }

    const int32_t variableCount = ReadListCount(r, kMinVariableBytes);
    if (r.Failed()) return false;
    m_arrVariables.Reserve(m_arrVariables.GetCount() + static_cast<uint32_t>(variableCount));
    for (int32_t i = 0; i < variableCount; ++i) {
        const auto variable = TRefPtr<CGBasicLogicVariable>::Adopt(ReadLogicVariable(file));
        if (!variable) {
            WriteLog(u"CGLevelFrame::ReadFrameDataFromFile(%s): variable %d could not be read\n",
                     m_strName.GetText(), i);
            return false;
        }
        m_arrVariables.AppendRef(variable);
    }

    const int32_t predicateCount = ReadListCount(r, kMinPredicateBytes);
    if (r.Failed()) return false;
    m_arrPredicates.Reserve(m_arrPredicates.GetCount() + static_cast<uint32_t>(predicateCount));
    for (int32_t i = 0; i < predicateCount; ++i) {
        // The predicate goes into the array before its load result is checked, so a failed one is
        // still owned by the array and deleted with the rest in CleanUp.
        CGLogicPredicate* predicate = new CGLogicPredicate;
        const bool ok = predicate->Load(file);
        m_arrPredicates.AddPointer(predicate);
        if (!ok) {
            WriteLog(u"CGLevelFrame::ReadFrameDataFromFile(%s): predicate %d could not be read\n",
                     m_strName.GetText(), i);
            return false;
        }
    }
    if (level && ReportProgress(file, callback, data) == -1) return false;

    // Objects of a frame that is not on-demand are precached here, before its child frames are
    // read. On-demand frames wait for LoadIfDemanded.
    if (!m_blOnDemandLoading) LoadResources();

    const int32_t childCount = ReadListCount(r, kMinFrameBytes);
    if (r.Failed()) return false;
    m_arrChildFrames.Reserve(m_arrChildFrames.GetCount() + static_cast<uint32_t>(childCount));
    for (int32_t i = 0; i < childCount; ++i) {
        // The child is attached before it is read, so it already has its parent and the level when
        // its own progress reports run. A child that fails to read stays attached.
        const auto child = TRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
        AddChildFrame(child);
        if (!child->ReadFrameDataFromFile(file, renderer, sound, level, callback, data, depth + 1))
            return false;
    }
    // A last report follows the whole subtree.
    if (level && ReportProgress(file, callback, data) == -1) return false;
    return true;
}

namespace {
// Reports nothing and continues without a level, a callback or a positive total. The fraction is
// clamped, for example 12 units of 10 gives 1.0; only a callback answer of -1 stops the write.
bool ReportSave(CGLevel* level, LoadProgressCallback callback, void* data, int32_t units, int32_t total) {
    if (!level || !callback || total <= 0) return true;
    float f = static_cast<float>(units) / static_cast<float>(total);
    if (f > 1.0f) f = 1.0f;
    return callback(f, data) != -1;
}
} // namespace

// Always writes version 9 with every field present. unitsDone runs across the whole recursion and
// each frame adds 4 units, so a tree of 3 frames needs totalUnits 12; after the first frame's
// header the report is 2/12.
bool CGLevelFrame::WriteFrameDataToFile(CGFile& file, LoadProgressCallback callback, void* data,
                                        int32_t totalUnits, int32_t& unitsDone) {
    CGRecordWriter w(file, u"CGLevelFrame::WriteFrameDataToFile");
    if (w.Failed()) return false;
    ++unitsDone;
    w.WriteInt32(9);
    w.WriteString(m_strName);
    w.WriteBool8(m_blDrawWithParent);
    w.WriteString(m_strOnCloseSetActiveFramePath);
    w.WriteFloat(m_fCloseTimer);
    w.WriteUInt32(m_nFlags);
    w.WriteFloat(m_fFadeInAlphaSpeed);
    w.WriteFloat(m_fFadeOutAlphaSpeed);
    w.WriteString(m_strLockedDialogId);
    w.WriteFloat(m_fLockDialogTimer);
    w.WriteString(m_strLockedDialogText);
    // Same order and presence flags as the read; a list is saved only while the writer is still
    // good.
    for (CGEventArray* events : {m_pOnAciveEvents.Get(), m_pOnCloseEvents.Get()}) {
        w.WriteBool32(events != nullptr);
        if (events && w.Ok() && !events->Save(file)) w.Fail(u"event array");
    }
    // One byte here, matching the read, while the visible flag below is four bytes.
    w.WriteBool8(m_blOnDemandLoading);
    w.WriteString(m_strAmbientSndFrameID);
    w.WriteString(m_strDescription);
    w.WriteInt32(m_nFrameType);
    w.WriteBool32(m_blVisible);
    ++unitsDone;
    if (w.Failed() || !ReportSave(m_pLevel.Get(), callback, data, unitsDone, totalUnits)) return false;

    // Lists follow the header in the order the read expects: objects, variables, predicates, then
    // the child count and the children.
    WriteRecordList(w, file, m_arrObjects, u"object");
    ++unitsDone;
    if (w.Failed() || !ReportSave(m_pLevel.Get(), callback, data, unitsDone, totalUnits)) return false;

    WriteRecordList(w, file, m_arrVariables, u"variable");
    WriteRecordList(w, file, m_arrPredicates, u"predicate");
    ++unitsDone;
    if (w.Failed() || !ReportSave(m_pLevel.Get(), callback, data, unitsDone, totalUnits)) return false;

    // The count is written before the children, and the read checks it against the bytes left.
    w.WriteUInt32(m_arrChildFrames.GetCount());
    if (w.Failed()) return false;
    // Children are written depth-first, each as a full record, matching the recursive read.
    for (uint32_t i = 0; i < m_arrChildFrames.GetCount(); ++i) {
        if (!m_arrChildFrames.GetAt(i)->WriteFrameDataToFile(file, callback, data, totalUnits, unitsDone))
            return false;
    }
    return true;
}

// ---- Tree and links ----

void CGLevelFrame::SetParentFrame(CGLevelFrame* frame) {
    // A child holds its parent while the parent holds the child; CleanUp and RemoveChildFrameAt
    // clear the child's link.
    m_pParent.Reset(frame);
}

IGLevel* CGLevelFrame::GetLevel() {
    // The caller receives a new reference, or null without a level.
    return m_pLevel.NewRef();
}

// Reaches every descendant, so the whole subtree shares one level.
void CGLevelFrame::SetLevel(CGLevel* level) {
    m_pLevel.Reset(level);
    for (uint32_t i = 0; i < m_arrChildFrames.GetCount(); ++i)
        m_arrChildFrames.GetAt(i)->SetLevel(level);
}

IGLogicVM* CGLevelFrame::GetLogicVM() {
    return m_pLogicVM.NewRef();
}

// Pushed to every descendant the same way; always true.
bool CGLevelFrame::SetLogicVM(CGLogicVM* vm) {
    m_pLogicVM.Reset(vm);
    for (uint32_t i = 0; i < m_arrChildFrames.GetCount(); ++i)
        m_arrChildFrames.GetAt(i)->SetLogicVM(vm);
    return true;
}

CGLevelFrame* CGLevelFrame::GetParentFrame() {
    return m_pParent.NewRef();
}

// The same new reference as GetParentFrame, through the scene-node interface.
IGLVCAPI* CGLevelFrame::GetParent() {
    return GetParentFrame();
}

// The first backslash-separated part must equal this frame's name, and the rest is resolved in the
// children. For this frame "Root" and the path "Root\Hall\", sep is 4, the rest "Hall\" goes to
// the child "Hall", and its empty rest returns that child. A path without any backslash is
// compared whole. An unnamed frame never matches. The result is a new reference.
CGLevelFrame* CGLevelFrame::FindFrameByPath(const char16_t* path) {
    if (!path || !path[0] || !m_strName.HasText()) return nullptr;
    int32_t sep = 0;
    while (path[sep] && path[sep] != u'\\')
        ++sep;
    if (!path[sep]) {
        if (m_strName.Compare(path) != 0) return nullptr;
        return NewRef(this);
    }
    // The length is checked before the characters, so "Ro\" does not match "Root".
    if (sep != m_strName.GetLength()) return nullptr;
    for (int32_t i = 0; i < sep; ++i) {
        if (path[i] != m_strName.GetAt(i)) return nullptr;
    }
    const char16_t* rest = path + sep + 1;
    // A trailing separator ends the path here, so paths in GetFullPath's form, with every name
    // followed by the separator, resolve.
    if (!rest[0]) {
        return NewRef(this);
    }
    // The first child in list order that resolves wins, so a later sibling with the same name is
    // never found.
    for (uint32_t i = 0; i < m_arrChildFrames.GetCount(); ++i) {
        CGLevelFrame* found = m_arrChildFrames.GetAt(i)->FindFrameByPath(rest);
        if (found) return found;
    }
    return nullptr;
}

// True when this frame or any descendant carries the Objective flag.
bool CGLevelFrame::HasObjective() {
    if (m_nFlags & EGFrameFlags_Objective) return true;
    for (uint32_t i = 0; i < m_arrChildFrames.GetCount(); ++i) {
        if (m_arrChildFrames.GetAt(i)->HasObjective()) return true;
    }
    return false;
}

// Changes only the descendants, never this frame. Hub frames and LockDiscover frames are skipped,
// and the walk does not enter them, so their whole subtree keeps its flags.
void CGLevelFrame::MarkChildrenDiscovered(bool discovered) {
    for (uint32_t i = 0; i < m_arrChildFrames.GetCount(); ++i) {
        CGLevelFrame* c = m_arrChildFrames.GetAt(i);
        if (c->m_nFrameType == EGFrameType_Hub || (c->m_nFlags & EGFrameFlags_LockDiscover)) continue;
        if (discovered) {
            c->m_nFlags |= EGFrameFlags_Discovered;
        } else {
            c->m_nFlags &= ~static_cast<uint32_t>(EGFrameFlags_Discovered);
        }
        c->MarkChildrenDiscovered(discovered);
    }
}

// Starts with this frame itself; the nearest hub found going up decides the answer, and false when
// no hub lies above.
bool CGLevelFrame::IsUnderDiscoveredHub() {
    for (CGLevelFrame* f = this; f; f = f->PeekParentFrame()) {
        if (f->m_nFrameType == EGFrameType_Hub) return (f->m_nFlags & EGFrameFlags_Discovered) != 0;
    }
    return false;
}

// Counts this frame plus all descendants, so a leaf gives 1.
int32_t CGLevelFrame::CountFrames() {
    int32_t n = 1;
    for (uint32_t i = 0; i < m_arrChildFrames.GetCount(); ++i)
        n += m_arrChildFrames.GetAt(i)->CountFrames();
    return n;
}

CGLevelFrame* CGLevelFrame::GetChildFrame(int32_t index) {
    // A new reference to the child at index.
    return m_arrChildFrames.GetRefAt(static_cast<uint32_t>(index));
}

bool CGLevelFrame::AddChildFrame(CGLevelFrame* frame) {
    // Refuses null and refuses this frame or any of its ancestors, which would close a cycle.
    if (!frame || IsAncestorOrSelf(frame, this)) return false;
    if (!m_arrChildFrames.AppendRef(frame)) return false;
    // The parent and level are set only once the append has succeeded.
    frame->SetParentFrame(this);
    frame->SetLevel(m_pLevel.Get());
    return true;
}

bool CGLevelFrame::RemoveChildFrameAt(int32_t index) {
    CGLevelFrame* f = m_arrChildFrames.GetAt(static_cast<uint32_t>(index));
    if (!f) return false;
    // The child's parent link is cleared only when it points to this frame.
    if (f->PeekParentFrame() == this) f->m_pParent.Reset();
    return m_arrChildFrames.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGLevelFrame::RemoveChildFrame(CGLevelFrame* frame) {
    // IndexOfChildFrame gives -1 for a frame that is not listed, so that case returns false.
    const int32_t i = IndexOfChildFrame(frame);
    return i >= 0 && RemoveChildFrameAt(i);
}

int32_t CGLevelFrame::IndexOfChildFrame(CGLevelFrame* frame) {
    return IndexOfRef(m_arrChildFrames, frame);
}

// Swapping changes which same-named sibling FindFrameByPath finds first and the order of every
// walk.
bool CGLevelFrame::SwapChildFrames(int32_t i, int32_t j) {
    return m_arrChildFrames.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

// Acts on the first variable named name, whatever its value. Not ignores value, and an unknown op
// leaves the variable unchanged; true means only that the variable was found.
bool CGLevelFrame::ApplyLogicVariableOp(const char16_t* name, int32_t op, bool value) {
    const auto v = TRefPtr<CGBasicLogicVariable>::Adopt(FindLogicVariable(name));
    if (!v) return false;
    switch (op) {
        case LVOP_Set:
            v->SetValue(value);
            break;
        case LVOP_Or:
            v->Or(value);
            break;
        case LVOP_And:
            v->And(value);
            break;
        case LVOP_Xor:
            v->Xor(value);
            break;
        case LVOP_Not:
            v->Invert();
            break;
        default:
            break;
    }
    return true;
}

// ---- Objects, variables, predicates ----

// The first variable named name whose value is one of those `values` allows (bit 0: false,
// bit 1: true), with a new reference.
CGBasicLogicVariable* CGLevelFrame::FindVariableWithValue(const char16_t* name, uint32_t values) {
    // A null or empty name returns null without touching the index.
    if (!name || !name[0]) return nullptr;
    // The index is refreshed on every call, so variables added since the last look-up are found.
    UpdateVariableIndex();
    return NewRef(PeekPreparedVariable(CGHashedName(name), values));
}

void CGLevelFrame::UpdateVariableIndex() {
    DI20::UpdateVariableIndex(m_idxVariables, m_arrVariables);
}

// Brings both the object index and the variable index up to date.
void CGLevelFrame::PrepareLookups() {
    UpdateChildIndex(m_idxObjects, m_arrObjects);
    UpdateVariableIndex();
}

CGBasicLogicVariable* CGLevelFrame::FindLogicVariable(const char16_t* name) {
    // 3 sets both bits, so a variable of either value matches.
    return FindVariableWithValue(name, 3);
}

CGBasicLogicVariable* CGLevelFrame::FindTrueLogicVariable(const char16_t* name) {
    // Bit 1 only: just a variable that is currently true.
    return FindVariableWithValue(name, 2);
}

CGBasicLogicVariable* CGLevelFrame::FindFalseLogicVariable(const char16_t* name) {
    // Bit 0 only: just a variable that is currently false.
    return FindVariableWithValue(name, 1);
}

// A linear search that returns the first predicate of that name without a new reference; an empty
// name never matches.
CGLogicPredicate* CGLevelFrame::FindPredicate(const char16_t* name) {
    for (uint32_t i = 0; i < m_arrPredicates.GetCount(); ++i) {
        if (NameEquals(m_arrPredicates.GetAt(i)->m_strName, name)) return m_arrPredicates.GetAt(i);
    }
    return nullptr;
}

// The array takes the predicate itself, and CleanUp deletes it with DeleteAll.
bool CGLevelFrame::AddPredicate(CGLogicPredicate* predicate) {
    return m_arrPredicates.AddPointer(predicate);
}

// Duplicates are not checked; look-ups by name return the first match.
bool CGLevelFrame::AddLogicVariable(CGBasicLogicVariable* variable) {
    return m_arrVariables.AppendRef(variable);
}

// Sorts by real Z in the chosen direction, then sorts each container's children and every child
// frame the same way.
void CGLevelFrame::SortObjects(bool ascending) {
    SortObjectList(m_arrObjects, ascending ? &CompareObjectsByRealZ : &CompareObjectsByRealZReverse);
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* o = m_arrObjects.GetAt(i);
        if (o->IsContainer()) o->SortChildren(ascending);
    }
    for (uint32_t i = 0; i < m_arrChildFrames.GetCount(); ++i)
        m_arrChildFrames.GetAt(i)->SortObjects(ascending);
}

// Adding an already-listed listener succeeds without a second entry, so each listener is told
// once; null is refused.
bool CGLevelFrame::AddListener(IGCmdListener* listener) {
    if (!listener) return false;
    for (uint32_t i = 0; i < m_arrListeners.GetCount(); ++i) {
        if (m_arrListeners.GetAt(i) == listener) return true;
    }
    return m_arrListeners.Add(listener);
}

// Removes the first matching entry; false when the listener is not listed.
bool CGLevelFrame::RemoveListener(IGCmdListener* listener) {
    for (uint32_t i = 0; i < m_arrListeners.GetCount(); ++i) {
        if (m_arrListeners.GetAt(i) == listener) return m_arrListeners.EraseAt(i);
    }
    return false;
}

void CGLevelFrame::NotifyListeners(int32_t code, void* argument) {
    // A listener may remove itself or another one while it is told: the walk runs over a copy and
    // skips whoever is no longer listed.
    const uint32_t n = m_arrListeners.GetCount();
    if (n == 0) return;
    // Holds this frame for the walk, in case a listener drops the last other reference to it.
    TRefPtr<CGLevelFrame> keep(this);
    // Works on a copy, since listeners may change m_arrListeners during OnCmd.
    std::vector<IGCmdListener*> listeners(m_arrListeners.GetData(), m_arrListeners.GetData() + n);
    for (IGCmdListener* l : listeners) {
        if (!l) continue;
        bool listed = false;
        for (uint32_t i = 0; i < m_arrListeners.GetCount() && !listed; ++i)
            listed = m_arrListeners.GetAt(i) == l;
        if (listed) l->OnCmd(code, argument);
    }
}

// ---- Passed to the level ----

CGERenderer* CGLevelFrame::GetRenderer() {
    // The level's renderer with a new reference.
    return m_pLevel ? NewRef(m_pLevel->PeekRenderer()) : nullptr;
}

CGSndManager* CGLevelFrame::GetSoundManager() {
    return m_pLevel ? m_pLevel->GetSoundManager() : nullptr;
}

const char16_t* CGLevelFrame::GetLocString(const char16_t* id) {
    // Without a level the key itself is returned as the text.
    return m_pLevel ? m_pLevel->GetLocString(id) : id;
}

CGImgFontR* CGLevelFrame::GetFont(const char16_t* name) {
    return m_pLevel ? m_pLevel->GetFont(name) : nullptr;
}

void CGLevelFrame::SetMouseCursor(const char16_t* name) {
    if (m_pLevel) m_pLevel->SetMouseCursor(name);
}

bool CGLevelFrame::GetMousePos(CGVec2& out) {
    // Reports the origin and false without a level.
    if (!m_pLevel) {
        out = CGVec2{};
        return false;
    }
    return m_pLevel->GetMousePos(out);
}

void CGLevelFrame::SetDefaultTextHint(const char16_t* key) {
    if (m_pLevel) m_pLevel->SetDefaultTextHint(key);
}

const char16_t* CGLevelFrame::GetCurrentTextHint() {
    return m_pLevel ? m_pLevel->GetCurrentTextHint() : nullptr;
}

// False without a level; otherwise the level decides.
bool CGLevelFrame::SetSysCommand(CGSysCommand* command) {
    return m_pLevel && m_pLevel->SetSysCommand(command);
}

bool CGLevelFrame::AddSysCommandEvents(CGSysCommand* command) {
    return m_pLevel && m_pLevel->AddSysCommandEvents(command);
}

bool CGLevelFrame::DeleteSysCommand(const char16_t* id) {
    return m_pLevel && m_pLevel->DeleteSysCommand(id);
}

// ---- Work over the tree ----

void CGLevelFrame::ForEachObjectInTree(void (CGLevelObject::*op)()) {
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i)
        (m_arrObjects.GetAt(i)->*op)();
    for (uint32_t i = 0; i < m_arrChildFrames.GetCount(); ++i)
        m_arrChildFrames.GetAt(i)->ForEachObjectInTree(op);
}

void CGLevelFrame::StartObjects() {
    ForEachObjectInTree(&CGLevelObject::Start);
}

void CGLevelFrame::PauseObjects() {
    ForEachObjectInTree(&CGLevelObject::Pause);
}

void CGLevelFrame::ResumeObjects() {
    ForEachObjectInTree(&CGLevelObject::Resume);
}

void CGLevelFrame::RefreshTexts() {
    ForEachObjectInTree(&CGLevelObject::RefreshTexts);
}

// An on-demand frame's objects are skipped here and get their resources through LoadIfDemanded;
// its child frames are still visited.
void CGLevelFrame::OnCreateResources(CGERenderer* renderer, int32_t kind) {
    if (!m_blOnDemandLoading) {
        for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i)
            m_arrObjects.GetAt(i)->OnRecreateResources(renderer, kind);
    }
    for (uint32_t i = 0; i < m_arrChildFrames.GetCount(); ++i)
        m_arrChildFrames.GetAt(i)->OnCreateResources(renderer, kind);
}

void CGLevelFrame::OnReleaseResources(CGERenderer* renderer, int32_t kind) {
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i)
        m_arrObjects.GetAt(i)->OnFreeResources(renderer, kind);
    // An on-demand frame goes back to waiting, so the next LoadIfDemanded loads it again.
    if (m_blOnDemandLoading) m_blWaitingForLoading = true;
    for (uint32_t i = 0; i < m_arrChildFrames.GetCount(); ++i)
        m_arrChildFrames.GetAt(i)->OnReleaseResources(renderer, kind);
}

// The wait is cleared first. Without a level, objects are precached with a null renderer and a
// null sound manager.
void CGLevelFrame::LoadResources() {
    m_blWaitingForLoading = false;
    CGERenderer* renderer = m_pLevel ? m_pLevel->PeekRenderer() : nullptr;
    if (renderer) renderer->EnterDataFolder();
    CGSndManager* sound = m_pLevel ? m_pLevel->PeekSoundManager() : nullptr;
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i)
        m_arrObjects.GetAt(i)->PrecacheResources(renderer, sound);
}

// Loads only an on-demand frame that is still waiting, so repeated calls load it once.
void CGLevelFrame::LoadIfDemanded() {
    if (m_blOnDemandLoading && m_blWaitingForLoading) LoadResources();
}

// Links and the ambient player go first, then objects, logic, children, the level and finally
// listeners. callback runs after the links, after each object, after the logic lists, and then
// inside each child's CleanUp.
void CGLevelFrame::CleanUp(void (*callback)(void* data), void* data) {
    m_pOnAciveEvents.Reset();
    m_pOnCloseEvents.Reset();
    m_pParent.Reset();
    m_pLogicVM.Reset();
    m_strAmbientSndFrameID.Empty();
    m_pAmbientSndPlayer.Reset();
    if (callback) callback(data);
    m_blVisible = false;
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* o = m_arrObjects.GetAt(i);
        o->CleanUp();
        // References beyond this frame's own: an object with a count of 3 logs 2, naming the
        // holders that still keep it alive.
        const int32_t others = o->GetRefCount() - 1;
        if (others > 0) {
            WriteLog(u"CGLevelFrame::CleanUp(%s) [%s].%s, n_refs = %d \n", m_strName.GetText(),
                     CGLevelObject::GetObjectTypeName(o->GetCLSID()), o->GetID(), others);
        }
        if (callback) callback(data);
    }
    m_arrObjects.ReleaseAll();
    m_strOnCloseSetActiveFramePath.Empty();
    // -1 marks the close timer as unset.
    m_fCloseTimer = -1.0f;
    m_arrPredicates.DeleteAll();
    m_arrVariables.ReleaseAll();
    if (callback) callback(data);
    for (uint32_t i = 0; i < m_arrChildFrames.GetCount(); ++i)
        m_arrChildFrames.GetAt(i)->CleanUp(callback, data);
    m_arrChildFrames.ReleaseAll();
    m_pLevel.Reset();
    m_arrListeners.FreeBuffer();
}

// ---- The scene-node interface ----

bool CGLevelFrame::GetOutputVarNames(CGStringArray& names) {
    (void)names;
    // Always false, and names is left untouched.
    return false;
}

CGLevelObject* CGLevelFrame::GetChild(int32_t index) {
    // A new reference to the object at index.
    return m_arrObjects.GetRefAt(static_cast<uint32_t>(index));
}

// Each add, insert or removal tells the listeners with code 0 and a null argument while
// m_blNotifyListeners is set.
bool CGLevelFrame::AddChild(CGLevelObject* child) {
    if (!child) return false;
    child->SetFrame(this);
    if (!m_arrObjects.AppendRef(child)) return false;
    // A draw order of -1 is kept; any other value is lowered by one, so 200 becomes 199.
    if (child->m_nDrawOrder != -1) --child->m_nDrawOrder;
    if (m_blNotifyListeners) NotifyListeners(0, nullptr);
    return true;
}

bool CGLevelFrame::InsertChild(int32_t index, CGLevelObject* child) {
    // A negative index is refused. The draw order is derived from the slot unless it is -1: index
    // 3 gives 299.
    if (!child || index < 0) return false;
    child->SetFrame(this);
    if (!m_arrObjects.InsertAt(static_cast<uint32_t>(index), child)) return false;
    if (child->m_nDrawOrder != -1) child->m_nDrawOrder = index * 100 - 1;
    if (m_blNotifyListeners) NotifyListeners(0, nullptr);
    return true;
}

bool CGLevelFrame::RemoveChildAt(int32_t index) {
    CGLevelObject* o = m_arrObjects.GetAt(static_cast<uint32_t>(index));
    if (!o) return false;
    // The object's frame is cleared while this frame still holds it.
    o->SetFrame(nullptr);
    m_arrObjects.RemoveRefAt(static_cast<uint32_t>(index));
    if (m_blNotifyListeners) NotifyListeners(0, nullptr);
    return true;
}

bool CGLevelFrame::RemoveChild(CGLevelObject* child) {
    const int32_t i = IndexOfChild(child);
    return i >= 0 && RemoveChildAt(i);
}

// The draw-order values stay with the slots. With a in slot 0 at order 99 and b in slot 1 at 199,
// b ends in slot 0 with 99 and a in slot 1 with 199.
bool CGLevelFrame::SwapChildren(int32_t i, int32_t j) {
    CGLevelObject* a = m_arrObjects.GetAt(static_cast<uint32_t>(i));
    CGLevelObject* b = m_arrObjects.GetAt(static_cast<uint32_t>(j));
    if (!a || !b) return false;
    const int32_t order = a->m_nDrawOrder;
    a->m_nDrawOrder = b->m_nDrawOrder;
    b->m_nDrawOrder = order;
    return m_arrObjects.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

int32_t CGLevelFrame::IndexOfChild(CGLevelObject* child) {
    return IndexOfRef(m_arrObjects, child);
}

// A frame always sits at the origin.
void CGLevelFrame::GetWorldPos(CGVec3& out) {
    out = CGVec3{};
}

// A frame always has the identity transform.
void CGLevelFrame::GetWorldTransform(CGMatrix& out) {
    out = kIdentityMatrix;
}

// Each top-level object searches its own subtree, and the first hit in list order is returned.
CGLevelObject* CGLevelFrame::FindObjectByPath(const char16_t* path) {
    if (!path || !path[0]) return nullptr;
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* found = m_arrObjects.GetAt(i)->FindObjectByPath(path);
        if (found) return found;
    }
    return nullptr;
}

// An object matches when all required bits are set and none of the excluded bits are; 0 leaves
// that side unconstrained.
CGLevelObject* CGLevelFrame::FindChildWithFlagsExcept(const char16_t* name, uint32_t required,
                                                      uint32_t excluded) {
    return FindIndexedChild(m_idxObjects, m_arrObjects, name, required, excluded);
}

CGLevelObject* CGLevelFrame::FindChildWithFlags(const char16_t* name, uint32_t required) {
    return FindChildWithFlagsExcept(name, required, 0);
}

CGLevelObject* CGLevelFrame::FindChild(const char16_t* name) {
    return FindChildWithFlagsExcept(name, 0, 0);
}

// Among hit objects with all required flags, the smallest depth wins; ties keep the earlier object
// because the test is strict. The result is a new reference, or null.
CGLevelObject* CGLevelFrame::PickChildAt(float x, float y, uint32_t required) {
    CGLevelObject* best = nullptr;
    float bestDepth = 0.0f;
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* o = m_arrObjects.GetAt(i);
        if ((o->m_nFlags & required) != required) continue;
        float depth = 0.0f;
        if (!o->HitTest(x, y, &depth)) continue;
        if (!best || depth < bestDepth) {
            best = o;
            bestDepth = depth;
        }
    }
    return NewRef(best);
}

namespace {
// Sorts the whole list, including entries the caller had put there before.
void SortByZ(TRefArray<CGLevelObject>& list) {
    SortObjectList(list, &CompareObjectsByZ);
}
} // namespace

// Appends to list without clearing it and passes over skip, then sorts everything by Z; the count
// returned includes earlier entries.
int32_t CGLevelFrame::CollectChildrenAt(TRefArray<CGLevelObject>& list, float x, float y, uint32_t required,
                                        const CGLevelObject* skip) {
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* o = m_arrObjects.GetAt(i);
        if (o == skip || (o->m_nFlags & required) != required) continue;
        if (o->HitTest(x, y, nullptr)) list.AppendRef(o);
    }
    SortByZ(list);
    return static_cast<int32_t>(list.GetCount());
}

// required 0 takes every object.
int32_t CGLevelFrame::CollectChildren(TRefArray<CGLevelObject>& list, uint32_t required) {
    for (uint32_t i = 0; i < m_arrObjects.GetCount(); ++i) {
        CGLevelObject* o = m_arrObjects.GetAt(i);
        if ((o->m_nFlags & required) == required) list.AppendRef(o);
    }
    SortByZ(list);
    return static_cast<int32_t>(list.GetCount());
}

// Names run from the root down, each followed by the separator, giving for example "Root\Hall\"
// with a trailing separator. Always true.
bool CGLevelFrame::GetFullPath(CGString& out, char16_t separator) {
    out.Empty();
    out.Reserve(256);
    VisitFrameChainFromRoot(this, [&](CGLevelFrame* frame, bool) {
        out.Append(frame->m_strName);
        out.AppendChar(separator);
    });
    return true;
}

// Alpha applies only while a fade state is set; otherwise the frame is fully opaque.
float CGLevelFrame::GetAlpha() {
    return m_nFadeState != 0 ? m_fAlpha : 1.0f;
}

// ---- Free functions and walkers ----

int32_t CountVisibleObjectsOfCategory(IGLVCAPI* node, int32_t category) {
    // Counts only direct children that are drawable and in the category. For category 0, text
    // strings are left out.
    if (!node) return 0;
    int32_t n = 0;
    const int32_t count = node->GetChildCount();
    for (int32_t i = 0; i < count; ++i) {
        const auto o = TRefPtr<CGLevelObject>::Adopt(node->GetChild(i));
        if (o && o->IsDrawable() && o->m_nInventoryCategory == category &&
            !(category == 0 && o->GetCLSID() == EGLevObjCLSID_TextString)) {
            ++n;
        }
    }
    return n;
}

// Next returns this frame first, then each parent in turn up to the root, then null.
void CGFrameUpIterator::Init(CGLevelFrame* frame) {
    m_pFrame.Reset(frame);
}

CGLevelFrame* CGFrameUpIterator::Next() {
    CGLevelFrame* f = m_pFrame.Detach(); // the held reference moves to the caller
    // Each step holds the parent through GetParentFrame's new reference; the walk ends when a
    // frame has no parent.
    if (f) m_pFrame = TRefPtr<CGLevelFrame>::Adopt(f->GetParentFrame());
    return f;
}

void CGFrameUpIterator::Release() {
    m_pFrame = nullptr;
}

// A breadth-first snapshot in which the array is also the queue, since the loop bound is read
// again as children are appended. A root with children A and B, where A has A1, gives root, A, B,
// A1. Frames added afterwards are not seen.
void CGFrameTreeIterator::Init(CGLevelFrame* start) {
    // Drops any earlier snapshot and restarts the position.
    Release();
    if (!start) return;
    m_arrFrames.AppendRef(start);
    for (uint32_t i = 0; i < m_arrFrames.GetCount(); ++i) {
        CGLevelFrame* f = m_arrFrames.GetAt(i);
        for (int32_t c = 0; c < f->GetChildFrameCount(); ++c) {
            m_arrFrames.AppendRef(f->PeekChildFrames().GetAt(static_cast<uint32_t>(c)));
        }
    }
}

CGLevelFrame* CGFrameTreeIterator::Next() {
    // Each frame comes back with a new reference; null once the snapshot is used up.
    if (m_nNext >= m_arrFrames.GetCount()) return nullptr;
    return m_arrFrames.GetRefAt(m_nNext++);
}

void CGFrameTreeIterator::Release() {
    m_arrFrames.ReleaseItems();
    m_nNext = 0;
}

} // namespace DI20
