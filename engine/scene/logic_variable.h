// Logic variables: the named booleans of a level's scenario logic. A frame owns a list of them and
// the level a few system variables. Three kinds: a plain boolean; a timed boolean that reads true
// only once a random delay has passed after it was set; a counter whose value is whether an integer
// lies in one of a list of intervals.
//
// Record (little-endian): int32 file class id (0 plain, 1 timed, 2 counter; read by
// ReadLogicVariable) | int32 base version 1 | name | uint32 flags | int32 own version | own part:
//   plain:   int32 value
//   timed:   f32 current delay, int32 armed, own version >= 2: f32 delay min, f32 delay max
//   counter: int32 counter, int32 n, n x (int32 min, int32 max)
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/core/param_rows.h"
#include "engine/events/scene_api.h"
#include "engine/objects/own_param_table.h"

#include <cstdint>

namespace DI20 {

class CGFile;
class CGRecordReader;
class CGRecordWriter;

enum : uint32_t {
    LVF_Constant = 0x1,      // SetValue, And, Or, Xor and Invert leave the value
    LVF_WantTU = 0x20000000, // the owner calls OnTimeUpdate every update
};

// Operations of ApplyLogicVariableOp and the logic-variable event.
enum : int32_t {
    LVOP_Set = 0,
    LVOP_Or = 1,
    LVOP_And = 2,
    LVOP_Xor = 3,
    LVOP_Not = 4,
};

class CGBasicLogicVariable;

// Brings an index of variables by name up to date with the list (unnamed variables left out).
void UpdateVariableIndex(TNameIndex<CGBasicLogicVariable>& index,
                         const TRefArray<CGBasicLogicVariable>& variables);

class CGBasicLogicVariable : public IGLogicVariable {
public:
    int32_t GetFileClassID() const { return m_nFileClassID; }
    uint32_t GetFlags() const { return m_nFlags; }
    void SetFlags(uint32_t flags) { m_nFlags = flags; }
    bool IsConstant() const { return (m_nFlags & LVF_Constant) != 0; }
    const CGString& GetName() const { return m_strName; }
    void SetName(const char16_t* name) {
        m_strName.Assign(name);
        NoteNameChange();
    }
    // True when the variable has a name and it equals name exactly (a null or empty name matches
    // nothing).
    bool HasName(const char16_t* name) const;

    // ---- Virtual operations ----
    void SetValue(bool value) override = 0;
    bool GetValue() override = 0;
    // SetValue (not GetValue), then GetValue.
    virtual bool Invert();
    virtual bool Or(bool value) = 0;
    virtual bool And(bool value) = 0;
    virtual bool Xor(bool value) = 0;
    // The whole record, file class id first. False when the file is not open or a write fell short.
    virtual bool Save(CGFile& file);
    // The record after the file class id. False (logged) for a closed file or a bad record.
    virtual bool Load(CGFile& file);
    virtual void OnTimeUpdate(uint32_t tickId, float dt);
    // One line in the named log file: the kind, the name and TRUE or FALSE.
    virtual void LogState(const char16_t* logFileName) = 0;

    CEditParams* GetObjectPtr() override { return this; }
    DI20_OWN_PARAM_TABLE;

protected:
    CGBasicLogicVariable(int32_t fileClassId, const char16_t* defaultName);
    ~CGBasicLogicVariable() override = default;

    virtual void SaveOwn(CGRecordWriter& w) = 0;
    virtual void LoadOwn(CGRecordReader& r) = 0;
    // The kind's name ("GLogicVariable", ...).
    virtual const char16_t* GetKindName() const = 0;
    virtual void OnBaseParamChanged() {}

    int32_t m_nFileClassID;
    uint32_t m_nFlags = 0;
    CGString m_strName;
};

class CGLogicVariable : public CGBasicLogicVariable {
public:
    CGLogicVariable();
    void SetValue(bool value) override;
    bool GetValue() override { return m_blValue; }
    bool Or(bool value) override;
    bool And(bool value) override;
    bool Xor(bool value) override;
    void LogState(const char16_t* logFileName) override;
    int32_t GetClassID() override { return 1080; }
    DI20_OWN_PARAM_TABLE;

protected:
    ~CGLogicVariable() override = default;
    void SaveOwn(CGRecordWriter& w) override;
    void LoadOwn(CGRecordReader& r) override;
    const char16_t* GetKindName() const override { return u"GLogicVariable"; }

    bool m_blValue = false;
};

class CGTimeredLogicVariable : public CGBasicLogicVariable {
public:
    CGTimeredLogicVariable();
    // Arms (true: draws a new delay and restarts the wait) or disarms; nothing when constant.
    void SetValue(bool value) override;
    // Armed and the delay has passed.
    bool GetValue() override;
    bool Or(bool value) override;
    bool And(bool value) override;
    bool Xor(bool value) override;
    // Advances the wait once per tick id.
    void OnTimeUpdate(uint32_t tickId, float dt) override;
    void LogState(const char16_t* logFileName) override;
    int32_t GetClassID() override { return 1081; }
    DI20_OWN_PARAM_TABLE;

    bool IsArmed() const { return m_blValue; }
    float GetDelay() const { return m_fDelay; }
    float GetElapsed() const { return m_fElapsed; }
    float GetDelayMin() const { return m_fDelayMin; }
    float GetDelayMax() const { return m_fDelayMax; }
    // Sets both bounds and draws a new current delay.
    void SetDelayRange(float delayMin, float delayMax);

protected:
    ~CGTimeredLogicVariable() override = default;
    void SaveOwn(CGRecordWriter& w) override;
    void LoadOwn(CGRecordReader& r) override;
    const char16_t* GetKindName() const override { return u"GTimeredLogicVariable"; }
    void OnBaseParamChanged() override { m_nFlags |= LVF_WantTU; }
    void DrawDelay();

    int32_t m_nLastTickID = -1;
    bool m_blValue = false; // armed
    float m_fDelayMin = 1.0f;
    float m_fDelayMax = 1.0f;
    float m_fDelay = 1.0f;
    float m_fElapsed = 0.0f;
};

class CGRefCounterLogicVariable : public CGBasicLogicVariable {
public:
    // One interval of counter values that read true; both ends belong to it.
    class CInterval : public CEditParams {
    public:
        CInterval() = default;
        CInterval(int32_t nMin, int32_t nMax) : m_nMin(nMin), m_nMax(nMax) {}
        int32_t GetClassID() override { return 0; }
        CEditParams* GetObjectPtr() override { return this; }
        DI20_OWN_PARAM_TABLE;
        bool Contains(int32_t v) const { return m_nMin <= v && v <= m_nMax; }

        int32_t m_nMin = 0;
        int32_t m_nMax = 1;

    protected:
        ~CInterval() override = default;
    };

    CGRefCounterLogicVariable();
    // The counter changes only through counter events and the property protocol.
    void SetValue(bool value) override { (void)value; }
    // True when the counter lies in some interval.
    bool GetValue() override;
    bool Or(bool value) override;
    bool And(bool value) override;
    bool Xor(bool value) override;
    void LogState(const char16_t* logFileName) override;
    int32_t GetClassID() override { return 1082; }
    DI20_OWN_PARAM_TABLE;

    int32_t GetCounter() const { return m_nCounter; }
    void SetCounter(int32_t counter) { m_nCounter = counter; }
    int32_t GetIntervalCount() const { return static_cast<int32_t>(m_arrTrueIntervals.GetCount()); }
    CInterval* GetInterval(int32_t i) const { return m_arrTrueIntervals.GetAt(static_cast<uint32_t>(i)); }
    bool AddInterval(int32_t nMin, int32_t nMax);

    // The interval list's array operations.
    DI20_EDIT_PARAM_LIST_OVERRIDES;

protected:
    ~CGRefCounterLogicVariable() override = default;
    void SaveOwn(CGRecordWriter& w) override;
    void LoadOwn(CGRecordReader& r) override;
    const char16_t* GetKindName() const override { return u"GRefCounterLogicVariable"; }

    TRefArray<CInterval> m_arrTrueIntervals;
    int32_t m_nCounter = 0;
};

// A new variable of the file class id (0, 1, 2) with one reference; null for any other id.
CGBasicLogicVariable* CreateLogicVariable(int32_t fileClassId);
// Reads the file class id and the record: the variable with one reference, or null (logged) when
// the file is not open, the id is unknown (its bytes cannot be skipped: the holder must fail) or
// the record is bad.
CGBasicLogicVariable* ReadLogicVariable(CGFile& file);

} // namespace DI20
