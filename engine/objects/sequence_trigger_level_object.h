// DI20::CGSequenceTriggerLevelObject (class id 51): an invisible logic object that checks numbered
// inputs against an expected order. Command-string events bring the numbers ("reset" resets); each
// input sends the correct or incorrect events, and the whole sequence sets the logic bits and sends
// the complete events. A DoSkip command completes it at once.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/core/cg_string.h"
#include "engine/core/name_index.h"
#include "engine/objects/level_object.h"

#include <cstdint>

namespace DI20 {

class CGSequenceTriggerLevelObject : public CGLevelObject {
public:
    CGSequenceTriggerLevelObject();

    void InputNumber(int32_t value);
    void SkipSequence();
    void CheckComplete();
    // Replaces the sequence by the numbers of text ("3-1-2"); pieces that are no number are dropped.
    void ParseSequence(const CGString& text);
    // The numbers joined by '-'.
    void FormatSequence(CGString& out) const;
    int32_t GetCurIndex() const { return m_nCurIndex; }
    int32_t GetSequenceLength() const { return static_cast<int32_t>(m_arrSequence.GetCount()); }

    const char16_t* GetID() override { return m_strID.GetText(); }
    void SetID(const char16_t* id) override { AssignObjectID(m_strID, id); }
    bool HandleEvent(CGEvent* event) override;
    void CleanUp() override;
    void Start() override;
    DI20_LEVEL_OBJECT_RECORD_OVERRIDES;

    int32_t GetClassID() override { return 1121; }
    DI20_OWN_PARAM_TABLE;

    CGString m_strID;
    int32_t m_nCurIndex = 0;
    TValueArray<int32_t> m_arrSequence;
    TRefPtr<CGEventArray> m_pOnCorrectEvents;   // owned
    TRefPtr<CGEventArray> m_pOnIncorrectEvents; // owned
    TRefPtr<CGEventArray> m_pOnCompleteEvents;  // owned

protected:
    ~CGSequenceTriggerLevelObject() override;

private:
    void ReleaseArrays();
    void WriteFields(CGRecordWriter& w, CGFile& file);
    void ReadFields(CGRecordReader& r, CGFile& file);
};

} // namespace DI20
