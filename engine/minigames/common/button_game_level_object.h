// DI20::CGButtonGameLevelObject: what the grid games that own geometry buttons share over the
// geometry games' base. The game holds a fixed number of buttons (four arrows: left, right, up,
// down; or a game's own set of looks), made empty by the constructor and always present (a record
// only replaces their contents): their device events
// and precache, their fields in the level record (presence word and button record each) and in
// the state record (presence words in the main part, then each button's own state record after
// the game's streams), their editor rows (the button objects themselves, no setter), and the
// command strings "skip_btn" / "btn_skip" (Skip) and "reset" / "btn_reset" (Init unless solved),
// compared in any case.
#pragma once

#include "engine/core/param_rows.h"
#include "engine/minigames/common/geometry_game_level_object.h"

#include <span>

namespace DI20 {

class CGButton;

class CGButtonGameLevelObject : public CGGeometryGameLevelObject {
public:
    enum EButton : int32_t {
        Button_Left = 0,
        Button_Right = 1,
        Button_Up = 2,
        Button_Down = 3,
        Button_Count = 4
    };
    // The most buttons a game holds.
    static constexpr int32_t kMaxButtons = 6;

    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    bool OnCommandString(const CGString& command) override;

    // The board back at its start; the game unsolved.
    virtual void Init() = 0;
    virtual bool IsSolved() const = 0;

    CGButton* PeekButton(int32_t which) const { return m_pButtons[which]; }

protected:
    // count buttons (at most kMaxButtons).
    CGButtonGameLevelObject(const char16_t* idPrefix, int32_t count = Button_Count);
    ~CGButtonGameLevelObject() override;

    void ReleaseButtons();
    // Clears each button's looks, then lets the buttons go.
    void ClearAndReleaseButtons();
    // The game's buttons.
    std::span<TRefPtr<CGButton>> Buttons() { return {m_pButtons, static_cast<size_t>(m_nButtonCount)}; }
    // The buttons' fields of the game's record (see the class).
    void WriteButtons(CGRecordWriter& w, bool state);
    void ReadButtons(CGRecordReader& r, bool state, CGERenderer* renderer, bool createResources);

    TRefPtr<CGButton> m_pButtons[kMaxButtons];
    int32_t m_nButtonCount;
};

namespace button_game_rows {
// Writes the game's button `which` (a CEditParams*) to out.
void PeekButtonAt(CEditParams* self, int32_t which, void* out);
template <int32_t which>
void GetButton(CEditParams* self, void* out) {
    PeekButtonAt(self, which, out);
}
} // namespace button_game_rows

// The editor row of one of the buttons: it reads the button object; there is no setter.
template <int32_t which>
constexpr CGParamRow GameButtonRow(const char16_t* name, const char16_t* caption) {
    return ParamRow(name, EPT_OBJECT, caption).Get(&button_game_rows::GetButton<which>);
}

} // namespace DI20
