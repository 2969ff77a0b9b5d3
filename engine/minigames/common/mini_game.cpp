// The mini-game family's common base.
#include "engine/minigames/common/mini_game.h"

#include "engine/core/cg_file.h"
#include "engine/core/name_index.h"
#include "engine/core/param_rows.h"
#include "engine/core/random.h"
#include "engine/events/event_array.h"
#include "engine/events/event_kinds.h"
#include "engine/events/scene_api.h"
#include "engine/media/bass_sound.h"
#include "engine/media/snd_manager.h"
#include "engine/minigames/common/minigame_effect_sound.h"
#include "engine/minigames/common/minigame_rect_hit.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace DI20 {

bool ExecEventsAsStored(CGLevelObject* sender, CGEventArray* events) {
    // The answer is false with no sender, no frame or no logic VM. A null events array still
    // answers true once the VM is found.
    if (!sender || !sender->PeekFrame()) return false;
    TRefPtr<IGLogicVM> vm = TRefPtr<IGLogicVM>::Adopt(sender->GetLogicVM());
    if (!vm) return false;
    if (events) events->SendEvents(vm.Get(), sender->PeekFrame());
    return true;
}

CGMiniGameLevelObject::CGMiniGameLevelObject(const char16_t* idPrefix) {
    m_strID.Assign(idPrefix);
}

CGMiniGameLevelObject::~CGMiniGameLevelObject() {
    ReleaseServices();
}

void CGMiniGameLevelObject::SetID(const char16_t* id) {
    // The ID is emptied and appended to rather than assigned, and NoteNameChange runs once the
    // text holds the new ID.
    m_strID.Empty();
    m_strID.Append(id);
    NoteNameChange();
}

void CGMiniGameLevelObject::GetWorldPos(CGVec3& out) {
    WorldPosOf(m_vPos, out);
}

bool CGMiniGameLevelObject::HitTest(float x, float y, float* depth) {
    float hit = 0.0f;
    if (!HitTestRectAt(m_rcGame, m_vPos, x, y, &hit)) return false;
    // The depth is the rect test's own value when m_blHitDepthAddsRect is set, else m_vPos.z. A
    // null depth is skipped.
    if (depth) *depth = m_blHitDepthAddsRect ? hit : m_vPos.z;
    return true;
}

bool CGMiniGameLevelObject::HitTestOwnBounds(float x, float y, float* depth) {
    return HitBoundsAtDepth(*this, false, x, y, m_vPos.z, depth);
}

bool CGMiniGameLevelObject::GetBoundingRect(CGRect* out, bool world) {
    return GetRectBoundsAt(this, m_rcGame, m_vPos, world, out);
}

void CGMiniGameLevelObject::ReleaseServices() {
    // Only the references are dropped. Both CleanUp and the destructor call this, and a second run
    // just sets null again.
    m_pRenderer = nullptr;
    m_pSndManager = nullptr;
}

void CGMiniGameLevelObject::CleanUp() {
    // The textures are released before the renderer reference is dropped, and the base clean-up
    // runs last.
    ReleaseTextures();
    ReleaseServices();
    CGLevelObject::CleanUp();
}

void CGMiniGameLevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    CGLevelObject::SetServices(renderer, sound);
    m_pRenderer.Reset(renderer);
    m_pSndManager.Reset(sound);
}

// ---- Completion and commands ----

uint32_t CGMiniGameLevelObject::CompleteGame() {
    // The result holds only the done bits this call newly set. A nonzero result therefore marks a
    // first completion, and a second call on an unchanged object answers 0.
    const uint32_t before = m_nFlags;
    ChangeFlags(kMiniGameDoneFlags, 0);
    return m_nFlags & ~before & kMiniGameDoneFlags;
}

void CGMiniGameLevelObject::ClearCompletion() {
    ChangeFlags(0, kMiniGameDoneFlags);
}

bool CGMiniGameLevelObject::OnCommand(int32_t command) {
    // Only the skip command is handled, and any other command answers false.
    if (command != kMiniGameCmdDoSkip) return false;
    Skip();
    return true;
}

bool CGMiniGameLevelObject::OnCommandString(const CGString& command) {
    if (command.Compare(u"skip_btn") != 0) return false;
    Skip();
    return true;
}

bool CGMiniGameLevelObject::HandleEvent(CGEvent* event) {
    if (!event) return false;
    // A command may complete the game and so run rules that drop the object from its level.
    TRefPtr<CGMiniGameLevelObject> hold(this);
    // Both command kinds are marked processed and answer true even when OnCommand or
    // OnCommandString ignored them. Every other event goes to the base unmarked.
    if (event->GetEventID() == EGLEID_CmdEvent) {
        OnCommand(static_cast<CGCmdEvent*>(event)->m_nCmdID);
    } else if (event->GetEventID() == EGLEID_CmdStringEvent) {
        OnCommandString(static_cast<CGCmdStringEvent*>(event)->m_strCmdID);
    } else {
        return CGLevelObject::HandleEvent(event);
    }
    event->SetProcessed(true);
    return true;
}

// ---- Media ----

CGVec2 CGMiniGameLevelObject::VibrationOffset() {
    CGVec2 offset;
    // The offset stays as constructed unless m_fVibroTime is positive. Each axis is
    // RandomValue()/16384 - 1, so 8192 gives -0.5.
    if (m_fVibroTime > 0.0f) {
        offset.x = static_cast<float>(RandomValue()) / 16384.0f - 1.0f;
        offset.y = static_cast<float>(RandomValue()) / 16384.0f - 1.0f;
    }
    return offset;
}

CGERTexture* CGMiniGameLevelObject::LoadGameTexture(const CGString& name) {
    // No renderer or no name gives null. Otherwise the data folder is entered before the A8R8G8B8
    // load into the managed pool.
    if (!m_pRenderer || !name.HasText()) return nullptr;
    m_pRenderer->EnterDataFolder();
    return m_pRenderer->LoadTexture(D3DFMT_A8R8G8B8, name.GetText(), nullptr, true, 1, 1, D3DPOOL_MANAGED);
}

void CGMiniGameLevelObject::ReadTextureSize(CGERTexture* texture, float& width, float& height) {
    D3DSURFACE_DESC desc{};
    // width and height keep their incoming values when there is no texture or its description
    // cannot be read.
    if (!texture || !texture->GetLevelDesc(&desc)) return;
    width = static_cast<float>(desc.Width);
    height = static_cast<float>(desc.Height);
}

bool CGMiniGameLevelObject::LoadGameSound(TRefPtr<CGBassSound>& slot, const CGString& name) {
    // The old sound is stopped and dropped first, so a failed load leaves the slot null and
    // answers false.
    ReleaseGameSound(slot);
    slot = TRefPtr<CGBassSound>::Adopt(GetEffectSound(m_pSndManager, name));
    return slot != nullptr;
}

void CGMiniGameLevelObject::ReleaseGameSound(TRefPtr<CGBassSound>& slot) {
    if (slot && slot->IsPlaying()) slot->StopNow();
    slot = nullptr;
}

void CGMiniGameLevelObject::PlayGameSound(CGBassSound* sound) {
    if (sound) sound->Play(false);
}

void CGMiniGameLevelObject::PrecacheResources(CGERenderer* renderer, CGSndManager* sound) {
    CGLevelObject::PrecacheResources(renderer, sound);
    CreateResources();
}

void CGMiniGameLevelObject::OnRecreateResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnRecreateResources(renderer, kind);
    // Only kMiniGameManagedResources rebuilds through CreateResources, and the textures are freed
    // only for that same kind.
    if (kind == kMiniGameManagedResources) CreateResources();
}

void CGMiniGameLevelObject::OnFreeResources(CGERenderer* renderer, int32_t kind) {
    CGLevelObject::OnFreeResources(renderer, kind);
    if (kind == kMiniGameManagedResources) ReleaseTextures();
}

void CGMiniGameLevelObject::CleanUpKeepingFlags() {
    // The family's CleanUp is called by name, so overrides do not run, and both flag words are
    // then restored.
    const uint32_t flags = m_nFlags, available = m_nAvailableFlags;
    CGMiniGameLevelObject::CleanUp();
    m_nFlags = flags;
    m_nAvailableFlags = available;
}

void CGMiniGameLevelObject::PushPositionMatrix(CGERenderer* renderer, float left, float top) {
    // The world matrix is pushed for the caller to pop. For example, m_vPos (100, 50) with left
    // -20 places x at 80, and z stays m_vPos.z.
    CGMatrix place;
    place.SetTranslation(m_vPos.x + left, m_vPos.y + top, m_vPos.z);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(place);
}

void CGMiniGameLevelObject::PushGameMatrix(CGERenderer* renderer, float left, float top) {
    // This works like PushPositionMatrix, with VibrationOffset added to x and y.
    const CGVec2 shake = VibrationOffset();
    CGMatrix place;
    place.SetTranslation(m_vPos.x + left + shake.x, m_vPos.y + top + shake.y, m_vPos.z);
    renderer->PushWorldMatrix();
    renderer->MultiplyWorldMatrix(place);
}

// ---- Records ----

void CGMiniGameLevelObject::WriteVersion(CGRecordWriter& w, bool state, int32_t newest) {
    w.WriteInt32(state ? 1 : newest);
}

int32_t CGMiniGameLevelObject::ReadVersion(CGRecordReader& r, bool state, int32_t newest) {
    // A state record's version word is discarded and newest is answered, so a state record always
    // reads as the newest layout.
    if (state) {
        r.ReadInt32();
        return newest;
    }
    return r.ReadVersion(newest);
}

void CGMiniGameLevelObject::WriteGameHead(CGRecordWriter& w, bool state, int32_t newest) {
    WriteVersion(w, state, newest);
    w.WriteString(m_strID);
    w.WriteVec3(m_vPos);
}

int32_t CGMiniGameLevelObject::ReadGameHead(CGRecordReader& r, bool state, int32_t newest) {
    const int32_t version = ReadVersion(r, state, newest);
    r.ReadString(m_strID);
    m_vPos = r.ReadVec3();
    return version;
}

void CGMiniGameLevelObject::WriteFixedGameHead(CGRecordWriter& w, int32_t version) {
    // Unlike WriteGameHead, the given version is written for either record kind, and the game rect
    // follows the position.
    w.WriteInt32(version);
    w.WriteString(m_strID);
    w.WriteVec3(m_vPos);
    w.WriteRect(m_rcGame);
}

void CGMiniGameLevelObject::ReadFixedGameHead(CGRecordReader& r) {
    r.ReadInt32();
    r.ReadString(m_strID);
    m_vPos = r.ReadVec3();
    m_rcGame = r.ReadRect();
}

bool CGMiniGameLevelObject::Save(CGFile& file) {
    // The base record comes first, then the game's level record, and the answer is the writer's
    // state.
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, RecordNames().szSave);
    WriteGame(w, false);
    return w.Ok();
}

bool CGMiniGameLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, RecordNames().szLoad);
    ReadGame(r, false, renderer, sound, flag != 0);
    return r.Ok();
}

bool CGMiniGameLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, RecordNames().szSaveState);
    WriteGame(w, true);
    // Here the open second stream gets only version word 1, and CGGeometryGameLevelObject appends
    // its geometries after it. A failure there fails the main writer.
    if (second && second->IsOpen()) {
        CGRecordWriter s(*second, RecordNames().szSaveState);
        s.WriteInt32(1);
        if (!s.Ok()) w.Fail(u"second stream");
    }
    return w.Ok();
}

bool CGMiniGameLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                      CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, RecordNames().szLoadState);
    const bool haveSecond = second && second->IsOpen();
    // The second stream's version word is read before ReadGame, and a failure there fails the main
    // reader.
    if (haveSecond) {
        CGRecordReader s(*second, RecordNames().szLoadState);
        s.ReadInt32();
        if (!s.Ok()) r.Fail(u"second stream");
    }
    // Building needs both a nonzero flag and an open second stream.
    ReadGame(r, true, renderer, sound, flag != 0 && haveSecond);
    return r.Ok();
}

// ---- Properties ----

bool CGMiniGameLevelObject::SetParam(const char16_t* name, const CEditParamValue& value) {
    const CGParamTable* table = GetParamTable();
    const CGParamRow* row = nullptr;
    // The game's own rows: every table from the game's up to (not including) the base's.
    for (const CGParamTable* t = table; t && t != &CGLevelObject::s_paramTable && !row; t = t->pBase) {
        for (int32_t i = 0; i < t->nCount; ++i) {
            if (ParamNamesEqual(t->pRows[i].szName, name)) {
                row = &t->pRows[i];
                break;
            }
        }
    }
    if (row && row->nType == EPT_COMMAND) {
        // A command button runs whatever the value.
        return row->pfnSet && row->pfnSet(this, nullptr);
    }
    const bool integerForm =
        row && value.m_nType == EPT_INT && (row->nType == EPT_ENUM || row->nType == EPT_FLAGS);
    if (!row || (value.m_nType != row->nType && !integerForm)) return CGLevelObject::SetParam(name, value);
    return WriteParamRow(this, *row, value);
}

bool CGMiniGameLevelObject::GetParam(const char16_t* name, CEditParamValue& value) {
    const CGParamRow* row = FindParamRow(GetParamTable(), name);
    // A command row always reads as the bool true, and any other row is answered by the base.
    if (row && row->nType == EPT_COMMAND) {
        value.m_blValue = true;
        value.m_nType = EPT_BOOL;
        return true;
    }
    return CGLevelObject::GetParam(name, value);
}

// ---- The editor's element arrays ----

bool FindMiniGameArray(const std::vector<SMiniGameArray>& arrays, const char16_t* name, SMiniGameArray& out) {
    // The first array whose name matches is copied into out, and out is untouched when the answer
    // is false.
    for (const SMiniGameArray& a : arrays) {
        if (ParamNamesEqual(name, a.szName)) {
            out = a;
            return true;
        }
    }
    return false;
}

} // namespace DI20
