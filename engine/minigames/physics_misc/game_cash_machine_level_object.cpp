// The cash machine.
#include "engine/minigames/physics_misc/game_cash_machine_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_arrays.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_names_head.h"
#include "engine/minigames/common/minigame_whole_units.h"
#include "engine/objects/text_string_level_object.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace DI20 {

namespace {
// Version written by WriteGame and WriteHead; ReadGame reads the sorting mode only from records of
// version 2 or later, and takes SORT_RANDOM for older ones.
constexpr int32_t kRecordVersion = 2;
// The smallest records: a coin or note and a receiver without geometries, label or sound name.
constexpr uint32_t kPieceRecordBytes = 53;
// Passed to ReadListCount as the least size of one receiver record, as kPieceRecordBytes is for
// one coin or note record.
constexpr uint32_t kReceiverRecordBytes = 61;
// A pick starts from this y; the hit with the smallest y wins.
constexpr float kPickStartY = 10000.0f;
// How far apart the rows and the places of a row of notes lie in depth.
constexpr float kRowDepth = 0.03f;
// A note's depth grows by kRowDepth per row and kPlaceDepth per place in its row; for example, row
// 1, place 2 lies at the machine's z + 0.03 + 0.02.
constexpr float kPlaceDepth = 0.01f;
// The scatter of a piece's height in a receiver.
constexpr int32_t kHeightScatter = 10;
// A bound that keeps a stored elements count from stalling the deal.
constexpr int32_t kMaxPieces = 1 << 12;

// Matches the property name of the palette array that the editor array methods below are asked
// about.
bool IsPalette(const char16_t* name) {
    return ParamNamesEqual(name, u"m_arrElementsPalette");
}
bool IsReceivers(const char16_t* name) {
    return ParamNamesEqual(name, u"m_arrReceiverElements");
}

// Returns the index of the element whose normal or over geometry holds the point and whose y is
// smallest, or -1 when none is hit. The walk runs from the last index down, and only a strictly
// smaller y replaces the best, so between equal y values the higher index wins. Elements with y at
// or above kPickStartY are never picked.
template <class T>
int32_t PickIn(const TRefArray<T>& list, float x, float y) {
    float best = kPickStartY;
    int32_t found = -1;
    for (int32_t i = static_cast<int32_t>(list.GetCount()) - 1; i >= 0; --i) {
        T* e = list.GetAt(static_cast<uint32_t>(i));
        if (e->HitTest(x, y) && e->m_vPos.y < best) {
            best = e->m_vPos.y;
            found = i;
        }
    }
    return found;
}

// RandomValue() mod n for n > 0; 0 otherwise.
int32_t RandomBelow(int32_t n) {
    // Gives 0 for n of 0 or less, so callers can pass a count or a spare width without checking it
    // first.
    return n > 0 ? RandomValue() % n : 0;
}
} // namespace

// The string is handed to the mini-game base; the two flag words are set through SetGameFlagWords.
CGGameCashMachineLevelObject::CGGameCashMachineLevelObject() : CGMiniGameLevelObject(u"gamecashmachine_") {
    SetCLSID(kClassID);
    SetGameFlagWords(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameDoneFlags);
}

CGGameCashMachineLevelObject::~CGGameCashMachineLevelObject() {
    ReleaseAll();
}

// m_nHeld and m_nHovered index m_arrPieces, so they go back to -1 (none) whenever the pieces go.
void CGGameCashMachineLevelObject::ReleasePieces() {
    m_arrPieces.ReleaseItems();
    m_nHeld = -1;
    m_nHovered = -1;
}

void CGGameCashMachineLevelObject::ReleaseAll() {
    // The palette entries' sounds are released before the entries themselves; the shares vector
    // and the hovered receiver index are cleared with the lists they describe.
    ReleasePieces();
    for (uint32_t i = 0; i < m_arrPalette.GetCount(); ++i)
        m_arrPalette.GetAt(i)->ReleaseSound();
    m_arrPalette.ReleaseItems();
    m_arrReceivers.ReleaseItems();
    m_arrShares.clear();
    m_nHoveredReceiver = -1;
}

// Empties every list, then runs the base clean-up that keeps the flags.
void CGGameCashMachineLevelObject::CleanUp() {
    ReleaseAll();
    CleanUpKeepingFlags();
}

// The base takes the frame first. Only receivers whose label took the frame rebuild its text.
bool CGGameCashMachineLevelObject::SetFrame(IGLevelFrame* frame) {
    const bool set = CGLevelObject::SetFrame(frame);
    for (int32_t i = 0; i < GetReceiverCount(); ++i) {
        CGGameCashMachineReceiverElement* receiver = PeekReceiver(i);
        if (!receiver->SetLabelFrame(frame)) continue;
        receiver->PeekLabel()->RebuildText();
        // A deal in play keeps showing its sums.
        if (!m_arrShares.empty() || GetPieceCount() > 0) receiver->UpdateLabel();
    }
    return set;
}

// Sounds are loaded again through the manager just set.
void CGGameCashMachineLevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    CGMiniGameLevelObject::SetServices(renderer, sound);
    LoadSounds();
}

// Answers false without a sound manager. The call comes before "&& all", so every entry still
// tries its sound after an earlier one fails; the result is true only when all succeed.
bool CGGameCashMachineLevelObject::LoadSounds() {
    if (!m_pSndManager) return false;
    bool all = true;
    for (int32_t i = 0; i < GetPaletteCount(); ++i)
        all = PeekPaletteEntry(i)->LoadSound(m_pSndManager) && all;
    return all;
}

// These three lookups give null for -1 and for any index outside the list, which is how callers
// test for "none".
CGGameCashMachineElement* CGGameCashMachineLevelObject::PeekPiece(int32_t i) const {
    return i >= 0 && i < GetPieceCount() ? m_arrPieces.GetAt(static_cast<uint32_t>(i)) : nullptr;
}
CGGameCashMachineReceiverElement* CGGameCashMachineLevelObject::PeekReceiver(int32_t i) const {
    return i >= 0 && i < GetReceiverCount() ? m_arrReceivers.GetAt(static_cast<uint32_t>(i)) : nullptr;
}
CGGameCashMachineElement* CGGameCashMachineLevelObject::PeekPaletteEntry(int32_t i) const {
    return i >= 0 && i < GetPaletteCount() ? m_arrPalette.GetAt(static_cast<uint32_t>(i)) : nullptr;
}

// Adopt takes the new object's first reference and the palette adds its own, so the returned
// pointer lives as long as the palette holds the entry.
CGGameCashMachineElement* CGGameCashMachineLevelObject::AddPaletteEntry(int32_t value, bool coin) {
    const auto entry = TRefPtr<CGGameCashMachineElement>::Adopt(new CGGameCashMachineElement());
    entry->m_nValue = value;
    entry->m_blIsCoin = coin;
    m_arrPalette.AppendRef(entry);
    return entry;
}

CGGameCashMachineReceiverElement* CGGameCashMachineLevelObject::AddReceiver() {
    const auto receiver =
        TRefPtr<CGGameCashMachineReceiverElement>::Adopt(new CGGameCashMachineReceiverElement());
    m_arrReceivers.AppendRef(receiver);
    return receiver;
}

// Completed only when a done flag is both set in m_nFlags and allowed in m_nAvailableFlags.
bool CGGameCashMachineLevelObject::IsCompleted() const {
    return (m_nFlags & m_nAvailableFlags & kMiniGameDoneFlags) != 0;
}

// ---- Play ----

int32_t CGGameCashMachineLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    // A pending deal (set by ReadGame) is made only on an update for which the base answers 0.
    const int32_t result = CGLevelObject::OnTimeUpdate(tickId, dt);
    if (result == 0 && m_blDealPending) InitGame();
    return result;
}

// Deals a new game. Each palette kind gets a share of m_nElementsCount pieces, cloned from its
// entry. Each receiver's target is the sum of the values of perReceiver pieces drawn at random
// without repeats. For example, 20 elements and 3 receivers give 6 pieces per receiver; 2 pieces
// then belong to no target.
void CGGameCashMachineLevelObject::InitGame() {
    m_blDealPending = false;
    ReleasePieces();
    m_arrShares.clear();
    m_nNoteCount = 0;
    // Caps a large stored count at kMaxPieces, so the loops below stay bounded.
    const int32_t elements = std::min(m_nElementsCount, kMaxPieces);
    std::vector<int32_t> unused;
    for (int32_t i = 0; i < elements; ++i)
        unused.push_back(i);
    int32_t left = elements;
    const int32_t kinds = GetPaletteCount();
    for (int32_t k = 0; k < kinds; ++k) {
        // The last kind takes whatever is left, so the shares add up to elements whenever there is
        // at least one kind.
        int32_t share = left;
        if (k < kinds - 1) {
            // A share is the even split of what is left, moved by up to three either way. For
            // example, with 20 left, 3 kinds and a random value of 4, share is 4 + 6 - 3 = 7,
            // leaving 13.
            share = RandomValue() % 6 + left / (kinds - k) - 3;
            left -= share;
        }
        m_arrShares.push_back(share);
        CGGameCashMachineElement* entry = PeekPaletteEntry(k);
        for (int32_t n = 0; n < share; ++n) {
            const auto piece = TRefPtr<CGGameCashMachineElement>::Adopt(
                static_cast<CGGameCashMachineElement*>(entry->Clone()));
            piece->m_nPaletteIndex = k;
            m_arrPieces.AppendRef(piece);
            // m_nNoteCount counts the notes dealt; PlaceDeposit divides by it to spread notes over
            // a receiver.
            if (!piece->m_blIsCoin) ++m_nNoteCount;
        }
    }
    const int32_t receivers = GetReceiverCount();
    if (receivers > 0) {
        const int32_t perReceiver = elements / receivers;
        for (int32_t i = 0; i < receivers; ++i) {
            int32_t total = 0;
            for (int32_t n = 0; n < perReceiver && !unused.empty(); ++n) {
                // d is a random slot in unused. Erasing that slot means no piece counts toward two
                // targets.
                const size_t d = static_cast<size_t>(RandomBelow(static_cast<int32_t>(unused.size())));
                if (const CGGameCashMachineElement* piece = PeekPiece(unused[d])) total += piece->m_nValue;
                unused.erase(unused.begin() + static_cast<std::ptrdiff_t>(d));
            }
            CGGameCashMachineReceiverElement* receiver = PeekReceiver(i);
            // The target is set first; ClearContents then zeroes the sum and the row and column
            // layout.
            receiver->m_nFinishValue = total;
            receiver->ClearContents();
        }
    }
    // Stacks every piece in the tray at its palette entry's position, then sorts the pieces by
    // depth.
    LayoutElements(false, false);
}

// Gives a newly deposited piece its place in its receiver. m_blPlaced is set even when it returns
// early, so LayoutElements never places the piece again.
void CGGameCashMachineLevelObject::PlaceDeposit(CGGameCashMachineElement& piece) {
    piece.m_blPlaced = true;
    const CGGameCashMachineReceiverElement* receiver = PeekReceiver(piece.m_nReceiver);
    if (!receiver || !piece.m_pReceiverGeometry) return;
    // Positions are set only in the two known sorting modes; in any other mode the piece keeps
    // where it was.
    if (m_nSortingMode != SORT_RANDOM && m_nSortingMode != SORT_BY_THREE) return;
    CGRect e;
    piece.m_pReceiverGeometry->GetBoundingRect(e);
    const float w = e.right - e.left, h = e.bottom - e.top;
    CGRect inner;
    receiver->GetInnerRect(inner);
    const int32_t col = receiver->m_nColumn, row = receiver->m_nRow;
    // In SORT_BY_THREE the column steps 0, 1, then back to -1 for each note, so k is 1, 2 or 3 for
    // a note's place in its row of three.
    const int32_t k = col >= 0 ? col + 1 : 3;
    // t and u are the spare width and height left beside the piece, as WholeUnits reports them; u
    // is used only for notes.
    const int32_t t = WholeUnits(inner.right - inner.left - w);
    const int32_t u = WholeUnits(inner.bottom - inner.top - h);
    // A piece as wide as the inner rectangle (or wider) lies at its left edge.
    const float scatterX = static_cast<float>(RandomBelow(t));
    const float depth = m_vPos.z + kRowDepth * static_cast<float>(row) + kPlaceDepth * static_cast<float>(k);
    // In random mode, or for a coin, the piece sits at a scattered x and near the bottom of the
    // inner rectangle, raised by RandomValue() % kHeightScatter. Coins in by-three mode take the
    // machine's own z instead of the row depth.
    if (m_nSortingMode == SORT_RANDOM || piece.m_blIsCoin) {
        piece.m_vPos.x = inner.left + scatterX;
        piece.m_vPos.y = inner.bottom - h - static_cast<float>(RandomValue() % kHeightScatter);
        piece.m_vPos.z = m_nSortingMode == SORT_RANDOM ? depth : m_vPos.z;
        return;
    }
    // One is used in place of zero so the divisions below are defined.
    const int32_t notes = m_nNoteCount > 0 ? m_nNoteCount : 1;
    // Widened so the products with row, column and k are done in 64 bits.
    const int64_t wide = t, high = u;
    // Column 0 puts x at half the spare width, column 1 at the whole of it, and column -1 (the
    // third note) at the left edge. With t = 40 that gives 20, 40 and 0.
    piece.m_vPos.x = inner.left + static_cast<float>(t > 0 ? wide * (col + 1) / 2 : 0);
    // Each row rises by u divided by the number of rows of three, and each place by u*k/notes.
    // With u = 60, 6 notes, row 1 and k = 2, the note rises 30 + 20 = 50 above the bottom.
    piece.m_vPos.y = (inner.bottom - h) -
                     static_cast<float>(high * row) / std::ceil(static_cast<float>(notes) / 3.0f) -
                     static_cast<float>(high * k / notes);
    piece.m_vPos.z = depth;
}

// Sorts the pieces by falling z with a bubble sort that swaps only on strictly greater z, so
// pieces of equal depth keep their order. Render draws in this order.
void CGGameCashMachineLevelObject::SortPieces() {
    // Pointers are taken before sorting because the held and hovered indexes change with the
    // swaps; a -1 index gives null, which matches no piece and so stays -1.
    CGGameCashMachineElement* held = PeekPiece(m_nHeld);
    CGGameCashMachineElement* hovered = PeekPiece(m_nHovered);
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int32_t i = 0; i + 1 < GetPieceCount(); ++i) {
            if (PeekPiece(i + 1)->m_vPos.z > PeekPiece(i)->m_vPos.z) {
                m_arrPieces.Swap(static_cast<uint32_t>(i), static_cast<uint32_t>(i + 1));
                swapped = true;
            }
        }
    }
    // The held and hovered indexes follow their pieces.
    for (int32_t i = 0; i < GetPieceCount(); ++i) {
        if (PeekPiece(i) == held) m_nHeld = i;
        if (PeekPiece(i) == hovered) m_nHovered = i;
    }
}

// Stacks every tray piece (normal, over, and held when returnHeld is set) on its palette entry's
// position, each one m_fShiftByY further than the one before. Optionally it places new deposits,
// and it always re-sorts by depth.
void CGGameCashMachineLevelObject::LayoutElements(bool returnHeld, bool placeDeposits) {
    std::vector<int32_t> stacked(m_arrShares.size(), 0);
    for (int32_t i = 0; i < GetPieceCount(); ++i) {
        CGGameCashMachineElement* piece = PeekPiece(i);
        const int32_t state = piece->GetState();
        const bool inTray = state == CGGameCashMachineStatic::STATE_NORMAL ||
                            state == CGGameCashMachineStatic::STATE_OVER ||
                            (returnHeld && state == CGGameCashMachineStatic::STATE_HELD);
        const CGGameCashMachineElement* entry = PeekPaletteEntry(piece->m_nPaletteIndex);
        // A piece whose palette index has no entry or no share count is left where it is.
        if (!inTray || !entry || static_cast<size_t>(piece->m_nPaletteIndex) >= stacked.size()) continue;
        int32_t& n = stacked[static_cast<size_t>(piece->m_nPaletteIndex)];
        piece->m_vPos = CGVec3{entry->m_vPos.x, entry->m_vPos.y + entry->m_fShiftByY * static_cast<float>(n),
                               entry->m_vPos.z};
        ++n;
    }
    // Only deposits not yet placed move, so pieces already in a receiver keep their scattered
    // spots.
    if (placeDeposits) {
        for (int32_t i = 0; i < GetPieceCount(); ++i) {
            CGGameCashMachineElement* piece = PeekPiece(i);
            if (piece->GetState() == CGGameCashMachineStatic::STATE_DEPOSITED && !piece->m_blPlaced)
                PlaceDeposit(*piece);
        }
    }
    SortPieces();
}

int32_t CGGameCashMachineLevelObject::PickElement(float x, float y) {
    return PickIn(m_arrPieces, x, y);
}

int32_t CGGameCashMachineLevelObject::PickReceiver(float x, float y) {
    return PickIn(m_arrReceivers, x, y);
}

bool CGGameCashMachineLevelObject::OnMouseOver(float x, float y, uint32_t) {
    float depth = 0.0f;
    // Moves outside the game leave everything unchanged. The hit test also gives the depth that a
    // held piece takes below.
    if (!HitTest(x, y, &depth)) return true;
    // Pieces and receivers are tested in coordinates relative to the game's position.
    const float px = x - m_vPos.x, py = y - m_vPos.y;
    CGGameCashMachineElement* held = PeekPiece(m_nHeld);
    if (!held) {
        const int32_t h = PickElement(px, py);
        // Hovering the same piece, or still none, changes no states.
        if (h == m_nHovered) return true;
        CGGameCashMachineElement* old = PeekPiece(m_nHovered);
        // Deposited pieces keep their state; they never turn over or back to normal from hovering.
        if (old && old->GetState() != CGGameCashMachineStatic::STATE_DEPOSITED)
            old->SetState(CGGameCashMachineStatic::STATE_NORMAL);
        m_nHovered = -1;
        CGGameCashMachineElement* over = PeekPiece(h);
        if (over && over->GetState() != CGGameCashMachineStatic::STATE_DEPOSITED) {
            over->SetState(CGGameCashMachineStatic::STATE_OVER);
            m_nHovered = h;
        }
        return true;
    }
    const int32_t r = PickReceiver(px, py);
    if (r != m_nHoveredReceiver) {
        if (CGGameCashMachineReceiverElement* old = PeekReceiver(m_nHoveredReceiver))
            old->SetState(CGGameCashMachineStatic::STATE_NORMAL);
        m_nHoveredReceiver = -1;
        if (CGGameCashMachineReceiverElement* over = PeekReceiver(r)) {
            over->SetState(CGGameCashMachineStatic::STATE_OVER);
            m_nHoveredReceiver = r;
        }
    }
    // A held piece follows the mouse only while it is in the held state.
    if (held->GetState() == CGGameCashMachineStatic::STATE_HELD) held->m_vPos = CGVec3{px, py, depth};
    return true;
}

bool CGGameCashMachineLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // Clicks outside the game are ignored; like the mouse-over handler, this always answers true.
    if (!HitTest(x, y, nullptr)) return true;
    const float px = x - m_vPos.x, py = y - m_vPos.y;
    CGGameCashMachineElement* held = PeekPiece(m_nHeld);
    if (!held) {
        const int32_t e = PickElement(px, py);
        CGGameCashMachineElement* piece = PeekPiece(e);
        // A deposited piece cannot be picked up again. The relayout then closes the gap in its
        // stack, because a held piece is not counted as in the tray.
        if (piece && piece->GetState() != CGGameCashMachineStatic::STATE_DEPOSITED) {
            piece->SetState(CGGameCashMachineStatic::STATE_HELD);
            piece->m_vPos.x = px;
            piece->m_vPos.y = py;
            m_nHeld = e;
        }
        LayoutElements(false, false);
        return true;
    }
    const int32_t r = PickReceiver(px, py);
    // Dropping on a receiver adds the piece's value to the sum and deposits the piece there. A
    // note also advances the receiver's column and row.
    if (CGGameCashMachineReceiverElement* receiver = PeekReceiver(r)) {
        receiver->m_nSum += held->m_nValue;
        receiver->UpdateLabel();
        receiver->SetState(CGGameCashMachineStatic::STATE_NORMAL);
        held->m_nReceiver = r;
        held->SetState(CGGameCashMachineStatic::STATE_DEPOSITED);
        if (!held->m_blIsCoin) {
            ++receiver->m_nColumn;
            // The row grows each time the column comes round to 0, so the first note of a receiver
            // starts row 1.
            if (receiver->m_nColumn == 0) ++receiver->m_nRow;
            if (receiver->m_nColumn == 2) receiver->m_nColumn = -1;
        }
        LayoutElements(false, true);
    } else {
        // Missing every receiver returns the piece to its stack; returnHeld lets it count as in
        // the tray while it is still held.
        LayoutElements(true, false);
        held->SetState(CGGameCashMachineStatic::STATE_NORMAL);
    }
    // Cleared after LayoutElements, whose sort may have moved the index.
    m_nHeld = -1;
    return true;
}

void CGGameCashMachineLevelObject::ResetGame() {
    // Every piece returns to the tray state with no receiver; positions change at the next
    // LayoutElements call.
    for (int32_t i = 0; i < GetPieceCount(); ++i) {
        CGGameCashMachineElement* piece = PeekPiece(i);
        piece->SetState(CGGameCashMachineStatic::STATE_NORMAL);
        piece->m_blPlaced = false;
        piece->m_nReceiver = -1;
    }
    for (int32_t i = 0; i < GetReceiverCount(); ++i)
        PeekReceiver(i)->ClearContents();
}

void CGGameCashMachineLevelObject::SolveAtOnce() {
    // The pieces are dropped, each sum is set to its target, and the game is completed.
    ReleasePieces();
    for (int32_t i = 0; i < GetReceiverCount(); ++i)
        PeekReceiver(i)->m_nSum = PeekReceiver(i)->m_nFinishValue;
    CompleteGame();
}

bool CGGameCashMachineLevelObject::OnCommandString(const CGString& command) {
    // Unknown commands answer false.
    if (command.Compare(u"skip_btn") == 0) {
        SolveAtOnce();
        return true;
    }
    if (command.Compare(u"reset") == 0) {
        ResetGame();
        return true;
    }
    return false;
}

// ---- Drawing and resources ----

bool CGGameCashMachineLevelObject::Render(CGERenderer* renderer) {
    // Pieces are drawn before receivers, inside the game matrix, which PopWorldMatrix removes
    // again.
    if (!renderer) return false;
    PushGameMatrix(renderer);
    for (int32_t i = 0; i < GetPieceCount(); ++i)
        PeekPiece(i)->Render(renderer);
    for (int32_t i = 0; i < GetReceiverCount(); ++i)
        PeekReceiver(i)->Render(renderer);
    renderer->PopWorldMatrix();
    return true;
}

template <class F>
void CGGameCashMachineLevelObject::ForEachElement(F f) {
    for (int32_t i = 0; i < GetPaletteCount(); ++i)
        f(*PeekPaletteEntry(i));
    for (int32_t i = 0; i < GetPieceCount(); ++i)
        f(*PeekPiece(i));
    for (int32_t i = 0; i < GetReceiverCount(); ++i)
        f(*PeekReceiver(i));
}

void CGGameCashMachineLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    CGMiniGameLevelObject::OnRecreateResources(renderer, kind);
    ForEachElement([&](CGGameCashMachineStatic& e) { e.OnRecreateResources(renderer, kind); });
}

void CGGameCashMachineLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGMiniGameLevelObject::OnFreeResources(renderer, kind);
    ForEachElement([&](CGGameCashMachineStatic& e) { e.OnFreeResources(renderer, kind); });
}

void CGGameCashMachineLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CGMiniGameLevelObject::PrecacheResources(renderer, sound);
    ForEachElement([&](CGGameCashMachineStatic& e) { e.PrecacheResources(renderer); });
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameCashMachineLevelObject)

void CGGameCashMachineLevelObject::WriteHead(CGRecordWriter& w) {
    // The main record's head is the fixed game head with kRecordVersion, followed by the elements
    // count.
    WriteFixedGameHead(w, kRecordVersion);
    w.WriteInt32(m_nElementsCount);
}

// ReleaseAll runs here, so the lists are empty before their records are read into them.
void CGGameCashMachineLevelObject::ReadHeadFields(CGRecordReader& r) {
    ReadGameNamesHead(r, *this, {});
    m_nElementsCount = r.ReadInt32();
    ReleaseAll();
}

// The palette and receiver records, each list led by its count, then the sorting mode. Pieces and
// sums are not written.
void CGGameCashMachineLevelObject::WriteGame(CGRecordWriter& w, bool) {
    WriteHead(w);
    w.WriteInt32(GetPaletteCount());
    for (int32_t i = 0; i < GetPaletteCount(); ++i)
        PeekPaletteEntry(i)->Save(w);
    w.WriteInt32(GetReceiverCount());
    for (int32_t i = 0; i < GetReceiverCount(); ++i)
        PeekReceiver(i)->Save(w);
    w.WriteInt32(m_nSortingMode);
}

void CGGameCashMachineLevelObject::ReadGame(CGRecordReader& r, bool, CGERenderer* renderer,
                                            CGSndManager* sound, bool createResources) {
    const int32_t version = r.ReadVersion(kRecordVersion);
    ReadHeadFields(r);
    // Reading stops at the first failed record.
    const int32_t kinds = r.ReadListCount(kPieceRecordBytes);
    for (int32_t i = 0; i < kinds && r.Ok(); ++i)
        AddPaletteEntry(0, false)->Load(r, renderer, sound, createResources);
    const int32_t receivers = r.ReadListCount(kReceiverRecordBytes);
    for (int32_t i = 0; i < receivers && r.Ok(); ++i)
        AddReceiver()->Load(r, renderer, sound, createResources);
    m_nSortingMode = version >= 2 ? r.ReadInt32() : SORT_RANDOM;
    // A failed read leaves the game with no palette, receivers or pieces.
    if (!r.Ok()) {
        ReleaseAll();
        return;
    }
    LoadSounds();
    // The record holds no deal: a game that is not completed deals afresh at its first update, so
    // that it can be played (and a record written straight after reading stays the same).
    m_blDealPending = !IsCompleted();
}

// The main stream holds the head, both counts and the sorting mode ahead of the element records.
// When the second stream is open, it starts with its own version word, and each element writes its
// part to both streams.
bool CGGameCashMachineLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, RecordNames().szSaveState);
    WriteHead(w);
    w.WriteInt32(GetPaletteCount());
    w.WriteInt32(GetReceiverCount());
    w.WriteInt32(m_nSortingMode);
    std::optional<CGRecordWriter> s;
    if (second && second->IsOpen()) {
        s.emplace(*second, RecordNames().szSaveState);
        s->WriteInt32(kRecordVersion);
    }
    CGRecordWriter* sp = s ? &*s : nullptr;
    for (int32_t i = 0; i < GetPaletteCount(); ++i)
        PeekPaletteEntry(i)->SaveState(w, sp);
    for (int32_t i = 0; i < GetReceiverCount(); ++i)
        PeekReceiver(i)->SaveState(w, sp);
    // A failure on the second stream is reported as a failure of the main one, so the answer
    // covers both.
    if (s && !s->Ok()) w.Fail(u"second stream");
    return w.Ok();
}

bool CGGameCashMachineLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                             CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, RecordNames().szLoadState);
    r.ReadInt32(); // version
    ReadHeadFields(r);
    // A main-stream part is at least 29 bytes for a coin or note, 30 for a receiver.
    const int32_t kinds = r.ReadListCount(29);
    const int32_t receivers = r.ReadListCount(30);
    m_nSortingMode = r.ReadInt32();
    std::optional<CGRecordReader> s;
    if (second && second->IsOpen()) {
        s.emplace(*second, RecordNames().szLoadState);
        // Skips the second stream's version word.
        s->ReadInt32();
    }
    CGRecordReader* sp = s ? &*s : nullptr;
    // A nonzero flag asks each element to build its resources.
    for (int32_t i = 0; i < kinds && r.Ok(); ++i)
        AddPaletteEntry(0, false)->LoadState(r, sp, renderer, sound, flag != 0);
    for (int32_t i = 0; i < receivers && r.Ok(); ++i)
        AddReceiver()->LoadState(r, sp, renderer, sound, flag != 0);
    if (s && !s->Ok()) r.Fail(u"second stream");
    if (!r.Ok()) {
        ReleaseAll();
        return false;
    }
    LoadSounds();
    return true;
}

// ---- Properties ----

int32_t CGGameCashMachineLevelObject::GetArrayElementType(const char16_t* name) {
    // Both arrays hold objects; any other name goes to the base.
    return IsPalette(name) || IsReceivers(name) ? EPT_OBJECT
                                                : CGMiniGameLevelObject::GetArrayElementType(name);
}

int32_t CGGameCashMachineLevelObject::GetArraySize(const char16_t* name) {
    if (IsPalette(name)) return GetPaletteCount();
    if (IsReceivers(name)) return GetReceiverCount();
    return CGMiniGameLevelObject::GetArraySize(name);
}

bool CGGameCashMachineLevelObject::GetArrayElement(const char16_t* name, int32_t index,
                                                   CEditParamValue& value) {
    if (IsPalette(name)) return SMiniGameArrayOps<CGGameCashMachineElement>::Get(m_arrPalette, index, value);
    if (IsReceivers(name))
        return SMiniGameArrayOps<CGGameCashMachineReceiverElement>::Get(m_arrReceivers, index, value);
    return CGMiniGameLevelObject::GetArrayElement(name, index, value);
}

int32_t CGGameCashMachineLevelObject::AddArrayElement(const char16_t* name) {
    if (IsPalette(name)) return SMiniGameArrayOps<CGGameCashMachineElement>::Add(m_arrPalette);
    if (IsReceivers(name)) return SMiniGameArrayOps<CGGameCashMachineReceiverElement>::Add(m_arrReceivers);
    return CGMiniGameLevelObject::AddArrayElement(name);
}

bool CGGameCashMachineLevelObject::RemoveArrayElement(const char16_t* name, int32_t index) {
    if (IsPalette(name)) return SMiniGameArrayOps<CGGameCashMachineElement>::Remove(m_arrPalette, index);
    if (IsReceivers(name))
        return SMiniGameArrayOps<CGGameCashMachineReceiverElement>::Remove(m_arrReceivers, index);
    return CGMiniGameLevelObject::RemoveArrayElement(name, index);
}

bool CGGameCashMachineLevelObject::ClearArray(const char16_t* name) {
    if (IsPalette(name)) {
        // Only the named list is released; pieces already dealt stay.
        m_arrPalette.ReleaseItems();
        return true;
    }
    if (IsReceivers(name)) {
        m_arrReceivers.ReleaseItems();
        return true;
    }
    return CGMiniGameLevelObject::ClearArray(name);
}

bool CGGameCashMachineLevelObject::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    if (IsPalette(name)) return SMiniGameArrayOps<CGGameCashMachineElement>::Swap(m_arrPalette, i, j);
    if (IsReceivers(name))
        return SMiniGameArrayOps<CGGameCashMachineReceiverElement>::Swap(m_arrReceivers, i, j);
    return CGMiniGameLevelObject::SwapArrayElements(name, i, j);
}

namespace {
constexpr const char16_t* kSortingNames[] = {u"Random", u"By Three"};
// Matched to kSortingNames by position; these are the values stored in m_nSortingMode.
constexpr int32_t kSortingValues[] = {0, 1};
} // namespace

using Cash = CGGameCashMachineLevelObject;

// The two array rows bind no member; the array methods above serve them by name. The command rows
// tie the editor's buttons to InitGame and SolveAtOnce.
constinit const CGParamRow Cash::s_paramRows[] = {
    ParamSection(u"Game Liquid Pump Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&Cash::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&Cash::m_rcGame>(),
    ParamRow(u"m_nElementsCount", EPT_INT, u"Elements Count").Member<&Cash::m_nElementsCount>(),
    ParamRow(u"m_arrElementsPalette", EPT_ARRAY, u"Cash Palette"),
    ParamRow(u"m_arrReceiverElements", EPT_ARRAY, u"Receivers"),
    ParamRow(u"m_nSortingMode", EPT_ENUM, u"Sorting Mode")
        .Member<&Cash::m_nSortingMode>()
        .Enum(kSortingNames, kSortingValues),
    MiniGameCommandRow<&Cash::InitGame>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&Cash::SolveAtOnce>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__Game Liquid Pump Level Object"),
};
// Rows not found here are looked up in CGLevelObject's table, which is given as the parent.
constinit const CGParamTable Cash::s_paramTable = ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
