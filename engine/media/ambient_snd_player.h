// DI20::CGAmbientSndPlayer: the background sounds of a scene. Each entry is a sound file with
// random ranges for its volume, pan, first delay, pause between plays and play time, and a loop and
// fade setting: it waits for its first delay, plays, waits a drawn pause and plays again, for as
// long as the player runs. Draws come from the engine's one generator.
//
// Text form (UTF-16 LE, read whole; written with lines ended by LF CR and no byte-order mark):
//
//     [birds.ogg]
//     volume=0.5/0.8
//     delay=2/5
//     pause=10, 20, 30/40
//     loop=1
//     fade=2
//     playtime=20/30
//     pan=-1/1
//
// A value list is items separated by ",", each a number or an interval "a/b"; numbers read as C's
// "%f" does and are written with "%g", in the C form whatever the process locale. Text before the
// first "[" is ignored; keys are compared ignoring letter case; a line without "=" becomes the start
// of the next key. An entry without "pause" plays once; a looped entry without "playtime" loops until
// the player stops.
//
// Record (little-endian), version 2: int32 version, uint8 active, int32 palette present (1/0) and
// the palette record, int32 entry count, per entry int32 present (1/0) and the entry record: int32
// version (1), CGString sound id, CGString file, int32 state, float timer, uint8 loop, float fade,
// then volume, pan, delay, pause and play time, each a float and its value list (int32 count, then
// 12-byte items: uint8 range flag, three zero bytes, float a, float b). A record of version 1 or
// lower ends after its version.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/param_rows.h"
#include "engine/media/snd_player_base.h"

#include <cstdint>

namespace DI20 {

// The value drawn from an empty list.
constexpr float kAmbientNoValue = -1000.0f;

// One item of a value list: the single value a, or the interval between a and b.
struct SAmbientRange {
    bool blRange = false;
    float a = 0.0f;
    float b = 0.0f;
};

using CGAmbientRangeList = TValueArray<SAmbientRange>;

enum EAmbientState : int32_t {
    AmbientState_Playing = 1,
    AmbientState_FirstDelay = 2,
    AmbientState_Pause = 3,
    AmbientState_Finished = 4,
};

struct SAmbientEntry {
    SAmbientEntry();

    CGString strSndID; // "0", "1", ... in the order the text made the entries
    CGString strFile;
    int32_t nState = AmbientState_FirstDelay;
    float fTimer = 0.0f;
    bool blLoop = false;
    float fFade = 0.0f;
    float fVolume = 1.0f;
    CGAmbientRangeList volumeRanges;
    float fPan = 0.0f;
    CGAmbientRangeList panRanges;
    float fDelay = 0.0f;
    CGAmbientRangeList delayRanges;
    float fPause = 0.0f;
    CGAmbientRangeList pauseRanges;
    float fPlayTime = kAmbientNoValue;
    CGAmbientRangeList playTimeRanges;
};

// A value drawn from the list: kAmbientNoValue for an empty list; else an item picked uniformly,
// its single value or a uniform point of its interval.
float DrawAmbientValue(const CGAmbientRangeList& list);
// Replaces the list by the items of a value text of length units.
void ParseAmbientValueList(const char16_t* text, int32_t length, CGAmbientRangeList& out);

class CGAmbientSndPlayer : public CGSndPlayerBase {
public:
    // Active, an empty palette, no entries, no manager.
    CGAmbientSndPlayer();

    // Active = 1, the palette built when missing or empty, every entry waiting for a drawn delay.
    void Start();
    // Active = 0 and every sound stops (with its fade-out where set).
    void Stop();
    // A description per entry (a sample in the effects group).
    void BuildPalette();
    // Parses an ambient text of length units and appends its entries (tests and callers holding
    // the text).
    void ParseText(const char16_t* text, int32_t length);

    int32_t GetEntryCount() const { return static_cast<int32_t>(m_arrEntries.GetCount()); }
    const SAmbientEntry* GetEntry(int32_t i) const;

    // Active = 1, the palette cleaned up, the manager released.
    virtual void CleanUp();
    // Nothing while not active; otherwise moves every entry on by dt.
    virtual void Update(float dt);
    virtual bool Save(CGFile& file);
    // Binds the manager and appends the entries read. False, with the player as it was and nothing
    // started, when the file is not open or the record is short, damaged or of an unknown version.
    virtual bool Load(CGFile& file, CGSndManager* manager);
    // Binds the manager and appends the entries of the open text file; false when it cannot be read
    // whole.
    virtual bool LoadText(CGFile& file, CGSndManager* manager);
    // Writes the text form in one piece; false when the file is not open or the write falls short.
    virtual bool SaveText(CGFile& file);
    // Creates the file (scrambled when asked) and calls SaveText; false for a null name or a file
    // that cannot be created.
    virtual bool SaveTextFile(const char16_t* fileName, bool scrambled);
    // The initial room of the text writer: 4096 (+ 32) bytes.
    virtual int32_t GetTextBufferSize() { return 4096; }

    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGAmbientSndPlayer() override;

private:
    void StartEntry(SAmbientEntry& entry);

    TObjectArray<SAmbientEntry> m_arrEntries;
};

// A new player with one reference read from the ambient text fileName (search folders, then its
// shipped name; the caller makes the sound folder current); null for a null argument, a file that
// opens under neither name, or a text that cannot be read.
CGAmbientSndPlayer* LoadAmbientSndPlayer(const char16_t* fileName, CGSndManager* manager);

} // namespace DI20
