/*
 * Holds the rule model the logic VM matches against. A name set keeps non-empty names sorted and
 * answers lookups by binary search. CreateLetter builds letters from their record type and
 * ReadLetter loads them: a simple letter matches one name, a set letter matches its members, and
 * an I-spy letter redraws its members from a full set when an I-spy event arrives and fills a
 * container with list entries. A predicate loads and saves its left letters, right letters and
 * events, finds letters, and checks hint use.
 */
#include "engine/scene/logic_predicate.h"

#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/engine_log.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/events/event.h"
#include "engine/events/events_rules.h"
#include "engine/objects/container_level_object.h"
#include "engine/objects/level_object.h"
#include "engine/objects/number_level_object.h"
#include "engine/objects/text_string_level_object.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_variable.h"
#include "engine/scene/logic_vm.h"
#include "engine/scene/scene_records.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace DI20 {

namespace {
// The smallest letter record: type, version, reserved flag.
constexpr uint32_t kMinLetterBytes = 12;
// The smallest event record: its type id.
constexpr uint32_t kMinEventBytes = 4;
// A name is at least its length word.
constexpr uint32_t kMinNameBytes = 4;

// The count is bounded by kMinNameBytes per entry, and reading stops once the reader fails. Names
// that fail to read or that AddName rejects are skipped, so the set can end up shorter than the
// count.
void ReadNames(CGRecordReader& r, CGNameSet& set) {
    const int32_t n = ReadListCount(r, kMinNameBytes);
    for (int32_t i = 0; i < n && r.Ok(); ++i) {
        CGString name;
        if (r.ReadString(name)) set.AddName(name.GetText());
    }
}

// Writes the count, then the names in the set's sorted order.
void WriteNames(CGRecordWriter& w, const CGNameSet& set) {
    w.WriteInt32(static_cast<int32_t>(set.GetCount()));
    for (uint32_t i = 0; i < set.GetCount(); ++i)
        w.WriteString(*set.GetAt(i));
}
} // namespace

// ---- CGNameSet ----

CGNameSet::CGNameSet() : TSortedObjectArray<CGString>(CompareStringKey) {}

bool CGNameSet::AddName(const char16_t* name) {
    // An empty name would compare equal to every member and could never be told apart.
    if (!name || !name[0]) return false;
    // A copy is inserted; it is kept only if the returned slot holds it. Otherwise it is freed and
    // false is returned.
    CGString* s = new CGString;
    s->Assign(name);
    const int32_t at = InsertPointer(s);
    if (at < 0 || GetAt(static_cast<uint32_t>(at)) != s) {
        delete s;
        return false;
    }
    return true;
}

// Binary search: c is the negated comparison of the middle member with name, so c < 0 means the
// member sorts after name and the lower half is searched. Null and empty names are never found, as
// AddName never stores them.
bool CGNameSet::Contains(const char16_t* name) const {
    if (!name || !name[0] || GetCount() == 0) return false;
    int32_t lo = 0;
    int32_t hi = static_cast<int32_t>(GetCount()) - 1;
    while (lo <= hi) {
        const int32_t mid = lo + (hi - lo) / 2;
        const int32_t c = -GetAt(static_cast<uint32_t>(mid))->Compare(name);
        if (c == 0) return true;
        if (c < 0) {
            hi = mid - 1;
        } else {
            lo = mid + 1;
        }
    }
    return false;
}

void CGNameSet::CopyFrom(const CGNameSet& other) {
    // A self-copy returns early, because DeleteAll would otherwise empty the source first.
    if (&other == this) return;
    DeleteAll();
    for (uint32_t i = 0; i < other.GetCount(); ++i)
        AddName(other.GetAt(i)->GetText());
}

// Appends the names with ", " between them; out is not cleared, and an empty set adds nothing.
void CGNameSet::AppendJoined(CGString& out) const {
    for (uint32_t i = 0; i < GetCount(); ++i) {
        if (i) out.Append(u", ");
        out.Append(*GetAt(i));
    }
}

// ---- CGLetter ----

CGLetter::CGLetter(int32_t type, bool reserved) : m_nType(type), m_blReserved(reserved) {}

CGLetter::~CGLetter() {
    Reset();
}

void CGLetter::ReleaseResolution() {
    m_pObject = nullptr;
    m_pVariable = nullptr;
}

// Reset runs before the new object is bound; SetVariable does the same for a variable.
void CGLetter::SetObject(CGLevelObject* object) {
    Reset();
    m_pObject.Reset(object);
}

void CGLetter::SetVariable(CGBasicLogicVariable* variable) {
    Reset();
    m_pVariable.Reset(variable);
}

bool CGLetter::OnEvent(IGLogicVM* vm, CGEvent* event) {
    (void)vm;
    (void)event;
    // The base letter ignores every event.
    return false;
}

// Copies only the three flags; the type and any binding stay as they were.
void CGLetter::CopyFrom(const CGLetter& source) {
    m_blReserved = source.m_blReserved;
    m_blNot = source.m_blNot;
    m_blHint = source.m_blHint;
}

// Writes the type, version 3 and the three flags as 32-bit bools, then the subclass part only if
// the header was written.
bool CGLetter::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGLetter::Save");
    w.WriteInt32(m_nType);
    w.WriteInt32(3);
    w.WriteBool32(m_blReserved);
    w.WriteBool32(m_blNot);
    w.WriteBool32(m_blHint);
    if (w.Ok()) SaveOwn(w);
    return w.Ok();
}

bool CGLetter::Load(CGFile& file) {
    CGRecordReader r(file, u"CGLetter::Load");
    // The type word was already read by ReadLetter. A version 1 record has no negation and version
    // 2 no hint; both default to false. Fields change only after the header read succeeds.
    const int32_t version = r.ReadVersion(3);
    const bool reserved = r.ReadBool32();
    const bool negated = version >= 2 ? r.ReadBool32() : false;
    const bool hint = version >= 3 ? r.ReadBool32() : false;
    if (r.Failed()) return false;
    m_blReserved = reserved;
    m_blNot = negated;
    m_blHint = hint;
    LoadOwn(r);
    return r.Ok();
}

// ---- CGSimpleLetter ----

CGLetter* CGSimpleLetter::Clone() {
    CGSimpleLetter* c = new CGSimpleLetter;
    c->CopyFrom(*this);
    return c;
}

bool CGSimpleLetter::Matches(const char16_t* name) const {
    // An empty own name or an empty query matches anything, so a nameless simple letter matches
    // every ID.
    if (!m_strName.HasText() || !name || !name[0]) return true;
    return m_strName.Compare(name) == 0;
}

void CGSimpleLetter::GetDisplayText(CGString& out) const {
    out.Empty();
    if (m_blNot) out.Append(u" NOT ");
    out.Append(m_strName);
}

void CGSimpleLetter::CopyFrom(const CGLetter& source) {
    CGLetter::CopyFrom(source);
    // The name is copied only from another simple letter.
    if (source.GetType() == LETTER_Simple) m_strName.Assign(source.GetName());
}

void CGSimpleLetter::SaveOwn(CGRecordWriter& w) const {
    w.WriteInt32(1);
    w.WriteString(m_strName);
}

// The stored sub-record version is skipped; the name stays unchanged if it fails to read.
void CGSimpleLetter::LoadOwn(CGRecordReader& r) {
    r.ReadInt32(); // own version: read and ignored
    CGString name;
    if (r.ReadString(name)) m_strName.Assign(name.GetText());
}

// ---- CGSetLetter ----

CGLetter* CGSetLetter::Clone() {
    CGSetLetter* c = new CGSetLetter;
    c->CopyFrom(*this);
    return c;
}

bool CGSetLetter::Matches(const char16_t* name) const {
    return m_arrMembers.Contains(name);
}

// i indexes the sorted members; returns null when there is no string there.
const char16_t* CGSetLetter::GetCandidate(int32_t i) const {
    const CGString* s = m_arrMembers.GetAt(static_cast<uint32_t>(i));
    return s ? s->GetText() : nullptr;
}

// For a negated letter named key with members a and b this appends " NOT <key> one of { a, b"; the
// callers add the closing text.
void CGSetLetter::AppendSetText(CGString& out) const {
    if (m_blNot) out.Append(u" NOT ");
    out.AppendChar(u'<');
    out.Append(m_strName);
    out.AppendChar(u'>');
    out.Append(u" one of { ");
    m_arrMembers.AppendJoined(out);
}

void CGSetLetter::GetDisplayText(CGString& out) const {
    out.Empty();
    AppendSetText(out);
    out.Append(u" }");
}

void CGSetLetter::CopyFrom(const CGLetter& source) {
    CGLetter::CopyFrom(source);
    // I-spy letters are set letters too, so their name and members are copied.
    if (source.GetType() == LETTER_Set || source.GetType() == LETTER_ISpy) {
        const auto& set = static_cast<const CGSetLetter&>(source);
        m_strName.Assign(set.m_strName.GetText());
        m_arrMembers.CopyFrom(set.m_arrMembers);
    }
}

void CGSetLetter::SaveOwn(CGRecordWriter& w) const {
    w.WriteInt32(1);
    w.WriteString(m_strName);
    WriteNames(w, m_arrMembers);
}

void CGSetLetter::LoadOwn(CGRecordReader& r) {
    r.ReadInt32(); // own version: read and ignored
    CGString name;
    if (r.ReadString(name)) m_strName.Assign(name.GetText());
    ReadNames(r, m_arrMembers);
}

// ---- CGISpyLetter ----

CGLetter* CGISpyLetter::Clone() {
    CGISpyLetter* c = new CGISpyLetter;
    c->CopyFrom(*this);
    return c;
}

void CGISpyLetter::GetDisplayText(CGString& out) const {
    out.Empty();
    AppendSetText(out);
    out.Append(u" }; full set is [ ");
    m_arrFullSet.AppendJoined(out);
    out.Append(u" ]");
}

bool CGISpyLetter::OnEvent(IGLogicVM* vm, CGEvent* event) {
    if (!vm || !event) return false;
    // Only a missing VM or event gives false; other event kinds, or a VM that is not a CGLogicVM,
    // return true without change. While SysVar_HOTestMode is set, the count is the full set's size
    // instead of the event's subset count.
    if (event->GetEventID() != EGLEID_ISpyEvent) return true;
    auto* logic = dynamic_cast<CGLogicVM*>(vm);
    if (!logic) return true;
    auto* ispy = static_cast<CGISpyEvent*>(event);
    const int32_t count = logic->GetSystemVariable(u"SysVar_HOTestMode")
                              ? static_cast<int32_t>(m_arrFullSet.GetCount())
                              : ispy->m_nSubSetElementsCount;
    GenerateSubset(logic, count, ispy->m_strISpyContainerID.GetText(),
                   ispy->m_strTemplateStringName.GetText(), ispy->m_strNumberObjectID.GetText());
    return true;
}

namespace {

// The group of a full-set name: the text before its last '_'; false for a name without one.
bool GroupOf(const CGString& name, CGString& group) {
    // "key_2" gives "key", "a_b_c" gives "a_b", and "key" gives false.
    const std::u16string_view text(name.GetText() ? name.GetText() : u"");
    const size_t last = text.rfind(u'_');
    if (last == std::u16string_view::npos) return false;
    group.Assign(std::u16string(text.substr(0, last)).c_str());
    return true;
}

// Removes every child of container whose ID is name.
void RemoveChildrenNamed(CGLevelObject* container, const char16_t* name) {
    // The walk runs backwards, so a removal does not shift children not yet visited.
    for (int32_t i = container->GetChildCount() - 1; i >= 0; --i) {
        TRefPtr<CGLevelObject> child = TRefPtr<CGLevelObject>::Adopt(container->GetChild(i));
        if (child && LevelObjectIDEquals(child.Get(), name)) container->RemoveChild(child.Get());
    }
}

} // namespace

// Clears the previous draw from the container, then draws count distinct groups of full-set names
// at random. Every name of a drawn group joins the members, and one template clone per group is
// added with its size as counter. The sum of drawn names goes to the number object. With coin_1,
// coin_2, key_1 and count 1, drawing coin gives members coin_1 and coin_2, entry coin_i with
// counter 2, and 2.
void CGISpyLetter::GenerateSubset(CGLogicVM* vm, int32_t count, const char16_t* containerId,
                                  const char16_t* templateName, const char16_t* numberId) {
    TRefPtr<CGLevelFrame> root =
        vm ? TRefPtr<CGLevelFrame>::Adopt(vm->GetRootFrame()) : TRefPtr<CGLevelFrame>();
    // The previous draw: its names and their list entries (group + "_i").
    if (root && containerId && *containerId) {
        TRefPtr<CGLevelObject> old = TRefPtr<CGLevelObject>::Adopt(root->FindChild(containerId));
        if (old && old->GetCLSID() == EGLevObjCLSID_Container) {
            for (uint32_t i = 0; i < m_arrMembers.GetCount(); ++i) {
                const CGString& member = *m_arrMembers.GetAt(i);
                RemoveChildrenNamed(old.Get(), member.GetText());
                CGString entry;
                if (!GroupOf(member, entry)) continue;
                entry.Append(u"_i");
                RemoveChildrenNamed(old.Get(), entry.GetText());
            }
        }
    }
    // Members are cleared even when a later check returns early, so a failed draw leaves an empty
    // set.
    m_arrMembers.DeleteAll();
    if (!root || !containerId || !*containerId || !templateName || !*templateName) return;

    TRefPtr<CGLevelObject> container = TRefPtr<CGLevelObject>::Adopt(root->FindChild(containerId));
    if (!container) {
        // Made under its own id, so that the next draw and the flights find it.
        container = TRefPtr<CGLevelObject>::Adopt(new CGContainerLevelObject);
        container->SetID(containerId);
        root->AddChild(container.Get());
    }
    // An existing object under that id that is not a container stops the draw.
    if (container->GetCLSID() != EGLevObjCLSID_Container) return;
    TRefPtr<CGLevelObject> templ =
        TRefPtr<CGLevelObject>::Adopt(vm->FindSystemObject(EGLevObjCLSID_TextString, 0, templateName));
    if (!templ) return;

    // Groups in the order of their first name; each holds the indices of its names.
    std::vector<std::u16string> groups;
    std::vector<std::vector<uint32_t>> members;
    for (uint32_t i = 0; i < m_arrFullSet.GetCount(); ++i) {
        CGString group;
        // Names without '_' belong to no group and are never drawn.
        if (!GroupOf(*m_arrFullSet.GetAt(i), group)) continue;
        const std::u16string key(group.GetText());
        size_t g = 0;
        while (g < groups.size() && groups[g] != key)
            ++g;
        if (g == groups.size()) {
            groups.push_back(key);
            members.emplace_back();
        }
        members[g].push_back(i);
    }
    std::vector<uint32_t> pool(groups.size());
    for (uint32_t g = 0; g < pool.size(); ++g)
        pool[g] = g;
    // The draws are capped at the number of groups, so 5 asked with 3 groups gives 3; zero or
    // negative gives none.
    const uint32_t draws = count <= 0 ? 0 : std::min<uint32_t>(static_cast<uint32_t>(count), pool.size());
    uint32_t total = 0;
    for (uint32_t n = 0; n < draws; ++n) {
        // Each draw takes one remaining group; erasing it below prevents a repeat.
        const uint32_t pick = static_cast<uint32_t>(RandomValue()) % static_cast<uint32_t>(pool.size());
        const uint32_t g = pool[pick];
        for (uint32_t index : members[g])
            m_arrMembers.AddName(m_arrFullSet.GetAt(index)->GetText());
        TRefPtr<CGLevelObject> clone = TRefPtr<CGLevelObject>::Adopt(templ->Clone());
        if (clone) {
            // The template was looked up under the text-string class id, which is what the cast
            // relies on.
            auto* entry = static_cast<CGTextStringLevelObject*>(clone.Get());
            container->AddChild(entry);
            const std::u16string id = groups[g] + u"_i";
            entry->SetID(id.c_str());
            entry->m_nCounter = static_cast<int32_t>(members[g].size());
            entry->RebuildText();
        }
        // The total counts a group's names even if its clone could not be made.
        total += static_cast<uint32_t>(members[g].size());
        pool.erase(pool.begin() + pick);
    }
    if (!numberId || !*numberId) return;
    TRefPtr<CGLevelObject> number = TRefPtr<CGLevelObject>::Adopt(root->FindChild(numberId));
    if (number && number->GetCLSID() == EGLevObjCLSID_Number)
        static_cast<CGNumberLevelObject*>(number.Get())->SetValue(static_cast<int32_t>(total));
}

void CGISpyLetter::CopyFrom(const CGLetter& source) {
    CGSetLetter::CopyFrom(source);
    // The full set is copied only from another I-spy letter.
    if (source.GetType() == LETTER_ISpy)
        m_arrFullSet.CopyFrom(static_cast<const CGISpyLetter&>(source).m_arrFullSet);
}

// The set part goes first, then its own version 1 and the full set; LoadOwn reads them in the same
// order.
void CGISpyLetter::SaveOwn(CGRecordWriter& w) const {
    CGSetLetter::SaveOwn(w);
    w.WriteInt32(1);
    WriteNames(w, m_arrFullSet);
}

void CGISpyLetter::LoadOwn(CGRecordReader& r) {
    CGSetLetter::LoadOwn(r);
    r.ReadInt32(); // own version: read and ignored
    ReadNames(r, m_arrFullSet);
}

// ---- Factory ----

CGLetter* CreateLetter(int32_t type) {
    switch (type) {
        case LETTER_Simple:
            return new CGSimpleLetter;
        case LETTER_Set:
            return new CGSetLetter;
        case LETTER_ISpy:
            return new CGISpyLetter;
        default:
            return nullptr;
    }
}

// Reads the type word, builds the letter and lets Load read the rest. An unknown type is logged
// and a failed load freed; the caller owns what is returned.
CGLetter* ReadLetter(CGFile& file) {
    if (!file.IsOpen()) {
        CoreLogFailure(u"ReadLetter", u"file not open");
        return nullptr;
    }
    CGRecordReader r(file, u"ReadLetter");
    const int32_t type = r.ReadInt32();
    if (r.Failed()) return nullptr;
    CGLetter* letter = CreateLetter(type);
    if (!letter) {
        WriteLog(u"ReadLetter: unknown letter type %d\n", type);
        return nullptr;
    }
    if (!letter->Load(file)) {
        delete letter;
        return nullptr;
    }
    return letter;
}

// ---- CGLogicPredicate ----

CGLogicPredicate::CGLogicPredicate() = default;

CGLogicPredicate::~CGLogicPredicate() = default;

namespace {
// Letters are appended to out; on the first bad letter it returns false, and the letters read
// before stay in out.
bool ReadLetters(CGFile& file, CGRecordReader& r, TObjectArray<CGLetter>& out) {
    const int32_t n = ReadListCount(r, kMinLetterBytes);
    if (r.Failed()) return false;
    out.Reserve(out.GetCount() + static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        CGLetter* letter = ReadLetter(file);
        if (!letter) return false;
        out.AddPointer(letter);
    }
    return true;
}

} // namespace

bool CGLogicPredicate::Load(CGFile& file) {
    CGRecordReader r(file, u"CGLogicPredicate::Load");
    // Version 1 has no flags and is enabled; version 2 reads flags but forces Enable; version 3
    // keeps the flags as stored. Then come the left letters, the right letters and the events, and
    // the first failure returns false.
    const int32_t version = r.ReadVersion(3);
    r.ReadString(m_strName);
    if (version >= 2) {
        m_nFlags = r.ReadInt32();
        if (version < 3) m_nFlags |= LPF_Enable;
    } else {
        m_nFlags |= LPF_Enable;
    }
    if (r.Failed()) return false;
    if (!ReadLetters(file, r, m_arrLeft) || !ReadLetters(file, r, m_arrRight)) {
        WriteLog(u"CGLogicPredicate::Load(%s): bad letter\n", m_strName.GetText());
        return false;
    }
    const int32_t n = ReadListCount(r, kMinEventBytes);
    if (r.Failed()) return false;
    m_arrEvents.Reserve(static_cast<uint32_t>(n));
    for (int32_t i = 0; i < n; ++i) {
        const auto event = TRefPtr<CGEvent>::Adopt(CGEvent::ReadEventFromFile(file));
        if (!event) {
            WriteLog(u"CGLogicPredicate::Load(%s): bad event %d\n", m_strName.GetText(), i);
            return false;
        }
        m_arrEvents.AppendRef(event);
    }
    return true;
}

// Writes the same order Load reads, and stops at the first event that fails to save.
bool CGLogicPredicate::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGLogicPredicate::Save");
    w.WriteInt32(3);
    w.WriteString(m_strName);
    w.WriteInt32(m_nFlags);
    WriteRecordList(w, file, m_arrLeft, u"letter");
    WriteRecordList(w, file, m_arrRight, u"letter");
    w.WriteInt32(static_cast<int32_t>(m_arrEvents.GetCount()));
    for (uint32_t i = 0; i < m_arrEvents.GetCount() && w.Ok(); ++i) {
        const TRefPtr<CGEvent> event(m_arrEvents.GetAt(i));
        if (!event->Save(file)) w.Fail(u"event");
    }
    return w.Ok();
}

void CGLogicPredicate::ResetLetters() {
    // UINT32_MAX is passed as the index to spare, one no letter in an array can have.
    ResetLettersExcept(UINT32_MAX);
}

// Uses each letter's Matches rules, so the first nameless simple letter catches any ID.
CGLetter* CGLogicPredicate::FindLeftLetterMatching(const char16_t* name) const {
    if (!name) return nullptr;
    for (uint32_t i = 0; i < m_arrLeft.GetCount(); ++i) {
        if (m_arrLeft.GetAt(i)->Matches(name)) return m_arrLeft.GetAt(i);
    }
    return nullptr;
}

namespace {
// Compares the letter's own name exactly, unlike Matches; nameless letters are skipped and an
// empty query finds nothing.
CGLetter* FindByName(const TObjectArray<CGLetter>& letters, const char16_t* name) {
    if (!name || !name[0]) return nullptr;
    for (uint32_t i = 0; i < letters.GetCount(); ++i) {
        CGLetter* l = letters.GetAt(i);
        const char16_t* own = l->GetName();
        if (!own || !own[0]) continue;
        CGString s;
        s.Assign(own);
        if (s.Compare(name) == 0) return l;
    }
    return nullptr;
}
} // namespace

CGLetter* CGLogicPredicate::FindLeftLetter(const char16_t* name) const {
    return FindByName(m_arrLeft, name);
}

CGLetter* CGLogicPredicate::FindRightLetter(const char16_t* name) const {
    return FindByName(m_arrRight, name);
}

int32_t CGLogicPredicate::CountHintObjects() const {
    int32_t n = 0;
    for (uint32_t i = 0; i < m_arrLeft.GetCount(); ++i) {
        const CGLetter* l = m_arrLeft.GetAt(i);
        if (l->IsHint() && l->IsObject()) ++n;
    }
    return n;
}

bool CGLogicPredicate::IsHintUsable(CGLevelFrame* frame) {
    // Needs Enable and Hint set with NoSearch clear; with Enable, Hint and NoSearch all set it
    // returns false.
    if (!frame || (m_nFlags & (LPF_Enable | LPF_Hint | LPF_NoSearch)) != (LPF_Enable | LPF_Hint))
        return false;
    // Enable and Visible with both UI-logic bits, then with the click bit, then with the drag bit.
    constexpr uint32_t kHintObjectFlags[] = {0xC6, 0x46, 0x86};
    // Each flag set is tried in turn with every letter reset first; the first set under which all
    // left letters resolve returns true and leaves them bound.
    for (const uint32_t flags : kHintObjectFlags) {
        bool holds = true;
        for (uint32_t i = 0; i < m_arrLeft.GetCount() && holds; ++i) {
            CGLetter* letter = m_arrLeft.GetAt(i);
            letter->Reset();
            holds = letter->Resolve(frame, flags, true);
        }
        if (holds) return true;
        ResetLetters();
    }
    return false;
}

int32_t CGLogicPredicate::ModifyFlags(int32_t setMask, int32_t clearMask) {
    // Sets first, then clears, so a bit in both masks ends up cleared; returns the new flags.
    m_nFlags = (m_nFlags | setMask) & ~clearMask;
    return m_nFlags;
}

void CGLogicPredicate::SetEnabled(bool on) {
    if (on) {
        ModifyFlags(LPF_Enable, 0);
    } else {
        ModifyFlags(0, LPF_Enable);
    }
}

void CGLogicPredicate::SetHint(bool on) {
    if (on) {
        ModifyFlags(LPF_Hint, 0);
    } else {
        ModifyFlags(0, LPF_Hint);
    }
}

// Every letter on both sides gets the event and their results are ignored; returns true whenever a
// VM and an event are given.
bool CGLogicPredicate::SendEventToLetters(IGLogicVM* vm, CGEvent* event) {
    if (!vm || !event) return false;
    for (uint32_t i = 0; i < m_arrLeft.GetCount(); ++i)
        m_arrLeft.GetAt(i)->OnEvent(vm, event);
    for (uint32_t i = 0; i < m_arrRight.GetCount(); ++i)
        m_arrRight.GetAt(i)->OnEvent(vm, event);
    return true;
}

} // namespace DI20
