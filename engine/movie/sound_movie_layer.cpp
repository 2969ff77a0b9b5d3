/*
 * Implements the sound layer. Editor rows and SetParam send file, flag and type changes to
 * RecreateSound, which replaces the held CGBassSound with one from the chunk's sound manager. Play
 * commands, from the editor or from a controller, go through RunPlayCommand to Play or Stop. Load
 * sets the chunk before making the sound, then plays it when auto-play is set. Clone shares the
 * sound object, so commands on either layer act on that one sound.
 */
#include "engine/movie/sound_movie_layer.h"

#include "engine/core/record_io.h"
#include "engine/media/bass_sound.h"
#include "engine/media/snd_manager.h"

namespace DI20 {

namespace {

// Caption and pattern pairs separated by NUL characters, for the browse filter of the file row.
constexpr char16_t kSoundFilter[] = u"Sound file *.ogg,*.mp3,*.wav\0*.ogg;*.mp3;*.wav\0All files *.*\0*.*\0";
constexpr const char16_t* kPlayNames[] = {u"None", u"Play", u"Stop"};
// Parallel to kPlayNames: the name at each index shows the value at the same index.
constexpr int32_t kPlayValues[] = {SLP_NONE, SLP_PLAY, SLP_STOP};

// A setter of one of the three values that make the sound.
template <auto Member>
bool SetSoundValue(CEditParams* self, const void* value) {
    // The row passes a pointer to an int32, which is stored as unsigned, so -1 becomes 0xFFFFFFFF.
    auto* layer = static_cast<CGSndMovieLayer*>(self);
    layer->*Member = static_cast<uint32_t>(*static_cast<const int32_t*>(value));
    // Rebuilds the sound from the new value so the held sound matches the row.
    layer->RecreateSound();
    return true;
}

} // namespace

constinit const CGParamRow CGSndMovieLayer::s_paramRows[] = {
    ParamSection(u"Sound Movie Layer"),
    ParamRow(u"m_strFilename", EPT_FILE_NAME, u"Filename")
        .Member<&CGSndMovieLayer::m_strFilename>()
        .Filter(kSoundFilter),
    ParamRow(u"m_dwSndFlags", EPT_FLAGS, u"Sound flags")
        .Member<&CGSndMovieLayer::m_dwSndFlags>()
        .Flags(kMovieSndFlagNames, kMovieSndFlagValues)
        .Set(&SetSoundValue<&CGSndMovieLayer::m_dwSndFlags>),
    ParamRow(u"m_dwSndType", EPT_ENUM, u"Sound type")
        .Member<&CGSndMovieLayer::m_dwSndType>()
        .Enum(kMovieSndTypeNames, kMovieSndTypeValues)
        .Set(&SetSoundValue<&CGSndMovieLayer::m_dwSndType>),
    ParamRow(u"m_blPlay", EPT_COMMAND, u"Play"),
    ParamRow(u"m_blStop", EPT_COMMAND, u"Stop"),
    ParamRow(u"m_dwSndPlay", EPT_ENUM, u"Play flags")
        .Member<&CGSndMovieLayer::m_dwSndPlay>()
        .Enum(kPlayNames, kPlayValues),
    ParamSectionEnd(u"__Sound Movie Layer"),
};
constinit const CGParamTable CGSndMovieLayer::s_paramTable =
    ParamTable(s_paramRows, &CGMovieLayer::s_paramTable);

CGSndMovieLayer::CGSndMovieLayer() : CGMovieLayer(MLT_SOUND) {}

CGSndMovieLayer::~CGSndMovieLayer() {
    // Stops at once instead of letting the sound play out; clones share m_pSound, so destroying
    // either layer stops the sound for both.
    if (m_pSound) m_pSound->StopNow();
}

bool CGSndMovieLayer::SetParam(const char16_t* name, const CEditParamValue& value) {
    if (ParamNamesEqual(name, u"m_strFilename")) {
        if (value.m_nType != EPT_STRING && value.m_nType != EPT_FILE_NAME) return false;
        m_strFilename.Assign(value.m_strValue);
        RecreateSound();
        return true;
    }
    if (ParamNamesEqual(name, u"m_blPlay")) {
        Play();
        return true;
    }
    if (ParamNamesEqual(name, u"m_blStop")) {
        Stop();
        return true;
    }
    if (ParamNamesEqual(name, u"m_dwSndPlay")) {
        // A float is a seek in seconds and leaves the stored play value unchanged.
        if (value.m_nType == EPT_FLOAT) {
            SetPosition(value.m_fValue);
            return true;
        }
        if (value.m_nType != EPT_INT && value.m_nType != EPT_ENUM) return false;
        // The value is stored first so the editor shows it, then run: 4 stores 4 and stops, while
        // 1 stores 1 and does nothing.
        m_dwSndPlay = value.m_nValue;
        RunPlayCommand(value.m_nValue);
        return true;
    }
    return CGMovieLayer::SetParam(name, value);
}

bool CGSndMovieLayer::IsControllableParam(const char16_t* name) {
    return ParamNamesEqual(name, u"m_dwSndPlay");
}

CGParamSetFunc CGSndMovieLayer::GetParamSetter(const char16_t* name) {
    return ParamNamesEqual(name, u"m_dwSndPlay") ? &SetSndPlay : nullptr;
}

bool CGSndMovieLayer::SetSndPlay(CEditParams* self, const void* value) {
    static_cast<CGSndMovieLayer*>(self)->RunPlayCommand(*static_cast<const int32_t*>(value));
    return true;
}

void CGSndMovieLayer::RunPlayCommand(int32_t value) {
    // These are two separate tests, but the values differ, so at most one runs; any other value,
    // SLP_NONE included, does nothing.
    if (value == SLP_PLAY) Play();
    if (value == SLP_STOP) Stop();
}

void CGSndMovieLayer::RecreateSound() {
    const TRefPtr<CGSndManager> manager = TRefPtr<CGSndManager>::Adopt(GetSoundManager());
    // The flags pass through the virtual SndFlagsToOptions, so a subclass can map them to options
    // differently.
    RecreateMovieSound(m_pSound, manager.Get(), m_strFilename, SndFlagsToOptions(m_dwSndFlags), m_dwSndType);
}

void CGSndMovieLayer::Play() {
    PlayMovieSound(m_pSound, m_dwSndFlags);
}

void CGSndMovieLayer::Stop() {
    if (m_pSound) m_pSound->Stop();
}

void CGSndMovieLayer::SetPosition(float seconds) {
    if (m_pSound) m_pSound->SetPosition(seconds);
}

void CGSndMovieLayer::Clear() {
    const TRefPtr<CGMovieLayer> self(this);
    if (m_pSound) m_pSound->StopNow();
    m_pSound = nullptr;
    m_dwSndType = 2;
    m_dwSndFlags = 0;
    m_dwSndPlay = SLP_NONE;
    CGMovieLayer::Clear();
}

CGMovieLayer* CGSndMovieLayer::Clone() {
    auto* copy = new CGSndMovieLayer();
    copy->CopyFrom(*this);
    copy->m_strID.Append(u"_clone");
    // Only the pointer is copied, so Play, Stop or a seek on the clone acts on the original's
    // sound too.
    copy->m_pSound = m_pSound;
    copy->m_strFilename.Assign(m_strFilename);
    copy->m_dwSndFlags = m_dwSndFlags;
    copy->m_dwSndType = m_dwSndType;
    copy->m_dwSndPlay = m_dwSndPlay;
    return copy;
}

bool CGSndMovieLayer::Save(CGFile& file) {
    if (!CGMovieLayer::Save(file)) return false;
    CGRecordWriter w(file, u"CGSndMovieLayer::Save");
    w.WriteInt32(1);
    w.WriteString(m_strFilename);
    w.WriteUInt32(m_dwSndFlags);
    w.WriteUInt32(m_dwSndType);
    return w.Ok();
}

bool CGSndMovieLayer::Load(CGFile& file, CGMovieChunk* chunk, CGERenderer* renderer, CGSndManager* sound) {
    if (!CGMovieLayer::Load(file, chunk, renderer, sound)) return false;
    // The chunk is set before RecreateSound, which finds the sound manager through the chunk's
    // movie.
    SetChunk(chunk);
    {
        CGRecordReader r(file, u"CGSndMovieLayer::Load");
        r.ReadInt32(); // version, not checked
        CGString name;
        r.ReadString(name);
        const uint32_t flags = r.ReadUInt32();
        const uint32_t type = r.ReadUInt32();
        // Values are read into locals and assigned only after every read succeeded, so a failed
        // record leaves the layer's fields as they were.
        if (!r.Ok()) return false;
        m_strFilename.Assign(name);
        m_dwSndFlags = flags;
        m_dwSndType = type;
    }
    RecreateSound();
    // Auto-play runs on each successful load, after the sound has been made.
    if (m_dwSndFlags & kMovieSndAutoPlay) Play();
    return true;
}

void RegisterSoundMovieLayerType() {
    RegisterMovieLayerType(
        MLT_SOUND, []() -> CGMovieLayer* { return new CGSndMovieLayer(); }, u"Sound_Movie_Layer");
}

} // namespace DI20
