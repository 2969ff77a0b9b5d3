/*
 * Holds a palette of sound descriptions in an array sorted by identifier, plus ordered lists of
 * sound commands that run against a palette or against the sound manager. Palette lookups reuse
 * one probe description: the probe is renamed to the wanted identifier and handed to the sorted
 * array's Find. The palette and the command list both load in two phases, reading every record
 * into local objects before touching their arrays. Both expose their arrays to the editor through
 * the array-parameter overrides, which match the array's name and pass any other name to
 * CEditParams.
 */
#include "engine/media/sound_palette.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/media/snd_manager.h"
#include "engine/media/sound_records.h"

#include <utility>
#include <vector>

namespace DI20 {

namespace {

// The smallest description record (version 1: version, flags, type, two empty strings) and the
// smallest command record (version, command, an empty string).
constexpr uint32_t kMinDescriptionBytes = 20;
constexpr uint32_t kMinCommandBytes = 12;

// NOP, PlayFX, PlayMusic and Stop pair by position with their values; the Execute methods ignore
// NOP and any unlisted value.
constexpr const char16_t* kCmdNames[] = {u"NOP", u"PlayFX", u"PlayMusic", u"Stop"};
constexpr int32_t kCmdValues[] = {SndCmd_NOP, SndCmd_PlayFX, SndCmd_PlayMusic, SndCmd_Stop};

// Ordinal comparison of the identifiers by UTF-16 units; both arguments are addresses of
// description pointers.
int32_t CompareSoundIds(const void* pKey, const void* pItem) {
    const CGSoundCPI* key = *static_cast<CGSoundCPI* const*>(pKey);
    const CGSoundCPI* item = *static_cast<CGSoundCPI* const*>(pItem);
    const char16_t* a = key->GetID().GetText();
    const char16_t* b = item->GetID().GetText();
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    if (*a == *b) return 0;
    // Units compare as unsigned 16-bit values, so u"Z" orders before u"a", and a proper prefix
    // orders before its extension.
    return static_cast<uint16_t>(*a) < static_cast<uint16_t>(*b) ? -1 : 1;
}

bool IsArrayName(const char16_t* name, const char16_t* arrayName) {
    return ParamNamesEqual(name, arrayName);
}

} // namespace

// ---- CGSoundPalette ----

constinit const CGParamRow CGSoundPalette::s_paramRows[] = {
    ParamRow(u"m_arraySounds", EPT_ARRAY, u"Sound palette").ObjectClass(CLASSID_SOUND_CPI),
};
constinit const CGParamTable CGSoundPalette::s_paramTable = ParamTable(s_paramRows, nullptr);

CGSoundPalette::CGSoundPalette()
    : m_arraySounds(CompareSoundIds), m_pProbe(TRefPtr<CGSoundCPI>::Adopt(new CGSoundCPI)) {}

CGSoundPalette::~CGSoundPalette() {
    CleanUp();
    // CleanUp empties the array first; the probe is released last.
    m_pProbe.Reset();
}

void CGSoundPalette::SetManager(CGSndManager* manager) {
    m_pManager.Reset(manager);
}

CGSoundCPI* CGSoundPalette::GetAt(int32_t i) const {
    // A negative index gives null rather than wrapping to a large unsigned one.
    return i < 0 ? nullptr : m_arraySounds.GetAt(static_cast<uint32_t>(i));
}

CGSoundCPI* CGSoundPalette::Lookup(const char16_t* id) {
    if (!id || !m_pProbe) return nullptr;
    // Renaming the probe makes it the key. The result is borrowed and stays valid only while the
    // palette holds that description.
    m_pProbe->SetID(id);
    return m_arraySounds.Find(m_pProbe);
}

CGSoundCPI* CGSoundPalette::FindById(const char16_t* id) {
    // NewRef gives the caller its own reference, whereas Lookup's result alone is borrowed.
    return NewRef(Lookup(id));
}

bool CGSoundPalette::Add(CGSoundCPI* description) {
    if (!description) return false;
    const int32_t index = m_arraySounds.InsertPointer(description);
    // The reference is added only when this pointer itself went in; the caller keeps its own
    // reference in either case.
    if (index < 0 || GetAt(index) != description) return false; // an equal identifier is present
    description->AddRef();
    return true;
}

bool CGSoundPalette::Play(const char16_t* id) {
    CGSoundCPI* found = Lookup(id);
    if (!found) return false;
    found->Play();
    return true;
}

bool CGSoundPalette::PlaySolo(const char16_t* id) {
    CGSoundCPI* found = Lookup(id);
    if (!found) return false;
    for (uint32_t i = 0; i < m_arraySounds.GetCount(); ++i) {
        CGSoundCPI* other = m_arraySounds.GetAt(i);
        // Every other description of the same type is stopped before found plays. If one of them
        // shares found's sound, that stops found too, and the Play after the loop starts it again.
        if (other != found && other->GetSndType() == found->GetSndType()) other->Stop();
    }
    found->Play();
    return true;
}

bool CGSoundPalette::Stop(const char16_t* id) {
    // A null id stops every description; an id not in the palette answers false.
    if (!id) {
        for (uint32_t i = 0; i < m_arraySounds.GetCount(); ++i)
            m_arraySounds.GetAt(i)->Stop();
        return true;
    }
    CGSoundCPI* found = Lookup(id);
    if (!found) return false;
    found->Stop();
    return true;
}

bool CGSoundPalette::IsPlaying(const char16_t* id) {
    CGSoundCPI* found = Lookup(id);
    return found && found->IsPlaying();
}

void CGSoundPalette::PauseAll() {
    for (uint32_t i = 0; i < m_arraySounds.GetCount(); ++i)
        m_arraySounds.GetAt(i)->Pause();
}

void CGSoundPalette::ResumeAll() {
    // Each description plays again only if its own Pause saw it playing.
    for (uint32_t i = 0; i < m_arraySounds.GetCount(); ++i)
        m_arraySounds.GetAt(i)->Resume();
}

void CGSoundPalette::CleanUp() {
    m_pManager.Reset();
    // Drops the array's references and the manager; the probe stays for later lookups.
    m_arraySounds.ReleaseAll();
}

bool CGSoundPalette::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGSoundPalette::Save");
    if (w.Failed()) return false;
    // Palette record version 1, followed by the description records written through
    // WriteRecordList.
    w.WriteInt32(1);
    WriteRecordList(w, file, m_arraySounds, u"a description record");
    return w.Ok();
}

bool CGSoundPalette::Load(CGFile& file, CGSndManager* manager) {
    struct SRead {
        TRefPtr<CGSoundCPI> pDescription;
        bool blPlayDue;
    };
    std::vector<SRead> read;
    bool ok = false;
    {
        CGRecordReader r(file, u"CGSoundPalette::Load");
        NeedSoundRecordBytes(r, 4, u"version: the record ends early");
        r.ReadInt32(); // the version is not checked
        const int32_t count =
            ReadSoundRecordCount(r, kMinDescriptionBytes, u"count: negative or larger than the bytes left");
        ok = r.Ok();
        if (ok) read.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count && ok; ++i) {
            // Each new description is adopted into the local list, so a failure part-way releases
            // everything read so far when read is destroyed.
            read.push_back(SRead{TRefPtr<CGSoundCPI>::Adopt(new CGSoundCPI), false});
            // ReadRecord neither binds a manager nor loads a sound, so a failed record leaves no
            // sound started.
            ok = read.back().pDescription->ReadRecord(file, read.back().blPlayDue, u"CGSoundPalette::Load");
        }
    }
    // Nothing read by this call stays; the palette keeps what it held.
    if (!ok) return false;
    // The palette's manager is replaced only after every record has parsed.
    SetManager(manager);
    // Insert first: a description whose identifier is already present is dropped before it ever
    // gets a sound, so it cannot start one that nothing could stop.
    std::vector<CGSoundCPI*> due;
    for (SRead& entry : read) {
        CGSoundCPI* description = entry.pDescription;
        // Lookup also sees descriptions inserted earlier in this loop, so of two records with the
        // same identifier only the first is kept.
        if (!Lookup(description->GetID().GetText())) {
            description->SetManager(manager);
            description->Reload();
            // Add takes the palette's own reference.
            Add(description);
            if (entry.blPlayDue) due.push_back(description);
        }
        // Dropping the local reference leaves an added description held by the palette alone and
        // frees a description that was skipped.
        entry.pDescription = nullptr;
    }
    // Plays start only after every description is in place, in record order.
    for (CGSoundCPI* description : due)
        description->Play();
    return true;
}

int32_t CGSoundPalette::GetArrayElementType(const char16_t* name) {
    // Only the name m_arraySounds is handled here; any other name goes to CEditParams.
    return IsArrayName(name, u"m_arraySounds") ? EPT_OBJECT : CEditParams::GetArrayElementType(name);
}

int32_t CGSoundPalette::GetArraySize(const char16_t* name) {
    return IsArrayName(name, u"m_arraySounds") ? GetCount() : CEditParams::GetArraySize(name);
}

bool CGSoundPalette::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!IsArrayName(name, u"m_arraySounds")) return CEditParams::GetArrayElement(name, index, value);
    CGSoundCPI* description = GetAt(index);
    // A negative or missing index answers false.
    if (!description) return false;
    value.SetObject(description);
    value.m_nType = EPT_OBJECT;
    return true;
}

int32_t CGSoundPalette::AddArrayElement(const char16_t* name) {
    if (!IsArrayName(name, u"m_arraySounds")) return CEditParams::AddArrayElement(name);
    auto description = TRefPtr<CGSoundCPI>::Adopt(new CGSoundCPI);
    // The new description gets the palette's current manager but no file, so it holds no sound
    // until one is set.
    description->SetManager(m_pManager);
    const int32_t index = m_arraySounds.InsertPointer(description);
    // A fresh description is named "snd_", so a second add before the first is renamed collides
    // and answers -1; the TRefPtr then frees the new description.
    if (index < 0 || GetAt(index) != description) return -1;
    description.Detach(); // the array took the creation reference
    return index;
}

bool CGSoundPalette::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!IsArrayName(name, u"m_arraySounds")) return CEditParams::RemoveArrayElement(name, index);
    // RemoveRefAt drops the array's reference to the removed description.
    return index >= 0 && m_arraySounds.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGSoundPalette::ClearArray(const char16_t* name) {
    if (!IsArrayName(name, u"m_arraySounds")) return CEditParams::ClearArray(name);
    // Unlike CleanUp, this leaves the palette's manager bound.
    m_arraySounds.ReleaseItems();
    return true;
}

// ---- CGSndCmd ----

constinit const CGParamRow CGSndCmd::s_paramRows[] = {
    ParamRow(u"m_strSndID", EPT_STRING, u"Sound ID").Member<&CGSndCmd::m_strSndID>(),
    ParamRow(u"m_nCmd", EPT_ENUM, u"Command").Member<&CGSndCmd::m_nCmd>().Enum(kCmdNames, kCmdValues),
};
constinit const CGParamTable CGSndCmd::s_paramTable = ParamTable(s_paramRows, nullptr);

CGSndCmd::CGSndCmd() = default;

CGSndCmd::~CGSndCmd() = default;

void CGSndCmd::SetSndID(const char16_t* id) {
    // A null id or a failed Assign leaves the id empty, which ExecuteOnPalette and
    // ExecuteOnManager pass to a Stop as null.
    if (!id || !m_strSndID.Assign(id)) m_strSndID.Empty();
}

CGSndCmd* CGSndCmd::Copy() const {
    // The copy starts with its creation reference, which the caller owns.
    CGSndCmd* copy = new CGSndCmd;
    copy->m_strSndID.Assign(m_strSndID);
    copy->m_nCmd = m_nCmd;
    return copy;
}

bool CGSndCmd::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGSndCmd::Save");
    // Version 1, the command, then the id string, in the same order that Load reads.
    w.WriteInt32(1);
    w.WriteInt32(m_nCmd);
    w.WriteString(m_strSndID);
    return w.Ok();
}

bool CGSndCmd::Load(CGFile& file) {
    CGRecordReader r(file, u"CGSndCmd::Load");
    // Eight bytes are the version and the command ahead of the string.
    NeedSoundRecordBytes(r, 8, u"version, m_nCmd: the record ends early");
    r.ReadInt32(); // the version is not checked
    const int32_t cmd = r.ReadInt32();
    CGString id;
    ReadSoundRecordString(r, id, u"m_strSndID: length larger than the bytes left");
    // Fields are assigned only after the whole record reads well, so a failed load leaves the
    // command as it was.
    if (!r.Ok()) return false;
    m_nCmd = cmd;
    m_strSndID = std::move(id);
    return true;
}

// ---- CGSndCmdArray ----

constinit const CGParamRow CGSndCmdArray::s_paramRows[] = {
    ParamRow(u"m_arrCmd", EPT_ARRAY, u"Sound Commands").ObjectClass(CLASSID_SND_CMD),
};
constinit const CGParamTable CGSndCmdArray::s_paramTable = ParamTable(s_paramRows, nullptr);

CGSndCmdArray::CGSndCmdArray() {
    m_arrCmd.SetGrowStep(8);
}

CGSndCmdArray::~CGSndCmdArray() {
    m_arrCmd.ReleaseAll();
}

CGSndCmd* CGSndCmdArray::GetAt(int32_t i) const {
    return i < 0 ? nullptr : m_arrCmd.GetAt(static_cast<uint32_t>(i));
}

bool CGSndCmdArray::Append(CGSndCmd* cmd) {
    // Null is refused. The list's reference is separate from the caller's, which the caller still
    // releases itself.
    return cmd && m_arrCmd.AppendRef(cmd);
}

void CGSndCmdArray::Clear() {
    m_arrCmd.ReleaseItems();
}

bool CGSndCmdArray::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGSndCmdArray::Save");
    if (w.Failed()) return false;
    w.WriteInt32(1);
    WriteRecordList(w, file, m_arrCmd, u"a command record");
    return w.Ok();
}

bool CGSndCmdArray::Load(CGFile& file) {
    std::vector<TRefPtr<CGSndCmd>> read;
    bool ok = false;
    {
        CGRecordReader r(file, u"CGSndCmdArray::Load");
        NeedSoundRecordBytes(r, 4, u"version: the record ends early");
        r.ReadInt32(); // the version is not checked
        const int32_t count =
            ReadSoundRecordCount(r, kMinCommandBytes, u"count: negative or larger than the bytes left");
        ok = r.Ok();
        if (ok) read.reserve(static_cast<size_t>(count));
        for (int32_t i = 0; i < count && ok; ++i) {
            read.push_back(TRefPtr<CGSndCmd>::Adopt(new CGSndCmd));
            ok = read.back()->Load(file);
        }
    }
    if (ok) {
        // Reserving the whole batch first means a failed reserve appends nothing and the load
        // answers false. Loaded commands go after any already in the list, and the local
        // references drop when read goes out of scope.
        if (!m_arrCmd.Reserve(m_arrCmd.GetCount() + static_cast<uint32_t>(read.size()))) ok = false;
        for (size_t i = 0; ok && i < read.size(); ++i)
            m_arrCmd.AppendRef(read[i]);
    }
    return ok;
}

bool CGSndCmdArray::ExecuteOnPalette(CGSoundPalette* palette) {
    if (!palette) return false;
    for (uint32_t i = 0; i < m_arrCmd.GetCount(); ++i) {
        const CGSndCmd* cmd = m_arrCmd.GetAt(i);
        const CGString& id = cmd->GetSndID();
        switch (cmd->GetCmd()) {
            case SndCmd_PlayFX:
                // PlayFX plays the one description and leaves the others playing.
                palette->Play(id.GetText());
                break;
            case SndCmd_PlayMusic:
                // PlayMusic first stops the other descriptions of the same type.
                palette->PlaySolo(id.GetText());
                break;
            case SndCmd_Stop:
                palette->Stop(id.HasText() ? id.GetText() : nullptr); // no id: every sound
                break;
            // NOP and unlisted commands do nothing.
            default:
                break;
        }
    }
    return false;
}

bool CGSndCmdArray::ExecuteOnManager(CGSndManager* manager) {
    if (!manager) return false;
    for (uint32_t i = 0; i < m_arrCmd.GetCount(); ++i) {
        const CGSndCmd* cmd = m_arrCmd.GetAt(i);
        const CGString& id = cmd->GetSndID();
        switch (cmd->GetCmd()) {
            case SndCmd_PlayFX:
            case SndCmd_PlayMusic:
                // The manager has no solo play, so both play commands go to PlayFx.
                manager->PlayFx(id.GetText());
                break;
            case SndCmd_Stop:
                manager->StopFx(id.HasText() ? id.GetText() : nullptr); // no id: every effect sound
                break;
            default:
                break;
        }
    }
    return false;
}

int32_t CGSndCmdArray::GetArrayElementType(const char16_t* name) {
    return IsArrayName(name, u"m_arrCmd") ? EPT_OBJECT : CEditParams::GetArrayElementType(name);
}

int32_t CGSndCmdArray::GetArraySize(const char16_t* name) {
    return IsArrayName(name, u"m_arrCmd") ? GetCount() : CEditParams::GetArraySize(name);
}

bool CGSndCmdArray::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!IsArrayName(name, u"m_arrCmd")) return CEditParams::GetArrayElement(name, index, value);
    CGSndCmd* cmd = GetAt(index);
    if (!cmd) return false;
    value.SetObject(cmd);
    value.m_nType = EPT_OBJECT;
    return true;
}

int32_t CGSndCmdArray::AddArrayElement(const char16_t* name) {
    if (!IsArrayName(name, u"m_arrCmd")) return CEditParams::AddArrayElement(name);
    const auto cmd = TRefPtr<CGSndCmd>::Adopt(new CGSndCmd);
    // The new command takes the last index, which is what this returns.
    return m_arrCmd.AppendRef(cmd) ? GetCount() - 1 : -1;
}

bool CGSndCmdArray::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!IsArrayName(name, u"m_arrCmd")) return CEditParams::RemoveArrayElement(name, index);
    return index >= 0 && m_arrCmd.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGSndCmdArray::ClearArray(const char16_t* name) {
    if (!IsArrayName(name, u"m_arrCmd")) return CEditParams::ClearArray(name);
    Clear();
    return true;
}

bool CGSndCmdArray::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!IsArrayName(name, u"m_arrCmd")) return CEditParams::SwapArrayElements(name, i, j);
    // Both indexes are checked against the count before the swap.
    if (i < 0 || j < 0 || i >= GetCount() || j >= GetCount()) return false;
    return m_arrCmd.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

CGSndCmdArray* CreateSndCmdArrayCopy(CGSndCmdArray* list) {
    CGSndCmdArray* copy = new CGSndCmdArray;
    copy->Clear();
    // A null list gives an empty copy. Each command is copied rather than shared, so editing the
    // copy leaves the source alone.
    for (int32_t i = 0; list && i < list->GetCount(); ++i) {
        const auto cmd = TRefPtr<CGSndCmd>::Adopt(list->GetAt(i)->Copy());
        // The local reference drops at the end of each iteration, leaving the copy's own.
        copy->Append(cmd);
    }
    return copy;
}

} // namespace DI20
