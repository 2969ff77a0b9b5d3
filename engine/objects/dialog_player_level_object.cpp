// The dialog-player level object and its strings.
#include "engine/objects/dialog_player_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/events/chanel_data.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/events/events_rules.h"
#include "engine/media/sound_palette.h"
#include "engine/objects/event_array_record.h"
#include "engine/objects/second_stream_header.h"
#include "engine/objects/snd_palette_level_object.h"

namespace DI20 {

namespace {

// Save writes version 2. Load reads m_fPrologueDelay only from records of version 2 or later, so
// an older record leaves the current prologue delay as it is.
constexpr int32_t kDialogVersion = 2;
// LoadState ignores this number and always reads the prologue delay.
constexpr int32_t kDialogStateVersion = 1;
constexpr int32_t kStringVersion = 1;
// These are the flags a new player starts with. The constructor also makes AutoLogic available,
// but it starts unset.
constexpr uint32_t kDialogFlags =
    EGLevObjFlags_WantUI | EGLevObjFlags_WantTU | EGLevObjFlags_Visible | EGLevObjFlags_Enable;
// This one name selects the strings array in every array accessor and in the parameter table.
constexpr const char16_t* kStringsName = u"m_arrStrings";
// The smallest string entry: a presence word of 0.
constexpr uint32_t kMinStringEntryBytes = 4;

// Command strings are matched without case against either of two spellings, so "NEXT" and
// "btn_next" both count as next.
bool IsOneOf(const CGString& text, const char16_t* a, const char16_t* b) {
    return text.CompareNoCase(a) == 0 || text.CompareNoCase(b) == 0;
}

} // namespace

// ---- CGDlgString ----

CGDialogPlayerLevelObject::CGDlgString::CGDlgString()
    : m_pOnStartEvents(TRefPtr<CGEventArray>::Adopt(new CGEventArray)),
      m_pOnEndEvents(TRefPtr<CGEventArray>::Adopt(new CGEventArray)) {}

// Drops both per-string event arrays when the string goes away.
CGDialogPlayerLevelObject::CGDlgString::~CGDlgString() {
    DropEventArray(m_pOnStartEvents);
    DropEventArray(m_pOnEndEvents);
}

// Builds "message -> voice" in m_strDisplay and returns its buffer. Example: message "Hi" and
// voice "v1" give "Hi -> v1". The pointer refers to the member, so the next call rewrites the text
// behind it.
const char16_t* CGDialogPlayerLevelObject::CGDlgString::GetDisplayText() {
    m_strDisplay.Assign(m_strMsg);
    m_strDisplay.Append(u" -> ");
    m_strDisplay.Append(m_strVoiceID);
    return m_strDisplay.GetText();
}

// Record layout: version, show delay, message, voice ID, start events, end events. Load reads the
// fields in exactly this order.
bool CGDialogPlayerLevelObject::CGDlgString::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGDlgString::Save");
    w.WriteInt32(kStringVersion);
    w.WriteFloat(m_fShowDelay);
    w.WriteString(m_strMsg);
    w.WriteString(m_strVoiceID);
    WriteEventArrayRecord(w, file, m_pOnStartEvents);
    WriteEventArrayRecord(w, file, m_pOnEndEvents);
    return w.Ok();
}

// The stored version is read and then ignored, so every string record is taken as this one layout.
bool CGDialogPlayerLevelObject::CGDlgString::Load(CGFile& file) {
    CGRecordReader r(file, u"CGDlgString::Load");
    r.ReadInt32(); // version
    m_fShowDelay = r.ReadFloat();
    r.ReadString(m_strMsg);
    r.ReadString(m_strVoiceID);
    ReadEventArrayRecord(r, file, m_pOnStartEvents);
    ReadEventArrayRecord(r, file, m_pOnEndEvents);
    return r.Ok();
}

namespace {

using CGDlgString = CGDialogPlayerLevelObject::CGDlgString;

// Parameter-table getter that writes the raw pointer of the event array chosen by M into out,
// typed as CEditParams*.
template <TRefPtr<CGEventArray> CGDlgString::*M>
void GetStringArray(CEditParams* self, void* out) {
    *static_cast<CEditParams**>(out) = (static_cast<CGDlgString*>(self)->*M).Get();
}

} // namespace

// Each string exposes its delay, texts and two read-only event arrays to the editor.
const CGParamTable* CGDialogPlayerLevelObject::CGDlgString::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGDialogPlayerLevelObject::CGDlgString::s_paramRows[] = {
    ParamRow(u"m_fShowDelay", EPT_FLOAT, u"Show Delay").Member<&CGDlgString::m_fShowDelay>(),
    ParamRow(u"m_strMsg", EPT_STRING, u"Message").Member<&CGDlgString::m_strMsg>(),
    ParamRow(u"m_strVoiceID", EPT_STRING, u"Sound ID").Member<&CGDlgString::m_strVoiceID>(),
    ParamRow(u"m_pOnStartEvents", EPT_OBJECT, u"OnStart Events")
        .ReadOnly()
        .Get(&GetStringArray<&CGDlgString::m_pOnStartEvents>),
    ParamRow(u"m_pOnEndEvents", EPT_OBJECT, u"OnEnd Events")
        .ReadOnly()
        .Get(&GetStringArray<&CGDlgString::m_pOnEndEvents>),
};
// A string's table has no parent table, so it offers only the rows above.
constinit const CGParamTable CGDialogPlayerLevelObject::CGDlgString::s_paramTable =
    ParamTable(s_paramRows, nullptr);

// ---- The player ----

CGDialogPlayerLevelObject::CGDialogPlayerLevelObject()
    : m_pOnStartEvents(TRefPtr<CGEventArray>::Adopt(new CGEventArray)),
      m_pOnEndEvents(TRefPtr<CGEventArray>::Adopt(new CGEventArray)),
      m_pChanelDataEvent(TRefPtr<CGChanelDataEvent>::Adopt(new CGChanelDataEvent)),
      m_pSndPalette(TRefPtr<CGSoundPalette>::Adopt(new CGSoundPalette)) {
    // Every player starts with ID "dialog_" and the default flags. Its packet is a command-string
    // packet, so ShowText can put the text into it.
    m_nCLSID = EGLevObjCLSID_DialogPlayer;
    m_strID.Assign(u"dialog_");
    m_nFlags = kDialogFlags;
    // AutoLogic is added here so that ChangeOwnFlags may set or clear it. The player does not
    // start with it set.
    m_nAvailableFlags = kDialogFlags | EGLevObjFlags_AutoLogic;
    m_nInventoryCategory = EGLevObjInventoryCategory_NoArrangeableItems;
    // ShowText only writes into a packet of the command-string kind, and this is the packet it
    // normally finds.
    m_pChanelDataEvent->SetChanelData(TRefPtr<CGChanelData>::Adopt(new CGCmdStringChanelData));
}

// Strings are released first, then the event arrays, the channel event and the palette.
CGDialogPlayerLevelObject::~CGDialogPlayerLevelObject() {
    m_arrStrings.ReleaseAll();
    ReleaseOwned();
}

// The palette is cleaned up before its reference is dropped.
void CGDialogPlayerLevelObject::ReleaseOwned() {
    DropEventArray(m_pOnStartEvents);
    DropEventArray(m_pOnEndEvents);
    m_pChanelDataEvent = nullptr;
    if (m_pSndPalette) m_pSndPalette->CleanUp();
    m_pSndPalette = nullptr;
}

// Unlike the destructor, this empties the event arrays but keeps the array objects and the channel
// event, so the player can be filled again.
void CGDialogPlayerLevelObject::CleanUp() {
    m_arrStrings.ReleaseAll();
    if (m_pOnStartEvents) m_pOnStartEvents->Clear();
    if (m_pOnEndEvents) m_pOnEndEvents->Clear();
    if (m_pSndPalette) m_pSndPalette->CleanUp();
    CGLevelObject::CleanUp();
}

// A null string is refused. Otherwise the result is whatever AppendRef returns.
bool CGDialogPlayerLevelObject::AddString(CGDlgString* string) {
    return string && m_arrStrings.AppendRef(string);
}

// The index -1, used before the first string, gives null. Any other index goes straight to GetAt.
CGDialogPlayerLevelObject::CGDlgString* CGDialogPlayerLevelObject::CurrentString() const {
    if (m_nCurIndex < 0) return nullptr;
    return m_arrStrings.GetAt(static_cast<uint32_t>(m_nCurIndex));
}

// Only bits inside m_nAvailableFlags can change, and clear wins over set for the same bit.
// Example: flags 0101, available 0111, set 1010, clear 0001 gives 0110. OnFlagsChanged then gets
// the newly set bits (0010) and the newly cleared bits (0001).
void CGDialogPlayerLevelObject::ChangeOwnFlags(uint32_t set, uint32_t clear) {
    const uint32_t before = m_nFlags;
    m_nFlags = (m_nFlags | (set & m_nAvailableFlags)) & ~(clear & m_nAvailableFlags);
    OnFlagsChanged(m_nFlags & ~before, before & ~m_nFlags);
}

// ---- Playing ----

void CGDialogPlayerLevelObject::ShowText(const char16_t* text) {
    // Nothing is sent without a channel event, a frame and the frame's logic VM.
    if (!m_pChanelDataEvent || !m_pFrame) return;
    TRefPtr<IGLogicVM> vm = TRefPtr<IGLogicVM>::Adopt(m_pFrame->GetLogicVM());
    if (!vm) return;
    // Local references keep the event and the frame alive while the VM handles the event.
    TRefPtr<CGChanelDataEvent> event(m_pChanelDataEvent);
    TRefPtr<IGLevelFrame> frame(m_pFrame);
    CGChanelData* packet = event->GetChanelData();
    // Any other packet kind is sent as it is, without the text.
    if (packet && packet->GetKind() == EGCDK_CmdString)
        static_cast<CGCmdStringChanelData*>(packet)->m_strCmd.Assign(text);
    // The same event object is reused for every string, so its processed mark is reset before each
    // send.
    event->ResetProcessed();
    vm->SendEvent(event.Get(), frame.Get());
}

// The hold keeps the player alive while the start events run. After the reset, OnTimeUpdate waits
// m_fPrologueDelay and then calls NextString. The player is made visible because time updates only
// advance while Visible is set.
void CGDialogPlayerLevelObject::StartDialog() {
    TRefPtr<CGDialogPlayerLevelObject> hold(this);
    m_fElapsed = 0.0f;
    m_nCurIndex = -1;
    m_nState = StatePrologue;
    ChangeOwnFlags(EGLevObjFlags_WantTU | EGLevObjFlags_Visible, EGLevObjFlags_LogicMask);
    ClearText();
    ExecEvents(m_pOnStartEvents);
}

// Moves to the next string, shows its text, plays its voice and runs its start events. Example:
// with 3 strings and index 2, the index becomes 3 and the method returns without showing anything.
void CGDialogPlayerLevelObject::NextString() {
    TRefPtr<CGDialogPlayerLevelObject> hold(this);
    const int32_t count = GetStringCount();
    // A restored index out of range counts as past the last string.
    if (m_nCurIndex < -1 || m_nCurIndex >= count) {
        m_nCurIndex = count;
        return;
    }
    ++m_nCurIndex;
    if (m_nCurIndex >= count) return; // the update finishes the dialog
    TRefPtr<CGDlgString> string(CurrentString());
    m_fElapsed = 0.0f;
    // The timer restarts so the string's show delay is measured from this point.
    m_nState = StateShowing;
    ShowText(string->m_strMsg.GetText());
    // A voice plays only if it has an ID and there is a palette. Music content uses PlaySolo,
    // otherwise Play.
    if (string->m_strVoiceID.HasText() && m_pSndPalette) {
        if (m_blMusicContent)
            m_pSndPalette->PlaySolo(string->m_strVoiceID.GetText());
        else
            m_pSndPalette->Play(string->m_strVoiceID.GetText());
    }
    // The start events run after the text is sent and the sound has started.
    ExecEvents(string->m_pOnStartEvents);
}

// The state check makes a second finish do nothing, so the end events run once per dialog.
void CGDialogPlayerLevelObject::FinishDialog() {
    if (m_nState == StateFinished) return;
    TRefPtr<CGDialogPlayerLevelObject> hold(this);
    // Passing null to Stop is used here to silence the palette when the dialog finishes.
    if (m_pSndPalette) m_pSndPalette->Stop(nullptr);
    ClearText();
    m_fElapsed = 0.0f;
    m_nState = StateFinished;
    ExecEvents(m_pOnEndEvents);
    // Sets again the logic bits that StartDialog cleared. Visible and WantTU are left as they are.
    ChangeOwnFlags(EGLevObjFlags_LogicMask, 0);
}

// The dialog advances only when the base update returns 0 and the player is visible. The elapsed
// time keeps counting until the next reset.
int32_t CGDialogPlayerLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt);
    if (done != 0 || !(m_nFlags & EGLevObjFlags_Visible)) return done;
    TRefPtr<CGDialogPlayerLevelObject> hold(this);
    m_fElapsed += dt;
    switch (m_nState) {
        case StatePrologue:
        case StateMargin:
            // Example: with a prologue delay of 1.0 and steps of 0.25, the fourth update calls
            // NextString.
            if (m_fElapsed >= (m_nState == StatePrologue ? m_fPrologueDelay : m_fMarginDelay)) {
                m_fElapsed = 0.0f;
                m_nState = StateShowing;
                NextString();
            }
            break;
        case StateShowing: {
            // Once the index has passed the last string, no current string is found and the dialog
            // finishes.
            TRefPtr<CGDlgString> string(CurrentString());
            if (!string) {
                FinishDialog();
                break;
            }
            bool over = false;
            // With a positive show delay, only time ends the string. With a delay of 0 or less,
            // the string ends when its voice stops. With no voice or no palette it never ends by
            // time, and only a click or a command moves on.
            if (string->m_fShowDelay > 0.0f)
                over = m_fElapsed >= string->m_fShowDelay;
            else
                over = m_pSndPalette && string->m_strVoiceID.HasText() &&
                       !m_pSndPalette->IsPlaying(string->m_strVoiceID.GetText());
            // The text is cleared and the player enters the margin wait. After m_fMarginDelay the
            // next string follows.
            if (over) {
                ClearText();
                m_fElapsed = 0.0f;
                m_nState = StateMargin;
                ExecEvents(string->m_pOnEndEvents);
            }
            break;
        }
        default:
            break;
    }
    return 0;
}

// ---- Input and events ----

bool CGDialogPlayerLevelObject::OnMouseLBtnDown(float x, float y, uint32_t flags) {
    (void)x;
    (void)y;
    (void)flags;
    // In any other state a click moves to the next string, even during the prologue or margin
    // wait.
    if (m_nState == StateIdle || m_nState == StateFinished) return false;
    NextString();
    return true;
}

bool CGDialogPlayerLevelObject::HandleEvent(CGEvent* event) {
    if (!event) return false;
    TRefPtr<CGDialogPlayerLevelObject> hold(this);
    switch (event->GetEventID()) {
        case EGLEID_CmdEvent:
            // Every command event is marked processed, but only DoSkip finishes the dialog.
            if (static_cast<CGCmdEvent*>(event)->m_nCmdID == EGCEC_DoSkip) FinishDialog();
            event->SetProcessed(true);
            return true;
        case EGLEID_SoundEvent:
            // Sound events go to the palette helper, which is told whether the content is music.
            return HandlePaletteSoundEvent(m_pSndPalette, m_blMusicContent, event);
        case EGLEID_CmdStringEvent: {
            const CGString& cmd = static_cast<CGCmdStringEvent*>(event)->m_strCmdID;
            // An empty command acts as skip. Commands that match nothing are still marked
            // processed.
            if (!cmd.HasText() || IsOneOf(cmd, u"skip_btn", u"btn_skip"))
                FinishDialog();
            else if (IsOneOf(cmd, u"next", u"btn_next"))
                NextString();
            else if (IsOneOf(cmd, u"start", u"btn_start"))
                StartDialog();
            event->SetProcessed(true);
            return true;
        }
        default:
            return CGLevelObject::HandleEvent(event);
    }
}

// ---- Place and services ----

bool CGDialogPlayerLevelObject::HitTest(float x, float y, float* depth) {
    // Tests m_rcClick as stored, with no offset added, and reports the rectangle's z as the depth.
    if (!m_rcClick.Contains(x, y)) return false;
    if (depth) *depth = m_rcClick.z;
    return true;
}

bool CGDialogPlayerLevelObject::GetBoundingRect(CGRect* out, bool world) {
    if (!out) return false;
    *out = m_rcClick;
    // Only the world form is moved by the world position. The local form is m_rcClick itself.
    if (world) {
        CGVec3 at;
        GetWorldPos(at);
        out->OffsetVec3(at);
    }
    return true;
}

// The renderer is not used. Only the palette gets the sound manager.
void CGDialogPlayerLevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    (void)renderer;
    if (m_pSndPalette) m_pSndPalette->SetManager(sound);
}

void CGDialogPlayerLevelObject::Pause() {
    if (m_pSndPalette) m_pSndPalette->PauseAll();
}

void CGDialogPlayerLevelObject::Resume() {
    if (m_pSndPalette) m_pSndPalette->ResumeAll();
}

// Copies the events, delays, click settings, channel event and music flag. This method itself
// copies no strings and no palette entries, and it names the clone through AssignCloneID.
CGDialogPlayerLevelObject* CGDialogPlayerLevelObject::Clone() {
    auto* clone = new CGDialogPlayerLevelObject;
    clone->m_pOnStartEvents->CopyFrom(m_pOnStartEvents);
    clone->m_pOnEndEvents->CopyFrom(m_pOnEndEvents);
    clone->m_fPrologueDelay = m_fPrologueDelay;
    clone->m_fMarginDelay = m_fMarginDelay;
    clone->m_rcClick = m_rcClick;
    clone->m_blOnClickSendNext = m_blOnClickSendNext;
    // Without a channel event in the source, the clone keeps the new one its constructor made.
    if (m_pChanelDataEvent) {
        clone->m_pChanelDataEvent =
            TRefPtr<CGChanelDataEvent>::Adopt(static_cast<CGChanelDataEvent*>(m_pChanelDataEvent->Clone()));
    }
    clone->m_blMusicContent = m_blMusicContent;
    AssignCloneID(clone->m_strID, m_strID);
    clone->CopyFrom(this);
    return clone;
}

// ---- Records ----

void CGDialogPlayerLevelObject::WriteFields(CGRecordWriter& w, CGFile& file) {
    // Shared by Save and SaveState. ReadFields must read the same fields in the same order.
    w.WriteString(m_strID);
    w.WriteFloat(m_fMarginDelay);
    w.WriteFloat(m_fElapsed);
    w.WriteInt32(m_nCurIndex);
    w.WriteInt32(m_nState);
    w.WriteRect(m_rcClick);
    w.WriteBool8(m_blOnClickSendNext);
    WriteEventArrayRecord(w, file, m_pOnStartEvents);
    WriteEventArrayRecord(w, file, m_pOnEndEvents);
    // The count is followed by one entry per string, each starting with a presence word of true.
    w.WriteInt32(GetStringCount());
    for (uint32_t i = 0; i < m_arrStrings.GetCount() && w.Ok(); ++i) {
        w.WriteBool32(true);
        if (w.Ok() && !m_arrStrings.GetAt(i)->Save(file)) w.Fail(u"dialog string");
    }
    // A presence word comes before the event, so a player with no channel event writes just that
    // word.
    w.WriteBool32(m_pChanelDataEvent != nullptr);
    if (m_pChanelDataEvent && w.Ok() && !m_pChanelDataEvent->Save(file)) w.Fail(u"channel event");
    w.WriteBool8(m_blMusicContent);
    WritePaletteRecord(w, file, m_pSndPalette);
    // The prologue delay comes last, so ReadFields can stop before it for records older than
    // version 2.
    w.WriteFloat(m_fPrologueDelay);
}

void CGDialogPlayerLevelObject::ReadFields(CGRecordReader& r, CGFile& file, CGSndManager* sound,
                                           bool withPrologue) {
    r.ReadString(m_strID);
    // Called right after the ID is replaced by the one read.
    NoteNameChange();
    m_fMarginDelay = r.ReadFloat();
    m_fElapsed = r.ReadFloat();
    m_nCurIndex = r.ReadInt32();
    m_nState = r.ReadInt32();
    m_rcClick = r.ReadRect();
    m_blOnClickSendNext = r.ReadBool8();
    ReadEventArrayRecord(r, file, m_pOnStartEvents);
    ReadEventArrayRecord(r, file, m_pOnEndEvents);
    // The count is read with 4 bytes as the size of the smallest entry.
    const int32_t count = r.ReadListCount(kMinStringEntryBytes);
    // Loading replaces the old strings. It does not add to them.
    m_arrStrings.ReleaseAll();
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        // An entry whose presence word is 0 is skipped without being loaded.
        if (!r.ReadBool32() || !r.Ok()) continue;
        const auto string = TRefPtr<CGDlgString>::Adopt(new CGDlgString);
        // A string that fails to load marks the reader as failed and is not added.
        if (!string->Load(file))
            r.Fail(u"dialog string");
        else
            m_arrStrings.AppendRef(string);
    }
    if (r.ReadBool32() && r.Ok()) {
        // Only a channel-data event may stand here: another kind's record would be misread.
        if (r.ReadInt32() != EGLEID_ChanelDataEvent) {
            r.Fail(u"channel event of another type");
        } else {
            // A player with no channel event gets a new one before loading into it.
            if (!m_pChanelDataEvent)
                m_pChanelDataEvent = TRefPtr<CGChanelDataEvent>::Adopt(new CGChanelDataEvent);
            if (r.Ok() && !m_pChanelDataEvent->Load(file)) r.Fail(u"channel event");
        }
    }
    m_blMusicContent = r.ReadBool8();
    ReadPaletteRecord(r, file, m_pSndPalette, sound);
    // Example: a version-1 record leaves m_fPrologueDelay as it was.
    if (withPrologue) m_fPrologueDelay = r.ReadFloat();
    // The palette is given the sound manager only after a read that succeeded.
    if (r.Ok() && m_pSndPalette) m_pSndPalette->SetManager(sound);
}

bool CGDialogPlayerLevelObject::Save(CGFile& file) {
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGDialogPlayerLevelObject::Save");
    w.WriteInt32(kDialogVersion);
    WriteFields(w, file);
    return w.Ok();
}

bool CGDialogPlayerLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGDialogPlayerLevelObject::Load");
    const int32_t version = r.ReadVersion(kDialogVersion);
    // Example: a record written as version 1 is read without the prologue delay.
    ReadFields(r, file, sound, version >= 2);
    return r.Ok();
}

bool CGDialogPlayerLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGDialogPlayerLevelObject::SaveState");
    w.WriteInt32(kDialogStateVersion);
    WriteFields(w, *main);
    // The second file gets only a header carrying the state version. LoadState skips it with the
    // value 1.
    WriteSecondHeader(w, second, u"CGDialogPlayerLevelObject::SaveState", {kDialogStateVersion});
    return w.Ok();
}

bool CGDialogPlayerLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                          CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGDialogPlayerLevelObject::LoadState");
    // State records always carry the prologue delay, whatever their version.
    r.ReadInt32(); // version
    ReadFields(r, *main, sound, true);
    SkipSecondHeader(r, second, u"CGDialogPlayerLevelObject::LoadState", 1);
    return r.Ok();
}

// ---- Properties ----

int32_t CGDialogPlayerLevelObject::GetArrayElementType(const char16_t* name) {
    return ParamNamesEqual(name, kStringsName) ? EPT_OBJECT : CGLevelObject::GetArrayElementType(name);
}

int32_t CGDialogPlayerLevelObject::GetArraySize(const char16_t* name) {
    return ParamNamesEqual(name, kStringsName) ? GetStringCount() : -1;
}

bool CGDialogPlayerLevelObject::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    if (!ParamNamesEqual(name, kStringsName)) return CGLevelObject::GetArrayElement(name, index, value);
    // An index outside the list leaves value untouched, but the call still returns true.
    if (index >= 0 && index < GetStringCount())
        value.SetObject(m_arrStrings.GetAt(static_cast<uint32_t>(index)));
    return true;
}

int32_t CGDialogPlayerLevelObject::AddArrayElement(const char16_t* name) {
    if (!ParamNamesEqual(name, kStringsName)) return -1;
    // Returns 1 on success, not the index of the new string.
    const bool added = AddString(TRefPtr<CGDlgString>::Adopt(new CGDlgString));
    return added ? 1 : -1;
}

bool CGDialogPlayerLevelObject::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (!ParamNamesEqual(name, kStringsName)) return CGLevelObject::RemoveArrayElement(name, index);
    // A negative index is refused. Other indexes go to RemoveRefAt.
    return index >= 0 && m_arrStrings.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGDialogPlayerLevelObject::ClearArray(const char16_t* name) {
    if (!ParamNamesEqual(name, kStringsName)) return CGLevelObject::ClearArray(name);
    // Unlike the other array calls, this path always reports success.
    m_arrStrings.ReleaseItems();
    return true;
}

bool CGDialogPlayerLevelObject::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (!ParamNamesEqual(name, kStringsName)) return CGLevelObject::SwapArrayElements(name, i, j);
    const int32_t count = GetStringCount();
    // Both indexes must lie inside the list before the swap is tried.
    if (i < 0 || j < 0 || i >= count || j >= count) return false;
    return m_arrStrings.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(j));
}

namespace {

using CGDialog = CGDialogPlayerLevelObject;

// Getter for an owned object that writes the raw pointer of member M into out, typed as
// CEditParams*.
template <class T, TRefPtr<T> CGDialog::*M>
void GetOwned(CEditParams* self, void* out) {
    *static_cast<CEditParams**>(out) = (static_cast<CGDialog*>(self)->*M).Get();
}

// The value passed to a command is ignored. Its row simply calls Run on the player and reports
// success.
template <void (CGDialog::*Run)()>
bool RunCommand(CEditParams* self, const void*) {
    (static_cast<CGDialog*>(self)->*Run)();
    return true;
}

} // namespace

const CGParamTable* CGDialogPlayerLevelObject::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGDialogPlayerLevelObject::s_paramRows[] = {
    ParamSection(u"Dialog Level Object"),
    ParamRow(u"m_fPrologueDelay", EPT_FLOAT, u"Prologue Delay").Member<&CGDialog::m_fPrologueDelay>(),
    ParamRow(u"m_fMarginDelay", EPT_FLOAT, u"Margin Delay").Member<&CGDialog::m_fMarginDelay>(),
    ParamRow(u"m_rcClick", EPT_RECT, u"rcClick").Member<&CGDialog::m_rcClick>(),
    ParamRow(u"m_blOnClickSendNext", EPT_BOOL, u"OnClick do Next").Member<&CGDialog::m_blOnClickSendNext>(),
    ParamRow(u"m_pOnStartEvents", EPT_OBJECT, u"OnStart Events")
        .ReadOnly()
        .Get(&GetOwned<CGEventArray, &CGDialog::m_pOnStartEvents>),
    ParamRow(u"m_pOnEndEvents", EPT_OBJECT, u"OnEnd Events")
        .ReadOnly()
        .Get(&GetOwned<CGEventArray, &CGDialog::m_pOnEndEvents>),
    ParamRow(u"m_pChanelDataEvent", EPT_OBJECT, u"Send Data")
        .ReadOnly()
        .Get(&GetOwned<CGChanelDataEvent, &CGDialog::m_pChanelDataEvent>),
    ParamRow(u"m_blMusicContent", EPT_BOOL, u"Music").Member<&CGDialog::m_blMusicContent>(),
    ParamRow(u"m_pSndPalette", EPT_OBJECT, u"Snd Palette")
        .ReadOnly()
        .Get(&GetOwned<CGSoundPalette, &CGDialog::m_pSndPalette>),
    ParamRow(kStringsName, EPT_ARRAY, u"Strings array"),
    ParamRow(u"m_btnInit", EPT_COMMAND, u"Init").Set(&RunCommand<&CGDialog::StartDialog>),
    ParamRow(u"m_btnNext", EPT_COMMAND, u"Next").Set(&RunCommand<&CGDialog::NextString>),
    ParamRow(u"m_btnSkip", EPT_COMMAND, u"Skip").Set(&RunCommand<&CGDialog::FinishDialog>),
    ParamSectionEnd(u"__DialogLevelObject"),
};
// The player's rows are chained to the base level-object table, so both sets of properties are
// shown.
constinit const CGParamTable CGDialogPlayerLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
