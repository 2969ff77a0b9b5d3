/*
 * Keeps the table of kind names and default IDs, the registry of factories by kind, and the base
 * controller's record, clock and target-writing helpers. ReadMovieController reads the kind word,
 * builds the controller through the registered factory, then lets the controller's own Load read
 * the rest of the record. Every step helper reads and writes the same four fields: local time,
 * elapsed time, start delay and action time. The send helpers walk m_arrBoundParams and reach each
 * target either through its setter or through SetParam.
 */
#include "engine/movie/movie_controller.h"

#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/core/ref_counter.h"

#include <iterator>

namespace DI20 {

namespace {

// Caps the registry. A new kind is refused once 32 are held, but the factory of a kind already
// held can still be replaced.
constexpr int32_t kMaxControllerKinds = 32;

// Indexed by kind number, so the rows must follow EMovieControllerKind. For example, row 8 is kind
// MCK_PS_ANIM, with class id 536, the value CGMoviePSAnimController::GetClassID answers.
constexpr SMovieControllerKindInfo kKindTable[] = {
    {u"dt_float Lerp(a, b) controller", u"Float_ctrl_", 515},
    {u"VECTOR Lerp(v1, v2) controller", u"Vector_ctrl_", 516},
    {u"SOUND play controller", u"Sound_ctrl_", 517},
    {u"VIEWPORT controller", u"Viewport_ctrl_", 519},
    {u"dt_float AlphaTime controller", u"FloatAlphaTime_ctrl_", 530},
    {u"dt_float function controller", u"FloatFunc_ctrl_", 531},
    {u"VECTOR composer controller", u"VectorComposer_ctrl_", 532},
    {u"VECTOR spline controller", u"VectorSpline_ctrl_", 534},
    {u"PS Anim controller", u"PSAnim_ctrl_", 536},
    {u"dt_float spline controller", u"FloatSpline_ctrl_", 538},
};

// One registration. CreateMovieController and RegisterMovieControllerKind both scan these entries
// linearly.
struct SControllerKindEntry {
    int32_t nKind;
    MovieControllerFactory pfnCreate;
};

// Filled by the registration calls; plain data, no constructor runs at start-up.
SControllerKindEntry g_arrKinds[kMaxControllerKinds];
// Only entries below this count are read, so resetting it to 0 is enough to drop every
// registration.
int32_t g_nKinds = 0;

} // namespace

const SMovieControllerKindInfo* GetMovieControllerKindInfo(int32_t kind) {
    // A negative kind, or one of 10 or more, gets null.
    if (kind < 0 || kind >= static_cast<int32_t>(std::size(kKindTable))) return nullptr;
    return &kKindTable[kind];
}

const char16_t* MovieControllerKindName(int32_t kind) {
    const SMovieControllerKindInfo* info = GetMovieControllerKindInfo(kind);
    return info ? info->szDisplayName : nullptr;
}

bool RegisterMovieControllerKind(int32_t kind, MovieControllerFactory factory) {
    // A null factory is rejected before the scan, so an existing registration for the kind stays
    // as it was.
    if (!factory) return false;
    for (int32_t i = 0; i < g_nKinds; ++i) {
        // A duplicate kind replaces the factory in place, so registering again does not use
        // another slot.
        if (g_arrKinds[i].nKind == kind) {
            g_arrKinds[i].pfnCreate = factory;
            return true;
        }
    }
    if (g_nKinds >= kMaxControllerKinds) return false;
    g_arrKinds[g_nKinds++] = {kind, factory};
    return true;
}

void ClearMovieControllerKinds() {
    g_nKinds = 0;
}

CGMovieParamController* CreateMovieController(int32_t kind) {
    for (int32_t i = 0; i < g_nKinds; ++i)
        if (g_arrKinds[i].nKind == kind) return g_arrKinds[i].pfnCreate();
    return nullptr;
}

CGMovieParamController* ReadMovieController(CGFile& file) {
    CGRecordReader r(file, u"ReadMovieController");
    const int32_t kind = r.ReadInt32();
    // A short read returns here, before any controller is built and without this function's own
    // log line.
    if (!r.Ok()) return nullptr;
    // Adopting the factory's reference means each early return below releases the new controller.
    auto controller = TRefPtr<CGMovieParamController>::Adopt(CreateMovieController(kind));
    if (!controller) {
        WriteLog(u"ReadMovieController: unknown controller kind %d\n", kind);
        return nullptr;
    }
    if (!controller->Load(file)) {
        WriteLog(u"ReadMovieController: the record of a controller of kind %d could not be read\n", kind);
        // Resets the times and drops any links a partial Load attached before the reference goes
        // away.
        controller->Clear();
        return nullptr;
    }
    // Detach hands the single reference to the caller.
    return controller.Detach();
}

// ---- Rows ----

constinit const CGParamRow CGMovieParamController::s_paramRows[] = {
    ParamSection(u"Common Controller properties"),
    ParamRow(u"m_fStartDelay", EPT_FLOAT, u"Start Delay").Member<&CGMovieParamController::m_fStartDelay>(),
    ParamRow(u"m_fActionTime", EPT_FLOAT, u"Action time").Member<&CGMovieParamController::m_fActionTime>(),
    ParamRow(u"m_nClassID", EPT_STRING, u"ClassID").Get([](CEditParams* self, void* out) {
        // The ClassID row shows the kind's display name, not a number. It is empty for a kind
        // outside the table.
        const char16_t* name = MovieControllerKindName(static_cast<CGMovieParamController*>(self)->m_nKind);
        static_cast<CGString*>(out)->Assign(name ? name : u"");
    }),
    ParamRow(u"m_strID", EPT_STRING, u"ObjectID").Member<&CGMovieParamController::m_strID>(),
    ParamSectionEnd(u"__Common Controller properties"),
};
// No parent table: the kind tables in movie_controllers.cpp chain to this one.
constinit const CGParamTable CGMovieParamController::s_paramTable = ParamTable(s_paramRows, nullptr);

// ---- The controller ----

CGMovieParamController::CGMovieParamController(int32_t kind) : m_nKind(kind) {
    const SMovieControllerKindInfo* info = GetMovieControllerKindInfo(kind);
    // A kind outside the table leaves the ID empty.
    if (info) m_strID.Assign(info->szDefaultID);
}

CGMovieParamController::~CGMovieParamController() {
    // The qualified call runs the base reset directly; during destruction a kind's override would
    // not run anyway.
    CGMovieParamController::Clear();
}

CEditParams* CGMovieParamController::QueryInterface(int32_t interfaceId) {
    // Only interface ids 0 and 1 are answered. Any other id gets null.
    if (interfaceId != 0 && interfaceId != 1) return nullptr;
    return NewRef(this);
}

void CGMovieParamController::Clear() {
    m_fStartDelay = 0.0f;
    m_fActionTime = 1.0f;
    m_fLocalTime = 0.0f;
    ClearControlLinks();
}

bool CGMovieParamController::Save(CGFile& file) {
    {
        // The braces end the writer's lifetime before SaveControlLinks writes to the same file.
        // Load reads in the same order.
        CGRecordWriter w(file, u"CGMovieParamController::Save");
        w.WriteInt32(m_nKind);
        w.WriteInt32(1);
        w.WriteString(m_strID);
        w.WriteFloat(m_fStartDelay);
        w.WriteFloat(m_fActionTime);
        if (!w.Ok()) return false;
    }
    return SaveControlLinks(file);
}

bool CGMovieParamController::Load(CGFile& file) {
    CGRecordReader r(file, u"CGMovieParamController::Load");
    // The kind word is not read here, because ReadMovieController has already consumed it.
    r.ReadInt32(); // version, not checked
    CGString id;
    r.ReadString(id);
    const float delay = r.ReadFloat();
    const float actionTime = r.ReadFloat();
    if (!r.Ok()) return false;
    // The fields are assigned only after r.Ok, so a short record leaves the old ID and times in
    // place.
    m_strID.Assign(id);
    m_fStartDelay = delay;
    m_fActionTime = actionTime;
    return LoadControlLinks(file);
}

void CGMovieParamController::SetTime(float t) {
    // Zeroing the elapsed time makes the next step of the keyed and acting kinds compare against 0
    // as their elapsed time before the step.
    m_fElapsedTime = 0.0f;
    m_fLocalTime = t;
    // One below the last tick id (wrapping), so the update is never refused.
    UpdateControl(static_cast<int32_t>(static_cast<uint32_t>(GetLastUpdateID()) - 1u), 0.0f);
}

float CGMovieParamController::AdvanceTime(float dt) {
    // Example: delay 2, local 1.5, dt 1 gives local 2.5 and an elapsed time of 0.5.
    m_fLocalTime += dt;
    m_fElapsedTime = m_fLocalTime - m_fStartDelay;
    return m_fElapsedTime;
}

bool CGMovieParamController::IsActing(float elapsedBefore) const {
    // The elapsed time is taken from before the step, so the step that crosses the action time
    // still acts once. With delay 1 and action 3, a before-value of 2.9 acts; a before-value of 3
    // does not.
    return m_fActionTime != 0.0f && m_fLocalTime >= m_fStartDelay && elapsedBefore < m_fActionTime;
}

bool CGMovieParamController::StepActing(float dt) {
    if (m_fActionTime == 0.0f) return false;
    // Captured before AdvanceTime changes it.
    const float before = m_fElapsedTime;
    AdvanceTime(dt);
    return IsActing(before);
}

bool CGMovieParamController::StepKeyed(float dt) {
    if (m_fActionTime == 0.0f) return false;
    const float before = m_fElapsedTime;
    AdvanceTime(dt);
    // Written as the negation of the stop conditions, so a comparison with NaN lets the kind act.
    return !(m_fLocalTime < m_fStartDelay || before >= m_fActionTime);
}

bool CGMovieParamController::StepInterval(float dt, float& x) {
    if (m_fActionTime == 0.0f) return false;
    // Only the local time moves. m_fElapsedTime is left as it was.
    m_fLocalTime += dt;
    if (m_fLocalTime < m_fStartDelay) return false;
    // Example: delay 1, action 4, local 3 gives x = 0.5. Local 6 gives 1.25, which is clamped to
    // 1, so the end value keeps being written after the action time.
    x = (m_fLocalTime - m_fStartDelay) / m_fActionTime;
    if (x > 1.0f) x = 1.0f;
    return true;
}

void CGMovieParamController::WriteFloat(float value) {
    CEditParamValue v;
    v.m_fValue = value;
    v.m_nType = EPT_FLOAT;
    WriteBoundParams(v);
}

void CGMovieParamController::WriteVec3(const CGVec3& value) {
    CEditParamValue v;
    v.m_v3Value = value;
    v.m_nType = EPT_VEC3;
    WriteBoundParams(v);
}

void CGMovieParamController::SendCommand(int32_t command) {
    SendToTargets(command, 0.0f, EPT_INT, true);
}

void CGMovieParamController::SendCommandParam(int32_t command) {
    SendToTargets(command, 0.0f, EPT_INT, false);
}

void CGMovieParamController::SendFloatParam(float value) {
    SendToTargets(0, value, EPT_FLOAT, false);
}

void CGMovieParamController::SendToTargets(int32_t integer, float number, int32_t type, bool useSetters) {
    // The self reference keeps the controller alive while targets run their setters or SetParam.
    const TRefPtr<CGControlable> self(this);
    for (uint32_t i = 0; i < m_arrBoundParams.GetCount(); ++i) {
        const CGControllerBinding* link = m_arrBoundParams.GetAt(i);
        if (!link->m_pObject) continue;
        const TRefPtr<CGControlable> target(link->m_pObject);
        if (useSetters && link->m_pfnSetter) {
            // The setter gets the address of the local copy of the integer, and the continue skips
            // SetParam for this target.
            link->m_pfnSetter(target->GetObjectPtr(), &integer);
            continue;
        }
        CGString name;
        // The parameter name is copied into a CGString before SetParam is called.
        name.Assign(link->m_strParamName);
        CEditParamValue v;
        v.m_nValue = integer;
        v.m_fValue = number;
        v.m_nType = type;
        target->SetParam(name.GetText(), v);
    }
}

void CGMovieParamController::SendToSetters(CEditParams* object) {
    if (!object) return;
    const TRefPtr<CGControlable> self(this);
    for (uint32_t i = 0; i < m_arrBoundParams.GetCount(); ++i) {
        const CGControllerBinding* link = m_arrBoundParams.GetAt(i);
        if (!link->m_pObject || !link->m_pfnSetter) continue;
        const TRefPtr<CGControlable> target(link->m_pObject);
        // The setter receives the address of the object pointer, not the pointer itself.
        link->m_pfnSetter(target->GetObjectPtr(), &object);
    }
}

void CGMovieParamController::ResetToStart() {
    CGControlable::ResetControllers();
    m_fLocalTime = 0.0f;
    m_fElapsedTime = 0.0f;
    // Uses the id two below the last tick id, where SetTime uses one below. For example, a last
    // tick id of 10 updates under 8.
    UpdateControl(static_cast<int32_t>(static_cast<uint32_t>(GetLastUpdateID()) - 2u), 0.0f);
}

} // namespace DI20
