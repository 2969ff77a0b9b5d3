// DI20::CGSndLevelObject (class id 4): an invisible object owning one sound of the level (an
// ambient loop, music or an effect). It loads the sound through the sound manager, plays it on load
// when it is marked "AutoPlay" (or was playing music when the game was saved), plays and stops it
// on sound command events and stops and restarts it with the level's pause.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/objects/level_object.h"

#include <cstdint>

namespace DI20 {

class CGBassSound;

class CGSndLevelObject : public CGLevelObject {
public:
    CGSndLevelObject();

    // Plays the sound: one still fading out is cut first; a playing one restarts only with
    // "PlayMulti". Nothing without a sound.
    void Play();
    // Stops the sound (fading out when it has the fade-out option).
    void Stop();
    // Drops the present sound (stopped at once) and gets the sound of m_strFilename from the sound
    // manager.
    void Reload();
    CGBassSound* PeekSound() const { return m_pSound; }
    CGSndManager* PeekSoundManager() const { return m_pSndManager; }
    bool WasPlaying() const { return m_blWasPlaying; }
    // The sound's option bits for a set of sound flags.
    virtual uint32_t ConvertSndFlags(uint32_t flags);

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    // Sound command events: 1 plays, 2 stops (processed) while a sound is loaded.
    bool HandleEvent(CGEvent* event) override;
    void CleanUp() override;
    void SetPos(float x, float y, float z) override { m_vPos = CGVec3{x, y, z}; }
    void GetPos(CGVec3& out) override { out = m_vPos; }
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    void Pause() override;
    void Resume() override;
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    int32_t GetClassID() override { return 1046; }
    DI20_OWN_PARAM_TABLE;
    // m_strID ("ObjectID", a string) is answered too, though the name list leaves it out.
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;
    bool GetParam(const char16_t* name, CEditParamValue& value) override;
    int32_t GetParamType(const char16_t* name) override;
    const char16_t* GetParamCaption(const char16_t* name) override;

    CGVec3 m_vPos;
    CGString m_strID;
    CGString m_strFilename;
    uint32_t m_dwSndFlags = 0;
    uint32_t m_dwSndType = 2;

protected:
    ~CGSndLevelObject() override;

private:
    void ReleaseSound();
    // Fields 2 to 7 of both records.
    void WriteFields(CGRecordWriter& w);
    // Reads them; true when the record says the sound was playing.
    bool ReadFields(CGRecordReader& r, bool withPlayingWord);
    // Takes the manager, reloads and plays when due.
    void StartAfterLoad(CGSndManager* sound, bool wasPlaying);

    TRefPtr<CGSndManager> m_pSndManager;
    bool m_blWasPlaying = false;
    TRefPtr<CGBassSound> m_pSound;
};

} // namespace DI20
