// The corner-groups puzzle.
#include "engine/minigames/rotation/game_rotate_rect_ext_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/param_rows.h"
#include "engine/core/random.h"
#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_effects.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_list_records.h"
#include "engine/objects/button_level_object.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <algorithm>

namespace DI20 {

namespace {

// Format word handed to WriteGameHead at the head of every record; ReadGame reads this word back
// but never checks it.
constexpr int32_t kRecordVersion = 1;
// Seconds a turn animates. Render's factor of 2 is its inverse, so the two must change together.
constexpr float kTurnTime = 0.5f;
// Upper bound on shuffle turns, so a huge m_nGenerateTurnCount cannot stall Shuffle.
constexpr int32_t kMaxTurns = 1 << 16;
// The corner of place 0 of each square, as an index into the corners clockwise from the top left.
constexpr int32_t kFirstCorner[4] = {2, 3, 0, 1};
// The corners clockwise from the top left: -1 left or top, +1 right or bottom.
constexpr float kCornerX[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
constexpr float kCornerY[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
// The direction of each small square from the centre.
constexpr float kSquareX[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
constexpr float kSquareY[4] = {-1.0f, -1.0f, 1.0f, 1.0f};

// Smallest rect covering both rects; the depth is taken from a.
CGRect Union(const CGRect& a, const CGRect& b) {
    return CGRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                  std::max(a.bottom, b.bottom), a.z};
}

} // namespace

// Both template buttons are created empty here. ReadButton loads into them instead of making new
// ones.
CGGameRotateRectExtLevelObject::CGGameRotateRectExtLevelObject() : CGMiniGameLevelObject(u"rotaterectext_") {
    m_nCLSID = kClassID;
    SetGameFlagWords(*this, kMiniGameTickedFlags,
                     kMiniGameTickedFlags | kMiniGameFadeFlags | kMiniGameDoneFlags);
    // The object adopts these new buttons, so the references stored here are their only owners.
    m_pCenterBtn = TRefPtr<CGButtonLevelObject>::Adopt(new CGButtonLevelObject());
    m_pSmallBtn = TRefPtr<CGButtonLevelObject>::Adopt(new CGButtonLevelObject());
}

// Qualified call, so this class's cleanup runs even while the object is being destroyed.
CGGameRotateRectExtLevelObject::~CGGameRotateRectExtLevelObject() {
    CGGameRotateRectExtLevelObject::CleanUp();
}

// Every slot in m_pButtons is cleared. The centre slot shares m_pCenterBtn, so it is only dropped
// and not cleaned up; only the clones are cleaned up. The hover index is reset because it indexes
// these slots.
void CGGameRotateRectExtLevelObject::ReleaseButtons() {
    for (TRefPtr<CGButtonLevelObject>& button : m_pButtons) {
        if (button && button != m_pCenterBtn) button->CleanUp();
        button = nullptr;
    }
    m_nHovered = -1;
}

// Releases the sound, the game state, the elements and the buttons. The centre button is released
// only through the cleared slot and the null reference.
void CGGameRotateRectExtLevelObject::CleanUp() {
    ReleaseGameSound(m_pSound);
    CleanUpGameWithFlags(*this, kMiniGameTickedFlags, kMiniGameTickedFlags | kMiniGameFadeFlags);
    m_strID.Empty();
    m_vPos = CGVec3{};
    m_arrElements.Clear();
    ReleaseButtons();
    m_pCenterBtn = nullptr;
    if (m_pSmallBtn) m_pSmallBtn->CleanUp();
    m_pSmallBtn = nullptr;
}

bool CGGameRotateRectExtLevelObject::LoadSounds() {
    return LoadGameSound(m_pSound, m_strSndFilename);
}

// Group ids in square order: 0 top left, 1 top right, 2 bottom right, 3 bottom left. This is the
// order of kSquareX/kSquareY. There is no range check; callers pass 0 to 3.
int32_t CGGameRotateRectExtLevelObject::GroupOf(int32_t square) const {
    const int32_t groups[kSquares] = {m_nLTGroupId, m_nRTGroupId, m_nRBGroupId, m_nLBGroupId};
    return groups[square];
}

// ---- Devices ----

namespace {
// The precache or a device event passed to the element geometries, then to every present button
// (the centre one, the small template and the corner clones).
void PassDeviceStep(const GameGeometrySlots& slots, CGButtonLevelObject* center, CGButtonLevelObject* small,
                    const TRefPtr<CGButtonLevelObject>* corners, CGERenderer* renderer, CGSndManager* sound,
                    int32_t kind, EGameResourceStep step) {
    // The element geometries go first, then each button.
    PassGameResources(SGameResources{slots, {}, {}}, renderer, kind, step);
    // Each button gets the single call that matches the step; a null button is skipped.
    const auto pass = [&](CGButtonLevelObject* b) {
        if (!b) return;
        if (step == EGameResourceStep::Precache) b->PrecacheResources(renderer, sound);
        if (step == EGameResourceStep::Recreate) b->OnRecreateResources(renderer, kind);
        if (step == EGameResourceStep::Free) b->OnFreeResources(renderer, kind);
    };
    pass(center);
    pass(small);
    for (int32_t i = 0; i < CGGameRotateRectExtLevelObject::kSquares; ++i)
        pass(corners[i]);
}
} // namespace

// The base object is handled before the geometries and buttons, and the same holds for free and
// precache.
void CGGameRotateRectExtLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnRecreateResources(renderer, kind);
    PassDeviceStep(ElementSlots(), m_pCenterBtn, m_pSmallBtn, m_pButtons, renderer, nullptr, kind,
                   EGameResourceStep::Recreate);
}

void CGGameRotateRectExtLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnFreeResources(renderer, kind);
    PassDeviceStep(ElementSlots(), m_pCenterBtn, m_pSmallBtn, m_pButtons, renderer, nullptr, kind,
                   EGameResourceStep::Free);
}

void CGGameRotateRectExtLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CGLevelObject::PrecacheResources(renderer, sound);
    PassDeviceStep(ElementSlots(), m_pCenterBtn, m_pSmallBtn, m_pButtons, renderer, sound, 0,
                   EGameResourceStep::Precache);
}

// Collects the element geometries' resource slots for PassDeviceStep.
GameGeometrySlots CGGameRotateRectExtLevelObject::ElementSlots() {
    GameGeometrySlots slots;
    m_arrElements.AppendSlots(slots);
    return slots;
}

// ---- Layout ----

void CGGameRotateRectExtLevelObject::RebuildButtons() {
    // The clones of the small button fill the four square slots. The centre slot takes
    // m_pCenterBtn itself. The centre rect is copied in because LayoutSquares centres everything
    // on m_rcSquares[kCentre], not on m_rcCenter. Without a small button the square slots stay
    // empty.
    ReleaseButtons();
    m_pButtons[kCentre] = m_pCenterBtn;
    m_rcSquares[kCentre] = m_rcCenter;
    if (m_pSmallBtn)
        for (int32_t s = 0; s < kSquares; ++s)
            m_pButtons[s] = TRefPtr<CGButtonLevelObject>::Adopt(m_pSmallBtn->Clone());
    LayoutSquares();
}

void CGGameRotateRectExtLevelObject::LayoutSquares() {
    const CGRect& c = m_rcSquares[kCentre];
    // a, b are the centre rect's half extents; h, v are the small rect's.
    const float a = (c.right - c.left) / 2.0f, b = (c.bottom - c.top) / 2.0f;
    const CGVec2 centre = RectCenter(c);
    const float h = (m_rcSmall.right - m_rcSmall.left) / 2.0f, v = (m_rcSmall.bottom - m_rcSmall.top) / 2.0f;
    m_rcBounds = c;
    for (int32_t s = 0; s < kSquares; ++s) {
        // Each small square sits diagonally off the centre rect, with one corner touching the
        // matching centre corner. Example: centre 0..100 square and small 40x40 (a = b = 50, h = v
        // = 20). Square 0 is centred at (50 - 70, 50 - 70) = (-20, -20), which gives the rect
        // -40..0. Its bottom right corner is then (0, 0).
        const CGVec2 at{centre.x + kSquareX[s] * (a + h), centre.y + kSquareY[s] * (b + v)};
        m_rcSquares[s].SetFromCenter(at, h, v, 0.0f);
        // m_rcBounds grows to hold all five rects; in the example above it spans -40..140. HitTest
        // and GetBoundingRect use it.
        m_rcBounds = Union(m_rcBounds, m_rcSquares[s]);
    }
    // Buttons are placed at their rect's centre, in object space.
    for (int32_t i = 0; i < kButtons; ++i) {
        if (!m_pButtons[i]) continue;
        const CGVec2 at = RectCenter(m_rcSquares[i]);
        m_pButtons[i]->SetPos(at.x, at.y, 0.0f);
    }
}

// Places run clockwise from the corner nearest the centre rect. Example: square 0 (top left) place
// 0 is corner 2, its bottom right. Place 1 is corner (2 + 1) % 4 = 3, its bottom left.
CGVec2 CGGameRotateRectExtLevelObject::PlaceCorner(int32_t square, int32_t place) const {
    const CGRect& rc = m_rcSquares[square];
    const int32_t corner = (kFirstCorner[square] + place) % 4;
    return CGVec2{kCornerX[corner] < 0.0f ? rc.left : rc.right, kCornerY[corner] < 0.0f ? rc.top : rc.bottom};
}

// The editor's Init command rebuilds buttons and layout, then restarts the game.
void CGGameRotateRectExtLevelObject::Init() {
    RebuildButtons();
    Start();
}

// ---- The arrangement ----

int64_t CGGameRotateRectExtLevelObject::FirstElementOf(int32_t square) const {
    // Group g owns elements 4g to 4g + 3. The multiply is done in 64 bits, so large or negative
    // ids cannot overflow.
    return 4 * static_cast<int64_t>(GroupOf(square));
}

bool CGGameRotateRectExtLevelObject::OwnsElements(int32_t square) const {
    const int64_t first = FirstElementOf(square);
    // True when any of the four elements is in range, including a partial overlap. Example: with
    // 10 elements, group 2 (8..11) owns, while group -1 (-4..-1) and group 3 (12..15) do not.
    return first + 3 >= 0 && first < m_arrElements.Count();
}

void CGGameRotateRectExtLevelObject::ResetArrangement() {
    // Any group id is stored, so its elements may lie past the int range; such a place holds
    // kNoElement, which names no element either.
    for (int32_t s = 0; s < kSquares; ++s)
        for (int32_t j = 0; j < 4; ++j) {
            const int64_t element = FirstElementOf(s) + j;
            // In the solved state place j of square s holds element FirstElementOf(s) + j.
            m_arrPlaces[s][j] =
                element >= INT32_MIN && element <= INT32_MAX ? static_cast<int32_t>(element) : kNoElement;
        }
}

// A square turn moves each piece one place on, clockwise: place j takes the piece from place j -
// 1, and place 0 takes the one from place 3. Any other value besides kCentre does nothing.
void CGGameRotateRectExtLevelObject::Turn(int32_t turn) {
    if (turn >= 0 && turn < kSquares) {
        int32_t* p = m_arrPlaces[turn];
        const int32_t last = p[3];
        p[3] = p[2];
        p[2] = p[1];
        p[1] = p[0];
        p[0] = last;
    } else if (turn == kCentre) {
        const int32_t last = m_arrPlaces[3][0];
        for (int32_t s = 3; s > 0; --s)
            m_arrPlaces[s][0] = m_arrPlaces[s - 1][0];
        m_arrPlaces[0][0] = last;
    }
}

// A square counts as solved when each of its four places holds any element of its own group, in
// any order. Example: group 1 accepts 4, 5, 6 and 7 at every place.
bool CGGameRotateRectExtLevelObject::IsArrangementSolved() const {
    for (int32_t s = 0; s < kSquares; ++s) {
        // A square whose group owns no element shows nothing and asks for nothing.
        if (!OwnsElements(s)) continue;
        const int64_t first = FirstElementOf(s);
        for (int32_t j = 0; j < 4; ++j)
            if (m_arrPlaces[s][j] < first || m_arrPlaces[s][j] > first + 3) return false;
    }
    return true;
}

// With no elements nothing is arranged, and only the solved flag is cleared.
void CGGameRotateRectExtLevelObject::Shuffle() {
    if (m_arrElements.Count() > 0) {
        for (int32_t s = 0; s < kSquares; ++s)
            if (!OwnsElements(s))
                WriteLog(u"CGGameRotateRectExtLevelObject::Shuffle: group %d of square %d owns no element "
                         u"of %d; the square shows nothing",
                         GroupOf(s), s, m_arrElements.Count());
        ResetArrangement();
        // One centre turn is always applied first, so even a turn count of zero starts the game
        // out of order.
        Turn(kCentre);
        for (int32_t i = 0; i < std::min(m_nGenerateTurnCount, kMaxTurns); ++i) {
            // Values 0 to 3 turn that square, while 4 and 5 both turn the centre. The centre is
            // therefore picked twice as often as any one square.
            const int32_t pick = RandomValue() % 6;
            Turn(pick < kSquares ? pick : kCentre);
        }
        // If the random turns ended solved, one more centre turn is made.
        if (IsArrangementSolved()) Turn(kCentre);
    }
    m_blSolved = false;
}

// The flag is set before CompleteGame, so input and drawing see the finished state.
void CGGameRotateRectExtLevelObject::CompleteSolved() {
    m_blSolved = true;
    CompleteGame();
}

// The arrangement is reset first, so the finished game shows every piece at home.
void CGGameRotateRectExtLevelObject::Skip() {
    ResetArrangement();
    CompleteSolved();
}

// ---- The mouse ----

int32_t CGGameRotateRectExtLevelObject::ButtonAt(float x, float y) {
    // Hit tests run in object space (position subtracted), in slot index order; the first hit
    // wins.
    for (int32_t i = 0; i < kButtons; ++i)
        if (m_pButtons[i] && m_pButtons[i]->HitTest(x - m_vPos.x, y - m_vPos.y, nullptr)) return i;
    return -1;
}

// Hover is ignored once solved.
bool CGGameRotateRectExtLevelObject::OnMouseOver(float x, float y, uint32_t flags) {
    if (m_blSolved) return false;
    const int32_t i = ButtonAt(x, y);
    // Moving within the same button sends it no further over events.
    if (i == m_nHovered && i >= 0) return true;
    if (m_nHovered >= 0) m_pButtons[m_nHovered]->OnMouseLeave(x - m_vPos.x, y - m_vPos.y, flags);
    m_nHovered = i;
    if (i < 0) return false;
    m_pButtons[i]->OnMouseOver(x - m_vPos.x, y - m_vPos.y, flags);
    return true;
}

// Only the hovered button is told the mouse left.
bool CGGameRotateRectExtLevelObject::OnMouseLeave(float x, float y, uint32_t flags) {
    if (m_nHovered < 0) return false;
    m_pButtons[m_nHovered]->OnMouseLeave(x - m_vPos.x, y - m_vPos.y, flags);
    m_nHovered = -1;
    return true;
}

bool CGGameRotateRectExtLevelObject::OnMouseLBtnDown(float x, float y, uint32_t flags) {
    // Clicks are refused while a turn still animates, so a turn never starts mid-animation.
    if (m_blSolved || m_fTurnTimer != 0.0f) return false;
    const int32_t i = ButtonAt(x, y);
    if (i < 0) return false;
    // m_nTurned tells Render which pieces to animate. It uses the same index as the button slot,
    // square 0 to 3 or kCentre.
    m_nHovered = m_nTurned = i;
    m_pButtons[i]->OnMouseLBtnDown(x - m_vPos.x, y - m_vPos.y, flags);
    m_blPressed = true;
    Turn(i);
    // The turn applies to m_arrPlaces at once; the timer only drives the drawing.
    m_fTurnTimer = kTurnTime;
    PlayGameSound(m_pSound);
    // Completion happens during the click, before the animation finishes.
    if (IsArrangementSolved()) CompleteSolved();
    return true;
}

// The release goes only to the hovered button, and only after a press in this game was accepted.
bool CGGameRotateRectExtLevelObject::OnMouseLBtnUp(float x, float y, uint32_t flags) {
    if (m_nHovered < 0 || !m_blPressed || !m_pButtons[m_nHovered]) return false;
    m_pButtons[m_nHovered]->OnMouseLBtnUp(x - m_vPos.x, y - m_vPos.y, flags);
    return true;
}

int32_t CGGameRotateRectExtLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t result = CGLevelObject::OnTimeUpdate(tickId, dt);
    // A nonzero base result is passed on, and the turn timer does not advance on that tick.
    if (result != 0) return result;
    // Counts down to exactly zero; OnMouseLBtnDown waits for the zero.
    if (m_fTurnTimer > 0.0f) m_fTurnTimer = std::max(m_fTurnTimer - dt, 0.0f);
    return 0;
}

// Tests against m_rcBounds moved to the object's position. The depth reported is the position's z.
bool CGGameRotateRectExtLevelObject::HitTest(float x, float y, float* depth) {
    CGRect rc = m_rcBounds;
    rc.OffsetVec3(CGVec3{m_vPos.x, m_vPos.y, 0.0f});
    if (!rc.Contains(x, y)) return false;
    if (depth) *depth = m_vPos.z;
    return true;
}

bool CGGameRotateRectExtLevelObject::GetBoundingRect(CGRect* out, bool world) {
    return GetRectBoundsAt(this, m_rcBounds, m_vPos, world, out);
}

// ---- Drawing ----

bool CGGameRotateRectExtLevelObject::Render(CGERenderer* renderer) {
    // Buttons are drawn first, so the pieces lie over them.
    if (!renderer) return false;
    PushGameMatrix(renderer);
    for (CGButtonLevelObject* button : m_pButtons)
        if (button) button->Render(renderer);
    const bool turning = m_fTurnTimer > 0.0f;
    for (int32_t s = 0; s < kSquares; ++s) {
        for (int32_t j = 0; j < 4; ++j) {
            CGVec2 at = PlaceCorner(s, j);
            CGVec2 from = at;
            // During a square turn, the piece now at place j came from place j - 1, which is (j +
            // 3) % 4.
            if (turning && m_nTurned == s) from = PlaceCorner(s, (j + 3) % 4);
            // During a centre turn, only place 0 moves, coming from the previous square's place 0.
            if (turning && m_nTurned == kCentre && j == 0) from = PlaceCorner((s + 3) % 4, 0);
            // Lerp from the target back toward the source. Example: timer 0.5 gives 2 * 0.5 = 1,
            // the source; 0.25 gives halfway; 0 gives the target.
            at = CGVec2{at.x + 2.0f * m_fTurnTimer * (from.x - at.x),
                        at.y + 2.0f * m_fTurnTimer * (from.y - at.y)};
            // A place whose element Peek does not return, such as kNoElement, draws nothing.
            CGExpSimpleGeometryR* piece = m_arrElements.Peek(m_arrPlaces[s][j]);
            if (!piece) continue;
            PushGameTranslation(renderer, CGVec3{at.x, at.y, 0.0f});
            piece->Render(renderer);
            renderer->PopWorldMatrix();
        }
    }
    renderer->PopWorldMatrix();
    return true;
}

// ---- The element array ----

std::vector<SMiniGameArray> CGGameRotateRectExtLevelObject::EditArrays() {
    // Exposes the element list to the editor's array editing.
    return {MiniGameArray(u"m_arrElements", m_arrElements)};
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameRotateRectExtLevelObject)

void CGGameRotateRectExtLevelObject::WriteButton(CGRecordWriter& w, CGButtonLevelObject* button) {
    // A presence flag is written, then the button's own record. A missing file or a failed save
    // marks the writer failed, and nothing more is tried once the writer has already failed.
    w.WriteBool32(button != nullptr);
    if (button && w.Ok() && (!w.GetFile() || !button->Save(*w.GetFile()))) w.Fail(u"button");
}

void CGGameRotateRectExtLevelObject::ReadButton(CGRecordReader& r, TRefPtr<CGButtonLevelObject>& button,
                                                CGERenderer* renderer, CGSndManager* sound, int32_t flag,
                                                const char16_t* step) {
    // Without the presence flag the current button is left as it is. Otherwise the record loads
    // into the existing button, or into a new one if none exists.
    if (!r.ReadBool32() || !r.Ok()) return;
    if (!button) button = TRefPtr<CGButtonLevelObject>::Adopt(new CGButtonLevelObject());
    // The button's class id, then its record.
    if (r.ReadInt32() != 10 || !r.GetFile() || !button->Load(*r.GetFile(), renderer, sound, flag))
        r.Fail(step);
}

void CGGameRotateRectExtLevelObject::WriteElements(CGRecordWriter& w) {
    WriteGameGeometryList(w, m_arrElements, &WriteGameGeometryRecord, u"element geometry");
}

void CGGameRotateRectExtLevelObject::ReadElements(CGRecordReader& r, CGERenderer* renderer, bool build) {
    ReadGameGeometryList(r, m_arrElements, &ReadGameGeometryRecord, renderer, build, u"element geometry");
}

// Full records (state false) also carry the elements and both buttons; state records carry only
// the layout and arrangement. ReadGame reads the fields in this same order.
void CGGameRotateRectExtLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    WriteGameHead(w, state, kRecordVersion);
    w.WriteRect(m_rcCenter);
    w.WriteRect(m_rcSmall);
    if (!state) {
        WriteElements(w);
        WriteButton(w, m_pCenterBtn);
        WriteButton(w, m_pSmallBtn);
    }
    // Group ids are written in square order, LT, RT, RB, LB.
    for (int32_t s = 0; s < kSquares; ++s)
        w.WriteInt32(GroupOf(s));
    for (const CGRect& rc : m_rcSquares)
        w.WriteRect(rc);
    // The 16 places, square by square, place 0 first.
    for (const auto& square : m_arrPlaces)
        for (int32_t piece : square)
            w.WriteInt32(piece);
    w.WriteString(m_strSndFilename);
    w.WriteInt32(m_nGenerateTurnCount);
    w.WriteBool8(m_blSolved);
    // State records end with two button presence flags, which ReadGame reads and drops.
    if (state) {
        w.WriteBool32(m_pCenterBtn != nullptr);
        w.WriteBool32(m_pSmallBtn != nullptr);
    }
}

void CGGameRotateRectExtLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                              CGSndManager* sound, bool createResources) {
    // The version word is read and not gated on.
    r.ReadInt32();
    // The head is read as version, id and position.
    r.ReadString(m_strID);
    m_vPos = r.ReadVec3();
    m_rcCenter = r.ReadRect();
    m_rcSmall = r.ReadRect();
    if (!state) {
        ReadElements(r, renderer, createResources);
        ReadButton(r, m_pCenterBtn, renderer, sound, createResources ? 1 : 0, u"center button");
        ReadButton(r, m_pSmallBtn, renderer, sound, createResources ? 1 : 0, u"small button");
    }
    // Read in the same LT, RT, RB, LB order that GroupOf writes them.
    for (int32_t* group : {&m_nLTGroupId, &m_nRTGroupId, &m_nRBGroupId, &m_nLBGroupId})
        *group = r.ReadInt32();
    for (CGRect& rc : m_rcSquares)
        rc = r.ReadRect();
    for (auto& square : m_arrPlaces)
        for (int32_t& piece : square)
            piece = r.ReadInt32();
    r.ReadString(m_strSndFilename);
    // The sound is loaded as soon as its name is read, before the remaining fields.
    SetServices(renderer, sound);
    LoadSounds();
    m_nGenerateTurnCount = r.ReadInt32();
    m_blSolved = r.ReadBool8();
    if (state) {
        r.ReadBool32();
        r.ReadBool32();
    }
    // A loaded game never resumes mid-animation.
    m_fTurnTimer = 0.0f;
    m_nTurned = -1;
    // Full loads rebuild the buttons and lay the squares out again from m_rcCenter and m_rcSmall,
    // which replaces the square rects just read. State loads keep them.
    if (!state) RebuildButtons();
}

// Elements go to the second file, and button states to both files, after the base state.
bool CGGameRotateRectExtLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGMiniGameLevelObject::SaveState(main, second)) return false;
    if (second && second->IsOpen()) {
        CGRecordWriter w(*second, RecordNames().szSaveState);
        WriteElements(w);
        if (!w.Ok()) return false;
    }
    for (CGButtonLevelObject* button : {m_pCenterBtn, m_pSmallBtn})
        if (button && !button->SaveState(main, second)) return false;
    return true;
}

bool CGGameRotateRectExtLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                               CGSndManager* sound, int32_t flag) {
    // Mirrors SaveState. Each button's state is read after one word is taken from the main file
    // and dropped.
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    const bool haveSecond = second && second->IsOpen();
    if (haveSecond) {
        CGRecordReader r(*second, RecordNames().szLoadState);
        ReadElements(r, renderer, flag != 0);
        if (!r.Ok()) return false;
    }
    for (CGButtonLevelObject* button : {m_pCenterBtn, m_pSmallBtn}) {
        if (!button || !main) continue;
        CGRecordReader r(*main, RecordNames().szLoadState);
        r.ReadInt32();
        if (!r.Ok() || !button->LoadState(main, second, renderer, sound, flag)) return false;
    }
    // When elements were reloaded, the buttons are cloned and laid out again.
    if (haveSecond) RebuildButtons();
    return true;
}

// ---- Properties ----

namespace {

// A rect row of the squares' layout: a new rect lays the squares out again.
template <CGRect CGGameRotateRectExtLevelObject::*M>
constexpr CGParamRow SquareRectRow(const char16_t* name, const char16_t* caption) {
    // Row that stores the rect, then calls LayoutSquares.
    return ParamRow(name, EPT_RECT, caption)
        .Member<M>()
        .Set(&minigame_rows::SetAndRun<M, &CGGameRotateRectExtLevelObject::LayoutSquares>);
}

// A corner's group id row: a new id sets every place back to its group's pieces.
template <int32_t CGGameRotateRectExtLevelObject::*M>
constexpr CGParamRow GroupIdRow(const char16_t* name, const char16_t* caption) {
    // Integer row that stores the id, then calls ResetArrangement.
    return MiniGameIntRow<M, &CGGameRotateRectExtLevelObject::ResetArrangement>(name, caption);
}

// Hands the editor the stored button, or null when there is none.
template <TRefPtr<CGButtonLevelObject> CGGameRotateRectExtLevelObject::*M>
void GetButton(CEditParams* self, void* out) {
    *static_cast<CEditParams**>(out) = static_cast<CGGameRotateRectExtLevelObject*>(self)->*M;
}
} // namespace

// The editor's rows, in the order they appear; Init and Skip are command buttons.
constinit const CGParamRow CGGameRotateRectExtLevelObject::s_paramRows[] = {
    ParamSection(u"GameRotateRectExt Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameRotateRectExtLevelObject::m_vPos>(),
    SquareRectRow<&CGGameRotateRectExtLevelObject::m_rcCenter>(u"m_rcCenter", u"Center Rect"),
    SquareRectRow<&CGGameRotateRectExtLevelObject::m_rcSmall>(u"m_rcSmall", u"Small Rect"),
    ParamRow(u"m_pCenterBtn", EPT_OBJECT, u"Center Btn")
        .Get(&GetButton<&CGGameRotateRectExtLevelObject::m_pCenterBtn>),
    ParamRow(u"m_pSmallBtn", EPT_OBJECT, u"Small Btn")
        .Get(&GetButton<&CGGameRotateRectExtLevelObject::m_pSmallBtn>),
    ParamRow(u"m_arrElements", EPT_ARRAY, u"Elements"),
    MiniGameSoundRow<&CGGameRotateRectExtLevelObject::m_strSndFilename>(u"m_strSndFilename", u"Snd Filename"),
    ParamRow(u"m_nGenerateTurnCount", EPT_INT, u"GenerateTurnCount")
        .Member<&CGGameRotateRectExtLevelObject::m_nGenerateTurnCount>(),
    GroupIdRow<&CGGameRotateRectExtLevelObject::m_nLTGroupId>(u"m_nLTGroupId", u"LTGroupId"),
    GroupIdRow<&CGGameRotateRectExtLevelObject::m_nRTGroupId>(u"m_nRTGroupId", u"RTGroupId"),
    GroupIdRow<&CGGameRotateRectExtLevelObject::m_nRBGroupId>(u"m_nRBGroupId", u"RBGroupId"),
    GroupIdRow<&CGGameRotateRectExtLevelObject::m_nLBGroupId>(u"m_nLBGroupId", u"LBGroupId"),
    MiniGameCommandRow<&CGGameRotateRectExtLevelObject::Init>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&CGGameRotateRectExtLevelObject::Skip>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__GameRotateRectExt Level Object"),
};
// Rows not found here fall back to CGLevelObject's table.
constinit const CGParamTable CGGameRotateRectExtLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
