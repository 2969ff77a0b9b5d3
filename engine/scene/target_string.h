// DI20::CGTargetString: one entry of the level's target list (a goal or object the GUI target list
// shows): state (3 just added, 1 shown), age, id, localised text and display value.
//
// Record: int32 version (written 2) | int32 state | f32 display value | id | version >= 2: int32
// age. The text is not stored: the level sets it from the id after reading.
#pragma once

#include "engine/core/cg_string.h"
#include "engine/core/ref_counter.h"

#include <cstdint>

namespace DI20 {

class CGFile;

class CGTargetString : public CRefCounter {
public:
    CGTargetString() = default;

    int32_t GetState() const { return m_nState; }
    // State 1 also sets the display value to 1, state 2 to 0.
    void SetState(int32_t state);
    int32_t GetAge() const { return m_nAge; }
    void SetAge(int32_t age) { m_nAge = age; }
    const CGString& GetId() const { return m_strId; }
    void SetId(const char16_t* id) { m_strId.Assign(id); }
    const CGString& GetText() const { return m_strText; }
    void SetText(const char16_t* text) { m_strText.Assign(text ? text : u""); }
    float GetDisplayValue() const { return m_fDisplayValue; }
    void SetDisplayValue(float v) { m_fDisplayValue = v; }

    bool Save(CGFile& file);
    // False (logged) for a closed file, an unknown version or a short record.
    bool Load(CGFile& file);

protected:
    ~CGTargetString() override = default;

    int32_t m_nState = 0;
    int32_t m_nAge = 0;
    CGString m_strId;
    CGString m_strText;
    float m_fDisplayValue = 0.0f;
};

} // namespace DI20
