/*
 * Reads, writes and runs the ambient entries a CGAmbientSndPlayer owns. ParseText scans the text
 * form section by section and hands each key and value to ApplyKey, which fills an SAmbientEntry,
 * mostly through ParseAmbientValueList. Start builds the palette, with one sound description per
 * entry under the entry's sound id, and draws each first delay. Update then moves every entry
 * through waiting, playing and pause, and StartEntry draws fresh values for each play and plays
 * the description found by that id. Save and Load write and read the binary record through helper
 * pairs whose field order must match exactly.
 */
#include "engine/media/ambient_snd_player.h"

#include "engine/core/ascii_case.h"
#include "engine/core/cg_file.h"
#include "engine/core/disk_file.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/core/tag_scanner.h"
#include "engine/core/wide_format.h"
#include "engine/core/wide_scan.h"
#include "engine/media/bass_sound.h"
#include "engine/media/snd_manager.h"
#include "engine/media/sound_cpi.h"
#include "engine/media/sound_palette.h"
#include "platform/files/win_constants.h"

#include <cmath>

namespace DI20 {

namespace {

// Ends each line of the text form; the parser's value state accepts either character as a line
// end.
constexpr char16_t kLineBreak[] = u"\n\r";

bool EqualsNoCase(const CGString& s, const char16_t* text) {
    return EqualsAsciiNoCase(s.GetText(), text);
}

// A number as C's "%f" reads it (leading blanks, sign, the longest prefix that forms a number);
// 0 when nothing parses.
float ParseNumber(const char16_t* text, int32_t length) {
    // Copying into a string bounds the scan to length units, so ParseNumber(u"2/5", 1) reads only
    // "2".
    if (length <= 0) return 0.0f;
    CGString copy;
    if (!copy.AssignN(text, length)) return 0.0f;
    float value = 0.0f;
    // ScanWide returns the number of items it converted; anything but 1, as for "abc", gives 0.
    return ScanWide(copy.GetText(), u"%f", &value) == 1 ? value : 0.0f;
}

// Unknown keys are ignored, and a repeated list key replaces the earlier list. "loop" is a %d
// integer where any nonzero value means true and unreadable text means false; "fade" is one
// number, so "fade=2/3" gives 2.
void ApplyKey(SAmbientEntry& entry, CGString& key, CGString& value) {
    key.Trim();
    value.Trim();
    const char16_t* text = value.GetText();
    const int32_t length = value.GetLength();
    if (EqualsNoCase(key, u"volume")) {
        ParseAmbientValueList(text, length, entry.volumeRanges);
    } else if (EqualsNoCase(key, u"delay")) {
        ParseAmbientValueList(text, length, entry.delayRanges);
    } else if (EqualsNoCase(key, u"pause")) {
        ParseAmbientValueList(text, length, entry.pauseRanges);
    } else if (EqualsNoCase(key, u"playtime")) {
        ParseAmbientValueList(text, length, entry.playTimeRanges);
    } else if (EqualsNoCase(key, u"pan")) {
        ParseAmbientValueList(text, length, entry.panRanges);
    } else if (EqualsNoCase(key, u"loop")) {
        int32_t loop = 0;
        if (ScanWide(text, u"%d", &loop) != 1) loop = 0;
        entry.blLoop = loop != 0;
    } else if (EqualsNoCase(key, u"fade")) {
        entry.fFade = ParseNumber(text, length);
    }
}

void AppendNumber(CGString& out, float v) {
    // %g writes 0.5 as "0.5" and 20 as "20", with at most six significant digits.
    AppendFormat(out, u"%g", static_cast<double>(v));
}

// An empty list writes no line, so the key is absent and the list stays empty on reload. The items
// {0.5} and {30, range, 40} give "key=0.5, 30/40".
void AppendList(CGString& out, const char16_t* key, const CGAmbientRangeList& list) {
    if (list.GetCount() == 0) return;
    out.Append(key);
    out.AppendChar(u'=');
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        const SAmbientRange r = list.GetAt(i);
        if (i > 0) out.Append(u", ");
        AppendNumber(out, r.a);
        if (r.blRange) {
            out.AppendChar(u'/');
            AppendNumber(out, r.b);
        }
    }
    out.Append(kLineBreak);
}

void ReadList(CGRecordReader& r, CGAmbientRangeList& list) {
    // 12 matches the item record: a flag byte, three pad bytes and two floats.
    const int32_t count = r.ReadCount(12);
    // A failed read or a count of zero or less leaves the list untouched.
    if (!r.Ok() || count <= 0) return;
    // A failed reservation marks the reader failed, so Load discards the whole record.
    if (!list.Reserve(static_cast<uint32_t>(count))) {
        r.Fail(u"value list");
        return;
    }
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        SAmbientRange item;
        item.blRange = r.ReadBool8();
        uint8_t pad[3];
        // The pad bytes are read and dropped to keep the 12-byte layout that WriteList produces.
        r.ReadBytes(pad, 3);
        item.a = r.ReadFloat();
        item.b = r.ReadFloat();
        list.Add(item);
    }
}

// Unlike the text form, the count is written even when it is zero.
void WriteList(CGRecordWriter& w, const CGAmbientRangeList& list) {
    w.WriteInt32(static_cast<int32_t>(list.GetCount()));
    static constexpr uint8_t kPad[3] = {0, 0, 0};
    for (uint32_t i = 0; i < list.GetCount(); ++i) {
        const SAmbientRange r = list.GetAt(i);
        w.WriteBool8(r.blRange);
        w.WriteBytes(kPad, 3);
        w.WriteFloat(r.a);
        w.WriteFloat(r.b);
    }
}

// The reads must follow WriteEntry field by field. A short read leaves the reader failed and the
// result false.
bool ReadEntry(CGRecordReader& r, SAmbientEntry& e) {
    r.ReadVersion(1);
    r.ReadString(e.strSndID);
    r.ReadString(e.strFile);
    e.nState = r.ReadInt32();
    e.fTimer = r.ReadFloat();
    e.blLoop = r.ReadBool8();
    e.fFade = r.ReadFloat();
    e.fVolume = r.ReadFloat();
    ReadList(r, e.volumeRanges);
    e.fPan = r.ReadFloat();
    ReadList(r, e.panRanges);
    e.fDelay = r.ReadFloat();
    ReadList(r, e.delayRanges);
    e.fPause = r.ReadFloat();
    ReadList(r, e.pauseRanges);
    e.fPlayTime = r.ReadFloat();
    ReadList(r, e.playTimeRanges);
    return r.Ok();
}

void WriteEntry(CGRecordWriter& w, const SAmbientEntry& e) {
    w.WriteInt32(1);
    w.WriteString(e.strSndID);
    w.WriteString(e.strFile);
    w.WriteInt32(e.nState);
    w.WriteFloat(e.fTimer);
    w.WriteBool8(e.blLoop);
    w.WriteFloat(e.fFade);
    w.WriteFloat(e.fVolume);
    WriteList(w, e.volumeRanges);
    w.WriteFloat(e.fPan);
    WriteList(w, e.panRanges);
    w.WriteFloat(e.fDelay);
    WriteList(w, e.delayRanges);
    w.WriteFloat(e.fPause);
    WriteList(w, e.pauseRanges);
    w.WriteFloat(e.fPlayTime);
    WriteList(w, e.playTimeRanges);
}

} // namespace

SAmbientEntry::SAmbientEntry() {
    // Each of the five value lists gets a grow step of 8.
    volumeRanges.SetGrowStep(8);
    panRanges.SetGrowStep(8);
    delayRanges.SetGrowStep(8);
    pauseRanges.SetGrowStep(8);
    playTimeRanges.SetGrowStep(8);
}

// For the list {2, 5/9}, RandomIndex(2) may pick index 1, and x = 0.25 then gives 0.75*5 + 0.25*9
// = 6. Callers test for kAmbientNoValue: StartEntry for pan, the pause state as a negative value,
// and the play time check as not positive.
float DrawAmbientValue(const CGAmbientRangeList& list) {
    const uint32_t count = list.GetCount();
    if (count == 0) return kAmbientNoValue;
    const SAmbientRange item = list.GetAt(RandomIndex(count));
    if (!item.blRange) return item.a;
    const float x = RandomUnit();
    return (1.0f - x) * item.a + x * item.b;
}

// For "10, 20, 30/40" the items are 10, 20 (the %f scan skips the blank) and 30..40. A trailing
// comma adds nothing, while ",," adds a 0. "1/2/3" gives 1..2. A non-last "5/" gives 5..0. Null
// text only clears the list.
void ParseAmbientValueList(const char16_t* text, int32_t length, CGAmbientRangeList& out) {
    out.ResetValues();
    if (!text) return;
    int32_t pos = 0;
    while (pos < length) {
        int32_t comma = pos;
        while (comma < length && text[comma] != u',')
            ++comma;
        const bool last = comma >= length;
        int32_t slash = pos;
        while (slash < comma && text[slash] != u'/')
            ++slash;
        SAmbientRange item;
        item.a = ParseNumber(text + pos, slash - pos);
        if (slash < comma) {
            // A last item that ends right after its "/" is dropped; a further "/" ends b.
            if (last && slash + 1 == comma) break;
            int32_t bEnd = slash + 1;
            while (bEnd < comma && text[bEnd] != u'/')
                ++bEnd;
            item.blRange = true;
            item.b = ParseNumber(text + slash + 1, bEnd - slash - 1);
        }
        out.Add(item);
        pos = comma + 1;
    }
}

// The table holds only the section start and end rows; the player adds no parameters of its own.
constinit const CGParamRow CGAmbientSndPlayer::s_paramRows[] = {
    ParamSection(u"CGAmbientSndPlayer"),
    ParamSectionEnd(u"__CGAmbientSndPlayer"),
};
constinit const CGParamTable CGAmbientSndPlayer::s_paramTable = ParamTable(s_paramRows, nullptr);

CGAmbientSndPlayer::CGAmbientSndPlayer() {
    m_arrEntries.SetGrowStep(8);
}

// The palette is cleaned up first, and then the owned entry objects are deleted.
CGAmbientSndPlayer::~CGAmbientSndPlayer() {
    CleanUp();
    m_arrEntries.DeleteAll();
}

const SAmbientEntry* CGAmbientSndPlayer::GetEntry(int32_t i) const {
    return i >= 0 ? m_arrEntries.GetAt(static_cast<uint32_t>(i)) : nullptr;
}

// Each description is registered under the entry's sound id ("0", "1", ...), which is the key
// StartEntry and Update search for. Cleaning up first keeps a rebuild from adding a second set. An
// entry whose creation fails has no description.
void CGAmbientSndPlayer::BuildPalette() {
    if (!EnsurePalette()) return;
    m_pSndPalette->CleanUp();
    for (uint32_t i = 0; i < m_arrEntries.GetCount(); ++i) {
        const SAmbientEntry* entry = m_arrEntries.GetAt(i);
        if (!entry) continue;
        const auto description = TRefPtr<CGSoundCPI>::Adopt(CreateSoundCPI(
            m_pManager, entry->strSndID.GetText(), entry->strFile.GetText(), SndType_FX, SND_FLAG_STATIC));
        if (!description) continue;
        m_pSndPalette->Add(description);
    }
}

void CGAmbientSndPlayer::Start() {
    m_blActive = true;
    // A palette that already holds descriptions, such as one Load read, is reused as it is.
    if (!m_pSndPalette || m_pSndPalette->GetCount() == 0) BuildPalette();
    for (uint32_t i = 0; i < m_arrEntries.GetCount(); ++i) {
        SAmbientEntry* entry = m_arrEntries.GetAt(i);
        if (!entry) continue;
        entry->fTimer = 0.0f;
        entry->nState = AmbientState_FirstDelay;
        // With no delay values the draw is -1000, so the entry starts at the first Update.
        entry->fDelay = DrawAmbientValue(entry->delayRanges);
    }
}

void CGAmbientSndPlayer::Stop() {
    StopPalette();
}

// Volume and pan are drawn again on every play.
void CGAmbientSndPlayer::StartEntry(SAmbientEntry& entry) {
    entry.fVolume = DrawAmbientValue(entry.volumeRanges);
    entry.fPan = DrawAmbientValue(entry.panRanges);
    // An empty pan list draws kAmbientNoValue, which is read here as centre.
    if (std::fabs(entry.fPan - kAmbientNoValue) < 0.00001f) entry.fPan = 0.0f;
    const auto description = TRefPtr<CGSoundCPI>::Adopt(
        m_pSndPalette ? m_pSndPalette->FindById(entry.strSndID.GetText()) : nullptr);
    // Without a description the state is left unchanged, so Update calls StartEntry again on every
    // frame.
    if (!description) return;
    // The sound clamps the volume to 0..1: an entry without volume values plays at 0.
    description->SetVolume(entry.fVolume);
    description->SetPan(entry.fPan);
    if (entry.fFade > 0.0f) {
        description->EnableFades();
        // The one fade value serves as both the fade-in time and the fade-out time.
        description->SetFadeTimes(entry.fFade, entry.fFade);
    }
    if (entry.blLoop) {
        // The play time is drawn again for each looped play. An empty list gives -1000, which
        // fails Update's "> 0" test, so the loop runs until the player stops.
        entry.fPlayTime = DrawAmbientValue(entry.playTimeRanges);
        description->ModifySndFlags(SND_FLAG_LOOP, 0);
        if (CGBassSound* sound = description->GetSound()) sound->SetLoop(true);
    }
    // The timer is reset here so that Update measures play time from the moment Play is called.
    entry.nState = AmbientState_Playing;
    entry.fTimer = 0.0f;
    description->Play();
}

// Every entry's timer grows by dt before its state is checked. With a delay of 3 and dt of 0.5,
// the entry starts on the sixth call.
void CGAmbientSndPlayer::Update(float dt) {
    if (!m_blActive) return;
    for (uint32_t i = 0; i < m_arrEntries.GetCount(); ++i) {
        SAmbientEntry* entry = m_arrEntries.GetAt(i);
        if (!entry) continue;
        entry->fTimer += dt;
        switch (entry->nState) {
            case AmbientState_FirstDelay:
                if (entry->fDelay <= entry->fTimer) StartEntry(*entry);
                break;
            case AmbientState_Playing: {
                const auto description = TRefPtr<CGSoundCPI>::Adopt(
                    m_pSndPalette ? m_pSndPalette->FindById(entry->strSndID.GetText()) : nullptr);
                if (!description) break;
                const CGBassSound* sound = description->GetSound();
                // A sound that has ended by itself goes to pause with a freshly drawn pause. A
                // looping sound is stopped once its play time has elapsed, with a fade-out where
                // one is set.
                if (!description->IsPlaying()) {
                    entry->fPause = DrawAmbientValue(entry->pauseRanges);
                    entry->nState = AmbientState_Pause;
                    entry->fTimer = 0.0f;
                } else if (sound && sound->IsLooping() && entry->fPlayTime > 0.0f &&
                           entry->fPlayTime <= entry->fTimer) {
                    description->Stop();
                    entry->fPause = DrawAmbientValue(entry->pauseRanges);
                    entry->nState = AmbientState_Pause;
                    entry->fTimer = 0.0f;
                }
                break;
            }
            case AmbientState_Pause:
                // A negative pause, including the -1000 from an empty pause list, finishes the
                // entry, so it played once. With "pause=10" the entry waits 10 seconds and plays
                // again.
                if (entry->fPause < 0.0f) {
                    entry->nState = AmbientState_Finished;
                    entry->fTimer = 0.0f;
                } else if (entry->fPause <= entry->fTimer) {
                    StartEntry(*entry);
                }
                break;
            default:
                break;
        }
    }
}

void CGAmbientSndPlayer::CleanUp() {
    CleanUpPlayer();
}

// Everything before the first "[" is skipped. The name state runs to "]", the key state to "=",
// and the value state to a line end or "[". A line without "=" leaves keyStart where it was, so
// its text becomes the start of the next key.
void CGAmbientSndPlayer::ParseText(const char16_t* text, int32_t length) {
    if (!text || length <= 0) return;
    int32_t i = 0;
    while (i < length && text[i] != u'[')
        ++i;
    if (i >= length) return;
    enum {
        kName,
        kKey,
        kValue
    } state = kName;
    int32_t nameStart = i + 1;
    int32_t keyStart = 0;
    int32_t keyEnd = 0;
    int32_t valueStart = 0;
    // created numbers the entries this call makes, from 0 upward, and becomes their sound ids.
    SAmbientEntry* current = nullptr; // the entry the keys go to; null drops them
    bool appended = false;
    int32_t created = 0;
    CGString key;
    CGString value;

    // Keys are dropped while no entry is current; ApplyKey ignores an empty key.
    auto apply = [&](int32_t valueEnd) {
        if (!current) return;
        key.AssignN(text + keyStart, keyEnd - keyStart);
        value.AssignN(text + valueStart, valueEnd - valueStart);
        ApplyKey(*current, key, value);
    };
    // An entry is kept only if it has a file name and the add succeeds; otherwise it is deleted.
    // Either way no entry is current afterwards.
    auto appendCurrent = [&]() {
        if (current && current->strFile.HasText() && m_arrEntries.AddPointer(current)) {
            appended = true;
        } else {
            delete current;
        }
        current = nullptr;
    };
    // A current entry with a file is appended first. If an unnamed entry remains, it takes the new
    // name, so "[]" followed by "[a.ogg]" makes one entry "a.ogg" holding the keys of both. A "[]"
    // that follows an appended entry makes none, and its keys are dropped.
    auto section = [&](int32_t nameEnd) {
        if (current && current->strFile.HasText()) appendCurrent();
        const int32_t n = nameEnd - nameStart;
        if (current) {
            // An unnamed entry takes the next section's name.
            CGString name;
            name.AssignN(text + nameStart, n);
            current->strFile.Append(name);
        } else if (n > 0 || !appended) {
            current = new SAmbientEntry;
            current->strSndID.AppendInt(created++);
            current->strFile.AssignN(text + nameStart, n);
        }
    };

    for (++i; i < length; ++i) {
        const char16_t ch = text[i];
        switch (state) {
            case kName:
                if (ch == u']') {
                    section(i);
                    state = kKey;
                    keyStart = i + 1;
                }
                break;
            case kKey:
                if (ch == u'=') {
                    keyEnd = i;
                    valueStart = i + 1;
                    state = kValue;
                } else if (ch == u'[') {
                    state = kName;
                    nameStart = i + 1;
                }
                break;
            case kValue:
                // A "[" also ends a value, so "a=1[b]" applies a=1 and then opens section b.
                if (ch == u'\n' || ch == u'\r') {
                    apply(i);
                    state = kKey;
                    keyStart = i + 1;
                } else if (ch == u'[') {
                    apply(i);
                    state = kName;
                    nameStart = i + 1;
                }
                break;
        }
    }
    // At the end the last key and value count when both hold text; an unterminated section name
    // is dropped.
    if (state == kValue && current) {
        key.AssignN(text + keyStart, keyEnd - keyStart);
        value.AssignN(text + valueStart, length - valueStart);
        key.Trim();
        value.Trim();
        if (key.HasText() && value.HasText()) ApplyKey(*current, key, value);
    }
    // The last entry is kept or deleted under the same rule as the others.
    appendCurrent();
}

bool CGAmbientSndPlayer::LoadText(CGFile& file, CGSndManager* manager) {
    if (!file.IsOpen()) return false;
    CGXmlText text;
    if (!text.Read(file)) return false;
    SetManager(manager);
    // ParseText cannot fail: once the read succeeds the result is true, and the entries are
    // appended to the existing ones.
    ParseText(text.GetText(), text.GetLength());
    return true;
}

bool CGAmbientSndPlayer::SaveText(CGFile& file) {
    if (!file.IsOpen()) return false;
    CGString text;
    // The reservation is counted in two-byte units: (4096 + 32) / 2 = 2064 units, or 4128 bytes.
    text.Reserve((GetTextBufferSize() + 32) / 2);
    for (uint32_t i = 0; i < m_arrEntries.GetCount(); ++i) {
        const SAmbientEntry* e = m_arrEntries.GetAt(i);
        if (!e) continue;
        text.Append(kLineBreak);
        text.AppendChar(u'[');
        text.Append(e->strFile);
        text.AppendChar(u']');
        text.Append(kLineBreak);
        AppendList(text, u"volume", e->volumeRanges);
        AppendList(text, u"delay", e->delayRanges);
        AppendList(text, u"pause", e->pauseRanges);
        // The loop and fade lines are always written, while empty lists are left out.
        text.Append(e->blLoop ? u"loop=1" : u"loop=0");
        text.Append(kLineBreak);
        text.Append(u"fade=");
        AppendNumber(text, e->fFade);
        text.Append(kLineBreak);
        AppendList(text, u"playtime", e->playTimeRanges);
        AppendList(text, u"pan", e->panRanges);
    }
    const uint32_t bytes = static_cast<uint32_t>(text.GetLength()) * 2;
    // With no entries the text is empty and nothing is written, which still counts as success.
    if (bytes == 0) return true;
    return file.Write(text.GetText(), bytes) == bytes;
}

bool CGAmbientSndPlayer::SaveTextFile(const char16_t* fileName, bool scrambled) {
    if (!fileName) return false;
    CGDiskFile file(0);
    file.SetScrambled(scrambled);
    if (!file.Create(fileName, GENERIC_WRITE)) return false;
    return SaveText(file);
}

bool CGAmbientSndPlayer::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGAmbientSndPlayer::Save");
    // The fields go in this order: version 2, the active flag, the palette, the entry count, then
    // a presence flag per entry followed by its record when present. The loop stops once the
    // writer fails.
    w.WriteInt32(2);
    w.WriteBool8(m_blActive);
    SavePalette(w, file);
    w.WriteInt32(static_cast<int32_t>(m_arrEntries.GetCount()));
    for (uint32_t i = 0; i < m_arrEntries.GetCount() && w.Ok(); ++i) {
        const SAmbientEntry* e = m_arrEntries.GetAt(i);
        w.WriteBool32(e != nullptr);
        if (e) WriteEntry(w, *e);
    }
    return w.Ok();
}

bool CGAmbientSndPlayer::Load(CGFile& file, CGSndManager* manager) {
    if (!file.IsOpen()) return false;
    CGRecordReader r(file, u"CGAmbientSndPlayer::Load");
    // A record of version 1 or lower only binds the manager and succeeds.
    const int32_t version = r.ReadVersion(2);
    if (!r.Ok()) return false;
    if (version <= 1) {
        SetManager(manager);
        return true;
    }
    const bool active = r.ReadBool8();
    bool hasPalette = false;
    uint32_t palettePos = 0;
    CheckPalette(r, file, hasPalette, palettePos);
    // Entries are read into this local array first, so a failed read returns before the player is
    // changed.
    TObjectArray<SAmbientEntry> entries;
    // 4 is the size of the presence flag that every entry carries.
    const int32_t count = r.ReadCount(4);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        if (!r.ReadBool32()) continue;
        auto* entry = new SAmbientEntry;
        // A failure deletes the partly read entry and marks the reader failed, which ends the
        // loop.
        if (!ReadEntry(r, *entry) || !entries.AddPointer(entry)) {
            delete entry;
            r.Fail(u"entry");
        }
    }
    if (!r.Ok()) return false;
    const uint32_t endPos = file.Tell();
    SetManager(manager);
    m_blActive = active;
    // The palette is read only now, from the position CheckPalette recorded, with the end of the
    // record passed along.
    if (hasPalette) LoadCheckedPalette(file, manager, palettePos, endPos);
    for (uint32_t i = 0; i < entries.GetCount(); ++i) {
        SAmbientEntry* entry = entries.GetAt(i);
        // Ownership moves to m_arrEntries; an entry that cannot be added is deleted.
        if (!m_arrEntries.AddPointer(entry)) delete entry;
    }
    while (entries.GetCount() > 0)
        entries.EraseAt(entries.GetCount() - 1);
    return true;
}

CGAmbientSndPlayer* LoadAmbientSndPlayer(const char16_t* fileName, CGSndManager* manager) {
    // Unlike LoadText, a null manager is refused here.
    if (!fileName || !manager) return nullptr;
    CGDiskFile file(FILE_SHARE_READ);
    if (!OpenDataFile(file, fileName)) return nullptr;
    auto player = TRefPtr<CGAmbientSndPlayer>::Adopt(new CGAmbientSndPlayer);
    // On failure the TRefPtr releases the new player; on success Detach hands its single reference
    // to the caller.
    if (!player->LoadText(file, manager)) return nullptr;
    return player.Detach();
}

} // namespace DI20
