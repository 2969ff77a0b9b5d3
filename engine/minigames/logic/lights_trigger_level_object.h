// DI20::CGLightsTriggerLevelObject (class id 19, "Game Lights Trigger"): the logic of a levers and
// lights puzzle. It holds lights (DI20::CGLightStateObject), each on or off with the value the
// solution needs and the events it runs when it goes on or off, and lever inputs
// (DI20::CGLeverInput), each naming the lights it toggles. A command string holding an input's index
// pulls it: its lights toggle and run their events, and when the lights it toggled all show their
// true values the AutoLogic flag is set (only the toggled lights are compared). It draws nothing and
// takes no mouse input; the scene's lamps and levers are other objects that the events drive.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/events/event.h"
#include "engine/minigames/common/edit_arrays.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_element.h"

namespace DI20 {

class CGLeverInput : public TMiniGameElement<CGLeverInput> {
public:
    static constexpr int32_t kKindID = 1086;
    static constexpr const char16_t* kKindName = u"Lever Input";

    virtual void Clear() { m_arrLightIndexes.ResetValues(); }
    // version 1, count, the indexes.
    virtual void Save(CGRecordWriter& w);
    virtual void Load(CGRecordReader& r);

    // Empties the list and reads the comma-separated numbers of text; pieces without a number are
    // skipped.
    void SetLightIndexes(const CGString& text);
    // The numbers joined by commas.
    void GetLightIndexes(CGString& out) const;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TValueArray<int32_t> m_arrLightIndexes;
};

class CGLightStateObject : public TMiniGameElement<CGLightStateObject, TEditArrayHost<CEditParams>> {
public:
    static constexpr int32_t kKindID = 1087;
    static constexpr const char16_t* kKindName = u"Light State";

    // Off, every event released.
    virtual void Clear();
    // version 2, on, true value, the ON and OFF events.
    virtual void Save(CGRecordWriter& w);
    virtual void Load(CGRecordReader& r);

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    bool m_blLightOn = false;
    bool m_blTrueLightValue = true;
    TRefArray<CGEvent> m_arrONEvents;
    TRefArray<CGEvent> m_arrOFFEvents;

protected:
    ~CGLightStateObject() override { Clear(); }
    SEditArray FindEditArray(const char16_t* name) override;
};

class CGLightsTriggerLevelObject : public TEditArrayHost<CGMiniGameLevelObject> {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 19;

    CGLightsTriggerLevelObject();

    int32_t GetClassID() override { return 1088; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // Empties the ID and releases the inputs and lights.
    void CleanUp() override;
    bool Render(CGERenderer*) override { return false; }
    bool HitTest(float, float, float*) override { return false; }
    bool ExecEvents(CGEventArray* events) override;
    void Skip() override { Solve(); }

    // Pulls input index: toggles its lights with their events, then sets AutoLogic when every light
    // it toggled shows its true value. Nothing for an index without an input. Returns false.
    virtual bool PullLever(int32_t index);
    // Every light set to its true value with its events, then AutoLogic.
    void Solve();

    // Appends an element (one more reference).
    void AddInput(CGLeverInput* input) { m_arrLeverInput.AppendRef(input); }
    void AddLight(CGLightStateObject* light) { m_arrLightStates.AppendRef(light); }
    CGLightStateObject* PeekLight(int32_t index) const;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefArray<CGLeverInput> m_arrLeverInput;
    TRefArray<CGLightStateObject> m_arrLightStates;

protected:
    ~CGLightsTriggerLevelObject() override;
    SEditArray FindEditArray(const char16_t* name) override;
    bool OnCommandString(const CGString& command) override;
    DI20_MINI_GAME_RECORD_OVERRIDES;

private:
    // The light's ON or OFF events, by its state.
    void RunLightEvents(CGLightStateObject& light);
};

} // namespace DI20
