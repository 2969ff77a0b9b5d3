// DI20::CGMusicListPlayer: plays a music block, a small UTF-16 XML file listing tracks, pauses and
// jumps that play one after the other:
//
//     <MUSIC_BLOCK ...>
//       <ITEM cmd="TRACK" track_id="intro" file="intro.ogg" fade="2.0" volume="0.8" pan="0" loop="3"/>
//       <ITEM cmd="DELAY" pause="1.5"/>
//       <ITEM cmd="LOOP" track_id="intro"/>    (jump to the item named "intro"; no name: to the first)
//     </MUSIC_BLOCK>
//
// "cmd" is matched in any letter case, attribute names exactly. Each item with a file gets a
// description (a music stream) in the player's palette under the sound id "<item number>_id".
// A track with loop 0 or 1 plays once, loop n > 1 plays looped until n ends of playback, a negative
// loop plays looped for ever; the list moves on to the next item when a track ends, a delay ran
// out, or a jump moved it. A chain of jumps that comes back to a jump it already passed stops
// there, with one log line.
//
// Record (little-endian): int32 version (1), CGString list name, uint8 playing, int32 palette
// present (1/0) and the palette record, int32 item count, per item int32 present (1/0) and the item
// record: int32 version (1), CGString name, sound id and file, int32 kind, int32 loop, float fade,
// volume, pan, pause.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/param_rows.h"
#include "engine/media/snd_player_base.h"

#include <cstdint>

namespace DI20 {

class CGXmlText;

enum EMusicItemKind : int32_t {
    MusicItem_Delay = 0,
    MusicItem_Track = 1,
    MusicItem_JumpNamed = 2,
    MusicItem_JumpFirst = 3,
};

struct SMusicItem {
    int32_t nKind = MusicItem_Delay;
    CGString strName;  // "track_id"; for a jump the name to jump to
    CGString strSndID; // "<index + 1>_id"
    CGString strFile;
    int32_t nLoop = 0;
    int32_t nReserved = 0;
    float fFade = 0.0f;
    float fVolume = 1.0f;
    float fPan = 0.0f;
    float fPause = 0.0f;
};

class CGMusicListPlayer : public CGSndPlayerBase {
public:
    // Playing, an empty palette, no items, no manager.
    CGMusicListPlayer();

    // A new player with one reference read from the music block listFile (search folders, then
    // its shipped name; the caller makes the sound folder current), its list name listFile. Null
    // for a null argument, a file that opens under neither name, or a block that cannot be read.
    static CGMusicListPlayer* LoadFromFile(const char16_t* listFile, CGSndManager* manager);

    // True when the list name is not empty and equals name ignoring letter case (A-Z).
    bool IsSameList(const char16_t* name) const;
    // Playing = 1, the palette built when missing or empty, the first item started.
    void Start();
    // Playing = 0 and every track stops (with its fade-out where set).
    void Stop();
    bool IsPlaying() const { return m_blActive; }
    const char16_t* GetListName() const { return m_strListName.GetText(); }
    // A description per item with a file (a music stream, no loop, no fades); every item gets its
    // sound id.
    void BuildPalette();

    int32_t GetItemCount() const { return static_cast<int32_t>(m_arrItems.GetCount()); }
    const SMusicItem* GetItem(int32_t i) const;
    int32_t GetCurrentItem() const { return m_nCurrentItem; }
    float GetTimeInItem() const { return m_fTimeInItem; }

    // Playing = 1, the palette cleaned up, the manager released.
    virtual void CleanUp();
    // Once per frame for the current list: counts the time of the current item and moves on when
    // it is done.
    virtual void Update(float dt);
    virtual bool Save(CGFile& file);
    // Binds the manager and reads the record: list name, playing byte, palette, items appended.
    // False, with the player as it was and nothing started, when the file is not open or the
    // record is short, damaged or of an unknown version.
    virtual bool Load(CGFile& file, CGSndManager* manager);
    // Reads the music block of the open file and appends its items; binds the manager. False when
    // the file cannot be read whole or is empty; a file without a block or items gives true.
    virtual bool LoadXML(CGFile& file, CGSndManager* manager);
    // Writes nothing; true when the file is open.
    virtual bool SaveXML(CGFile& file);
    // Creates the file (scrambled when asked) and calls SaveXML; false for a null name or a file
    // that cannot be created.
    virtual bool SaveXMLFile(const char16_t* fileName, bool scrambled);
    // The initial room of a text writer: 4096.
    virtual int32_t GetTextBufferSize() { return 4096; }

    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGMusicListPlayer() override;

private:
    // Reads the items of the text's first music block.
    void ReadBlock(const CGXmlText& xml);
    // Starts the item at index (nothing out of range), following jumps.
    void StartItem(int32_t index);
    void StopItem(int32_t index);
    void Next();
    SMusicItem* ItemAt(int32_t i) const {
        return i >= 0 ? m_arrItems.GetAt(static_cast<uint32_t>(i)) : nullptr;
    }

    int32_t m_nCurrentItem = 0;
    float m_fTimeInItem = 0.0f;
    TObjectArray<SMusicItem> m_arrItems;
    CGString m_strListName;
};

} // namespace DI20
