// DI20::CGGameDiceLevelObject (class id 21, "Game Dice"): a dice duel between the player and the
// computer. The command string "start" throws: both sides throw two dice, the player's numbers show
// at once, the computer's after m_fDelayAfterFirstStep together with the marks of who won the
// throw. The higher total wins; a tie goes to the player and after the computer's second win the
// player wins every throw, so a duel lasts at most five throws. The level learns the outcome from
// three logic variables of the object's own frame, set TRUE: after each throw the player wins,
// after each throw the computer wins, and at the player's third win. The game never raises its
// completion flags and takes no mouse input.
//
// The numbers are drawn with a font of the frame: fetched at a "start" while idle, when its name
// is set, and when the frame takes the object (RefreshTexts), so a restored duel draws them too.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/texture_record_overrides.h"

namespace DI20 {

class CGImgFontR;

class CGGameDiceLevelObject : public CGMiniGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 21;

    enum EStep : int32_t {
        Step_Idle = 0,
        Step_Player = 1,  // the player's numbers shown
        Step_Computer = 2 // the computer's numbers and the throw's marks shown
    };
    static constexpr int32_t kCheckRects = 10;
    // Mark places per side.
    static constexpr int32_t kMarkedThrows = 5;

    CGGameDiceLevelObject();

    int32_t GetClassID() override { return 1089; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // "start" throws; other command strings are dropped; every other event goes to the base.
    bool HandleEvent(CGEvent* event) override;
    void CleanUp() override;
    // A value of another type than the row's is refused.
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;
    // Fetches the font when its name is set.
    void RefreshTexts() override;
    // The reset: idle, no history, no wins.
    void Start() override;
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    bool HitTest(float x, float y, float* depth) override { return HitTestOwnBounds(x, y, depth); }
    // The union of the player's, the computer's and the check rects, moved by m_vPos.
    bool GetBoundingRect(CGRect* out, bool world) override;

    // One throw (the command "start").
    void Throw();
    // Releases the font held and fetches the named one from the frame (nothing without a frame).
    void FetchFont();

    int32_t GetStep() const { return m_nStep; }
    float GetCountdown() const { return m_fCountdown; }
    int32_t GetWins() const { return m_nWins; }
    int32_t GetThrows() const { return static_cast<int32_t>(m_arrHistory.GetCount()); }
    bool PlayerWon(int32_t throwIndex) const {
        return m_arrHistory.GetAt(static_cast<uint32_t>(throwIndex)) != 0;
    }
    int32_t GetDie(int32_t index) const { return m_nDice[index]; }
    const CGVec3& GetNumberPos(int32_t index) const { return m_vNumberPos[index]; }
    CGImgFontR* PeekFont() const { return m_pFont; }
    CGERTexture* PeekTexture() const { return m_pTexture; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGString m_strFontName;
    CGString m_strFinalVarName;
    CGString m_strUserWinVarName;
    CGString m_strCompWinVarName;
    CGString m_strTexFilename;
    float m_fDelayAfterFirstStep = 0.0f;
    CGRect m_rcUser{};
    CGRect m_rcComp{};
    // 0-4 the player's marks of throws 1-5, 5-9 the computer's.
    CGRect m_arrCheckRects[kCheckRects] = {};

protected:
    ~CGGameDiceLevelObject() override;
    DI20_MINI_GAME_TEXTURE_RECORD_OVERRIDES;

private:
    void Roll();
    void SetVariable(const CGString& name);
    // The two numbers of one side placed in its area, a the number size.
    void PlaceNumbers(const CGRect& area, int32_t first, float a);
    void DrawMarks(CGERenderer* renderer, int32_t throwIndex, uint32_t colour);
    void DrawNumbers(CGERenderer* renderer, int32_t first, uint32_t colour);

    int32_t m_nStep = Step_Idle;
    float m_fCountdown = 0.0f;
    int32_t m_nWins = 0;
    TValueArray<uint8_t> m_arrHistory;
    int32_t m_nDice[4] = {};
    CGVec3 m_vNumberPos[4] = {};
    TRefPtr<CGERTexture> m_pTexture;
    CGVec2 m_vUV{1.0f, 1.0f};
    TRefPtr<CGImgFontR> m_pFont;
    CGString m_strText;
};

} // namespace DI20
