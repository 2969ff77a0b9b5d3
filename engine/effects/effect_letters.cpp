/*
 * Builds and runs the rules of an effect's logic: letters name variables, and a predicate rule
 * turns satisfied conditions into results and events. A simple letter names one variable and a set
 * letter lists member names, any of which matches; Resolve looks through the local variables, then
 * the effect and each ancestor, and binds the first match. CGEffectLogicPredicate::Execute
 * resolves every condition, clears the variables they bound, sets or creates the results, sends
 * its events and unbinds. Letters are read by ReadEffectLetter, which consumes the kind word that
 * CGEffectLetter::Save writes first and then calls the letter's Load.
 */
#include "engine/effects/effect_letters.h"

#include "engine/core/clone_by_copy.h"
#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/effects/effect.h"
#include "engine/effects/effect_event.h"
#include "engine/effects/effect_logic.h"
#include "engine/effects/effect_snapshot.h"

namespace DI20 {

// ---- letters ----

CGEffectLetter::~CGEffectLetter() = default;

void CGEffectLetter::Unbind() {
    // Drops the letter's reference to the bound variable; Execute calls this through UnbindAll
    // after each run.
    m_pBound = nullptr;
}

void CGEffectLetter::Bind(CGBasicEffectLogicVariable* variable) {
    // The letter keeps a reference to the variable until Unbind, so PeekBound stays valid while
    // the rule runs.
    m_pBound.Reset(variable);
}

void CGEffectLetter::CopyFrom(CGEffectLetter* source) {
    if (!source || source == this) return;
    // The bound variable is not copied, so a copy starts unbound.
    m_blFlag = source->m_blFlag;
    m_blNot = source->m_blNot;
    // A name is taken from a letter of the same kind only.
    if (source->m_nKind == m_nKind) m_strName.Assign(source->m_strName);
}

bool CGEffectLetter::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGEffectLetter::Save");
    // The kind comes first because ReadEffectLetter reads it to choose the class before calling
    // Load, which therefore starts at the version word.
    w.WriteInt32(m_nKind);
    w.WriteInt32(1);
    w.WriteBool32(m_blFlag);
    w.WriteBool32(m_blNot);
    return w.Ok();
}

bool CGEffectLetter::Load(CGFile& file) {
    CGRecordReader r(file, u"CGEffectLetter::Load");
    // The kind word was already consumed by ReadEffectLetter; this version word is skipped
    // unchecked.
    r.ReadInt32(); // version
    m_blFlag = r.ReadBool32();
    m_blNot = r.ReadBool32();
    return r.Ok();
}

CGBasicEffectLogicVariable* CGEffectLetter::Search(const CGEffectLogicVarArray& vars, const char16_t* name,
                                                   bool matchValue) const {
    for (uint32_t i = 0; i < vars.GetCount(); ++i) {
        CGBasicEffectLogicVariable* v = vars.GetAt(i);
        // Variables with other names are skipped, and so is a same-name variable of the wrong
        // value, letting a later entry of that name match.
        if (!v->HasName(name)) continue;
        // With matchValue the value must equal !m_blNot: a plain letter needs true and a NOT
        // letter needs false.
        if (!matchValue || v->GetValue() == !m_blNot) return v;
    }
    return nullptr;
}

namespace {

// The places a letter looks, nearest first: the local variables, then the effect and its ancestors.
template <class TryPlace>
bool WalkPlaces(CGEffect* effect, CGEffectLogicVarArray* localVars, TryPlace tryPlace) {
    // Local variables win over any effect's; then each node's own variables are tried, walking up
    // through PeekParent until a place's callback returns true.
    if (localVars && tryPlace(*localVars)) return true;
    // The hold keeps the starting effect alive for the walk.
    TRefPtr<CGEffect> hold(effect);
    for (CGEffect* node = effect; node; node = node->PeekParent()) {
        if (tryPlace(node->GetLogicVars())) return true;
    }
    return false;
}

} // namespace

CGSimpleEffectLetter* CGSimpleEffectLetter::Clone() {
    return CloneByCopyFrom(this);
}

bool CGSimpleEffectLetter::Save(CGFile& file) {
    // The base record comes first, then this class's version and name; Load reads them in the same
    // order.
    if (!CGEffectLetter::Save(file)) return false;
    CGRecordWriter w(file, u"CGSimpleEffectLetter::Save");
    w.WriteInt32(1);
    w.WriteString(m_strName);
    return w.Ok();
}

bool CGSimpleEffectLetter::Load(CGFile& file) {
    if (!CGEffectLetter::Load(file)) return false;
    CGRecordReader r(file, u"CGSimpleEffectLetter::Load");
    r.ReadInt32(); // version
    r.ReadString(m_strName);
    return r.Ok();
}

bool CGSimpleEffectLetter::Resolve(CGEffect* effect, CGEffectLogicVarArray* localVars, bool matchValue) {
    return WalkPlaces(effect, localVars, [&](const CGEffectLogicVarArray& vars) {
        CGBasicEffectLogicVariable* v = Search(vars, m_strName.GetBuffer(), matchValue);
        // Only a found variable is bound; when no place holds one, any earlier binding stays and
        // Resolve returns false.
        if (v) Bind(v);
        return v != nullptr;
    });
}

bool CGSimpleEffectLetter::HasName(const char16_t* name) {
    return m_strName.Compare(name) == 0; // a null name on either side counts as equal
}

bool CGSimpleEffectLetter::GetDisplayText(CGString* out) {
    if (!out) return false;
    out->Empty();
    // A NOT letter named open displays as NOT open with a leading space.
    if (m_blNot) out->Append(u" NOT ");
    out->Append(m_strName);
    return true;
}

CGSetEffectLetter::CGSetEffectLetter() : CGEffectLetter(ELK_SET, true) {
    m_arrMembers.SetGrowStep(8);
}

CGSetEffectLetter* CGSetEffectLetter::Clone() {
    return CloneByCopyFrom(this);
}

void CGSetEffectLetter::AddMember(const char16_t* name) {
    CGString* member = new CGString;
    member->Assign(name);
    bool inserted = false;
    // Members stay sorted and unique under CompareStringKey; a duplicate is not inserted and its
    // string is freed here.
    m_arrMembers.AddSorted(member, &CompareStringKey, inserted);
    if (!inserted) delete member;
}

bool CGSetEffectLetter::Save(CGFile& file) {
    if (!CGEffectLetter::Save(file)) return false;
    CGRecordWriter w(file, u"CGSetEffectLetter::Save");
    w.WriteInt32(1);
    w.WriteString(m_strName);
    // The member count precedes the members, which Load re-adds one by one.
    w.WriteInt32(GetMemberCount());
    for (uint32_t i = 0; i < m_arrMembers.GetCount(); ++i)
        w.WriteString(*m_arrMembers.GetAt(i));
    return w.Ok();
}

bool CGSetEffectLetter::Load(CGFile& file) {
    if (!CGEffectLetter::Load(file)) return false;
    CGRecordReader r(file, u"CGSetEffectLetter::Load");
    r.ReadInt32(); // version
    r.ReadString(m_strName);
    const int32_t count = r.ReadCount(4);
    CGString member;
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // Each member goes through AddMember, so the set is sorted and deduplicated again; members
        // are added to any already held.
        if (r.ReadString(member)) AddMember(member.GetText());
    }
    return r.Ok();
}

bool CGSetEffectLetter::Resolve(CGEffect* effect, CGEffectLogicVarArray* localVars, bool matchValue) {
    return WalkPlaces(effect, localVars, [&](const CGEffectLogicVarArray& vars) {
        // Within one place every member is tried in stored order, but a nearer place wins over
        // member order: with members a and b, a local b binds before an a on the effect.
        for (uint32_t i = 0; i < m_arrMembers.GetCount(); ++i) {
            CGBasicEffectLogicVariable* v = Search(vars, m_arrMembers.GetAt(i)->GetBuffer(), matchValue);
            if (v) {
                Bind(v);
                return true;
            }
        }
        return false;
    });
}

bool CGSetEffectLetter::HasName(const char16_t* name) {
    CGString key;
    key.Assign(name);
    // A null name is passed as a null key, in the same pointer-to-pointer form the comparator
    // receives from AddSorted.
    const CGString* pKey = name ? &key : nullptr;
    for (uint32_t i = 0; i < m_arrMembers.GetCount(); ++i) {
        const CGString* member = m_arrMembers.GetAt(i);
        if (CompareStringKey(&pKey, &member) == 0) return true;
    }
    return false;
}

bool CGSetEffectLetter::GetDisplayText(CGString* out) {
    if (!out) return false;
    out->Empty();
    if (m_blNot) out->Append(u" NOT ");
    out->Append(u"<");
    out->Append(m_strName);
    out->Append(u">");
    out->Append(u" one of { ");
    for (uint32_t i = 0; i < m_arrMembers.GetCount(); ++i) {
        // Members are separated by commas; with name color and members blue and red the text is
        // <color> one of { blue, red }.
        if (i) out->Append(u", ");
        out->Append(*m_arrMembers.GetAt(i));
    }
    out->Append(u" }");
    return true;
}

void CGSetEffectLetter::CopyFrom(CGEffectLetter* source) {
    if (!source || source == this) return;
    CGEffectLetter::CopyFrom(source);
    // Flags always copy; the members only from another set letter, and the old members are cleared
    // before the new ones go in.
    if (source->GetKind() != ELK_SET) return;
    auto* set = static_cast<CGSetEffectLetter*>(source);
    m_arrMembers.Clear();
    for (uint32_t i = 0; i < set->m_arrMembers.GetCount(); ++i)
        AddMember(set->m_arrMembers.GetAt(i)->GetText());
}

CGEffectLetter* CreateEffectLetter(int32_t kind) {
    if (kind == ELK_SIMPLE) return new CGSimpleEffectLetter;
    if (kind == ELK_SET) return new CGSetEffectLetter;
    // Any other kind returns null, which ReadEffectLetter logs as unknown.
    return nullptr;
}

CGEffectLetter* ReadEffectLetter(CGFile& file) {
    int32_t kind = 0;
    {
        CGRecordReader r(file, u"ReadEffectLetter");
        kind = r.ReadInt32();
        // The kind is read in its own reader scope, which ends before the letter's Load opens
        // readers of its own.
        if (!r.Ok()) return nullptr;
    }
    CGEffectLetter* letter = CreateEffectLetter(kind);
    if (!letter) {
        WriteLog(u"ReadEffectLetter: unknown letter kind %d", kind);
        return nullptr;
    }
    if (!letter->Load(file)) {
        WriteLog(u"ReadEffectLetter: the letter of kind %d does not read", kind);
        // A letter that fails to load is deleted here, so the caller gets either a whole letter or
        // null.
        delete letter;
        return nullptr;
    }
    return letter;
}

// ---- predicates ----

CGEffectLogicPredicate::CGEffectLogicPredicate() {
    // Class id 0 marks this type; CreateEffectLogicPredicate and CopyFrom match on it.
    m_nProcClassID = 0;
    m_arrConditions.SetGrowStep(8);
    m_arrResults.SetGrowStep(8);
    m_arrEvents.SetGrowStep(8);
}

CGEffectLogicPredicate::~CGEffectLogicPredicate() = default;

void CGEffectLogicPredicate::Clear() {
    // Letters are owned and deleted, events reference-counted and released, then the base class
    // clears its part.
    m_arrConditions.DeleteAll();
    m_arrResults.DeleteAll();
    m_arrEvents.ReleaseAll();
    CGEffectLogicProc::Clear();
}

void CGEffectLogicPredicate::AddEvent(CGEffectEvent* event) {
    m_arrEvents.AppendRef(event);
}

namespace {

// Each letter record starts with its kind, read by ReadEffectLetter; a letter the array does not
// take is deleted, and a null letter stops the load with false.
bool LoadLetters(CGRecordReader& r, CGFile& file, TObjectArray<CGEffectLetter>& letters) {
    const int32_t count = r.ReadCount(4);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        CGEffectLetter* letter = ReadEffectLetter(file);
        if (!letter) return false;
        if (!letters.AddPointer(letter)) delete letter;
    }
    return r.Ok();
}

} // namespace

bool CGEffectLogicPredicate::Save(CGFile& file) {
    if (!CGEffectLogicProc::Save(file)) return false;
    CGRecordWriter w(file, u"CGEffectLogicPredicate::Save");
    w.WriteInt32(1);
    // Conditions, results, then events: the order Load reads.
    WriteRecordList(w, file, m_arrConditions, u"condition");
    WriteRecordList(w, file, m_arrResults, u"result");
    WriteRecordList(w, file, m_arrEvents, u"event");
    return w.Ok();
}

bool CGEffectLogicPredicate::Load(CGFile& file) {
    if (!CGEffectLogicProc::Load(file)) return false;
    CGRecordReader r(file, u"CGEffectLogicPredicate::Load");
    r.ReadInt32(); // version
    // Conditions and results are appended to any already held, as are the events below.
    if (!LoadLetters(r, file, m_arrConditions) || !LoadLetters(r, file, m_arrResults)) return false;
    const int32_t count = r.ReadCount(4);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        TRefPtr<CGEffectEvent> event = TRefPtr<CGEffectEvent>::Adopt(ReadEffectEvent(file));
        if (!event) return false;
        m_arrEvents.AppendRef(event.Get());
    }
    return r.Ok();
}

void CGEffectLogicPredicate::CopyFrom(CGEffectLogicProc* source) {
    if (!source || source == this) return;
    CGEffectLogicProc::CopyFrom(source);
    // The lists are copied only from another predicate, checked by class id before the cast, and
    // the clones are appended to any letters already held.
    if (source->GetProcClassID() != 0) return;
    auto* rule = static_cast<CGEffectLogicPredicate*>(source);
    for (uint32_t i = 0; i < rule->m_arrConditions.GetCount(); ++i) {
        CGEffectLetter* copy = rule->m_arrConditions.GetAt(i)->Clone();
        if (copy && !m_arrConditions.AddPointer(copy)) delete copy;
    }
    for (uint32_t i = 0; i < rule->m_arrResults.GetCount(); ++i) {
        CGEffectLetter* copy = rule->m_arrResults.GetAt(i)->Clone();
        if (copy && !m_arrResults.AddPointer(copy)) delete copy;
    }
    for (uint32_t i = 0; i < rule->m_arrEvents.GetCount(); ++i) {
        TRefPtr<CGEffectEvent> copy = TRefPtr<CGEffectEvent>::Adopt(rule->m_arrEvents.GetAt(i)->Clone());
        if (copy) m_arrEvents.AppendRef(copy.Get());
    }
}

CGEffectLogicPredicate* CGEffectLogicPredicate::Clone() {
    return CloneByCopyFrom(this);
}

void CGEffectLogicPredicate::UnbindAll() {
    for (uint32_t i = 0; i < m_arrConditions.GetCount(); ++i)
        m_arrConditions.GetAt(i)->Unbind();
    for (uint32_t i = 0; i < m_arrResults.GetCount(); ++i)
        m_arrResults.GetAt(i)->Unbind();
}

bool CGEffectLogicPredicate::Execute(CGEffect* effect, CGEffectLogicVarArray* localVars,
                                     CGEffectEventContext* sender, ExtVarCallback callback, void* context) {
    // Flag bit 1 enables the rule; a disabled rule or null effect returns false and changes
    // nothing.
    if (!effect || !(m_nProcFlags & 1)) return false;
    TRefPtr<CGEffect> hold(effect);
    for (uint32_t i = 0; i < m_arrConditions.GetCount(); ++i) {
        // Every condition must bind a variable of the right value; one failure unbinds those bound
        // so far and returns false before any variable changes.
        if (!m_arrConditions.GetAt(i)->Resolve(effect, localVars, true)) {
            UnbindAll();
            return false;
        }
    }
    for (uint32_t i = 0; i < m_arrConditions.GetCount(); ++i) {
        // The conditions are consumed: each bound variable is set false, through the callback,
        // before the results are applied.
        if (CGBasicEffectLogicVariable* v = m_arrConditions.GetAt(i)->PeekBound())
            TRefPtr<CGBasicEffectLogicVariable>(v)->SetValue(false, callback, context);
    }
    for (uint32_t i = 0; i < m_arrResults.GetCount(); ++i) {
        CGEffectLetter* result = m_arrResults.GetAt(i);
        CGEffectLetter* used = nullptr;
        // A result named by a condition reuses that condition's binding without a second search;
        // for a set condition the name need only be a member.
        for (uint32_t c = 0; c < m_arrConditions.GetCount() && !used; ++c) {
            if (m_arrConditions.GetAt(c)->HasName(result->GetName())) used = m_arrConditions.GetAt(c);
        }
        // Otherwise the result binds the nearest variable of its name, whatever its value.
        if (!used && result->Resolve(effect, localVars, false)) used = result;
        if (!used) {
            // With no variable found, a named simple result creates one on the effect itself, set
            // true; a set result with nothing found is skipped.
            if (result->GetKind() == ELK_SIMPLE && result->GetName()) {
                auto created = TRefPtr<CGBasicEffectLogicVariable>::Adopt(new CGEffectLogicVariable);
                created->SetName(result->GetName());
                created->SetValue(true, callback, context);
                effect->GetLogicVars().AppendRef(created.Get());
            }
            continue;
        }
        // The value is the negation of the NOT flag of the letter used: a plain result sets true,
        // a NOT result false; when the binding came from a condition, that condition's flag
        // decides.
        if (CGBasicEffectLogicVariable* v = used->PeekBound())
            TRefPtr<CGBasicEffectLogicVariable>(v)->SetValue(!used->IsNot(), callback, context);
    }
    // The events run from a snapshot: a handler they reach may change this rule's owner.
    for (const TRefPtr<CGEffectEvent>& event : SnapshotRefs(m_arrEvents))
        effect->ProcessEvent(event.Get(), sender);
    UnbindAll();
    // Flag bit 2 makes the rule one-shot: after its first success bit 1 is cleared and later calls
    // return false.
    if (m_nProcFlags & 2) m_nProcFlags &= ~1;
    return true;
}

CGEffectLogicProc* CreateEffectLogicPredicate(int32_t classId) {
    // Only class id 0 has a class here; any other id gives null.
    return classId == 0 ? new CGEffectLogicPredicate : nullptr;
}

} // namespace DI20
