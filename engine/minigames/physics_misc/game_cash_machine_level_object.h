// DI20::CGGameCashMachineLevelObject (class id 10027): the cash machine, a sorting puzzle. A tray
// holds stacks of coins and notes dealt from a palette of kinds; receivers above it each show the
// sum put into them and a target, dealt at every start as the total of a random group of the
// pieces. A click picks a piece up (it follows the mouse), a click on a receiver drops it there, a
// click on empty space puts it back on its stack. Play never completes the game: only the skip
// command does, which empties the tray and raises the completion flags.
//
// The level record carries the set-up only (palette, receivers, counts). A game read back from a
// saved level that is not completed deals afresh at its first update; a completed one stays as it
// was read.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/physics_misc/game_cash_machine_elements.h"

#include <vector>

namespace DI20 {

class CGGameCashMachineLevelObject : public CGMiniGameLevelObject {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10027;

    enum ESortingMode : int32_t {
        SORT_RANDOM = 0,
        SORT_BY_THREE = 1
    };

    CGGameCashMachineLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    bool SetFrame(IGLevelFrame* frame) override;
    bool OnMouseLeave(float, float, uint32_t) override { return true; }
    bool OnMouseOver(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    bool OnMouseLBtnUp(float, float, uint32_t) override { return true; }
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    void Start() override { InitGame(); }
    // The base update; a game read from a record deals at its first update.
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    bool Render(CGERenderer* renderer) override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    bool LoadSounds() override;

    // "m_arrElementsPalette" (coins and notes) and "m_arrReceiverElements" (receivers).
    DI20_EDIT_PARAM_LIST_OVERRIDES;
    bool InsertArrayElement(const char16_t*, int32_t) override { return false; }
    bool SetArrayElement(const char16_t*, int32_t, const CEditParamValue&) override { return false; }

    // Deals the pieces and the receivers' targets afresh.
    void InitGame();
    // Empties the receivers within the deal.
    void ResetGame();
    // Clears the tray, fills every receiver and completes.
    void SolveAtOnce();
    void Skip() override { SolveAtOnce(); }
    // Stacks the tray (the held piece too when returnHeld), places the deposited pieces not yet
    // placed (placeDeposits) and orders the pieces for drawing, deepest first.
    void LayoutElements(bool returnHeld, bool placeDeposits);
    // The piece or receiver under the game point with the smallest y, or -1.
    int32_t PickElement(float x, float y);
    int32_t PickReceiver(float x, float y);

    // Appends a palette entry or a receiver (one reference, the game's).
    CGGameCashMachineElement* AddPaletteEntry(int32_t value, bool coin);
    CGGameCashMachineReceiverElement* AddReceiver();

    int32_t GetPieceCount() const { return static_cast<int32_t>(m_arrPieces.GetCount()); }
    CGGameCashMachineElement* PeekPiece(int32_t i) const;
    int32_t GetReceiverCount() const { return static_cast<int32_t>(m_arrReceivers.GetCount()); }
    CGGameCashMachineReceiverElement* PeekReceiver(int32_t i) const;
    int32_t GetPaletteCount() const { return static_cast<int32_t>(m_arrPalette.GetCount()); }
    CGGameCashMachineElement* PeekPaletteEntry(int32_t i) const;
    const std::vector<int32_t>& GetShares() const { return m_arrShares; }
    int32_t GetNoteCount() const { return m_nNoteCount; }
    int32_t GetHeld() const { return m_nHeld; }
    int32_t GetHovered() const { return m_nHovered; }
    int32_t GetHoveredReceiver() const { return m_nHoveredReceiver; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nElementsCount = 12;
    int32_t m_nSortingMode = SORT_RANDOM;

protected:
    ~CGGameCashMachineLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    bool OnCommandString(const CGString& command) override;

private:
    void ReleasePieces();
    // f(element) for every palette entry, piece in play and receiver.
    template <class F>
    void ForEachElement(F f);
    void ReleaseAll();
    // The head of both records: the version word, the ID, the position, the rect and the count.
    void WriteHead(CGRecordWriter& w);
    // Reads what WriteHead wrote after its version word; releases the elements.
    void ReadHeadFields(CGRecordReader& r);
    void PlaceDeposit(CGGameCashMachineElement& piece);
    void SortPieces();
    bool IsCompleted() const;

    bool m_blDealPending = false;
    int32_t m_nNoteCount = 0;
    int32_t m_nHovered = -1;
    int32_t m_nHoveredReceiver = -1;
    int32_t m_nHeld = -1;
    TRefArray<CGGameCashMachineElement> m_arrPalette;
    std::vector<int32_t> m_arrShares;
    TRefArray<CGGameCashMachineElement> m_arrPieces;
    TRefArray<CGGameCashMachineReceiverElement> m_arrReceivers;
};

} // namespace DI20
