// DI20::CGMoviePSAnimController (kind 8): timed media commands for particle, animation and video
// layers. Each key holds a time (counted from the end of the start delay) and a command; when the
// clock reaches a key, its command goes to every target once, through SetParam as an integer; a
// seek before a key arms it again. The action time is the latest key time.
//
// Kind block: int32 1, int32 n, n x (f32 key time, int32 command); the count is checked against
// the bytes left.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/movie/movie_controller.h"

namespace DI20 {

// The media commands.
enum EMovieMediaCommand : int32_t {
    MMC_PLAY = 1,
    MMC_STOP = 2,
    MMC_PAUSE = 3,
    MMC_REVERSE = 4,
    MMC_FORWARD = 5,
    MMC_RESET = 6,
};

// The "cmdCtrlInput" enumeration of the particle, animation and video layers.
inline constexpr const char16_t* kMovieMediaCommandNames[] = {u"Cmd_Play",    u"Cmd_Stop",    u"Cmd_Pause",
                                                              u"Cmd_Reverse", u"Cmd_Forward", u"Cmd_Reset"};
inline constexpr int32_t kMovieMediaCommandValues[] = {MMC_PLAY,    MMC_STOP,    MMC_PAUSE,
                                                       MMC_REVERSE, MMC_FORWARD, MMC_RESET};

class CGMoviePSAnimController : public CGMovieParamController {
public:
    class CGMPSAnimKey : public CEditParams {
    public:
        static constexpr int32_t kClassID = 535;
        int32_t GetClassID() override { return kClassID; }
        CEditParams* GetObjectPtr() override { return this; }
        const char16_t* GetDisplayText() override;
        const CGParamTable* GetParamTable() override { return &s_paramTable; }

        float m_fKeyTime = 1.0f;
        int32_t m_nCmd = MMC_PLAY;
        bool m_blSent = false; // not saved

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

    protected:
        ~CGMPSAnimKey() override = default;
    };

    CGMoviePSAnimController();
    int32_t GetClassID() override { return 536; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    DI20_EDIT_PARAM_ARRAY_OVERRIDES;
    bool InsertArrayElement(const char16_t*, int32_t) override { return false; }
    void OnParamsChanged() override { RecomputeActionTime(); }
    bool CanControlParamType(int32_t type) override { return type == EPT_ENUM; }
    DI20_MOVIE_CONTROLLER_OVERRIDES;
    void Clear() override {}
    // The time as a code-4 record to every target, the keys from t on armed again, then the base.
    void SetTime(float t) override;

    // The latest key time (0 without keys or when none is above 0).
    void RecomputeActionTime();
    int32_t GetKeyCount() const { return static_cast<int32_t>(m_arrPoints.GetCount()); }
    CGMPSAnimKey* PeekKey(int32_t index) const;
    // Appends a key; the action time recomputed.
    void AddKey(float keyTime, int32_t command);

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGMoviePSAnimController() override;

private:
    TRefArray<CGMPSAnimKey> m_arrPoints;
};

// Registers kind 8.
void RegisterCommandMovieControllerKind();

} // namespace DI20
