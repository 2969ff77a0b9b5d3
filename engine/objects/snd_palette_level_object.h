// DI20::CGSndPaletteLevelObject (class id 58): a set of named sounds of a scene that the level's
// sound events play and stop by ID. With the music flag, playing a sound first stops the other
// sounds of its sound type, so a palette of tracks plays one at a time. Invisible, takes no input.
#pragma once

#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/objects/level_object.h"

#include <cstdint>

namespace DI20 {

class CGSoundPalette;

// The sound commands a palette answers (play, solo within the sound type when music is set, and
// stop; no ID stops every sound); false when the event is none of these. Shared with the dialog
// player.
bool HandlePaletteSoundEvent(CGSoundPalette* palette, bool music, CGEvent* event);
// Reads a palette's presence word and record into palette (created when missing, cleared first).
void ReadPaletteRecord(CGRecordReader& r, CGFile& file, TRefPtr<CGSoundPalette>& palette,
                       CGSndManager* sound);
void WritePaletteRecord(CGRecordWriter& w, CGFile& file, CGSoundPalette* palette);

class CGSndPaletteLevelObject : public CGLevelObject {
public:
    CGSndPaletteLevelObject();

    CGSoundPalette* PeekPalette() const { return m_pSndPalette; }

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    bool HandleEvent(CGEvent* event) override;
    void CleanUp() override;
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    void Pause() override;
    void Resume() override;
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    int32_t GetClassID() override { return 1129; }
    DI20_OWN_PARAM_TABLE;

    CGString m_strID;
    bool m_blMusicContent = true;

protected:
    ~CGSndPaletteLevelObject() override;

private:
    void ReleasePalette();
    void WriteFields(CGRecordWriter& w, CGFile& file);
    void ReadFields(CGRecordReader& r, CGFile& file, CGSndManager* sound);

    TRefPtr<CGSoundPalette> m_pSndPalette; // owned
};

} // namespace DI20
