/*
 * Implements the shared player state: the manager link, counted only when it is not the owner, and
 * the palette's pause, stop and clean-up. Loading is two-step. CheckPalette tries the palette
 * record on a scratch palette and remembers where it starts. Once the caller's whole record proves
 * good, LoadCheckedPalette seeks back, loads it for real and returns to the end.
 */
#include "engine/media/snd_player_base.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/media/snd_manager.h"
#include "engine/media/sound_palette.h"

namespace DI20 {

CGSndPlayerBase::CGSndPlayerBase() : m_pSndPalette(TRefPtr<CGSoundPalette>::Adopt(new CGSoundPalette)) {}

CGSndPlayerBase::~CGSndPlayerBase() {
    if (m_pSndPalette) {
        m_pSndPalette->CleanUp();
        m_pSndPalette.Reset();
    }
    DropManager();
}

void CGSndPlayerBase::DropManager() {
    CGSndManager* old = m_pManager;
    // The link is cleared before Release, so the player holds no stale pointer whatever Release
    // does.
    const bool counted = m_blManagerCounted;
    m_pManager = nullptr;
    m_blManagerCounted = false;
    if (old && counted) old->Release();
}

void CGSndPlayerBase::SetManager(CGSndManager* manager) {
    // Example: BindOwner(m) sets the owner to m, so SetManager(m) takes no reference and the
    // palette gets null; any other non-null manager is counted and handed to the palette.
    const bool counted = manager && manager != m_pOwner;
    // The new reference is taken before the old one is dropped, so setting the same counted
    // manager again cannot free it in between.
    if (counted) manager->AddRef();
    DropManager();
    m_pManager = manager;
    m_blManagerCounted = counted;
    if (m_pSndPalette) m_pSndPalette->SetManager(counted ? manager : nullptr);
}

void CGSndPlayerBase::BindOwner(CGSndManager* owner) {
    DropManager();
    m_pOwner = owner;
    SetManager(owner);
}

void CGSndPlayerBase::Pause() {
    m_blActive = false;
    if (m_pSndPalette) m_pSndPalette->PauseAll();
}

void CGSndPlayerBase::Resume() {
    m_blActive = true;
    if (m_pSndPalette) m_pSndPalette->ResumeAll();
}

void CGSndPlayerBase::StopPalette() {
    m_blActive = false;
    if (m_pSndPalette) m_pSndPalette->Stop(nullptr);
}

void CGSndPlayerBase::CleanUpPlayer() {
    m_blActive = true;
    if (m_pSndPalette) m_pSndPalette->CleanUp();
    DropManager();
}

void CGSndPlayerBase::SavePalette(CGRecordWriter& writer, CGFile& file) {
    writer.WriteBool32(m_pSndPalette != nullptr);
    if (m_pSndPalette && writer.Ok() && !m_pSndPalette->Save(file)) writer.Fail(u"palette");
}

void CGSndPlayerBase::CheckPalette(CGRecordReader& reader, CGFile& file, bool& outPresent,
                                   uint32_t& outPalettePos) {
    outPresent = reader.ReadBool32();
    // Taken after the presence word, this is where the palette record begins.
    outPalettePos = file.Tell();
    if (!outPresent || !reader.Ok()) return;
    const auto scratch = TRefPtr<CGSoundPalette>::Adopt(new CGSoundPalette);
    if (!scratch->Load(file, nullptr)) reader.Fail(u"palette");
    // The scratch palette is cleaned up whether or not it loaded, and released when it goes out of
    // scope.
    scratch->CleanUp();
}

bool CGSndPlayerBase::EnsurePalette() {
    if (!m_pSndPalette) m_pSndPalette = TRefPtr<CGSoundPalette>::Adopt(new CGSoundPalette);
    return true;
}

void CGSndPlayerBase::LoadCheckedPalette(CGFile& file, CGSndManager* manager, uint32_t palettePos,
                                         uint32_t endPos) {
    if (!EnsurePalette()) return;
    file.Seek(static_cast<int32_t>(palettePos), SEEK_ORIGIN_BEGIN);
    m_pSndPalette->Load(file, manager);
    file.Seek(static_cast<int32_t>(endPos), SEEK_ORIGIN_BEGIN);
}

} // namespace DI20
