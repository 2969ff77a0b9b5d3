// DI20::CGSndMovieLayer (layer type 2): a sound of the movie's sound manager that the chunk plays
// while it runs (a voice line, an effect). It draws nothing and has no transform. A sound
// controller starts and stops it through "m_dwSndPlay"; with "AutoPlay" it starts at the end of
// every load. The layer never stops its sound by itself: it plays on across chunk changes until a
// Stop, a new sound, Clear or its own end.
//
// Record after the common one: int32 1 (not checked), file name, u32 flags, u32 sound type.
// "m_dwSndPlay" is not stored.
#pragma once

#include "engine/movie/movie.h"
#include "engine/movie/movie_layer.h"

namespace DI20 {

class CGBassSound;

// The play-command values of "m_dwSndPlay".
enum ESndLayerPlay : int32_t {
    SLP_NONE = 1,
    SLP_PLAY = 2,
    SLP_STOP = 4,
};

class CGSndMovieLayer : public CGMovieLayer {
public:
    CGSndMovieLayer();

    int32_t GetClassID() override { return 524; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // "m_strFilename" takes a string or a file name; "m_dwSndPlay" a float (a seek) or an int
    // (stored, then 2 plays and 4 stops); "m_blPlay" and "m_blStop" run with any value. The rest
    // as the rows say.
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;
    // Only "m_dwSndPlay", through SetSndPlay; no direct storage.
    bool IsControllableParam(const char16_t* name) override;
    CGParamSetFunc GetParamSetter(const char16_t* name) override;
    void* GetParamPtr(const char16_t*) override { return nullptr; }

    // Stops the sound at once and releases it; type 2, flags 0, play value 1; the file name stays.
    void Clear() override;
    // Clone: shares the sound.
    // Load: takes the chunk, reads the record, makes the sound and plays it with "AutoPlay".
    DI20_MOVIE_LAYER_RECORD_OVERRIDES;

    virtual uint32_t SndFlagsToOptions(uint32_t flags) { return DI20::SndFlagsToOptions(flags); }
    // The held sound stopped at once and released; the sound manager's one of the file, flags and
    // type when the chunk's movie has a manager and the name is not empty.
    void RecreateSound();
    void Play();
    void Stop();
    void SetPosition(float seconds);
    // The controllers' setter of "m_dwSndPlay" (an int): 2 plays, 4 stops; nothing is stored.
    static bool SetSndPlay(CEditParams* self, const void* value);

    CGBassSound* PeekSound() const { return m_pSound; }

    CGString m_strFilename;
    uint32_t m_dwSndFlags = 0;
    uint32_t m_dwSndType = 2;
    int32_t m_dwSndPlay = SLP_NONE;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGSndMovieLayer() override;

private:
    // Runs the play command of the value.
    void RunPlayCommand(int32_t value);

    TRefPtr<CGBassSound> m_pSound;
};

// Registers layer type 2.
void RegisterSoundMovieLayerType();

} // namespace DI20
