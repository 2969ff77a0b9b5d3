/*
 * Plays a music list read from a MUSIC_BLOCK of ITEM tags holding tracks, pauses and jumps.
 * ReadBlock turns each tag into an SMusicItem, and BuildPalette gives every item an id taken from
 * its position plus a music description when it has a file. Start begins at the first item.
 * StartItem follows jumps until it reaches a track it plays or a pause. Update, called each frame,
 * counts down the pause or watches the track, then calls Next, which stops the current item and
 * starts the one after it; m_nCurrentItem and m_fTimeInItem are the playback position these
 * methods share.
 */
#include "engine/media/music_list_player.h"

#include "engine/core/ascii_case.h"
#include "engine/core/cg_file.h"
#include "engine/core/core_log.h"
#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/core/str_loc_table.h"
#include "engine/core/tag_scanner.h"
#include "engine/media/bass_sound.h"
#include "engine/media/snd_manager.h"
#include "engine/media/sound_cpi.h"
#include "engine/media/sound_palette.h"
#include "platform/files/win_constants.h"

#include <utility>
#include <vector>

namespace DI20 {

namespace {

// A missing key leaves out as it was.
void AssignAttribute(const CStrLocTable& table, const char16_t* key, CGString& out) {
    if (const char16_t* value = table.GetString(key)) out.Assign(value);
}

// The item of one tag's attributes, or null when "cmd" is missing or unknown.
SMusicItem* MakeItem(const CStrLocTable& table) {
    const char16_t* cmd = table.GetString(u"cmd");
    int32_t kind = -1;
    // The cmd value is compared ASCII case-insensitively; a missing or unknown cmd yields no item,
    // so the tag is skipped.
    if (EqualsAsciiNoCase(cmd, u"DELAY")) {
        kind = MusicItem_Delay;
    } else if (EqualsAsciiNoCase(cmd, u"TRACK")) {
        kind = MusicItem_Track;
    } else if (EqualsAsciiNoCase(cmd, u"LOOP")) {
        // LOOP jumps to the first item whose track_id equals its own, which may be the jump
        // itself.
        kind = MusicItem_JumpNamed;
    }
    if (kind < 0) return nullptr;
    auto* item = new SMusicItem;
    item->nKind = kind;
    AssignAttribute(table, u"track_id", item->strName);
    switch (kind) {
        case MusicItem_Delay:
            // Missing attributes read as 0; a track without a volume attribute therefore plays at
            // volume 0.
            item->fPause = table.GetFloat(u"pause", 0.0f);
            break;
        case MusicItem_Track:
            AssignAttribute(table, u"file", item->strFile);
            item->fFade = table.GetFloat(u"fade", 0.0f);
            item->fPan = table.GetFloat(u"pan", 0.0f);
            item->fVolume = table.GetFloat(u"volume", 0.0f);
            item->nLoop = table.GetInt(u"loop", 0);
            break;
        default:
            // A LOOP without a track_id jumps back to the first item.
            if (!item->strName.HasText()) item->nKind = MusicItem_JumpFirst;
            break;
    }
    return item;
}

bool ReadItem(CGRecordReader& r, SMusicItem& item) {
    // Field order must match WriteItem exactly; the record starts with version 1.
    r.ReadVersion(1);
    r.ReadString(item.strName);
    r.ReadString(item.strSndID);
    r.ReadString(item.strFile);
    item.nKind = r.ReadInt32();
    item.nLoop = r.ReadInt32();
    item.fFade = r.ReadFloat();
    item.fVolume = r.ReadFloat();
    item.fPan = r.ReadFloat();
    item.fPause = r.ReadFloat();
    return r.Ok();
}

void WriteItem(CGRecordWriter& w, const SMusicItem& item) {
    w.WriteInt32(1);
    w.WriteString(item.strName);
    w.WriteString(item.strSndID);
    w.WriteString(item.strFile);
    w.WriteInt32(item.nKind);
    w.WriteInt32(item.nLoop);
    w.WriteFloat(item.fFade);
    w.WriteFloat(item.fVolume);
    w.WriteFloat(item.fPan);
    w.WriteFloat(item.fPause);
}

} // namespace

constinit const CGParamRow CGMusicListPlayer::s_paramRows[] = {
    ParamSection(u"CGMusicListPlayer"),
    ParamSectionEnd(u"__CGMusicListPlayer"),
};
constinit const CGParamTable CGMusicListPlayer::s_paramTable = ParamTable(s_paramRows, nullptr);

CGMusicListPlayer::CGMusicListPlayer() {
    m_arrItems.SetGrowStep(8);
}

CGMusicListPlayer::~CGMusicListPlayer() {
    CleanUp();
    m_arrItems.DeleteAll();
}

// Returns the new player with the reference the caller now owns, or null when the file cannot be
// opened or read as XML.
CGMusicListPlayer* CGMusicListPlayer::LoadFromFile(const char16_t* listFile, CGSndManager* manager) {
    if (!listFile || !manager) return nullptr;
    CGDiskFile file(FILE_SHARE_READ);
    if (!OpenDataFile(file, listFile)) return nullptr;
    auto player = TRefPtr<CGMusicListPlayer>::Adopt(new CGMusicListPlayer);
    // On failure the adopted player is released here, so nothing leaks.
    if (!player->LoadXML(file, manager)) return nullptr;
    player->m_strListName.Assign(listFile);
    return player.Detach();
}

bool CGMusicListPlayer::IsSameList(const char16_t* name) const {
    // The match ignores ASCII case; it is false for a null name or for a player that has no list
    // name.
    return name && m_strListName.HasText() && EqualsAsciiNoCase(m_strListName.GetText(), name);
}

const SMusicItem* CGMusicListPlayer::GetItem(int32_t i) const {
    return ItemAt(i);
}

void CGMusicListPlayer::BuildPalette() {
    if (!EnsurePalette()) return;
    // Clears the old descriptions first, so ids rebuilt from positions never meet stale ones.
    m_pSndPalette->CleanUp();
    for (uint32_t i = 0; i < m_arrItems.GetCount(); ++i) {
        SMusicItem* item = m_arrItems.GetAt(i);
        if (!item) continue;
        // Ids come from 1-based positions: the third item gets "3_id", every item does, and
        // StartItem, StopItem and Update find descriptions by that id.
        item->strSndID.Free();
        item->strSndID.AppendInt(static_cast<int32_t>(i + 1));
        item->strSndID.Append(u"_id");
        // Delays, jumps and tracks without a file get no description.
        if (!item->strFile.HasText()) continue;
        const auto description = TRefPtr<CGSoundCPI>::Adopt(
            CreateSoundCPI(m_pManager, item->strSndID.GetText(), item->strFile.GetText(), SndType_Music, 0));
        if (!description) continue;
        m_pSndPalette->Add(description);
    }
}

void CGMusicListPlayer::Start() {
    m_blActive = true;
    // The palette is built only when none exists or it is empty, so a palette restored by Load is
    // kept.
    if (!m_pSndPalette || m_pSndPalette->GetCount() == 0) BuildPalette();
    m_nCurrentItem = 0;
    if (m_arrItems.GetCount() > 0) StartItem(0);
}

void CGMusicListPlayer::Stop() {
    StopPalette();
}

// Loops rather than recursing, so a chain of jumps runs in one call and m_nCurrentItem ends on the
// item reached.
void CGMusicListPlayer::StartItem(int32_t index) {
    // The jumps passed in this start: a jump reached a second time ends the chain.
    std::vector<uint8_t> passed;
    for (;;) {
        SMusicItem* item = ItemAt(index);
        if (!item) return;
        if (item->nKind == MusicItem_Delay) {
            m_fTimeInItem = 0.0f;
            return;
        }
        if (item->nKind == MusicItem_Track) {
            m_fTimeInItem = 0.0f;
            if (!m_pSndPalette) return;
            const auto description =
                TRefPtr<CGSoundCPI>::Adopt(m_pSndPalette->FindById(item->strSndID.GetText()));
            if (!description) return;
            description->SetVolume(item->fVolume);
            description->SetPan(item->fPan);
            if (item->fFade > 0.0f) {
                description->EnableFades();
                description->SetFadeTimes(item->fFade, item->fFade);
            }
            // The sound is shared: a list stopped while it looped it leaves the loop option set,
            // so a track that plays once clears it.
            const bool looped = item->nLoop != 0 && item->nLoop != 1;
            // The description's flag and the shared sound's loop option are both set, so the
            // current play and later ones agree.
            description->ModifySndFlags(looped ? SND_FLAG_LOOP : 0, looped ? 0 : SND_FLAG_LOOP);
            if (CGBassSound* sound = description->GetSound()) sound->SetLoop(looped);
            // The sound's completed plays start again from 0 when it plays from the start.
            description->Play();
            return;
        }
        int32_t target = -1;
        if (item->nKind == MusicItem_JumpNamed) {
            for (uint32_t i = 0; i < m_arrItems.GetCount(); ++i) {
                const SMusicItem* other = m_arrItems.GetAt(i);
                if (other && other->strName.HasText() &&
                    other->strName.Compare(item->strName.GetText()) == 0) {
                    target = static_cast<int32_t>(i);
                    break;
                }
            }
            // An unmatched name ends the chain with the jump as the current item.
            if (target < 0) return;
        } else if (item->nKind == MusicItem_JumpFirst) {
            target = 0;
        } else {
            return;
        }
        // The vector is sized to the item count only once the first jump is met, so a track or
        // pause reached directly allocates nothing.
        if (passed.empty()) passed.assign(m_arrItems.GetCount(), 0);
        if (passed[static_cast<uint32_t>(index)]) {
            WriteLog(
                u"CGMusicListPlayer::StartItem() list \"%s\": jump %d \"%s\" reached again, the chain stops",
                m_strListName.GetText(), index + 1, item->strName.GetText());
            return;
        }
        // The jump, not its target, is marked: a jump to itself is refused on the second pass and
        // logged.
        passed[static_cast<uint32_t>(index)] = 1;
        m_fTimeInItem = 0.0f;
        m_nCurrentItem = target;
        index = target;
    }
}

void CGMusicListPlayer::StopItem(int32_t index) {
    SMusicItem* item = ItemAt(index);
    if (!item || !m_pSndPalette) return;
    const auto description = TRefPtr<CGSoundCPI>::Adopt(m_pSndPalette->FindById(item->strSndID.GetText()));
    if (!description) return;
    if (item->fFade > 0.0f) {
        description->EnableFades();
        // The stop fade is a tenth of the item's fade: fade 4.0 fades out over 0.4 s.
        description->SetFadeTimes(item->fFade * 0.1f, item->fFade * 0.1f);
    }
    // Clearing the loop makes a looping track end after its fade-out instead of carrying on.
    description->ModifySndFlags(0, SND_FLAG_LOOP);
    if (CGBassSound* sound = description->GetSound()) sound->SetLoop(false);
    // The completed plays start again from 0 when the sound stops or plays anew.
    description->Stop();
}

void CGMusicListPlayer::Next() {
    StopItem(m_nCurrentItem);
    ++m_nCurrentItem;
    StartItem(m_nCurrentItem);
}

void CGMusicListPlayer::Update(float dt) {
    if (!m_blActive) return;
    SMusicItem* item = ItemAt(m_nCurrentItem);
    if (!item) return;
    // Time only grows while the player is active and has an item; StartItem resets it to 0.
    m_fTimeInItem += dt;
    if (item->nKind == MusicItem_Delay) {
        // With pause 2.5 and dt 1.0 the list moves on at the third update, when the time reaches
        // 3.0.
        if (m_fTimeInItem >= item->fPause) Next();
        return;
    }
    if (item->nKind != MusicItem_Track) return;
    const auto description = TRefPtr<CGSoundCPI>::Adopt(
        m_pSndPalette ? m_pSndPalette->FindById(item->strSndID.GetText()) : nullptr);
    // A track without a description (no file) counts as a track that does not play.
    bool moveOn = true;
    if (description && description->IsPlaying()) {
        const CGBassSound* sound = description->GetSound();
        // A playing track moves on only after nLoop completed plays when nLoop > 0: nLoop 3 goes
        // after the third end. With nLoop -1 it never moves on while it plays; with nLoop 0 or 1
        // it moves on once it stops playing.
        moveOn = item->nLoop > 0 && sound && sound->GetCompletedPlays() >= item->nLoop;
    }
    if (moveOn) Next();
}

void CGMusicListPlayer::CleanUp() {
    CleanUpPlayer();
}

bool CGMusicListPlayer::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGMusicListPlayer::Save");
    w.WriteInt32(1);
    w.WriteString(m_strListName);
    w.WriteBool8(m_blActive);
    // The palette is written between the header and the items; Load finds it by the position
    // CheckPalette records.
    SavePalette(w, file);
    w.WriteInt32(static_cast<int32_t>(m_arrItems.GetCount()));
    for (uint32_t i = 0; i < m_arrItems.GetCount() && w.Ok(); ++i) {
        const SMusicItem* item = m_arrItems.GetAt(i);
        // Each entry starts with a presence flag, so null slots survive a save and load; the loop
        // stops as soon as the writer fails.
        w.WriteBool32(item != nullptr);
        if (item) WriteItem(w, *item);
    }
    return w.Ok();
}

bool CGMusicListPlayer::Load(CGFile& file, CGSndManager* manager) {
    if (!file.IsOpen()) return false;
    CGRecordReader r(file, u"CGMusicListPlayer::Load");
    r.ReadVersion(1);
    CGString name;
    r.ReadString(name);
    const bool playing = r.ReadBool8();
    bool hasPalette = false;
    uint32_t palettePos = 0;
    // Notes whether a palette is stored and where it starts, so that all the items can be read
    // before anything is changed.
    CheckPalette(r, file, hasPalette, palettePos);
    TObjectArray<SMusicItem> items;
    const int32_t count = r.ReadCount(4);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        if (!r.ReadBool32()) continue;
        auto* item = new SMusicItem;
        // A record that cannot be read or stored is deleted and fails the reader, which ends the
        // loop.
        if (!ReadItem(r, *item) || !items.AddPointer(item)) {
            delete item;
            r.Fail(u"item");
        }
    }
    // On any failure the items read so far are freed and the player keeps its previous state.
    if (!r.Ok()) {
        items.DeleteAll();
        return false;
    }
    // Marks the end of this record for LoadCheckedPalette, which reads the palette at palettePos.
    const uint32_t endPos = file.Tell();
    SetManager(manager);
    m_strListName = std::move(name);
    m_blActive = playing;
    if (hasPalette) LoadCheckedPalette(file, manager, palettePos, endPos);
    // The items are appended to m_arrItems as it stands; an item the array refuses is deleted.
    for (uint32_t i = 0; i < items.GetCount(); ++i) {
        SMusicItem* item = items.GetAt(i);
        if (!m_arrItems.AddPointer(item)) delete item;
    }
    // Takes the handed-over pointers out of the local array, last first.
    while (items.GetCount() > 0)
        items.EraseAt(items.GetCount() - 1);
    return true;
}

bool CGMusicListPlayer::LoadXML(CGFile& file, CGSndManager* manager) {
    if (!file.IsOpen()) return false;
    CGXmlText xml;
    if (!xml.Read(file)) return false;
    SetManager(manager);
    ReadBlock(xml);
    return true;
}

void CGMusicListPlayer::ReadBlock(const CGXmlText& xml) {
    static constexpr char16_t kBlockOpen[] = u"<MUSIC_BLOCK";
    static constexpr char16_t kItemOpen[] = u"<ITEM";
    // Only the first MUSIC_BLOCK is read; text without one adds no items.
    const int32_t blockStart = xml.Find(kBlockOpen, 0);
    if (blockStart < 0) return;
    int32_t blockEnd = xml.Find(u"</MUSIC_BLOCK>", blockStart);
    // A block without its closer ends at the text end.
    if (blockEnd < 0) blockEnd = xml.GetLength();
    // 12 is the length of "<MUSIC_BLOCK". The block's own attributes are skipped, and pos starts
    // after them.
    int32_t pos = xml.ScanAttributes(blockStart + 12, blockEnd, nullptr);
    const auto table = TRefPtr<CStrLocTable>::Adopt(new CStrLocTable);
    for (;;) {
        const int32_t itemStart = xml.Find(kItemOpen, pos, blockEnd);
        if (itemStart < 0) break;
        // A self-closed item ends after "/>" (2 characters); otherwise it ends after "</ITEM>" (7
        // characters).
        int32_t itemEnd = xml.Find(u"/>", itemStart, blockEnd);
        if (itemEnd >= 0) {
            itemEnd += 2;
        } else {
            itemEnd = xml.Find(u"</ITEM>", itemStart, blockEnd);
            // An item without either closer takes the rest of the block.
            itemEnd = itemEnd >= 0 ? itemEnd + 7 : blockEnd;
        }
        table->Clear();
        // 5 is the length of "<ITEM". The table was just cleared, so no attribute carries over
        // from the previous item.
        xml.ScanAttributes(itemStart + 5, itemEnd, table);
        if (SMusicItem* item = MakeItem(*table)) {
            if (!m_arrItems.AddPointer(item)) delete item;
        }
        // Moves pos past at least the tag opener, so each pass advances and the loop ends.
        pos = itemEnd > itemStart ? itemEnd : itemStart + 5;
    }
}

bool CGMusicListPlayer::SaveXML(CGFile& file) {
    return file.IsOpen();
}

bool CGMusicListPlayer::SaveXMLFile(const char16_t* fileName, bool scrambled) {
    if (!fileName) return false;
    // Through a temporary beside the file: the file changes only when content was written whole.
    // SaveXML writes no content, and an existing list must not become an empty file: a
    // replacement that received nothing is abandoned and reported as a failure.
    CGDiskFile file(0);
    file.SetScrambled(scrambled);
    if (!file.CreateReplacing(fileName, GENERIC_WRITE)) return false;
    if (!SaveXML(file) || file.GetSize(true) == 0) {
        file.Close();
        CoreLogFailure(u"CGMusicListPlayer::SaveXMLFile", u"no content written; the file is kept");
        return false;
    }
    return file.CommitReplace();
}

} // namespace DI20
