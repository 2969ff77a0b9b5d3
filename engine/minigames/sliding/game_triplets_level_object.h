// DI20::CGGameTripletsLevelObject (class id 12, "Game Triplets"): the exchange-sides row with
// free moves. A tile at most two places from the empty place moves there, over any tile between;
// the row is solved when the kinds have changed sides (the win is tested after every click on a
// place). It has no commands and no skip, never stops taking clicks and plays no sound; each place
// has its own rectangle (m_rcTile).
#pragma once

#include "engine/minigames/sliding/triplets_row.h"

namespace DI20 {

class CGGameTripletsLevelObject : public CGTripletsRowBase {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 12;

    CGGameTripletsLevelObject();

    int32_t GetClassID() override { return 1041; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // Every event goes to the level-object base: the row has no commands.
    bool HandleEvent(CGEvent* event) override { return CGLevelObject::HandleEvent(event); }
    // The renderer only.
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    void Start() override { ResetPlaces(); }
    bool HitTest(float x, float y, float* depth) override;
    bool GetBoundingRect(CGRect* out, bool world) override;
    void Move(int32_t place) override;
    CGRect PlaceRect(int32_t place) const override { return m_rcTile[place]; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGRect m_rcTile[kPlaces];

protected:
    ~CGGameTripletsLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
};

} // namespace DI20
