// The wipe-clean game over a vertex-alpha mesh.
#include "engine/minigames/pointer/game_vector_cleaning_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/effects/particle_system.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/minigames/common/minigame_geometry_row.h"
#include "engine/minigames/common/minigame_particles.h"
#include "engine/minigames/common/minigame_pen.h"
#include "engine/render/exp_geometry_r.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace DI20 {

namespace {
constexpr int32_t kRecordVersion = 1;
} // namespace

// Passes the resource-name prefix to the host and stamps m_nCLSID with kClassID. ResetGame then
// zeroes the play state and loads the pen picture; the mesh is still null here, so no vertex
// alphas are touched.
CGGameVectorCleaningLevelObject::CGGameVectorCleaningLevelObject()
    : TGameResourceHost(u"game_vector_cleaning_") {
    m_nCLSID = kClassID;
    ResetGame();
}

CGGameVectorCleaningLevelObject::~CGGameVectorCleaningLevelObject() {
    ReleaseResources();
}

void CGGameVectorCleaningLevelObject::ReleaseResources() {
    // Wipe resources go first, then the mesh reference is dropped; CleanUp, ReadGame and the
    // destructor all rely on this one path.
    ReleaseWipeResources();
    m_pGeom = nullptr;
}

void CGGameVectorCleaningLevelObject::CleanUp() {
    // Own resources are released before the base CleanUp runs, and the position goes back to the
    // origin afterwards.
    ReleaseResources();
    CGWipeGameLevelObject::CleanUp();
    m_vPos = CGVec3{};
}

void CGGameVectorCleaningLevelObject::SetGeometry(CGExpSimpleGeometryR* geometry) {
    m_pGeom.Reset(geometry);
}

bool CGGameVectorCleaningLevelObject::ReloadSound() {
    return LoadSounds();
}

void CGGameVectorCleaningLevelObject::LoadCursorTexture() {
    LoadPointerPicture();
}

void CGGameVectorCleaningLevelObject::SetCursorFilename(const CGString& name) {
    // The old picture is released before the new name is loaded, so the previous texture is not
    // kept alongside the new one.
    m_strCursorFilename.Assign(name);
    ReleasePointerPicture();
    LoadCursorTexture();
}

// ---- Play ----

void CGGameVectorCleaningLevelObject::ResetGame() {
    m_Effects.Reset();
    m_blDone = false;
    m_blPointerShown = false;
    m_fCurValue = 0.0f;
    LoadCursorTexture();
    // A vertex alpha of 1 everywhere means fully dirty; without a mesh only the flags and
    // countdowns are reset.
    if (m_pGeom) m_pGeom->SetVertexAlpha(1.0f);
}

void CGGameVectorCleaningLevelObject::ShowSolved() {
    m_blDone = true;
    m_fCurValue = 1.0f;
    if (m_pGeom) m_pGeom->SetVertexAlpha(0.0f);
}

void CGGameVectorCleaningLevelObject::Complete() {
    // The share and done flag are set before CompleteGame runs, so anything it triggers already
    // sees the game finished.
    if (m_pGeom) m_pGeom->SetVertexAlpha(0.0f);
    m_fCurValue = 1.0f;
    m_blDone = true;
    CompleteGame();
}

bool CGGameVectorCleaningLevelObject::Wipe(float x, float y) {
    // m_fCurValue only changes in CheckProgress, so strokes keep fading the mesh until the next
    // measurement. Once it does, for example completion 0.9 and share 0.92, every further Wipe
    // returns false.
    if (m_fCompleteValue <= m_fCurValue) return false;
    // Pointer to mesh-local space: pointer (300, 200) with position (100, 50) gives (200, 150).
    const float lx = x - m_vPos.x, ly = y - m_vPos.y;
    // The amount FadeOutNear reports, or 0 without a mesh, is what PaceEffects receives with the
    // local point.
    const float wiped = m_pGeom ? m_pGeom->FadeOutNear(lx, ly, m_fPenRadius, m_fPenAlphaValue) : 0.0f;
    PaceEffects(lx, ly, wiped);
    return true;
}

void CGGameVectorCleaningLevelObject::CheckProgress() {
    // Share is one minus the mean vertex alpha: a mean of 0.25 gives 0.75. Without a mesh the
    // share keeps its last value.
    if (m_pGeom) m_fCurValue = 1.0f - m_pGeom->GetMeanVertexAlpha();
    if (m_fCompleteValue <= m_fCurValue) Complete();
}

// ---- Drawing and resources ----

bool CGGameVectorCleaningLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    CGVec3 scale;
    GetScale(scale);
    const CGVec2 shake = VibrationOffset();
    CGMatrix place;
    // x and y are scaled and shaken, while z is used unscaled.
    place.SetTranslation(m_vPos.x * scale.x + shake.x, m_vPos.y * scale.y + shake.y, m_vPos.z);
    // The push/pop pair limits the placement to the mesh, the bursts and the pen picture.
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(place);
    const float alpha = GetAlpha();
    if (m_pGeom) {
        m_pGeom->SetAlpha(alpha);
        m_pGeom->Render(renderer);
    }
    m_Effects.GetBursts().Draw(renderer, 1.0f);
    DrawPointerPicture(renderer, alpha);
    renderer->PopWorldMatrix();
    return true;
}

void CGGameVectorCleaningLevelObject::PassResources(CGERenderer* renderer, int32_t kind,
                                                    EGameResourceStep step) {
    // The host handles the listed resources first. The pen picture is loaded on every step but
    // Free, and released only when freeing the managed kind.
    TGameResourceHost::PassResources(renderer, kind, step);
    if (step != EGameResourceStep::Free)
        LoadCursorTexture();
    else if (kind == kMiniGameManagedResources)
        ReleasePointerPicture();
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameVectorCleaningLevelObject)

void CGGameVectorCleaningLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // Field order here must match ReadGame exactly.
    WriteFixedGameHead(w, kRecordVersion);
    w.WriteFloat(m_fSndEffectDelay);
    w.WriteFloat(m_fPSEffectDelay);
    w.WriteString(m_strSndFilename);
    w.WriteFloat(m_fCompleteValue);
    w.WriteFloat(m_fPenRadius);
    w.WriteFloat(m_fPenAlphaValue);
    // State records omit the effect and the mesh; the mesh is written to the second stream by
    // WriteStateObject.
    if (!state) WriteGameEffect(w, m_pEffectPS);
    w.WriteVec3(m_vCursorHotPoint);
    w.WriteString(m_strCursorFilename);
    if (!state) WriteGameGeometry(w, m_pGeom, u"geometry");
    w.WriteInt32(m_blDone ? 1 : 0);
}

void CGGameVectorCleaningLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                               CGSndManager* sound, bool createResources) {
    // Old references are dropped before reading, so a failed read leaves no stale mesh or effect.
    ReleaseResources();
    ReadFixedGameHead(r);
    m_fSndEffectDelay = r.ReadFloat();
    m_fPSEffectDelay = r.ReadFloat();
    r.ReadString(m_strSndFilename);
    m_fCompleteValue = r.ReadFloat();
    m_fPenRadius = r.ReadFloat();
    m_fPenAlphaValue = r.ReadFloat();
    if (!state)
        m_pEffectPS = TRefPtr<CParticleSystem>::Adopt(ReadGameEffect(r, renderer, createResources, true));
    m_vCursorHotPoint = r.ReadVec3();
    r.ReadString(m_strCursorFilename);
    // The mesh is read only while the reader is still good.
    if (!state && r.Ok()) ReadGameGeometry(r, &m_pGeom, renderer, createResources, u"geometry");
    const bool done = r.ReadInt32() != 0;
    // On a bad read the resources are freed and the method returns before sounds, services or play
    // state are touched.
    if (!r.Ok()) {
        ReleaseResources();
        return;
    }
    if (sound) SetServices(renderer, sound);
    LoadSounds();
    // The state record's pictures follow in its second stream.
    if (!state) AfterRead(done);
    // Set after AfterRead so a state record, which skips AfterRead here, still restores the flag.
    m_blDone = done;
}

void CGGameVectorCleaningLevelObject::AfterRead(bool done) {
    // ResetGame loads the picture again, so on that branch it is loaded twice.
    LoadCursorTexture();
    if (done) {
        ShowSolved();
    } else {
        ResetGame();
    }
}

void CGGameVectorCleaningLevelObject::WriteStateObject(CGRecordWriter& s) {
    // The same name is used in ReadStateObject; the two must agree.
    WriteGameGeometry(s, m_pGeom, u"geometry");
}

void CGGameVectorCleaningLevelObject::ReadStateObject(CGRecordReader& s, CGERenderer* renderer, bool build) {
    ReadGameGeometry(s, &m_pGeom, renderer, build, u"geometry");
}

// ---- Properties ----

namespace {
using Game = CGGameVectorCleaningLevelObject;
} // namespace

// The cursor row's setter goes through SetCursorFilename so the picture reloads. The delay rows
// store the value and then run LoadCursorTexture.
constinit const CGParamRow CGGameVectorCleaningLevelObject::s_paramRows[] = {
    ParamSection(u"GameCleaning Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&Game::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect").Member<&Game::m_rcGame>(),
    WipeCompleteRow<&Game::LoadCursorTexture>(),
    WipeCurrentRow(),
    ParamRow(u"m_vCursorHotPoint", EPT_VEC3, u"Cursor HotPoint").Member<&Game::m_vCursorHotPoint>(),
    ParamRow(u"m_strCursorFilename", EPT_FILE_NAME, u"Cursor filename")
        .Member<&Game::m_strCursorFilename>()
        .Set([](CEditParams* self, const void* value) -> bool {
            static_cast<Game*>(self)->SetCursorFilename(*static_cast<const CGString*>(value));
            return true;
        }),
    GameGeometryRow<&Game::m_pGeom>(u"m_pGeom", u"Geometry"),
    ParamRow(u"m_fPSEffectDelay", EPT_FLOAT, u"PS Effect delay")
        .Member<&Game::m_fPSEffectDelay>()
        .Set(&minigame_rows::SetAndRun<&Game::m_fPSEffectDelay, &Game::LoadCursorTexture>),
    ParamRow(u"m_fSndEffectDelay", EPT_FLOAT, u"Sound Effect delay")
        .Member<&Game::m_fSndEffectDelay>()
        .Set(&minigame_rows::SetAndRun<&Game::m_fSndEffectDelay, &Game::LoadCursorTexture>),
    MiniGameSoundRow<&Game::m_strSndFilename>(u"m_strSndFilename", u"Effect sound"),
    ParamRow(u"m_fPenRadius", EPT_FLOAT, u"Pen radius").Member<&Game::m_fPenRadius>(),
    ParamRow(u"m_fPenAlphaValue", EPT_FLOAT, u"Pen alpha").Member<&Game::m_fPenAlphaValue>(),
    WipeEffectRow(),
    MiniGameCommandRow<&Game::ResetGame>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&Game::Complete>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__GameCleaning Level Object"),
};
// Chains to CGLevelObject's table as the parent table.
constinit const CGParamTable CGGameVectorCleaningLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
