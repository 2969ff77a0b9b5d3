/*
 * Keeps the two sides of the controller relation in step: a controller's bound parameters and a
 * driven object's controller entries, each entry holding one reference to the other side. Binding
 * adds to both lists and unbinding removes from both, while clearing and destruction drop only
 * this object's own entries. Because releasing an entry can reach back into either object,
 * removals take the entry out of its list before deleting it, walk lists last to first with a
 * count check, and hold this object while they run. Updates and resets walk a held snapshot of the
 * controllers rather than the live list.
 */
#include "engine/core/controlable.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"

namespace DI20 {

namespace {

// A saved link: version, two empty strings and the type take 16 bytes at least.
constexpr uint32_t kMinLinkRecordBytes = 16;

// Holds an object for the length of a call that may release the object's last other reference.
// An object already being destroyed (count 0 or below: a clean-up reached from a destructor) is not
// held, so the hold cannot destroy it a second time.
TRefPtr<CRefCounter> HoldRef(CRefCounter* p) {
    return TRefPtr<CRefCounter>(p && p->GetRefCount() > 0 ? p : nullptr);
}

const char16_t* EntryName(const CGControlledLink& link) {
    return link.m_strParamName.GetText();
}

} // namespace

// ---- Entries ----

CGControlledLink::~CGControlledLink() = default;

CGControlable* CGControlledLink::GetObject() const {
    // NewRef hands out an added reference, so the caller must release what it gets.
    return m_pObject.NewRef();
}

// ---- CGControlable ----

CGControlable::CGControlable() = default;

// Calls DropAllLinks directly, without the hold that ClearControlLinks takes, because the object
// is already being destroyed.
CGControlable::~CGControlable() {
    DropAllLinks();
}

void CGControlable::DropAllLinks() {
    // Entries are taken out of the lists before they release their objects, so a release that
    // reaches back into this object finds the lists already consistent.
    while (m_arrBoundParams.GetCount() > 0) {
        // Taking from the end means erasing never shifts the entries still to be removed.
        const uint32_t last = m_arrBoundParams.GetCount() - 1;
        CGControllerBinding* entry = m_arrBoundParams.GetAt(last);
        m_arrBoundParams.EraseAt(last);
        delete entry;
    }
    while (m_arrControllers.GetCount() > 0) {
        const uint32_t last = m_arrControllers.GetCount() - 1;
        CGControlledLink* entry = m_arrControllers.GetAt(last);
        m_arrControllers.EraseAt(last);
        delete entry;
    }
    m_arrBoundParams.DeleteAll();
    m_arrControllers.DeleteAll();
}

void CGControlable::ClearControlLinks() {
    // The hold keeps this object alive when deleting an entry releases the last other reference to
    // it, such as a controller whose own bound parameter held this object.
    const auto self = HoldRef(this);
    DropAllLinks();
}

bool CGControlable::SaveControlLinks(CGFile& file) {
    CGRecordWriter w(file, u"CGControlable::SaveControlLinks");
    // Both version words are written as 1, and LoadControlLinks reads them back without checking
    // them.
    w.WriteInt32(1);
    w.WriteInt32(static_cast<int32_t>(m_arrBoundParams.GetCount()));
    for (uint32_t i = 0; i < m_arrBoundParams.GetCount() && w.Ok(); ++i) {
        const CGControllerBinding* entry = m_arrBoundParams.GetAt(i);
        w.WriteInt32(1);
        // Only the ID, name and type are saved; the target pointer, storage pointer and setter are
        // not.
        w.WriteString(entry->m_strTargetID);
        w.WriteString(entry->m_strParamName);
        w.WriteInt32(entry->m_nParamType);
    }
    return w.Ok();
}

bool CGControlable::LoadControlLinks(CGFile& file) {
    CGRecordReader r(file, u"CGControlable::LoadControlLinks");
    r.ReadInt32(); // version, not checked
    const int32_t count = r.ReadListCount(kMinLinkRecordBytes);
    // Entries are gathered in their own list first, so a short block deletes them with that list
    // and leaves the bound parameters untouched.
    TObjectArray<CGControllerBinding> read;
    if (r.Ok() && !read.Reserve(static_cast<uint32_t>(count))) r.Fail(u"no memory for the links");
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        auto* entry = new CGControllerBinding;
        r.ReadInt32(); // version, not checked
        r.ReadString(entry->m_strTargetID);
        r.ReadString(entry->m_strParamName);
        entry->m_nParamType = r.ReadInt32();
        read.AddPointer(entry);
    }
    if (!r.Ok()) return false;
    // Room for every read link is made before any is moved, so the transfer below does not stop
    // half way for want of memory.
    if (!m_arrBoundParams.Reserve(m_arrBoundParams.GetCount() + read.GetCount())) {
        r.Fail(u"no memory for the links");
        return false;
    }
    for (uint32_t i = 0; i < read.GetCount(); ++i)
        m_arrBoundParams.AddPointer(read.GetAt(i));
    // EraseAt drops the pointers without deleting them; without this the temporary list would
    // delete the entries that m_arrBoundParams now holds.
    while (read.GetCount() > 0)
        read.EraseAt(read.GetCount() - 1); // now owned by the list
    return true;
}

void CGControlable::ResetControllers() {
    // The snapshot holds each controller, so a reset that unbinds one cannot free it in the middle
    // of the walk.
    TRefArray<CGControlable> snapshot;
    snapshot.Reserve(m_arrControllers.GetCount());
    for (uint32_t i = 0; i < m_arrControllers.GetCount(); ++i)
        snapshot.AppendRef(m_arrControllers.GetAt(i)->m_pObject);
    for (uint32_t i = 0; i < snapshot.GetCount(); ++i)
        snapshot.GetAt(i)->ResetControllers();
}

bool CGControlable::IsControllableParam(const char16_t* name) {
    const CGParamRow* row = FindParamRow(GetParamTable(), name);
    return row && (row->nFlags & PRF_CONTROLLABLE) != 0;
}

bool CGControlable::CanControlParamType(int32_t) {
    // Controllers override this; in the base, BindParam therefore refuses every binding.
    return false;
}

bool CGControlable::IsParamBound(CGControlable* target, const char16_t* name) {
    if (!target || !name) return false;
    for (uint32_t i = 0; i < m_arrBoundParams.GetCount(); ++i) {
        const CGControllerBinding* entry = m_arrBoundParams.GetAt(i);
        // Targets compare by object pointer, so two objects with the same control ID stay
        // distinct.
        if (entry->m_pObject == target && ParamNamesEqual(EntryName(*entry), name)) return true;
    }
    return false;
}

int32_t CGControlable::GetBoundParamCount() {
    return static_cast<int32_t>(m_arrBoundParams.GetCount());
}

CGControlable* CGControlable::GetBoundParam(int32_t index, const char16_t** ppName) {
    const CGControllerBinding* entry = GetBoundParamEntry(index);
    if (!entry) return nullptr;
    if (ppName) *ppName = EntryName(*entry);
    return entry->GetObject();
}

bool CGControlable::BindParam(CGControlable* target, const char16_t* name) {
    if (!target || !name) return false;
    // The type comes from the target, and CanControlParamType judges whatever GetParamType answers
    // for this name.
    const int32_t type = target->GetParamType(name);
    if (!CanControlParamType(type)) return false;
    auto* entry = new CGControllerBinding;
    entry->m_pObject.Reset(target);
    entry->m_strTargetID.Assign(target->GetControlID());
    entry->m_strParamName.Assign(name);
    entry->m_nParamType = type;
    entry->m_pParam = target->GetParamPtr(name);
    entry->m_pfnSetter = target->GetParamSetter(name);
    // The entry is recorded on this side first; when the target refuses it, DeleteAt removes the
    // last entry, the new one, and so releases the target again.
    if (!m_arrBoundParams.AddPointer(entry)) {
        delete entry;
        return false;
    }
    if (!target->AddController(this, name)) {
        m_arrBoundParams.DeleteAt(m_arrBoundParams.GetCount() - 1);
        return false;
    }
    return true;
}

namespace {

// Removes self's bindings to target (those of the parameter name, or all when name is null), last
// to first, telling the target with the name asked for or the binding's own.
void UnbindMatching(CGControlable* self, TObjectArray<CGControllerBinding>& bindings, CGControlable* target,
                    const char16_t* name) {
    const auto hold = HoldRef(self);
    // Walking downward means erasing entry i leaves the indices still to visit unchanged.
    for (uint32_t i = bindings.GetCount(); i-- > 0;) {
        if (i >= bindings.GetCount()) continue; // the target's removal changed the list
        CGControllerBinding* entry = bindings.GetAt(i);
        if (entry->m_pObject != target || (name && !ParamNamesEqual(EntryName(*entry), name))) continue;
        bindings.EraseAt(i);
        // The entry is out of the list but not yet deleted, so its name stays readable during the
        // call; the target then drops every entry with this controller and that name.
        target->RemoveController(self, name ? name : EntryName(*entry));
        delete entry;
    }
}

} // namespace

bool CGControlable::UnbindParam(CGControlable* target, const char16_t* name) {
    if (!target || !name) return false;
    UnbindMatching(this, m_arrBoundParams, target, name);
    return true;
}

bool CGControlable::UnbindTarget(CGControlable* target) {
    if (!target) return false;
    UnbindMatching(this, m_arrBoundParams, target, nullptr);
    return true;
}

bool CGControlable::AddController(CGControlable* controller, const char16_t* name) {
    if (!controller || !name) return false;
    auto* entry = new CGControlledLink;
    entry->m_pObject.Reset(controller);
    entry->m_strParamName.Assign(name);
    if (!m_arrControllers.AddPointer(entry)) {
        delete entry;
        return false;
    }
    return true;
}

bool CGControlable::RemoveController(CGControlable* controller, const char16_t* name) {
    if (!controller || !name) return false;
    const auto self = HoldRef(this);
    // The same downward walk with a count check as UnbindMatching, since deleting an entry
    // releases a controller that may reach back into this list.
    for (uint32_t i = m_arrControllers.GetCount(); i-- > 0;) {
        if (i >= m_arrControllers.GetCount()) continue;
        CGControlledLink* entry = m_arrControllers.GetAt(i);
        if (entry->m_pObject != controller || !ParamNamesEqual(EntryName(*entry), name)) continue;
        m_arrControllers.EraseAt(i);
        delete entry;
    }
    return true;
}

int32_t CGControlable::GetControllerCount() {
    return static_cast<int32_t>(m_arrControllers.GetCount());
}

CGControlable* CGControlable::GetController(int32_t index, const char16_t** ppName) {
    if (index < 0 || static_cast<uint32_t>(index) >= m_arrControllers.GetCount()) return nullptr;
    const CGControlledLink* entry = m_arrControllers.GetAt(static_cast<uint32_t>(index));
    if (ppName) *ppName = EntryName(*entry);
    return entry->GetObject();
}

void* CGControlable::GetParamPtr(const char16_t* name) {
    const CGParamRow* row = FindParamRow(GetParamTable(), name);
    return row ? GetParamRowStorage(this, *row) : nullptr;
}

CGParamSetFunc CGControlable::GetParamSetter(const char16_t* name) {
    const CGParamRow* row = FindParamRow(GetParamTable(), name);
    // A row that is not controllable or is read-only offers no setter, so BindParam then records
    // only the storage pointer, if there is one.
    if (!row || !(row->nFlags & PRF_CONTROLLABLE) || IsParamRowReadOnly(*row)) return nullptr;
    return row->pfnSet;
}

bool CGControlable::UpdateControl(int32_t updateId, float timeStep) {
    // Example: A driven by B and B driven by A: A.UpdateControl(5) stores 5 and calls B, which
    // stores 5 and calls A again, which answers false, ending the cycle.
    if (updateId == m_nLastUpdateID) return false;
    // The id is stored before the controllers run; that order is what ends the cycle.
    m_nLastUpdateID = updateId;
    TRefArray<CGControlable> snapshot;
    snapshot.Reserve(m_arrControllers.GetCount());
    for (uint32_t i = 0; i < m_arrControllers.GetCount(); ++i)
        snapshot.AppendRef(m_arrControllers.GetAt(i)->m_pObject);
    // Only the snapshot is touched from here on: an update may unbind, or even release, this object.
    for (uint32_t i = 0; i < snapshot.GetCount(); ++i)
        snapshot.GetAt(i)->UpdateControl(updateId, timeStep);
    return true;
}

const CGControllerBinding* CGControlable::GetBoundParamEntry(int32_t index) const {
    if (index < 0) return nullptr;
    return m_arrBoundParams.GetAt(static_cast<uint32_t>(index));
}

bool CGControlable::RemoveBoundParamAt(int32_t index) {
    // Unlike UnbindParam, the target's controller list keeps its matching entry.
    if (index < 0 || static_cast<uint32_t>(index) >= m_arrBoundParams.GetCount()) return false;
    CGControllerBinding* entry = m_arrBoundParams.GetAt(static_cast<uint32_t>(index));
    m_arrBoundParams.EraseAt(static_cast<uint32_t>(index));
    delete entry;
    return true;
}

void CGControlable::WriteBoundParams(const CEditParamValue& value) {
    for (uint32_t i = 0; i < m_arrBoundParams.GetCount(); ++i) {
        const CGControllerBinding* entry = m_arrBoundParams.GetAt(i);
        CGControlable* target = entry->m_pObject;
        if (!target) continue;
        // A storage pointer wins over a setter: the value is stored directly and no setter is
        // called.
        if (entry->m_pParam) {
            StoreParamValue(entry->m_pParam, entry->m_nParamType, value);
            continue;
        }
        // The setter or SetParam may change this list: nothing of the entry is used during or after
        // the call.
        const auto hold = HoldRef(target);
        if (entry->m_pfnSetter) {
            CallParamSetter(entry->m_pfnSetter, target->GetObjectPtr(), entry->m_nParamType, value);
        } else {
            // The name is copied first because SetParam may delete this entry and the string
            // inside it.
            CGString name;
            name.Assign(entry->m_strParamName);
            target->SetParam(name.GetText(), value);
        }
    }
}

} // namespace DI20
