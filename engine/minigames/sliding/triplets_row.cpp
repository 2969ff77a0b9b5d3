// The exchange-sides rows' common part.
#include "engine/minigames/sliding/triplets_row.h"

#include "engine/minigames/common/game_texture_uv.h"
#include "engine/minigames/common/minigame_flag_words.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace DI20 {

CGTripletsRowBase::CGTripletsRowBase(const char16_t* idPrefix, int32_t classID)
    : CGMiniGameLevelObject(idPrefix) {
    // The places start as 1, 1, 1, 0, 2, 2, 2 before the class id and flags are set.
    ResetPlaces();
    m_nCLSID = classID;
    // Input flags are on, and both the input and the done flags are made available.
    SetGameFlagWords(*this, kMiniGameInputFlags, kMiniGameInputFlags | kMiniGameDoneFlags);
    m_vPos = CGVec3{100.0f, 100.0f, 100.0f};
}

CGTripletsRowBase::~CGTripletsRowBase() {
    m_pTexture = nullptr;
}

void CGTripletsRowBase::CleanUp() {
    CGMiniGameLevelObject::CleanUp();
    // Unlike the constructor, the available word here leaves out kMiniGameDoneFlags.
    SetGameFlagWords(*this, kMiniGameInputFlags, kMiniGameInputFlags);
    m_strID.Empty();
    m_strTexFilename.Empty();
    m_nHoverPlace = -1;
}

void CGTripletsRowBase::ResetPlaces() {
    static constexpr int32_t kStart[kPlaces] = {1, 1, 1, 0, 2, 2, 2};
    for (int32_t i = 0; i < kPlaces; ++i)
        m_aPlaces[i].nKind = kStart[i];
}

bool CGTripletsRowBase::IsGoal() const {
    for (int32_t i = 0; i < 3; ++i) {
        // Place i and place i + 4 are checked together. Place 3 is never checked: when three tiles
        // of each kind fill places 0 to 2 and 4 to 6, place 3 is the empty one.
        if (m_aPlaces[i].nKind != 2 || m_aPlaces[i + 4].nKind != 1) return false;
    }
    return true;
}

void CGTripletsRowBase::MoveTileTo(int32_t from, int32_t to) {
    // The kind is copied before the source is cleared.
    m_aPlaces[to].nKind = m_aPlaces[from].nKind;
    m_aPlaces[from].nKind = 0;
    // Both offsets are zeroed, so OnTimeUpdate has nothing left to ease for these two places.
    m_aPlaces[from].fOffset = 0.0f;
    m_aPlaces[to].fOffset = 0.0f;
}

int32_t CGTripletsRowBase::PlaceAt(float x, float y) const {
    const float lx = x - m_vPos.x;
    const float ly = y - m_vPos.y;
    // The edges count as inside. If rectangles overlap, the lowest index wins.
    for (int32_t i = 0; i < kPlaces; ++i) {
        const CGRect rc = PlaceRect(i);
        if (lx >= rc.left && lx <= rc.right && ly >= rc.top && ly <= rc.bottom) return i;
    }
    return -1;
}

bool CGTripletsRowBase::OnMouseLeave(float, float, uint32_t) {
    m_nHoverPlace = -1;
    return true;
}

bool CGTripletsRowBase::OnMouseOver(float x, float y, uint32_t) {
    m_nHoverPlace = PlaceAt(x, y);
    // True only when the mouse is over a place.
    return m_nHoverPlace >= 0;
}

bool CGTripletsRowBase::OnMouseLBtnDown(float x, float y, uint32_t) {
    const int32_t place = PlaceAt(x, y);
    if (place >= 0) Move(place);
    // The click is taken even when it misses every place.
    return true;
}

int32_t CGTripletsRowBase::OnTimeUpdate(int32_t tickId, float dt) {
    // A non-zero answer from the level-object tick is returned before any offset is eased.
    if (const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt)) return done;
    const float step = m_fSpeed * dt;
    for (SPlace& p : m_aPlaces) {
        if (p.fOffset > 0.0f) {
            // Each offset moves toward 0 and is clamped there. Example: m_fSpeed 50 and dt 0.1
            // give a step of 5, so an offset of 3 becomes 0, not -2.
            p.fOffset -= step;
            if (p.fOffset <= 0.0f) p.fOffset = 0.0f;
        } else if (p.fOffset < 0.0f) {
            p.fOffset += step;
            if (p.fOffset >= 0.0f) p.fOffset = 0.0f;
        }
    }
    return 0;
}

bool CGTripletsRowBase::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    PushGameMatrix(renderer);
    renderer->ApplyFixedFunctionTransforms();
    const uint32_t colour = QuadColour();
    const float u = m_vTexUV.x, v = m_vTexUV.y;
    for (int32_t i = 0; i < kPlaces; ++i) {
        const int32_t kind = m_aPlaces[i].nKind;
        // Empty places and unknown kinds are not drawn.
        if (kind != 1 && kind != 2) continue;
        const bool hovered = i == m_nHoverPlace;
        float u0 = 0.0f, v0 = 0.0f, u1 = 0.0f, v1 = 0.0f;
        if (m_nTexType == 1) {
            // In the square layout, hover picks the column and kind picks the row. Example: u = v
            // = 1, kind 2, hovered gives u from 0.5 to 1 and v from 0.5 to 1.
            u0 = hovered ? u / 2 : 0.0f;
            u1 = hovered ? u : u / 2;
            v0 = kind == 1 ? 0.0f : v / 2;
            v1 = kind == 1 ? v / 2 : v;
        } else if (m_nTexType == 2) {
            const float quarter = u / 4;
            // In the strip layout the cell is chosen by kind and hover. Example: kind 2, not
            // hovered gives cell 2, u from 0.5 to 0.75, v from 0 to 1. Cell 3 ends exactly at u.
            const int32_t cell = (kind - 1) * 2 + (hovered ? 1 : 0);
            u0 = quarter * static_cast<float>(cell);
            u1 = cell == 3 ? u : quarter * static_cast<float>(cell + 1);
            v1 = v;
        } else {
            // For any other m_nTexType, no tile is drawn.
            continue;
        }
        renderer->DrawTexturedRect(m_pTexture, PlaceRect(i), colour, u0, v0, u1, v1);
    }
    // Undoes PushGameMatrix.
    renderer->PopWorldMatrix();
    return true;
}

bool CGTripletsRowBase::CreateResources() {
    // The old texture is released first, so a failed load leaves none behind.
    ReleaseTextures();
    return TakeGameTexture(m_pTexture, m_vTexUV, LoadGameTexture(m_strTexFilename));
}

void CGTripletsRowBase::ReleaseTextures() {
    m_pTexture = nullptr;
}

void CGTripletsRowBase::WritePlaces(CGRecordWriter& w) const {
    for (const SPlace& p : m_aPlaces) {
        // Each place is written as its kind, then its offset. ReadPlaces reads the same order
        // without checking the kinds.
        w.WriteInt32(p.nKind);
        w.WriteFloat(p.fOffset);
    }
}

void CGTripletsRowBase::ReadPlaces(CGRecordReader& r) {
    for (SPlace& p : m_aPlaces) {
        p.nKind = r.ReadInt32();
        p.fOffset = r.ReadFloat();
    }
}

} // namespace DI20
