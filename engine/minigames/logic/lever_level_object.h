// DI20::CGLeverLevelObject (class id 15, "Lever"): a scene switch that cycles through any number of
// states. Each state (DI20::CGLeverState) has a transform of its own, a normal and a mouse-over
// geometry and an event list. A left press moves the lever to its next state (after the last comes
// the first); while the current state is the true state the logic flags 0xC1 are set, else they
// are cleared. Command strings step the lever or select a state (see HandleEvent); the steps that
// run events run the new state's events and, when the state has none or the switch says so, the
// lever's default events, all through the owning frame's logic VM.
//
// A state's geometry is drawn, hit and measured under S x L: its own matrix first, then the
// state's transform S, then the lever's L (both position, scale and Z angle), then the world.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/events/event.h"
#include "engine/minigames/common/edit_arrays.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_element.h"
#include "engine/render/exp_geometry_r.h"

namespace DI20 {

class CGExpSimpleGeometryR;

class CGEventArray;

class CGLeverState : public TMiniGameElement<CGLeverState, TEditArrayHost<CEditParams>> {
public:
    static constexpr int32_t kKindID = 1084;
    static constexpr const char16_t* kKindName = u"Lever State";

    enum EGeometry : int32_t {
        Geometry_Norm = 0,
        Geometry_Over = 1,
        Geometry_Count = 2
    };

    CGLeverState() = default;

    // Releases both geometries and every event.
    virtual void Clear();
    virtual void OnRecreateResources(CGERenderer* renderer, int32_t kind);
    virtual void OnFreeResources(CGERenderer* renderer, int32_t kind);
    // The level record: version 2, both geometries, the events, the transform.
    virtual bool Save(CGFile& file);
    virtual bool Load(CGFile& file, CGERenderer* renderer, int32_t flag);
    // Builds the device resources of both geometries.
    virtual void CreateResources(CGERenderer* renderer);
    // The state record's main part (version 2, events, transform) and second part (version 2,
    // both geometries).
    virtual void SaveState(CGRecordWriter& main, CGFile& mainFile, CGRecordWriter* second,
                           CGFile* secondFile);
    virtual void LoadState(CGRecordReader* main, CGFile* mainFile, CGRecordReader* second,
                           CGERenderer* renderer, int32_t flag);

    // A copy: transform copied, geometries shared, events cloned (one reference).
    CGLeverState* Copy() const;
    // S: the state's position, scale and angle.
    void BuildMatrix(CGMatrix& out) const;
    CGExpSimpleGeometryR* PeekGeometry(int32_t which) const { return m_pGeometries[which]; }
    // Holds the geometry in the place (the old one released).
    void SetGeometry(int32_t which, CGExpSimpleGeometryR* geometry);

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefPtr<CGExpSimpleGeometryR> m_pGeometries[Geometry_Count];
    TRefArray<CGEvent> m_arrEvents;
    CGVec3 m_vPos;
    CGVec3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;

protected:
    ~CGLeverState() override { Clear(); }
    SEditArray FindEditArray(const char16_t* name) override;

private:
    void ReadTransform(CGRecordReader& r);
    void WriteTransform(CGRecordWriter& w) const;
};

class CGLeverLevelObject : public TEditArrayHost<CGMiniGameLevelObject> {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 15;

    CGLeverLevelObject();

    int32_t GetClassID() override { return 1083; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // Command strings (below), then every event goes on to the level-object base.
    bool HandleEvent(CGEvent* event) override;
    void GetWorldTransform(CGMatrix& out) override;
    // Empties the lever; the flags stay.
    void CleanUp() override;
    DI20_MINI_GAME_POINTER_OVERRIDES;
    bool IsInputConsumed() override { return true; }
    // Moves m_vPos so that GetPos answers the target.
    void SetPos(float x, float y, float z) override;
    // m_vPos plus the translation of the current state's drawn geometry's own matrix.
    void GetPos(CGVec3& out) override;
    float GetAngleZ() override { return m_fAngleZ; }
    CGLevelObject* Clone() override;
    // Sends the events as stored (the lever's ID is not written into them) through the frame's
    // VM; false without a frame or VM.
    bool ExecEvents(CGEventArray* events) override;
    DI20_LEVEL_OBJECT_RESOURCE_OVERRIDES;
    // GetBoundingRect: the union over both geometries of every state; true even without any (out
    // untouched).
    DI20_LEVEL_OBJECT_DRAW_OVERRIDES;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;

    // The click: next state, truth update, event run.
    void Click();
    // Appends a state (one more reference).
    void AddState(CGLeverState* state) { m_arrLeverStates.AppendRef(state); }
    int32_t GetStateCount() const { return static_cast<int32_t>(m_arrLeverStates.GetCount()); }
    CGLeverState* PeekState(int32_t index) const;
    bool IsMouseOver() const { return m_blMouseOver != 0; }
    // L: the lever's position, scale and angle.
    void BuildMatrix(CGMatrix& out) const;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGVec3 m_vScale{1.0f, 1.0f, 1.0f};
    float m_fAngleZ = 0.0f;
    TRefArray<CGLeverState> m_arrLeverStates;
    bool m_blAlwaysSendDefaultEvents = true;
    TRefArray<CGEvent> m_arrDefaultEvents;
    int32_t m_nTrueStateID = -1;
    int32_t m_nCurStateID = 0;

protected:
    ~CGLeverLevelObject() override;
    SEditArray FindEditArray(const char16_t* name) override;
    DI20_MINI_GAME_RECORD_OVERRIDES;

private:
    void Next();
    void Previous();
    // Sets or clears 0xC1 by whether the current state is the true state (nothing without one).
    void UpdateTruth();
    // The current state's events, then the default events when the switch is on or the state has
    // none.
    void RunEvents();
    // The geometry of the current state the mouse-over flag picks; null when none.
    CGExpSimpleGeometryR* DrawnGeometry() const;
    // False when the command is not one of the lever's (the event stays unmarked).
    bool RunCommand(const CGString& command);

    int32_t m_blMouseOver = 0;
};

} // namespace DI20
