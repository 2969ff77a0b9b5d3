// The production rules of a frame: CGLogicPredicate (a name, a flag word, left and right parts made
// of letters, and events) and the four letter classes. A letter names a level object or a logic
// variable; it holds when a thing of that name is present in the state the search asks for.
//
// Predicate record: int32 version (written 3) | name | v >= 2: int32 flags (versions 1 and 2 force
// Enable on) | int32 n + n left letters | int32 n + n right letters | int32 n + n event records.
// Letter record: int32 type (1 simple, 2 set, 3 hidden-object) | int32 version (written 3) | int32
// reserved | v >= 2: int32 NOT | v >= 3: int32 hint | simple: int32 1, name | set: int32 1, name,
// int32 n + n member names | hidden-object: the set part, then int32 1, int32 n + n full-set names.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"

#include <cstdint>

namespace DI20 {

class CGLogicVM;

class CGBasicLogicVariable;
class CGEvent;
class CGFile;
class CGLevelFrame;
class CGLevelObject;
class CGRecordReader;
class CGRecordWriter;
class IGLogicVM;

enum : int32_t {
    LPF_Hint = 0x1,
    LPF_Enable = 0x2,
    LPF_OneTime = 0x4,
    LPF_NoSearch = 0x8, // excluded from every search; it can still be fired directly
};

enum : int32_t {
    LETTER_Root = 0,
    LETTER_Simple = 1,
    LETTER_Set = 2,
    LETTER_ISpy = 3,
};

// The logic bits of a level object that resolution tests: AutoLogic, UILogicClick, UILogicDrag.
constexpr uint32_t kLetterLogicBits = 0xC1;

// Prepares the look-ups of start and of every frame above it (CGLevelFrame::PrepareLookups) for
// CGLetter::ResolvePrepared.
void PrepareLetterLookups(CGLevelFrame* start);

// Sorted member names: owned strings in ordinal order, no duplicates.
class CGNameSet : public TSortedObjectArray<CGString> {
public:
    CGNameSet();
    // Inserts a copy; false for an empty name or one already present.
    bool AddName(const char16_t* name);
    bool Contains(const char16_t* name) const;
    void CopyFrom(const CGNameSet& other);
    // names separated by ", ".
    void AppendJoined(CGString& out) const;
};

class CGLetter {
public:
    CGLetter(const CGLetter&) = delete;
    CGLetter& operator=(const CGLetter&) = delete;
    // Releases the resolution.
    virtual ~CGLetter();

    // A new letter of the same kind copied through CopyFrom (the resolution is not copied); null
    // for the root.
    virtual CGLetter* Clone() { return nullptr; }
    // The whole record, type first.
    virtual bool Save(CGFile& file);
    // The record after the type. False (logged) for a closed file or a bad record.
    virtual bool Load(CGFile& file);
    // Releases the resolution (nothing to do when the letter holds none, as in most searches).
    void Reset() {
        if (IsResolved()) ReleaseResolution();
    }
    virtual const char16_t* GetName() const = 0;
    virtual bool Matches(const char16_t* name) const = 0;
    // Empties out, then writes the letter as the debug hint files show it.
    virtual void GetDisplayText(CGString& out) const = 0;
    // Hidden-object letters act on the hidden-object event; true when vm and event are given.
    virtual bool OnEvent(IGLogicVM* vm, CGEvent* event);
    virtual void CopyFrom(const CGLetter& source);

    // Walks from start up to the root: in each frame, for each candidate name, an object with the
    // flags (a NOT letter: with the flags except the logic bits and none of the logic bits), then a
    // variable (by value: TRUE, a NOT letter FALSE; otherwise any value); then the level's system
    // variables. True when the letter resolved; false (unchanged) otherwise.
    bool Resolve(CGLevelFrame* start, uint32_t flags, bool byValue);
    // Resolve over frames already prepared (PrepareLetterLookups on start, nothing changed since),
    // for many letters resolved over the same frames: each candidate name is hashed once.
    bool ResolvePrepared(CGLevelFrame* start, uint32_t flags, bool byValue);
    // Asks the processor for what resolution reads first: the letter's first 64 bytes, which hold
    // the fields it reads, and a simple letter's name. For a caller that resolves many letters in
    // a row, to fetch the next one's while it resolves the current one. A hint: it changes nothing.
    void Prefetch() const;

    bool IsResolved() const { return m_pObject || m_pVariable; }
    bool IsObject() const { return m_pObject != nullptr; }
    CGLevelObject* GetObject() const { return m_pObject; }
    CGBasicLogicVariable* GetVariable() const { return m_pVariable; }
    void SetObject(CGLevelObject* object);
    void SetVariable(CGBasicLogicVariable* variable);

    int32_t GetType() const { return m_nType; }
    bool IsNot() const { return m_blNot; }
    void SetNot(bool v) { m_blNot = v; }
    bool IsHint() const { return m_blHint; }
    void SetHint(bool v) { m_blHint = v; }
    bool GetReserved() const { return m_blReserved; }

    // The names resolution tries, in order.
    virtual int32_t GetCandidateCount() const = 0;
    virtual const char16_t* GetCandidate(int32_t i) const = 0;

protected:
    // Out of line: the held object and variable are only declared here.
    CGLetter(int32_t type, bool reserved);
    void ReleaseResolution();
    virtual void SaveOwn(CGRecordWriter& w) const = 0;
    virtual void LoadOwn(CGRecordReader& r) = 0;

    int32_t m_nType;
    bool m_blReserved;
    bool m_blNot = false;
    TRefPtr<CGLevelObject> m_pObject;
    TRefPtr<CGBasicLogicVariable> m_pVariable;
    bool m_blHint = false;
};

class CGSimpleLetter final : public CGLetter {
public:
    CGSimpleLetter() : CGLetter(LETTER_Simple, false) {}
    CGLetter* Clone() override;
    const char16_t* GetName() const override { return m_strName.GetText(); }
    void SetName(const char16_t* name) { m_strName.Assign(name); }
    // Equal names, or either name empty.
    bool Matches(const char16_t* name) const override;
    void GetDisplayText(CGString& out) const override;
    void CopyFrom(const CGLetter& source) override;
    int32_t GetCandidateCount() const override { return 1; }
    const char16_t* GetCandidate(int32_t i) const override { return i == 0 ? m_strName.GetText() : nullptr; }

protected:
    void SaveOwn(CGRecordWriter& w) const override;
    void LoadOwn(CGRecordReader& r) override;

    CGString m_strName;
};

inline void CGLetter::Prefetch() const {
    __builtin_prefetch(this);
    __builtin_prefetch(reinterpret_cast<const char*>(this) + 63);
    if (m_nType == LETTER_Simple) __builtin_prefetch(static_cast<const CGSimpleLetter*>(this)->GetName());
}

class CGSetLetter : public CGLetter {
public:
    CGSetLetter() : CGLetter(LETTER_Set, true) {}
    CGLetter* Clone() override;
    const char16_t* GetName() const override { return m_strName.GetText(); }
    void SetName(const char16_t* name) { m_strName.Assign(name); }
    bool AddMember(const char16_t* name) { return m_arrMembers.AddName(name); }
    const CGNameSet& GetMembers() const { return m_arrMembers; }
    // A member.
    bool Matches(const char16_t* name) const override;
    void GetDisplayText(CGString& out) const override;
    void CopyFrom(const CGLetter& source) override;
    int32_t GetCandidateCount() const override { return static_cast<int32_t>(m_arrMembers.GetCount()); }
    const char16_t* GetCandidate(int32_t i) const override;

protected:
    CGSetLetter(int32_t type) : CGLetter(type, true) {}
    void SaveOwn(CGRecordWriter& w) const override;
    void LoadOwn(CGRecordReader& r) override;
    void AppendSetText(CGString& out) const;

    CGString m_strName;
    CGNameSet m_arrMembers;
};

// Members are the currently drawn subset of the full set.
class CGISpyLetter : public CGSetLetter {
public:
    CGISpyLetter() : CGSetLetter(LETTER_ISpy) {}
    CGLetter* Clone() override;
    void GetDisplayText(CGString& out) const override;
    // An i-spy event draws a subset (every group while "SysVar_HOTestMode" is TRUE); true for any
    // event when both are given.
    bool OnEvent(IGLogicVM* vm, CGEvent* event) override;
    // Removes the previous draw's entries from the root frame's container, then draws count groups
    // (names sharing the text before their last '_') at random: their names become the members,
    // each gets a clone of the text-string template (id group + "_i", counter = its size) in the
    // container, created under containerId when missing; the root frame's number numberId shows
    // the names drawn. Nothing is built without a VM, a container id, a template or with a
    // non-container of that id; a negative count draws nothing.
    void GenerateSubset(CGLogicVM* vm, int32_t count, const char16_t* containerId,
                        const char16_t* templateName, const char16_t* numberId);
    void CopyFrom(const CGLetter& source) override;
    bool AddFullSetName(const char16_t* name) { return m_arrFullSet.AddName(name); }
    const CGNameSet& GetFullSet() const { return m_arrFullSet; }

protected:
    void SaveOwn(CGRecordWriter& w) const override;
    void LoadOwn(CGRecordReader& r) override;

    CGNameSet m_arrFullSet;
};

// A new letter of the type (1, 2, 3), or null.
CGLetter* CreateLetter(int32_t type);
// Reads the type and the letter; null (logged) for a closed file, an unknown type or a bad record.
CGLetter* ReadLetter(CGFile& file);

class CGLogicPredicate {
public:
    CGLogicPredicate();
    ~CGLogicPredicate();
    CGLogicPredicate(const CGLogicPredicate&) = delete;
    CGLogicPredicate& operator=(const CGLogicPredicate&) = delete;

    // Reads the record. False (logged) for a closed file, a bad record, an unknown letter type or
    // event.
    bool Load(CGFile& file);
    bool Save(CGFile& file);

    void ResetLetters();
    // ResetLetters for every letter but the left letter at index skip, known to hold nothing.
    void ResetLettersExcept(uint32_t skip) {
        for (uint32_t i = 0; i < m_arrLeft.GetCount(); ++i) {
            if (i != skip) m_arrLeft.GetAt(i)->Reset();
        }
        for (uint32_t i = 0; i < m_arrRight.GetCount(); ++i)
            m_arrRight.GetAt(i)->Reset();
    }
    CGLetter* FindLeftLetterMatching(const char16_t* name) const;
    CGLetter* FindLeftLetter(const char16_t* name) const;
    CGLetter* FindRightLetter(const char16_t* name) const;
    // Left letters with the hint flag that hold an object.
    int32_t CountHintObjects() const;
    // A rule a hint may show: Enable and Hint set, not excluded from searches, and every left
    // letter resolving from frame by value with the object flags Enable, Visible and both UI-logic
    // bits, else with UILogicClick alone, else with UILogicDrag alone. A usable rule keeps its
    // letters resolved for the caller, who resets them once done; a rule that is not usable has
    // them reset. False for a null frame.
    bool IsHintUsable(CGLevelFrame* frame);
    int32_t ModifyFlags(int32_t setMask, int32_t clearMask);
    void SetEnabled(bool on);
    void SetHint(bool on);
    bool IsEnabled() const { return (m_nFlags & LPF_Enable) != 0; }
    // OnEvent on every left, then every right letter; false when vm or event is null.
    bool SendEventToLetters(IGLogicVM* vm, CGEvent* event);

    int32_t m_nFlags = LPF_Enable;
    CGString m_strName;
    int32_t m_nHintStamp = -1;
    TObjectArray<CGLetter> m_arrLeft;
    TObjectArray<CGLetter> m_arrRight;
    TRefArray<CGEvent> m_arrEvents;
};

} // namespace DI20
