// DI20::CGGameRotateRectExtLevelObject (class id 55, "rotaterectext_"): sixteen pieces sorted into
// four corner groups. Four small squares sit diagonally off the corners of a central square, each
// carrying four pieces at its corners (place 0 touches the central square, places 1 to 3 follow
// clockwise). Five buttons turn the pieces: a corner button turns its square's four pieces one
// corner on, the centre button turns the four inner pieces around the central square. The pieces
// slide for half a second, during which presses are refused. When every square holds the pieces of
// its own group (in any order) the game completes.
//
// The buttons are real button objects owned by the game (not in the frame): their presses come
// from the game's own mouse handling. The four corner buttons are clones of the small-button
// template, rebuilt by a load or the Init button.
//
// A group id may be any int: group g owns the elements 4g to 4g + 3, reckoned without overflow.
// A square whose group owns no element draws nothing and does not count towards the solution
// (the shuffle logs it).
#pragma once

#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_geometry_list.h"

namespace DI20 {

class CGButtonLevelObject;

class CGGameRotateRectExtLevelObject : public CGMiniGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 55;

    static constexpr int32_t kSquares = 4;
    static constexpr int32_t kCentre = 4;
    static constexpr int32_t kButtons = 5;
    // The place of a piece whose element index lies past the int range: it names no element.
    static constexpr int32_t kNoElement = -1;

    CGGameRotateRectExtLevelObject();

    int32_t GetClassID() override { return 1118; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    bool IsInputConsumed() override { return !m_blSolved; }
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    void Start() override { Shuffle(); }
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    float GetRealZ() override { return m_vPos.z; }
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    bool LoadSounds() override;
    // Every piece in its group, solved and completed.
    void Skip() override;

    // Place j of square s holds element 4 x (the square's group) + j (kNoElement when that index
    // lies past the int range).
    void ResetArrangement();
    // A reset, one centre turn, then random turns (one more centre turn when that left it solved).
    void Shuffle();
    // Turn 0 to 3 (a square) or 4 (the centre); others do nothing.
    void Turn(int32_t turn);
    // Every square whose group owns an element holds only its group's pieces.
    bool IsArrangementSolved() const;
    // The five buttons again from the held ones, then the layout.
    void RebuildButtons();
    void LayoutSquares();
    // The Init button: rebuild and shuffle.
    void Init();

    int32_t GetPiece(int32_t square, int32_t place) const { return m_arrPlaces[square][place]; }
    // The corner of the square where the place stands (relative to the position).
    CGVec2 PlaceCorner(int32_t square, int32_t place) const;
    const CGRect& GetSquareRect(int32_t i) const { return m_rcSquares[i]; }
    CGButtonLevelObject* PeekButton(int32_t i) const { return m_pButtons[i]; }
    int32_t GetHovered() const { return m_nHovered; }
    float GetTurnTimer() const { return m_fTurnTimer; }
    bool IsSolved() const { return m_blSolved; }
    int32_t GetElementCount() const { return m_arrElements.Count(); }
    CGExpSimpleGeometryR* PeekElement(int32_t i) const { return m_arrElements.Peek(i); }
    CGBassSound* PeekSound() const { return m_pSound; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGRect m_rcCenter{-100.0f, -100.0f, 100.0f, 100.0f, 0.0f};
    CGRect m_rcSmall{-50.0f, -50.0f, 50.0f, 50.0f, 0.0f};
    TRefPtr<CGButtonLevelObject> m_pCenterBtn;
    TRefPtr<CGButtonLevelObject> m_pSmallBtn;
    int32_t m_nLTGroupId = 0;
    int32_t m_nRTGroupId = 1;
    int32_t m_nRBGroupId = 2;
    int32_t m_nLBGroupId = 3;
    CGString m_strSndFilename;
    int32_t m_nGenerateTurnCount = 20;

protected:
    ~CGGameRotateRectExtLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    std::vector<SMiniGameArray> EditArrays() override;

private:
    int32_t GroupOf(int32_t square) const;
    // The index of the first element of the square's group (4 x the group, any int group).
    int64_t FirstElementOf(int32_t square) const;
    // Whether one of the group's four elements exists.
    bool OwnsElements(int32_t square) const;
    // The first button holding the point relative to the position, or -1.
    int32_t ButtonAt(float x, float y);
    void ReleaseButtons();
    void CompleteSolved();
    void WriteButton(CGRecordWriter& w, CGButtonLevelObject* button);
    void ReadButton(CGRecordReader& r, TRefPtr<CGButtonLevelObject>& button, CGERenderer* renderer,
                    CGSndManager* sound, int32_t flag, const char16_t* step);
    // The element geometries of the level record and of the state's second stream: the count, then
    // each geometry's record; reading empties the list first and builds the geometries when asked.
    void WriteElements(CGRecordWriter& w);
    void ReadElements(CGRecordReader& r, CGERenderer* renderer, bool build);
    // The geometry slots of every element.
    GameGeometrySlots ElementSlots();

    CGGameGeometryList m_arrElements;
    CGRect m_rcSquares[kButtons];
    TRefPtr<CGButtonLevelObject> m_pButtons[kButtons];
    int32_t m_arrPlaces[kSquares][4] = {};
    int32_t m_nHovered = -1;
    int32_t m_nTurned = -1;
    float m_fTurnTimer = 0.0f;
    TRefPtr<CGBassSound> m_pSound;
    bool m_blSolved = false;
    bool m_blPressed = false;
    CGRect m_rcBounds;
};

} // namespace DI20
