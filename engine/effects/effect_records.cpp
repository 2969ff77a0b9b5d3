// The effect record's base part, the type registry, the stream reader every host uses and the
// stand-alone effect file.
#include "engine/core/disk_file.h"
#include "engine/core/engine_log.h"
#include "engine/core/record_io.h"
#include "engine/effects/anim_effect.h"
#include "engine/effects/effect.h"
#include "engine/effects/effect_container.h"
#include "engine/effects/effect_event.h"
#include "engine/effects/effect_handler.h"
#include "engine/effects/effect_letters.h"
#include "engine/effects/effect_logic.h"
#include "engine/effects/general_particle_system.h"
#include "engine/effects/particle_effect.h"
#include "engine/effects/static_effect.h"

namespace DI20 {

namespace {

// The registry's size: a type below zero or at or above this count is rejected both by
// RegisterEffectType and by CreateEffect.
constexpr int32_t kEffectTypeCount = 4;
// Filled by the registration calls; a plain table of pointers, zero before the first call.
CreateEffectFunc g_arrCreateEffect[kEffectTypeCount];

// These factories are the ones RegisterEffectClasses installs, one per effect type. ReadEffect
// adopts each new object into a TRefPtr.
CGEffect* NewContainer() {
    return new CGEffectContainer;
}

CGEffect* NewParticleEffect() {
    return new CGParticleEffect;
}

CGEffect* NewAnimEffect() {
    return new CGAnimEffect;
}

CGEffect* NewStaticEffect() {
    return new CGStaticEffect;
}

} // namespace

// An out-of-range type returns false and leaves the table unchanged. Registering the same type
// twice keeps the later creator, and a null create empties the slot, so CreateEffect returns null
// for that type.
bool RegisterEffectType(int32_t type, CreateEffectFunc create) {
    if (type < 0 || type >= kEffectTypeCount) return false;
    g_arrCreateEffect[type] = create;
    return true;
}

// Must run before CreateEffect or ReadEffect can succeed: until then every slot is zero and
// creation returns null. It also installs sprite animation services and the particle system kinds.
void RegisterEffectClasses() {
    RegisterEffectType(EFFECT_CONTAINER, &NewContainer);
    RegisterEffectType(EFFECT_PARTICLE, &NewParticleEffect);
    RegisterEffectType(EFFECT_ANIMATION, &NewAnimEffect);
    InstallSpriteAnimationServices();
    RegisterEffectType(EFFECT_STATIC, &NewStaticEffect);
    RegisterParticleSystemClasses();
}

// An unknown type and a registered type with no creator both give null, so ReadEffect logs them
// alike as an unknown type.
CGEffect* CreateEffect(int32_t type) {
    if (type < 0 || type >= kEffectTypeCount || !g_arrCreateEffect[type]) return nullptr;
    return g_arrCreateEffect[type]();
}

// Reads the 4-byte type word, creates that effect, loads its record and builds its full ID.
// Returns null with a log line on any failure. On success the caller receives the effect's
// reference.
CGEffect* ReadEffect(CGFile& file, CGERenderer* renderer, CGSndManager* sndManager, bool createResources) {
    uint32_t type = 5;
    if (!file.IsOpen() || file.Read(&type, 4) != 4) {
        WriteLog(u"ReadEffect: the type word cannot be read");
        return nullptr;
    }
    // Adopt takes over the creator's reference, so each early return below releases the effect.
    auto effect = TRefPtr<CGEffect>::Adopt(CreateEffect(static_cast<int32_t>(type)));
    if (!effect) {
        WriteLog(u"ReadEffect: unknown effect type %d", static_cast<int32_t>(type));
        return nullptr;
    }
    if (!effect->Load(file, renderer, sndManager, createResources)) {
        WriteLog(u"ReadEffect: the effect of type %d does not read", static_cast<int32_t>(type));
        // Clear drops whatever the failed load already attached before the TRefPtr releases the
        // effect.
        effect->Clear();
        return nullptr;
    }
    // Built only after a whole load, since the ID and namespace ID come from the record just read.
    effect->BuildFullID();
    // Detach passes the reference to the caller without releasing it.
    return effect.Detach();
}

// The class ID goes first because it is the word ReadEffect consumes to pick the type. Load starts
// after it at the version (2) and must read the remaining fields in exactly this order.
bool CGEffect::Save(CGFile& file) {
    CGRecordWriter w(file, u"CGEffect::Save");
    w.WriteUInt32(static_cast<uint32_t>(m_nClassID));
    w.WriteUInt32(2);
    w.WriteString(m_strID);
    w.WriteString(m_strNamespaceID);
    w.WriteUInt32(m_nFlags);
    w.WriteVec3(m_vPos);
    w.WriteVec3(m_vScale);
    w.WriteFloat(m_fAngleZ);
    w.WriteFloat(m_fForcedAlpha);
    w.WriteFloat(m_fFadeInSpeed);
    w.WriteFloat(m_fFadeOutSpeed);
    w.WriteInt32(m_nFadeState);
    w.WriteInt32(m_nExecType);
    // The logic lists are not written after a failed field. Past this point the result depends
    // only on w's state.
    if (!w.Ok() || !SaveLogicLists(file, m_arrLogicVars, m_arrPredicates)) return false;
    WriteRecordList(w, file, m_arrHandlers, u"handler");
    WriteRecordList(w, file, m_arrDynProcs, u"dynamic rule");
    return w.Ok();
}

// The trailing bool is unused here. Handlers and dynamic rules are appended to the lists already
// held, not put in place of them.
bool CGEffect::Load(CGFile& file, CGERenderer* renderer, CGSndManager* sndManager, bool) {
    if (!file.IsOpen()) return false;
    SetContexts(renderer, sndManager);
    CGRecordReader r(file, u"CGEffect::Load");
    const int32_t version = r.ReadInt32();
    r.ReadString(m_strID);
    r.ReadString(m_strNamespaceID);
    m_nFlags = r.ReadUInt32();
    m_vPos = r.ReadVec3();
    m_vScale = r.ReadVec3();
    m_fAngleZ = r.ReadFloat();
    m_fForcedAlpha = r.ReadFloat();
    m_fFadeInSpeed = r.ReadFloat();
    m_fFadeOutSpeed = r.ReadFloat();
    m_nFadeState = r.ReadInt32();
    m_nExecType = r.ReadInt32();
    if (!r.Ok() || !ReadLogicLists(file, m_arrLogicVars, m_arrPredicates, u"CGEffect::Load")) return false;
    const int32_t handlers = r.ReadCount(4);
    for (int32_t i = 0; i < handlers && r.Ok(); ++i) {
        TRefPtr<CGEffectEventHandler> handler =
            TRefPtr<CGEffectEventHandler>::Adopt(new CGEffectEventHandler);
        // A handler that fails to load is released by its TRefPtr and ends the load. Handlers
        // appended before it stay in m_arrHandlers.
        if (!handler->Load(file)) return false;
        m_arrHandlers.AppendRef(handler.Get());
    }
    // Records older than version 2 carry no dynamic-rule list, so m_arrDynProcs is left as it was.
    if (version >= 2) {
        const int32_t procs = r.ReadCount(4);
        for (int32_t i = 0; i < procs && r.Ok(); ++i) {
            TRefPtr<CGEffectDynParamProc> proc = TRefPtr<CGEffectDynParamProc>::Adopt(ReadDynParamProc(file));
            if (!proc) return false;
            m_arrDynProcs.AppendRef(proc.Get());
        }
    }
    return r.Ok();
}

CGEffect* LoadClickPenaltyEffect(CGERenderer* renderer) {
    CGDiskFile file(0);
    // Null when the data file cannot be opened. A failed read also gives null, but the file is
    // still closed.
    if (!OpenDataFile(file, u"ClickPenalty.fx")) return nullptr;
    CGEffect* effect = ReadEffect(file, renderer, nullptr, true);
    file.Close();
    return effect;
}

// ---- logic records ----

namespace {

// Reads a class word; false (logged) when it cannot be read.
bool ReadClassWord(CGFile& file, const char16_t* method, int32_t& word) {
    CGRecordReader r(file, method);
    word = r.ReadInt32();
    return r.Ok();
}

// Creates the element of the class word and loads it; null, with a log line naming the reader and
// the class, for an unknown class or a record that does not read whole.
template <class T, class Create, class Drop>
T* ReadLogicRecord(CGFile& file, const char16_t* method, Create create, Drop drop) {
    int32_t word = -1;
    if (!ReadClassWord(file, method, word)) return nullptr;
    // A null from create means an unknown class, which is logged with the reader's name.
    T* element = create(word);
    if (!element) {
        WriteLog(u"%s: unknown class id %d", method, word);
        return nullptr;
    }
    if (!element->Load(file)) {
        WriteLog(u"%s: the record of class %d does not read", method, word);
        // The drop differs by element: variables and dynamic rules are released, while predicates
        // are deleted outright.
        drop(element);
        return nullptr;
    }
    return element;
}

// The drop of a counted element that did not read: its creator's reference, the only one.
void ReleaseElement(CRefCounter* element) {
    element->Release();
}

} // namespace

CGBasicEffectLogicVariable* ReadEffectLogicVariable(CGFile& file) {
    return ReadLogicRecord<CGBasicEffectLogicVariable>(file, u"ReadEffectLogicVariable",
                                                       &CreateEffectLogicVariable, &ReleaseElement);
}

CGEffectLogicProc* ReadEffectLogicPredicate(CGFile& file) {
    return ReadLogicRecord<CGEffectLogicProc>(file, u"ReadEffectLogicPredicate", &CreateEffectLogicPredicate,
                                              [](CGEffectLogicProc* rule) { delete rule; });
}

CGEffectDynParamProc* CreateDynParamProc(int32_t kind) {
    // Kind 0 is the only kind known here. Any other kind gives null, which ReadDynParamProc logs
    // as an unknown class id.
    return kind == 0 ? new CGEffectDynParamProcTimeFunc : nullptr;
}

CGEffectDynParamProc* ReadDynParamProc(CGFile& file) {
    return ReadLogicRecord<CGEffectDynParamProc>(file, u"ReadDynParamProc", &CreateDynParamProc,
                                                 &ReleaseElement);
}

} // namespace DI20
