// The two leaf layers that put an effect into a movie chunk: DI20::CGPSMovieLayer (layer type 3)
// holds a particle system, DI20::CGAnimMovieLayer (type 4) a sprite animation. Both follow the
// drawn-leaf rules and take the media commands through "cmdCtrlInput" (an int: play, stop, pause,
// reverse, forward, reset), which a command controller or SetParam sends.
//
// Particle record after the common one: int32 2, the five leaf values, (v2) u8 move emitter, u32
// present, the particle-system record (type word first) when non-zero.
// Animation record: int32 2, the five leaf values, u32 present, the sprite-animation record when
// non-zero, (v2) u8 filtered.
// An effect record that does not read fails the layer's load (records carry no lengths, so the
// rest could not be found). "cmdCtrlInput" and the paused flag are not stored.
#pragma once

#include "engine/movie/leaf_movie_layer.h"

namespace DI20 {

class CGSpriteAnimation;
class CParticleSystem;

// What the particle and animation layers share: the command property and the drawing of the
// effect under the local matrix.
class CGEffectMovieLayer : public CGLeafMovieLayer {
public:
    // "cmdCtrlInput" takes an int (stored, then run by RunCommand); another type is refused.
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;
    bool IsControllableParam(const char16_t* name) override;
    // False without renderer, when hidden, without an effect or nearly transparent.
    bool Render(CGERenderer* renderer) override;
    // As Render inside a push and pop of the projection; in viewport space the projection becomes
    // the target's centred box and the local matrix the world matrix.
    bool RenderInRect(CGERenderer* renderer, const CGRect& target) override;

    int32_t m_nCmdCtrlInput = 1;

protected:
    explicit CGEffectMovieLayer(int32_t layerType) : CGLeafMovieLayer(layerType) {}
    ~CGEffectMovieLayer() override = default;

    virtual bool HasEffect() const = 0;
    // The local matrix the effect is drawn with.
    virtual void GetDrawMatrix(CGMatrix& out) { GetLocalMatrix(out); }
    // Draws the effect at the alpha once the matrices are set.
    virtual bool DrawEffect(CGERenderer* renderer, float alpha) = 0;
    // Runs a media command; answers what SetParam reports.
    virtual bool RunCommand(int32_t command) = 0;

private:
    bool CanDraw(CGERenderer* renderer, float& alpha);
};

class CGPSMovieLayer : public CGEffectMovieLayer {
public:
    CGPSMovieLayer();

    int32_t GetClassID() override { return 525; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // The three particle-system kinds of "m_pPS".
    int32_t GetObjectKindCount(const char16_t* name) override;
    int32_t GetObjectKindID(const char16_t* name, int32_t index) override;
    const char16_t* GetObjectKindName(const char16_t* name, int32_t index) override;
    // Releases the held system and, when the movie has a renderer, makes one of the kind.
    bool CreateObjectOfKind(const char16_t* name, int32_t classId) override;

    void Clear() override;
    // Clone: a copy of the system.
    DI20_MOVIE_LAYER_RECORD_OVERRIDES;
    void SetContentAlpha(float alpha) override;
    // With "Move Emitter Position" the emitter follows the layer's world position, else it stays
    // at the origin; nothing while paused.
    void Update(float dt) override;
    // The system's rectangle moved by m_vPos alone.
    bool HitTest(float x, float y, float& depth) override;
    // The system's rectangle under the full transform.
    bool GetBoundingRect(CGRect& out) override;
    DI20_MOVIE_LAYER_RESOURCE_OVERRIDES;

    // Holds the system (null drops it).
    void SetParticleSystem(CParticleSystem* system);
    CParticleSystem* PeekParticleSystem() const { return m_pPS; }
    bool IsPaused() const { return m_blPaused; }

    bool m_blMoveEmitterPos = false;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGPSMovieLayer() override;

    bool HasEffect() const override { return m_pPS != nullptr; }
    // In emitter mode the translation is dropped: the emitter carries the position.
    void GetDrawMatrix(CGMatrix& out) override;
    bool DrawEffect(CGERenderer* renderer, float alpha) override;
    bool RunCommand(int32_t command) override;

private:
    TRefPtr<CParticleSystem> m_pPS;
    bool m_blPaused = false;
};

class CGAnimMovieLayer : public CGEffectMovieLayer {
public:
    CGAnimMovieLayer();

    int32_t GetClassID() override { return 527; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    // "m_nAnimFlags" reads and writes the animation's flags: refused without an animation.
    bool SetParam(const char16_t* name, const CEditParamValue& value) override;
    bool GetParam(const char16_t* name, CEditParamValue& value) override;

    void Clear() override;
    // Clone: a copy of the animation.
    DI20_MOVIE_LAYER_RECORD_OVERRIDES;
    void SetContentAlpha(float alpha) override;
    void SetContentColor(uint32_t argb) override;
    void Update(float dt) override;
    // The animation's hit test moved by m_vPos alone.
    bool HitTest(float x, float y, float& depth) override;
    bool GetBoundingRect(CGRect& out) override;
    DI20_MOVIE_LAYER_RESOURCE_OVERRIDES;

    // Holds the animation (null drops it).
    void SetAnimation(CGSpriteAnimation* animation);
    CGSpriteAnimation* PeekAnimation() const { return m_pAnimation; }
    // Stores the flag and applies it to the animation.
    void SetDrawFiltered(bool filtered);

    bool m_blDrawFiltered = false;

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

protected:
    ~CGAnimMovieLayer() override;

    bool HasEffect() const override { return m_pAnimation != nullptr; }
    bool DrawEffect(CGERenderer* renderer, float alpha) override;
    bool RunCommand(int32_t command) override;

private:
    TRefPtr<CGSpriteAnimation> m_pAnimation;
};

// Registers layer types 3 and 4.
void RegisterEffectMovieLayerTypes();

} // namespace DI20
