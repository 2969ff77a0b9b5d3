// The simple movie controller kinds:
// - interval kinds, on the base's plain clock (local time compared with the start delay):
//   CGMovieIntervalFloatParamController (kind 0, a float from a start to an end value),
//   CGMovieLinePathController (kind 1, a point along a straight line) and CGMovieSndController
//   (kind 2, the play command at the start delay and the stop command at the end of the action);
// - chainable kinds, on AdvanceTime: CGMovieAlphaTimeController (kind 4, rate x elapsed time),
//   CGMovieFloatFuncController (kind 5, A x Fn(B x x)) and CGMovieVectorComposerController (kind 6,
//   three driven floats as one vector). Their own properties can be driven by other controllers,
//   which then run first in every tick.
//
// Kind blocks after the controller record: 0 = int32 1, f32 start, f32 end; 1 = int32 1, 3 f32
// start, 3 f32 end; 2 = int32 1; 4 = int32 1, f32 alpha; 5 = int32 1, int32 function, f32 A, f32 B,
// f32 x; 6 = int32 1, 3 f32.
#pragma once

#include "engine/movie/movie_controller.h"

namespace DI20 {

// Media commands a sound layer takes through its "m_dwSndPlay".
constexpr int32_t kSndCommandPlay = 2;
constexpr int32_t kSndCommandStop = 4;

class CGMovieIntervalFloatParamController : public CGMovieParamController {
public:
    CGMovieIntervalFloatParamController() : CGMovieParamController(MCK_INTERVAL_FLOAT) {}
    int32_t GetClassID() override { return 515; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void ResetControllers() override;
    bool CanControlParamType(int32_t type) override { return type == EPT_FLOAT; }
    DI20_MOVIE_CONTROLLER_OVERRIDES;

    float m_fStartValue = 0.0f;
    float m_fEndValue = 0.0f;
    float m_fCurrent = 0.0f;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGMovieIntervalFloatParamController() override = default;
};

class CGMovieLinePathController : public CGMovieParamController {
public:
    CGMovieLinePathController() : CGMovieParamController(MCK_LINE_PATH) {}
    int32_t GetClassID() override { return 516; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void ResetControllers() override;
    bool CanControlParamType(int32_t type) override { return type == EPT_VEC3; }
    DI20_MOVIE_CONTROLLER_OVERRIDES;

    CGVec3 m_vStartPos;
    CGVec3 m_vEndPos;
    CGVec3 m_vCurrent;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGMovieLinePathController() override = default;
};

class CGMovieSndController : public CGMovieParamController {
public:
    CGMovieSndController() : CGMovieParamController(MCK_SOUND) {}
    int32_t GetClassID() override { return 517; }
    // Both flags cleared and the stop command sent.
    void ResetControllers() override;
    bool CanControlParamType(int32_t type) override { return type == EPT_ENUM; }
    DI20_MOVIE_CONTROLLER_OVERRIDES;
    // The base's seek, then every target gets SetParam with the time as a code-4 record.
    void SetTime(float t) override;

    bool IsStarted() const { return m_blStarted; }
    bool IsStopped() const { return m_blStopped; }

protected:
    ~CGMovieSndController() override = default;

private:
    bool m_blStarted = false;
    bool m_blStopped = false;
};

class CGMovieAlphaTimeController : public CGMovieParamController {
public:
    CGMovieAlphaTimeController() : CGMovieParamController(MCK_ALPHA_TIME) {}
    int32_t GetClassID() override { return 530; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void ResetControllers() override { ResetToStart(); }
    bool CanControlParamType(int32_t type) override { return type == EPT_FLOAT; }
    DI20_MOVIE_CONTROLLER_OVERRIDES;
    void Clear() override { m_fAlpha = 1.0f; }

    float m_fAlpha = 1.0f;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGMovieAlphaTimeController() override = default;
};

class CGMovieFloatFuncController : public CGMovieParamController {
public:
    CGMovieFloatFuncController() : CGMovieParamController(MCK_FLOAT_FUNCTION) {}
    int32_t GetClassID() override { return 531; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void ResetControllers() override { ResetToStart(); }
    bool CanControlParamType(int32_t type) override { return type == EPT_FLOAT; }
    DI20_MOVIE_CONTROLLER_OVERRIDES;
    void Clear() override;

    // A x Fn(B x x) of the function table.
    float Evaluate() const;

    int32_t m_nFuncID = 0;
    float m_fA = 1.0f;
    float m_fB = 1.0f;
    float m_fX = 1.0f;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGMovieFloatFuncController() override = default;
};

class CGMovieVectorComposerController : public CGMovieParamController {
public:
    CGMovieVectorComposerController() : CGMovieParamController(MCK_VECTOR_COMPOSER) {}
    int32_t GetClassID() override { return 532; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void ResetControllers() override { ResetToStart(); }
    bool CanControlParamType(int32_t type) override { return type == EPT_VEC3; }
    DI20_MOVIE_CONTROLLER_OVERRIDES;
    void Clear() override { m_vValue = CGVec3{}; }

    CGVec3 m_vValue;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGMovieVectorComposerController() override = default;
};

// Registers kinds 0, 1, 2, 4, 5 and 6.
void RegisterSimpleMovieControllerKinds();

} // namespace DI20
