/*
 * Holds a level: the root and templates frame trees, the active frame, targets, system commands
 * and variables, text hints, the ambient sound player and the logic VM, together with the
 * renderer, sound and GUI managers it calls. CreateFromFile opens a file for LoadFromFile, which
 * stores the managers and has ReadLevelData read the sections in a fixed, version-gated order.
 * ReadLevelData then sets up system variables, the VM, the active frame and command states.
 * WriteLevelDataToFile writes the version-12 layout in that same order.
 */
#include "engine/scene/level.h"

#include "engine/core/cg_file.h"
#include "engine/core/cg_math.h"
#include "engine/core/core_log.h"
#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/core/shipped_names.h"
#include "engine/core/str_loc_table.h"
#include "engine/events/event_array.h"
#include "engine/media/ambient_snd_player.h"
#include "engine/media/fx_snd_player.h"
#include "engine/media/snd_manager.h"
#include "engine/objects/child_index.h"
#include "engine/objects/level_object.h"
#include "engine/render/renderer.h"
#include "engine/scene/level_frame.h"
#include "engine/scene/logic_variable.h"
#include "engine/scene/logic_vm.h"
#include "engine/scene/scene_clients.h"
#include "engine/scene/scene_records.h"
#include "engine/scene/target_string.h"
#include "engine/scene/txt_help_array.h"
#include "platform/files/win_constants.h"

namespace DI20 {

namespace {

// Smallest target and system-command records, for the count checks.
constexpr uint32_t kMinTargetBytes = 16;
constexpr uint32_t kMinSysCommandBytes = 8;

// Names of the four system variables InitSystemVariables creates on every load; SetAdvancedMode
// writes the first one as well.
constexpr const char16_t* kSysVarAdvancedMode = u"SysVar_AdvancedMode";
constexpr const char16_t* kSysVarCompleteNotAllowed = u"SysVar_CompleteNotAllowed";
constexpr const char16_t* kSysVarDoUnblockStep = u"SysVar_DoUnblockStep";
constexpr const char16_t* kSysVarHOTestMode = u"SysVar_HOTestMode";

// False when the name is null or empty or the stored text has none, so an empty id never matches a
// target or command.
bool NameEquals(const CGString& own, const char16_t* name) {
    if (!name || !name[0] || !own.HasText()) return false;
    return own.Compare(name) == 0;
}

// A report result of -1 makes this false, and every caller then stops the load and returns false.
bool Progress(CGFile& file, LoadProgressCallback callback, void* data) {
    return ReportLoadProgress(file, callback, data) != -1;
}

// Reports units / total clamped to at most 1, or 0 when total is not positive; no callback means
// go on, and a callback result of -1 cancels the save. Example: 30 units of 25 reports 1.
bool SaveProgress(LoadProgressCallback callback, void* data, int32_t units, int32_t total) {
    if (!callback) return true;
    float f = total > 0 ? static_cast<float>(units) / static_cast<float>(total) : 0.0f;
    if (f > 1.0f) f = 1.0f;
    return callback(f, data) != -1;
}

} // namespace

// The level starts with an empty hint array, so m_pTextHints is set before any load.
CGLevel::CGLevel() {
    m_pTextHints = TRefPtr<CTxtHelpArray>::Adopt(new CTxtHelpArray);
}

// CleanUp does not touch the targets, so they are released here after it.
CGLevel::~CGLevel() {
    CleanUp();
    m_arrTargets.ReleaseAll();
    m_arrFadingFrames.ReleaseAll();
}

// ---- Creation and loading ----

CGLevel* CGLevel::CreateFromFile(const char16_t* fileName, IGUIManager3* gui, CGERenderer* renderer,
                                 CGSndManager* sound) {
    // The name is tried as given, then as its shipped name. The new level's one reference goes to
    // the caller through Detach, and the TRefPtr releases the level when the load fails.
    if (!fileName) return nullptr;
    CGDiskFile file(0);
    if (!file.Open(fileName, GENERIC_READ, true)) {
        const char16_t* shipped = GetShippedFileName(fileName);
        if (!shipped || !file.Open(shipped, GENERIC_READ, true)) return nullptr;
    }
    auto level = TRefPtr<CGLevel>::Adopt(new CGLevel());
    if (!level->LoadFromFile(gui, file, renderer, sound, nullptr, nullptr, nullptr)) return nullptr;
    return level.Detach();
}

// A missing renderer or a closed file is logged and fails before anything is stored. The client is
// held in m_pPendingClient only during the read, where ReadLevelData hands it to the VM, and is
// cleared afterwards.
bool CGLevel::LoadFromFile(IGUIManager3* gui, CGFile& file, CGERenderer* renderer, CGSndManager* sound,
                           IUserHandler* client, LoadProgressCallback callback, void* data) {
    if (!renderer || !file.IsOpen()) {
        CoreLogFailure(u"CGLevel::LoadFromFile", u"no renderer or file not open");
        return false;
    }
    SetGUIManager(gui);
    m_pRenderer.Reset(renderer);
    m_pSndManager.Reset(sound);
    m_pPendingClient = client;
    const bool ok = ReadLevelDataFromFile(file, callback, data);
    m_pPendingClient = nullptr;
    return ok;
}

bool CGLevel::ReadLevelDataFromFile(CGFile& file, LoadProgressCallback callback, void* data) {
    WriteLog(u"CGLevel::ReadLevelDataFromFile() started \n");
    LogIndent();
    const bool ok = ReadLevelData(file, callback, data);
    LogUnindent();
    if (ok) {
        WriteLog(u"CGLevel::ReadLevelDataFromFile() ended OK\n");
    } else {
        WriteLog(u"CGLevel::ReadLevelDataFromFile() failed\n");
    }
    return ok;
}

bool CGLevel::ReadLevelData(CGFile& file, LoadProgressCallback callback, void* data) {
    // The renderer enters its data folder first. An existing string table is reused; otherwise a
    // fresh one is made before targets are localised.
    if (m_pRenderer) m_pRenderer->EnterDataFolder();
    if (!m_pStringTable) m_pStringTable = TRefPtr<CStrLocTable>::Adopt(new CStrLocTable);

    CGRecordReader r(file, u"CGLevel::ReadLevelDataFromFile");
    // Later fields depend on this version: templates from 2, targets from 3, default hint from 4,
    // system commands from 5, text hints from 6, ambient player from 7, the commands flag from 8
    // and music from 11.
    const int32_t version = r.ReadVersion(12);
    if (r.Failed() || !Progress(file, callback, data)) return false;

    // The root and the templates frame: a presence word, then the record of a new frame handed to
    // place, then a progress step.
    const auto readFrame = [&](void (CGLevel::*place)(CGLevelFrame*)) {
        // The frame is placed, and so gets its level through SetLevel, before
        // ReadFrameDataFromFile runs; an absent frame still costs a progress step.
        if (r.ReadBool32()) {
            const auto frame = TRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
            (this->*place)(frame);
            if (!frame->ReadFrameDataFromFile(file, m_pRenderer, m_pSndManager, this, callback, data))
                return false;
        }
        return !r.Failed() && Progress(file, callback, data);
    };
    if (!readFrame(&CGLevel::SetRootFrame)) return false;
    if (version >= 2 && !readFrame(&CGLevel::SetTemplatesFrame)) return false;

    if (version >= 3) {
        const int32_t n = ReadListCount(r, kMinTargetBytes);
        if (r.Failed()) return false;
        // Capacity grows by n on top of what the array already holds, because the read targets are
        // appended.
        m_arrTargets.Reserve(m_arrTargets.GetCount() + static_cast<uint32_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            const auto target = TRefPtr<CGTargetString>::Adopt(new CGTargetString());
            if (!target->Load(file)) return false;
            target->SetText(GetLocString(target->GetId().GetText()));
            m_arrTargets.AppendRef(target);
        }
        if (!Progress(file, callback, data)) return false;
    }

    // A file before version 2, or one whose templates presence word is false, gets an empty frame
    // named Templates, so m_pTemplatesFrame is set from here on.
    if (!m_pTemplatesFrame) {
        const auto templates = TRefPtr<CGLevelFrame>::Adopt(new CGLevelFrame());
        templates->m_strName.Assign(u"Templates");
        SetTemplatesFrame(templates);
    }

    CGString activePath;
    if (r.ReadBool32()) r.ReadString(activePath);
    if (version >= 4) r.ReadString(m_strDefaultTextHint);
    if (r.Failed()) return false;
    if (version >= 5) {
        const int32_t n = ReadListCount(r, kMinSysCommandBytes);
        if (r.Failed()) return false;
        m_arrSysCommands.Reserve(m_arrSysCommands.GetCount() + static_cast<uint32_t>(n));
        for (int32_t i = 0; i < n; ++i) {
            const auto command = TRefPtr<CGSysCommand>::Adopt(new CGSysCommand());
            if (!command->Load(file)) return false;
            m_arrSysCommands.AppendRef(command);
        }
        if (!Progress(file, callback, data)) return false;
    }
    if (version >= 6 && r.ReadBool32()) {
        if (r.Failed()) return false;
        if (!m_pTextHints) m_pTextHints = TRefPtr<CTxtHelpArray>::Adopt(new CTxtHelpArray);
        if (!m_pTextHints->Load(file)) return false;
    }
    if (version >= 7 && r.ReadBool32()) {
        if (r.Failed()) return false;
        if (!m_pAmbientSndPlayer)
            m_pAmbientSndPlayer = TRefPtr<CGAmbientSndPlayer>::Adopt(new CGAmbientSndPlayer);
        if (!m_pAmbientSndPlayer->Load(file, m_pSndManager)) return false;
    }
    if (version >= 8) m_blSysCommandsEnabled = r.ReadBool8();
    // Only version 9 has this record; the player is loaded so that the reader passes its bytes,
    // then cleaned up and released.
    if (version == 9 && r.ReadBool32()) {
        if (r.Failed()) return false;
        // An effect player of old saved games: read past and dropped.
        const auto fx = TRefPtr<CGFXSndPlayer>::Adopt(new CGFXSndPlayer());
        const bool ok = fx->Load(file, m_pSndManager);
        fx->CleanUp();
        if (!ok) return false;
    }
    if (version >= 11) {
        r.ReadString(m_strMusicListName);
        // Music starts only when the name read cleanly, is not empty and a sound manager exists.
        if (r.Ok() && m_strMusicListName.HasText() && m_pSndManager)
            m_pSndManager->PlayMusic(m_strMusicListName.GetText());
    }
    if (r.Failed() || !Progress(file, callback, data)) return false;

    // Existing variables are reused by name, so on a reload they are reset to false rather than
    // duplicated.
    InitSystemVariables();

    // The VM exists only with a root frame. A reused VM is cleaned first, and it gets the client
    // and GUI presence before Init sees both trees.
    if (m_pRootFrame) {
        if (m_pLogicVM) {
            m_pLogicVM->CleanUp();
        } else {
            m_pLogicVM = TRefPtr<CGLogicVM>::Adopt(new CGLogicVM);
        }
        m_pLogicVM->SetClientHandler(m_pPendingClient);
        m_pLogicVM->SetGUIManagerPresent(m_pGUIManager != nullptr);
        m_pLogicVM->Init(m_pRootFrame, m_pTemplatesFrame);
    }

    // Setting the active frame after Init lets SetActiveFrameObject pass it to the VM; an unknown
    // or missing path falls back to the root.
    if (activePath.HasText()) SetActiveFrame(activePath.GetText());
    if (!m_pActiveFrame && m_pRootFrame) SetActiveFrameObject(m_pRootFrame);

    if (m_pRootFrame) {
        // The root is marked discovered and made the inventory frame on every load, whatever the
        // file held.
        m_pRootFrame->m_nFlags |= EGFrameFlags_Discovered;
        m_pRootFrame->m_nFrameType = EGFrameType_Inventory;
    }
    if (m_pAmbientSndPlayer) m_pAmbientSndPlayer->Start();
    // Ambient sound starts, and the GUI learns every command state, only when the whole read
    // succeeded.
    BroadcastSysCommandStates();
    return true;
}

bool CGLevel::WriteLevelDataToFile(CGFile& file, LoadProgressCallback callback, void* data) {
    CGRecordWriter w(file, u"CGLevel::WriteLevelDataToFile");
    if (w.Failed()) return false;
    int32_t total = 0;
    // The progress total is 4 units for each frame of both trees (counted only with a VM) plus 25
    // for the five 5-unit steps here. Example: a root of 10 frames and templates of 2 give 40 + 8
    // + 25 = 73.
    if (m_pLogicVM) {
        m_pLogicVM->PrepareForSave();
        if (m_pRootFrame) total += 4 * m_pRootFrame->CountFrames();
        if (m_pTemplatesFrame) total += 4 * m_pTemplatesFrame->CountFrames();
    }
    total += 25;
    int32_t units = 0;
    if (!SaveProgress(callback, data, units, total)) return false;

    // Always writes the version-12 layout, so the version-9 effect player is never written back.
    w.WriteInt32(12);
    // The root and the templates frame: a presence word and the frame's record, then a progress step.
    const auto writeFrame = [&](CGLevelFrame* frame) {
        w.WriteBool32(frame != nullptr);
        if (w.Failed()) return false;
        if (frame && !frame->WriteFrameDataToFile(file, callback, data, total, units)) return false;
        units += 5;
        return SaveProgress(callback, data, units, total);
    };
    // The root is written before the templates, matching the read order; a missing frame writes a
    // false presence word and still advances by 5 units.
    if (!writeFrame(m_pRootFrame.Get()) || !writeFrame(m_pTemplatesFrame.Get())) return false;

    WriteRecordList(w, file, m_arrTargets, u"target");
    units += 5;
    if (w.Failed() || !SaveProgress(callback, data, units, total)) return false;

    // The active frame is saved as its path with backslash separators, which the load resolves
    // from the root through SetActiveFrame.
    w.WriteBool32(m_pActiveFrame != nullptr);
    if (m_pActiveFrame) {
        CGString path;
        m_pActiveFrame->GetFullPath(path, u'\\');
        w.WriteString(path);
    }
    w.WriteString(m_strDefaultTextHint);
    WriteRecordList(w, file, m_arrSysCommands, u"system command");
    units += 5;
    if (w.Failed() || !SaveProgress(callback, data, units, total)) return false;

    w.WriteBool32(m_pTextHints != nullptr);
    // A failed hint or player save marks the writer failed, so the check after the music field
    // returns false.
    if (m_pTextHints && w.Ok() && !m_pTextHints->Save(file)) w.Fail(u"text hints");
    w.WriteBool32(m_pAmbientSndPlayer != nullptr);
    if (m_pAmbientSndPlayer && w.Ok() && !m_pAmbientSndPlayer->Save(file)) w.Fail(u"ambient player");
    w.WriteBool8(m_blSysCommandsEnabled);
    // Music is saved by list name only while it plays; an empty name starts nothing on load.
    CGString music;
    if (m_pSndManager && m_pSndManager->IsMusicPlaying()) music.Assign(m_pSndManager->GetMusicListName());
    w.WriteString(music);
    units += 5;
    if (w.Failed() || !SaveProgress(callback, data, units, total)) return false;
    return true;
}

void CGLevel::SetGUIManager(IGUIManager3* gui) {
    m_pGUIManager.Reset(gui);
    if (m_pLogicVM) m_pLogicVM->SetGUIManagerPresent(gui != nullptr);
}

// Tear-down order: the ambient player is dropped, and the VM is cleaned and released, before any
// frame is cleaned. Fading frames are cleaned without the callback and the two trees with it; the
// managers are released last. Targets stay.
void CGLevel::CleanUp(void (*callback)(void* data), void* data) {
    WriteLog(u"CGLevel::CleanUp(%s) started \n", m_strName.GetText());
    LogIndent();
    m_pAmbientSndPlayer = nullptr;
    if (m_pLogicVM) m_pLogicVM->CleanUp();
    m_pLogicVM = nullptr;
    m_pActiveFrame = nullptr;
    for (uint32_t i = 0; i < m_arrFadingFrames.GetCount(); ++i)
        m_arrFadingFrames.GetAt(i)->CleanUp(nullptr, nullptr);
    m_arrFadingFrames.ReleaseAll();
    if (m_pRootFrame) m_pRootFrame->CleanUp(callback, data);
    m_pRootFrame = nullptr;
    if (m_pTemplatesFrame) m_pTemplatesFrame->CleanUp(callback, data);
    m_pTemplatesFrame = nullptr;
    m_arrSysVariables.ReleaseAll();
    for (uint32_t i = 0; i < m_arrSysCommands.GetCount(); ++i)
        m_arrSysCommands.GetAt(i)->CleanUp();
    m_arrSysCommands.ReleaseAll();
    m_pTextHints = nullptr;
    m_pStringTable = nullptr;
    m_pRenderer = nullptr;
    m_pSndManager = nullptr;
    m_pGUIManager = nullptr;
    m_strName.Free();
    LogUnindent();
    WriteLog(u"CGLevel::CleanUp() ended \n");
}

// ---- Frames ----

CGLevelFrame* CGLevel::GetRootFrame() {
    // The caller takes over the returned reference, as with the active and templates frames below;
    // null when none is set.
    return m_pRootFrame.NewRef();
}

CGLevelFrame* CGLevel::GetActiveFrame() {
    return m_pActiveFrame.NewRef();
}

CGLevelFrame* CGLevel::GetTemplatesFrame() {
    return m_pTemplatesFrame.NewRef();
}

// A null path, no root or an unknown path returns false and leaves the active frame as it was. The
// found frame is adopted, so its reference is released here.
bool CGLevel::SetActiveFrame(const char16_t* path) {
    if (!path || !m_pRootFrame) return false;
    const auto frame = TRefPtr<CGLevelFrame>::Adopt(m_pRootFrame->FindFrameByPath(path));
    if (!frame) return false;
    SetActiveFrameObject(frame);
    return true;
}

void CGLevel::SetActiveFrameObject(CGLevelFrame* frame) {
    // The frame is told it is activated before it becomes active. A local reference keeps the VM
    // alive through SetCurrentFrame even if that call replaces m_pLogicVM.
    if (frame) frame->OnActivated();
    m_pActiveFrame.Reset(frame);
    if (m_pLogicVM) {
        const TRefPtr<CGLogicVM> vm(m_pLogicVM);
        vm->SetCurrentFrame(frame);
    }
}

CGLevelFrame* CGLevel::FindFrame(const char16_t* path) {
    return m_pRootFrame ? m_pRootFrame->FindFrameByPath(path) : nullptr;
}

void CGLevel::SetRootFrame(CGLevelFrame* frame) {
    m_pRootFrame.Reset(frame);
    if (frame) frame->SetLevel(this);
}

void CGLevel::SetTemplatesFrame(CGLevelFrame* frame) {
    m_pTemplatesFrame.Reset(frame);
    if (frame) frame->SetLevel(this);
}

// ---- Tree walks ----

void CGLevel::Pause() {
    if (m_pRootFrame) m_pRootFrame->PauseObjects();
    if (m_pAmbientSndPlayer) m_pAmbientSndPlayer->Pause();
}

void CGLevel::Resume() {
    if (m_pRootFrame) m_pRootFrame->ResumeObjects();
    if (m_pAmbientSndPlayer) m_pAmbientSndPlayer->Resume();
}

void CGLevel::StartObjects() {
    if (m_pRootFrame) m_pRootFrame->StartObjects();
}

void CGLevel::RefreshTexts() {
    if (m_pRootFrame) m_pRootFrame->RefreshTexts();
    for (uint32_t i = 0; i < m_arrTargets.GetCount(); ++i) {
        CGTargetString* t = m_arrTargets.GetAt(i);
        t->SetText(GetLocString(t->GetId().GetText()));
    }
}

void CGLevel::OnCreateResources(CGERenderer* renderer, int32_t kind) {
    if (m_pRootFrame) m_pRootFrame->OnCreateResources(renderer, kind);
    if (m_pTemplatesFrame) m_pTemplatesFrame->OnCreateResources(renderer, kind);
    // After both trees recreate their resources, the active frame is asked to load if demanded.
    if (m_pActiveFrame) m_pActiveFrame->LoadIfDemanded();
}

void CGLevel::OnReleaseResources(CGERenderer* renderer, int32_t kind) {
    if (m_pRootFrame) m_pRootFrame->OnReleaseResources(renderer, kind);
    if (m_pTemplatesFrame) m_pTemplatesFrame->OnReleaseResources(renderer, kind);
}

// ---- Passed to the VM ----

CGLogicVM* CGLevel::GetLogicVM() {
    return m_pLogicVM.NewRef();
}

bool CGLevel::SetClientHandler(IUserHandler* client) {
    // False without a VM; before a load creates one, a client can reach the VM only through
    // LoadFromFile.
    if (!m_pLogicVM) return false;
    m_pLogicVM->SetClientHandler(client);
    return true;
}

void CGLevel::SetInventoryInputFromGUI(bool on) {
    if (m_pLogicVM) m_pLogicVM->SetInventoryInputFromGUI(on);
}

void CGLevel::SetAdvancedMode(bool on) {
    if (m_pLogicVM) m_pLogicVM->SetAdvancedMode(on);
    // The system variable is written with lock, so it stays constant after the change.
    SetSystemVariable(kSysVarAdvancedMode, on, true);
}

bool CGLevel::SendChanelDataToGUI(CGChanelData* packet, const char16_t* address) {
    return m_pGUIManager && m_pGUIManager->OnChanelData(packet, address);
}

// ---- Text and resource look-ups ----

const char16_t* CGLevel::FindLocString(const char16_t* key) {
    // The level's string table wins; otherwise the GUI's answer is returned, or null when there is
    // no GUI.
    if (!key) return nullptr;
    if (m_pStringTable) {
        const char16_t* s = m_pStringTable->GetString(key);
        if (s) return s;
    }
    return m_pGUIManager ? m_pGUIManager->FindLocString(key) : nullptr;
}

const char16_t* CGLevel::GetLocString(const char16_t* key) {
    if (!key) return nullptr;
    if (m_pStringTable) {
        const char16_t* s = m_pStringTable->GetString(key);
        if (s) return s;
    }
    // Unlike FindLocString, the key itself comes back when there is no GUI manager.
    return m_pGUIManager ? m_pGUIManager->GetLocString(key) : key;
}

int32_t CGLevel::GetLocInt(const char16_t* key) {
    if (!key) return 0;
    int32_t v = 0;
    if (m_pStringTable && m_pStringTable->TryGetInt(key, &v)) return v;
    return m_pGUIManager ? m_pGUIManager->GetLocInt(key) : 0;
}

CGImgFontR* CGLevel::GetFont(const char16_t* name) {
    return m_pGUIManager ? m_pGUIManager->GetFont(name) : nullptr;
}

void CGLevel::SetMouseCursor(const char16_t* name) {
    if (m_pRenderer) m_pRenderer->SetMouseCursor(name);
}

void CGLevel::SetMouseCursorStr(const CGString& name) {
    if (m_pRenderer) m_pRenderer->SetMouseCursorStr(name);
}

bool CGLevel::GetMousePos(CGVec2& out) {
    // out is zeroed first, so a false result leaves (0, 0).
    out = CGVec2{};
    return m_pRenderer && m_pRenderer->GetMousePos(&out);
}

CGSndManager* CGLevel::GetSoundManager() {
    return m_pSndManager.NewRef();
}

void CGLevel::SetAmbientSndPlayer(CGAmbientSndPlayer* player) {
    // Setting the current player again does nothing; otherwise the old player stops before the new
    // one, if any, starts.
    if (player == m_pAmbientSndPlayer) return;
    if (m_pAmbientSndPlayer) m_pAmbientSndPlayer->Stop();
    m_pAmbientSndPlayer.Reset(player);
    if (m_pAmbientSndPlayer) m_pAmbientSndPlayer->Start();
}

void CGLevel::SetLogicVM(CGLogicVM* vm) {
    m_pLogicVM.Reset(vm);
}

void CGLevel::SetRenderer(CGERenderer* renderer) {
    m_pRenderer.Reset(renderer);
}

void CGLevel::SetSoundManager(CGSndManager* sound) {
    m_pSndManager.Reset(sound);
}

void CGLevel::SetTextHints(CTxtHelpArray* hints) {
    m_pTextHints.Reset(hints);
}

bool CGLevel::StartFrameFadeOut(CGLevelFrame* frame) {
    // The level holds the frame in the fading list until CleanUp; if the append fails, no fade
    // starts.
    if (!frame || !m_arrFadingFrames.AppendRef(frame)) return false;
    frame->StartFadeOut(frame->m_fFadeOutAlphaSpeed);
    return true;
}

// ---- System variables ----

bool CGLevel::SetSystemVariable(const char16_t* name, bool value, bool lock) {
    // A missing variable is created and appended. With lock, LVF_Constant is lifted for the write
    // and set again, so the variable ends constant; without lock, SetValue runs with the flags
    // untouched.
    if (!name || !name[0]) return false;
    auto v = TRefPtr<CGBasicLogicVariable>::Adopt(FindSystemVariable(name));
    if (!v) {
        v = TRefPtr<CGBasicLogicVariable>::Adopt(new CGLogicVariable());
        v->SetName(name);
        m_arrSysVariables.AppendRef(v);
    }
    if (lock) {
        v->SetFlags(v->GetFlags() & ~LVF_Constant);
        v->SetValue(value);
        v->SetFlags(v->GetFlags() | LVF_Constant);
    } else {
        v->SetValue(value);
    }
    return true;
}

CGBasicLogicVariable* CGLevel::FindSystemVariable(const char16_t* name) {
    return NewRef(PeekSystemVariable(name));
}

CGBasicLogicVariable* CGLevel::PeekSystemVariable(const char16_t* name) const {
    if (!name || !name[0]) return nullptr;
    // The index is brought up to date before each look-up, since SetSystemVariable may have
    // appended variables.
    UpdateVariableIndex(m_idxSysVariables, m_arrSysVariables);
    return PeekPreparedSystemVariable(CGHashedName(name));
}

void CGLevel::PrepareLookups() {
    UpdateVariableIndex(m_idxSysVariables, m_arrSysVariables);
}

CGBasicLogicVariable* CGLevel::PeekSystemVariableAt(int32_t i) const {
    return m_arrSysVariables.GetAt(static_cast<uint32_t>(i));
}

bool CGLevel::GetSystemVariableValue(const char16_t* name) {
    const auto v = TRefPtr<CGBasicLogicVariable>::Adopt(FindSystemVariable(name));
    return v && v->GetValue();
}

void CGLevel::InitSystemVariables() {
    // Advanced mode and complete-not-allowed are locked constant; the other two stay writable.
    SetSystemVariable(kSysVarAdvancedMode, false, true);
    SetSystemVariable(kSysVarCompleteNotAllowed, false, true);
    SetSystemVariable(kSysVarDoUnblockStep, false, false);
    SetSystemVariable(kSysVarHOTestMode, false, false);
}

bool CGLevel::SetRootLogicVariable(const char16_t* name, bool value) {
    if (!m_pRootFrame) return false;
    // The search goes through the root frame's FindLogicVariable; false when it finds none.
    const auto v = TRefPtr<CGBasicLogicVariable>::Adopt(m_pRootFrame->FindLogicVariable(name));
    if (!v) return false;
    v->SetValue(value);
    return true;
}

// ---- System commands ----

CGSysCommand* CGLevel::FindSysCommand(const char16_t* id) {
    for (uint32_t i = 0; i < m_arrSysCommands.GetCount(); ++i) {
        // Returns the first command whose id matches, with a reference for the caller; a null or
        // empty id never matches.
        if (NameEquals(m_arrSysCommands.GetAt(i)->GetCmdID(), id)) return m_arrSysCommands.GetRefAt(i);
    }
    return nullptr;
}

bool CGLevel::SetSysCommand(CGSysCommand* command) {
    if (!command) return false;
    // Any command with that id is deleted first, which tells the GUI it is disabled. A clone is
    // stored, so the caller keeps its own command, and then the GUI hears the clone's state.
    DeleteSysCommand(command->GetCmdID().GetText());
    const auto clone = TRefPtr<CGSysCommand>::Adopt(command->Clone());
    if (!clone) return false;
    m_arrSysCommands.AppendRef(clone);
    if (m_pGUIManager) {
        if (clone->GetCmdFlags() & kSysCmdFlagDisabled) {
            m_pGUIManager->OnSysCommandDisabled(clone->GetCmdID().GetText());
        } else {
            m_pGUIManager->OnSysCommandEnabled(clone->GetCmdID().GetText());
        }
    }
    return true;
}

bool CGLevel::AddSysCommandEvents(CGSysCommand* command) {
    if (!command) return false;
    const auto existing = TRefPtr<CGSysCommand>::Adopt(FindSysCommand(command->GetCmdID().GetText()));
    // With no command of that id this acts as SetSysCommand. Otherwise the new command's events
    // are cloned onto the existing one, and a missing events array on either side gives false.
    if (!existing) return SetSysCommand(command);
    if (!existing->GetEventsArray() || !command->GetEventsArray()) return false;
    existing->GetEventsArray()->AppendClones(command->GetEventsArray());
    return true;
}

bool CGLevel::DeleteSysCommand(const char16_t* id) {
    if (!id || !id[0]) return false;
    // Only the first match is removed, after its CleanUp, and the GUI is told that id is disabled.
    for (uint32_t i = 0; i < m_arrSysCommands.GetCount(); ++i) {
        CGSysCommand* c = m_arrSysCommands.GetAt(i);
        if (!NameEquals(c->GetCmdID(), id)) continue;
        c->CleanUp();
        m_arrSysCommands.RemoveRefAt(i);
        if (m_pGUIManager) m_pGUIManager->OnSysCommandDisabled(id);
        return true;
    }
    return false;
}

bool CGLevel::BroadcastSysCommandStates() {
    if (!m_pGUIManager) return false;
    for (uint32_t i = 0; i < m_arrSysCommands.GetCount(); ++i) {
        CGSysCommand* c = m_arrSysCommands.GetAt(i);
        if (c->GetCmdFlags() & kSysCmdFlagDisabled) {
            m_pGUIManager->OnSysCommandDisabled(c->GetCmdID().GetText());
        } else {
            m_pGUIManager->OnSysCommandEnabled(c->GetCmdID().GetText());
        }
    }
    // Help, skip and back are reported disabled when the level has no such command, so each of the
    // three gets a report either way.
    for (const char16_t* id : {kSysCmdBtnHelp, kSysCmdBtnSkip, kSysCmdBtnBack}) {
        const auto c = TRefPtr<CGSysCommand>::Adopt(FindSysCommand(id));
        if (!c) m_pGUIManager->OnSysCommandDisabled(id);
    }
    return true;
}

// ---- Text hints ----

const char16_t* CGLevel::GetCurrentTextHint() {
    const char16_t* text = m_pTextHints ? m_pTextHints->GetCurrentText() : nullptr;
    return text ? text : m_strDefaultTextHint.GetText();
}

void CGLevel::SetDefaultTextHint(const char16_t* key) {
    const char16_t* text = GetLocString(key);
    m_strDefaultTextHint.Assign(text ? text : u"");
}

bool CGLevel::DeleteTextHint(const char16_t* key) {
    return m_pTextHints && m_pTextHints->Remove(key);
}

bool CGLevel::MoveTextHintToTop(const CGString& key) {
    if (!m_pTextHints || !key.HasText()) return false;
    CTxtHelpEntry* e = m_pTextHints->FindByKey(key.GetText());
    // The entry takes an id one below the array's smallest, with wrap-around; for example,
    // smallest 5 gives 4. The result is true even when the key is not found.
    if (e) e->nId = AddWrap32(m_pTextHints->GetSmallestId(), -1);
    return true;
}

bool CGLevel::MoveTextHintsToTop(const CGStringArray& keys) {
    if (!m_pTextHints) return false;
    // Keys are visited last to first, and each one found takes an id below the smallest at that
    // moment, so the first key is handled last.
    for (int32_t i = static_cast<int32_t>(keys.GetCount()) - 1; i >= 0; --i) {
        const CGString* key = keys.GetAt(static_cast<uint32_t>(i));
        CTxtHelpEntry* e = key ? m_pTextHints->FindByKey(key->GetText()) : nullptr;
        if (e) e->nId = AddWrap32(m_pTextHints->GetSmallestId(), -1);
    }
    return true;
}

// ---- Targets ----

int32_t CGLevel::GetTargetCount() {
    return static_cast<int32_t>(m_arrTargets.GetCount());
}

CGTargetString* CGLevel::GetTarget(int32_t index) {
    return m_arrTargets.GetRefAt(static_cast<uint32_t>(index));
}

bool CGLevel::AddTarget(CGTargetString* target, bool ageOthers) {
    if (!target) return false;
    // The new target gets state 3 and age 0 and goes to the front; with ageOthers, every existing
    // target's age rises by one first.
    target->SetState(3);
    target->SetAge(0);
    if (ageOthers) {
        for (uint32_t i = 0; i < m_arrTargets.GetCount(); ++i) {
            CGTargetString* t = m_arrTargets.GetAt(i);
            t->SetAge(AddWrap32(t->GetAge(), 1));
        }
    }
    return m_arrTargets.InsertAt(0, target);
}

bool CGLevel::RemoveTargetAt(int32_t index) {
    // An invalid index changes nothing, the ages included.
    if (index < 0 || static_cast<uint32_t>(index) >= m_arrTargets.GetCount()) return false;
    // When the front target's age is above 0, every target, the removed one included, ages by one
    // before the removal.
    if (m_arrTargets.GetAt(0)->GetAge() > 0) {
        for (uint32_t i = 0; i < m_arrTargets.GetCount(); ++i) {
            CGTargetString* t = m_arrTargets.GetAt(i);
            t->SetAge(AddWrap32(t->GetAge(), 1));
        }
    }
    return m_arrTargets.RemoveRefAt(static_cast<uint32_t>(index));
}

bool CGLevel::RemoveTarget(CGTargetString* target) {
    const int32_t i = IndexOfTarget(target);
    return i >= 0 && RemoveTargetAt(i);
}

int32_t CGLevel::IndexOfTarget(CGTargetString* target) {
    return IndexOfRef(m_arrTargets, target);
}

CGTargetString* CGLevel::FindTarget(const char16_t* id) {
    // Returns the first target whose id matches, with a reference for the caller.
    for (uint32_t i = 0; i < m_arrTargets.GetCount(); ++i) {
        if (NameEquals(m_arrTargets.GetAt(i)->GetId(), id)) return m_arrTargets.GetRefAt(i);
    }
    return nullptr;
}

} // namespace DI20
