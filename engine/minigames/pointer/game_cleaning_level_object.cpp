// The picture wiped clean through a mask.
#include "engine/minigames/pointer/game_cleaning_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/param_rows.h"
#include "engine/core/record_io.h"
#include "engine/effects/particle_system.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/class_record_names.h"
#include "engine/minigames/common/minigame_particles.h"
#include "engine/minigames/common/minigame_pen.h"
#include "engine/minigames/common/object_scale_matrix.h"
#include "engine/render/er_materials.h"
#include "engine/render/exp_material.h"
#include "engine/render/img32.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace DI20 {

namespace {

// Version 7 is the newest layout ReadGame understands; older ones skip the fields they lack.
constexpr int32_t kRecordVersion = 7;
// The square wiped without a pen image.
constexpr int32_t kPlainPen = 48;

// The picture's own size of a loaded texture (the padded size times the part it covers).
bool PictureSize(CGERTexture* texture, int32_t& width, int32_t& height) {
    // The texture may be padded; the UV scale is the part holding the picture, rounded: a 1024
    // wide texture with UV 0.78125 gives 800.
    D3DSURFACE_DESC desc{};
    if (!texture || !texture->GetLevelDesc(&desc)) return false;
    const CGVec2 uv = texture->GetUVScale();
    width = TruncToInt32(static_cast<float>(desc.Width) * uv.x + 0.5f);
    height = TruncToInt32(static_cast<float>(desc.Height) * uv.y + 0.5f);
    return true;
}

void WriteMaterial(CGRecordWriter& w, CGERMaskMaterial* material) {
    // A flag first, so ReadMaterial knows whether a material follows.
    w.WriteBool32(material != nullptr);
    // Nothing is saved once the writer has failed; a missing file or a failed save fails the
    // writer.
    if (material && w.Ok() && (!w.GetFile() || !material->Save(w.GetFile()))) w.Fail(u"material");
}

// A present material must read and be a mask material.
CGERMaskMaterial* ReadMaterial(CGRecordReader& r, CGERenderer* renderer) {
    // An absent material is no failure; a writer that already failed gives null too.
    if (!r.ReadBool32() || !r.Ok()) return nullptr;
    auto material =
        TRefPtr<CGERMaterial>::Adopt(r.GetFile() ? ReadERMaterial(r.GetFile(), renderer) : nullptr);
    if (!material || material->GetKind() != EGEM_GERMaskMaterial) {
        r.Fail(u"material");
        return nullptr;
    }
    // Detached so the caller adopts the single reference.
    return static_cast<CGERMaskMaterial*>(material.Detach());
}

} // namespace

CGGameCleaningLevelObject::CGGameCleaningLevelObject() : CGWipeGameLevelObject(u"game_cleaning_") {
    // Restart resets the counters; resources are made only once a renderer is known, in
    // PrepareResources.
    m_nCLSID = kClassID;
    Restart();
}

CGGameCleaningLevelObject::~CGGameCleaningLevelObject() {
    ReleaseAll();
}

void CGGameCleaningLevelObject::ReleaseAll() {
    ReleaseWipeResources();
    // The texture copy, material, mask image and pen are released together, so PrepareResources
    // rebuilds all of them next time.
    m_pMaskCopy = nullptr;
    m_pMaterial = nullptr;
    m_pMask = nullptr;
    m_pPen = nullptr;
}

void CGGameCleaningLevelObject::CleanUp() {
    ReleaseAll();
    CGWipeGameLevelObject::CleanUp();
}

void CGGameCleaningLevelObject::SetMaterial(CGERMaskMaterial* material) {
    m_pMaterial.Reset(material);
}

void CGGameCleaningLevelObject::SetPictureName(bool pen, const CGString& name) {
    if (pen) {
        m_strPenFilename.Assign(name);
        // The old pen image is dropped so PrepareResources loads the newly named one.
        m_pPen = nullptr;
    } else {
        m_strCursorFilename.Assign(name);
        ReleasePointerPicture();
    }
    PrepareResources();
}

// ---- Resources ----

void CGGameCleaningLevelObject::PrepareResources() {
    CGERenderer* renderer = m_pRenderer;
    // Without a renderer nothing is made; each later call retries.
    if (!renderer) return;
    if (!m_pMaterial) {
        const auto desc = TRefPtr<CGExpMaterial>::Adopt(CreateExpMaterial(EGEMC_Mask));
        // A mask material is made only when none was read or set, and kept only if its kind really
        // is a mask material.
        auto made = TRefPtr<CGERMaterial>::Adopt(desc ? CreateERMaterial(desc, renderer, true) : nullptr);
        if (made && made->GetKind() == EGEM_GERMaskMaterial)
            m_pMaterial = TRefPtr<CGERMaskMaterial>::Adopt(static_cast<CGERMaskMaterial*>(made.Detach()));
    }
    if (!m_pMask) m_pMask = TRefPtr<CGImg8>::Adopt(new CGImg8());
    if (!m_pPen && m_strPenFilename.HasText()) {
        renderer->EnterDataFolder();
        m_pPen = TRefPtr<CGImg8>::Adopt(renderer->LoadImg8FromFile(m_strPenFilename.GetText()));
    }
    LoadPointerPicture();
    if (!m_pMaterial) return;
    int32_t width = 0, height = 0;
    // The game rect is the picture's size centred on the origin: an 800 by 600 picture gives
    // -400..400 by -300..300.
    if (CGERTexture* bottom = m_pMaterial->GetBottomTexture(); PictureSize(bottom, width, height)) {
        m_vBottomUV = bottom->GetUVScale();
        m_rcGame.SetFromCenter(CGVec2{}, static_cast<float>(width) / 2.0f, static_cast<float>(height) / 2.0f,
                               0.0f);
        // The mask image is remade and cleared to 0 only when the picture's size changes, so
        // wiping done so far survives a call with the same size.
        if (m_pMask->GetWidth() != width || m_pMask->GetHeight() != height) {
            m_pMask->Create(width, height);
            m_pMask->FillRect(nullptr, 0, nullptr);
        }
    }
    CGERTexture* maskTexture = m_pMaterial->GetMaskTexture();
    D3DSURFACE_DESC mask{};
    if (!maskTexture || !maskTexture->GetLevelDesc(&mask)) return;
    D3DSURFACE_DESC copy{};
    // The system-memory copy must match the mask texture's size; a mismatched or unreadable copy
    // is dropped and remade.
    if (m_pMaskCopy &&
        (!m_pMaskCopy->GetLevelDesc(&copy) || copy.Width != mask.Width || copy.Height != mask.Height))
        m_pMaskCopy = nullptr;
    if (!m_pMaskCopy) {
        m_pMaskCopy = TRefPtr<CGERTexture>::Adopt(
            renderer->CreateDynamicTexture(static_cast<int32_t>(mask.Width),
                                           static_cast<int32_t>(mask.Height), D3DFMT_A8, D3DPOOL_SYSTEMMEM));
        // A new copy is filled from the whole mask image at once.
        CopyWholeMask();
    }
}

void CGGameCleaningLevelObject::CopyWholeMask() {
    if (m_pRenderer && m_pMask && m_pMaskCopy)
        m_pRenderer->UpdateTextureFromImg8(m_pMask, nullptr, m_pMaskCopy, nullptr);
}

void CGGameCleaningLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CGLevelObject::PrecacheResources(renderer, sound);
    if (m_pEffectPS) m_pEffectPS->CreateResources();
    m_Effects.GetBursts().CreateResources();
    PrepareResources();
    // The mask image is pushed into the mask texture so the picture shows the wiping done so far.
    if (m_pRenderer && m_pMask && m_pMaterial && m_pMaterial->GetMaskTexture())
        m_pRenderer->UpdateTextureFromImg8(m_pMask, nullptr, m_pMaterial->GetMaskTexture(), nullptr);
    CopyWholeMask();
}

void CGGameCleaningLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnRecreateResources(renderer, kind);
    if (m_pEffectPS) m_pEffectPS->OnRecreateResources(kind);
    m_Effects.GetBursts().OnRecreateResources(kind);
    // The pointer picture is reloaded only for the managed kind, matching OnFreeResources.
    if (kind == kMiniGameManagedResources) LoadPointerPicture();
    if (m_pMaterial) {
        m_pMaterial->OnCreateResources(kind);
        // The recreated mask texture is filled again from the mask image, so progress survives
        // losing the device.
        if (m_pRenderer && m_pMask && m_pMaterial->GetMaskTexture())
            m_pRenderer->UpdateTextureFromImg8(m_pMask, nullptr, m_pMaterial->GetMaskTexture(), nullptr);
    }
    PrepareResources();
    CopyWholeMask();
}

void CGGameCleaningLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnFreeResources(renderer, kind);
    if (m_pEffectPS) m_pEffectPS->OnFreeResources(kind);
    m_Effects.GetBursts().OnFreeResources(kind);
    if (m_pMaterial) m_pMaterial->OnReleaseResources(kind);
    if (kind == kMiniGameManagedResources) ReleasePointerPicture();
    // The copy is always dropped; PrepareResources makes it again at the mask texture's size.
    m_pMaskCopy = nullptr;
}

// ---- Play ----

void CGGameCleaningLevelObject::Restart() {
    m_Effects.Reset();
    m_fCurValue = 0.0f;
    m_blDone = false;
    m_blPointerShown = false;
    PrepareResources();
    if (!m_pMaterial || !m_pRenderer) return;
    // A fallback material can't show the mask, so the game completes at once.
    if (m_pMaterial->GetFallback()) {
        Complete(true);
        return;
    }
    // Texture, image and copy are all cleared to 0, the unwiped state.
    if (CGERTexture* maskTexture = m_pMaterial->GetMaskTexture()) m_pRenderer->FillTexture(maskTexture, 0);
    m_pMask->FillRect(nullptr, 0, nullptr);
    CopyWholeMask();
}

void CGGameCleaningLevelObject::Complete(bool raiseFlags) {
    if (m_pMaterial && m_pRenderer) {
        // Every mask value goes to full (0xFFFFFFFF in the texture, 255 in the image): the whole
        // picture shows as wiped.
        if (CGERTexture* maskTexture = m_pMaterial->GetMaskTexture())
            m_pRenderer->FillTexture(maskTexture, 0xFFFFFFFFu);
        if (m_pMask) m_pMask->FillRect(nullptr, 255, nullptr);
        CopyWholeMask();
    }
    m_fCurValue = 1.0f;
    // Loading a completed record passes false, so the completion flags are raised only in play.
    if (raiseFlags) CompleteGame();
    m_blDone = true;
}

bool CGGameCleaningLevelObject::Wipe(float x, float y) {
    // Written as a negation so a NaN value also stops wiping; the call answers false once the game
    // is complete.
    if (!(m_fCurValue < m_fCompleteValue)) return false;
    // The level point in the game's frame; the rect is centred, so lx 0 on an 800 wide picture
    // maps to pixel 400 below.
    const float lx = x - m_vPos.x, ly = y - m_vPos.y;
    // A point that is no number reaches no pixel.
    const int32_t px = TruncToInt32(lx - m_rcGame.left), py = TruncToInt32(ly - m_rcGame.top);
    float wiped = 0.0f;
    CGERTexture* maskTexture = m_pMaterial ? m_pMaterial->GetMaskTexture() : nullptr;
    const bool valid = px != INT32_MIN && py != INT32_MIN;
    // A mask or pen of no size leaves the stroke to its timers.
    const bool sized = m_pMask && m_pMask->GetWidth() > 0 && m_pMask->GetHeight() > 0 &&
                       (!m_pPen || (m_pPen->GetWidth() > 0 && m_pPen->GetHeight() > 0));
    if (maskTexture && m_pRenderer && sized && valid) {
        CGImgRect changed;
        bool touched = false;
        if (m_pPen) {
            // The pen image is centred on the point; the mask answers how much was wiped.
            wiped = m_pMask->AddBrush(px - m_pPen->GetWidth() / 2, py - m_pPen->GetHeight() / 2, m_pPen,
                                      &changed);
            touched = changed.width > 0 && changed.height > 0;
        } else {
            // Without a pen a 48-pixel square centred on the point is filled, and each stroke
            // counts a fixed 0.1 for pacing the effects.
            const CGImgRect square{px - kPlainPen / 2, py - kPlainPen / 2, kPlainPen, kPlainPen};
            touched = m_pMask->FillRect(&square, 255, &changed);
            wiped = 0.1f;
        }
        // Both textures are marked used even when nothing changed.
        maskTexture->MarkUsed(m_pRenderer);
        if (m_pMaskCopy) m_pMaskCopy->MarkUsed(m_pRenderer);
        if (touched) {
            // Only the changed area is marked dirty on the device texture and copied from the
            // image into the copy, then the copy is uploaded into the mask texture.
            if (IDirect3DTexture9* device = maskTexture->GetD3DTexture()) {
                const RECT dirty{changed.x, changed.y, changed.x + changed.width, changed.y + changed.height};
                device->AddDirtyRect(&dirty);
            }
            if (m_pMaskCopy) m_pRenderer->UpdateTextureFromImg8(m_pMask, &changed, m_pMaskCopy, &changed);
        }
        if (m_pMaskCopy) m_pRenderer->UpdateTexture(maskTexture, m_pMaskCopy);
    }
    // Effects are paced for every stroke while the game runs, even one that reached no pixel.
    PaceEffects(lx, ly, wiped);
    return true;
}

void CGGameCleaningLevelObject::CheckProgress() {
    // Progress is the mask's coverage; the game completes once it reaches m_fCompleteValue.
    if (m_pMask) m_fCurValue = m_pMask->GetCoverage();
    if (m_fCompleteValue <= m_fCurValue) Complete(true);
}

bool CGGameCleaningLevelObject::Render(CGERenderer* renderer) {
    if (!renderer) return false;
    // The game's place (with the vibration), scaled by the object's scale about it.
    PushGameMatrix(renderer);
    MultiplyObjectScale(renderer, *this);
    const float alpha = GetAlpha();
    // The UV scale limits drawing to the picture's part of a padded texture, over the centred game
    // rect.
    if (m_pMaterial)
        renderer->DrawRectWithMaterial(m_pMaterial, m_rcGame, MultiplyColorAlpha(0xFFFFFFFFu, alpha), 0.0f,
                                       0.0f, m_vBottomUV.x, m_vBottomUV.y);
    m_Effects.GetBursts().Draw(renderer, 1.0f);
    DrawPointerPicture(renderer, alpha);
    // One pop matches PushGameMatrix; the object scale was multiplied onto that same matrix.
    renderer->PopWorldMatrix();
    return true;
}

// ---- Records ----

DI20_MINI_GAME_RECORD_NAMES(CGGameCleaningLevelObject)

bool CGGameCleaningLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t) {
    // The material and effect are always built while reading.
    return CGMiniGameLevelObject::Load(file, renderer, sound, 1);
}

void CGGameCleaningLevelObject::WriteGame(CGRecordWriter& w, bool state) {
    // Field order must match ReadGame; the effect and material go only to the object record, the
    // state record gets the material through WriteStateObject.
    WriteGameHead(w, state, kRecordVersion);
    w.WriteFloat(m_fSndEffectDelay);
    w.WriteFloat(m_fPSEffectDelay);
    w.WriteString(m_strSndFilename);
    w.WriteString(m_strPenFilename);
    w.WriteFloat(m_fCompleteValue);
    if (!state) {
        WriteGameEffect(w, m_pEffectPS);
        WriteMaterial(w, m_pMaterial);
    }
    w.WriteVec3(m_vCursorHotPoint);
    w.WriteString(m_strCursorFilename);
    w.WriteInt32(m_blDone ? 1 : 0);
}

void CGGameCleaningLevelObject::ReadGame(CGRecordReader& r, bool state, CGERenderer* renderer,
                                         CGSndManager* sound, bool createResources) {
    // Everything is released first; a failed read below releases again, so no half-read material
    // is kept.
    ReleaseAll();
    const int32_t version = ReadGameHead(r, state, kRecordVersion);
    if (version >= 7) m_fSndEffectDelay = r.ReadFloat();
    m_fPSEffectDelay = r.ReadFloat();
    r.ReadString(m_strSndFilename);
    if (version >= 2) r.ReadString(m_strPenFilename);
    if (version >= 3) m_fCompleteValue = r.ReadFloat();
    if (!state) {
        m_pEffectPS = TRefPtr<CParticleSystem>::Adopt(ReadGameEffect(r, renderer, createResources, true));
        // The material is read only after the effect read went well.
        if (r.Ok()) m_pMaterial = TRefPtr<CGERMaskMaterial>::Adopt(ReadMaterial(r, renderer));
    }
    if (version >= 4) {
        m_vCursorHotPoint = r.ReadVec3();
        r.ReadString(m_strCursorFilename);
    }
    // Records before version 5 count as not completed.
    const bool completed = version >= 5 && r.ReadInt32() != 0;
    if (!r.Ok()) {
        ReleaseAll();
        return;
    }
    if (sound) SetServices(renderer, sound);
    LoadSounds();
    m_blDone = completed;
    // State reads skip this step; their material arrives later in ReadStateObject.
    if (!state) AfterRead(completed);
}

void CGGameCleaningLevelObject::AfterRead(bool completed) {
    // Resources first, so the mask texture and image exist before being filled.
    PrepareResources();
    if (completed) {
        // A completed record shows the whole picture without raising the completion flags again.
        Complete(false);
    } else {
        Restart();
    }
}

void CGGameCleaningLevelObject::WriteStateObject(CGRecordWriter& s) {
    WriteMaterial(s, m_pMaterial);
}

void CGGameCleaningLevelObject::ReadStateObject(CGRecordReader& s, CGERenderer* renderer, bool) {
    m_pMaterial = TRefPtr<CGERMaskMaterial>::Adopt(ReadMaterial(s, renderer));
}

// ---- Properties ----

namespace {
using Game = CGGameCleaningLevelObject;
} // namespace

constinit const CGParamRow CGGameCleaningLevelObject::s_paramRows[] = {
    ParamSection(u"GameCleaning Level Object"),
    ParamRow(u"m_vPos", EPT_VEC3, u"Position").Member<&Game::m_vPos>(),
    ParamRow(u"m_rcGame", EPT_RECT, u"Game Rect (Read Only)").Member<&Game::m_rcGame>().ReadOnly(),
    WipeCompleteRow<&Game::PrepareResources>(),
    WipeCurrentRow(),
    ParamRow(u"m_vCursorHotPoint", EPT_VEC3, u"Cursor HotPoint").Member<&Game::m_vCursorHotPoint>(),
    ParamRow(u"m_strCursorFilename", EPT_FILE_NAME, u"Cursor filename")
        .Member<&Game::m_strCursorFilename>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // Routed through SetPictureName so the pointer picture is reloaded right away.
            static_cast<Game*>(self)->SetPictureName(false, *static_cast<const CGString*>(value));
            return true;
        }),
    ParamRow(u"m_pMaterial", EPT_OBJECT, u"Material")
        .Get([](CEditParams* self, void* out) {
            *static_cast<CEditParams**>(out) = static_cast<Game*>(self)->PeekMaterial();
        })
        .ReadOnly(),
    ParamRow(u"m_fPSEffectDelay", EPT_FLOAT, u"PS Effect delay")
        .Member<&Game::m_fPSEffectDelay>()
        .Set(&minigame_rows::SetAndRun<&Game::m_fPSEffectDelay, &Game::PrepareResources>),
    ParamRow(u"m_fSndEffectDelay", EPT_FLOAT, u"Sound Effect delay")
        .Member<&Game::m_fSndEffectDelay>()
        .Set(&minigame_rows::SetAndRun<&Game::m_fSndEffectDelay, &Game::PrepareResources>),
    MiniGameSoundRow<&Game::m_strSndFilename>(u"m_strSndFilename", u"Effect sound"),
    ParamRow(u"m_strPenFilename", EPT_FILE_NAME, u"Pen image")
        .Member<&Game::m_strPenFilename>()
        .Set([](CEditParams* self, const void* value) -> bool {
            // Routed through SetPictureName so the new pen is loaded right away.
            static_cast<Game*>(self)->SetPictureName(true, *static_cast<const CGString*>(value));
            return true;
        }),
    WipeEffectRow(),
    MiniGameCommandRow<&Game::Restart>(u"m_btnInit", u"Init Game"),
    MiniGameCommandRow<&Game::Skip>(u"m_btnSkip", u"Skip"),
    ParamSectionEnd(u"__GameCleaning Level Object"),
};
// Rows chain to the level object's table, so its rows show too.
constinit const CGParamTable CGGameCleaningLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
