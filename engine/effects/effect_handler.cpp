/*
 * Keeps the events and rules an effect runs when one of its handlers is called, and reads, writes,
 * copies and runs them. CGEffectEventArray holds reference-counted events and answers the editor's
 * array queries for the name m_arrEvents, passing every other name to CEditParams.
 * CGEffectEventHandler owns one such array plus its own logic variables and rules. Its Exec
 * applies the mask bits in a fixed order: own variable, parent variable, events, parent handler,
 * rules. Save and Load share one field order ending with the logic lists, and one static depth
 * counter bounds the nesting of Exec across all handlers.
 */
#include "engine/effects/effect_handler.h"

#include "engine/core/engine_log.h"
#include "engine/core/nesting_scope.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/effects/effect.h"
#include "engine/effects/effect_event.h"
#include "engine/effects/effect_snapshot.h"

namespace DI20 {

namespace {

// The one array name the event-array overrides answer for; every other name falls through to the
// CEditParams base.
constexpr const char16_t* kEventsName = u"m_arrEvents";
// Indexed by kind id, so GetArrayKindID returns the index itself; the literal 3 in the kind
// methods must stay equal to this length.
constexpr const char16_t* kEventKindNames[] = {u"CmdEvent", u"CloneEffectEvent", u"SoundEvent"};

// Handler runs nest through "ExecHandler" events and ExecParentProc; a run deeper than this is
// refused (with one log line until the outermost run returns), so a handler that runs itself
// cannot exhaust the stack.
constexpr int32_t kMaxHandlerDepth = 32;

// Parallel to kMaskValues: the name at index i labels the bit at index i in the editor's flag
// list.
constexpr const char16_t* kMaskNames[] = {u"SendEvents", u"SetParentVar", u"SetVar", u"ExecProc",
                                          u"ExecParentProc"};
constexpr uint32_t kMaskValues[] = {EHM_SEND_EVENTS, EHM_SET_PARENT_VAR, EHM_SET_VAR, EHM_EXEC_PROC,
                                    EHM_EXEC_PARENT_PROC};
// Parallel to kExecTypeValues; 0 and 1 are the only types RunEffectRules acts on.
constexpr const char16_t* kExecTypeNames[] = {u"Only First proc", u"All proc"};
constexpr int32_t kExecTypeValues[] = {0, 1};

} // namespace

// ---- event arrays ----

constinit const CGParamRow CGEffectEventArray::s_paramRows[] = {
    ParamRow(u"m_arrEvents", EPT_ARRAY, u"Events").ObjectClass(EPT_OBJECT),
};
constinit const CGParamTable CGEffectEventArray::s_paramTable = ParamTable(s_paramRows, nullptr);

int32_t CGEffectEventArray::GetArrayElementType(const char16_t* name) {
    return ParamNamesEqual(name, kEventsName) ? EPT_OBJECT : CEditParams::GetArrayElementType(name);
}

int32_t CGEffectEventArray::GetArraySize(const char16_t* name) {
    return ParamNamesEqual(name, kEventsName) ? GetCount() : CEditParams::GetArraySize(name);
}

bool CGEffectEventArray::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!ParamNamesEqual(name, kEventsName)) return CEditParams::GetArrayElement(name, index, value);
    // An index out of range returns false before PeekAt, which casts it to unsigned.
    if (index < 0 || index >= GetCount()) return false;
    value.SetObject(PeekAt(index));
    value.m_nType = EPT_OBJECT;
    return true;
}

bool CGEffectEventArray::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kEventsName)) return CEditParams::RemoveArrayElement(name, index);
    // A negative index is refused here because the cast would turn -1 into 4294967295; indexes
    // past the end are left to RemoveRefAt.
    return index >= 0 && m_arrEvents.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGEffectEventArray::ClearArray(const char16_t* name) {
    if (!ParamNamesEqual(name, kEventsName)) return CEditParams::ClearArray(name);
    m_arrEvents.ReleaseItems();
    return true;
}

bool CGEffectEventArray::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!ParamNamesEqual(name, kEventsName)) return CEditParams::SwapArrayElements(name, i, j);
    // Both indexes are checked for sign before the unsigned cast, as in RemoveArrayElement.
    return i >= 0 && j >= 0 && m_arrEvents.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

int32_t CGEffectEventArray::GetArrayKindCount(const char16_t* name) {
    // Three kinds, one per entry of kEventKindNames.
    return ParamNamesEqual(name, kEventsName) ? 3 : CEditParams::GetArrayKindCount(name);
}

int32_t CGEffectEventArray::GetArrayKindID(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kEventsName)) return CEditParams::GetArrayKindID(name, index);
    return (index >= 0 && index < 3) ? index : -1;
}

const char16_t* CGEffectEventArray::GetArrayKindName(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kEventsName)) return CEditParams::GetArrayKindName(name, index);
    return (index >= 0 && index < 3) ? kEventKindNames[index] : nullptr;
}

int32_t CGEffectEventArray::AddArrayElementOfKind(const char16_t* name, int32_t classId) {
    if (!ParamNamesEqual(name, kEventsName)) return CEditParams::AddArrayElementOfKind(name, classId);
    // Adopt takes the reference the factory returns and Add takes one of its own, so once event
    // leaves scope the array holds the only one; an unknown class id or a failed append gives -1,
    // otherwise the new last index.
    TRefPtr<CGEffectEvent> event = TRefPtr<CGEffectEvent>::Adopt(CreateEffectEvent(classId));
    if (!event || !Add(event.Get())) return -1;
    return GetCount() - 1;
}

bool CGEffectEventArray::Add(CGEffectEvent* event) {
    return m_arrEvents.AppendRef(event);
}

bool CGEffectEventArray::CopyFrom(CGEffectEventArray* target, CGEffectEventArray* source) {
    if (!target || !source) return false;
    // The target is emptied before the source is read; with one array passed as both, the loop
    // then finds no events. A null clone is skipped and the result is still true, leaving the
    // target shorter than the source.
    target->m_arrEvents.ReleaseItems();
    for (int32_t i = 0; i < source->GetCount(); ++i) {
        TRefPtr<CGEffectEvent> copy = TRefPtr<CGEffectEvent>::Adopt(source->PeekAt(i)->Clone());
        if (copy) target->Add(copy.Get());
    }
    return true;
}

bool CGEffectEventArray::Load(CGFile& file, CGEffectEventArray* array) {
    if (!array) return false;
    CGRecordReader r(file, u"CGEffectEventArray::Load");
    // The version word is read and not checked.
    r.ReadInt32(); // version
    const int32_t count = r.ReadCount(4);
    // Events are appended to what the array already holds; the loop stops once the reader fails,
    // and a null event returns false with the events read so far kept.
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        TRefPtr<CGEffectEvent> event = TRefPtr<CGEffectEvent>::Adopt(ReadEffectEvent(file));
        if (!event) return false;
        array->Add(event.Get());
    }
    return r.Ok();
}

bool CGEffectEventArray::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGEffectEventArray::Save");
    // Version word, read back and skipped by Load.
    w.WriteUInt32(1);
    WriteRecordList(w, file, m_arrEvents, u"event");
    return w.Ok();
}

bool SendEffectEvents(CGEffect* effect, CGEffectEventArray* array, CGEffectEventContext* argument) {
    if (!effect || !array) return false;
    // The hold keeps the array alive while its events run, and the snapshot of references lets an
    // event change the array without shifting this loop.
    TRefPtr<CGEffectEventArray> hold(array);
    std::vector<TRefPtr<CGEffectEvent>> events;
    for (int32_t i = 0; i < array->GetCount(); ++i)
        events.emplace_back(array->PeekAt(i));
    bool result = false;
    for (const TRefPtr<CGEffectEvent>& event : events)
        result = effect->ProcessEvent(event.Get(), argument) || result;
    return result;
}

// ---- logic lists ----

bool ReadLogicLists(CGFile& file, CGEffectLogicVarArray& vars, CGEffectLogicProcArray& rules,
                    const char16_t* method) {
    CGRecordReader r(file, method);
    // Variables come before rules, the order SaveLogicLists writes; both lists are appended to,
    // not replaced.
    const int32_t varCount = r.ReadCount(4);
    for (int32_t i = 0; i < varCount && r.Ok(); ++i) {
        TRefPtr<CGBasicEffectLogicVariable> var =
            TRefPtr<CGBasicEffectLogicVariable>::Adopt(ReadEffectLogicVariable(file));
        if (!var) return false;
        vars.AppendRef(var.Get());
    }
    const int32_t ruleCount = r.ReadCount(4);
    for (int32_t i = 0; i < ruleCount && r.Ok(); ++i) {
        CGEffectLogicProc* rule = ReadEffectLogicPredicate(file);
        if (!rule) return false;
        // The rule array takes ownership of the raw pointer only when AddPointer succeeds;
        // otherwise it is deleted here.
        if (!rules.AddPointer(rule)) delete rule;
    }
    return r.Ok();
}

bool SaveLogicLists(CGFile& file, CGEffectLogicVarArray& vars, CGEffectLogicProcArray& rules) {
    CGRecordWriter w(file, u"SaveLogicLists");
    WriteRecordList(w, file, vars, u"variable");
    WriteRecordList(w, file, rules, u"rule");
    return w.Ok();
}

void CloneLogicLists(CGEffectLogicVarArray& varsTo, CGEffectLogicProcArray& rulesTo,
                     CGEffectLogicVarArray& varsFrom, CGEffectLogicProcArray& rulesFrom) {
    // Clones are appended to the target lists without clearing them, and a clone that comes back
    // null is skipped.
    for (uint32_t i = 0; i < varsFrom.GetCount(); ++i) {
        TRefPtr<CGBasicEffectLogicVariable> var =
            TRefPtr<CGBasicEffectLogicVariable>::Adopt(varsFrom.GetAt(i)->Clone());
        if (var) varsTo.AppendRef(var.Get());
    }
    for (uint32_t i = 0; i < rulesFrom.GetCount(); ++i) {
        CGEffectLogicProc* rule = rulesFrom.GetAt(i)->Clone();
        if (rule && !rulesTo.AddPointer(rule)) delete rule;
    }
}

void RunEffectRules(CGEffectLogicProcArray& rules, int32_t execType, CGEffect* effect,
                    CGEffectLogicVarArray* localVars, CGEffectEventContext* sender, ExtVarCallback callback,
                    void* context) {
    // Any other execution type runs no rule.
    if (execType != 0 && execType != 1) return;
    for (uint32_t i = 0; i < rules.GetCount(); ++i) {
        const bool fired = rules.GetAt(i)->Execute(effect, localVars, sender, callback, context);
        // With type 0 and rules A false, B true, C: A and B run and C never does; type 1 runs all
        // three.
        if (fired && execType == 0) return;
    }
}

// ---- handlers ----

constinit const CGParamRow CGEffectEventHandler::s_paramRows[] = {
    ParamSection(u"Handler properties"),
    ParamRow(u"m_strHandlerID", EPT_STRING, u"HandlerID")
        .Member<&CGEffectEventHandler::m_strHandlerID>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // The edit goes through SetID rather than the member, so an override of SetID sees
            // values set in the editor.
            static_cast<CGEffectEventHandler*>(self)->SetID(static_cast<const CGString*>(value)->GetText());
            return true;
        }),
    ParamRow(u"m_nFieldMask", EPT_FLAGS, u"Mask")
        .Member<&CGEffectEventHandler::m_nFieldMask>()
        .Flags(kMaskNames, kMaskValues),
    ParamRow(u"m_strVarName", EPT_STRING, u"Var").Member<&CGEffectEventHandler::m_strVarName>(),
    ParamRow(u"m_strToParentVarName", EPT_STRING, u"Parent Var")
        .Member<&CGEffectEventHandler::m_strToParentVarName>(),
    ParamRow(u"m_strParentProcName", EPT_STRING, u"Parent HandlerID")
        .Member<&CGEffectEventHandler::m_strParentProcName>(),
    ParamRow(u"m_pArrEvents", EPT_OBJECT, u"Events").ReadOnly().Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<CGEffectEventHandler*>(self)->m_pArrEvents;
    }),
    ParamRow(u"m_nExecType", EPT_ENUM, u"Execution Type")
        .Member<&CGEffectEventHandler::m_nExecType>()
        .Enum(kExecTypeNames, kExecTypeValues),
    ParamSectionEnd(u"__Handler properties"),
};
constinit const CGParamTable CGEffectEventHandler::s_paramTable = ParamTable(s_paramRows, nullptr);

CGEffectEventHandler::CGEffectEventHandler() {
    // A new handler starts with the ID prefix hdl_ and an empty event array of its own, so Clone
    // and Exec find an array until Clear drops it.
    m_strHandlerID.Assign(u"hdl_");
    m_pArrEvents = TRefPtr<CGEffectEventArray>::Adopt(new CGEffectEventArray);
    m_arrLogicVars.SetGrowStep(8);
    m_arrPredicates.SetGrowStep(8);
}

CGEffectEventHandler::~CGEffectEventHandler() = default;

void CGEffectEventHandler::Clear() {
    m_strHandlerID.Empty();
    m_nFieldMask = 0;
    // The events are released before the pointer goes, so any other holder of this array sees it
    // empty; PeekEvents then returns null and Save writes the no-events flag. The execution type
    // and handler class keep their values.
    if (m_pArrEvents) m_pArrEvents->ReleaseAll();
    m_pArrEvents = nullptr;
    m_strVarName.Empty();
    m_strToParentVarName.Empty();
    m_strParentProcName.Empty();
    m_arrLogicVars.ReleaseAll();
    // Rules are owned raw pointers and are deleted; variables are reference-counted and only
    // released.
    m_arrPredicates.DeleteAll();
}

CGEffectEventHandler* CGEffectEventHandler::Clone() {
    CGEffectEventHandler* copy = new CGEffectEventHandler;
    copy->m_nHandlerClass = m_nHandlerClass;
    copy->m_nFieldMask = m_nFieldMask;
    copy->m_strHandlerID.Assign(m_strHandlerID);
    // The copy's ID gains a suffix, so hdl_fire becomes hdl_fire_clone.
    copy->m_strHandlerID.Append(u"_clone");
    copy->m_strVarName.Assign(m_strVarName);
    copy->m_strToParentVarName.Assign(m_strToParentVarName);
    copy->m_strParentProcName.Assign(m_strParentProcName);
    if (m_pArrEvents) {
        // The copy's own array, made by its constructor, receives clones of the events; when this
        // handler has no array the copy drops its own so both agree.
        CGEffectEventArray::CopyFrom(copy->m_pArrEvents, m_pArrEvents);
    } else {
        copy->m_pArrEvents = nullptr;
    }
    copy->m_nExecType = m_nExecType;
    CloneLogicLists(copy->m_arrLogicVars, copy->m_arrPredicates, m_arrLogicVars, m_arrPredicates);
    return copy;
}

bool CGEffectEventHandler::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGEffectEventHandler::Save");
    // A class word of 0 and version 1, both read and skipped by Load; every field after them must
    // keep the order Load reads.
    w.WriteUInt32(0);
    w.WriteUInt32(1);
    w.WriteUInt32(m_nFieldMask);
    w.WriteString(m_strHandlerID);
    w.WriteString(m_strVarName);
    w.WriteString(m_strToParentVarName);
    w.WriteString(m_strParentProcName);
    w.WriteBool32(m_pArrEvents != nullptr);
    // The event array is written only when present, behind the flag Load reads to know whether one
    // follows.
    if (!w.Ok() || (m_pArrEvents && !m_pArrEvents->Save(file))) return false;
    w.WriteInt32(m_nExecType);
    return w.Ok() && SaveLogicLists(file, m_arrLogicVars, m_arrPredicates);
}

bool CGEffectEventHandler::Load(CGFile& file) {
    CGRecordReader r(file, u"CGEffectEventHandler::Load");
    // The mask, strings and execution type are read into their members, but events and logic lists
    // are appended to those already held, so loading into a handler that holds some adds to them.
    r.ReadInt32(); // class word
    r.ReadInt32(); // version
    m_nFieldMask = r.ReadUInt32();
    r.ReadString(m_strHandlerID);
    r.ReadString(m_strVarName);
    r.ReadString(m_strToParentVarName);
    r.ReadString(m_strParentProcName);
    const bool hasEvents = r.ReadBool32();
    if (!r.Ok()) return false;
    if (hasEvents) {
        // An array dropped by Clear is recreated before its events are read; with the flag false
        // any existing array is kept as it is.
        if (!m_pArrEvents) m_pArrEvents = TRefPtr<CGEffectEventArray>::Adopt(new CGEffectEventArray);
        if (!CGEffectEventArray::Load(file, m_pArrEvents)) return false;
    }
    m_nExecType = r.ReadInt32();
    return r.Ok() && ReadLogicLists(file, m_arrLogicVars, m_arrPredicates, u"CGEffectEventHandler::Load");
}

bool CGEffectEventHandler::Exec(CGEffect* effect, CGEffectEventContext* argument, ExtVarCallback callback,
                                void* context) {
    if (!effect) return false;
    // Runs inside runs (main thread only), and whether a refused run was logged since the
    // outermost run began.
    static int32_t s_nDepth = 0;
    static bool s_blDepthLogged = false;
    const CNestingScope depth(s_nDepth, kMaxHandlerDepth);
    if (depth.TooDeep()) {
        if (!s_blDepthLogged) {
            s_blDepthLogged = true;
            WriteLog(u"CGEffectEventHandler::Exec: handler \"%s\" nested deeper than %d runs, stopped",
                     m_strHandlerID.GetText(), kMaxHandlerDepth);
        }
        // A refused run still returns true, since false is kept for a null effect.
        return true;
    }
    // These references keep the handler and the effect alive while events and the parent handler
    // run, either of which may remove them from their owners.
    TRefPtr<CGEffectEventHandler> hold(this);
    TRefPtr<CGEffect> holdEffect(effect);
    // Variables are set before events are sent and the parent handler runs, so whatever those
    // reach finds the variables already set.
    if (m_nFieldMask & EHM_SET_VAR) CGEffect::SetVarTrue(m_strVarName.GetText(), effect);
    // The parent variable is set only when the effect has a parent.
    if ((m_nFieldMask & EHM_SET_PARENT_VAR) && effect->PeekParent())
        CGEffect::SetVarTrue(m_strToParentVarName.GetText(), effect->PeekParent());
    if ((m_nFieldMask & EHM_SEND_EVENTS) && m_pArrEvents) SendEffectEvents(effect, m_pArrEvents, argument);
    if (m_nFieldMask & EHM_EXEC_PARENT_PROC) {
        // GetParent returns a reference that Adopt takes, unlike PeekParent; the parent's handler
        // named m_strParentProcName runs with the same argument, one of the ways handler runs
        // nest.
        TRefPtr<CGEffect> parent = TRefPtr<CGEffect>::Adopt(effect->GetParent());
        if (parent) parent->ExecHandler(m_strParentProcName.GetText(), argument);
    }
    if (m_nFieldMask & EHM_EXEC_PROC)
        RunEffectRules(m_arrPredicates, m_nExecType, effect, &m_arrLogicVars, argument, callback, context);
    // At depth 1 this is the outermost run, so the log flag resets and the next too-deep chain is
    // logged again.
    if (s_nDepth == 1) s_blDepthLogged = false; // the outermost run ends
    return true;
}

} // namespace DI20
