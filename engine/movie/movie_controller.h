// DI20::CGMovieParamController: the base of the movie controllers, which drive named properties of
// layers, of the chunk's viewport and of other controllers over a chunk's time line. It holds the
// ID, the start delay, the action time and the clock; the kinds compute a value and write it into
// their bound targets (WriteFloat, WriteVec3: storage, else setter, else SetParam).
//
// Record: int32 kind, int32 version 1, ID, f32 start delay, f32 action time, the control links as
// CGControlable::SaveControlLinks writes them, then the kind's block (int32 version and its
// fields), which the kind's Save appends and its Load reads.
//
// Update protocol: UpdateControl refuses a tick id it has seen, runs the controllers that drive
// this one first (the base), then the kind's step. Interval kinds compare the local time with the
// delay themselves; the others call AdvanceTime and act while IsActing says so.
//
// Kinds register their factories (RegisterMovieControllerKind); CreateMovieController and
// ReadMovieController know only what was registered.
#pragma once

#include "engine/core/cg_string.h"
#include "engine/core/controlable.h"
#include "engine/core/param_rows.h"

#include <cstdint>

namespace DI20 {

class CGFile;

// The kinds as files store them.
enum EMovieControllerKind : int32_t {
    MCK_INTERVAL_FLOAT = 0,
    MCK_LINE_PATH = 1,
    MCK_SOUND = 2,
    MCK_VIEWPORT = 3,
    MCK_ALPHA_TIME = 4,
    MCK_FLOAT_FUNCTION = 5,
    MCK_VECTOR_COMPOSER = 6,
    MCK_VECTOR_SPLINE = 7,
    MCK_PS_ANIM = 8,
    MCK_FLOAT_SPLINE = 9,
};

// One row of the kind table: display name, default ID and editor class id.
struct SMovieControllerKindInfo {
    const char16_t* szDisplayName;
    const char16_t* szDefaultID;
    int32_t nClassID;
};
// The row of kinds 0-9, or null.
const SMovieControllerKindInfo* GetMovieControllerKindInfo(int32_t kind);
// The display name of kinds 0-9, or null.
const char16_t* MovieControllerKindName(int32_t kind);

class CGMovieParamController : public CGControlable {
public:
    // The ID starts as the kind's default ID (empty for a kind outside the table).
    explicit CGMovieParamController(int32_t kind);

    // ---- CEditParams / CGControlable ----
    CEditParams* GetObjectPtr() override { return this; }
    CEditParams* QueryInterface(int32_t interfaceId) override;
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    const char16_t* GetControlID() override { return m_strID.GetText(); }
    // No controller offers storage or a setter for its own properties: drivers go through SetParam.
    void* GetParamPtr(const char16_t*) override { return nullptr; }
    CGParamSetFunc GetParamSetter(const char16_t*) override { return nullptr; }

    // ---- Own operations ----
    // Start delay 0, action time 1, local time 0, every link dropped.
    virtual void Clear();
    // The record up to the links; kinds append their block.
    virtual bool Save(CGFile& file);
    // The record after the kind word up to the links; kinds read their block after it. False when
    // the file is not open or the record is short.
    virtual bool Load(CGFile& file);
    virtual void SetID(const char16_t* id) { m_strID.Assign(id); }
    virtual float GetStartDelay() { return m_fStartDelay; }
    virtual float GetActionTime() { return m_fActionTime; }
    virtual void SetStartDelay(float seconds) { m_fStartDelay = seconds; }
    // Elapsed time 0, local time t, then one update with step 0 under a tick id that is not refused.
    virtual void SetTime(float t);

    // Local time += dt; elapsed time = local time - start delay; answers the elapsed time.
    float AdvanceTime(float dt);
    int32_t GetKind() const { return m_nKind; }
    const CGString& GetID() const { return m_strID; }
    float GetLocalTime() const { return m_fLocalTime; }
    float GetElapsedTime() const { return m_fElapsedTime; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGMovieParamController() override;

    // The activity rule of the kinds that use AdvanceTime: the local time has reached the delay and
    // the elapsed time before the step was below the action time (an action time of 0 never acts).
    bool IsActing(float elapsedBefore) const;
    // One step of the kinds that use AdvanceTime: the clock advanced (not for an action time of 0),
    // then whether the kind acts now.
    bool StepActing(float dt);
    // The same step for the keyed kinds, which stand still only while the local time is short of
    // the delay or once the elapsed time before the step has reached the action time (a time that
    // is not a number stops neither).
    bool StepKeyed(float dt);
    // One step of the interval kinds: the local time advanced (not for an action time of 0); once
    // the delay is reached, true with the part of the action time passed (at most 1) in `x`.
    bool StepInterval(float dt, float& x);
    // Writes the value into every bound target (code 4 / code 7 records for SetParam).
    void WriteFloat(float value);
    void WriteVec3(const CGVec3& value);
    // A media command: a target with a setter gets a pointer to the integer, any other SetParam with
    // a code-3 record; storage is never written.
    void SendCommand(int32_t command);
    // SetParam with a code-3 record on every target, setters and storage left aside.
    void SendCommandParam(int32_t command);
    // SetParam with a code-4 record on every target, setters and storage left aside.
    void SendFloatParam(float value);
    // The setter of every target that offers one gets the object (a camera); no other target is
    // written.
    void SendToSetters(CEditParams* object);
    // The reset of the kinds that run through AdvanceTime: the base reset, the clock to 0, then one
    // update with step 0 under the last tick id minus 2.
    void ResetToStart();
    // The value to every target: an integer (code 3, through a setter when useSetters and the target
    // offers one) or a float (code 4).
    void SendToTargets(int32_t integer, float number, int32_t type, bool useSetters);

    int32_t m_nKind;
    CGString m_strID;
    float m_fStartDelay = 0.0f;
    float m_fActionTime = 1.0f;
    float m_fLocalTime = 0.0f;
    float m_fElapsedTime = 0.0f;
};

// The chunk's name for dropping one link of a controller read from a file (no target is told).
inline bool RemoveControllerBindingAt(CGControlable& controller, int32_t index) {
    return controller.RemoveBoundParamAt(index);
}

// ---- The factory ----
using MovieControllerFactory = CGMovieParamController* (*)();
// Registers (or replaces) the factory of a kind; false when the table is full or it is null.
bool RegisterMovieControllerKind(int32_t kind, MovieControllerFactory factory);
// Drops every registration (tests).
void ClearMovieControllerKinds();
// A new controller of the kind (one reference), or null for a kind nobody registered.
CGMovieParamController* CreateMovieController(int32_t kind);
// The kind word and the controller's record: the new controller (one reference), or null with a
// log line when the file is not open, the kind is unknown or the record cannot be read.
CGMovieParamController* ReadMovieController(CGFile& file);

// The override group a controller class declares in one line of its class body (the class
// defines each function): the step of an update, and the record written and read.
#define DI20_MOVIE_CONTROLLER_OVERRIDES                                                                      \
    bool UpdateControl(int32_t updateId, float timeStep) override;                                           \
    bool Save(CGFile& file) override;                                                                        \
    bool Load(CGFile& file) override

} // namespace DI20
