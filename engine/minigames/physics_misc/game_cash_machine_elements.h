// The pieces of the cash machine: DI20::CGGameCashMachineStatic, a drawable thing with a normal,
// an over and a mouse geometry, a position, a state and a sound, and its two kinds:
// DI20::CGGameCashMachineElement, a coin or note (and a kind of coin or note in the game's
// palette, whose clones are the pieces dealt), and DI20::CGGameCashMachineReceiverElement, a
// receiver with its target, its sum, its inner margins and an optional text label.
//
// States: 1 normal, 2 over, 4 held (drawn centred on the mouse), 8 flying (moves toward its flight
// target), 16 deposited (a coin or note then draws its receiver geometry). Clones share their
// source's geometries. Records are little-endian; presence words are written as 1.
#pragma once

#include "engine/core/cg_math.h"
#include "engine/core/cg_string.h"
#include "engine/core/edit_params.h"
#include "engine/core/param_rows.h"
#include "engine/media/bass_sound.h"
#include "engine/minigames/common/minigame_element.h"
#include "engine/minigames/common/minigame_geometry.h"

#include <cstdint>

namespace DI20 {

class CGBassSound;
class CGERenderer;
class CGExpSimpleGeometryR;
class CGLevelObject;
class CGRecordReader;
class CGRecordWriter;
class CGSndManager;
class CGTextStringLevelObject;
class IGLevelFrame;

class CGGameCashMachineStatic : public TMiniGameElement<CGGameCashMachineStatic> {
public:
    static constexpr int32_t kKindID = 0;
    enum EState : int32_t {
        STATE_NORMAL = 1,
        STATE_OVER = 2,
        STATE_HELD = 4,
        STATE_FLYING = 8,
        STATE_DEPOSITED = 16
    };

    CGGameCashMachineStatic() = default;

    // A new object of the same class copied from this one (one reference).
    CGGameCashMachineStatic* Clone() override;
    // Shares the three geometries; copies the sound file name and the position.
    void CopyStaticFrom(const CGGameCashMachineStatic& source);
    // Frees and releases the loaded sound.
    void ReleaseSound();
    // Gets the sound of m_strSndFilename (sample, effects group); false without one.
    bool LoadSound(CGSndManager* sound);
    // Releases the geometries and the sound.
    virtual void Clear();
    virtual void PrecacheResources(CGERenderer* renderer);
    virtual bool Render(CGERenderer* renderer);
    // Moves a flying element toward its flight target.
    virtual void Update(float dt);
    virtual void OnRecreateResources(CGERenderer* renderer, int32_t kind);
    virtual void OnFreeResources(CGERenderer* renderer, int32_t kind);
    // The level record; a read that fails fails r.
    virtual void Save(CGRecordWriter& w);
    virtual void Load(CGRecordReader& r, CGERenderer* renderer, CGSndManager* sound, bool build);
    // The state record over the main stream and, when given, the second stream.
    virtual void SaveState(CGRecordWriter& main, CGRecordWriter* second);
    virtual void LoadState(CGRecordReader& main, CGRecordReader* second, CGERenderer* renderer,
                           CGSndManager* sound, bool build);

    // The normal or over geometry moved to the position holds the point (the state plays no part).
    bool HitTest(float x, float y);
    void SetState(int32_t state) { m_nState = state; }
    int32_t GetState() const { return m_nState; }
    // The geometries with a new reference (or null).
    CGExpSimpleGeometryR* GetNormalGeometry() const;
    CGExpSimpleGeometryR* GetOverGeometry() const;
    CGExpSimpleGeometryR* GetMouseGeometry() const;
    void SetMouseGeometry(CGExpSimpleGeometryR* geometry);
    CGBassSound* PeekSound() const { return m_pSound; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefPtr<CGExpSimpleGeometryR> m_pNormalGeometry;
    TRefPtr<CGExpSimpleGeometryR> m_pOverGeometry;
    TRefPtr<CGExpSimpleGeometryR> m_pMouseGeometry;
    int32_t m_nState = STATE_NORMAL;
    CGVec3 m_vPos;
    CGVec2 m_vFlightTarget;
    int32_t m_nPaletteIndex = -1;
    float m_fAlpha = 1.0f;
    CGString m_strSndFilename;

protected:
    ~CGGameCashMachineStatic() override;
    virtual GameGeometrySlots Geometries();
    // Draws the geometry at the translation with the element's alpha; nothing for null.
    void DrawAt(CGERenderer* renderer, CGExpSimpleGeometryR* geometry, const CGVec3& at);

private:
    // What both records carry in the main stream after the version: position, sound name and
    // palette index.
    void WriteFields(CGRecordWriter& w);
    void ReadFields(CGRecordReader& r);

    TRefPtr<CGBassSound> m_pSound;
};

class CGGameCashMachineElement : public CGGameCashMachineStatic {
public:
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    CGGameCashMachineStatic* Clone() override;
    // CopyStaticFrom, then value, shift, receiver index, coin and placed flags; shares the
    // receiver geometry.
    void CopyFrom(const CGGameCashMachineElement& source);
    void Clear() override;
    void PrecacheResources(CGERenderer* renderer) override;
    bool Render(CGERenderer* renderer) override;
    void Save(CGRecordWriter& w) override;
    void Load(CGRecordReader& r, CGERenderer* renderer, CGSndManager* sound, bool build) override;
    void SaveState(CGRecordWriter& main, CGRecordWriter* second) override;
    void LoadState(CGRecordReader& main, CGRecordReader* second, CGERenderer* renderer, CGSndManager* sound,
                   bool build) override;
    CGExpSimpleGeometryR* GetReceiverGeometry() const;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    float m_fShiftByY = 0.0f;
    int32_t m_nValue = 0;
    int32_t m_nReceiver = -1;
    bool m_blIsCoin = false;
    bool m_blPlaced = false;
    TRefPtr<CGExpSimpleGeometryR> m_pReceiverGeometry;

protected:
    ~CGGameCashMachineElement() override;
    GameGeometrySlots Geometries() override;

private:
    // What both records carry in the main stream: version, value, shift and coin flag.
    void WriteFields(CGRecordWriter& w);
    void ReadFields(CGRecordReader& r);
};

class CGGameCashMachineReceiverElement : public CGGameCashMachineStatic {
public:
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    CGGameCashMachineStatic* Clone() override;
    // CopyStaticFrom, then target, sum, margins and label flag; a source's label is cloned.
    void CopyFrom(const CGGameCashMachineReceiverElement& source);
    void Clear() override;
    void PrecacheResources(CGERenderer* renderer) override;
    bool Render(CGERenderer* renderer) override;
    void Update(float dt) override;
    void OnRecreateResources(CGERenderer* renderer, int32_t kind) override;
    void OnFreeResources(CGERenderer* renderer, int32_t kind) override;
    void Save(CGRecordWriter& w) override;
    void Load(CGRecordReader& r, CGERenderer* renderer, CGSndManager* sound, bool build) override;
    void SaveState(CGRecordWriter& main, CGRecordWriter* second) override;
    void LoadState(CGRecordReader& main, CGRecordReader* second, CGERenderer* renderer, CGSndManager* sound,
                   bool build) override;

    // The label reads "<sum> < <target>", " = " or " > " between them; nothing without a label.
    void UpdateLabel();
    // Holds nothing (sum 0) and has no place in the layout; the label follows.
    void ClearContents();
    // The normal geometry's local rectangle (all zero without one) shrunk by the margins: x from
    // the left, y from the right, z from the top and the bottom.
    void GetInnerRect(CGRect& out) const;
    // Releases the label (after its clean-up); a new empty one when make is set.
    void ResetLabel(bool make);
    // Gives the label the frame; true when it took it.
    bool SetLabelFrame(IGLevelFrame* frame);
    CGTextStringLevelObject* PeekLabel() const { return m_pLabel; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    int32_t m_nFinishValue = 0;
    int32_t m_nSum = 0;
    CGVec3 m_v3Margin;
    bool m_blLabel = false;
    int32_t m_nColumn = -1;
    int32_t m_nRow = 0;

protected:
    ~CGGameCashMachineReceiverElement() override;

private:
    // What both records carry in the main stream: version, target, margins, label flag and the
    // label's presence word; the read answers that word.
    void WriteFields(CGRecordWriter& w);
    bool ReadFields(CGRecordReader& r);
    // Reads the label's class id and makes the label when there is none; false (r failed) for
    // another class.
    bool ReadLabelClass(CGRecordReader& r);

    TRefPtr<CGTextStringLevelObject> m_pLabel;
};

} // namespace DI20
