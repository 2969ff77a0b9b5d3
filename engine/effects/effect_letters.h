// The rules of effects and handlers: condition and result letters over logic variables (a simple
// letter names one variable, a set letter any one of several), and the predicate that consumes its
// conditions, sets its results and sends its events when every condition holds.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/effects/effect_logic_base.h"

#include <cstdint>

namespace DI20 {

class CGEffectEvent;
class CGFile;

enum EGEffectLetterKind : int32_t {
    ELK_SIMPLE = 1,
    ELK_SET = 2,
};

class CGEffectLetter {
public:
    CGEffectLetter(const CGEffectLetter&) = delete;
    CGEffectLetter& operator=(const CGEffectLetter&) = delete;
    virtual ~CGEffectLetter();

    virtual CGEffectLetter* Clone() = 0;
    virtual bool Save(CGFile& file);
    virtual bool Load(CGFile& file);
    // Finds and binds a variable: the local variables, then the effect and its ancestors. With
    // matchValue false any variable of the name; else one whose value is true (false when negated).
    virtual bool Resolve(CGEffect* effect, CGEffectLogicVarArray* localVars, bool matchValue) = 0;
    virtual void Unbind();
    virtual const char16_t* GetName() { return m_strName.GetBuffer(); }
    virtual bool HasName(const char16_t* name) = 0;
    virtual bool GetDisplayText(CGString* out) = 0;
    virtual bool IsBound() { return m_pBound != nullptr; }
    virtual void Bind(CGBasicEffectLogicVariable* variable);
    virtual void CopyFrom(CGEffectLetter* source);

    int32_t GetKind() const { return m_nKind; }
    bool IsNot() const { return m_blNot; }
    void SetNot(bool negated) { m_blNot = negated; }
    void SetName(const char16_t* name) { m_strName.Assign(name); }
    CGBasicEffectLogicVariable* PeekBound() const { return m_pBound; }

protected:
    CGEffectLetter(int32_t kind, bool flag) : m_nKind(kind), m_blFlag(flag) {}
    // The first variable of the array with the name, by the match mode.
    CGBasicEffectLogicVariable* Search(const CGEffectLogicVarArray& vars, const char16_t* name,
                                       bool matchValue) const;

    int32_t m_nKind;
    bool m_blFlag;
    bool m_blNot = false;
    CGString m_strName;                           // each kind saves it in its own part
    TRefPtr<CGBasicEffectLogicVariable> m_pBound; // while bound
};

class CGSimpleEffectLetter : public CGEffectLetter {
public:
    CGSimpleEffectLetter() : CGEffectLetter(ELK_SIMPLE, false) {}
    CGSimpleEffectLetter* Clone() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file) override;
    bool Resolve(CGEffect* effect, CGEffectLogicVarArray* localVars, bool matchValue) override;
    bool HasName(const char16_t* name) override;
    bool GetDisplayText(CGString* out) override;
};

class CGSetEffectLetter : public CGEffectLetter {
public:
    CGSetEffectLetter();
    CGSetEffectLetter* Clone() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file) override;
    bool Resolve(CGEffect* effect, CGEffectLogicVarArray* localVars, bool matchValue) override;
    bool HasName(const char16_t* name) override;
    bool GetDisplayText(CGString* out) override;
    void CopyFrom(CGEffectLetter* source) override;

    // Inserts the member at its sorted place unless it is there already.
    void AddMember(const char16_t* name);
    int32_t GetMemberCount() const { return static_cast<int32_t>(m_arrMembers.GetCount()); }

private:
    TObjectArray<CGString> m_arrMembers; // sorted by UTF-16 units
};

class CGEffectLogicPredicate : public CGEffectLogicProc {
public:
    CGEffectLogicPredicate();
    ~CGEffectLogicPredicate() override;

    void Clear() override;
    bool Save(CGFile& file) override;
    bool Load(CGFile& file) override;
    void CopyFrom(CGEffectLogicProc* source) override;
    CGEffectLogicPredicate* Clone() override;
    bool Execute(CGEffect* effect, CGEffectLogicVarArray* localVars, CGEffectEventContext* sender,
                 ExtVarCallback callback, void* context) override;

    // The lists take the letter over; the events get a reference of their own.
    void AddCondition(CGEffectLetter* letter) { m_arrConditions.AddPointer(letter); }
    void AddResult(CGEffectLetter* letter) { m_arrResults.AddPointer(letter); }
    void AddEvent(CGEffectEvent* event);

private:
    void UnbindAll();

    TObjectArray<CGEffectLetter> m_arrConditions;
    TObjectArray<CGEffectLetter> m_arrResults;
    TRefArray<CGEffectEvent> m_arrEvents;
};

// 1 a simple, 2 a set letter; null otherwise.
CGEffectLetter* CreateEffectLetter(int32_t kind);
// A letter record (kind first); null, with a log line, for another kind or a record that does not
// read whole.
CGEffectLetter* ReadEffectLetter(CGFile& file);
// 0 a predicate; null otherwise.
CGEffectLogicProc* CreateEffectLogicPredicate(int32_t classId);

} // namespace DI20
