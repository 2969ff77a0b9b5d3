// The listen-and-repeat sound game.
#include "engine/minigames/logic/game_sound_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/events/event_kinds.h"
#include "engine/media/bass_sound.h"
#include "engine/media/snd_manager.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/index_list_text.h"
#include "engine/minigames/common/minigame_value_lists.h"
#include "engine/objects/object_event_lists.h"
#include "engine/objects/scene_control_geometry.h"

namespace DI20 {

namespace {

constexpr int32_t kSoundGameVersion = 5;
constexpr int32_t kDescriptorVersion = 1;

// Event lists need the stream under the reader or writer.
void WriteEvents(CGRecordWriter& w, const TRefArray<CGEvent>& events) {
    // Event lists are written through the writer's file. Without a file, the writer is failed with
    // "events", so later Ok checks end the record there.
    if (CGFile* file = w.GetFile()) {
        object_event_lists::Write(w, *file, events);
    } else {
        w.Fail(u"events");
    }
}

void ReadEvents(CGRecordReader& r, TRefArray<CGEvent>& events) {
    // The list is emptied before anything is read. A read with no file therefore leaves it empty
    // instead of holding the events it had before.
    events.ReleaseAll();
    if (CGFile* file = r.GetFile()) {
        object_event_lists::Read(r, *file, events);
    } else {
        r.Fail(u"events");
    }
}

} // namespace

// ---- CGSndDescriptor ----

void CGSndDescriptor::Save(CGRecordWriter& w) {
    // Load reads these fields in this same order: version, file name, start events, stop events.
    w.WriteInt32(kDescriptorVersion);
    w.WriteString(m_strSndFilename);
    WriteEvents(w, m_arrStartEvents);
    WriteEvents(w, m_arrStopEvents);
}

void CGSndDescriptor::Load(CGRecordReader& r) {
    r.ReadInt32(); // the version is not looked at
    r.ReadString(m_strSndFilename);
    ReadEvents(r, m_arrStartEvents);
    ReadEvents(r, m_arrStopEvents);
}

CGSndDescriptor* CGSndDescriptor::Copy() const {
    // The returned pointer carries the one reference the caller must take over, as Clone does with
    // TRefPtr::Adopt.
    auto* copy = new CGSndDescriptor();
    copy->m_strSndFilename.Assign(m_strSndFilename);
    copy->m_arrStartEvents.AppendClones(m_arrStartEvents);
    copy->m_arrStopEvents.AppendClones(m_arrStopEvents);
    return copy;
}

// Maps the editor's array names to the two event lists. Any other name gets an empty SEditArray.
SEditArray CGSndDescriptor::FindEditArray(const char16_t* name) {
    if (edit_arrays::SameName(name, u"m_arrStartEvents")) return edit_arrays::Events(m_arrStartEvents);
    if (edit_arrays::SameName(name, u"m_arrStopEvents")) return edit_arrays::Events(m_arrStopEvents);
    return SEditArray{};
}

// Only the file name is bound to a member. The two array rows reach their lists by name through
// FindEditArray.
constinit const CGParamRow CGSndDescriptor::s_paramRows[] = {
    ParamRow(u"m_strSndFilename", EPT_FILE_NAME, u"Sound filename")
        .Member<&CGSndDescriptor::m_strSndFilename>(),
    ParamRow(u"m_arrStartEvents", EPT_ARRAY, u"Start sound events"),
    ParamRow(u"m_arrStopEvents", EPT_ARRAY, u"Stop sound events"),
};
constinit const CGParamTable CGSndDescriptor::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- CGGameSoundLevelObject ----

CGGameSoundLevelObject::CGGameSoundLevelObject() : TEditArrayHost(u"game_snd_") {
    m_nCLSID = kClassID;
    m_nFlags = kMiniGameTickedFlags;
    // The ticked flags are on from the start, so OnTimeUpdate runs every update. The available
    // flags add the done flags on top of them.
    m_nAvailableFlags = kMiniGameTickedFlags | kMiniGameDoneFlags;
}

CGGameSoundLevelObject::~CGGameSoundLevelObject() {
    ReleaseSounds();
    ReleaseGameSound(m_pWrongSnd);
}

// Unlike the destructor, this releases the wrong sound before the other sounds and then runs the
// mini-game base CleanUp.
void CGGameSoundLevelObject::CleanUp() {
    ReleaseGameSound(m_pWrongSnd);
    ReleaseSounds();
    CGMiniGameLevelObject::CleanUp();
}

void CGGameSoundLevelObject::ReleaseSounds() {
    // Released first to last.
    for (TRefPtr<CGBassSound>& sound : m_arrSounds)
        sound = nullptr;
    m_arrSounds.clear();
    // The playing marks are emptied together with the sounds, so both lists keep one slot per
    // description, index for index.
    m_arrPlaying.ResetValues();
}

SEditArray CGGameSoundLevelObject::FindEditArray(const char16_t* name) {
    if (edit_arrays::SameName(name, u"m_arrSndStates")) return edit_arrays::Objects(m_arrSndStates);
    if (edit_arrays::SameName(name, u"m_arrOnErrorEvents")) return edit_arrays::Events(m_arrOnErrorEvents);
    if (edit_arrays::SameName(name, u"m_arrOnStartAutoPlayEvents"))
        return edit_arrays::Events(m_arrOnStartAutoPlayEvents);
    if (edit_arrays::SameName(name, u"m_arrOnStopAutoPlayEvents"))
        return edit_arrays::Events(m_arrOnStopAutoPlayEvents);
    return SEditArray{};
}

CGSndDescriptor* CGGameSoundLevelObject::PeekDescriptor(int32_t index) const {
    if (index < 0 || index >= GetDescriptorCount()) return nullptr;
    return m_arrSndStates.GetAt(static_cast<uint32_t>(index));
}

CGBassSound* CGGameSoundLevelObject::PeekSound(int32_t index) const {
    // Bounded by the loaded list's own size, which can differ from the description count until
    // LoadSounds runs again.
    if (index < 0 || static_cast<size_t>(index) >= m_arrSounds.size()) return nullptr;
    return m_arrSounds[static_cast<size_t>(index)];
}

bool CGGameSoundLevelObject::LoadSounds() {
    // One sound slot and one zero mark are pushed for every description, even a null one or one
    // whose file failed to load. This keeps indexes aligned with m_arrSndStates. Any such slot
    // makes the result false. The wrong sound is loaded but never affects the result.
    ReleaseSounds();
    bool all = true;
    for (uint32_t i = 0; i < m_arrSndStates.GetCount(); ++i) {
        TRefPtr<CGBassSound> sound;
        if (CGSndDescriptor* d = m_arrSndStates.GetAt(i)) LoadGameSound(sound, d->m_strSndFilename);
        all = all && sound;
        m_arrSounds.push_back(std::move(sound));
        m_arrPlaying.Add(0);
    }
    LoadGameSound(m_pWrongSnd, m_strWrongSndFilename);
    return all;
}

void CGGameSoundLevelObject::Start() {
    // LoadSounds' result is ignored here. m_nPending and m_fCountdown keep whatever values they
    // held.
    LoadSounds();
    m_nPosition = 0;
    m_nPlayback = Playback_Idle;
}

bool CGGameSoundLevelObject::ExecEvents(CGEventArray* events) {
    return ExecEventsAsStored(this, events);
}

// ---- Playing ----

int32_t CGGameSoundLevelObject::EntryAt(int32_t position) const {
    // A stored index is not checked against the descriptions here; PeekSound and PeekDescriptor
    // reject bad ones. Example: with sequence {2,0,1}, EntryAt(1) is 0 and EntryAt(3) is -1.
    if (position < 0 || position >= static_cast<int32_t>(m_arrSndIndexes.GetCount())) return -1;
    return m_arrSndIndexes.GetAt(static_cast<uint32_t>(position));
}

bool CGGameSoundLevelObject::PlayOne(int32_t index) {
    CGBassSound* sound = PeekSound(index);
    if (!sound) return false;
    const bool played = sound->Play(false);
    // The mark is set even when Play fails. Poll then sees the sound as stopped and runs the stop
    // events on the next update.
    if (uint8_t* mark = m_arrPlaying.GetItemPtr(static_cast<uint32_t>(index))) *mark = 1;
    return played;
}

void CGGameSoundLevelObject::RunStartEvents(int32_t index) {
    if (CGSndDescriptor* d = PeekDescriptor(index)) {
        // The hold keeps the description alive while its events run, because those events may
        // change m_arrSndStates.
        TRefPtr<CGSndDescriptor> hold(d);
        scene_control::SendEventList(this, d->m_arrStartEvents);
    }
}

void CGGameSoundLevelObject::RunStopEvents(int32_t index) {
    if (CGSndDescriptor* d = PeekDescriptor(index)) {
        TRefPtr<CGSndDescriptor> hold(d);
        scene_control::SendEventList(this, d->m_arrStopEvents);
    }
}

// Every sound stops, spared's too. Spared keeps its mark and gets no stop events, so Press can
// restart it without a stop event firing first.
void CGGameSoundLevelObject::StopAll(int32_t spared) {
    for (int32_t i = 0; i < GetDescriptorCount(); ++i) {
        if (CGBassSound* sound = PeekSound(i)) sound->Stop();
        if (i == spared) continue;
        RunStopEvents(i);
        if (uint8_t* mark = m_arrPlaying.GetItemPtr(static_cast<uint32_t>(i))) *mark = 0;
    }
    if (m_pWrongSnd) m_pWrongSnd->Stop();
}

void CGGameSoundLevelObject::Poll() {
    for (int32_t i = 0; i < static_cast<int32_t>(m_arrPlaying.GetCount()); ++i) {
        CGBassSound* sound = PeekSound(i);
        uint8_t* mark = m_arrPlaying.GetItemPtr(static_cast<uint32_t>(i));
        // Only marked descriptions with a loaded sound that has fallen silent get through, and
        // each runs its stop events once before its mark clears.
        if (!sound || !mark || !*mark || sound->IsPlaying()) continue;
        RunStopEvents(i);
        // The events may have changed the lists.
        if ((mark = m_arrPlaying.GetItemPtr(static_cast<uint32_t>(i)))) *mark = 0;
    }
    // The wrongly pressed description runs its stop events only once its own sound and the wrong
    // sound have both ended. m_nPending is cleared first, so events sent from here cannot run them
    // twice.
    CGBassSound* pending = PeekSound(m_nPending);
    if (pending && !pending->IsPlaying() && !(m_pWrongSnd && m_pWrongSnd->IsPlaying())) {
        const int32_t index = m_nPending;
        m_nPending = -1;
        RunStopEvents(index);
    }
}

// Callers set m_nPlayback themselves. With an empty sequence, EntryAt(0) is -1, so nothing plays
// and the next Playing update ends the playback at once.
void CGGameSoundLevelObject::StartPlayback() {
    m_nPosition = 0;
    scene_control::SendEventList(this, m_arrOnStartAutoPlayEvents);
    PlayOne(EntryAt(0));
    RunStartEvents(EntryAt(0));
}

int32_t CGGameSoundLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // A nonzero result from the base is passed on, and nothing below runs.
    if (const int32_t done = CGMiniGameLevelObject::OnTimeUpdate(tickId, dt)) return done;
    // Keeps the object alive while the events it sends run.
    TRefPtr<CGGameSoundLevelObject> hold(this);
    if (m_nPlayback == Playback_Idle) {
        Poll();
        return 0;
    }
    // The countdown drops by dt each update. Once it is no longer positive, the same update falls
    // through into Playing. Example: delay 1.5 and dt 0.5 take it to 1.0, 0.5 and 0.0, and the
    // fourth update starts the replay.
    if (m_nPlayback == Playback_Waiting) {
        Poll();
        if (m_fCountdown > 0.0f) {
            m_fCountdown -= dt;
            return 0;
        }
        m_fCountdown = 0.0f;
        m_nPlayback = Playback_Playing;
        // Silences everything, including the wrong sound, and runs every description's stop events
        // before the sequence starts again.
        StopAll(-1);
        StartPlayback();
    }
    if (m_nPlayback != Playback_Playing) return 0;
    // Each update advances at most one entry, waiting while the current entry's sound plays. After
    // the last entry, EntryAt gives -1, so PlayOne and RunStartEvents do nothing and the next
    // update takes the end branch.
    if (m_nPosition < static_cast<int32_t>(m_arrSndIndexes.GetCount())) {
        const int32_t index = EntryAt(m_nPosition);
        CGBassSound* sound = PeekSound(index);
        // An entry without a sound has ended at once.
        if (sound && sound->IsPlaying()) return 0;
        RunStopEvents(index);
        ++m_nPosition;
        const int32_t next = EntryAt(m_nPosition);
        PlayOne(next);
        RunStartEvents(next);
        return 0;
    }
    // The playback ends back at position 0 and idle, so the player's presses start from the first
    // entry.
    scene_control::SendEventList(this, m_arrOnStopAutoPlayEvents);
    m_fCountdown = 0.0f;
    m_nPlayback = Playback_Idle;
    m_nPosition = 0;
    return 0;
}

// Everything but the pressed description is stopped first. A press arriving while the position is
// past the sequence only stops sounds.
void CGGameSoundLevelObject::Press(int32_t index) {
    StopAll(index);
    const int32_t expected = EntryAt(m_nPosition);
    if (m_nPosition >= static_cast<int32_t>(m_arrSndIndexes.GetCount())) return;
    // Example: with sequence {2,0} at position 0, pressing 2 plays it and moves to position 1.
    // Pressing 0 then completes the game, and the position stays at 1.
    if (index == expected) {
        PlayOne(index);
        RunStartEvents(index);
        if (m_nPosition < static_cast<int32_t>(m_arrSndIndexes.GetCount()) - 1) {
            ++m_nPosition;
        } else {
            CompleteGame();
        }
        return;
    }
    // The wrong sound plays when loaded; otherwise the pressed description's own sound does.
    if (m_pWrongSnd) {
        m_pWrongSnd->Play(false);
    } else {
        PlayOne(index);
    }
    // A wrong press leaves m_nPosition unchanged, so without auto replay the same entry is
    // expected again. Poll runs this description's stop events once the sounds end.
    m_nPending = index;
    RunStartEvents(index);
    scene_control::SendEventList(this, m_arrOnErrorEvents);
    // While waiting or playing, HandleEvent ignores presses, so the player cannot answer until the
    // replay finishes.
    if (m_blAutoReplay) {
        m_fCountdown = m_fDelayBeforeReplay;
        m_nPlayback = Playback_Waiting;
    }
}

bool CGGameSoundLevelObject::HandleEvent(CGEvent* event) {
    if (!event) return CGLevelObject::HandleEvent(event);
    TRefPtr<CGGameSoundLevelObject> hold(this);
    // Every command event is marked processed, whatever its id. Only DoSkip stops the sounds and
    // completes the game.
    if (event->GetEventID() == EGLEID_CmdEvent) {
        if (static_cast<CGCmdEvent*>(event)->m_nCmdID == kMiniGameCmdDoSkip) {
            StopAll(-1);
            CompleteGame();
        }
        event->SetProcessed(true);
    } else if (event->GetEventID() == EGLEID_CmdStringEvent) {
        const CGString& command = static_cast<CGCmdStringEvent*>(event)->m_strCmdID;
        // "replay" restarts the sequence in any playback state. Setting Playing afterwards drops a
        // pending Waiting countdown.
        if (command.HasText() && command.Compare(u"replay") == 0) {
            StartPlayback();
            event->SetProcessed(true);
            m_nPlayback = Playback_Playing;
        } else if (m_nPlayback == Playback_Idle) {
            Press(ReadCommandNumber(command));
            event->SetProcessed(true);
        }
    }
    return CGLevelObject::HandleEvent(event);
}

// The playback state is not copied, so the clone starts idle at position 0. It gets the sound
// manager but no renderer, then loads its own sounds.
CGLevelObject* CGGameSoundLevelObject::Clone() {
    auto* clone = new CGGameSoundLevelObject();
    clone->m_strID.Assign(m_strID);
    clone->m_strID.Append(u"_clone");
    clone->m_fDelayBeforeReplay = m_fDelayBeforeReplay;
    clone->m_blAutoReplay = m_blAutoReplay;
    clone->m_strWrongSndFilename.Assign(m_strWrongSndFilename);
    for (uint32_t i = 0; i < m_arrSndStates.GetCount(); ++i) {
        if (!m_arrSndStates.GetAt(i)) continue;
        // Adopt takes over the reference Copy returns, and AddDescriptor adds the array's own.
        const auto copy = TRefPtr<CGSndDescriptor>::Adopt(m_arrSndStates.GetAt(i)->Copy());
        clone->AddDescriptor(copy);
    }
    AppendValues(clone->m_arrSndIndexes, m_arrSndIndexes);
    clone->m_arrOnErrorEvents.AppendClones(m_arrOnErrorEvents);
    clone->m_arrOnStartAutoPlayEvents.AppendClones(m_arrOnStartAutoPlayEvents);
    clone->m_arrOnStopAutoPlayEvents.AppendClones(m_arrOnStopAutoPlayEvents);
    clone->CopyFrom(this);
    clone->SetServices(nullptr, m_pSndManager);
    clone->LoadSounds();
    return clone;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameSoundLevelObject)

void CGGameSoundLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // ReadGame reads these fields in the same order. Version 5 data, the playback state, comes
    // last and is written for both record kinds.
    WriteVersion(w, state, kSoundGameVersion);
    w.WriteString(m_strID);
    w.WriteInt32(static_cast<int32_t>(m_arrSndStates.GetCount()));
    for (uint32_t i = 0; i < m_arrSndStates.GetCount() && w.Ok(); ++i) {
        CGSndDescriptor* d = m_arrSndStates.GetAt(i);
        // A flag before each description marks null slots. ReadGame creates nothing for a false
        // flag.
        w.WriteBool32(d != nullptr);
        if (d) d->Save(w);
    }
    WriteInt32List(w, m_arrSndIndexes);
    w.WriteFloat(m_fDelayBeforeReplay);
    WriteEvents(w, m_arrOnErrorEvents);
    w.WriteInt32(m_blAutoReplay ? 1 : 0);
    WriteEvents(w, m_arrOnStartAutoPlayEvents);
    WriteEvents(w, m_arrOnStopAutoPlayEvents);
    w.WriteString(m_strWrongSndFilename);
    w.WriteFloat(m_fCountdown);
    w.WriteInt32(m_nPosition);
    w.WriteInt32(m_nPlayback);
    w.WriteInt32(m_nPending);
}

void CGGameSoundLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                      CGSndManager* sound, bool createResources) {
    (void)createResources;
    // The stored version decides which later fields exist. Fields newer than the record keep the
    // values they already held.
    const int32_t version = ReadVersion(r, state, kSoundGameVersion);
    r.ReadString(m_strID);
    m_arrSndStates.ReleaseAll();
    const int32_t count = r.ReadListCount(4);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        if (!r.ReadBool32() || !r.Ok()) continue;
        const auto d = TRefPtr<CGSndDescriptor>::Adopt(new CGSndDescriptor());
        // The description is appended before Load. If the read fails midway, a partly read
        // description stays in the list and the loop stops on !Ok.
        m_arrSndStates.AppendRef(d);
        d->Load(r);
    }
    m_arrSndIndexes.ResetValues();
    ReadInt32List(r, m_arrSndIndexes);
    if (version >= 2) {
        m_fDelayBeforeReplay = r.ReadFloat();
        ReadEvents(r, m_arrOnErrorEvents);
    }
    if (version >= 3) {
        // Only the low byte counts: a stored 0x100 reads as false.
        m_blAutoReplay = (r.ReadInt32() & 0xFF) != 0;
        ReadEvents(r, m_arrOnStartAutoPlayEvents);
        ReadEvents(r, m_arrOnStopAutoPlayEvents);
    }
    if (version >= 4) r.ReadString(m_strWrongSndFilename);
    // On failure, the services, the sounds and the playback fields are left as they were.
    if (!r.Ok()) return;
    SetServices(renderer, sound);
    // LoadSounds zeroes every playing mark. Sounds that were playing at save time get no stop
    // events from Poll.
    LoadSounds();
    // The restored position, playback and pending index are not checked here; EntryAt and
    // PeekSound reject out-of-range values.
    if (version >= 5) {
        m_fCountdown = r.ReadFloat();
        m_nPosition = r.ReadInt32();
        m_nPlayback = r.ReadInt32();
        m_nPending = r.ReadInt32();
    }
}

constinit const CGParamRow CGGameSoundLevelObject::s_paramRows[] = {
    ParamSection(u"GameSound Level Object"),
    ParamRow(u"m_arrSndStates", EPT_ARRAY, u"Sounds"),
    ParamRow(u"m_strSndIndexes", EPT_STRING, u"Indexes")
        .Get([](CEditParams* self, void* out) {
            // The sequence is edited as text through WriteIndexList and ReadIndexList, and the
            // setter always reports success.
            WriteIndexList(static_cast<CGGameSoundLevelObject*>(self)->m_arrSndIndexes,
                           *static_cast<CGString*>(out));
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            ReadIndexList(*static_cast<const CGString*>(value),
                          static_cast<CGGameSoundLevelObject*>(self)->m_arrSndIndexes);
            return true;
        }),
    MiniGameSoundRow<&CGGameSoundLevelObject::m_strWrongSndFilename>(u"m_strWrongSndFilename",
                                                                     u"Wrong Sound Filename"),
    ParamRow(u"m_arrOnErrorEvents", EPT_ARRAY, u"On Error Events"),
    ParamRow(u"m_arrOnStartAutoPlayEvents", EPT_ARRAY, u"On Start AutoPlay Events"),
    ParamRow(u"m_arrOnStopAutoPlayEvents", EPT_ARRAY, u"On Stop AutoPlay Events"),
    ParamRow(u"m_blAutoReplay", EPT_BOOL, u"Auto Replay").Member<&CGGameSoundLevelObject::m_blAutoReplay>(),
    ParamRow(u"m_fDelayBeforeReplay", EPT_FLOAT, u"Delay before replay")
        .Member<&CGGameSoundLevelObject::m_fDelayBeforeReplay>(),
    MiniGameCommandRow<&CGGameSoundLevelObject::LoadSounds>(u"m_btnLoadSounds", u"Load Sounds"),
    ParamSectionEnd(u"__GameSound Level Object"),
};
// The table chains to CGLevelObject's table, so the sound game's section comes with the
// level-object rows.
constinit const CGParamTable CGGameSoundLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
