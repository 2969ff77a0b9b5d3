// DI20::CGGameFlyFightersLevelObject (class id 10020, "Game Fly Fighters"): a swarm of flies bobs
// in front of the scene, each on its own looping path inside a box; after a random wait a fly dives
// at the player, growing as it comes nearer. A click swats every fly under the pointer (it fades
// out); no active fly left wins the game. A diving fly that reaches depth 0 kicks: the game stops
// and sends its kick events without raising a flag, and the level's logic decides what follows
// ("reset" starts afresh).
//
// The flies are clones of one template fly made at every start; the records keep the template, not
// the flies. The game's space is the scene moved by m_vPos; a fly stands at its home point plus its
// offset, and its depth only scales its drawing (m_fNearZ / z).
#pragma once

#include "engine/core/cg_array.h"
#include "engine/effects/ps_instance_array.h"
#include "engine/minigames/common/mini_game.h"
#include "engine/minigames/common/minigame_effects.h"
#include "engine/minigames/common/minigame_element.h"

namespace DI20 {

class CGEventArray;
class CGSpriteAnimation;
class CParticleSystem;
class IGLevelFrame;

struct SGFlyBox {
    CGVec3 vMin;
    CGVec3 vMax;
};

class CGGameFlyFightersLevelObject : public TGameResourceHost<CGMiniGameLevelObject> {
public:
    // The factory class id, the first word of the object's record.
    static constexpr int32_t kClassID = 10020;

    class CGFly : public TMiniGameElement<CGFly> {
    public:
        static constexpr int32_t kKindID = 0;
        CGFly();
        // The trail's kinds: the particle-system types; creating one replaces the trail with a new
        // system for the fly's renderer (false without one).
        int32_t GetObjectKindCount(const char16_t* name) override;
        int32_t GetObjectKindID(const char16_t* name, int32_t index) override;
        const char16_t* GetObjectKindName(const char16_t* name, int32_t index) override;
        bool CreateObjectOfKind(const char16_t* name, int32_t classId) override;

        void Clear();
        // A copy with cloned looks and events (the attack countdown is not copied).
        CGFly* CloneFly();
        void SetServices(CGERenderer* renderer);
        bool Render(CGERenderer* renderer, const CGMatrix& size, float alpha);
        // One step; true when a dive has just ended.
        bool Update(float dt, const SGFlyBox& wait, const SGFlyBox& clamp, bool finished,
                    IGLevelFrame* frame);
        bool HitTest(float x, float y, const CGMatrix& size);
        void StartFadeIn();
        void StartFadeOut();
        void SetWaitingPos(const SGFlyBox& box);
        CGVec3 GetWorldPos() const;
        CGMatrix GetTransform() const;
        // The animations and the trail system given the precache or a device event.
        void PassResources(CGERenderer* renderer, int32_t kind, EGameResourceStep step);
        void Save(CGRecordWriter& w);
        void Load(CGRecordReader& r, CGERenderer* renderer, CGSndManager* sound, bool build);
        // The main stream's part and the second stream's (looks).
        void SaveState(CGRecordWriter& main, CGRecordWriter& second);
        void LoadState(CGRecordReader& main, CGRecordReader& second, CGERenderer* renderer,
                       CGSndManager* sound, bool build);

        static const CGParamRow s_paramRows[];
        static const CGParamTable s_paramTable;

        CGVec3 m_vInitPos;
        CGVec3 m_vInitScale{1.0f, 1.0f, 1.0f};
        float m_fInitAngleZ = 0.0f;
        CGRect m_rcCollis{-32.0f, -32.0f, 32.0f, 32.0f, 0.0f};
        CGVec3 m_vPos; // the offset from home
        CGVec3 m_vWaitingSinFactors{1.0f, 2.0f, 3.0f};
        bool m_blActive = true;
        bool m_blStateAttack = false;
        bool m_blDrawCollisRect = false;
        CGVec3 m_vTarget;
        float m_fPhase = -1.0f;
        float m_fDrawnWaitingSpeed = 20.0f;
        float m_fAttackSpeed = 100.0f;
        float m_fWaitingSpeed = 20.0f;
        float m_fAttackTimer = 0.0f;
        int32_t m_nFadeState = 0;
        float m_fAlphaSpeedIn = 1.0f;
        float m_fAlphaSpeedOut = 1.0f;
        float m_fAlpha = 1.0f;
        bool m_blVisible = true;
        TRefPtr<CGEventArray> m_pOnStartAttackEvents;
        TRefPtr<CGSpriteAnimation> m_pAnimNorm;
        TRefPtr<CGSpriteAnimation> m_pAnimAttack;
        TRefPtr<CGERenderer> m_pRenderer;
        TRefPtr<CParticleSystem> m_pTrailPS;
        bool m_blTrailPS_MoveEmitterPos = true;

    protected:
        ~CGFly() override;

    private:
        void WriteFields(CGRecordWriter& w);
        void ReadFields(CGRecordReader& r);
        void WriteLooks(CGRecordWriter& w);
        void ReadLooks(CGRecordReader& r, CGERenderer* renderer, CGSndManager* sound, bool build);
    };

    CGGameFlyFightersLevelObject();

    int32_t GetClassID() override { return 0; }
    const CGParamTable* GetParamTable() override { return &s_paramTable; }
    void CleanUp() override;
    void SetServices(CGERenderer* renderer, CGSndManager* sound) override;
    bool IsInputConsumed() override { return true; }
    bool IsAlive() override { return true; }
    bool OnMouseLBtnDown(float x, float y, uint32_t flags) override;
    void Start() override { Restart(); }
    bool Render(CGERenderer* renderer) override;
    int32_t OnTimeUpdate(int32_t tickId, float dt) override;
    DI20_LEVEL_OBJECT_STATE_OVERRIDES;
    bool LoadSounds() override { return LoadGameSound(m_pMoveSnd, m_strSndMoveFilename); }

    void Restart();
    void Skip() override;
    void CheckWin();
    CGMatrix GetSizeMatrix(const CGFly& fly) const;
    void SetAppearPS(CParticleSystem* system);

    bool IsFinished() const { return m_blFinished; }
    int32_t GetFlyCount() const { return static_cast<int32_t>(m_arrFlies.GetCount()); }
    CGFly* PeekFly(int32_t i) const { return m_arrFlies.GetAt(static_cast<uint32_t>(i)); }
    CGFly* PeekTemplate() const { return m_pFlyTemplate; }
    CGEventArray* PeekClickEvents() const { return m_pOnFlyClickEvents; }
    CGEventArray* PeekKickEvents() const { return m_pOnFlyKickEvents; }
    CGPSInstanceArray& GetAppearEffects() { return m_arrAppear; }
    CParticleSystem* PeekAppearPS() const { return m_pAppearFlyPS; }

    static const CGParamRow s_paramRows[];
    static const CGParamTable s_paramTable;

    CGString m_strSndMoveFilename;
    bool m_blEditMode = false;
    CGRect m_rcFlyEmitter{-32.0f, -32.0f, 32.0f, 32.0f, 50.0f};
    float m_fNearZ = 200.0f;
    float m_fFarZ = 1000.0f;
    SGFlyBox m_boxArea{{-128.0f, -128.0f, -128.0f}, {128.0f, 128.0f, 128.0f}};
    SGFlyBox m_boxWaitArea{{-64.0f, -64.0f, -64.0f}, {64.0f, 64.0f, 64.0f}};
    // The most flies a board starts with: a larger count set or read is cut to it (with a line in
    // the log when read); a count of 0 or below makes none.
    static constexpr int32_t kMaxFlies = 256;
    int32_t m_nInitFlyCount = 4;
    CGFloatRange m_vAttackWaitingMinMax{120.0f, 240.0f};
    CGFloatRange m_vWaitingSpeedMinMax{0.39269909f, 0.78539819f};
    float m_fAttackSpeed = 450.0f;

protected:
    ~CGGameFlyFightersLevelObject() override;
    bool OnCommandString(const CGString& command) override;
    DI20_MINI_GAME_RECORD_OVERRIDES;
    // The template's, every fly's and the appearance effects' resources.
    void PassResources(CGERenderer* renderer, int32_t kind, EGameResourceStep step) override;

private:
    void ReleaseAll();
    // Visible, active, waiting, with a fresh phase, speeds, countdown and fade-in.
    void Arm(CGFly& fly);
    static void DrawSinFactors(CGFly& fly);
    void RaiseWin();
    void SendEvents(CGEventArray* events);

    bool m_blFinished = false;
    TRefPtr<CGBassSound> m_pMoveSnd;
    TRefPtr<CGFly> m_pFlyTemplate;
    TRefPtr<CGEventArray> m_pOnFlyClickEvents;
    TRefPtr<CGEventArray> m_pOnFlyKickEvents;
    TRefArray<CGFly> m_arrFlies;
    TRefPtr<CParticleSystem> m_pAppearFlyPS;
    CGPSInstanceArray m_arrAppear;
};

} // namespace DI20
