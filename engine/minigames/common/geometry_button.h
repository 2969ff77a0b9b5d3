// DI20::CGButton: the small four-state button that a mini-game places inside its own drawing (the
// arrows of the grid games). It is not a level object: the owning game holds it (counted), passes
// it the mouse in the game's local coordinates, draws it inside its own world transform and writes
// it inside its own record. One geometry per state (normal, over, click, disable); the state picks
// the geometry drawn, the mouse picks the state, and a release over the button is a click whether
// or not the press began there. Geometries are shared between clones, never copied.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/edit_params.h"
#include "engine/core/param_rows.h"

#include "engine/minigames/common/minigame_element.h"
#include "engine/minigames/common/minigame_geometry.h"
#include "engine/render/exp_geometry_r.h"

#include <cstdint>

namespace DI20 {

class CGERenderer;
class CGExpSimpleGeometryR;
class CGFile;
class CGRecordReader;
class CGRecordWriter;

class CGButton : public TMiniGameElement<CGButton> {
public:
    static constexpr int32_t kKindID = 0;
    enum EState : int32_t {
        State_Normal = 0,
        State_Over = 1,
        State_Click = 2,
        State_Disable = 3,
        State_Count = 4
    };

    CGButton() = default;

    // Holds geometry (may be null) for the state; false for an index above 3.
    virtual bool SetGeometry(int32_t state, CGExpSimpleGeometryR* geometry);
    // The state's geometry with a new reference (null when absent or for an index above 3).
    virtual CGExpSimpleGeometryR* GetGeometry(int32_t state);
    // Releases every geometry; position (0, 0, 0), state normal.
    virtual void Clear();
    // A new button at the same position sharing the same geometries, in state normal.
    virtual CGButton* CloneButton();
    // Mouse in the owner's local coordinates (flags bit 0: left button held). Down and up answer
    // whether the point hit (up: the button was clicked); nothing changes while disabled.
    virtual bool OnMouseLBtnDown(float x, float y, uint32_t flags);
    virtual bool OnMouseLBtnUp(float x, float y, uint32_t flags);
    virtual bool OnMouseLeave(float x, float y, uint32_t flags);
    virtual bool OnMouseOver(float x, float y, uint32_t flags);
    // Draws the current state's geometry moved to the position with the alpha; false without one.
    virtual bool Render(CGERenderer* renderer, float alpha);
    virtual void OnRecreateResources(CGERenderer* renderer, int32_t kind);
    virtual void OnFreeResources(CGERenderer* renderer, int32_t kind);
    virtual float GetZ() { return m_vPos.z; }
    // Whether any present geometry, moved to the position, holds the point (whatever the state);
    // the depth written is the position's z.
    virtual bool HitTest(float x, float y, float* depth);
    // The union of the present geometries' rectangles at the position; false for a null out.
    virtual bool GetBoundingRect(CGRect* out);
    // The button record: version 1, position, count 4 and per slot a presence word and the
    // geometry record. A count above 4 reads the extras and drops them (logged); a negative count
    // reads as none; a geometry that does not read fails the load.
    virtual bool Save(CGFile& file);
    virtual bool Load(CGFile& file, CGERenderer* renderer, int32_t flag);
    // The state record: main stream version 1 and the position; second stream version 1 and the
    // geometries as in the button record. True when at least one stream was written (read).
    virtual bool SaveState(CGFile* main, CGFile* second);
    virtual bool LoadState(CGFile* main, CGFile* second, CGERenderer* renderer, int32_t flag);
    virtual void PrecacheResources(CGERenderer* renderer);

    int32_t GetState() const { return m_nState; }
    void SetState(int32_t state) { m_nState = state >= 0 && state < State_Count ? state : State_Normal; }
    CGExpSimpleGeometryR* PeekGeometry(int32_t state) const {
        return state >= 0 && state < State_Count ? m_pGeometries[state] : nullptr;
    }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGVec3 m_vPos;
    TRefPtr<CGExpSimpleGeometryR> m_pGeometries[State_Count]; // by state

protected:
    ~CGButton() override { Clear(); }

private:
    CGMatrix Translation() const;
    GameGeometrySlots Slots();
    void WriteGeometries(CGRecordWriter& w, CGFile& file);
    void ReadGeometries(CGRecordReader& r, CGERenderer* renderer, int32_t flag);

    int32_t m_nState = State_Normal;
};

// An owner's button field: an int32 presence word (1 when a button follows) and the button record.
void WriteGameButton(CGRecordWriter& w, CGButton* button, const char16_t* step);
// Reads the presence word; when set, creates *slot when empty, clears it and loads the record into
// it (a record that does not read fails r with the step). A zero word leaves *slot as it is.
void ReadGameButton(CGRecordReader& r, TRefPtr<CGButton>* slot, CGERenderer* renderer, int32_t flag,
                    const char16_t* step);

} // namespace DI20
