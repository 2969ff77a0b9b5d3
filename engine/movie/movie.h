// DI20::CGMovie, a cut-scene: chunks played one after another under one soundtrack. It reads and
// writes movie files (".vs"), plays, pauses, stops and skips, reports its end through Update's
// code, draws the current chunk through its camera into a rectangle of the screen, and lends the
// layers their services: renderer, sound manager, fonts and localised strings.
//
// File: int32 version (1, not checked), soundtrack name, u32 soundtrack flags, u32 soundtrack type,
// u32 chunk count, the chunks (movie_chunk.h).
//
// Update codes: 1 while the movie runs or passes over an update, 4 while it is not playing, 0 once
// the last chunk has ended (and on every later call), 2 when a chunk change found no renderer.
//
// Fonts and strings come from a CGResourceHost: the one given as the resource host, else the one
// given in the GUI manager's place (the GUI manager implements it); strings first from the movie's
// own table. The movie never names the GUI.
//
// Ownership: the movie holds its chunks and its services; the chunks know the movie without a
// reference. Clear (run by the destructor and by LoadMovieFile on a failed load) takes the chunks
// apart, which breaks the cycles between chunks, layers and controllers.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"
#include "engine/core/load_progress.h"
#include "engine/core/param_rows.h"

#include <cstdint>

namespace DI20 {

class CGBassSound;
class CGERenderer;
class CGFile;
class CGImgFontR;
class CGMovieChunk;
class CGResourceHost;
class CGSndManager;
class CStrLocTable;

// Soundtrack flags.
constexpr uint32_t kMovieSndStatic = 0x2;
constexpr uint32_t kMovieSndAutoPlay = 0x80000000u;
constexpr uint32_t kMovieSndLooping = 0x1;
constexpr uint32_t kMovieSndFadeIn = 0x40000000u;
constexpr uint32_t kMovieSndFadeOut = 0x20000000u;
constexpr uint32_t kMovieSndPlayMulti = 0x10000000u;

// The sound options of soundtrack flags: sample from "Static Sound", loop from "PlayLooping", the
// two fades unchanged; "AutoPlay" and "PlayMulti" do not pass.
uint32_t SndFlagsToOptions(uint32_t flags);

// The flag set and sound-type enumeration that soundtracks and sound layers show.
inline constexpr const char16_t* kMovieSndFlagNames[] = {u"Static Sound", u"AutoPlay",      u"PlayLooping",
                                                         u"OnPlayFadeIn", u"OnStopFadeOut", u"PlayMulti"};
inline constexpr uint32_t kMovieSndFlagValues[] = {kMovieSndStatic, kMovieSndAutoPlay, kMovieSndLooping,
                                                   kMovieSndFadeIn, kMovieSndFadeOut,  kMovieSndPlayMulti};
inline constexpr const char16_t* kMovieSndTypeNames[] = {u"SndType_Music", u"SndType_FX", u"SndType_Ambient",
                                                         u"SndType_Voice"};
inline constexpr int32_t kMovieSndTypeValues[] = {1, 2, 3, 4};

// The sound of a soundtrack or sound layer: the held one (if any) stopped at once and released,
// then the manager's sound of the name with the options (null without a manager, a name, or when
// the manager cannot load it).
void RecreateMovieSound(TRefPtr<CGBassSound>& sound, CGSndManager* manager, const CGString& name,
                        uint32_t options, uint32_t type);
// Plays a soundtrack or sound layer's sound: a running fade-out is cut first; a playing sound
// goes on unless the flags hold "PlayMulti", which starts it over.
void PlayMovieSound(CGBassSound* sound, uint32_t flags);

class CGMovie : public CEditParams {
public:
    CGMovie();

    // ---- CEditParams ----
    int32_t GetClassID() override { return 514; }
    CEditParams* GetObjectPtr() override { return this; }
    CEditParams* QueryInterface(int32_t interfaceId) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // The two reference sizes can be set although their captions mark them read-only.
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;

    // ---- The movie ----
    // Current index -1, skip counter 0, soundtrack stopped and released, type 2, flags 0, every
    // chunk cleared and released, string table and services released.
    virtual void Clear();
    virtual void SetResourceHost(CGResourceHost* host);
    virtual void SetGUIManager(CGResourceHost* manager);
    virtual void SetRenderer(CGERenderer* renderer);
    virtual void SetSoundManager(CGSndManager* sound);
    // New references, or null.
    virtual CGResourceHost* GetResourceHost();
    virtual CGResourceHost* GetGUIManager();
    virtual CGERenderer* GetRenderer();
    virtual CGSndManager* GetSoundManager();
    virtual bool NextMarker();
    virtual bool PrevMarker();
    // The resource host's font, else the GUI manager's, else null (new reference).
    virtual CGImgFontR* GetFont(const char16_t* alias);
    // Makes the own table when missing and loads the named table into it; true once it exists.
    virtual bool LoadLocTable(const char16_t* fileName, bool merge);
    // The own table's value, else the resource host's, else the GUI manager's, else the key.
    virtual const char16_t* GetLocString(const char16_t* key);
    virtual void OnRecreateResources(CGERenderer* renderer, int32_t resourceKind);
    virtual void OnFreeResources(CGERenderer* renderer, int32_t resourceKind);
    virtual bool Save(CGFile& file);
    // Appends the file's chunks to what the movie holds; false when the file is not open, a chunk
    // fails or the progress callback answers -1 (what was read stays; the caller clears it).
    virtual bool Load(CGFile& file, CGERenderer* renderer, CGSndManager* sound, CGResourceHost* guiManager,
                      LoadProgressCallback progress, void* progressData, const char16_t* tableName);
    virtual bool LoadWithResourceHost(CGFile& file, CGERenderer* renderer, CGSndManager* sound,
                                      CGResourceHost* host, LoadProgressCallback progress, void* progressData,
                                      const char16_t* tableName);
    // The editing view: the current chunk under the current transforms, then the camera's outlines.
    virtual bool Render(CGERenderer* renderer);
    // The current chunk through its camera into the rectangle (logical screen coordinates).
    virtual bool RenderInRect(CGERenderer* renderer, const CGRect& target);
    virtual int32_t Update(float dt);
    virtual void Play();
    virtual void Stop();
    virtual void Pause();
    virtual int32_t Next() { return NextChunk(); }
    virtual int32_t Prev() { return PrevChunk(); }
    virtual int32_t NextChunk();
    virtual int32_t PrevChunk();
    virtual bool PrepareChunk(int32_t index);
    virtual bool SetCurrentChunk(int32_t index);
    virtual int32_t GetCurrentChunk() { return m_nCurrentChunk; }
    virtual void SetContentAlpha(float alpha);
    virtual void SetContentColor(uint32_t argb);
    virtual CGMovie* GetMoviePtr() { return this; }

    void ResetViewportSize();
    // Stops and releases the old soundtrack and makes it again from the name, flags and type.
    void CreateSoundtrack();

    int32_t GetChunkCount() const { return static_cast<int32_t>(m_arrChunks.GetCount()); }
    // Chunk index (borrowed), or null.
    CGMovieChunk* PeekChunk(int32_t index) const;
    // Appends a chunk (with a reference) and tells it its movie; false for null.
    bool AddChunk(CGMovieChunk* chunk);
    CGBassSound* PeekSoundtrack() const { return m_pSoundtrack; }
    bool IsPlaying() const { return m_blPlaying; }
    int32_t GetSkipCounter() const { return m_nSkipCounter; }
    bool IsFadeOutArmed() const { return m_blFadeOutArmed; }

    CGString m_strFilename;
    uint32_t m_dwSndFlags = 0;
    uint32_t m_dwSndType = 2;
    bool m_blFullScreen = false;
    int32_t m_ivViewportWidth = 1366;
    int32_t m_ivViewportHeight = 768;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGMovie() override;

private:
    bool LoadBody(CGFile& file, LoadProgressCallback progress, void* progressData, const char16_t* tableName);
    void PlaySoundtrack();
    void StopSoundtrack();
    // The current chunk (borrowed), or null.
    CGMovieChunk* CurrentChunk() const;

    TRefArray<CGMovieChunk> m_arrChunks;
    TRefPtr<CStrLocTable> m_pLocTable;
    TRefPtr<CGResourceHost> m_pResourceHost;
    TRefPtr<CGResourceHost> m_pGUIManager;
    TRefPtr<CGERenderer> m_pRenderer;
    TRefPtr<CGSndManager> m_pSndManager;
    TRefPtr<CGBassSound> m_pSoundtrack;
    bool m_blPlaying = false;
    bool m_blFadeOutArmed = false;
    int32_t m_nSkipCounter = 0;
    int32_t m_nCurrentChunk = -1;
};

// Opens the movie file (search folders, then the shipped name) and reads it: a new movie with one
// reference, or null (a missing file logs nothing; a file that fails to read logs its name and the
// partly read movie is cleared before it is released).
CGMovie* LoadMovieFile(const char16_t* fileName, CGERenderer* renderer, CGSndManager* sound,
                       CGResourceHost* guiManager, LoadProgressCallback progress, void* progressData);

// Registers the movie's layer types and controller kinds with their factories (called at start-up
// and by tests).
void RegisterMovieClasses();

} // namespace DI20
