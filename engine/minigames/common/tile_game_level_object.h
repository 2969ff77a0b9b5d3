// DI20::TTileGameLevelObject: what the tile games with effects (the memorizer and the similarity
// puzzle) share over the family's base: the editor array of tiles "m_arrTiles", the three sounds
// of a move (open, close, select), the flags of construction, and the hit test and bounds over
// each tile's main geometry (Main) moved by m_vPos.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/edit_arrays.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_effects.h"

#include <vector>

namespace DI20 {

class CGExpSimpleGeometryR;

template <class Tile, TRefPtr<CGExpSimpleGeometryR> Tile::*Main>
class TTileGameLevelObject : public TGameResourceHost<TEditArrayHost<CGMiniGameLevelObject>> {
public:
    enum : int32_t {
        SoundOpen = 0,
        SoundClose = 1,
        SoundSelect = 2
    };

    // The flags and the properties stay.
    void CleanUp() override {
        for (TRefPtr<CGBassSound>& sound : m_pSounds)
            ReleaseGameSound(sound);
        CleanUpKeepingFlags();
    }
    bool LoadSounds() override {
        const bool close = LoadGameSound(m_pSounds[SoundClose], m_strSndCloseTilesFilename);
        const bool open = LoadGameSound(m_pSounds[SoundOpen], m_strSndOpenTilesFilename);
        const bool select = LoadGameSound(m_pSounds[SoundSelect], m_strSndSelectTileFilename);
        return close && open && select;
    }
    // The point on the main geometry of any tile, whatever its state; the depth is m_vPos's.
    bool HitTest(float x, float y, float* depth) override {
        if (FindGeometryAt(MainGeometries(), m_vPos, x, y) < 0) return false;
        if (depth) *depth = m_vPos.z;
        return true;
    }
    bool GetBoundingRect(CGRect* out, bool world) override {
        if (!out) return false;
        CGVec3 at = m_vPos;
        if (world) GetWorldPos(at);
        *out = GeometriesBounds(MainGeometries(), at);
        return true;
    }

    // Appends a tile with the main geometry (a reference added); the tile, or null.
    Tile* AddTile(CGExpSimpleGeometryR* geometry) {
        auto tile = TRefPtr<Tile>::Adopt(new Tile());
        (tile.Get()->*Main).Reset(geometry);
        return m_arrTiles.AppendRef(tile.Get()) ? tile.Get() : nullptr;
    }
    int32_t GetTileCount() const { return static_cast<int32_t>(m_arrTiles.GetCount()); }
    Tile* PeekTile(int32_t i) const { return m_arrTiles.GetAt(static_cast<uint32_t>(i)); }
    CGBassSound* PeekSound(int32_t which) const { return m_pSounds[which]; }

    CGString m_strSndOpenTilesFilename;
    CGString m_strSndCloseTilesFilename;
    CGString m_strSndSelectTileFilename;

protected:
    TTileGameLevelObject(const char16_t* idPrefix, int32_t classId) : TGameResourceHost(idPrefix) {
        m_nCLSID = classId;
        m_nFlags = kMiniGameTickedFlags;
        m_nAvailableFlags = kMiniGameTickedFlags | kMiniGameDoneFlags;
    }
    SEditArray FindEditArray(const char16_t* name) override {
        return edit_arrays::SameName(name, u"m_arrTiles") ? edit_arrays::Objects(m_arrTiles) : SEditArray{};
    }
    // The main geometry of every tile (null where missing).
    std::vector<CGExpSimpleGeometryR*> MainGeometries() const {
        std::vector<CGExpSimpleGeometryR*> all;
        for (int32_t i = 0; i < GetTileCount(); ++i)
            all.push_back(PeekTile(i)->*Main);
        return all;
    }
    void PlaySound(int32_t which) { PlayGameSound(m_pSounds[which]); }

    TRefArray<Tile> m_arrTiles;
    TRefPtr<CGBassSound> m_pSounds[3];
};

} // namespace DI20
