// The rune sudoku.
#include "engine/minigames/logic/game_sudoku_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/events/event_array.h"
#include "engine/events/scene_api.h"
#include "engine/media/bass_sound.h"
#include "engine/media/snd_manager.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_state_stream.h"
#include "engine/objects/event_array_record.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <cmath>
#include <string_view>
#include <utility>

namespace DI20 {

namespace {

constexpr int32_t kSudokuVersion = 1;
// Every cell record starts with this version; ReadGame skips it unread.
constexpr int32_t kCellVersion = 1;

// Released first to last.
void ReleaseGeometries(std::vector<TRefPtr<CGExpSimpleGeometryR>>& list) {
    // Each entry is nulled in order before clear, and shrink_to_fit then releases the capacity.
    for (TRefPtr<CGExpSimpleGeometryR>& g : list)
        g = nullptr;
    list.clear();
    list.shrink_to_fit();
}

// Item i, or null when out of range.
CGExpSimpleGeometryR* PeekAt(const std::vector<TRefPtr<CGExpSimpleGeometryR>>& list, int32_t i) {
    // Negative or past-the-end indexes give null instead of reading outside the vector.
    return i >= 0 && static_cast<size_t>(i) < list.size() ? list[static_cast<size_t>(i)].Get() : nullptr;
}

int32_t GridOf(int32_t area) {
    // The board is kSide cells across. The runes and markers areas are 3 by 3.
    return area == CGGameSudokuLevelObject::Area_Board ? CGGameSudokuLevelObject::kSide : 3;
}

bool Inside(const CGRect& rc, float x, float y) {
    // The test includes every edge. A point on an edge shared by two rects goes to the first one
    // HitTestCell checks: board, then runes, then markers.
    return rc.left <= x && x <= rc.right && rc.top <= y && y <= rc.bottom;
}

int32_t TruncCell(float v) {
    const float t = std::trunc(v);
    // Truncation goes toward zero, so -0.5 gives cell 0. A value outside the int range, or NaN
    // (all of whose comparisons are false), gives -1.
    return t >= -2147483647.0f && t <= 2147483647.0f ? static_cast<int32_t>(t) : -1;
}

} // namespace

CGGameSudokuLevelObject::CGGameSudokuLevelObject() : TGameResourceHost(u"sudoku_") {
    m_nCLSID = kClassID;
    m_nFlags = kMiniGameInputFlags;
    m_nAvailableFlags = kMiniGameInputFlags | kMiniGameAlphaFadeFlags | kMiniGameDoneFlags;
    // Both event arrays are created here, so CheckBoard and the property rows have lists to work
    // on from the start.
    m_vPos = CGVec3{512.0f, 334.0f, -100.0f};
    m_rcGame = CGRect{-512.0f, -334.0f, 512.0f, 334.0f, 0.0f};
    m_pOnCheckEventsOK = TRefPtr<CGEventArray>::Adopt(new CGEventArray);
    m_pOnCheckEventsFAIL = TRefPtr<CGEventArray>::Adopt(new CGEventArray);
}

CGGameSudokuLevelObject::~CGGameSudokuLevelObject() {
    // Qualified so this class's CleanUp runs, not a virtual override.
    CGGameSudokuLevelObject::CleanUp();
}

void CGGameSudokuLevelObject::CleanUp() {
    // Input flags are dropped to the ticked flags. The base CleanUp is not run.
    m_nFlags = kMiniGameTickedFlags;
    m_nAvailableFlags = kMiniGameTickedFlags | kMiniGameAlphaFadeFlags;
    for (TRefPtr<CGExpSimpleGeometryR>* slot : {&m_pGeomCellStatic, &m_pGeomCellOver, &m_pGeomCellSelected})
        *slot = nullptr;
    DropEventArray(m_pOnCheckEventsOK);
    DropEventArray(m_pOnCheckEventsFAIL);
    ReleaseGameSound(m_pSound);
    m_pSndManager = nullptr;
    ReleaseGeometries(m_arrRunes);
    ReleaseGeometries(m_arrMarkers);
}

// The pointers point into the rune and marker vectors, so they stay valid only until those arrays
// change size.
std::vector<TRefPtr<CGExpSimpleGeometryR>*> CGGameSudokuLevelObject::GeometrySlots() {
    std::vector<TRefPtr<CGExpSimpleGeometryR>*> slots{&m_pGeomCellStatic, &m_pGeomCellOver,
                                                      &m_pGeomCellSelected};
    for (GeometryArray* list : {&m_arrRunes, &m_arrMarkers})
        for (TRefPtr<CGExpSimpleGeometryR>& g : *list)
            slots.push_back(&g);
    return slots;
}

bool CGGameSudokuLevelObject::ReloadSound() {
    return LoadGameSound(m_pSound, m_strSndFilename);
}

// ---- Play ----

void CGGameSudokuLevelObject::HitTestCell(float x, float y, int32_t& area, int32_t& row,
                                          int32_t& column) const {
    // Works in object-local coordinates. A zero cell size leaves Area_None with row and column at
    // -1.
    const float lx = x - m_vPos.x;
    const float ly = y - m_vPos.y;
    const float w = m_vCellSize.x;
    const float h = m_vCellSize.y;
    area = Area_None;
    row = column = -1;
    if (w == 0.0f || h == 0.0f) return;
    const CGRect* rc = nullptr;
    if (Inside(m_rcMainRect, lx, ly)) {
        area = Area_Board;
        rc = &m_rcMainRect;
    } else if (Inside(m_rcRunesRect, lx, ly)) {
        area = Area_Runes;
        rc = &m_rcRunesRect;
    } else if (Inside(m_rcMarkersRect, lx, ly)) {
        area = Area_Markers;
        rc = &m_rcMarkersRect;
    }
    // Outside every rect, row and column come from the local point alone, and the area stays
    // Area_None.
    if (!rc) {
        column = TruncCell(lx / w);
        row = TruncCell(ly / h);
        return;
    }
    // Cells form an n-wide grid centred on the rect's centre. Example: in runes with w 40 and the
    // rect centred at x 100, lx 130 gives u = 130 - 100 + 60 = 90, so column 2. Row or column can
    // fall outside 0..n-1, and callers check.
    const float n = static_cast<float>(GridOf(area));
    const float u = lx - (rc->left + rc->right) * 0.5f + n * w * 0.5f;
    const float v = ly - (rc->top + rc->bottom) * 0.5f + n * h * 0.5f;
    column = TruncCell(u / w);
    row = TruncCell(v / h);
}

void CGGameSudokuLevelObject::GetCellCentre(int32_t area, int32_t row, int32_t column, float& x,
                                            float& y) const {
    // Any area other than the board or the runes uses the markers rect.
    const CGRect& rc = area == Area_Board   ? m_rcMainRect
                       : area == Area_Runes ? m_rcRunesRect
                                            : m_rcMarkersRect;
    const float n = static_cast<float>(GridOf(area));
    // This is the inverse of HitTestCell, in local coordinates. Example: w 40, rect centre 100,
    // column 2 gives 2.5 × 40 - 60 + 100 = 140, the middle of the 120 to 160 span that lx 130 hit.
    x = (static_cast<float>(column) + 0.5f) * m_vCellSize.x - n * m_vCellSize.x * 0.5f +
        (rc.left + rc.right) * 0.5f;
    y = (static_cast<float>(row) + 0.5f) * m_vCellSize.y - n * m_vCellSize.y * 0.5f +
        (rc.top + rc.bottom) * 0.5f;
}

void CGGameSudokuLevelObject::ClearHover() {
    m_nHoverRow = m_nHoverCol = -1;
    m_nHoverArea = Area_None;
}

bool CGGameSudokuLevelObject::OnMouseLeave(float, float, uint32_t) {
    ClearHover();
    return true;
}

bool CGGameSudokuLevelObject::OnMouseOver(float x, float y, uint32_t) {
    // Hover is cleared on every move and stays clear once solved. Board cells with a nonzero
    // nValue never hover.
    ClearHover();
    if (m_blSolved) return true;
    int32_t area = Area_None, row = -1, column = -1;
    HitTestCell(x, y, area, row, column);
    if (area == Area_None) return true;
    const int32_t n = GridOf(area);
    if (row < 0 || row >= n || column < 0 || column >= n) return true;
    if (area == Area_Board && Cell(row, column).nValue) return true;
    m_nHoverArea = area;
    m_nHoverRow = row;
    m_nHoverCol = column;
    return true;
}

bool CGGameSudokuLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // Once solved, a click only clears the selection.
    if (m_blSolved) {
        m_nSelRow = m_nSelCol = -1;
        return true;
    }
    int32_t area = Area_None, row = -1, column = -1;
    HitTestCell(x, y, area, row, column);
    // The only effect of a click is the sound, played whenever the point lies in one of the three
    // rects, even outside the grid.
    if (area != Area_None) PlayGameSound(m_pSound);
    return true;
}

void CGGameSudokuLevelObject::InitBoard() {
    m_blSolved = false;
    ClearCompletion();
    // Cells whose nFirstIndex is -1 keep their nValue.
    for (CGSudokuCell& cell : m_arrCells)
        if (cell.nFirstIndex != -1) cell.nValue = 1;
}

void CGGameSudokuLevelObject::SolveAtOnce() {
    for (CGSudokuCell& cell : m_arrCells) {
        // Each cell shows its second index as its rune, and its marks are dropped. The game
        // completes before m_blSolved is set.
        cell.nFirstIndex = cell.nSecondIndex;
        cell.arrMarks.ResetValues();
    }
    CompleteGame();
    m_blSolved = true;
}

bool CGGameSudokuLevelObject::CheckBoard() {
    // Every path returns false. The FAIL list's events are sent only when the frame, the list and
    // the VM all exist.
    if (!m_pFrame || !m_pOnCheckEventsFAIL) return false;
    TRefPtr<IGLogicVM> vm = TRefPtr<IGLogicVM>::Adopt(GetLogicVM());
    if (!vm) return false;
    // The local hold keeps the list alive even if the sent events replace m_pOnCheckEventsFAIL.
    TRefPtr<CGEventArray> events(m_pOnCheckEventsFAIL);
    events->SendEvents(vm.Get(), m_pFrame.Get());
    return false;
}

bool CGGameSudokuLevelObject::OnCommandString(const CGString& command) {
    // Matching ignores case. The three word sets share no word, so one command sets at most one
    // flag; the result says whether it was recognised.
    auto is = [&command](std::initializer_list<const char16_t*> words) {
        for (const char16_t* word : words)
            if (command.CompareNoCase(word) == 0) return true;
        return false;
    };
    const bool skip = is({u"skip", u"skip_btn", u"btn_skip"}),
               reset = is({u"reset", u"reset_btn", u"btn_reset"}), check = is({u"check_correct"});
    if (skip) SolveAtOnce();
    if (reset) InitBoard();
    if (check) CheckBoard();
    return skip || reset || check;
}

// ---- Drawing ----

void CGGameSudokuLevelObject::DrawAt(CGERenderer* renderer, CGExpSimpleGeometryR* geometry, float x, float y,
                                     float alpha) {
    // Drawn at z 0 under the position matrix Render pushed.
    RenderGameGeometryAt(renderer, geometry, CGVec3{x, y, 0.0f}, alpha);
}

bool CGGameSudokuLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    const float alpha = GetAlpha();
    PushPositionMatrix(renderer);
    if (m_blDrawRects) {
        renderer->ApplyFixedFunctionTransforms();
        for (const CGRect* rc : {&m_rcGame, &m_rcMainRect, &m_rcRunesRect, &m_rcMarkersRect})
            renderer->DrawRectFrame2(*rc, 0xFFFFFFFFu, 0xFF000000u);
    }
    float x = 0.0f, y = 0.0f;
    // The hover shape is drawn before the selection shape.
    if (m_nHoverRow >= 0 && m_nHoverCol >= 0 && m_nHoverArea >= 0 && m_pGeomCellOver) {
        GetCellCentre(m_nHoverArea, m_nHoverRow, m_nHoverCol, x, y);
        DrawAt(renderer, m_pGeomCellOver, x, y, alpha);
    }
    if (m_nSelRow >= 0 && m_nSelCol >= 0 && m_pGeomCellSelected) {
        GetCellCentre(Area_Board, m_nSelRow, m_nSelCol, x, y);
        DrawAt(renderer, m_pGeomCellSelected, x, y, alpha);
    }
    // At most nine runes form the palette. Rune k goes to row k / 3 and column k % 3 (rune 5 at
    // row 1, column 2), drawn in both the runes and the markers areas.
    for (int32_t k = 0; k < 9 && k < static_cast<int32_t>(m_arrRunes.size()); ++k) {
        for (int32_t area : {Area_Runes, Area_Markers}) {
            GetCellCentre(area, k / 3, k % 3, x, y);
            DrawAt(renderer, PeekAt(m_arrRunes, k), x, y, alpha);
        }
    }
    // A cell with a nonzero nValue gets the static shape. Its rune is drawn when nFirstIndex is 0
    // or more; only an nFirstIndex of exactly -1 draws its marks.
    for (int32_t i = 0; i < kCells; ++i) {
        const CGSudokuCell& cell = m_arrCells[i];
        GetCellCentre(Area_Board, i / kSide, i % kSide, x, y);
        if (cell.nValue) DrawAt(renderer, m_pGeomCellStatic, x, y, alpha);
        if (cell.nFirstIndex >= 0) {
            DrawAt(renderer, PeekAt(m_arrRunes, cell.nFirstIndex), x, y, alpha);
        } else if (cell.nFirstIndex == -1) {
            for (uint32_t m = 0; m < cell.arrMarks.GetCount(); ++m) {
                const int32_t marker = cell.arrMarks.GetAt(m);
                // Negative marks are skipped. Marks past the marker array reach DrawAt as null
                // through PeekAt.
                if (marker >= 0) DrawAt(renderer, PeekAt(m_arrMarkers, marker), x, y, alpha);
            }
        }
    }
    // Matches PushPositionMatrix above.
    renderer->PopWorldMatrix();
    return true;
}

// ---- Geometry arrays ----

void CGGameSudokuLevelObject::AddGeometry(bool markers, CGExpSimpleGeometryR* geometry) {
    if (!geometry) return;
    (markers ? m_arrMarkers : m_arrRunes).emplace_back(geometry);
}

int32_t CGGameSudokuLevelObject::GetGeometryCount(bool markers) const {
    return static_cast<int32_t>((markers ? m_arrMarkers : m_arrRunes).size());
}

CGGameSudokuLevelObject::GeometryArray* CGGameSudokuLevelObject::FindGeometryArray(const char16_t* name) {
    if (!name) return nullptr;
    const std::u16string_view n(name);
    // Names must match exactly. Any other name falls through to the base's arrays.
    if (n == u"m_arrRunes") return &m_arrRunes;
    if (n == u"m_arrMarkers") return &m_arrMarkers;
    return nullptr;
}

int32_t CGGameSudokuLevelObject::GetArrayElementType(const char16_t* name) {
    return FindGeometryArray(name) ? EPT_OBJECT : CGMiniGameLevelObject::GetArrayElementType(name);
}

int32_t CGGameSudokuLevelObject::GetArraySize(const char16_t* name) {
    GeometryArray* list = FindGeometryArray(name);
    return list ? static_cast<int32_t>(list->size()) : CGMiniGameLevelObject::GetArraySize(name);
}

bool CGGameSudokuLevelObject::GetArrayElement(const char16_t* name, int32_t index, CEditParamValue& value) {
    GeometryArray* list = FindGeometryArray(name);
    if (!list) return CGMiniGameLevelObject::GetArrayElement(name, index, value);
    CGExpSimpleGeometryR* g = PeekAt(*list, index);
    if (!g) return false;
    value.SetObject(g);
    return true;
}

bool CGGameSudokuLevelObject::SetArrayElement(const char16_t* name, int32_t index,
                                              const CEditParamValue& value) {
    GeometryArray* list = FindGeometryArray(name);
    if (!list) return CGMiniGameLevelObject::SetArrayElement(name, index, value);
    // Only object values at non-negative indexes are taken.
    if (value.m_nType != EPT_OBJECT || index < 0) return false;
    TRefPtr<CEditParams> object = TRefPtr<CEditParams>::Adopt(value.GetObject());
    // A null object passes and is stored as a null entry. Objects of any other class are refused.
    if (object && object->GetClassID() != CGExpSimpleGeometryR::kClassID) return false;
    auto* g = static_cast<CGExpSimpleGeometryR*>(object.Get());
    // An index past the end appends instead. Example: index 7 on a two-entry list lands at index
    // 2.
    if (static_cast<size_t>(index) < list->size()) {
        (*list)[static_cast<size_t>(index)].Reset(g);
        return true;
    }
    list->emplace_back(g);
    return true;
}

int32_t CGGameSudokuLevelObject::AddArrayElement(const char16_t* name) {
    GeometryArray* list = FindGeometryArray(name);
    if (!list) return CGMiniGameLevelObject::AddArrayElement(name);
    // Appends a new empty geometry and returns its index.
    list->push_back(TRefPtr<CGExpSimpleGeometryR>::Adopt(new CGExpSimpleGeometryR()));
    return static_cast<int32_t>(list->size()) - 1;
}

bool CGGameSudokuLevelObject::RemoveArrayElement(const char16_t* name, int32_t index) {
    GeometryArray* list = FindGeometryArray(name);
    if (!list) return CGMiniGameLevelObject::RemoveArrayElement(name, index);
    if (index < 0 || static_cast<size_t>(index) >= list->size()) return false;
    (*list)[static_cast<size_t>(index)] = nullptr;
    list->erase(list->begin() + index);
    return true;
}

bool CGGameSudokuLevelObject::ClearArray(const char16_t* name) {
    GeometryArray* list = FindGeometryArray(name);
    if (!list) return CGMiniGameLevelObject::ClearArray(name);
    ReleaseGeometries(*list);
    return true;
}

bool CGGameSudokuLevelObject::SwapArrayElements(const char16_t* name, int32_t i, int32_t j) {
    GeometryArray* list = FindGeometryArray(name);
    if (!list) return CGMiniGameLevelObject::SwapArrayElements(name, i, j);
    const int32_t n = static_cast<int32_t>(list->size());
    if (i < 0 || j < 0 || i >= n || j >= n) return false;
    std::swap((*list)[static_cast<size_t>(i)], (*list)[static_cast<size_t>(j)]);
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameSudokuLevelObject)

void CGGameSudokuLevelObject::WriteGeometries(CGRecordWriter& w) {
    // ReadGeometries reads in the same order: the three cell shapes, then for runes and markers a
    // count followed by their geometries.
    for (CGExpSimpleGeometryR* g : {m_pGeomCellStatic, m_pGeomCellOver, m_pGeomCellSelected})
        WriteGameGeometry(w, g, u"cell geometry");
    for (GeometryArray* list : {&m_arrRunes, &m_arrMarkers}) {
        w.WriteInt32(static_cast<int32_t>(list->size()));
        for (size_t i = 0; i < list->size() && w.Ok(); ++i)
            WriteGameGeometry(w, (*list)[i], u"rune or marker geometry");
    }
}

void CGGameSudokuLevelObject::ReadGeometries(CGRecordReader& r, CGERenderer* renderer, bool build) {
    for (TRefPtr<CGExpSimpleGeometryR>* slot : {&m_pGeomCellStatic, &m_pGeomCellOver, &m_pGeomCellSelected})
        ReadGameGeometry(r, slot, renderer, build, u"cell geometry");
    for (GeometryArray* list : {&m_arrRunes, &m_arrMarkers}) {
        // The old list is released first. Geometries that read as null are dropped, so the list
        // can end shorter than its count.
        ReleaseGeometries(*list);
        const int32_t count = r.ReadListCount(4);
        for (int32_t i = 0; i < count && r.Ok(); ++i) {
            TRefPtr<CGExpSimpleGeometryR> g;
            ReadGameGeometry(r, &g, renderer, build, u"rune or marker geometry");
            if (g) list->push_back(std::move(g));
        }
    }
}

void CGGameSudokuLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // ReadGame reads these fields in this same order.
    WriteVersion(w, state, kSudokuVersion);
    w.WriteString(m_strID);
    w.WriteString(m_strSndFilename);
    w.WriteVec3(m_vPos);
    for (const CGRect* rc : {&m_rcGame, &m_rcMainRect, &m_rcRunesRect, &m_rcMarkersRect})
        w.WriteRect(*rc);
    w.WriteVec2(m_vCellSize);
    w.WriteBool8(m_blSolved);
    CGFile* file = w.GetFile();
    // Without a file, the writer fails, and neither the event lists nor the cells are written.
    if (!file) {
        w.Fail(u"event lists");
        return;
    }
    WriteEventArrayRecord(w, *file, m_pOnCheckEventsOK);
    WriteEventArrayRecord(w, *file, m_pOnCheckEventsFAIL);
    // The state record keeps the geometries in its second stream.
    if (!state) WriteGeometries(w);
    // kCells cell records are always written: version, value flag, first and second index, mark
    // count, then the marks.
    for (const CGSudokuCell& cell : m_arrCells) {
        w.WriteInt32(kCellVersion);
        w.WriteBool8(cell.nValue != 0);
        w.WriteInt32(cell.nFirstIndex);
        w.WriteInt32(cell.nSecondIndex);
        w.WriteInt32(static_cast<int32_t>(cell.arrMarks.GetCount()));
        for (uint32_t m = 0; m < cell.arrMarks.GetCount(); ++m)
            w.WriteInt32(cell.arrMarks.GetAt(m));
    }
}

void CGGameSudokuLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                       CGSndManager* sound, bool createResources) {
    ReadVersion(r, state, kSudokuVersion);
    r.ReadString(m_strID);
    r.ReadString(m_strSndFilename);
    m_vPos = r.ReadVec3();
    for (CGRect* rc : {&m_rcGame, &m_rcMainRect, &m_rcRunesRect, &m_rcMarkersRect})
        *rc = r.ReadRect();
    m_vCellSize = r.ReadVec2();
    m_blSolved = r.ReadBool8();
    CGFile* file = r.GetFile();
    if (!file) {
        r.Fail(u"event lists");
        return;
    }
    ReadEventArrayRecord(r, *file, m_pOnCheckEventsOK);
    ReadEventArrayRecord(r, *file, m_pOnCheckEventsFAIL);
    // A state record takes its geometries from the second stream in LoadState instead.
    if (!state) ReadGeometries(r, renderer, createResources);
    for (CGSudokuCell& cell : m_arrCells) {
        r.ReadInt32(); // the version is not looked at
        cell.nValue = r.ReadBool8() ? 1 : 0;
        cell.nFirstIndex = r.ReadInt32();
        cell.nSecondIndex = r.ReadInt32();
        cell.arrMarks.ResetValues();
        const int32_t marks = r.ReadListCount(4);
        // The reserve leaves eight extra slots beyond the stored count.
        if (marks > 0) cell.arrMarks.Reserve(static_cast<uint32_t>(marks) + 8);
        for (int32_t m = 0; m < marks && r.Ok(); ++m)
            cell.arrMarks.Add(r.ReadInt32());
        // On failure, the remaining cells keep their old contents, and the services and sound are
        // not set up.
        if (!r.Ok()) return;
    }
    SetServices(renderer, sound);
    ReloadSound();
}

bool CGGameSudokuLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGMiniGameLevelObject::SaveState(main, second)) return false;
    // WriteGame leaves the geometries out when state is set; here they go to the second file, but
    // only after the base save succeeds.
    return WriteStateStream(second, RecordNames().szSaveState,
                            [&](CGRecordWriter& w) { WriteGeometries(w); });
}

bool CGGameSudokuLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                        CGSndManager* sound, int32_t flag) {
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    // The geometries are read back from the second file. A nonzero flag builds their resources.
    return ReadStateStream(second, RecordNames().szLoadState,
                           [&](CGRecordReader& r) { ReadGeometries(r, renderer, flag != 0); });
}

// ---- Properties ----

namespace {

// The getter hands out the object's own list, and the setter refuses every value.
template <TRefPtr<CGEventArray> CGGameSudokuLevelObject::*M>
constexpr CGParamRow EventListRow(const char16_t* name, const char16_t* caption) {
    // The editor edits the list it gets; the list itself is not replaced.
    return ParamRow(name, EPT_OBJECT, caption)
        .ObjectClass(1075)
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<CGGameSudokuLevelObject*>(self)->*M;
        })
        .Set([](CEditParams*, const void*) -> bool { return false; });
}

} // namespace

// The Check, Init and Skip rows call CheckBoard, InitBoard and SolveAtOnce directly.
constinit const CGParamRow CGGameSudokuLevelObject::s_paramRows[] = {
    ParamSection(u"GameSudoku Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&CGGameSudokuLevelObject::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&CGGameSudokuLevelObject::m_rcGame>(),
    ParamRow(u"m_rcMainRect", EPT_RECT, u"Main Rect").Member<&CGGameSudokuLevelObject::m_rcMainRect>(),
    ParamRow(u"m_rcRunesRect", EPT_RECT, u"Runes Rect").Member<&CGGameSudokuLevelObject::m_rcRunesRect>(),
    ParamRow(u"m_rcMarkersRect", EPT_RECT, u"Markers Rect")
        .Member<&CGGameSudokuLevelObject::m_rcMarkersRect>(),
    ParamRow(u"m_blDrawRects", EPT_BOOL, u"Draw Rects").Member<&CGGameSudokuLevelObject::m_blDrawRects>(),
    ParamRow(u"m_vCellSize", EPT_VEC2, u"Cell size").Member<&CGGameSudokuLevelObject::m_vCellSize>(),
    EventListRow<&CGGameSudokuLevelObject::m_pOnCheckEventsOK>(u"m_pOnCheckEventsOK", u"OnCheck TRUE"),
    EventListRow<&CGGameSudokuLevelObject::m_pOnCheckEventsFAIL>(u"m_pOnCheckEventsFAIL", u"OnCheck FALSE"),
    GameGeometryRow<&CGGameSudokuLevelObject::m_pGeomCellStatic>(u"m_pGeomCellStatic",
                                                                 u"Geometry Cell Static"),
    GameGeometryRow<&CGGameSudokuLevelObject::m_pGeomCellOver>(u"m_pGeomCellOver", u"Geometry Cell Over"),
    GameGeometryRow<&CGGameSudokuLevelObject::m_pGeomCellSelected>(u"m_pGeomCellSelected",
                                                                   u"Geometry Cell Selected"),
    ParamRow(u"m_arrRunes", EPT_ARRAY, u"Runes array").Editor(u"Array_Geometries"),
    ParamRow(u"m_arrMarkers", EPT_ARRAY, u"Markers array").Editor(u"Array_Geometries"),
    MiniGameSoundRow<&CGGameSudokuLevelObject::m_strSndFilename>(u"m_strSndFilename", u"Snd Filename"),
    MiniGameCommandRow<&CGGameSudokuLevelObject::CheckBoard>(u"m_btnCheck", u"Check"),
    MiniGameCommandRow<&CGGameSudokuLevelObject::InitBoard>(u"m_btnInit", u"Init"),
    MiniGameCommandRow<&CGGameSudokuLevelObject::SolveAtOnce>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__GameSudoku Level Object"),
};
// The table chains to CGLevelObject's rows, like the sound game's.
constinit const CGParamTable CGGameSudokuLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
