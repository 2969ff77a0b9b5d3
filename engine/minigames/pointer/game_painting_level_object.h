// DI20::CGGamePaintingLevelObject (class id 45, "Game Painting"): a colouring picture. Elements are
// white-textured geometries drawn tinted; paints are a palette, each drawn by its own geometry in
// its normal, over or pressed look. A click on a paint takes it into the hand (its brush picture
// follows the pointer over the game area); a click on an element colours it with the paint in hand,
// fading to the new colour in half a second. Every element right (its last paint its true paint)
// completes the puzzle.
//
// Elements and paints match by paint index, not by palette position. Geometries are placed in the
// game's own space, whose origin is the top-left corner of the game rect moved by m_vPos.
//
// The state record keeps every element's and paint's fields in its main stream and the particle
// effect and the geometries in its second stream.
#pragma once

#include "engine/core/cg_array.h"
#include "engine/effects/ps_instance_array.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_effects.h"
#include "engine/minigames/common/minigame_element.h"

namespace DI20 {

class CGERTexture;
class CGExpSimpleGeometryR;
class CParticleSystem;

class CGPaintingElement : public TMiniGameElement<CGPaintingElement> {
public:
    static constexpr int32_t kKindID = 0;

    // A fade from the colour reached (a running fade jumps to its end) to colour in 0.5 s.
    void FadeTo(uint32_t colour);
    void UpdateFade(float dt);

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefPtr<CGExpSimpleGeometryR> m_pGeometry;
    int32_t m_nPaintIndex = -1;
    int32_t m_nCurPaintIndex = -1;
    uint32_t m_dwTargetColor = 0xFFFFFFFFu;
    uint32_t m_dwPrevColor = 0xFFFFFFFFu;
    uint32_t m_dwCurColor = 0xFFFFFFFFu;
    float m_fFadeTimer = -1.0f;

protected:
    ~CGPaintingElement() override;
};

class CGPaintData : public TMiniGameElement<CGPaintData> {
public:
    static constexpr int32_t kKindID = 0;
    enum : uint32_t {
        kStateOver = 1,
        kStatePressed = 2
    };

    void ReleaseCursor();

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    uint32_t m_nState = 0;
    TRefPtr<CGExpSimpleGeometryR> m_pPaintNormalGeometry;
    TRefPtr<CGExpSimpleGeometryR> m_pPaintOverGeometry;
    TRefPtr<CGExpSimpleGeometryR> m_pPaintSelectGeometry;
    TRefPtr<CGExpSimpleGeometryR> m_pCursorGeometry;
    CGString m_strCursorFilename;
    TRefPtr<CGERTexture> m_pCursorTexture;
    CGVec3 m_vCursorHotPoint;
    CGRect m_rcCursor;
    CGVec2 m_vCursorUV;
    int32_t m_nPaintIndex = -1;
    uint32_t m_dwColor = 0xFFFFFFFFu;

protected:
    ~CGPaintData() override;
};

class CGGamePaintingLevelObject : public TGameResourceHost<CGMiniGameLevelObject> {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 45;

    CGGamePaintingLevelObject();

    int32_t GetClassID() override { return 1093; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    void OnParamsChanged() override;
    void GetWorldPos(CGVec3& out) override { out = m_vPos; }
    bool IsInputConsumed() override { return m_nWrongElementsCount != 0; }
    DI20_LEVEL_OBJECT_MOUSE_OVERRIDES;
    void Start() override;
    void Skip() override;
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    bool LoadSounds() override;

    bool ClearArray(const char16_t* name) override;

    // Holds the system with a new reference (null leaves none).
    void SetPSEffect(CParticleSystem* system);
    // Loads a paint's brush picture by its file name again.
    void LoadCursor(CGPaintData* paint);
    // The last element or paint (by its normal look) whose geometry holds the game-local point, or
    // -1.
    int32_t PickElement(float x, float y);
    int32_t PickPaint(float x, float y);

    int32_t GetElementCount() const { return static_cast<int32_t>(m_arrElements.GetCount()); }
    int32_t GetPaintCount() const { return static_cast<int32_t>(m_arrPaints.GetCount()); }
    CGPaintingElement* PeekElement(int32_t i) const { return m_arrElements.GetAt(static_cast<uint32_t>(i)); }
    CGPaintData* PeekPaint(int32_t i) const { return m_arrPaints.GetAt(static_cast<uint32_t>(i)); }
    CGPaintData* PeekHoveredPaint() const { return m_pHoveredPaint; }
    int32_t GetSelectedPaintIndex() const { return m_nSelPaintIndex; }
    int32_t GetSelectedPaintPos() const { return m_nSelPaintPos; }
    CGBassSound* PeekSound() const { return m_pSound; }
    CGPSInstanceArray& GetRunningEffects() { return m_arrPSInstances; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    TRefArray<CGPaintingElement> m_arrElements;
    TRefArray<CGPaintData> m_arrPaints;
    uint32_t m_dwDefaultColor = 0xFFFFFFFFu;
    int32_t m_nWrongElementsCount = 0;
    TRefPtr<CParticleSystem> m_pPSEffect;
    CGString m_strSndFilename;

protected:
    ~CGGamePaintingLevelObject() override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    std::vector<SMiniGameArray> EditArrays() override;
    // The elements' and paints' geometries and the effect; the paints' cursors follow the device.
    SGameResources Resources() override;
    void PassResources(CGERenderer* renderer, int32_t kind, EGameResourceStep step) override;

private:
    void ReleaseAll();
    // Paint 0 into the hand; nothing without paints.
    void TakeFirstPaint();
    void DropHoveredPaint();
    void ToLocal(float& x, float& y) const;

    CGPSInstanceArray m_arrPSInstances;
    TRefPtr<CGBassSound> m_pSound;
    bool m_blMouseInside = false;
    int32_t m_nSelPaintIndex = -1;
    uint32_t m_dwSelColor = 0xFFFFFFFFu;
    int32_t m_nSelPaintPos = -1;
    TRefPtr<CGPaintData> m_pHoveredPaint;
    CGVec2 m_vMouse;
};

} // namespace DI20
