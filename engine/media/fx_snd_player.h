// DI20::CGFXSndPlayer: the game-wide player of one-shot effects and voice lines by identifier. The
// first play of an identifier (a file name or an alias of "audio.loc") adds a description for it to
// the player's palette (a sample that restarts when played again while playing, in the volume
// group of that first play); later plays reuse it. Delayed plays wait in a queue that Update counts
// down, also while the player is paused.
//
// Record (little-endian): int32 version (written as 1), uint8 active. Palette and queue are not
// stored.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/param_rows.h"
#include "engine/media/snd_player_base.h"

#include <cstdint>

namespace DI20 {

// One delayed play.
struct SDelayedSnd {
    CGString strID;
    int32_t nGroup = 0;
    float fDelay = 0.0f; // seconds left
};

class CGFXSndPlayer : public CGSndPlayerBase {
public:
    // Active, an empty palette and queue, no manager.
    CGFXSndPlayer();

    // Plays the description of id, created in the group on its first play. False without palette
    // or id, or when no description can be made (no manager); true otherwise, also when the sound
    // itself cannot play.
    bool PlayNow(const char16_t* id, int32_t group);
    // With delay > 0 queues the play and answers true; otherwise PlayNow. False for a null id.
    bool PlayDelayed(int32_t group, const char16_t* id, float delay);
    // Counts the queue down (last queued first); a record whose delay ran out plays and goes.
    void Update(float dt);
    // Stops the description of id (with its fade-out where set); a null id stops all.
    bool Stop(const char16_t* id);
    // False while the player is paused; otherwise whether the description plays.
    bool IsPlaying(const char16_t* id);
    uint32_t GetQueuedCount() const { return m_arrDelayed.GetCount(); }

    // Active = 1, the palette cleaned up, the manager released, the queue emptied.
    virtual void CleanUp();
    virtual bool Save(CGFile& file);
    // Reads the record, then binds the manager and sets the active byte; false (nothing changed)
    // when the file is not open or the record is short or of an unknown version.
    virtual bool Load(CGFile& file, CGSndManager* manager);

    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGFXSndPlayer() override;

private:
    TObjectArray<SDelayedSnd> m_arrDelayed;
};

} // namespace DI20
