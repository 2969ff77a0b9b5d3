// The pairs memory game.
#include "engine/minigames/pick_place/game_memorizer_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/effects/sprite_animation.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/help_text_row.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_sprite_slot.h"
#include "engine/minigames/common/minigame_state_stream.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"

#include <utility>

namespace DI20 {

namespace {

// Version 2 adds the select-tile sound name. Version 3 adds, to level records, each tile's hover
// and shirt geometries, states and fades, the partner table, the selection, the wait and the game
// state.
constexpr int32_t kRecordVersion = 3;

// Shown by the help row near the end of the property table below.
constexpr char16_t kHelpText[] =
    u"Тайлы задаются геометриями c помощью сервиса, либо вручную заданием массива геометрий. \n"
    u" \t\t\t\t\t\t\t\t\t\t\t  Геометрии должны быть выгружены на своих местах.\n"
    u" \t\t\t\t\t\t\t\t\t\t\t  Правило именования геометрий: \n"
    u" \t\t\t\t\t\t\t\t\t\t\t  \t <имя_группы>_<имя_объекта>";

// Paired by index for the Game Flags editor row: the first name edits bit 0x1, and so on.
const char16_t* const kFlagNames[] = {u"Show Tiles", u"Alpha FadeIn", u"Alpha FadeOut", u"Wait Effect End"};
constexpr uint32_t kFlagValues[] = {0x1, 0x2, 0x4, 0x8};

// Matched in this order by SetParam against its anims array, so the two orders must stay the same.
const char16_t* const kAnimNames[] = {u"m_pAnimTileAppear", u"m_pAnimTileDisappear", u"m_pAnimOpenPair"};

using Game = CGGameMemorizerLevelObject;

// An animation row: shown as the animation's ID ("NULL" for none), set from an object.
template <TRefPtr<CGSpriteAnimation> Game::*M>
constexpr CGParamRow AnimRow(const char16_t* name, const char16_t* caption) {
    // The getter shows a text value. With no animation it is "NULL", and an animation with no ID
    // shows an empty string. Assigning an object goes through SetParam.
    return ParamRow(name, EPT_STRING, caption)
        .ObjectClass(CGSpriteAnimation::kClassID)
        .Get([](CEditParams* self, void* out) {
            CGSpriteAnimation* a = (static_cast<Game*>(self)->*M).Get();
            const char16_t* id = a ? GetSpriteAnimationID(a) : nullptr;
            static_cast<CGString*>(out)->Assign(a ? (id ? id : u"") : u"NULL");
        });
}

} // namespace

// ---- Tiles ----

CGMemorizerTile::~CGMemorizerTile() {
    // Drops the tile's geometry references explicitly.
    m_pGeom = nullptr;
    m_pOver = nullptr;
    m_pShirt = nullptr;
}

void CGMemorizerTile::Update(float dt) {
    m_arrPS.Update(dt);
    UpdateRunningSpriteAnimations(m_arrAnims, dt);
    // When the timer reaches 0 or below, it is clamped to 0 and both fade flags are cleared. A
    // timer going from 0.1 to -0.05 is clamped only on the next tick, but the busy test uses > 0,
    // so the tile is not busy already.
    if (m_fFadeTimer > 0.0f) {
        m_fFadeTimer -= dt;
    } else {
        m_fFadeTimer = 0.0f;
        ChangeTileFlags(0, FadingIn | FadingOut);
    }
    // Busy while a fade, particle or animation runs. OnTimeUpdate uses this to hold the pair
    // delay, and RenderTile uses it to hide the tile under WaitEffectEnd.
    const bool busy = m_fFadeTimer > 0.0f || m_arrPS.GetCount() > 0 || m_arrAnims.GetCount() > 0;
    ChangeTileFlags(busy ? Busy : 0, busy ? 0 : Busy);
}

// Only the face is editable per tile; the hover and shirt geometries come from the game-wide ones
// at Start.
constinit const CGParamRow CGMemorizerTile::s_paramRows[] = {
    MiniGameObjectRow<&CGMemorizerTile::m_pGeom, CGExpSimpleGeometryR::kClassID>(u"m_pGeom", u"Geometry"),
};
constinit const CGParamTable CGMemorizerTile::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The game ----

CGGameMemorizerLevelObject::CGGameMemorizerLevelObject() : TTileGameLevelObject(u"memorizer_", kClassID) {}

CGGameMemorizerLevelObject::~CGGameMemorizerLevelObject() {
    CleanUp();
}

// Releases the shared geometries and the three particle and animation templates, then runs the
// base cleanup.
void CGGameMemorizerLevelObject::CleanUp() {
    m_pShirtGeometry = nullptr;
    m_pOverGeometry = nullptr;
    for (TRefPtr<CParticleSystem>* ps : {&m_pPSTileAppear, &m_pPSTileDisappear, &m_pPSOpenPair})
        ps->Reset();
    for (TRefPtr<CGSpriteAnimation>* a : {&m_pAnimTileAppear, &m_pAnimTileDisappear, &m_pAnimOpenPair})
        a->Reset();
    TTileGameLevelObject::CleanUp();
}

// Out-of-range indices, including any index before Start fills the table, give -1.
int32_t CGGameMemorizerLevelObject::GetPartner(int32_t i) const {
    return i >= 0 && static_cast<size_t>(i) < m_arrPartners.size() ? m_arrPartners[static_cast<size_t>(i)]
                                                                   : -1;
}

// ---- Play ----

void CGGameMemorizerLevelObject::Start() {
    // Every tile becomes Closed with no flags. The shared shirt and hover geometries are copied in
    // only when set; otherwise each tile keeps the ones it has.
    m_nGameState = NothingOpen;
    for (int32_t i = 0; i < GetTileCount(); ++i) {
        CGMemorizerTile* tile = PeekTile(i);
        tile->m_nState = CGMemorizerTile::Closed;
        if (m_pShirtGeometry) tile->m_pShirt.Reset(m_pShirtGeometry);
        if (m_pOverGeometry) tile->m_pOver.Reset(m_pOverGeometry);
        tile->m_nTileFlags = 0;
    }
    m_arrPartners.clear();
    // Each tile starts as its own partner. Pair overwrites matched tiles, so an unmatched tile
    // keeps itself and can never pass PassesPairTest.
    for (int32_t i = 0; i < GetTileCount(); ++i)
        m_arrPartners.push_back(i);
    // Clears both selections and the hover.
    m_nFirst = m_nSecond = m_nHover = -1;
    Pair();
}

// Keys come from the face names through GeometryGroupKey; tiles without a face or name are left
// out. The last key is popped and paired with the first earlier tile holding the same key.
// Example: A(0), B(1), A(2), A(3) pairs 3 with 0, and then 2 and 1 find no match. That gives
// m_nPairsLeft 1, with tiles 1 and 2 left as their own partners.
void CGGameMemorizerLevelObject::Pair() {
    struct SKey {
        std::u16string key;
        int32_t tile;
    };
    std::vector<SKey> keys;
    for (int32_t i = 0; i < GetTileCount(); ++i) {
        CGExpSimpleGeometryR* face = PeekTile(i)->m_pGeom;
        if (face && face->GetName()) keys.push_back({GeometryGroupKey(face->GetName()), i});
    }
    m_nPairsLeft = 0;
    while (!keys.empty()) {
        const SKey last = keys.back();
        keys.pop_back();
        for (size_t j = 0; j < keys.size(); ++j) {
            if (keys[j].key != last.key) continue;
            m_arrPartners[static_cast<size_t>(last.tile)] = keys[j].tile;
            m_arrPartners[static_cast<size_t>(keys[j].tile)] = last.tile;
            keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(j));
            ++m_nPairsLeft;
            break;
        }
    }
}

// Clears Over only on a closed tile. The range check guards against a hover index left over after
// the tiles change.
bool CGGameMemorizerLevelObject::OnMouseLeave(float, float, uint32_t) {
    if (m_nHover >= 0 && m_nHover < GetTileCount() && PeekTile(m_nHover)->m_nState == CGMemorizerTile::Closed)
        PeekTile(m_nHover)->ChangeTileFlags(0, CGMemorizerTile::Over);
    m_nHover = -1;
    return true;
}

bool CGGameMemorizerLevelObject::OnMouseOver(float x, float y, uint32_t flags) {
    // Ignored while a pair waits for its verdict or the game is solved; the previous hover is
    // cleared before the new one is set.
    if (m_nGameState == TwoOpen || m_nGameState == Solved) return false;
    OnMouseLeave(x, y, flags);
    const int32_t i = PickTile(x, y);
    if (i >= 0 && PeekTile(i)->m_nState == CGMemorizerTile::Closed) {
        m_nHover = i;
        PeekTile(i)->ChangeTileFlags(CGMemorizerTile::Over, 0);
    }
    return true;
}

bool CGGameMemorizerLevelObject::OnMouseLBtnDown(float x, float y, uint32_t) {
    // Only a closed tile can be opened. The first click gives OneOpen, the second gives TwoOpen,
    // and the visual verdict is left to OnTimeUpdate.
    if (m_nGameState == TwoOpen || m_nGameState == Solved) return false;
    const int32_t i = PickTile(x, y);
    if (i < 0 || PeekTile(i)->m_nState != CGMemorizerTile::Closed) return false;
    // The state change plays the select sound.
    ChangeTileState(PeekTile(i), CGMemorizerTile::Open);
    if (m_nGameState == OneOpen) {
        m_nSecond = i;
        m_nGameState = TwoOpen;
        // The count drops at the second click. Example: the first tile is 0 with partner 3;
        // clicking 3 lowers m_nPairsLeft at once.
        if (PassesPairTest(i)) --m_nPairsLeft;
    } else {
        m_nFirst = i;
        m_nGameState = OneOpen;
    }
    return false;
}

bool CGGameMemorizerLevelObject::PassesPairTest(int32_t tile) const {
    // True only when the first tile's partner is the given tile. The second tile cannot equal the
    // first, because the first is already Open and rejected.
    return m_nFirst >= 0 && static_cast<size_t>(m_nFirst) < m_arrPartners.size() &&
           m_arrPartners[static_cast<size_t>(m_nFirst)] == tile;
}

void CGGameMemorizerLevelObject::ChangeTileState(CGMemorizerTile* tile, int32_t state) {
    // The state is set first; the effects spawn at the face's centre at the object's z.
    tile->m_nState = state;
    const CGVec3 pos = GeometryCentre(tile->m_pGeom, GetRealZ());
    if (state == CGMemorizerTile::Closed) {
        if (m_nGameFlags & AlphaFadeOut) {
            // Timer and total start equal, so RenderTile's fraction starts at 1 and falls to 0.
            tile->m_fFadeTimer = tile->m_fFadeTotal = kFadeTime;
            tile->ChangeTileFlags(CGMemorizerTile::FadingOut, 0);
        }
        SpawnParticleCopy(tile->m_arrPS, m_pPSTileDisappear.Get(), pos);
        SpawnSpriteAnimCopy(tile->m_arrAnims, m_pAnimTileDisappear.Get(), pos, m_nAnimTileDisappearCycles);
        tile->ChangeTileFlags(0, CGMemorizerTile::Over);
    } else if (state == CGMemorizerTile::Open) {
        if (m_nGameFlags & AlphaFadeIn) {
            tile->m_fFadeTimer = tile->m_fFadeTotal = kFadeTime;
            tile->ChangeTileFlags(CGMemorizerTile::FadingIn, 0);
        }
        SpawnParticleCopy(tile->m_arrPS, m_pPSTileAppear.Get(), pos);
        SpawnSpriteAnimCopy(tile->m_arrAnims, m_pAnimTileAppear.Get(), pos, m_nAnimTileAppearCycles);
        // Any other state (Paired) only spawns the open-pair effects. Its sound is played by
        // OnTimeUpdate.
        PlaySound(SoundSelect);
    } else {
        SpawnParticleCopy(tile->m_arrPS, m_pPSOpenPair.Get(), pos);
        SpawnSpriteAnimCopy(tile->m_arrAnims, m_pAnimOpenPair.Get(), pos, m_nAnimOpenPairCycles);
    }
}

int32_t CGGameMemorizerLevelObject::OnTimeUpdate(int32_t tickId, float dt) {
    const int32_t done = CGLevelObject::OnTimeUpdate(tickId, dt);
    // A nonzero base result skips everything, including the tile updates.
    if (done) return done;
    bool busy = false;
    for (int32_t i = 0; i < GetTileCount(); ++i) {
        PeekTile(i)->Update(dt);
        busy = busy || (PeekTile(i)->m_nTileFlags & CGMemorizerTile::Busy);
    }
    if (m_nGameState != TwoOpen) return 0;
    // m_fWait counts down only while two tiles are open, and with WaitEffectEnd it holds while any
    // tile is busy. Example: wait 1.0 and dt 0.25 count down over four ticks, and the fifth tick
    // resolves.
    if (m_fWait > 0.0f) {
        if (!(busy && (m_nGameFlags & WaitEffectEnd))) m_fWait -= dt;
        return 0;
    }
    // Reloads the delay that the next open pair counts down before its verdict.
    m_fWait = m_fDelayAfterSecondSelect;
    // The pair is re-tested here for the visuals and the sound; the count was already lowered at
    // the click.
    const bool paired = PassesPairTest(m_nSecond);
    for (int32_t i : {m_nFirst, m_nSecond})
        if (i >= 0 && i < GetTileCount())
            ChangeTileState(PeekTile(i), paired ? CGMemorizerTile::Paired : CGMemorizerTile::Closed);
    PlaySound(paired ? SoundOpen : SoundClose);
    m_nFirst = m_nSecond = -1;
    // Completion comes when the count lowered at the click reaches 0.
    if (m_nPairsLeft != 0) {
        m_nGameState = NothingOpen;
    } else {
        CompleteGame();
        m_nGameState = Solved;
    }
    return 0;
}

void CGGameMemorizerLevelObject::Skip() {
    // Completes first, then opens every tile with no effects. The partner table and the selections
    // are left as they are.
    CompleteGame();
    m_nPairsLeft = 0;
    m_nGameState = Solved;
    for (int32_t i = 0; i < GetTileCount(); ++i)
        PeekTile(i)->m_nState = CGMemorizerTile::Open;
}

// ---- Drawing ----

void CGGameMemorizerLevelObject::RenderTile(CGERenderer* renderer, CGMemorizerTile* tile, uint32_t selected,
                                            uint32_t opened) {
    CGExpSimpleGeometryR* face = tile->m_pGeom;
    auto draw = [renderer](CGExpSimpleGeometryR* g, const uint32_t* colour, float alpha) {
        if (!g) return;
        if (colour) g->SetColor(*colour);
        g->SetAlpha(alpha);
        g->Render(renderer);
    };
    // This mode draws every face white at full alpha whatever its state. ReadGame clears the bit,
    // so it is never on right after a load.
    if (m_nGameFlags & ShowTiles) {
        const uint32_t white = 0xFFFFFFFFu;
        draw(face, &white, 1.0f);
        return;
    }
    // With WaitEffectEnd a busy tile draws nothing, though Render still draws its effects.
    if ((tile->m_nTileFlags & CGMemorizerTile::Busy) && (m_nGameFlags & WaitEffectEnd)) return;
    const bool fading = tile->m_fFadeTimer > 0.0f && tile->m_fFadeTotal > 0.0f;
    // The remaining fade fraction. Example: timer 0.3 and total 0.5 give 0.6, so a fade-in draws
    // at 0.4 and a fade-out at 0.6.
    const float part = fading ? tile->m_fFadeTimer / tile->m_fFadeTotal : 0.0f;
    if (tile->m_nState == CGMemorizerTile::Paired) {
        draw(face, &opened, 1.0f);
    } else if (tile->m_nState == CGMemorizerTile::Open) {
        draw(face, &selected,
             (tile->m_nTileFlags & CGMemorizerTile::FadingIn) && fading ? 1.0f - part : 1.0f);
    } else if ((tile->m_nTileFlags & CGMemorizerTile::FadingOut) && fading) {
        // No colour is passed, so the face keeps the colour it was last drawn with.
        draw(face, nullptr, part);
    } else {
        // The back is drawn moved to this tile's face centre at the face's least depth, since
        // Start may give every tile the same shirt and hover geometry.
        const CGVec3 centre = face ? GeometryCentre(face, face->GetMinDepth()) : CGVec3{};
        PushGameTranslation(renderer, centre);
        if (tile->m_pOver && (tile->m_nTileFlags & CGMemorizerTile::Over)) {
            draw(tile->m_pOver, nullptr, 1.0f);
        } else {
            draw(tile->m_pShirt, nullptr, 1.0f);
        }
        renderer->PopWorldMatrix();
    }
}

bool CGGameMemorizerLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    PushGameMatrix(renderer);
    const float alpha = GetAlpha();
    // The two tile colours are combined with the object's alpha once per frame.
    const uint32_t selected = MultiplyColorAlpha(m_dwSelectedTileColor, alpha);
    const uint32_t opened = MultiplyColorAlpha(m_dwOpenedTileColor, alpha);
    for (int32_t i = 0; i < GetTileCount(); ++i)
        RenderTile(renderer, PeekTile(i), selected, opened);
    // In ShowTiles mode particles and animations are not drawn.
    if (!(m_nGameFlags & ShowTiles)) {
        for (int32_t i = 0; i < GetTileCount(); ++i) {
            PeekTile(i)->m_arrPS.Draw(renderer, 1.0f);
            DrawRunningSpriteAnimations(PeekTile(i)->m_arrAnims, renderer);
        }
    }
    renderer->PopWorldMatrix();
    return true;
}

// ---- Device resources ----

void CGGameMemorizerLevelObject::RecreateOrFreeResources(CGERenderer* renderer, int32_t kind, bool create) {
    // One routine serves both directions, so the create and free lists stay in step: geometries,
    // templates, then each tile's running effects.
    if (create) {
        RecreateGeometries(GeometrySlots(), renderer, kind);
    } else {
        FreeGeometries(GeometrySlots(), renderer, kind);
    }
    for (CParticleSystem* ps : {m_pPSTileAppear.Get(), m_pPSTileDisappear.Get(), m_pPSOpenPair.Get()})
        ParticleSystemResources(ps, kind, create);
    for (CGSpriteAnimation* a : {m_pAnimTileAppear.Get(), m_pAnimTileDisappear.Get(), m_pAnimOpenPair.Get()})
        SpriteAnimResources(a, renderer, kind, create);
    for (int32_t i = 0; i < GetTileCount(); ++i) {
        CGMemorizerTile* tile = PeekTile(i);
        if (create) {
            tile->m_arrPS.OnRecreateResources(kind);
            RecreateRunningSpriteAnimationResources(tile->m_arrAnims, renderer, kind);
        } else {
            tile->m_arrPS.OnFreeResources(kind);
            FreeRunningSpriteAnimationResources(tile->m_arrAnims, renderer, kind);
        }
    }
}

void CGGameMemorizerLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    // The base resources are handled first in both OnRecreateResources and OnFreeResources.
    CGLevelObject::OnRecreateResources(renderer, kind);
    RecreateOrFreeResources(renderer, kind, true);
}

void CGGameMemorizerLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnFreeResources(renderer, kind);
    RecreateOrFreeResources(renderer, kind, false);
}

void CGGameMemorizerLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CGLevelObject::PrecacheResources(renderer, sound);
    // Builds the geometries, then creates resources for the templates and for each tile's running
    // effects.
    BuildGeometries(GeometrySlots(), renderer);
    for (CParticleSystem* ps : {m_pPSTileAppear.Get(), m_pPSTileDisappear.Get(), m_pPSOpenPair.Get()})
        if (ps) ps->CreateResources();
    for (CGSpriteAnimation* a : {m_pAnimTileAppear.Get(), m_pAnimTileDisappear.Get(), m_pAnimOpenPair.Get()})
        if (a) SpriteAnimationCreateResources(a, renderer);
    for (int32_t i = 0; i < GetTileCount(); ++i) {
        PeekTile(i)->m_arrPS.CreateResources();
        CreateRunningSpriteAnimationResources(PeekTile(i)->m_arrAnims, renderer);
    }
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameMemorizerLevelObject)

void CGGameMemorizerLevelObject::WriteEffects(CGRecordWriter& w) {
    // The order is disappear, appear, then open pair; ReadEffects reads in this order.
    WriteGameParticles(w, m_pPSTileDisappear.Get(), u"disappear particles");
    WriteGameParticles(w, m_pPSTileAppear.Get(), u"appear particles");
    WriteGameParticles(w, m_pPSOpenPair.Get(), u"open pair particles");
    WriteGameAnimation(w, m_pAnimTileDisappear.Get(), u"disappear animation");
    WriteGameAnimation(w, m_pAnimTileAppear.Get(), u"appear animation");
    WriteGameAnimation(w, m_pAnimOpenPair.Get(), u"open pair animation");
}

void CGGameMemorizerLevelObject::ReadEffects(CGRecordReader& r, CGERenderer* renderer, CGSndManager* sound,
                                             bool build) {
    // ReadGameParticleSystem takes an int flag, so the bool is converted.
    const int32_t flag = build ? 1 : 0;
    ReadGameParticleSystem(r, m_pPSTileDisappear, renderer, flag, u"disappear particles");
    ReadGameParticleSystem(r, m_pPSTileAppear, renderer, flag, u"appear particles");
    ReadGameParticleSystem(r, m_pPSOpenPair, renderer, flag, u"open pair particles");
    const std::pair<TRefPtr<CGSpriteAnimation>*, const char16_t*> animations[] = {
        {&m_pAnimTileDisappear, u"disappear animation"},
        {&m_pAnimTileAppear, u"appear animation"},
        {&m_pAnimOpenPair, u"open pair animation"}};
    for (const auto& [slot, step] : animations) {
        // Each slot is replaced by whatever was read, even nothing.
        TRefPtr<CGSpriteAnimation> read;
        ReadGameAnimation(r, &read, renderer, sound, build, step);
        *slot = std::move(read);
    }
}

void CGGameMemorizerLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // Layout: head, shirt and hover geometries (level only), settings, three sound names, tile
    // count. State records then give each tile a version word and its run-time fields. Level
    // records give the faces, effects, each tile's hover, shirt and run-time fields, then the
    // partners, selections, wait, pairs left and game state.
    WriteGameHead(w, state, kRecordVersion);
    if (!state) {
        WriteGameGeometry(w, m_pShirtGeometry, u"shirt geometry");
        WriteGameGeometry(w, m_pOverGeometry, u"over geometry");
    }
    w.WriteInt32(m_nGameFlags);
    w.WriteFloat(m_fDelayAfterSecondSelect);
    w.WriteUInt32(m_dwSelectedTileColor);
    w.WriteUInt32(m_dwOpenedTileColor);
    w.WriteInt32(m_nAnimTileAppearCycles);
    w.WriteInt32(m_nAnimTileDisappearCycles);
    w.WriteInt32(m_nAnimOpenPairCycles);
    w.WriteString(m_strSndCloseTilesFilename);
    w.WriteString(m_strSndOpenTilesFilename);
    w.WriteString(m_strSndSelectTileFilename);
    w.WriteInt32(GetTileCount());
    if (state) {
        // The tiles' run-time part; their geometries go to the second stream.
        for (int32_t i = 0; i < GetTileCount() && w.Ok(); ++i) {
            const CGMemorizerTile* tile = PeekTile(i);
            // A constant tile version word; ReadGame reads it and ignores it.
            w.WriteInt32(1);
            w.WriteInt32(tile->m_nState);
            w.WriteInt32(tile->m_nTileFlags);
            w.WriteFloat(tile->m_fFadeTimer);
            w.WriteFloat(tile->m_fFadeTotal);
        }
        return;
    }
    // All faces come first and the remaining tile data in a second pass after the effects;
    // ReadGame reads in these two passes too.
    for (int32_t i = 0; i < GetTileCount(); ++i)
        WriteGameGeometry(w, PeekTile(i)->m_pGeom, u"tile face");
    WriteEffects(w);
    for (int32_t i = 0; i < GetTileCount() && w.Ok(); ++i) {
        const CGMemorizerTile* tile = PeekTile(i);
        WriteGameGeometry(w, tile->m_pOver, u"tile over geometry");
        WriteGameGeometry(w, tile->m_pShirt, u"tile shirt geometry");
        w.WriteInt32(tile->m_nState);
        w.WriteInt32(tile->m_nTileFlags);
        w.WriteFloat(tile->m_fFadeTimer);
        w.WriteFloat(tile->m_fFadeTotal);
    }
    w.WriteInt32(static_cast<int32_t>(m_arrPartners.size()));
    for (int32_t partner : m_arrPartners)
        w.WriteInt32(partner);
    w.WriteInt32(m_nFirst);
    w.WriteInt32(m_nSecond);
    w.WriteFloat(m_fWait);
    w.WriteInt32(m_nPairsLeft);
    w.WriteInt32(m_nGameState);
}

void CGGameMemorizerLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                          CGSndManager* sound, bool createResources) {
    const int32_t version = ReadGameHead(r, state, kRecordVersion);
    if (!state) {
        ReadGameGeometry(r, &m_pShirtGeometry, renderer, createResources, u"shirt geometry");
        ReadGameGeometry(r, &m_pOverGeometry, renderer, createResources, u"over geometry");
    }
    // ShowTiles never survives a load.
    m_nGameFlags = r.ReadInt32() & ~ShowTiles;
    m_fDelayAfterSecondSelect = r.ReadFloat();
    m_dwSelectedTileColor = r.ReadUInt32();
    m_dwOpenedTileColor = r.ReadUInt32();
    m_nAnimTileAppearCycles = r.ReadInt32();
    m_nAnimTileDisappearCycles = r.ReadInt32();
    m_nAnimOpenPairCycles = r.ReadInt32();
    r.ReadString(m_strSndCloseTilesFilename);
    r.ReadString(m_strSndOpenTilesFilename);
    // Older records leave the select sound name as it was.
    if (version >= 2) r.ReadString(m_strSndSelectTileFilename);
    m_arrTiles.ReleaseItems();
    m_arrPartners.clear();
    // A stored tile holds at least its face's presence word (level) or its run-time part (state).
    const int32_t count = r.ReadListCount(state ? 20 : 4);
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        CGMemorizerTile* tile = AddTile(nullptr);
        if (!tile) {
            r.Fail(u"tiles");
            break;
        }
        // A level record holds only the face here; the rest of each tile follows in the later
        // pass.
        if (!state) {
            ReadGameGeometry(r, &tile->m_pGeom, renderer, createResources, u"tile face");
            continue;
        }
        // The tile version word is skipped.
        r.ReadInt32();
        tile->m_nState = r.ReadInt32();
        tile->m_nTileFlags = r.ReadInt32();
        tile->m_fFadeTimer = r.ReadFloat();
        tile->m_fFadeTotal = r.ReadFloat();
    }
    if (!state) {
        ReadEffects(r, renderer, sound, createResources);
    }
    SetServices(renderer, sound);
    LoadSounds();
    // State records and level records before version 3 stop here. Their partner table stays empty
    // until Start, and the game state fields keep their old values.
    if (state || version < 3) {
        if (!r.Ok()) m_arrTiles.ReleaseItems();
        return;
    }
    for (int32_t i = 0; i < count && r.Ok(); ++i) {
        CGMemorizerTile* tile = PeekTile(i);
        ReadGameGeometry(r, &tile->m_pOver, renderer, true, u"tile over geometry");
        ReadGameGeometry(r, &tile->m_pShirt, renderer, true, u"tile shirt geometry");
        tile->m_nState = r.ReadInt32();
        tile->m_nTileFlags = r.ReadInt32();
        tile->m_fFadeTimer = r.ReadFloat();
        tile->m_fFadeTotal = r.ReadFloat();
    }
    // The partner table is read by its own count; no check makes that count equal the tile count.
    const int32_t partners = r.ReadListCount(4);
    for (int32_t i = 0; i < partners && r.Ok(); ++i) {
        const int32_t partner = r.ReadInt32();
        // A partner outside 0 to count-1 fails the read. The value is still stored, but the table
        // is cleared at the end on failure.
        if (r.Ok() && (partner < 0 || partner >= count)) r.Fail(u"partner table");
        m_arrPartners.push_back(partner);
    }
    m_nFirst = r.ReadInt32();
    m_nSecond = r.ReadInt32();
    // -1 means no selection, so it is the lowest valid value.
    if (r.Ok() && (m_nFirst < -1 || m_nFirst >= count || m_nSecond < -1 || m_nSecond >= count))
        r.Fail(u"selected tiles");
    m_fWait = r.ReadFloat();
    m_nPairsLeft = r.ReadInt32();
    m_nGameState = r.ReadInt32();
    // Hover is not stored and always starts cleared.
    m_nHover = -1;
    // On failure the tiles and partners are dropped; the other fields keep what was read.
    if (!r.Ok()) {
        m_arrTiles.ReleaseItems();
        m_arrPartners.clear();
    }
}

bool CGGameMemorizerLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGMiniGameLevelObject::SaveState(main, second)) return false;
    // The second stream carries what the state WriteGame skips: the shared geometries, the
    // effects, then each tile's version word and its face, hover and shirt geometries.
    return WriteStateStream(second, RecordNames().szSaveState, [&](CGRecordWriter& w) {
        WriteGameGeometry(w, m_pShirtGeometry, u"shirt geometry");
        WriteGameGeometry(w, m_pOverGeometry, u"over geometry");
        WriteEffects(w);
        for (int32_t i = 0; i < GetTileCount() && w.Ok(); ++i) {
            CGMemorizerTile* tile = PeekTile(i);
            w.WriteInt32(1);
            for (CGExpSimpleGeometryR* g : {tile->m_pGeom, tile->m_pOver, tile->m_pShirt})
                WriteGameGeometry(w, g, u"tile geometry");
        }
    });
}

bool CGGameMemorizerLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                           CGSndManager* sound, int32_t flag) {
    if (!CGMiniGameLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    return ReadStateStream(second, RecordNames().szLoadState, [&](CGRecordReader& r) {
        const bool build = flag != 0;
        ReadGameGeometry(r, &m_pShirtGeometry, renderer, build, u"shirt geometry");
        ReadGameGeometry(r, &m_pOverGeometry, renderer, build, u"over geometry");
        ReadEffects(r, renderer, sound, build);
        // The loop runs over the tiles rebuilt from the main stream, so both streams must come
        // from the same save.
        for (int32_t i = 0; i < GetTileCount() && r.Ok(); ++i) {
            CGMemorizerTile* tile = PeekTile(i);
            r.ReadInt32();
            for (TRefPtr<CGExpSimpleGeometryR>* g : {&tile->m_pGeom, &tile->m_pOver, &tile->m_pShirt})
                ReadGameGeometry(r, g, renderer, build, u"tile geometry");
        }
    });
}

// ---- Properties ----

bool CGGameMemorizerLevelObject::SetParam(const char16_t* name, const CEditParamValue& value) {
    TRefPtr<CGSpriteAnimation>* anims[] = {&m_pAnimTileAppear, &m_pAnimTileDisappear, &m_pAnimOpenPair};
    // For the three animation rows, a non-object value goes to CGLevelObject::SetParam. An object
    // must be a sprite animation or null, and null clears the slot. Other names go to
    // CGMiniGameLevelObject.
    for (int32_t i = 0; i < 3; ++i) {
        if (!edit_arrays::SameName(name, kAnimNames[i])) continue;
        if (value.m_nType != EPT_OBJECT) return CGLevelObject::SetParam(name, value);
        CEditParams* object = value.GetObject();
        auto* animation = dynamic_cast<CGSpriteAnimation*>(object);
        // An object of another class is rejected and the slot is unchanged.
        if (object && !animation) return false;
        anims[i]->Reset(animation);
        return true;
    }
    return CGMiniGameLevelObject::SetParam(name, value);
}

// Member rows edit the fields directly; the animation rows use AnimRow's getter and SetParam.
constinit const CGParamRow CGGameMemorizerLevelObject::s_paramRows[] = {
    ParamSection(u"Memorizer Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&Game::m_vPos>(),
    MiniGameObjectRow<&Game::m_pShirtGeometry, CGExpSimpleGeometryR::kClassID>(u"m_pShirtGeometry",
                                                                               u"Shirt Geometry"),
    MiniGameObjectRow<&Game::m_pOverGeometry, CGExpSimpleGeometryR::kClassID>(u"m_pOverGeometry",
                                                                              u"Over Geometry"),
    ParamRow(u"m_nGameFlags", EPT_FLAGS, u"Game Flags")
        .Member<&Game::m_nGameFlags>()
        .Flags(kFlagNames, kFlagValues),
    ParamRow(u"m_fDelayAfterSecondSelect", EPT_FLOAT, u"Delay After Second Select")
        .Member<&Game::m_fDelayAfterSecondSelect>(),
    ParamRow(u"m_dwSelectedTileColor", EPT_COLOR, u"Selected Tile Color")
        .Member<&Game::m_dwSelectedTileColor>(),
    ParamRow(u"m_dwOpenedTileColor", EPT_COLOR, u"Opened Tile Color").Member<&Game::m_dwOpenedTileColor>(),
    MiniGameObjectRow<&Game::m_pPSTileAppear, kParticleSystemObjectClass>(u"m_pPSTileAppear",
                                                                          u"PS Tile Appear"),
    MiniGameObjectRow<&Game::m_pPSTileDisappear, kParticleSystemObjectClass>(u"m_pPSTileDisappear",
                                                                             u"PS Tile Disappear"),
    MiniGameObjectRow<&Game::m_pPSOpenPair, kParticleSystemObjectClass>(u"m_pPSOpenPair", u"PS Open Pair"),
    AnimRow<&Game::m_pAnimTileAppear>(u"m_pAnimTileAppear", u"Anim Tile Appear"),
    AnimRow<&Game::m_pAnimTileDisappear>(u"m_pAnimTileDisappear", u"Anim Tile Disappear"),
    AnimRow<&Game::m_pAnimOpenPair>(u"m_pAnimOpenPair", u"Anim Open Pair"),
    ParamRow(u"m_nAnimTileAppearCycles", EPT_INT, u"Anim Appear Cycles")
        .Member<&Game::m_nAnimTileAppearCycles>(),
    ParamRow(u"m_nAnimTileDisappearCycles", EPT_INT, u"Anim Disappear Cycles")
        .Member<&Game::m_nAnimTileDisappearCycles>(),
    ParamRow(u"m_nAnimOpenPairCycles", EPT_INT, u"Anim Open Pair Cycles")
        .Member<&Game::m_nAnimOpenPairCycles>(),
    MiniGameSoundRow<&Game::m_strSndOpenTilesFilename>(u"m_strSndOpenTilesFilename",
                                                       u"Sound Open Tiles Filename"),
    MiniGameSoundRow<&Game::m_strSndCloseTilesFilename>(u"m_strSndCloseTilesFilename",
                                                        u"Sound Close Tiles Filename"),
    MiniGameSoundRow<&Game::m_strSndSelectTileFilename>(u"m_strSndSelectTileFilename",
                                                        u"Sound Select Tile Filename"),
    ParamRow(u"m_arrTiles", EPT_ARRAY, u"Tiles"),
    HelpTextRow<kHelpText>(u"Minigame Help"),
    ParamSectionEnd(u"__Memorizer Level Object"),
};
// Chained to CGLevelObject's table, so the base rows are reachable through this one.
constinit const CGParamTable CGGameMemorizerLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
