// DI20::CGGameDirectTripletsLevelObject (class id 46, "Game DirectTriplets"): the exchange-sides
// row with directed moves. Kind-1 tokens move only to the right and kind-2 tokens only to the
// left, into the empty slot next to them or over one token into the empty slot beyond; a move
// plays the move sound, a refused click the refused-move sound. The seven slots are laid out
// evenly over the width of m_rcGame. Commands: DoSkip and "skip_btn" put the goal in place,
// "reset" the start (both compared case-sensitively).
#pragma once

#include "engine/minigames/sliding/triplets_row.h"

namespace DI20 {

class CGGameDirectTripletsLevelObject : public CGTripletsRowBase {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 46;

    CGGameDirectTripletsLevelObject();

    int32_t GetClassID() override { return 1042; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    void Start() override { Reset(); }
    bool HitTest(float x, float y, float* depth) override;
    void Move(int32_t place) override;
    // Slot i: m_fTileWidth x m_fTileHeight centred on ((g + margin) i + g / 2, H / 2), with
    // g = (W - 6 margin) / 7 over the game rect's width W and height H.
    CGRect PlaceRect(int32_t place) const override;
    // The goal row at once, completed; no sound.
    void Skip() override;
    void Reset() { ResetPlaces(); }
    bool LoadSounds() override;

    CGBassSound* PeekMoveSound() const { return m_pMoveSnd; }
    CGBassSound* PeekWrongSound() const { return m_pWrongSnd; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    float m_fTileWidth = 0.0f;
    float m_fTileHeight = 0.0f;
    float m_fTileMargin = 0.0f;
    CGString m_strSndFilename;
    CGString m_strWrongActionSndFilename;

protected:
    ~CGGameDirectTripletsLevelObject() override;
    bool OnCommandString(const CGString& command) override;
    DI20_MINI_GAME_RECORD_OVERRIDES;

private:
    TRefPtr<CGBassSound> m_pMoveSnd;
    TRefPtr<CGBassSound> m_pWrongSnd;
};

} // namespace DI20
