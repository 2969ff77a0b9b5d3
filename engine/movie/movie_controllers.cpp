/*
 * Implements the simpler controller kinds and registers their factories. Interval float and line
 * path blend between a start and an end value by the fraction StepInterval gives. The sound kind
 * sends play and then stop, once each. Alpha time writes alpha times the elapsed time, the
 * function kind writes A·fn(B·x), and the vector composer writes a vector whose components are
 * properties of their own. Each UpdateControl first runs the base update and returns false when it
 * is refused, then takes its own step. Each Save and Load handles the base record first, then a
 * version word and the kind's fields.
 */
#include "engine/movie/movie_controllers.h"

#include "engine/core/record_io.h"

#include <cmath>

namespace DI20 {

namespace {

// The order of these names matches the switch cases 0–7 in Evaluate, and kFuncValues maps each
// name to that case number.
constexpr const char16_t* kFuncNames[] = {u"A*Sin(B*x)", u"A*Cos(B*x)", u"A*Tan(B*x)", u"A*B*x",
                                          u"A/(B*x)",    u"A + B*x",    u"A - B*x",    u"A*Sqrt(B*x)"};
constexpr int32_t kFuncValues[] = {0, 1, 2, 3, 4, 5, 6, 7};

// A float component of the composer's vector as a property of its own.
template <float CGVec3::*Component>
constexpr CGParamRow ComposerRow(const char16_t* name, const char16_t* caption) {
    // A pointer-to-member parameter lets one template serve x, y and z. Each component is
    // controllable on its own, while UpdateControl sends the vector whole.
    return ParamRow(name, EPT_FLOAT, caption)
        .Get([](CEditParams* self, void* out) {
            *static_cast<float*>(out) =
                static_cast<CGMovieVectorComposerController*>(self)->m_vValue.*Component;
        })
        .Set([](CEditParams* self, const void* value) -> bool {
            // The setter stores the float into the chosen component and reports success without
            // checking the value.
            static_cast<CGMovieVectorComposerController*>(self)->m_vValue.*Component =
                *static_cast<const float*>(value);
            return true;
        })
        .Controllable();
}

} // namespace

// ---- Rows ----

constinit const CGParamRow CGMovieIntervalFloatParamController::s_paramRows[] = {
    ParamSection(u"Interval dt_float Controller"),
    ParamRow(u"m_fStartValue", EPT_FLOAT, u"Start Value")
        .Member<&CGMovieIntervalFloatParamController::m_fStartValue>(),
    ParamRow(u"m_fEndValue", EPT_FLOAT, u"End Value")
        .Member<&CGMovieIntervalFloatParamController::m_fEndValue>(),
    ParamSectionEnd(u"__Interval dt_float Controller"),
};
// Chains to the base table, so the common rows appear after the kind's own rows.
constinit const CGParamTable CGMovieIntervalFloatParamController::s_paramTable =
    ParamTable(s_paramRows, &CGMovieParamController::s_paramTable);

constinit const CGParamRow CGMovieLinePathController::s_paramRows[] = {
    ParamSection(u"Line Path Controller"),
    ParamRow(u"m_vStartPos", EPT_VEC3, u"Start Position").Member<&CGMovieLinePathController::m_vStartPos>(),
    ParamRow(u"m_vEndPos", EPT_VEC3, u"End Position").Member<&CGMovieLinePathController::m_vEndPos>(),
    ParamSectionEnd(u"__Line Path Controller"),
};
constinit const CGParamTable CGMovieLinePathController::s_paramTable =
    ParamTable(s_paramRows, &CGMovieParamController::s_paramTable);

constinit const CGParamRow CGMovieAlphaTimeController::s_paramRows[] = {
    ParamSection(u"Alpha time Controller alpha*time"),
    ParamRow(u"m_fAlpha", EPT_FLOAT, u"Alpha").Member<&CGMovieAlphaTimeController::m_fAlpha>().Controllable(),
    ParamSectionEnd(u"__Alpha time Controller alpha*time"),
};
constinit const CGParamTable CGMovieAlphaTimeController::s_paramTable =
    ParamTable(s_paramRows, &CGMovieParamController::s_paramTable);

constinit const CGParamRow CGMovieFloatFuncController::s_paramRows[] = {
    ParamSection(u"Func Controller A*Fn(B*x)"),
    ParamRow(u"m_nFuncID", EPT_ENUM, u"Function type")
        .Member<&CGMovieFloatFuncController::m_nFuncID>()
        .Enum(kFuncNames, kFuncValues),
    ParamRow(u"m_fA", EPT_FLOAT, u"A").Member<&CGMovieFloatFuncController::m_fA>().Controllable(),
    ParamRow(u"m_fB", EPT_FLOAT, u"B").Member<&CGMovieFloatFuncController::m_fB>().Controllable(),
    ParamRow(u"m_fX", EPT_FLOAT, u"x").Member<&CGMovieFloatFuncController::m_fX>().Controllable(),
    ParamSectionEnd(u"__Func Controller A*Fn(B*x)"),
};
constinit const CGParamTable CGMovieFloatFuncController::s_paramTable =
    ParamTable(s_paramRows, &CGMovieParamController::s_paramTable);

constinit const CGParamRow CGMovieVectorComposerController::s_paramRows[] = {
    ParamSection(u"Vector Composer Controller"),      ComposerRow<&CGVec3::x>(u"m_vValue.x", u"v.x"),
    ComposerRow<&CGVec3::y>(u"m_vValue.y", u"v.y"),   ComposerRow<&CGVec3::z>(u"m_vValue.z", u"v.z"),
    ParamSectionEnd(u"__Vector Composer Controller"),
};
constinit const CGParamTable CGMovieVectorComposerController::s_paramTable =
    ParamTable(s_paramRows, &CGMovieParamController::s_paramTable);

// ---- Interval float ----

void CGMovieIntervalFloatParamController::ResetControllers() {
    // After the base reset, the start value is written so that targets show it before the delay
    // has passed.
    CGMovieParamController::ResetControllers();
    WriteFloat(m_fStartValue);
}

bool CGMovieIntervalFloatParamController::UpdateControl(int32_t updateId, float timeStep) {
    // A refused tick returns false and skips the kind's step.
    if (!CGMovieParamController::UpdateControl(updateId, timeStep)) return false;
    float x = 0.0f;
    // Before the delay nothing is written, but the update still counts as done.
    if (!StepInterval(timeStep, x)) return true;
    // Example: start 10, end 20, x 0.25 gives 12.5.
    m_fCurrent = (m_fEndValue - m_fStartValue) * x + m_fStartValue;
    WriteFloat(m_fCurrent);
    return true;
}

bool CGMovieIntervalFloatParamController::Save(CGFile& file) {
    if (!CGMovieParamController::Save(file)) return false;
    CGRecordWriter w(file, u"CGMovieIntervalFloatParamController::Save");
    // Version 1 is written, and Load reads it back without checking it.
    w.WriteInt32(1);
    w.WriteFloat(m_fStartValue);
    w.WriteFloat(m_fEndValue);
    return w.Ok();
}

bool CGMovieIntervalFloatParamController::Load(CGFile& file) {
    if (!CGMovieParamController::Load(file)) return false;
    CGRecordReader r(file, u"CGMovieIntervalFloatParamController::Load");
    r.ReadInt32(); // version, not checked
    // These fields are assigned as they are read. The result is whatever r.Ok reports after the
    // reads.
    m_fStartValue = r.ReadFloat();
    m_fEndValue = r.ReadFloat();
    return r.Ok();
}

// ---- Line path ----

void CGMovieLinePathController::ResetControllers() {
    CGMovieParamController::ResetControllers();
    WriteVec3(m_vStartPos);
}

bool CGMovieLinePathController::UpdateControl(int32_t updateId, float timeStep) {
    if (!CGMovieParamController::UpdateControl(updateId, timeStep)) return false;
    float x = 0.0f;
    if (!StepInterval(timeStep, x)) return true;
    // Each component is blended separately. Example: start (0,0,0), end (4,2,0), x 0.5 gives
    // (2,1,0).
    m_vCurrent.x = m_vStartPos.x + (m_vEndPos.x - m_vStartPos.x) * x;
    m_vCurrent.y = m_vStartPos.y + (m_vEndPos.y - m_vStartPos.y) * x;
    m_vCurrent.z = m_vStartPos.z + (m_vEndPos.z - m_vStartPos.z) * x;
    WriteVec3(m_vCurrent);
    return true;
}

bool CGMovieLinePathController::Save(CGFile& file) {
    if (!CGMovieParamController::Save(file)) return false;
    CGRecordWriter w(file, u"CGMovieLinePathController::Save");
    w.WriteInt32(1);
    w.WriteVec3(m_vStartPos);
    w.WriteVec3(m_vEndPos);
    return w.Ok();
}

bool CGMovieLinePathController::Load(CGFile& file) {
    if (!CGMovieParamController::Load(file)) return false;
    CGRecordReader r(file, u"CGMovieLinePathController::Load");
    r.ReadInt32(); // version, not checked
    m_vStartPos = r.ReadVec3();
    m_vEndPos = r.ReadVec3();
    return r.Ok();
}

// ---- Sound ----

void CGMovieSndController::ResetControllers() {
    CGMovieParamController::ResetControllers();
    // Clearing both flags lets play and stop fire again after a reset. The stop command then halts
    // the targets.
    m_blStarted = false;
    m_blStopped = false;
    SendCommand(kSndCommandStop);
}

bool CGMovieSndController::UpdateControl(int32_t updateId, float timeStep) {
    if (!CGMovieParamController::UpdateControl(updateId, timeStep)) return false;
    // An action time of 0 freezes the clock, and no command is sent.
    if (m_fActionTime == 0.0f) return true;
    m_fLocalTime += timeStep;
    // The comparison is strict, so with delay 0, play fires on the first step with a positive dt,
    // not at local time 0.
    if (m_fLocalTime > m_fStartDelay && !m_blStarted) {
        m_blStarted = true;
        SendCommand(kSndCommandPlay);
    }
    // Stops once the local time reaches delay plus action. With delay 1 and action 2, that is at
    // 3. A step that jumps past the end sends play and then stop in the same update.
    if (m_fStartDelay + m_fActionTime <= m_fLocalTime && !m_blStopped) {
        m_blStopped = true;
        SendCommand(kSndCommandStop);
    }
    return true;
}

void CGMovieSndController::SetTime(float t) {
    CGMovieParamController::SetTime(t);
    // After the base seek, the new time also goes to every target as a float record through
    // SetParam.
    SendFloatParam(t);
}

bool CGMovieSndController::Save(CGFile& file) {
    if (!CGMovieParamController::Save(file)) return false;
    CGRecordWriter w(file, u"CGMovieSndController::Save");
    w.WriteInt32(1);
    return w.Ok();
}

bool CGMovieSndController::Load(CGFile& file) {
    if (!CGMovieParamController::Load(file)) return false;
    CGRecordReader r(file, u"CGMovieSndController::Load");
    r.ReadInt32(); // version, not checked
    return r.Ok();
}

// ---- Alpha time ----

bool CGMovieAlphaTimeController::UpdateControl(int32_t updateId, float timeStep) {
    if (!CGMovieParamController::UpdateControl(updateId, timeStep)) return false;
    // Uses the elapsed time after the advance. Example: alpha 2 and an elapsed time of 1.5 write
    // 3.
    if (StepActing(timeStep)) WriteFloat(m_fAlpha * m_fElapsedTime);
    return true;
}

bool CGMovieAlphaTimeController::Save(CGFile& file) {
    if (!CGMovieParamController::Save(file)) return false;
    CGRecordWriter w(file, u"CGMovieAlphaTimeController::Save");
    w.WriteInt32(1);
    w.WriteFloat(m_fAlpha);
    return w.Ok();
}

bool CGMovieAlphaTimeController::Load(CGFile& file) {
    if (!CGMovieParamController::Load(file)) return false;
    CGRecordReader r(file, u"CGMovieAlphaTimeController::Load");
    r.ReadInt32(); // version, not checked
    m_fAlpha = r.ReadFloat();
    return r.Ok();
}

// ---- Function ----

float CGMovieFloatFuncController::Evaluate() const {
    // Every case works on u = x·B.
    const float u = m_fX * m_fB;
    switch (m_nFuncID) {
        case 0:
            return m_fA * SinF(u);
        case 1:
            return m_fA * CosF(u);
        case 2:
            return m_fA * static_cast<float>(std::tan(static_cast<double>(u)));
        case 3:
            return m_fA * u;
        case 4:
            // When |u| is below 1e-5, the result is 1e38 instead of a division. For example, x = 0
            // gives 1e38.
            return (u >= 0.00001f || u <= -0.00001f) ? m_fA / u : 1e38f;
        case 5:
            return m_fA + u;
        case 6:
            return m_fA - u;
        case 7:
            // A negative u writes 0 instead of taking a square root.
            return u >= 0.0f ? m_fA * SqrtF(u) : 0.0f;
        default:
            // Any function id outside 0–7 writes A unchanged.
            return m_fA;
    }
}

bool CGMovieFloatFuncController::UpdateControl(int32_t updateId, float timeStep) {
    if (!CGMovieParamController::UpdateControl(updateId, timeStep)) return false;
    if (StepActing(timeStep)) WriteFloat(Evaluate());
    return true;
}

void CGMovieFloatFuncController::Clear() {
    // Only the function fields are reset: the base Clear is not called, so the delay, action time
    // and links stay as they are.
    m_nFuncID = 0;
    m_fA = 1.0f;
    m_fB = 1.0f;
    m_fX = 1.0f;
}

bool CGMovieFloatFuncController::Save(CGFile& file) {
    if (!CGMovieParamController::Save(file)) return false;
    CGRecordWriter w(file, u"CGMovieFloatFuncController::Save");
    w.WriteInt32(1);
    w.WriteInt32(m_nFuncID);
    w.WriteFloat(m_fA);
    w.WriteFloat(m_fB);
    w.WriteFloat(m_fX);
    return w.Ok();
}

bool CGMovieFloatFuncController::Load(CGFile& file) {
    if (!CGMovieParamController::Load(file)) return false;
    CGRecordReader r(file, u"CGMovieFloatFuncController::Load");
    r.ReadInt32(); // version, not checked
    m_nFuncID = r.ReadInt32();
    m_fA = r.ReadFloat();
    m_fB = r.ReadFloat();
    m_fX = r.ReadFloat();
    return r.Ok();
}

// ---- Vector composer ----

bool CGMovieVectorComposerController::UpdateControl(int32_t updateId, float timeStep) {
    if (!CGMovieParamController::UpdateControl(updateId, timeStep)) return false;
    // Each acting step sends the current vector, including any components that drivers changed
    // through the rows since the last step.
    if (StepActing(timeStep)) WriteVec3(m_vValue);
    return true;
}

bool CGMovieVectorComposerController::Save(CGFile& file) {
    if (!CGMovieParamController::Save(file)) return false;
    CGRecordWriter w(file, u"CGMovieVectorComposerController::Save");
    w.WriteInt32(1);
    w.WriteVec3(m_vValue);
    return w.Ok();
}

bool CGMovieVectorComposerController::Load(CGFile& file) {
    if (!CGMovieParamController::Load(file)) return false;
    CGRecordReader r(file, u"CGMovieVectorComposerController::Load");
    r.ReadInt32(); // version, not checked
    m_vValue = r.ReadVec3();
    return r.Ok();
}

void RegisterSimpleMovieControllerKinds() {
    // Only kinds 0, 1, 2, 4, 5 and 6 are registered here, and the boolean results are not checked.
    RegisterMovieControllerKind(MCK_INTERVAL_FLOAT, []() -> CGMovieParamController* {
        return new CGMovieIntervalFloatParamController();
    });
    RegisterMovieControllerKind(MCK_LINE_PATH,
                                []() -> CGMovieParamController* { return new CGMovieLinePathController(); });
    RegisterMovieControllerKind(MCK_SOUND,
                                []() -> CGMovieParamController* { return new CGMovieSndController(); });
    RegisterMovieControllerKind(MCK_ALPHA_TIME,
                                []() -> CGMovieParamController* { return new CGMovieAlphaTimeController(); });
    RegisterMovieControllerKind(MCK_FLOAT_FUNCTION,
                                []() -> CGMovieParamController* { return new CGMovieFloatFuncController(); });
    RegisterMovieControllerKind(MCK_VECTOR_COMPOSER, []() -> CGMovieParamController* {
        return new CGMovieVectorComposerController();
    });
}

} // namespace DI20
