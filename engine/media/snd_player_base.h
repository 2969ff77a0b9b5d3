// DI20::CGSndPlayerBase: what the effect player, the music-list player and the ambient player
// share: the sound manager they get their sounds from, the sound palette of the descriptions they
// built, and the active byte (the music list's "playing" byte) with pause and resume.
//
// A manager that owns a player (the manager's own effect player) is bound without a reference,
// and its player's palette holds no manager: the manager already holds the player, and a counted
// link back would keep both alive for ever.
#pragma once

#include "engine/core/edit_params.h"

#include <cstdint>

namespace DI20 {

class CGFile;
class CGRecordReader;
class CGRecordWriter;
class CGSndManager;
class CGSoundPalette;

class CGSndPlayerBase : public CEditParams {
public:
    // Replaces the manager reference of the player and of its palette (null allowed).
    void SetManager(CGSndManager* manager);
    // Marks owner as the manager that owns this player and binds it (no reference held).
    void BindOwner(CGSndManager* owner);
    // Borrowed, or null.
    CGSndManager* GetManager() const { return m_pManager; }
    CGSoundPalette* GetPalette() const { return m_pSndPalette; }

    // Active = 0 and every description of the palette pauses (remembering whether it played).
    void Pause();
    // Active = 1 and the descriptions that played when paused play again.
    void Resume();
    bool IsActive() const { return m_blActive; }

    // The players carry no editor class id of their own.
    int32_t GetClassID() override { return 0; }
    CEditParams* GetObjectPtr() override { return this; }

protected:
    // A new empty palette, active, no manager.
    CGSndPlayerBase();
    // Cleans up and releases the palette, drops the manager.
    ~CGSndPlayerBase() override;

    // Active = 0 and every description of the palette stops (with its fade-out where set).
    void StopPalette();
    // Active = 1, the palette cleaned up (its descriptions and its manager released), the manager
    // released.
    void CleanUpPlayer();
    // The palette presence word and the palette record.
    void SavePalette(CGRecordWriter& writer, CGFile& file);
    // Reads the palette presence word and checks the palette record that follows into a scratch
    // palette bound to no manager, so that nothing sounds; outPalettePos is where the record
    // starts (for LoadCheckedPalette once the whole record proved good). A bad palette fails the
    // reader.
    void CheckPalette(CGRecordReader& reader, CGFile& file, bool& outPresent, uint32_t& outPalettePos);
    // Loads the palette record at palettePos for real, bound to manager, and puts the stream back
    // at endPos.
    void LoadCheckedPalette(CGFile& file, CGSndManager* manager, uint32_t palettePos, uint32_t endPos);
    // Makes an empty palette when there is none; false when none could be made.
    bool EnsurePalette();

    CGSndManager* m_pManager = nullptr;
    TRefPtr<CGSoundPalette> m_pSndPalette;
    bool m_blActive = true;

private:
    // Releases the manager when the link is counted.
    void DropManager();

    CGSndManager* m_pOwner = nullptr;
    bool m_blManagerCounted = false;
};

} // namespace DI20
