// The movie control: plays a movie file inside a rectangle of a window, letterboxed to an aspect
// ratio when asked. The movie plays from the moment it is loaded (the control has no pause of its
// own); its end is told to the window once per end with c_nGUIMsg3_MovieCtrlPlayEnd, posted from
// this control, and with "Loop" the movie starts again at its first chunk right after. The movie
// screen shows the cut-scenes through it.
//
// Record after the control block: int32 2, file name, 5 f32 area, u32 flags, (v2) f32 aspect.
// Reading it loads the movie through the window's GUI manager, when the control has one.
#pragma once

#include "engine/core/load_progress.h"
#include "engine/gui/gui_control.h"
#include "engine/gui/gui_screen_interfaces.h"

namespace DI20 {

class CGMovie;

// Movie flags (m_dwMovieFlags).
enum : uint32_t {
    GUI_MOVIE_LOOP = 0x1,
    GUI_MOVIE_KEEP_ASPECT = 0x2,
};

// The float nearest to 1366 / 768, the aspect a new control keeps.
inline constexpr float kGUIMovieDefaultAspect = 1.7786459f;

class CGUIMovie3 : public CGUIControl3, public IGUIMovieCtrl {
public:
    CGUIMovie3();

    int32_t GetClassID() override { return 0x705; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }

    // Loads the movie through the GUI manager's renderer and sound manager and starts it. False for
    // a null name, without a manager or renderer (the old movie then stays) or when it does not
    // load (no movie is held then).
    bool LoadMovie(const char16_t* name, LoadProgressCallback progress, void* progressData);
    // The held movie's viewport back to 1366 x 768.
    void ResetMovieViewport();
    // The next chunk; on the last one the end is told (once) and "Loop" starts the movie again.
    // False without a movie.
    bool SkipChunk();
    // The current chunk's next time marker, else the next chunk; false without a movie.
    bool NextMarker();

    // IGUIMovieCtrl, for the movie screen.
    bool PlayMovieFile(const char16_t* name) override { return LoadMovie(name, nullptr, nullptr); }
    void ResetMovieViewportSize() override { ResetMovieViewport(); }
    bool SkipMovieChunk() override { return SkipChunk(); }
    bool NextMovieMarker() override { return NextMarker(); }

    // HitTest: false without a movie or when hidden and only visible controls count. CopyFrom takes
    // from another movie control also the file name, flags, area, aspect and a shared movie.
    DI20_GUI_CONTROL_OVERRIDES;
    // Aligns the area; the drawn rectangle is the area, letterboxed with "KeepAspect" (an aspect of
    // 0 or less, or not finite, leaves it as it is).
    bool ApplyAlignment() override;
    // Render draws the movie into the drawn rectangle under the current world matrix, at the
    // control's world alpha.
    DI20_GUI_CONTROL_RESOURCE_OVERRIDES;
    void Update(float seconds) override;

    CGMovie* PeekMovie() const { return m_pMovie; }
    const CGRect& GetDrawnRect() const { return m_rcDrawn; }
    // The area; the drawn rectangle follows.
    void SetArea(const CGRect& area);

    CGString m_strFilename;
    CGRect m_rcArea{};
    uint32_t m_dwMovieFlags = 0;
    float m_fAspect = kGUIMovieDefaultAspect;

protected:
    ~CGUIMovie3() override;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

private:
    // Posts the end message unless this end was told already; with "Loop" the movie starts again.
    void OnMovieEnd();

    CGRect m_rcDrawn{};
    TRefPtr<CGMovie> m_pMovie;
    bool m_blEndReported = false;
};

} // namespace DI20
