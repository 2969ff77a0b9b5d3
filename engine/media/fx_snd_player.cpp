/*
 * Plays effect descriptions from the palette by identifier, and creates one with kFxFlags in the
 * caller's group the first time an identifier is played. Delayed plays are heap records in
 * m_arrDelayed; Update counts them down and plays each one whose time runs out. Save and Load keep
 * only a version and the active byte.
 */
#include "engine/media/fx_snd_player.h"

#include "engine/core/cg_file.h"
#include "engine/core/record_io.h"
#include "engine/media/sound_cpi.h"
#include "engine/media/sound_palette.h"

namespace DI20 {

namespace {

// "Static Sound" and "PlayMulti": a sample, restarted when played again while playing.
constexpr uint32_t kFxFlags = SND_FLAG_STATIC | SND_FLAG_MULTI;

} // namespace

// Exposes only the palette to the editor, as an object row read through its getter.
constinit const CGParamRow CGFXSndPlayer::s_paramRows[] = {
    ParamSection(u"CGFXSndPlayer"),
    ParamRow(u"m_pSndPalette", EPT_OBJECT, u"Snd Palette").Get([](CEditParams* self, void* out) {
        *static_cast<CEditParams**>(out) = static_cast<CGFXSndPlayer*>(self)->m_pSndPalette;
    }),
    ParamSectionEnd(u"__CGFXSndPlayer"),
};
constinit const CGParamTable CGFXSndPlayer::s_paramTable = ParamTable(s_paramRows, nullptr);

CGFXSndPlayer::CGFXSndPlayer() {
    m_arrDelayed.SetGrowStep(8);
}

CGFXSndPlayer::~CGFXSndPlayer() {
    CleanUp();
    m_arrDelayed.DeleteAll();
}

bool CGFXSndPlayer::PlayNow(const char16_t* id, int32_t group) {
    if (!m_pSndPalette || !id) return false;
    auto description = TRefPtr<CGSoundCPI>::Adopt(m_pSndPalette->FindById(id));
    if (!description) {
        // The identifier serves as both the description's id and its file name; a later play in
        // another group reuses this description and its first group.
        description = TRefPtr<CGSoundCPI>::Adopt(CreateSoundCPI(m_pManager, id, id, group, kFxFlags));
        if (!description) return false;
        m_pSndPalette->Add(description);
    }
    description->Play();
    return true;
}

bool CGFXSndPlayer::PlayDelayed(int32_t group, const char16_t* id, float delay) {
    if (!id) return false;
    // Written as !(delay > 0) so that zero, negative and NaN delays all play at once instead of
    // waiting in the queue.
    if (!(delay > 0.0f)) return PlayNow(id, group);
    auto* record = new SDelayedSnd;
    record->strID.Assign(id);
    record->nGroup = group;
    record->fDelay = delay;
    // A record the array could not take is deleted here, so a failed add leaves nothing behind.
    if (!m_arrDelayed.AddPointer(record)) {
        delete record;
        return false;
    }
    return true;
}

void CGFXSndPlayer::Update(float dt) {
    // Walks from the last record to the first, so DeleteAt(i) only shifts records already visited;
    // with 3 records, i runs 2, 1, 0.
    for (uint32_t i = m_arrDelayed.GetCount(); i-- > 0;) {
        SDelayedSnd* record = m_arrDelayed.GetAt(i);
        if (!record) continue;
        record->fDelay -= dt;
        // Any time left over below zero is dropped. With fDelay 0.3 and dt 0.5, the record plays
        // in this update.
        if (record->fDelay <= 0.0f) {
            PlayNow(record->strID.GetText(), record->nGroup);
            m_arrDelayed.DeleteAt(i);
        }
    }
}

bool CGFXSndPlayer::Stop(const char16_t* id) {
    return m_pSndPalette ? m_pSndPalette->Stop(id) : false;
}

bool CGFXSndPlayer::IsPlaying(const char16_t* id) {
    if (!m_blActive || !m_pSndPalette) return false;
    return m_pSndPalette->IsPlaying(id);
}

void CGFXSndPlayer::CleanUp() {
    CleanUpPlayer();
    m_arrDelayed.Clear();
}

bool CGFXSndPlayer::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGFXSndPlayer::Save");
    w.WriteInt32(1);
    w.WriteBool8(m_blActive);
    return w.Ok();
}

bool CGFXSndPlayer::Load(CGFile& file, CGSndManager* manager) {
    CGRecordReader r(file, u"CGFXSndPlayer::Load");
    // The reader's failures are checked once through Ok; until then the player's manager and
    // active flag stay untouched.
    r.ReadVersion(1);
    const bool active = r.ReadBool8();
    if (!r.Ok()) return false;
    SetManager(manager);
    m_blActive = active;
    return true;
}

} // namespace DI20
