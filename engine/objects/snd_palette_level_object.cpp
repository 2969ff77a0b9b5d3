// The sound-palette level object.
#include "engine/objects/snd_palette_level_object.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"
#include "engine/events/event_kinds.h"
#include "engine/media/sound_palette.h"
#include "engine/objects/second_stream_header.h"

namespace DI20 {

namespace {

// Version word written first in both records. ReadFields skips it.
constexpr int32_t kSndPaletteVersion = 1;

} // namespace

bool HandlePaletteSoundEvent(CGSoundPalette* palette, bool music, CGEvent* event) {
    // The event ID is checked before the static_cast, so only sound events are cast.
    if (!palette || !event || event->GetEventID() != EGLEID_SoundEvent) return false;
    auto* sound = static_cast<CGSoundEvent*>(event);
    // An empty sound ID becomes null. A play command without an ID does nothing but is still
    // marked processed.
    const char16_t* id = sound->m_strSoundID.HasText() ? sound->m_strSoundID.GetText() : nullptr;
    // A reference to the palette is held for as long as the calls below run.
    TRefPtr<CGSoundPalette> hold(palette);
    if (sound->m_nCmdID == GSound_Cmd_Play) {
        if (id) {
            // A music palette uses PlaySolo and any other palette uses Play.
            if (music)
                palette->PlaySolo(id);
            else
                palette->Play(id);
        }
    } else if (sound->m_nCmdID == GSound_Cmd_Stop) {
        palette->Stop(id);
    } else {
        return false;
    }
    event->SetProcessed(true);
    return true;
}

void ReadPaletteRecord(CGRecordReader& r, CGFile& file, TRefPtr<CGSoundPalette>& palette,
                       CGSndManager* sound) {
    // A false presence word, or a reader that has already failed, leaves the palette as it was.
    // The palette reads its own record straight from the file. A failure there fails the reader,
    // so later reads stop.
    if (!r.ReadBool32() || !r.Ok()) return;
    if (!palette) palette = TRefPtr<CGSoundPalette>::Adopt(new CGSoundPalette);
    palette->CleanUp();
    if (!palette->Load(file, sound)) r.Fail(u"sound palette");
}

void WritePaletteRecord(CGRecordWriter& w, CGFile& file, CGSoundPalette* palette) {
    // The presence word comes first; a null palette writes nothing after it.
    w.WriteBool32(palette != nullptr);
    if (palette && w.Ok() && !palette->Save(file)) w.Fail(u"sound palette");
}

// The palette exists from construction, so events and the editor row have one until CleanUp or
// destruction.
CGSndPaletteLevelObject::CGSndPaletteLevelObject()
    : m_pSndPalette(TRefPtr<CGSoundPalette>::Adopt(new CGSoundPalette)) {
    m_nCLSID = EGLevObjCLSID_SndPalette;
    m_strID.Assign(u"sndpalette_");
    m_nFlags = EGLevObjFlags_Enable;
    m_nAvailableFlags = EGLevObjFlags_Enable;
    m_nInventoryCategory = EGLevObjInventoryCategory_NoArrangeableItems;
}

CGSndPaletteLevelObject::~CGSndPaletteLevelObject() {
    ReleasePalette();
}

void CGSndPaletteLevelObject::ReleasePalette() {
    // The palette is cleared before the reference goes. Afterwards, events, Pause and Resume find
    // no palette and do nothing.
    if (m_pSndPalette) m_pSndPalette->CleanUp();
    m_pSndPalette = nullptr;
}

void CGSndPaletteLevelObject::CleanUp() {
    ReleasePalette();
    CGLevelObject::CleanUp();
}

void CGSndPaletteLevelObject::SetServices(CGERenderer* renderer, CGSndManager* sound) {
    (void)renderer;
    if (m_pSndPalette) m_pSndPalette->SetManager(sound);
}

void CGSndPaletteLevelObject::Pause() {
    if (m_pSndPalette) m_pSndPalette->PauseAll();
}

void CGSndPaletteLevelObject::Resume() {
    if (m_pSndPalette) m_pSndPalette->ResumeAll();
}

bool CGSndPaletteLevelObject::HandleEvent(CGEvent* event) {
    // A sound event never reaches the base, even when the palette does not handle it.
    if (event && event->GetEventID() == EGLEID_SoundEvent) {
        // Without a palette, or for another command, the event is left to others.
        return HandlePaletteSoundEvent(m_pSndPalette, m_blMusicContent, event);
    }
    return CGLevelObject::HandleEvent(event);
}

// ---- Records ----

void CGSndPaletteLevelObject::WriteFields(CGRecordWriter& w, CGFile& file) {
    w.WriteInt32(kSndPaletteVersion);
    w.WriteString(m_strID);
    w.WriteBool8(m_blMusicContent);
    WritePaletteRecord(w, file, m_pSndPalette);
}

void CGSndPaletteLevelObject::ReadFields(CGRecordReader& r, CGFile& file, CGSndManager* sound) {
    r.ReadInt32(); // version
    r.ReadString(m_strID);
    // Called as soon as the new ID is read.
    NoteNameChange();
    m_blMusicContent = r.ReadBool8();
    ReadPaletteRecord(r, file, m_pSndPalette, sound);
    // The manager is passed on only after a read that succeeded.
    if (r.Ok() && m_pSndPalette) m_pSndPalette->SetManager(sound);
}

bool CGSndPaletteLevelObject::Save(CGFile& file) {
    if (!CGLevelObject::Save(file)) return false;
    CGRecordWriter w(file, u"CGSndPaletteLevelObject::Save");
    WriteFields(w, file);
    return w.Ok();
}

bool CGSndPaletteLevelObject::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::Load(file, renderer, sound, flag)) return false;
    CGRecordReader r(file, u"CGSndPaletteLevelObject::Load");
    ReadFields(r, file, sound);
    return r.Ok();
}

bool CGSndPaletteLevelObject::SaveState(CGFile* main, CGFile* second) {
    if (!CGLevelObject::SaveState(main, second)) return false;
    CGRecordWriter w(*main, u"CGSndPaletteLevelObject::SaveState");
    // State records also carry the palette in the main file; the second stream gets only a header.
    WriteFields(w, *main);
    WriteSecondHeader(w, second, u"CGSndPaletteLevelObject::SaveState", {kSndPaletteVersion});
    return w.Ok();
}

bool CGSndPaletteLevelObject::LoadState(CGFile* main, CGFile* second, CGERenderer* renderer,
                                        CGSndManager* sound, int32_t flag) {
    if (!CGLevelObject::LoadState(main, second, renderer, sound, flag)) return false;
    CGRecordReader r(*main, u"CGSndPaletteLevelObject::LoadState");
    ReadFields(r, *main, sound);
    SkipSecondHeader(r, second, u"CGSndPaletteLevelObject::LoadState", 1);
    return r.Ok();
}

// ---- Properties ----

const CGParamTable* CGSndPaletteLevelObject::GetParamTable() {
    return &s_paramTable;
}

constinit const CGParamRow CGSndPaletteLevelObject::s_paramRows[] = {
    ParamSection(u"SndPalette Level Object"),
    ParamRow(u"m_blMusicContent", EPT_BOOL, u"Music").Member<&CGSndPaletteLevelObject::m_blMusicContent>(),
    ParamRow(u"m_pSndPalette", EPT_OBJECT, u"Snd Palette").ReadOnly().Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<CGSndPaletteLevelObject*>(self)->PeekPalette();
    }),
    ParamSectionEnd(u"__SndPaletteLevelObject"),
};
constinit const CGParamTable CGSndPaletteLevelObject::s_paramTable =
    ParamTable(s_paramRows, &CGLevelObject::s_paramTable);

} // namespace DI20
